// The exchange (event calendar and equity list) and the market-cap scanner
// against a loopback server that misbehaves as real connections do. For
// every fault: the client fails with the source's user text and within its
// time-outs, and the calendar view model keeps what it showed, says what it
// must, and leaves the last good copy in the cache.

#include "results/calendarviewmodel.h"

#include "foundation/calendar.h"
#include "foundation/clock.h"
#include "foundation/dateformat.h"
#include "net/httpclient.h"
#include "platform/datacache.h"
#include "results/marketcapservice.h"
#include "results/nseservice.h"
#include "support/loopbackserver.h"
#include "support/networkfaults.h"
#include "support/qtprinters.h"
#include "support/taskrunner.h"
#include "support/testdata.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using Reply = LoopbackServer::Reply;

namespace {

// Sunday 10 May 2026, 11:00 India time.
Date testNow()
{
    return TestData::at(2026, 5, 10, 11);
}

// Counts whole India days from midnight of the test's day, not from 11:00, so the hour does not
// leak into the dates: 0 is 10 May 2026, −3 is 7 May and 5 is 15 May.
Date dayFromToday(int days)
{
    return Calendar::india().addingDays(Calendar::india().startOfDay(testNow()), days);
}

// The exchange's reply for the load's window: a few result notices.
QByteArray calendarReply()
{
    // Built once and kept between calls. The pattern writes dates in the same shape as the held
    // row below, for example 07-May-2026.
    static const DateFormat format(u"dd-MMM-yyyy");
    QJsonArray rows;
    // The offset i − 3 runs from −3 to 2, so the six notices fall on 7 to 12 May 2026: three
    // before today, one today and two after.
    for (int i = 0; i < 6; ++i) {
        rows.append(QJsonObject{
            {u"symbol"_s, u"NEW%1"_s.arg(i)},
            {u"company"_s, u"New Company %1 Limited"_s.arg(i)},
            {u"purpose"_s, u"Financial Results"_s},
            {u"bm_desc"_s, u"To consider and approve the financial results for the quarter ended March 31, 2026"_s},
            {u"date"_s, format.format(dayFromToday(i - 3))},
        });
    }
    return QJsonDocument(rows).toJson(QJsonDocument::Compact);
}

// Numbered from zero: symbols("NEW", 600) gives NEW0 to NEW599. NEW0 to NEW5 are also the
// companies of the calendar reply, and HELD marks what was in the cache before the load.
QStringList symbols(const QString &prefix, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out.append(prefix + QString::number(i));
    return out;
}

// One line per symbol under the header, each in series EQ. With 600 symbols the whole list is
// accepted, while half of it, about 300, must be turned down as too short to be real.
QByteArray equityList(const QStringList &list)
{
    QByteArray csv = "SYMBOL,NAME OF COMPANY, SERIES\n";
    for (const QString &symbol : list)
        csv += symbol.toUtf8() + ",Company,EQ\n";
    return csv;
}

// Caps for two of the six companies in the calendar reply, under exchange-prefixed symbols. The
// redirect test counts both rows, so a change here must change that count too.
QByteArray scanReply()
{
    return R"({"totalCount":2,"data":[{"s":"NSE:NEW0","d":["New 0",5e12]},{"s":"NSE:NEW1","d":["New 1",7e11]}]})";
}

// The events on screen before the load: fetched an hour ago.
QList<CompanyResult> heldEvents()
{
    // The row goes through the service's own buildBatch, so the cached events have the form of
    // fetched ones. The tests call this again to get the expected value, which works only while
    // every call builds equal results.
    NSEEventDTO row;
    row.symbol = u"HELD"_s;
    row.company = u"Held Company Limited"_s;
    row.purpose = u"Financial Results"_s;
    row.bm_desc = u"Financial results for the quarter ended March 31, 2026"_s;
    row.date = u"05-May-2026"_s;
    return NSEService::buildBatch({row}).results;
}

// Ends at once, whatever duration it is given and without looking at the token. Set as the
// exchange service's pause, it spares the rows that expect a retry from waiting in real time.
QCoro::Task<bool> noPause(std::chrono::milliseconds, CancellationToken)
{
    co_return true;
}

// Which of the sources misbehaves.
enum class Faulty { eventCalendar, equityList, scanner };

// One fault played against the exchange and the scanner: the sources, a
// cache holding the last good copies and the view model over them.
class Stage
{
public:
    // A fault can lie in the address, as in the rows where the server is never reached, or in the
    // reply. So the chosen source gets both the bad origin and the bad route, and the other two
    // stay good.
    Stage(Faulty faulty, NetworkFault fault)
        : m_faulty(faulty)
        , m_fault(fault)
    {
        const QString good = m_server.origin();
        const QString bad = NetworkFaults::origin(m_server, fault);
        // The parsed address is dereferenced on the spot, so both origins must be well formed even
        // when nothing answers there.
        const auto at = [](const QString &origin) { return *SourceAddress::from(origin); };
        const SourceAddress archive = at(faulty == Faulty::equityList ? bad : good);
        // The calendar's host comes first. The other two places share one address, so an
        // equity-list fault applies to both, and a calendar fault leaves them good.
        m_hosts = NSEService::Hosts{at(faulty == Faulty::eventCalendar ? bad : good), archive, archive};
        m_scanner = at(faulty == Faulty::scanner ? bad : good);

        // The home page has a plain good reply in every stage; the calendar test counts the visits
        // to it.
        m_server.on("GET", u"/"_s).reply(Reply::text(200, "home", "text/html"));
        serve(m_server.on("GET", u"/api/event-calendar"_s), Faulty::eventCalendar, calendarReply());
        serve(m_server.on("GET", u"/content/equities/EQUITY_L.csv"_s), Faulty::equityList,
              equityList(symbols(u"NEW"_s, 600)));
        serve(m_server.on("POST", u"/india/scan"_s), Faulty::scanner, scanReply());
    }

