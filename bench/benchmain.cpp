#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <benchmark/benchmark.h>

// A GUI application, so the view benchmarks can draw; offscreen with the
// software renderer unless a platform is asked for, as in the view tests.
int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
