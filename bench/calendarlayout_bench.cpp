// How long one rebuild of the Results tab takes on the main thread: the
// visible list, day index, month cells, quarter figures and search hits for
// 5,000 events (goal: well under 5 ms, a frame's worth).

#include "benchdata.h"
#include "foundation/calendar.h"
#include "foundation/clock.h"
#include "foundation/unicodetext.h"
#include "net/sourceaddress.h"
#include "platform/datacache.h"
#include "records/companyresult.h"
#include "results/calendarlayout.h"
#include "results/calendarviewmodel.h"
#include "results/marketcapservice.h"
#include "results/nseservice.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <QCoroTask>

#include <memory>
#include <random>

using namespace Qt::Literals::StringLiterals;

namespace {

using BenchData::eventCount;
using BenchData::ist;

Date benchNow()
{
    return BenchData::now();
}

QList<CompanyResult> makeEvents()
{
    return BenchData::events();
}

QCoro::Task<> seed(DataCache *cache, QList<CompanyResult> events)
{
    return BenchData::seed(cache, std::move(events));
}

// The search text of the rebuild: one that every event matches (each name
// holds "in"), and a usual one that matches a handful.
const char16_t *const queries[] = {u"in", u"hdta1"};

void BM_PublishResults(benchmark::State &state)
{
    QTemporaryDir folder;
    const auto clock = std::make_shared<FixedClock>(benchNow());
    const auto cache = std::make_shared<DataCache>(folder.path(), clock);
    QCoro::waitFor(seed(cache.get(), makeEvents()));

    // Nothing here may reach the network: the clients point at a closed port.
    const auto nowhere = *SourceAddress::from(u"http://127.0.0.1:9"_s);
    CalendarViewModel::Dependencies dependencies;
    dependencies.nse = std::make_shared<NSEService>(NSEService::Hosts{nowhere, nowhere, nowhere});
    dependencies.mcap = std::make_shared<MarketCapService>(nowhere);
    dependencies.cache = cache;
    dependencies.clock = clock;
    dependencies.bundleIdentifier = u"com.example.orvane"_s;
    CalendarViewModel model(dependencies);
    QCoro::waitFor(model.start(false).waitForFinished());
    model.setSearchQuery(QString::fromUtf16(queries[state.range(0)]));
    QCoro::waitFor(model.searchTask().waitForFinished());
    if (model.results().size() != eventCount || model.searchMatches().isEmpty() || model.mainboard().isEmpty())
        state.SkipWithError("the seeded events did not load");

    bool jump = false;
    for (auto _ : state) {
        // Alternate the month so every rebuild also redraws the grid.
        model.shiftMonth(jump ? -1 : 1);
        model.publishResults(jump);
        jump = !jump;
    }
    state.counters["events"] = double(model.results().size());
    state.counters["hits"] = double(model.searchMatches().size());
}
BENCHMARK(BM_PublishResults)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same rebuild from the layout rules alone, from scratch (no change
// detection, no signals).
void BM_LayoutFromScratch(benchmark::State &state)
{
    const QList<CompanyResult> events = makeEvents();
    QHash<QString, double> caps;
    QSet<QString> mainboard;
    for (const CompanyResult &event : events) {
        mainboard.insert(event.symbol);
        caps.insert(event.symbol, 1e9 * double(event.symbol.size()));
    }
    const QSet<QString> moved{events[10].id, events[20].id};
    const Date now = benchNow();
    for (auto _ : state) {
        const auto visible = CalendarLayout::visibleResults(events, moved, caps);
        const auto index = CalendarLayout::dayIndex(visible, ist());
        benchmark::DoNotOptimize(CalendarLayout::monthCells(now, index, now, ist()));
        benchmark::DoNotOptimize(CalendarLayout::quarterStats(visible, 202603, mainboard, now, ist()));
        benchmark::DoNotOptimize(CalendarLayout::searchMatches(visible, u"in"));
    }
}
BENCHMARK(BM_LayoutFromScratch)->Unit(benchmark::kMillisecond);

} // namespace