    // Ends the load before the members go. The handle is taken first because the model cannot be
    // asked once it is reset; the wait then runs while server, cache and folder still exist, so a
    // task in flight does not outlive them.
    ~Stage()
    {
        // A test that stops at a failed assertion before load(), or never calls it, has no model
        // and nothing to wait for.
        if (!m_model)
            return;
        const TaskHandle load = m_model->loadTask();
        m_model.reset();
        LoopbackServer::waitUntil([&] { return load.isFinished(); });
    }

    // Makes a new service at each call, so the test's direct fetch and the view model's load share
    // no client state. Both still reach the same server, whose request log adds up over the two.
    std::shared_ptr<NSEService> exchange() const
    {
        auto nse = std::make_shared<NSEService>(*m_hosts);
        nse->setPause(&noPause);
        NetworkFaults::prepare(nse->http(), m_fault);
        return nse;
    }

    // As exchange(), a new client prepared for the fault, but with no pause to replace.
    std::shared_ptr<MarketCapService> scanner() const
    {
        auto mcap = std::make_shared<MarketCapService>(*m_scanner);
        NetworkFaults::prepare(mcap->http(), m_fault);
        return mcap;
    }

    // The last good copies: events fetched an hour ago (so a load fetches
    // them again), a mainboard list and caps that are fresh or stale as the
    // row needs.
    void seedCache(Date mainboardSavedAt, Date capsSavedAt)
    {
        // The events are saved with an explicit time, 10:00 for a test time of 11:00. A failed
        // ASSERT here returns from this helper alone; the calling test runs on with the failure
        // recorded.
        ASSERT_TRUE(runTask(m_cache->saveEvents(heldEvents(), {}, dayFromToday(-100), testNow().adding(-3600))).ok());
        // Saving the mainboard takes no time argument: the copy is stamped with what the shared
        // clock reads. So the clock is moved before the save, and moved again before the caps.
        m_clock->set(mainboardSavedAt);
        // 550 held symbols against 600 served ones: both the size and the prefix tell whether a
        // load replaced the list.
        const QStringList held = symbols(u"HELD"_s, 550);
        ASSERT_TRUE(runTask(m_cache->saveMainboard(QSet<QString>(held.cbegin(), held.cend()))).ok());
        m_clock->set(capsSavedAt);
        ASSERT_TRUE(runTask(m_cache->saveCaps(heldCaps(), 1)).ok());
        // Back to the present before the view model is made. It reads the same clock, and would
        // otherwise judge the age of the copies from the moment the caps were saved.
        m_clock->set(testNow());
    }

