// The IPO list pipeline of one refresh: the two large list replies, the
// subscription report and the premium report parsed, then merged.

#include "ipo/feed/ipolistparser.h"
#include "ipo/feed/ipomerge.h"
#include "ipo/feed/ipoparser.h"
#include "ipo/list/ipolistmodel.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QJsonDocument>

#include <benchmark/benchmark.h>

#include <random>

using namespace Qt::Literals::StringLiterals;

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

// The floor of BM_ParseLists: plain QJsonDocument::fromJson of the same two
// replies, which no reader of them can beat.
void BM_ParseListsFloor(benchmark::State &state)
{
    const Replies &r = replies();
    for (auto _ : state) {
        QJsonDocument main = QJsonDocument::fromJson(r.main);
        QJsonDocument sme = QJsonDocument::fromJson(r.sme);
        benchmark::DoNotOptimize(main);
        benchmark::DoNotOptimize(sme);
    }
}
BENCHMARK(BM_ParseListsFloor)->Unit(benchmark::kMillisecond);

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

// A reload laid over the list model, which a view watches: two lists of the
// same IPOs taken in turn, as refreshes bring them. Between the two, one row
// in ten changed its premium, one in fifty is gone, one in fifty is new
// (scattered) and one in a hundred moved elsewhere. It grows with the rows,
// no faster.
QList<IPOSummary> reloadList(int rows, bool second)
{
    std::mt19937 random(20261217);
    QList<IPOSummary> items;
    for (int i = 0; i < rows; ++i) {
        IPOSummary item;
        item.id = 1000 + i;
        item.name = u"IPO %1 Limited"_s.arg(i);
        item.priceText = u"₹100 to ₹110"_s;
        const unsigned roll = random() % 100;
        if (second) {
            if (roll < 2)
                continue;
            if (roll < 4)
                item.id += 1000000;
            if (roll >= 4 && roll < 14)
                item.gmpText = u"₹12"_s;
        }
        items.append(item);
    }
    if (second) {
        for (int i = 0; i < rows / 100; ++i) {
            const qsizetype from = qsizetype(random() % unsigned(items.size()));
            const qsizetype to = qsizetype(random() % unsigned(items.size()));
            items.move(from, to);
        }
    }
    return items;
}

void BM_ListModelReload(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const QList<IPOSummary> lists[] = {reloadList(rows, false), reloadList(rows, true)};
    IPOListModel model;
    // What a view keeps: an index on each row it shows, which must follow
    // its IPO.
    model.setItems(lists[0]);
    QList<QPersistentModelIndex> followed;
    for (int row = 0; row < 40; ++row)
        followed.append(QPersistentModelIndex(model.index(row * (rows / 40))));
    int next = 1;
    for (auto _ : state) {
        model.setItems(lists[next]);
        next = 1 - next;
    }
    if (model.items() != lists[1 - next])
        state.SkipWithError("the model does not hold the list");
}
BENCHMARK(BM_ListModelReload)->ArgName("rows")->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace
