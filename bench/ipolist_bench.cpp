// The IPO list pipeline of one refresh: the two large list replies, the
// subscription report and the premium report parsed, then merged.

#include "ipo/ipolistparser.h"
#include "ipo/ipomerge.h"
#include "ipo/ipoparser.h"

#include <QFile>

#include <benchmark/benchmark.h>

namespace {

QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(ORVANE_FIXTURES_DIR "/") + QString::fromUtf8(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

struct Replies
{
    QByteArray main = fixture("list_82_mainboard.json");
    QByteArray sme = fixture("list_82_sme.json");
    QByteArray subs = fixture("sub_21_mainboard.json");
    QByteArray report = fixture("gmp_report_331.json");
    Date today = *Calendar::india().date(2026, 12, 1);
};

const Replies &replies()
{
    static const Replies r;
    return r;
}

void BM_ListPipeline(benchmark::State &state)
{
    const Replies &r = replies();
    for (auto _ : state) {
        const auto main = IPOParser::parseList(r.main, IPOBoard::mainboard, r.today);
        const auto sme = IPOParser::parseList(r.sme, IPOBoard::sme, r.today);
        const auto subs = IPOParser::parseSubscriptions(r.subs);
        const auto gmp = IPOParser::parseGMPReport(r.report);
        auto merged = IPOParser::merge({main, sme}, subs, gmp, r.today);
        benchmark::DoNotOptimize(merged);
    }
}
BENCHMARK(BM_ListPipeline)->Unit(benchmark::kMillisecond);

void BM_ParseLists(benchmark::State &state)
{
    const Replies &r = replies();
    for (auto _ : state) {
        auto main = IPOParser::parseList(r.main, IPOBoard::mainboard, r.today);
        auto sme = IPOParser::parseList(r.sme, IPOBoard::sme, r.today);
        benchmark::DoNotOptimize(main);
        benchmark::DoNotOptimize(sme);
    }
}
BENCHMARK(BM_ParseLists)->Unit(benchmark::kMillisecond);

void BM_ParseSideFeeds(benchmark::State &state)
{
    const Replies &r = replies();
    for (auto _ : state) {
        auto subs = IPOParser::parseSubscriptions(r.subs);
        auto gmp = IPOParser::parseGMPReport(r.report);
        benchmark::DoNotOptimize(subs);
        benchmark::DoNotOptimize(gmp);
    }
}
BENCHMARK(BM_ParseSideFeeds)->Unit(benchmark::kMillisecond);

} // namespace
