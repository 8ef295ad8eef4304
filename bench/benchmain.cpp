/*
 * Runs the registered benchmarks, or times a single call when started as a child process.
 * Registration fills a map before main starts; the parent looks up an entry to make the input, and
 * the child looks up the same name to set up and run the call. Input travels over standard input
 * and the time comes back over standard output.
 */
#include "firstcall.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace FirstCall {

namespace {

constexpr const char *flag = "--first-call=";
constexpr int iterations = 5;

struct Entry
{
    Prepare prepare;
    Setup setup;
};

std::map<std::string, Entry> &registry()
{
    // Built on first use, because registrations in other source files run during static
    // initialisation, in no fixed order between files.
    static std::map<std::string, Entry> entries;
    return entries;
}

void measure(benchmark::State &state, const std::string &name)
{
    const QByteArray input = registry().at(name).prepare();
    for (auto _ : state) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromStdString(flag + name)});
        child.write(input);
        // The child reads until end of input, so without this close it would wait until the
        // timeout.
        child.closeWriteChannel();
        if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            state.SkipWithError("the first-call process failed");
            return;
        }
        bool ok = false;
        const qint64 nanoseconds = child.readAllStandardOutput().trimmed().toLongLong(&ok);
        if (!ok) {
            state.SkipWithError("the first-call process printed no time");
            return;
        }
        // Manual time is in seconds: 2500000 printed nanoseconds become 0.0025.
        state.SetIterationTime(double(nanoseconds) / 1e9);
    }
}

} // namespace

bool add(const char *name, Prepare prepare, Setup setup)
{
    registry().emplace(name, Entry{std::move(prepare), std::move(setup)});
    // The lambda keeps its own copy of the name, since it runs long after this function returns.
    const std::string key = name;
    benchmark::RegisterBenchmark((key + "/first_call").c_str(), [key](benchmark::State &state) { measure(state, key); })
        ->UseManualTime()
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
    // A value to return lets a namespace-scope constant trigger the registration.
    return true;
}

int runIfAsked(int argc, char **argv)
{
    const char *name = nullptr;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0)
            name = argv[i] + std::strlen(flag);
    if (!name)
        return -1;
    // Qt is shown only the program name, not the flag. It keeps a reference to count, which must
    // therefore outlive app.
    int count = 1;
    QGuiApplication app(count, argv);
    const auto entry = registry().find(name);
    if (entry == registry().end()) {
        std::fprintf(stderr, "no first-call benchmark named %s\n", name);
        return 1;
    }
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return 1;
    const QByteArray input = in.readAll();
    const std::function<void()> call = entry->second.setup(input);
    const auto start = std::chrono::steady_clock::now();
    call();
    // The clock stops before printing, so output is not timed.
    const auto elapsed = std::chrono::steady_clock::now() - start;
    std::printf("%lld\n", static_cast<long long>(std::chrono::nanoseconds(elapsed).count()));
    return 0;
}

} // namespace FirstCall

// A GUI application, so the view benchmarks can draw; offscreen with the
// software renderer unless a platform is asked for, as in the view tests.
// A first call runs in the same kind of application.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // Comes before the benchmark library sees the arguments, as it would reject the flag, and
    // before the other QGuiApplication, as a process may hold only one.
    if (const int status = FirstCall::runIfAsked(argc, argv); status >= 0)
        return status;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QGuiApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
