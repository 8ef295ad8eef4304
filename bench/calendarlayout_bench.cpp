// How long one rebuild of the Results tab takes on the main thread: the
// visible list, day index, month cells, quarter figures and search hits for
// 5,000 events (goal: well under 5 ms, a frame's worth).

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

constexpr int eventCount = 5000;

const Calendar &ist()
{
    return Calendar::india();
}

Date benchNow()
{
    return ist().date(2026, 5, 10)->adding(11 * 3600.0);
}

// 5,000 events of 2,500 companies spread over the days a load keeps, as the
// exchange client builds them and a load holds them (by day, then symbol);
// fixed seed.
QList<CompanyResult> makeEvents()
{
    std::mt19937 random(20260510);
    std::uniform_int_distribution<int> company(0, 2499);
    std::uniform_int_distribution<int> offset(-430, 75);
    static const QString syllables[] = {u"IN"_s, u"TA"_s, u"RE"_s, u"BA"_s, u"HD"_s, u"SU"_s, u"MA"_s, u"KO"_s};
    const Date today = ist().startOfDay(benchNow());
    QSet<QString> ids;
    QList<CompanyResult> events;
    while (events.size() < eventCount) {
        const int n = company(random);
        const QString symbol = syllables[n % 8] + syllables[(n / 8) % 8] + QString::number(n);
        const QString name = symbol + u" Industries Limited"_s;
        const Date day = ist().addingDays(today, offset(random));
        const Calendar::Day d = ist().day(day);
        const QString id = symbol + QString::asprintf("|%04d-%02d-%02d", d.year, d.month, d.day);
        if (ids.contains(id))
            continue;
        ids.insert(id);
        CompanyResult event{id, symbol, name, day, u"Financial Results"_s, QString(), std::nullopt,
                            qint64(d.month <= 3 ? (d.year - 1) * 100 + 12 : d.year * 100 + 3), std::nullopt,
                            UnicodeText::lowercased(symbol), UnicodeText::lowercased(name)};
        if (n % 7 == 0)
            event.otherPeriodKeys = QList<qint64>{202512};
        events.append(event);
    }
    std::sort(events.begin(), events.end(), [](const CompanyResult &a, const CompanyResult &b) {
        return a.resultDate != b.resultDate ? a.resultDate < b.resultDate : a.symbol < b.symbol;
    });
    return events;
}

QCoro::Task<> seed(DataCache *cache, QList<CompanyResult> events)
{
    QMap<QString, double> caps;
    QSet<QString> mainboard;
    for (const CompanyResult &event : events) {
        mainboard.insert(event.symbol);
        if (event.symbol.size() % 3)
            caps.insert(event.symbol, 1e9 * double(event.symbol.size() * 37 % 1000 + 1));
    }
    const Date loadedFrom = ist().addingDays(ist().startOfDay(benchNow()), -431);
    co_await cache->saveEvents(events, {}, loadedFrom, benchNow());
    co_await cache->saveCaps(caps, caps.size());
    co_await cache->saveMainboard(mainboard);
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
