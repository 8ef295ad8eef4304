#include "app/selftest.h"
#include "firstcall.h"

#include <benchmark/benchmark.h>

namespace {

const QString &fixtures()
{
    static const QString folder = QStringLiteral(ORVANE_FIXTURES_DIR);
    return folder;
}

// The whole self-test over the project's fixtures, without process start-up
// and with its output thrown away. The command line adds start-up on top.
void BM_SelfTestRun(benchmark::State &state)
{
    qint64 lines = 0;
    for (auto _ : state) {
        const bool passed = SelfTest::run(fixtures(), {}, [&](const QString &) { ++lines; });
        benchmark::DoNotOptimize(passed);
    }
    state.counters["lines"] = double(lines) / double(state.iterations());
}
BENCHMARK(BM_SelfTestRun)->Unit(benchmark::kMillisecond);

// The same run as the first thing a fresh process does.
const bool firstRun = FirstCall::add(
    "BM_SelfTestRun", [] { return QByteArray(); },
    [](const QByteArray &) {
        return [] { benchmark::DoNotOptimize(SelfTest::run(fixtures(), {}, [](const QString &) {})); };
    });

} // namespace
