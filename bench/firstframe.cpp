// Start to first frame, start to the first frame that shows the saved data,
// and CPU while idle, of the real program on a warm cache (5,000 result
// events and a full IPO list saved just now, so nothing is fetched), against
// an empty Qt Quick window started the same way:
//     build/release/bench/orvane_firstframe [--runs N] [--idle SECONDS]
// Both run offscreen with the software renderer unless QT_QPA_PLATFORM says
// otherwise. Prints the medians, their ratio and the idle CPU time.

#include "benchdata.h"
#include "foundation/clock.h"
#include "ipo/feed/ipolistparser.h"
#include "platform/datacache.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr const char *emptyMarker = "empty window shown";
constexpr const char *appMarker = "window shown";
constexpr const char *dataMarker = "data shown";

// The empty window: what any Qt Quick program pays before its first frame.
int runEmptyWindow(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\nWindow { width: 1100; height: 800; visible: true }");
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return 1;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window, [] { std::fprintf(stderr, "%s\n", emptyMarker); },
        Qt::SingleShotConnection);
    return app.exec();
}

void writeWarmCache(const QString &folder)
{
    DataCache cache(folder, Clock::system());
    QList<CompanyResult> events = BenchData::events();
    // Saved now, so a start finds every file fresh.
    QCoro::waitFor(cache.saveEvents(events, {}, BenchData::ist().addingDays(Clock::system()->now(), -431),
                                    Clock::system()->now()));
    QMap<QString, double> caps;
    QSet<QString> mainboard;
    for (const CompanyResult &event : events) {
        mainboard.insert(event.symbol);
        caps.insert(event.symbol, 1e10);
    }
    QCoro::waitFor(cache.saveCaps(caps, caps.size()));
    QCoro::waitFor(cache.saveMainboard(mainboard));
    QFile list(QStringLiteral(ORVANE_FIXTURES_DIR "/list_82_mainboard.json"));
    list.open(QIODevice::ReadOnly);
    const QList<IPOSummary> ipos =
        IPOParser::parseList(list.readAll(), IPOBoard::mainboard, BenchData::ist().startOfDay(Clock::system()->now()));
    QCoro::waitFor(cache.saveIPOs(ipos, Clock::system()->now()));
}

struct Started
{
    qint64 ms = -1;     // wall time to the marker
    qint64 cpu = -1;    // CPU time the process had used by then (less shaken by a busy machine)
    qint64 dataMs = -1; // wall time to the second marker, when one was asked for
    qint64 dataCpu = -1;
    std::unique_ptr<QProcess> process;
};

qint64 cpuMs(qint64 pid);

// Starts a program and waits for its marker line on standard error, and
// then for the second marker when one is given (it may come first).
Started startUntil(const QString &program, const QStringList &arguments, const QProcessEnvironment &env,
                   const char *marker, const char *secondMarker = nullptr)
{
    Started started;
    started.process = std::make_unique<QProcess>();
    QProcess &process = *started.process;
    process.setProcessEnvironment(env);
    // The markers come on standard error: wait on that channel.
    process.setReadChannel(QProcess::StandardError);
    QByteArray err;
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    while (clock.elapsed() < 60000 && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(20);
        err += process.readAllStandardError();
        if (started.ms < 0 && err.contains(marker)) {
            started.ms = clock.elapsed();
            started.cpu = cpuMs(process.processId());
        }
        if (secondMarker && started.dataMs < 0 && err.contains(secondMarker)) {
            started.dataMs = clock.elapsed();
            started.dataCpu = cpuMs(process.processId());
        }
        if (started.ms >= 0 && (!secondMarker || started.dataMs >= 0))
            break;
    }
    return started;
}

void stop(Started &started)
{
    started.process->terminate();
    started.process->waitForFinished(30000);
}

qint64 median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values[values.size() / 2];
}

