// How long one rebuild of the Results tab takes on the main thread: the
// visible list, day index, month cells, quarter figures and search hits.
// Goal: within 3 ms for 5,000 events and 30 ms for 50,000 (it grows with
// the events, no faster). Measured for 1,000, 5,000 and 50,000 events.

#include "benchdata.h"
#include "firstcall.h"
#include "foundation/calendar.h"
#include "foundation/clock.h"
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

#include <map>
#include <memory>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

using BenchData::ist;
using BenchData::movedKeysOf;

Date benchNow()
{
    return BenchData::now();
}

// Each set made once per process.
const QList<CompanyResult> &events(int count, unsigned seed = 20260510)
{
    static std::map<std::pair<int, unsigned>, QList<CompanyResult>> made;
    auto it = made.find({count, seed});
    if (it == made.end())
        it = made.emplace(std::pair{count, seed}, BenchData::events(count, seed)).first;
    return it->second;
}

// The search text of the rebuild: one that every event matches (each name
// holds "in"), and a usual one that matches a handful.
const char16_t *const queries[] = {u"in", u"hdta1"};

void sizes(benchmark::internal::Benchmark *b)
{
    b->ArgName("events");
    for (const int count : {1000, 5000, 50000})
        b->Arg(count);
    b->Unit(benchmark::kMillisecond);
}

// A real change on every iteration: the held events alternate between two
// sets of the same size (with equal events a rebuild would announce
// nothing), and the month moves back and forth.
void BM_PublishResults(benchmark::State &state)
{
    const int eventCount = int(state.range(1));
    const QList<CompanyResult> sets[] = {events(eventCount), events(eventCount, 20260511)};
    const QSet<QString> moved[] = {movedKeysOf(sets[0]), movedKeysOf(sets[1])};
    QTemporaryDir folder;
    const auto clock = std::make_shared<FixedClock>(benchNow());
    const auto cache = std::make_shared<DataCache>(folder.path(), clock);
    QCoro::waitFor(BenchData::seed(cache.get(), sets[0], moved[0]));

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
    const qsizetype visible = sets[0].size() - moved[0].size();
    if (model.results().size() != visible || model.searchMatches().isEmpty() || model.mainboard().isEmpty())
        state.SkipWithError("the seeded events did not load");

    bool jump = false;
    int next = 1;
    for (auto _ : state) {
        // Alternate the month so every rebuild also redraws the grid.
        model.shiftMonth(jump ? -1 : 1);
        model.replaceEvents(sets[next], moved[next], jump);
        jump = !jump;
        next = 1 - next;
    }
    state.counters["events"] = double(model.results().size());
    state.counters["hits"] = double(model.searchMatches().size());
}
BENCHMARK(BM_PublishResults)
    ->ArgNames({"query", "events"})
    ->ArgsProduct({{0, 1}, {1000, 5000, 50000}})
    ->Unit(benchmark::kMillisecond);

// The same rebuild from the layout rules alone, from scratch (no change
// detection, no signals).
struct Scratch
{
    const QList<CompanyResult> &events;
    QHash<QString, double> caps;
    QSet<QString> mainboard;
    QSet<QString> moved;

    explicit Scratch(const QList<CompanyResult> &all)
        : events(all)
        , moved(movedKeysOf(all))
    {
        for (const CompanyResult &event : events) {
            mainboard.insert(event.symbol);
            caps.insert(event.symbol, 1e9 * double(event.symbol.size()));
        }
    }

    void rebuild() const
    {
        const Date now = benchNow();
        const auto visible = CalendarLayout::visibleResults(events, moved, caps);
        const auto index = CalendarLayout::dayIndex(visible, ist());
        benchmark::DoNotOptimize(CalendarLayout::monthCells(now, index, now, ist()));
        benchmark::DoNotOptimize(CalendarLayout::quarterStats(visible, 202603, mainboard, now, ist()));
        benchmark::DoNotOptimize(CalendarLayout::searchMatches(visible, u"in"));
    }
};

// Two equal sets of tables made apart, taken in turn: the layout keeps the
// indexes of the last tables it was given and makes them again for others,
// so every rebuild here pays for them, as the rebuild after a refresh does.
void BM_LayoutFromScratch(benchmark::State &state)
{
    const Scratch scratches[] = {Scratch(events(int(state.range(0)))), Scratch(events(int(state.range(0))))};
    int next = 0;
    for (auto _ : state) {
        scratches[next].rebuild();
        next = 1 - next;
    }
}
BENCHMARK(BM_LayoutFromScratch)->Apply(sizes);

// The steps of that rebuild apart, from the same two sets of tables taken
// in turn (so each step that indexes a table makes that index again): the
// visible list (moved keys and caps), the day index with the month cells,
// the quarter figures (mainboard list) and the search of every event. The
// steps after the visible list start from one made beforehand.
void BM_LayoutStep(benchmark::State &state)
{
    const int step = int(state.range(0));
    const Scratch scratches[] = {Scratch(events(int(state.range(1)))), Scratch(events(int(state.range(1))))};
    const EventList visible[] = {
        CalendarLayout::visibleResults(scratches[0].events, scratches[0].moved, scratches[0].caps),
        CalendarLayout::visibleResults(scratches[1].events, scratches[1].moved, scratches[1].caps)};
    const char *const names[] = {"visible list", "day index and month", "quarter figures", "search"};
    state.SetLabel(names[step]);
    const Date now = benchNow();
    int next = 0;
    for (auto _ : state) {
        const Scratch &scratch = scratches[next];
        switch (step) {
        case 0:
            benchmark::DoNotOptimize(CalendarLayout::visibleResults(scratch.events, scratch.moved, scratch.caps));
            break;
        case 1:
            benchmark::DoNotOptimize(
                CalendarLayout::monthCells(now, CalendarLayout::dayIndex(visible[next], ist()), now, ist()));
            break;
        case 2:
            benchmark::DoNotOptimize(
                CalendarLayout::quarterStats(visible[next], 202603, scratch.mainboard, now, ist()));
            break;
        default: benchmark::DoNotOptimize(CalendarLayout::searchMatches(visible[next], u"in")); break;
        }
        next = 1 - next;
    }
}
BENCHMARK(BM_LayoutStep)
    ->ArgNames({"step", "events"})
    ->ArgsProduct({{0, 1, 2, 3}, {5000, 50000}})
    ->Unit(benchmark::kMicrosecond);

// The first rebuild of a fresh process, for 5,000 events.
const bool firstLayout = FirstCall::add(
    "BM_LayoutFromScratch", [] { return *Json::encode(events(5000)); },
    [](const QByteArray &bytes) {
        auto all = std::make_shared<QList<CompanyResult>>(*Json::decode<QList<CompanyResult>>(bytes));
        auto scratch = std::make_shared<Scratch>(*all);
        return [all, scratch] { scratch->rebuild(); };
    });

} // namespace