    // Used both to seed the cache and as the expected value after the load, so the two cannot
    // drift apart.
    static QMap<QString, double> heldCaps()
    {
        return {{u"HELD"_s, 9e11}};
    }

    // A load of the view model, run to its end.
    CalendarViewModel &load()
    {
        // The model gets the very cache and clock that seedCache() used, so call that first when
        // the test needs held copies. The returned reference lasts until the next load() or the
        // end of the stage.
        CalendarViewModel::Dependencies dependencies;
        dependencies.nse = exchange();
        dependencies.mcap = scanner();
        dependencies.cache = m_cache;
        dependencies.clock = m_clock;
        dependencies.bundleIdentifier = u"com.example.orvane"_s;
        m_model = std::make_unique<CalendarViewModel>(std::move(dependencies));
        const TaskHandle handle = m_model->start(false);
        // EXPECT rather than ASSERT, since ASSERT can stand only in functions returning void. A
        // load that outlasts the patience fails the test, and the model is still returned for the
        // checks that follow.
        EXPECT_TRUE(LoopbackServer::waitUntil([&] { return handle.isFinished(); }, NetworkFaults::patience))
            << "the load did not end";
        return *m_model;
    }

    DataCache &cache()
    {
        return *m_cache;
    }
    const LoopbackServer &server() const
    {
        return m_server;
    }

private:
    // Puts the fault on the one route that matches and plain JSON on the others. The good body
    // goes along to the faulty route too, because a redirect fault must lead on to it.
    void serve(LoopbackServer::Route &route, Faulty which, const QByteArray &good)
    {
        if (which == m_faulty)
            NetworkFaults::serve(route, m_fault, good);
        else
            route.reply(Reply::json(good));
    }

    // Members are initialised in this order and destroyed in reverse. The cache is built from the
    // folder and the clock, so it must stay below both, and the model comes last so that it goes
    // before what it uses.
    Faulty m_faulty;
    NetworkFault m_fault;
    LoopbackServer m_server;
    // Optional because the addresses depend on the running server's origin and are worked out in
    // the constructor's body. It fills both before it ends, so exchange() and scanner() can
    // dereference them.
    std::optional<NSEService::Hosts> m_hosts;
    std::optional<SourceAddress> m_scanner;
    std::shared_ptr<FixedClock> m_clock = std::make_shared<FixedClock>(testNow());
    QTemporaryDir m_folder;
    std::shared_ptr<DataCache> m_cache = std::make_shared<DataCache>(m_folder.path(), m_clock);
    std::unique_ptr<CalendarViewModel> m_model;
};

} // namespace

