// Reading one IPO's detail reply, the work done each time a detail page opens.

#include "ipo/feed/ipodetailparser.h"
#include "ipo/feed/ipoparser.h"

#include <QFile>

#include <benchmark/benchmark.h>

namespace {

// An unreadable file gives an empty array, so callers can test for it with isEmpty().
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(ORVANE_FIXTURES_DIR "/") + QString::fromUtf8(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A fixed moment, 11 hours (39,600 s) past the start of the day in India, so that no run depends
// on the machine's clock.
const Date today = Calendar::india().date(2026, 12, 1)->adding(11 * 3600);

void BM_ParseMainboardDetail(benchmark::State &state)
{
    const QByteArray data = fixture("detail_3136_mainboard.json");
    if (data.isEmpty()) {
        state.SkipWithError("missing fixture detail_3136_mainboard.json");
        // SkipWithError only marks the run as failed; the return is what leaves before the premium
        // reply is parsed.
        return;
    }
    // Parsed once, ahead of the loop, so that the timed part is parseDetail alone.
    const IPOParser::LiveGMP live = IPOParser::parseGMPDetail(fixture("gmp_detail_1810.json"), 1810, today);
    for (auto _ : state) {
        IPODetail detail = IPOParser::parseDetail(data, live, std::nullopt, today);
        benchmark::DoNotOptimize(detail);
    }
    // The byte rate counts the detail reply only, since the premium reply is read outside the
    // loop.
    state.SetBytesProcessed(qint64(state.iterations()) * data.size());
}
BENCHMARK(BM_ParseMainboardDetail)->Unit(benchmark::kMicrosecond);

void BM_ParseGMPHistory(benchmark::State &state)
{
    const QByteArray data = fixture("gmp_detail_1810.json");
    for (auto _ : state) {
        IPOParser::LiveGMP live = IPOParser::parseGMPDetail(data, 1810, today);
        benchmark::DoNotOptimize(live);
    }
}
BENCHMARK(BM_ParseGMPHistory)->Unit(benchmark::kMicrosecond);

} // namespace