// CPU time (user + system) of a process so far, in ms.
qint64 cpuMs(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // Fields after the command name, which ends with the last ')'.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const qint64 ticks = fields.value(11).toLongLong() + fields.value(12).toLongLong();
    return ticks * 1000 / sysconf(_SC_CLK_TCK);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--empty") == 0)
            return runEmptyWindow(argc, argv);
    }

    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({u"runs"_s, u"Starts of each program."_s, u"N"_s, u"5"_s});
    parser.addOption({u"idle"_s, u"Seconds to measure idle CPU (0: skip)."_s, u"SECONDS"_s, u"30"_s});
    parser.addOption({u"app"_s, u"The program."_s, u"PATH"_s, QStringLiteral(ORVANE_APP_PATH)});
    parser.addOption({u"verbose"_s, u"Print every run."_s});
    parser.process(app);
    const int runs = std::max(1, parser.value(u"runs"_s).toInt());
    const int idleSeconds = parser.value(u"idle"_s).toInt();

    QTemporaryDir home;
    writeWarmCache(QDir(home.path()).filePath(u"cache/Tallyport"_s));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HOME"_s, home.path());
    env.insert(u"XDG_CACHE_HOME"_s, QDir(home.path()).filePath(u"cache"_s));
    env.insert(u"XDG_CONFIG_HOME"_s, QDir(home.path()).filePath(u"config"_s));
    env.insert(u"XDG_DATA_HOME"_s, QDir(home.path()).filePath(u"data"_s));
    env.insert(u"QT_LOGGING_RULES"_s, u"orvane.shell.debug=true"_s);
    env.insert(u"QT_QUICK_BACKEND"_s, u"software"_s);

    // The program as it starts by default (on the IPOs tab), and on the
    // Results tab with its 42 cells: to its first frame, and to the first
    // frame that shows the saved data.
    QList<qint64> appTimes, resultsTimes, emptyTimes, appCpu, resultsCpu, emptyCpu;
    QList<qint64> appDataTimes, resultsDataTimes, appDataCpu, resultsDataCpu;
    for (int i = 0; i < runs; ++i) {
        // Interleaved, so all three see the same state of the machine.
        Started empty = startUntil(QCoreApplication::applicationFilePath(), {u"--empty"_s}, env, emptyMarker);
        emptyTimes.append(empty.ms);
        emptyCpu.append(empty.cpu);
        stop(empty);
        Started program = startUntil(parser.value(u"app"_s), {}, env, appMarker, dataMarker);
        appTimes.append(program.ms);
        appCpu.append(program.cpu);
        appDataTimes.append(program.dataMs);
        appDataCpu.append(program.dataCpu);
        stop(program);
        Started results =
            startUntil(parser.value(u"app"_s), {u"-OrvaneOpenTab"_s, u"results"_s}, env, appMarker, dataMarker);
        resultsTimes.append(results.ms);
        resultsCpu.append(results.cpu);
        resultsDataTimes.append(results.dataMs);
        resultsDataCpu.append(results.dataCpu);
        if (parser.isSet(u"verbose"_s))
            std::printf("run %d: empty %lld ms, Orvane %lld ms (data %lld ms), Results tab %lld ms (data %lld ms)\n",
                        i + 1, static_cast<long long>(empty.ms), static_cast<long long>(program.ms),
                        static_cast<long long>(program.dataMs), static_cast<long long>(results.ms),
                        static_cast<long long>(results.dataMs));
        stop(results);
    }
    const qint64 emptyMs = median(emptyTimes);
    const auto ratio = [emptyMs](qint64 ms) { return emptyMs > 0 && ms > 0 ? double(ms) / double(emptyMs) : 0.0; };
    const qint64 emptyCpuMs = median(emptyCpu);
    const auto cpuRatio = [emptyCpuMs](qint64 ms) {
        return emptyCpuMs > 0 && ms > 0 ? double(ms) / double(emptyCpuMs) : 0.0;
    };
    // One line per figure: the empty window's, then the program's on each
    // tab with its ratio to the empty window's.
    const auto report = [&](const char *what, qint64 floor, const char *unit, const QList<qint64> &ipos,
                            const QList<qint64> &results, auto ratioOf) {
        const qint64 a = median(ipos), b = median(results);
        std::printf("%s, median of %d: empty Qt Quick window %lld %s; Orvane %lld %s (ratio %.2f), on the Results "
                    "tab %lld %s (ratio %.2f)\n",
                    what, runs, static_cast<long long>(floor), unit, static_cast<long long>(a), unit, ratioOf(a),
                    static_cast<long long>(b), unit, ratioOf(b));
        return a > 0 && b > 0;
    };
    bool ok = emptyMs > 0;
    ok &= report("start to first frame", emptyMs, "ms", appTimes, resultsTimes, ratio);
    ok &= report("start to first frame with the saved data", emptyMs, "ms", appDataTimes, resultsDataTimes, ratio);
    report("CPU time to first frame", emptyCpuMs, "ms", appCpu, resultsCpu, cpuRatio);
    report("CPU time to first frame with the saved data", emptyCpuMs, "ms", appDataCpu, resultsDataCpu, cpuRatio);

    if (idleSeconds > 0) {
        Started program = startUntil(parser.value(u"app"_s), {u"-OrvaneOpenTab"_s, u"results"_s}, env, appMarker);
        QThread::sleep(3); // the loads from the cache settle
        const qint64 pid = program.process->processId();
        const qint64 before = cpuMs(pid);
        QThread::sleep(idleSeconds);
        const qint64 after = cpuMs(pid);
        std::printf("idle for %d s with the window open: %lld ms of CPU (%.2f %%)\n", idleSeconds,
                    static_cast<long long>(after - before), 100.0 * double(after - before) / (idleSeconds * 1000.0));
        stop(program);
    }
    return ok ? 0 : 1;
}