TEST(ResultsSourceFaults, EventCalendarKeepsTheEventsOnScreenAndInTheCache)
{
    // The calendar needs its own row type: besides the text it states how often the route is
    // asked, which tells a single try from a retry and from a followed redirect.
    struct ExchangeRow
    {
        NetworkFault fault;
        QString text;
        int calendarRequests; // −1: the server is never reached
    };
    // The %1 takes the status, so refused.arg(429) reads "(HTTP 429)". Only 401 and 403 are tried
    // twice; 429 carries the same text after a single request.
    const QString refused = u"Tallyport: access refused for now (HTTP %1). Try again in a minute."_s;
    const QString unexpected = u"Unexpected data from the source (Tallyport)"_s;
    // The redirect loop counts the first request plus one for each redirect the client may follow,
    // all on the same route. The last two rows fail before a connection reaches the server.
    const ExchangeRow rows[] = {
        {NetworkFault::neverAnswers, u"The source took too long to answer."_s, 1},
        {NetworkFault::dripsSlowly, u"The source took too long to answer."_s, 1},
        {NetworkFault::resetMidBody, u"No internet connection."_s, 1},
        // Refused twice: the home page is visited again before the one retry.
        {NetworkFault::status401, refused.arg(401), 2},
        {NetworkFault::status403, refused.arg(403), 2},
        {NetworkFault::status429, refused.arg(429), 1},
        {NetworkFault::status500, u"Tallyport: HTTP 500"_s, 1},
        {NetworkFault::status502, u"Tallyport: HTTP 502"_s, 1},
        {NetworkFault::status503, u"Tallyport: HTTP 503"_s, 1},
        {NetworkFault::hugeBody, unexpected, 1},
        {NetworkFault::endlessBody, unexpected, 1},
        {NetworkFault::truncatedBody, unexpected, 1},
        {NetworkFault::redirectLoop, u"Too many redirects."_s, 1 + HttpClient::maxRedirects},
        {NetworkFault::redirectToRefused, u"Could not reach the source."_s, 1},
        {NetworkFault::hostNotFound, u"Could not reach the source."_s, -1},
        {NetworkFault::offline, u"No internet connection."_s, -1},
    };
    for (const ExchangeRow &row : rows) {
        SCOPED_TRACE(NetworkFaults::name(row.fault));
        // A new stage for each row: its request log starts empty and its cache holds nothing from
        // the row before.
        Stage stage(Faulty::eventCalendar, row.fault);

        // Taken before the fetch so that only its growth is judged. A negative reading means there
        // is no figure to compare, and the memory check is left out.
        const qint64 heldBefore = NetworkFaults::heldBytes();
        // First the client alone, with no view model: 30 January to 24 July 2026, which is 100
        // days back and 75 ahead.
        const auto fetched =
            runTask(stage.exchange()->fetchResults(dayFromToday(-100), dayFromToday(75)), NetworkFaults::patience);
        ASSERT_TRUE(fetched.finished);
        EXPECT_FALSE(fetched.ok());
        EXPECT_EQ(fetched.errorText(), row.text);
        if (NetworkFaults::isHugeBody(row.fault) && heldBefore >= 0) {
            EXPECT_LT(NetworkFaults::heldBytes() - heldBefore, NetworkFaults::memorySlack);
        }
        // Counted before load(), which sends requests of its own to the same server and would
        // raise both figures.
        const qsizetype asked = stage.server().requests("GET", u"/api/event-calendar"_s).size();
        const qsizetype homeVisits = stage.server().requests("GET", u"/"_s).size();
        if (row.calendarRequests < 0) {
            // No request of any kind, the home page included, since the fault strikes before the
            // server.
            EXPECT_EQ(stage.server().requests().size(), 0);
        } else {
            EXPECT_EQ(asked, row.calendarRequests);
            // A retry costs a second home visit, so two calendar requests go with two visits.
            // Redirected requests add none: the loop asks the route many times after one visit.
            EXPECT_EQ(homeVisits, row.calendarRequests == 2 ? 2 : 1);
        }

        // List and caps are only an hour old here, so the calendar is the one source in trouble
        // and the message below must come from it.
        stage.seedCache(testNow().adding(-3600), testNow().adding(-3600));
        CalendarViewModel &model = stage.load();
        // The view model wraps the client's text, for example "Could not refresh the calendar
        // (Tallyport: HTTP 500)". The same row thus checks both layers.
        EXPECT_EQ(model.lastError(), u"Could not refresh the calendar ("_s + row.text + u')');
        EXPECT_EQ(model.rawResults(), heldEvents());
        // Still 10:00, the time of the held copy: a failed load must not make old events look
        // newly fetched.
        EXPECT_EQ(model.lastUpdated(), testNow().adding(-3600));
        EXPECT_FALSE(model.isLoading());
        EXPECT_FALSE(model.isRefreshingBackground());
        const auto saved = runTask(stage.cache().loadEvents());
        // Two conditions: the read succeeded, and it found a copy. The lines below dereference the
        // value, so the test stops here without one.
        ASSERT_TRUE(saved.ok() && saved.value());
        EXPECT_EQ(saved.value()->results, heldEvents());
        EXPECT_EQ(saved.value()->savedAt, testNow().adding(-3600));
    }
}

