#include "app/selftest.h"

#include <benchmark/benchmark.h>

// The whole self-test over the project's fixtures, without process start-up
// and with its output thrown away. The command line adds start-up on top.
static void BM_SelfTestRun(benchmark::State &state)
{
    const QString fixtures = QStringLiteral(ORVANE_FIXTURES_DIR);
    qint64 lines = 0;
    for (auto _ : state) {
        const bool passed = SelfTest::run(fixtures, {}, [&](const QString &) { ++lines; });
        benchmark::DoNotOptimize(passed);
    }
    state.counters["lines"] = double(lines) / double(state.iterations());
}
BENCHMARK(BM_SelfTestRun)->Unit(benchmark::kMillisecond);