TEST(ResultsSourceFaults, EquityListKeepsTheHeldListOnScreenAndInTheCache)
{
    const QString refused = u"Equity list: access refused for now (HTTP %1). Try again in a minute."_s;
    const QString unexpected = u"Unexpected data from the source (equity list)"_s;
    // The connection faults read the same for every source and come from a shared list; only
    // refusals, server errors and unreadable bodies carry this source's own wording.
    QList<FaultRow> rows = NetworkFaults::connectionFaults();
    rows += {
        {NetworkFault::status401, refused.arg(401)},
        {NetworkFault::status403, refused.arg(403)},
        {NetworkFault::status429, refused.arg(429)},
        {NetworkFault::status500, u"Equity list: HTTP 500"_s},
        {NetworkFault::status502, u"Equity list: HTTP 502"_s},
        {NetworkFault::status503, u"Equity list: HTTP 503"_s},
        {NetworkFault::hugeBody, unexpected},
        {NetworkFault::endlessBody, unexpected},
        // Half the list is fewer symbols than a real list has.
        {NetworkFault::truncatedBody, unexpected},
    };
    for (const FaultRow &row : rows) {
        SCOPED_TRACE(NetworkFaults::name(row.fault));
        Stage stage(Faulty::equityList, row.fault);

        const qint64 heldBefore = NetworkFaults::heldBytes();
        const auto fetched = runTask(stage.exchange()->fetchMainboardSymbols(), NetworkFaults::patience);
        ASSERT_TRUE(fetched.finished);
        EXPECT_FALSE(fetched.ok());
        EXPECT_EQ(fetched.errorText(), row.text);
        if (NetworkFaults::isHugeBody(row.fault) && heldBefore >= 0) {
            EXPECT_LT(NetworkFaults::heldBytes() - heldBefore, NetworkFaults::memorySlack);
        }

        // The held list is two days old, so the load asks for a new one.
        stage.seedCache(testNow().adding(-2 * 86400), testNow().adding(-3600));
        CalendarViewModel &model = stage.load();
        // With a list held, a failed download says nothing.
        EXPECT_EQ(model.lastError(), std::nullopt);
        // Exactly the held list: not empty, and not the 600 symbols the server would have given.
        EXPECT_EQ(model.mainboard().size(), 550);
        EXPECT_TRUE(model.mainboard().contains(u"HELD0"_s));
        const auto saved = runTask(stage.cache().loadMainboard());
        ASSERT_TRUE(saved.ok() && saved.value());
        EXPECT_EQ(saved.value()->symbols.size(), 550);
        // The old stamp, 8 May 2026 at 11:00, must survive. A new one on the same symbols would
        // make the list pass for fresh and put off the next download.
        EXPECT_EQ(saved.value()->savedAt, testNow().adding(-2 * 86400));
    }
}

TEST(ResultsSourceFaults, ScannerKeepsTheLastGoodCapsInTheCache)
{
    // One text for all three damaged bodies: the scanner's reply fails as unreadable JSON, with no
    // source named, unlike the two exchange lists.
    const QString unreadable = u"The data couldn't be read because it isn't in the correct format."_s;
    QList<FaultRow> rows = NetworkFaults::connectionFaults();
    rows += {
        // The scanner's own words (the body) label its refusals.
        {NetworkFault::status401, u"Unauthorized: access refused for now (HTTP 401). Try again in a minute."_s},
        {NetworkFault::status403, u"Forbidden: access refused for now (HTTP 403). Try again in a minute."_s},
        {NetworkFault::status429, u"Too Many Requests: access refused for now (HTTP 429). Try again in a minute."_s},
        {NetworkFault::status500, u"Internal Server Error: HTTP 500"_s},
        {NetworkFault::status502, u"Bad Gateway: HTTP 502"_s},
        {NetworkFault::status503, u"Service Unavailable: HTTP 503"_s},
        {NetworkFault::hugeBody, unreadable},
        {NetworkFault::endlessBody, unreadable},
        {NetworkFault::truncatedBody, unreadable},
    };
    for (const FaultRow &row : rows) {
        SCOPED_TRACE(NetworkFaults::name(row.fault));
        Stage stage(Faulty::scanner, row.fault);

        const qint64 heldBefore = NetworkFaults::heldBytes();
        const auto fetched = runTask(stage.scanner()->fetchNSEMarketCaps(), NetworkFaults::patience);
        ASSERT_TRUE(fetched.finished);
        EXPECT_FALSE(fetched.ok());
        EXPECT_EQ(fetched.errorText(), row.text);
        if (NetworkFaults::isHugeBody(row.fault) && heldBefore >= 0) {
            EXPECT_LT(NetworkFaults::heldBytes() - heldBefore, NetworkFaults::memorySlack);
        }

        // The held caps are too old to show, but still the last good copy.
        stage.seedCache(testNow().adding(-3600), testNow().adding(-2 * 86400));
        CalendarViewModel &model = stage.load();
        // Unlike the equity list, a failed scan is told to the user, but in one fixed sentence:
        // the row's own text stays out of it, whatever the fault.
        EXPECT_EQ(model.lastError(), u"Market caps unavailable"_s);
        EXPECT_TRUE(model.caps().isEmpty());
        // The calendar must still have its events: missing caps may not empty the page.
        EXPECT_FALSE(model.rawResults().isEmpty());
        // Read back from the cache itself, because the view model shows no caps and could not tell
        // a kept copy from a deleted one.
        const auto saved = runTask(stage.cache().loadCaps(1e9));
        ASSERT_TRUE(saved.ok() && saved.value());
        EXPECT_EQ(saved.value()->caps, Stage::heldCaps());
    }
}

// A redirect whose own body never ends is followed on its headers alone: each
// source's load goes through to the good reply behind it.
TEST(ResultsSourceFaults, RedirectWithAnEndlessBodyIsFollowedWithoutReadingIt)
{
    for (const Faulty faulty : {Faulty::eventCalendar, Faulty::equityList, Faulty::scanner}) {
        // An enum class has no printed form, so the trace shows its number: 0 is the calendar, 1
        // the equity list and 2 the scanner.
        SCOPED_TRACE(int(faulty));
        Stage stage(faulty, NetworkFault::redirectEndlessBody);
        if (faulty == Faulty::eventCalendar) {
            // The window, 30 April to 20 May 2026, holds all six notices of the good reply, so a
            // count of 6 shows that the whole reply came through the redirect.
            const auto fetched =
                runTask(stage.exchange()->fetchResults(dayFromToday(-10), dayFromToday(10)), NetworkFaults::patience);
            ASSERT_TRUE(fetched.ok()) << fetched.errorText().toStdString();
            EXPECT_EQ(fetched.value().results.size(), 6);
        } else if (faulty == Faulty::equityList) {
            const auto fetched = runTask(stage.exchange()->fetchMainboardSymbols(), NetworkFaults::patience);
            ASSERT_TRUE(fetched.ok()) << fetched.errorText().toStdString();
            EXPECT_EQ(fetched.value().size(), 600);
        } else {
            const auto fetched = runTask(stage.scanner()->fetchNSEMarketCaps(), NetworkFaults::patience);
            ASSERT_TRUE(fetched.ok()) << fetched.errorText().toStdString();
            EXPECT_EQ(fetched.value().caps.size(), 2);
        }
    }
}
