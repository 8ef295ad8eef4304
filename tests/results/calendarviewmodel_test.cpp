/*
 * Runs the calendar's view model against a loopback server that plays the exchange, the mainboard
 * list and the market cap scan, with a settable clock and a cache in a temporary folder. A test
 * sets what the server answers, may seed the cache as an earlier session would have left it, then
 * builds the model and loads, which waits until the load and any fetch of older results are over.
 * What was fetched is read from the server's request log, which grows through the whole test, so
 * tests compare counts before and after. Gates hold a coroutine between two requests or just
 * before a refresh is applied, which makes overlapping work happen in a chosen order. The model
 * must be dropped before the cache, and its tasks must have ended before the next model is built.
 */
#include "results/calendarviewmodel.h"

#include "foundation/calendar.h"
#include "foundation/clock.h"
#include "foundation/dateformat.h"
#include "net/httpclient.h"
#include "net/sourceaddress.h"
#include "platform/datacache.h"
#include "results/calendarcellmodel.h"
#include "results/calendarlayout.h"
#include "results/companylistmodel.h"
#include "results/daybucketmodel.h"
#include "results/marketcapservice.h"
#include "results/nseservice.h"
#include "support/loopbackserver.h"
#include "support/qtprinters.h"
#include "support/taskrunner.h"
#include "support/testdata.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using Reply = LoopbackServer::Reply;
using Request = LoopbackServer::Request;

namespace {

using TestData::at;
using TestData::day;

const Calendar &ist()
{
    return Calendar::india();
}

// Today in these tests, unless a test moves the clock: Sunday 10 May 2026,
// 11:00 India time (the March quarter is being reported).
Date testNow()
{
    return at(2026, 5, 10, 11);
}

// The start of the day `days` days from the test's today.
Date daysFromToday(int days)
{
    // Counts from midnight, not from 11:00, so the result is a whole day: -100 gives the start of
    // 30 January 2026.
    return ist().addingDays(ist().startOfDay(testNow()), days);
}

// Writes a date as the calendar requests carry it, day first and all in numbers, so that expected
// windows can be compared with the query text.
QString apiDate(Date date)
{
    static const DateFormat format(u"dd-MM-yyyy");
    return format.format(date);
}

// One notice of the exchange's event calendar.
struct Notice
{
    // The defaults make {symbol, day} a plain results notice. Another purpose has to be given
    // explicitly, as for meetings that were moved.
    QString symbol;
    Date day;
    QString purpose = u"Financial Results"_s;
    QString description;
};

// The new date goes in the row's date, while the old one appears just in the description. The
// client has to read it from that sentence to learn which earlier result no longer holds.
Notice moved(const QString &symbol, Date heldOn, Date movedFrom)
{
    static const DateFormat spoken(u"MMMM d, yyyy");
    return Notice{symbol, heldOn, u"Other business matters"_s,
                  u"The Board meeting to be held on "_s + spoken.format(movedFrom) + u" has been re-scheduled."_s};
}

// Shapes a notice like a row of the exchange's reply. Its date is written as 05-May-2026, unlike
// the numeric dates of the requests, so the two formats must not be swapped.
QJsonObject row(const Notice &notice)
{
    static const DateFormat format(u"dd-MMM-yyyy");
    QJsonObject object;
    object.insert(u"symbol"_s, notice.symbol);
    object.insert(u"company"_s, QString(notice.symbol + u" Limited"_s));
    object.insert(u"purpose"_s, notice.purpose);
    object.insert(u"bm_desc"_s, notice.description);
    object.insert(u"date"_s, format.format(notice.day));
    return object;
}

// The events the exchange client makes of notices.
QList<CompanyResult> eventsOf(const QList<Notice> &notices)
{
    // Notices take the same way as over the network, through row() and the client's own batch
    // builder. Seeded events therefore agree with fetched ones, and a merge can compare them.
    QList<NSEEventDTO> rows;
    for (const Notice &notice : notices) {
        const QJsonObject object = row(notice);
        NSEEventDTO dto;
        dto.symbol = object.value(u"symbol"_s).toString();
        dto.company = object.value(u"company"_s).toString();
        dto.purpose = object.value(u"purpose"_s).toString();
        dto.bm_desc = object.value(u"bm_desc"_s).toString();
        dto.date = object.value(u"date"_s).toString();
        rows.append(dto);
    }
    return NSEService::buildBatch(rows).results;
}

// Order and repeats are kept, so a comparison with an expected list also checks sorting and
// duplicates.
QStringList symbolsOf(const QList<CompanyResult> &events)
{
    QStringList out;
    for (const CompanyResult &event : events)
        out.append(event.symbol);
    return out;
}

QStringList symbolsOf(const EventList &events)
{
    return symbolsOf(events.toList());
}

// A stand-in for the exchange: every event-calendar request gets the notices
// of the days it asks for, as the real calendar does.
struct FakeExchange
{
    // Read at the moment of each request. A test can change the notices between two loads and the
    // next request sees the new ones.
    QList<Notice> notices;
    int failWith = 0; // a status to answer with instead

    Reply answer(const Request &request) const
    {
        // Comes before the dates are looked at, so while a status is set no calendar request
        // succeeds.
        if (failWith)
            return Reply::text(failWith, "refused");
        static const DateFormat format(u"dd-MM-yyyy");
        const auto from = format.parse(request.queryValue(u"from_date"));
        const auto to = format.parse(request.queryValue(u"to_date"));
        if (!from || !to)
            return Reply::text(400, "bad dates");
        QJsonArray rows;
        for (const Notice &notice : notices) {
            // Both ends belong to the window, so a fetch up to the day before the held start
            // neither leaves out a day nor asks for one twice.
            if (*from <= notice.day && notice.day <= *to)
                rows.append(row(notice));
        }
        return Reply::json(QJsonDocument(rows).toJson(QJsonDocument::Compact));
    }
};

// A QObject because the coroutines wait for its signal. As the class is declared in a source file,
// its meta-object code has to be included at the end of that file.
class PauseGate : public QObject
{
    Q_OBJECT
signals:
    void opened();
};

// The pause between two calendar requests, held at a gate while `hold` is
// set so that a test can order a load and a fetch of older results.
struct Pauses
{
    // Looked at when a pause begins. Clearing it lets later pauses through but opens no gate that
    // is already waiting; that takes release().
    bool hold = false;
    // In order of arrival. An opened gate stays in the list, so indexes keep their meaning: after
    // release(0) the second waiter is still number 1.
    QList<std::shared_ptr<PauseGate>> held;

    void release(qsizetype i)
    {
        emit held.at(i)->opened();
    }
};

// Gives true when the next request may go out and false when the work was cancelled. The
// parameters are taken by value because the coroutine outlives the call that started it and needs
// them after it resumes.
QCoro::Task<bool> gatedPause(std::shared_ptr<Pauses> pauses, CancellationToken token)
{
    if (token.isCancelled())
        co_return false;
    if (!pauses->hold)
        co_return true;
    auto gate = std::make_shared<PauseGate>();
    // The list and the coroutine share the gate, so it lives on for the waiter even if a test
    // clears the list.
    pauses->held.append(gate);
    // Cancelling opens the gate too. Without this a cancelled fetch would wait for a release that
    // may not come, and waiting for its end would time out. A token without a state cannot be
    // cancelled and needs no connection.
    if (CancellationState *state = token.state())
        QObject::connect(state, &CancellationState::cancelled, gate.get(), &PauseGate::opened);
    co_await qCoro(gate.get(), &PauseGate::opened);
    // The gate opens the same way for a release and for a cancellation, so the token is asked
    // again to tell the two apart.
    co_return !token.isCancelled();
}

// The gate a refresh's finished work waits at before it is applied, while
// `hold` is set.
QCoro::Task<> gatedRefresh(std::shared_ptr<Pauses> gates)
{
    // Takes no token, unlike the pause between requests: a cancelled refresh stays at its gate
    // until a test releases it, which lets an overtaken load finish late on purpose.
    if (!gates->hold)
        co_return;
    auto gate = std::make_shared<PauseGate>();
    gates->held.append(gate);
    co_await qCoro(gate.get(), &PauseGate::opened);
}

QByteArray equityList(const QStringList &extra)
{
    QByteArray csv = "SYMBOL,NAME OF COMPANY, SERIES\n";
    // A list counts from 501 symbols on, so the fillers alone reach that size. Extra symbols come
    // on top: one extra gives the 502 that the tests expect.
    for (int i = 0; i < 501; ++i)
        csv += "FILL" + QByteArray::number(i) + ",Filler,EQ\n";
    for (const QString &symbol : extra)
        csv += symbol.toUtf8() + ",Company,EQ\n";
    return csv;
}

QByteArray scanReply(const QMap<QString, double> &caps)
{
    QJsonArray data;
    // A cap of 5e12 for AAA becomes {"s": "NSE:AAA", "d": ["AAA", 5e12]}. The total equals the
    // number of rows, so the reply counts as complete.
    for (auto it = caps.cbegin(); it != caps.cend(); ++it)
        data.append(QJsonObject{{u"s"_s, QString(u"NSE:"_s + it.key())}, {u"d"_s, QJsonArray{it.key(), it.value()}}});
    return QJsonDocument(QJsonObject{{u"totalCount"_s, data.size()}, {u"data"_s, data}}).toJson(QJsonDocument::Compact);
}

} // namespace

// Members are destroyed in reverse order of declaration, so the model goes first and the server
// last. Keep the model at the end and the server at the start when adding fields.
class CalendarViewModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isListening());
        const auto address = SourceAddress::from(server.origin());
        ASSERT_TRUE(address);
        // One address serves all three hosts, and the server tells the feeds apart by path.
        nse = std::make_shared<NSEService>(NSEService::Hosts{*address, *address, *address});
        // The requested length is ignored, so tests never sit out a real pause. The gates are
        // captured by shared pointer because a suspended pause may outlast the call.
        nse->setPause([pauses = pauses](std::chrono::milliseconds, CancellationToken token) {
            return gatedPause(pauses, token);
        });
        mcap = std::make_shared<MarketCapService>(*address);
        // Queued, so it runs once the reply's `finished` has resumed the
        // fetch and the caps are in the client's hands.
        QObject::connect(
            mcap->http().findChild<QNetworkAccessManager *>(), &QNetworkAccessManager::finished, mcap.get(),
            [this] { capsTaken = true; }, Qt::QueuedConnection);

        server.on("GET", u"/"_s).reply(Reply::text(200, "home"));
        server.on("GET", u"/api/event-calendar"_s).respond([this](const Request &r) { return exchange.answer(r); });
        server.on("GET", u"/content/equities/EQUITY_L.csv"_s).respond([this](const Request &) {
            // Status and list are read per request, so a test can change either between two loads.
            Reply reply = mainboardStatus == 200 ? Reply::text(200, equityList(mainboardExtra))
                                                 : Reply::text(mainboardStatus, "missing");
            // The reply waits at the server until the caps were taken in, which fixes the order of
            // two feeds that otherwise run side by side.
            if (mainboardAfterCaps)
                reply.held([this] { return capsTaken; });
            return reply;
        });
        server.on("POST", u"/india/scan"_s).respond([this](const Request &) {
            return capsStatus == 200 ? Reply::json(capsBody) : Reply::text(capsStatus, "");
        });
        newCache();
    }

    void TearDown() override
    {
        // Happens while the server and cache still exist, since cancelled tasks may need both on
        // their way out.
        dropModel();
    }

    // Lets the tasks of the model, cancelled with it, run to their end.
    void dropModel()
    {
        if (!model)
            return;
        // The handles are copied first because they cannot be asked for once the model is gone. A
        // task that was never started has to count as finished, as models are also dropped without
        // a load.
        const QList<TaskHandle> tasks{model->loadTask(), model->coverageTask(), model->searchTask()};
        model.reset();
        EXPECT_TRUE(LoopbackServer::waitUntil([&] {
            return std::all_of(tasks.cbegin(), tasks.cend(), [](const TaskHandle &t) { return t.isFinished(); });
        }));
    }

    void newCache()
    {
        // Model, cache, folder: each one uses the next, so they go in this order. Services, clock
        // and request log stay, which is why tests with several rows call this per row but still
        // count requests from a starting value.
        dropModel();
        cache.reset();
        folder = std::make_unique<QTemporaryDir>();
        cache = std::make_shared<DataCache>(folder->path(), clock);
    }

    // Of the passed dependencies, the bundle identifier and the launch quarter are what a test can
    // choose; the services, clock, delay and refresh hook set below replace whatever came in. The
    // returned reference holds until the next makeModel() or newCache().
    CalendarViewModel &makeModel(CalendarViewModel::Dependencies tweak = {})
    {
        CalendarViewModel::Dependencies dependencies = std::move(tweak);
        dependencies.nse = nse;
        dependencies.mcap = mcap;
        dependencies.cache = cache;
        dependencies.clock = clock;
        if (dependencies.bundleIdentifier.isEmpty())
            dependencies.bundleIdentifier = u"com.example.orvane"_s;
        // Short enough for quick tests, yet still a real delay, so several keystrokes in a row
        // fall within it.
        dependencies.searchDelay = 5ms;
        dependencies.afterRefreshWork = [gates = refreshGates] { return gatedRefresh(gates); };
        // The old model's tasks must end before a new one uses the same cache, or a late save
        // could mix into the next run.
        dropModel();
        model = std::make_unique<CalendarViewModel>(std::move(dependencies));
        return *model;
    }

    // Leaves the cache as an earlier session would have. `savedAt` is the time of the last full
    // fetch and `loadedFrom` the first day the events cover. Call it before load(), which reads
    // the cache.
    void seedEvents(const QList<CompanyResult> &events, Date loadedFrom, Date savedAt,
                    const QSet<QString> &movedKeys = {})
    {
        ASSERT_TRUE(runTask(cache->saveEvents(events, movedKeys, loadedFrom, savedAt)).ok());
    }

    void seedCaps(const QMap<QString, double> &caps, Date savedAt)
    {
        const Date now = clock->now();
        // Saving caps takes no time argument; the cache stamps them from its clock. The clock is
        // therefore turned to the wanted time for the save and back afterwards.
        clock->set(savedAt);
        ASSERT_TRUE(runTask(cache->saveCaps(caps, caps.size())).ok());
        clock->set(now);
    }

    // Runs a load and everything it sets off to their end.
    void load(bool force = false)
    {
        // A failed ASSERT ends this helper but not the calling test, so the checks after a
        // timed-out load still run and may fail as well.
        const TaskHandle handle = model->start(force);
        ASSERT_TRUE(LoopbackServer::waitUntil([&] { return handle.isFinished(); }));
        settle();
    }

    void settle()
    {
        // The older fetch has to be gone, not merely finished: the model may follow one fetch with
        // another, and an unset handle is what tells that nothing more is under way.
        ASSERT_TRUE(LoopbackServer::waitUntil(
            [&] { return model->loadTask().isFinished() && !model->coverageTask().isValid(); }));
    }

    int calendarRequests() const
    {
        // Counts refused requests too, since the log records what was asked and not how it was
        // answered.
        return int(server.requests("GET", u"/api/event-calendar"_s).size());
    }
    int mainboardRequests() const
    {
        return int(server.requests("GET", u"/content/equities/EQUITY_L.csv"_s).size());
    }
    int capsRequests() const
    {
        return int(server.requests("POST", u"/india/scan"_s).size());
    }

    // The from and to dates of each calendar request after the first `skip`.
    QList<std::pair<QString, QString>> calendarWindows(int skip = 0) const
    {
        QList<std::pair<QString, QString>> windows;
        const auto requests = server.requests("GET", u"/api/event-calendar"_s);
        // Windows come in the order they were requested. `skip` leaves out those known from
        // before, so a test can look at just the requests of its last step.
        for (qsizetype i = skip; i < requests.size(); ++i)
            windows.append({requests[i].queryValue(u"from_date"), requests[i].queryValue(u"to_date")});
        return windows;
    }

    LoopbackServer server;
    FakeExchange exchange;
    int mainboardStatus = 200;
    bool mainboardAfterCaps = false; // the list is answered once the caps were taken
    bool capsTaken = false;
    QStringList mainboardExtra;
    int capsStatus = 200;
    QByteArray capsBody = scanReply({{u"AAA"_s, 5e12}});
    // Shared with the pause hook and with suspended coroutines, so the gates remain valid for them
    // whatever the fixture does.
    std::shared_ptr<Pauses> pauses = std::make_shared<Pauses>();
    std::shared_ptr<Pauses> refreshGates = std::make_shared<Pauses>();
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(testNow());
    std::unique_ptr<QTemporaryDir> folder;
    std::shared_ptr<DataCache> cache;
    std::shared_ptr<NSEService> nse;
    std::shared_ptr<MarketCapService> mcap;
    std::unique_ptr<CalendarViewModel> model;
};

// Loading ---------------------------------------------------------------------

TEST_F(CalendarViewModelTest, UpdateTestCopiesLoadNothing)
{
    exchange.notices = {{u"AAA"_s, daysFromToday(-5)}};
    struct Row
    {
        QString identifier;
        bool loads;
    };
    // The identifier has to end in ".updatetest" to keep a copy from loading. The same word in the
    // middle changes nothing, and that copy loads as usual.
    const Row rows[] = {{u"com.example.orvane.updatetest"_s, false}, {u"com.updatetest.orvane"_s, true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.identifier.toStdString());
        newCache();
        const qsizetype before = server.requests().size();
        CalendarViewModel::Dependencies dependencies;
        dependencies.bundleIdentifier = row.identifier;
        makeModel(dependencies);
        load();
        // Compares requests to any path, so a copy that must not load may not ask for the
        // mainboard list or the caps either.
        EXPECT_EQ(server.requests().size() > before, row.loads);
        EXPECT_EQ(model->results().isEmpty(), !row.loads);
        EXPECT_FALSE(model->isLoading());
        EXPECT_FALSE(model->lastError());
    }
}

TEST_F(CalendarViewModelTest, CachedEventsYoungerThanTenMinutesAreNotFetchedAgain)
{
    exchange.notices = {{u"AAA"_s, daysFromToday(-20)}};
    struct Row
    {
        const char *name;
        double age;
        bool force;
        bool fetches;
    };
    // Cached events count as fresh from 0 up to but not including 600 seconds. A negative age
    // means the clock was set back and is treated as stale, and force overrides even an age of 0.
    const Row rows[] = {
        {"599 s old", 599, false, false},
        {"600 s old", 600, false, true},
        {"saved one second in the future", -1, false, true},
        {"forced", 0, true, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        newCache();
        // Events held from 30 January cover both the shown month and the reporting quarter. No
        // older fetch is needed, so the request count speaks for the age rule alone.
        seedEvents(eventsOf({{u"AAA"_s, daysFromToday(-20)}}), daysFromToday(-100), testNow().adding(-row.age));
        makeModel();
        const int before = calendarRequests();
        load(row.force);
        EXPECT_EQ(calendarRequests() > before, row.fetches);
        EXPECT_EQ(symbolsOf(model->results()), QStringList{u"AAA"_s});
        // Without a fetch the time stays that of the cached save; with one it moves to the clock's
        // now.
        EXPECT_EQ(*model->lastUpdated(), row.fetches ? testNow() : testNow().adding(-row.age));
        EXPECT_FALSE(model->isLoading());
        EXPECT_FALSE(model->isRefreshingBackground());
    }
}

TEST_F(CalendarViewModelTest, FreshLoadStillFetchesOlderResultsTheViewNeeds)
{
    // Held from 1 May; the reporting quarter's results began on 1 April.
    exchange.notices = {{u"APR"_s, day(2026, 4, 15)}, {u"MAY"_s, day(2026, 5, 5)}};
    // At 60 seconds old the events are fresh, so no full fetch happens and the one expected
    // window, 1 to 30 April, can come just from the older fetch.
    seedEvents(eventsOf({{u"MAY"_s, day(2026, 5, 5)}}), day(2026, 5, 1), testNow().adding(-60));
    makeModel();
    load();
    EXPECT_EQ(calendarWindows(), (QList<std::pair<QString, QString>>{{u"01-04-2026"_s, u"30-04-2026"_s}}));
    EXPECT_EQ(*model->loadedFrom(), day(2026, 4, 1));
    EXPECT_EQ(symbolsOf(model->results()), (QStringList{u"APR"_s, u"MAY"_s}));
    // The older events reach the file; its time stays that of the last full fetch.
    const auto saved = runTask(cache->loadEvents());
    // Two conditions: the read has to work, and it has to find something. The value is optional,
    // so a successful read alone does not prove that a file was there.
    ASSERT_TRUE(saved.ok() && saved.value());
    EXPECT_EQ(saved.value()->results.size(), 2);
    EXPECT_EQ(saved.value()->savedAt, testNow().adding(-60));
}

TEST_F(CalendarViewModelTest, RefreshIfStaleWaitsHalfAnHourWithinTheSameDay)
{
    exchange.notices = {{u"AAA"_s, daysFromToday(-5)}};
    makeModel();
    // Nothing fetched yet: nothing to refresh.
    model->refreshIfStale();
    EXPECT_FALSE(model->loadTask().isValid());

    load();
    // Handles are compared for identity. An equal handle afterwards means no new load was started,
    // a different one means it was.
    const TaskHandle first = model->loadTask();
    clock->set(testNow().adding(1799));
    model->refreshIfStale();
    EXPECT_TRUE(model->loadTask() == first);

    // Half an hour is 1800 seconds and the limit itself counts as stale, while 1799 a moment ago
    // did not.
    clock->set(testNow().adding(1800));
    model->refreshIfStale();
    EXPECT_FALSE(model->loadTask() == first);
    settle();
    EXPECT_EQ(*model->lastUpdated(), testNow().adding(1800));

    // Ten minutes before midnight, then fifteen minutes later: a new day.
    clock->set(at(2026, 5, 10, 23, 50));
    // Puts the last fetch at 23:50. Fifteen minutes would be too few for the half-hour rule, so
    // the next load can come only from the change of day.
    load(true);
    const TaskHandle evening = model->loadTask();
    clock->set(at(2026, 5, 11, 0, 5));
    model->refreshIfStale();
    EXPECT_FALSE(model->loadTask() == evening);
    settle();
    EXPECT_EQ(*model->lastUpdated(), at(2026, 5, 11, 0, 5));

    // A fetch time in the future (the clock was set back) is stale at once.
    clock->set(at(2026, 5, 11, 0, 4));
    const TaskHandle ahead = model->loadTask();
    model->refreshIfStale();
    EXPECT_FALSE(model->loadTask() == ahead);
    settle();
    EXPECT_EQ(*model->lastUpdated(), at(2026, 5, 11, 0, 4));

    // While a fetch of older results runs, no load starts, however stale.
    pauses->hold = true;
    // From May 2026 back to August 2025, a stretch too long for one request, so the fetch reaches
    // the pause between two requests and stops at the gate.
    model->shiftMonth(-9);
    ASSERT_TRUE(LoopbackServer::waitUntil([&] { return pauses->held.size() == 1; }));
    ASSERT_TRUE(model->isRefreshingBackground());
    clock->set(at(2026, 5, 12, 9));
    const TaskHandle during = model->loadTask();
    model->refreshIfStale();
    EXPECT_TRUE(model->loadTask() == during);
    // Cleared before the release, or a further pause of the same fetch would stop at a new gate
    // that no one opens.
    pauses->hold = false;
    pauses->release(0);
    settle();
}

TEST_F(CalendarViewModelTest, ReplacesWhenTheLastFetchLiesBeforeTheWindowElseMerges)
{
    exchange.notices = {{u"NEW"_s, daysFromToday(-5)}};
    struct Row
    {
        const char *name;
        int lastFetchDaysAgo;
        QStringList raw;
        Date loadedFrom;
    };
    // A full fetch asks from today - 100 days. If the last one is 101 days old, days between it
    // and the new window were never seen, so the held events are dropped. At 100 days the two
    // meet, and older events can stay.
    const Row rows[] = {
        {"101 days: replace", 101, {u"NEW"_s}, daysFromToday(-100)},
        {"100 days: merge", 100, {u"OLD"_s, u"NEW"_s}, daysFromToday(-200)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        newCache();
        // GONE sat inside the window and has left the exchange's calendar.
        seedEvents(eventsOf({{u"OLD"_s, daysFromToday(-150)}, {u"GONE"_s, daysFromToday(-20)}}), daysFromToday(-200),
                   testNow().adding(-row.lastFetchDaysAgo * 86400.0));
        makeModel();
        load();
        // In the merge OLD, 150 days back, lies outside the window and stays. GONE, 20 days back,
        // lies inside it, where the exchange's answer replaces what was held.
        EXPECT_EQ(symbolsOf(model->rawResults()), row.raw);
        EXPECT_EQ(*model->loadedFrom(), row.loadedFrom);
        EXPECT_EQ(*model->lastUpdated(), testNow());

        // The file has to match memory; otherwise the next start would bring back dropped events
        // or misjudge how far back they reach.
        const auto saved = runTask(cache->loadEvents());
        ASSERT_TRUE(saved.ok() && saved.value());
        EXPECT_EQ(symbolsOf(saved.value()->results), row.raw);
        EXPECT_EQ(saved.value()->loadedFrom, row.loadedFrom);
        EXPECT_EQ(saved.value()->savedAt, testNow());
    }
}

TEST_F(CalendarViewModelTest, MergeKeepsFourHundredThirtyOneDaysAndMovedKeysOnlyGrow)
{
    exchange.notices = {
        {u"NEW"_s, daysFromToday(-5)},
        {u"MOV"_s, day(2026, 5, 12)}, // a result meeting that then moved away…
        moved(u"MOV"_s, day(2026, 5, 15), day(2026, 5, 12)),
    };
    // Saved a day ago, so this load merges. The events sit on both sides of the limit: 431 days
    // back is kept, 432 is not. The seeded moved key belongs to no held event and must survive all
    // the same.
    seedEvents(eventsOf({{u"D500"_s, daysFromToday(-500)},
                         {u"D432"_s, daysFromToday(-432)},
                         {u"D431"_s, daysFromToday(-431)},
                         {u"D300"_s, daysFromToday(-300)}}),
               daysFromToday(-500), testNow().adding(-86400), {u"GONE|2025-01-01"_s});
    makeModel();
    load();
    EXPECT_EQ(symbolsOf(model->rawResults()), (QStringList{u"D431"_s, u"D300"_s, u"NEW"_s, u"MOV"_s}));
    // The start of coverage moves up with the trimming, from 500 to 431 days back. If it stayed,
    // the model would claim days whose events it has thrown away.
    EXPECT_EQ(*model->loadedFrom(), daysFromToday(-431));
    // A key is the symbol and the date the meeting moved away from: the notice for 15 May that
    // names 12 May gives MOV|2026-05-12.
    EXPECT_EQ(model->movedKeys(), (QSet<QString>{u"GONE|2025-01-01"_s, u"MOV|2026-05-12"_s}));
    // …is held, saved, and hidden.
    EXPECT_EQ(symbolsOf(model->results()), (QStringList{u"D431"_s, u"D300"_s, u"NEW"_s}));
}

TEST_F(CalendarViewModelTest, FailuresBecomeOneLineOfNotes)
{
    struct Row
    {
        const char *name;
        bool eventsOnScreen;
        int exchangeStatus;
        int mainboardStatus;
        int capsStatus;
        QByteArray capsBody;
        bool capsHeld;
        std::optional<QString> error;
        bool secondaryFetched;
    };
    const QByteArray goodCaps = scanReply({{u"AAA"_s, 5e12}});
    // A well-formed reply without any rows. It is treated like a failed request, so held caps are
    // not wiped by an empty answer.
    const QByteArray noRows = R"({"totalCount":0,"data":[]})";
    const QString refused = u"Could not refresh the calendar (Tallyport: HTTP 500)"_s;
    // Notes are joined by a middle dot with the calendar's own failure first. Failed caps are
    // mentioned only when none are held. With no events to show, the calendar failure has its own
    // wording and the secondary feeds are not asked at all.
    const Row rows[] = {
        {"refresh failed, secondary feeds fine", true, 500, 200, 200, goodCaps, false, refused, true},
        {"refresh and both secondary feeds failed", true, 500, 404, 500, goodCaps, false,
         refused + u" \u00B7 Mainboard list unavailable, so the total is an estimate \u00B7 Market caps unavailable"_s,
         true},
        {"caps failed with caps held", true, 200, 200, 500, goodCaps, true, std::nullopt, true},
        {"caps reply without rows, none held", true, 200, 200, 200, noRows, false, u"Market caps unavailable"_s, true},
        {"caps reply without rows, caps held", true, 200, 200, 200, noRows, true, std::nullopt, true},
        {"nothing on screen", false, 500, 200, 200, goodCaps, false, u"Result calendar: Tallyport: HTTP 500"_s, false},
    };
    const QMap<QString, double> heldCaps{{u"OLDCAP"_s, 7e11}};
    exchange.notices = {{u"AAA"_s, daysFromToday(-5)}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        newCache();
        // An hour is past the ten-minute limit, so the cached events appear and the exchange is
        // still asked.
        if (row.eventsOnScreen)
            seedEvents(eventsOf({{u"AAA"_s, daysFromToday(-5)}}), daysFromToday(-100), testNow().adding(-3600));
        if (row.capsHeld)
            seedCaps(heldCaps, testNow().adding(-3600));
        // The fake exchange uses 0 for a normal answer, so the 200 of a row has to be translated.
        exchange.failWith = row.exchangeStatus == 200 ? 0 : row.exchangeStatus;
        mainboardStatus = row.mainboardStatus;
        capsStatus = row.capsStatus;
        capsBody = row.capsBody;
        const int mainboardBefore = mainboardRequests();
        const int capsBefore = capsRequests();

        makeModel();
        load();
        EXPECT_EQ(model->lastError(), row.error);
        EXPECT_FALSE(model->isLoading());
        EXPECT_FALSE(model->isRefreshingBackground());
        EXPECT_EQ(mainboardRequests() > mainboardBefore, row.secondaryFetched);
        EXPECT_EQ(capsRequests() > capsBefore, row.secondaryFetched);
        EXPECT_EQ(model->results().isEmpty(), !row.eventsOnScreen);
        if (row.capsHeld) {
            // Held caps stay, in memory and in the file.
            EXPECT_EQ(model->caps().value(u"OLDCAP"_s), 7e11);
            // Reading the file back shows that a failed fetch did not overwrite it with an empty
            // set.
            const auto file = runTask(cache->loadCaps(CalendarViewModel::capsCacheAge));
            ASSERT_TRUE(file.ok() && file.value());
            EXPECT_EQ(file.value()->caps, heldCaps);
        }
    }
}

TEST_F(CalendarViewModelTest, SecondaryFeedsFillMainboardAndCaps)
{
    exchange.notices = {{u"AAA"_s, daysFromToday(-5)}, {u"SME"_s, daysFromToday(-4)}};
    mainboardExtra = {u"AAA"_s};
    capsBody = scanReply({{u"AAA"_s, 5e12}, {u"SME"_s, 1e9}});
    makeModel();
    load();
    EXPECT_EQ(model->mainboard().size(), 502);
    EXPECT_EQ(*model->mainboardSavedAt(), testNow());
    // SME is shown in the calendar but is not on the mainboard list, so it counts in neither
    // figure. That leaves AAA out of 502 symbols: 501 fillers and AAA itself.
    EXPECT_EQ(model->progress(), (QuarterProgress{1, 502}));
    EXPECT_EQ(model->scheduledThisQuarter(), 1);
    ASSERT_EQ(model->results().size(), 2);
    EXPECT_EQ(model->results()[0].marketCap, 5e12);
    EXPECT_EQ(model->results()[1].marketCap, 1e9);
    // The raw events keep no caps: they are attached when shown.
    EXPECT_FALSE(model->rawResults()[0].marketCap);

    // A list fetched less than a day ago is not fetched again.
    const int before = mainboardRequests();
    clock->set(testNow().adding(86400));
    // Force renews the calendar but not the mainboard list, which goes by its own age. Exactly
    // 86400 seconds still counts as held; one second more fetches again.
    load(true);
    EXPECT_EQ(mainboardRequests(), before);
    clock->set(testNow().adding(86401));
    load(true);
    EXPECT_EQ(mainboardRequests(), before + 1);
}

// A load replaced after its secondary feeds answered still takes in and
// saves what arrived: the mainboard list, and the caps that came first.
TEST_F(CalendarViewModelTest, AReplacedLoadKeepsTheSecondaryFeedsThatArrived)
{
    exchange.notices = {{u"AAA"_s, daysFromToday(-5)}};
    mainboardExtra = {u"AAA"_s};
    mainboardAfterCaps = true; // the caps answer first
    makeModel();
    // The moment the list is taken in, a newer load replaces this one; its
    // own caps request fails.
    std::optional<TaskHandle> replacing;
    QObject::connect(model.get(), &CalendarViewModel::mainboardChanged, model.get(), [&] {
        // The list may be announced again by the newer load. Without this guard that load would be
        // replaced in turn, and so on.
        if (replacing)
            return;
        // Set before the start, so the newer load's caps request is sure to be refused. Any caps
        // seen at the end then come from the load that was replaced.
        capsStatus = 500;
        replacing = model->start(true);
    });
    const TaskHandle first = model->start(false);
    ASSERT_TRUE(LoopbackServer::waitUntil([&] { return first.isFinished() && replacing && replacing->isFinished(); }));
    settle();
    EXPECT_TRUE(first.isCancelled());

    EXPECT_EQ(model->mainboard().size(), 502);
    EXPECT_EQ(model->caps().value(u"AAA"_s), 5e12);
    ASSERT_EQ(model->results().size(), 1);
    EXPECT_EQ(model->results()[0].marketCap, 5e12);
    EXPECT_FALSE(model->lastError()); // the newer load's failed caps find caps held
    const auto savedList = runTask(cache->loadMainboard());
    ASSERT_TRUE(savedList.ok() && savedList.value());
    EXPECT_EQ(savedList.value()->symbols.size(), 502);
    // The caps also have to be in the file, which shows that the cancelled load still saved what
    // it had received.
    const auto savedCaps = runTask(cache->loadCaps(CalendarViewModel::capsCacheAge));
    ASSERT_TRUE(savedCaps.ok() && savedCaps.value());
    EXPECT_EQ(savedCaps.value()->caps.value(u"AAA"_s), 5e12);
}

TEST_F(CalendarViewModelTest, CachedMainboardCountsOnlyWithMoreThanFiveHundredSymbols)
{
    exchange.notices = {{u"AAA"_s, daysFromToday(-5)}};
    // Both lists are saved at the clock's now, so age plays no part. With 500 symbols the list is
    // taken as incomplete and fetched again; 501 is enough.
    for (const qsizetype size : {500, 501}) {
        SCOPED_TRACE(size);
        newCache();
        QSet<QString> symbols;
        for (qsizetype i = 0; i < size; ++i)
            symbols.insert(u"S"_s + QString::number(i));
        ASSERT_TRUE(runTask(cache->saveMainboard(symbols)).ok());
        const int before = mainboardRequests();
        makeModel();
        load();
        EXPECT_EQ(mainboardRequests() > before, size == 500);
    }
}

TEST_F(CalendarViewModelTest, LaunchQuarterSelectsOnlyAnOfferedQuarter)
{
    struct Row
    {
        qint64 launch;
        int selected;
    };
    // On 10 May 2026 the offered quarters are 202606, 202603, 202512 and 202509. 202506 lies one
    // quarter too far back, 202604 is no quarter's last month, and 0 and -1 name none; all of
    // these fall back to 202603.
    const Row rows[] = {{202512, 202512}, {202606, 202606}, {0, 202603},     {-1, 202603},
                        {202604, 202603}, {202509, 202509}, {202506, 202603}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.launch);
        CalendarViewModel::Dependencies dependencies;
        dependencies.launchQuarter = [launch = row.launch] { return launch; };
        makeModel(dependencies);
        EXPECT_EQ(model->selectedQuarter().id(), row.selected);
        EXPECT_EQ(model->quarterOptions().size(), 4);
        // Nothing has been loaded at this point: the grid and the quarters are ready from
        // construction, placed on today's month.
        EXPECT_EQ(model->monthCells().size(), 42);
        EXPECT_EQ(model->monthTitle(), u"May 2026"_s);
    }
}

TEST_F(CalendarViewModelTest, NewQuarterMovesTheDefaultSelectionOnly)
{
    exchange.notices = {{u"AAA"_s, at(2026, 6, 20, 0)}};
    struct Row
    {
        const char *name;
        int chosen; // 0: left at the default
        int after;
    };
    // On 30 June 202509 is the oldest quarter offered. A day later 202609 joins and 202509 drops
    // out, so a choice of it falls back to the new default, 202606, while 202512 remains on offer.
    const Row rows[] = {{"default follows", 0, 202606},
                        {"chosen and still offered", 202512, 202512},
                        {"chosen and no longer offered", 202509, 202606}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        newCache();
        clock->set(at(2026, 6, 30, 12));
        makeModel();
        if (row.chosen)
            model->setSelectedQuarterKey(row.chosen);
        // Moving the clock changes nothing by itself; the load that follows works out the quarters
        // anew.
        clock->set(at(2026, 7, 1, 9));
        load();
        EXPECT_EQ(model->quarterOptions().first().id(), 202609);
        EXPECT_EQ(model->selectedQuarter().id(), row.after);
    }
}

// Older results ---------------------------------------------------------------

TEST_F(CalendarViewModelTest, MonthFarBackFetchesFromItsFirstToTheDayBeforeLoadedFrom)
{
    // Today − 150 days is 11 December 2025; loadedFrom is 30 January 2026.
    ASSERT_EQ(daysFromToday(-150), day(2025, 12, 11));
    exchange.notices = {{u"DEC"_s, daysFromToday(-150)}, {u"MAR"_s, day(2026, 3, 20)}};
    seedEvents(eventsOf({{u"MAR"_s, day(2026, 3, 20)}}), daysFromToday(-100), testNow().adding(-60));
    makeModel();
    load();
    // May has no events, so the grid goes to the month of the last one, 20 March. The steps below
    // count from March and not from today.
    EXPECT_EQ(model->monthTitle(), u"March 2026"_s);
    EXPECT_EQ(calendarRequests(), 0);

    model->shiftMonth(-3);
    EXPECT_EQ(model->monthTitle(), u"December 2025"_s);
    EXPECT_TRUE(model->isRefreshingBackground());
    settle();
    // From the first of the wanted month to the day before the held start of 30 January. Starting
    // on the 1st keeps the whole month covered, not just the days from 11 December.
    EXPECT_EQ(calendarWindows(), (QList<std::pair<QString, QString>>{{u"01-12-2025"_s, u"29-01-2026"_s}}));
    EXPECT_EQ(*model->loadedFrom(), day(2025, 12, 1));
    EXPECT_EQ(symbolsOf(model->results()), (QStringList{u"DEC"_s, u"MAR"_s}));
    EXPECT_FALSE(model->isRefreshingBackground());
    // The displayed month never jumps because of older results.
    EXPECT_EQ(model->monthTitle(), u"December 2025"_s);

    // A covered month starts nothing.
    model->shiftMonth(1);
    settle();
    EXPECT_EQ(calendarRequests(), 1);
}

TEST_F(CalendarViewModelTest, OlderResultsStopFourHundredDaysBack)
{
    exchange.notices = {{u"OLD"_s, daysFromToday(-200)}, {u"MAR"_s, day(2026, 3, 20)}};
    seedEvents(eventsOf({{u"MAR"_s, day(2026, 3, 20)}}), daysFromToday(-100), testNow().adding(-60));
    makeModel();
    load();
    // Fourteen months before March 2026 is January 2025, while the limit of 400 days back is 5
    // April 2025. The fetch stops there even though the month shown lies earlier.
    model->shiftMonth(-14);
    settle();
    const auto windows = calendarWindows();
    ASSERT_FALSE(windows.isEmpty());
    // The stretch takes more than one request, so the start is checked on the first window and the
    // end on the last.
    EXPECT_EQ(windows.first().first, apiDate(daysFromToday(-400)));
    EXPECT_EQ(windows.last().second, apiDate(daysFromToday(-101)));
    EXPECT_EQ(*model->loadedFrom(), daysFromToday(-400));
    EXPECT_FALSE(model->lastError());

    const int before = calendarRequests();
    // Coverage has already reached the limit, so an even earlier month has nothing left to ask
    // for.
    model->shiftMonth(-1);
    settle();
    EXPECT_EQ(calendarRequests(), before);
}

TEST_F(CalendarViewModelTest, ChoosingAnOlderQuarterFetchesFromItsReportingStart)
{
    exchange.notices = {{u"SEP"_s, day(2025, 10, 20)}, {u"MAR"_s, day(2026, 3, 20)}};
    seedEvents(eventsOf({{u"MAR"_s, day(2026, 3, 20)}}), daysFromToday(-100), testNow().adding(-60));
    makeModel();
    load();
    // Puts the grid on May, which is covered. The fetch that follows can then be due just to the
    // chosen quarter.
    model->showToday();
    model->setSelectedQuarterKey(202509);
    settle();
    // Results for the quarter ending in September are reported from 1 October, so that is where
    // the fetch has to begin.
    EXPECT_EQ(calendarWindows().first().first, u"01-10-2025"_s);
    EXPECT_EQ(*model->loadedFrom(), day(2025, 10, 1));
    EXPECT_EQ(model->progress().declared, 1);

    const int before = calendarRequests();
    // Choosing the same quarter again, or a later one that is already covered, must not start a
    // request.
    model->setSelectedQuarterKey(202509);
    model->setSelectedQuarterKey(202603);
    settle();
    EXPECT_EQ(calendarRequests(), before);
}

TEST_F(CalendarViewModelTest, NothingLoadedStartsNoOlderFetch)
{
    makeModel();
    // Older results extend what is held. Before the first load there is no held start to extend
    // from, so neither the month nor the quarter starts a fetch.
    model->shiftMonth(-6);
    model->setSelectedQuarterKey(202509);
    EXPECT_FALSE(model->coverageTask().isValid());
    EXPECT_EQ(calendarRequests(), 0);
}

TEST_F(CalendarViewModelTest, FailedOlderFetchReportsAndTheNextMonthChangeTriesAgain)
{
    exchange.notices = {{u"MAR"_s, day(2026, 3, 20)}};
    seedEvents(eventsOf({{u"MAR"_s, day(2026, 3, 20)}}), daysFromToday(-100), testNow().adding(-60));
    makeModel();
    load();
    exchange.failWith = 503;
    model->shiftMonth(-3);
    settle();
    EXPECT_EQ(model->lastError(), u"Older results could not be loaded (Tallyport: HTTP 503)"_s);
    // The start stays where it was after a failure. That is what makes the next change of month
    // see the gap and ask again.
    EXPECT_EQ(*model->loadedFrom(), daysFromToday(-100));
    EXPECT_FALSE(model->isRefreshingBackground());

    exchange.failWith = 0;
    exchange.notices.append({u"DEC"_s, day(2025, 12, 11)});
    model->shiftMonth(-1);
    settle();
    // One further month back is November. The new fetch starts there and so covers December, which
    // failed before, as well.
    EXPECT_EQ(*model->loadedFrom(), day(2025, 11, 1));
}

TEST_F(CalendarViewModelTest, NewLoadCancelsAFetchOfOlderResults)
{
    exchange.notices = {{u"OLD"_s, daysFromToday(-300)}, {u"MAR"_s, day(2026, 3, 20)}};
    seedEvents(eventsOf({{u"MAR"_s, day(2026, 3, 20)}}), daysFromToday(-100), testNow().adding(-60));
    makeModel();
    load();

    // Far enough back for two requests, held between them.
    pauses->hold = true;
    model->shiftMonth(-9);
    // One gate means the first request was answered and the second has not gone out, so there is
    // something received that could wrongly be taken in.
    ASSERT_TRUE(LoopbackServer::waitUntil([&] { return pauses->held.size() == 1; }));
    const TaskHandle older = model->coverageTask();
    ASSERT_TRUE(older.isValid());
    const quint64 generation = model->coverageGeneration();

    // The gate is not released. The older fetch can leave it only because the new load cancels it,
    // which opens the gate.
    pauses->hold = false;
    const TaskHandle reload = model->start(true);
    EXPECT_TRUE(older.isCancelled());
    // The generation goes up by one when the fetch is abandoned, so work begun under the old
    // number can be recognised as outdated.
    EXPECT_EQ(model->coverageGeneration(), generation + 1);
    EXPECT_FALSE(model->coverageTask() == older);
    // Still true although the older fetch was cancelled: the reload now runs in the background
    // behind the events on screen.
    EXPECT_TRUE(model->isRefreshingBackground());
    ASSERT_TRUE(LoopbackServer::waitUntil([&] { return reload.isFinished() && older.isFinished(); }));
    settle();
    // The cancelled fetch took nothing in and reported nothing; the load
    // moved the grid back to where its events are, so nothing older is needed.
    EXPECT_FALSE(model->lastError());
    EXPECT_FALSE(model->isRefreshingBackground());
    // OLD, on 14 July 2025, must not appear, whatever the cancelled fetch had already received.
    EXPECT_EQ(symbolsOf(model->results()), QStringList{u"MAR"_s});
    EXPECT_EQ(*model->loadedFrom(), daysFromToday(-100));
    EXPECT_EQ(model->monthTitle(), u"March 2026"_s);
}

TEST_F(CalendarViewModelTest, OlderFetchOvertakenByAReplacingLoadIsDroppedAndRedone)
{
    // The last full fetch is 150 days old, so the next load replaces what is
    // held and starts again at today − 100 days. GAP lies between that start
    // and the held start (today − 120 days): days the replace drops and the
    // older fetch, begun from the held start, never asks for.
    ASSERT_EQ(daysFromToday(-120), day(2026, 1, 10));
    exchange.notices = {
        {u"OLD"_s, day(2025, 10, 15)},
        {u"GAP"_s, daysFromToday(-110)},
        {u"NEW"_s, daysFromToday(-5)},
    };
    seedEvents(eventsOf({{u"HELD"_s, daysFromToday(-115)}}), daysFromToday(-120), testNow().adding(-150 * 86400.0));
    makeModel();

    pauses->hold = true;
    // By the time this load pauses, the cached events are held with their start at 10 January. The
    // older fetch begun below plans its end from that day.
    const TaskHandle loadHandle = model->start(false);
    // The load holds between its two requests…
    ASSERT_TRUE(LoopbackServer::waitUntil([&] { return pauses->held.size() == 1; }));
    // …while the user picks the September quarter: an older fetch from
    // 1 October to the day before the held start, which holds too.
    model->setSelectedQuarterKey(202509);
    ASSERT_TRUE(LoopbackServer::waitUntil([&] { return pauses->held.size() == 2; }));
    EXPECT_EQ(calendarWindows().last(), (std::pair{u"01-10-2025"_s, u"31-12-2025"_s}));

    pauses->hold = false;
    // Gates are numbered by arrival: 0 is the load, 1 the older fetch. The load finishes first, so
    // the replace happens under the older fetch.
    pauses->release(0);
    ASSERT_TRUE(LoopbackServer::waitUntil([&] { return loadHandle.isFinished(); }));
    // Coverage now starts at 30 January and HELD, on 15 January, is gone. Joining the older fetch,
    // which ends on 9 January, would leave a hole from 10 to 29 January.
    EXPECT_EQ(*model->loadedFrom(), daysFromToday(-100));

    const int before = calendarRequests();
    pauses->release(1);
    settle();
    // The overtaken fetch made its last request, was dropped, and the whole
    // stretch was fetched again.
    ASSERT_GT(calendarRequests(), before + 1);
    // Skips the one request the overtaken fetch still had to make, so this is the first window of
    // the repeated fetch.
    EXPECT_EQ(calendarWindows(before + 1).first().first, u"01-10-2025"_s);
    EXPECT_EQ(calendarWindows().last().second, apiDate(daysFromToday(-101)));
    EXPECT_EQ(*model->loadedFrom(), day(2025, 10, 1));
    // GAP, on 20 January, is the proof: it lies in the hole and can only come from the repeated
    // fetch, which runs up to 29 January.
    EXPECT_EQ(symbolsOf(model->rawResults()), (QStringList{u"OLD"_s, u"GAP"_s, u"NEW"_s}));
    EXPECT_FALSE(model->isRefreshingBackground());
    EXPECT_FALSE(model->lastError());
}

// Layout ------------------------------------------------------------------------

TEST_F(CalendarViewModelTest, RebuildPublishesInOrderWithNothingHalfDone)
{
    const Date may5 = day(2026, 5, 5);
    exchange.notices = {{u"AAA"_s, may5}, {u"AAB"_s, day(2026, 4, 20)}};
    // AAC is on the list before it has an event. Its notice later raises the declared count from 2
    // to 3 while the total stays 504, so the list plays no part in the change.
    mainboardExtra = {u"AAA"_s, u"AAB"_s, u"AAC"_s};
    makeModel();
    load();
    ASSERT_EQ(model->progress(), (QuarterProgress{2, 504}));
    model->setSearchQuery(u"aa"_s);
    ASSERT_TRUE(LoopbackServer::waitUntil([&] { return model->searchMatches().size() == 2; }));
    const auto cells = model->monthCells();
    const auto may5Cell =
        std::find_if(cells.cbegin(), cells.cend(), [&](const CalendarCell &c) { return c.date == may5; });
    ASSERT_NE(may5Cell, cells.cend());
    model->selectDay(*may5Cell);
    ASSERT_TRUE(model->selectedDay());
    // Moves away from the events so that the rebuild has to bring the grid back, which makes the
    // month, title and cells change and announce themselves.
    model->shiftMonth(2);
    ASSERT_EQ(model->monthTitle(), u"July 2026"_s);

    exchange.notices.append({u"AAC"_s, may5});
    QStringList order;
    bool consistent = true;
    const auto record = [&](const char *name) { return [&order, name] { order.append(QString::fromLatin1(name)); }; };
    // Connected to the first signal of the rebuild. What it reads there would be old if the model
    // changed its state piece by piece between signals.
    QObject::connect(model.get(), &CalendarViewModel::resultsChanged, [&] {
        order.append(u"results"_s);
        // Whoever reacts first already sees the rest of the rebuild.
        consistent = model->monthTitle() == u"May 2026"_s && model->progress().declared == 3
                     && model->monthCellsModel()->cells() == model->monthCells()
                     && model->selectedDay()->companies.size() == 2 && model->searchMatches().size() == 3;
    });
    QObject::connect(model.get(), &CalendarViewModel::resultsByDayChanged, record("resultsByDay"));
    QObject::connect(model.get(), &CalendarViewModel::displayedMonthChanged, record("displayedMonth"));
    QObject::connect(model.get(), &CalendarViewModel::monthTitleChanged, record("monthTitle"));
    QObject::connect(model.get(), &CalendarViewModel::monthCellsChanged, record("monthCells"));
    QObject::connect(model.get(), &CalendarViewModel::progressChanged, record("progress"));
    QObject::connect(model.get(), &CalendarViewModel::scheduledThisQuarterChanged, record("scheduledThisQuarter"));
    QObject::connect(model.get(), &CalendarViewModel::searchMatchesChanged, record("searchMatches"));
    QObject::connect(model.get(), &CalendarViewModel::selectedDayChanged, record("selectedDay"));

    load(true);
    // Comparing the whole list also shows that no signal came twice: the load's later feeds bring
    // nothing new and cause no second rebuild.
    EXPECT_EQ(order,
              (QStringList{u"results"_s, u"resultsByDay"_s, u"displayedMonth"_s, u"monthTitle"_s, u"monthCells"_s,
                           u"progress"_s, u"scheduledThisQuarter"_s, u"searchMatches"_s, u"selectedDay"_s}));
    EXPECT_TRUE(consistent);
    EXPECT_EQ(symbolsOf(model->selectedDay()->companies), (QStringList{u"AAA"_s, u"AAC"_s}));
}

// A refresh joins and lays out its events on a worker thread and applies
// them later: what the user or a newer load changes meanwhile must neither be
// lost nor leave figures made for the state before it.
TEST_F(CalendarViewModelTest, ChangesWhileARefreshIsLaidOutSurviveItsApply)
{
    const Date may5 = day(2026, 5, 5);
    struct Row
    {
        const char *name;
        // Runs while the refresh waits at its gate. An ASSERT that fails in here leaves just this
        // function, not the test.
        std::function<void(CalendarViewModel &)> change;
        QStringList raw; // held once everything settled
        std::function<void(const CalendarViewModel &)> check;
    };
    const Row rows[] = {
        {"search text",
         [](CalendarViewModel &m) {
             // AAC exists only in the held work so far. The search has to find nothing now and
             // find it after the apply, which shows that matches are made again from the new
             // events.
             m.setSearchQuery(u"aac"_s);
             ASSERT_TRUE(LoopbackServer::waitUntil([&] { return m.searchTask().isFinished(); }));
             ASSERT_TRUE(m.searchMatches().isEmpty()); // not held yet
         },
         {u"AAB"_s, u"AAA"_s, u"AAC"_s},
         [](const CalendarViewModel &m) {
             EXPECT_EQ(m.searchQuery(), u"aac"_s);
             EXPECT_EQ(symbolsOf(m.searchMatches()), QStringList{u"AAC"_s});
         }},
        {"quarter",
         [](CalendarViewModel &m) {
             // The latest quarter offered: it needs no older results.
             const auto options = m.quarterOptions();
             const auto latest = std::max_element(options.cbegin(), options.cend(),
                                                  [](const auto &a, const auto &b) { return a.id() < b.id(); });
             // Makes sure the choice really differs; picking the selected quarter again would
             // prove nothing.
             ASSERT_NE(latest->id(), m.selectedQuarter().id());
             m.setSelectedQuarter(*latest);
         },
         {u"AAB"_s, u"AAA"_s, u"AAC"_s},
         [](const CalendarViewModel &m) {
             EXPECT_EQ(m.selectedQuarter().id(),
                       std::max_element(m.quarterOptions().cbegin(), m.quarterOptions().cend(),
                                        [](const auto &a, const auto &b) { return a.id() < b.id(); })
                           ->id());
         }},
        {"open day",
         [&](CalendarViewModel &m) {
             const auto cells = m.monthCells();
             const auto cell =
                 std::find_if(cells.cbegin(), cells.cend(), [&](const CalendarCell &c) { return c.date == may5; });
             ASSERT_NE(cell, cells.cend());
             m.selectDay(*cell);
         },
         {u"AAB"_s, u"AAA"_s, u"AAC"_s},
         [&](const CalendarViewModel &m) {
             ASSERT_TRUE(m.selectedDay());
             EXPECT_EQ(m.selectedDay()->date, may5);
             EXPECT_EQ(symbolsOf(m.selectedDay()->companies), (QStringList{u"AAA"_s, u"AAC"_s}));
         }},
        // The window joins the events that replaced the held ones.
        {"replaced events",
         [](CalendarViewModel &m) {
             // REPL is 150 days back, before the refresh's window. It stays in front of the
             // fetched events, which shows that the join is redone with what is held at the apply
             // and not with what was held at the start.
             m.replaceEvents(eventsOf({{u"REPL"_s, daysFromToday(-150)}}), {}, false);
         },
         {u"REPL"_s, u"AAB"_s, u"AAA"_s, u"AAC"_s},
         [](const CalendarViewModel &) {}},
        // The newer load's events stay; the older one's work is dropped.
        {"newer load",
         [this, may5](CalendarViewModel &m) {
             exchange.notices.append({u"AAD"_s, may5});
             // Lets the newer load pass without stopping while the older one still waits. The
             // newer one is therefore applied first, and the older one comes to its apply
             // afterwards with three events instead of four.
             refreshGates->hold = false;
             const TaskHandle newer = m.start(true);
             ASSERT_TRUE(LoopbackServer::waitUntil([&] { return newer.isFinished(); }));
             ASSERT_EQ(symbolsOf(m.rawResults()), (QStringList{u"AAB"_s, u"AAA"_s, u"AAC"_s, u"AAD"_s}));
         },
         {u"AAB"_s, u"AAA"_s, u"AAC"_s, u"AAD"_s},
         [](const CalendarViewModel &) {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        newCache();
        // Puts back what the previous row changed; newCache() resets neither the served data nor
        // the gates.
        exchange.notices = {{u"AAA"_s, may5}, {u"AAB"_s, day(2026, 4, 20)}};
        mainboardExtra = {u"AAB"_s, u"AAA"_s, u"AAC"_s};
        capsStatus = 200;
        refreshGates->hold = false;
        // Gates of an earlier row would still be counted. Emptied, the list makes this row's
        // refresh gate number 0.
        refreshGates->held.clear();
        makeModel();
        load();
        ASSERT_EQ(symbolsOf(model->results()), (QStringList{u"AAB"_s, u"AAA"_s}));

        exchange.notices.append({u"AAC"_s, may5});
        // No new caps, so no later rebuild hides what the refresh published.
        capsStatus = 500;
        bool published = false;
        QObject::connect(model.get(), &CalendarViewModel::resultsChanged, [&] { published = true; });
        refreshGates->hold = true;
        const TaskHandle refresh = model->start(true);
        ASSERT_TRUE(LoopbackServer::waitUntil([&] { return refreshGates->held.size() == 1; }));
        // The work is done, and nothing of it is out yet.
        EXPECT_FALSE(published);
        // The new notice has been fetched and laid out, but the raw events must stay the old ones
        // until the gate opens.
        EXPECT_EQ(symbolsOf(model->rawResults()), (QStringList{u"AAB"_s, u"AAA"_s}));

        row.change(*model);
        refreshGates->hold = false;
        refreshGates->release(0);
        ASSERT_TRUE(LoopbackServer::waitUntil([&] { return refresh.isFinished(); }));
        settle();

        EXPECT_EQ(symbolsOf(model->rawResults()), row.raw);
        row.check(*model);
        // Every figure is the one the held events and the user's choices give.
        const EventList visible =
            CalendarLayout::visibleResults(model->rawResults(), model->movedKeys(), model->caps());
        EXPECT_EQ(symbolsOf(model->results()), symbolsOf(visible));
        EXPECT_EQ(model->resultsModel()->count(), model->results().size());
        const auto stats = CalendarLayout::quarterStats(model->results(), model->selectedQuarter().id(),
                                                        model->mainboard(), testNow(), ist());
        EXPECT_EQ(model->progress(), stats.progress);
        EXPECT_EQ(model->scheduledThisQuarter(), stats.scheduled);
        EXPECT_EQ(symbolsOf(model->searchMatches()),
                  symbolsOf(CalendarLayout::searchMatches(model->results(), model->searchQuery())));
        EXPECT_EQ(model->monthCells(),
                  CalendarLayout::monthCells(model->displayedMonth(), model->resultsByDay(), testNow(), ist()));
        EXPECT_EQ(model->monthCellsModel()->cells(), model->monthCells());
    }
}

TEST_F(CalendarViewModelTest, OnlyARebuildAfterNewEventsMovesTheDisplayedMonth)
{
    exchange.notices = {{u"AAA"_s, day(2026, 5, 5)}};
    makeModel();
    load();
    model->shiftMonth(3);
    ASSERT_EQ(model->monthTitle(), u"August 2026"_s);
    // New market caps rebuild without the jump…
    model->publishResults(false);
    EXPECT_EQ(model->monthTitle(), u"August 2026"_s);
    // …new events with it: August has none, so the grid goes to the last one.
    model->publishResults(true);
    EXPECT_EQ(model->monthTitle(), u"May 2026"_s);
}

TEST_F(CalendarViewModelTest, DaysOpenCloseAndSortForTheSheet)
{
    const Date may5 = day(2026, 5, 5);
    exchange.notices = {{u"BIG"_s, may5}, {u"SMALL"_s, may5}, {u"NOCAP"_s, may5}};
    // NOCAP gets no row in the reply and so has no cap. It must come last in both sort directions,
    // since an unknown cap is neither large nor small.
    capsBody = scanReply({{u"BIG"_s, 9e12}, {u"SMALL"_s, 5e9}});
    makeModel();
    load();
    const auto cells = model->monthCells();
    // Takes it for granted that the date is in the grid, as the result is used unchecked. The
    // cells are a copy from before the later loads and do not follow them.
    const auto cellOf = [&](Date date) {
        return *std::find_if(cells.cbegin(), cells.cend(), [&](const CalendarCell &c) { return c.date == date; });
    };

    model->selectDay(cellOf(may5));
    ASSERT_TRUE(model->selectedDay());
    EXPECT_EQ(model->selectedDay()->date, may5);
    DayBucketModel *sheet = model->selectedDayModel();
    ASSERT_NE(sheet, nullptr);
    // The largest cap comes first by default. Ascending swaps BIG and SMALL and leaves NOCAP where
    // it is.
    EXPECT_EQ(symbolsOf(sheet->companies()), (QStringList{u"BIG"_s, u"SMALL"_s, u"NOCAP"_s}));
    model->setMarketCapSortText(u"MCap \u2191"_s);
    EXPECT_EQ(symbolsOf(sheet->companies()), (QStringList{u"SMALL"_s, u"BIG"_s, u"NOCAP"_s}));
    model->setMarketCapSortText(u"mcap \u2191"_s); // not a case text: ignored
    EXPECT_EQ(model->marketCapSort(), MarketCapSort::ascending);

    // A load that changes the open day's events shows the new list; one that
    // takes all of them away leaves the sheet with the list it had.
    exchange.notices = {{u"BIG"_s, may5}, {u"SMALL"_s, may5}};
    load(true);
    EXPECT_EQ(symbolsOf(model->selectedDay()->companies), (QStringList{u"BIG"_s, u"SMALL"_s}));
    exchange.notices = {{u"OTHER"_s, day(2026, 5, 6)}};
    load(true);
    EXPECT_TRUE(model->resultsOn(may5).isEmpty());
    ASSERT_TRUE(model->selectedDay());
    EXPECT_EQ(symbolsOf(model->selectedDay()->companies), (QStringList{u"BIG"_s, u"SMALL"_s}));

    // An empty day closes the sheet and drops the highlight.
    model->selectSearchResult(model->results().first());
    EXPECT_TRUE(model->highlightedSymbol());
    // The cell comes from the copy made at the start, when 6 May had no events. It counts as empty
    // although OTHER falls on that day by now.
    model->selectDay(cellOf(day(2026, 5, 6)));
    EXPECT_FALSE(model->selectedDay());
    EXPECT_EQ(model->selectedDayModel(), nullptr);
    EXPECT_FALSE(model->highlightedSymbol());

    // From 31 January one month on is February.
    model->setDisplayedMonth(day(2026, 1, 31));
    // There is no 31 February, and carrying the extra days over would land in March and skip a
    // month.
    model->shiftMonth(1);
    EXPECT_EQ(model->monthTitle(), u"February 2026"_s);
}

TEST_F(CalendarViewModelTest, LastUpdatedTextShowsTheTimeTodayAndTheDayOtherwise)
{
    exchange.notices = {{u"AAA"_s, daysFromToday(-5)}};
    makeModel();
    EXPECT_FALSE(model->lastUpdatedText());
    clock->set(at(2026, 5, 10, 9, 5));
    load();
    EXPECT_EQ(model->lastUpdatedText(), u"9:05 am"_s);
    clock->set(at(2026, 5, 11, 8, 0));
    // No load lies between the two readings. The text is made when asked for by comparing the
    // fetch day with the clock, so it changes as the day turns.
    EXPECT_EQ(model->lastUpdatedText(), u"10 May, 9:05 am"_s);
}

// Search ------------------------------------------------------------------------

TEST_F(CalendarViewModelTest, KeystrokesInABurstRunOneSearch)
{
    exchange.notices = {{u"ABC"_s, day(2026, 5, 5)}, {u"ABD"_s, day(2026, 5, 6)}, {u"AXE"_s, day(2026, 5, 7)}};
    makeModel();
    load();
    int searches = 0;
    // Connected after the load, so the count holds no signal from the rebuild.
    QObject::connect(model.get(), &CalendarViewModel::searchMatchesChanged, [&] { ++searches; });

    model->setSearchQuery(u"a"_s);
    model->setSearchQuery(u"ab"_s);
    // The three texts arrive without the event loop running in between, so the delay cannot elapse
    // and just the last one is searched. Spaces around it and its case do not matter.
    model->setSearchQuery(u" ABC "_s);
    // The results panel opens with the text at once, while the matches wait for the delayed search
    // and are still empty.
    EXPECT_TRUE(model->showSearchResults());
    EXPECT_TRUE(model->searchMatches().isEmpty());
    ASSERT_TRUE(LoopbackServer::waitUntil([&] { return model->searchTask().isFinished(); }));
    EXPECT_EQ(searches, 1);
    EXPECT_EQ(symbolsOf(model->searchMatches()), QStringList{u"ABC"_s});

    // Blanks alone count as no search: the panel closes at once and the old matches go when the
    // task has run.
    model->setSearchQuery(u"  "_s);
    EXPECT_FALSE(model->showSearchResults());
    ASSERT_TRUE(LoopbackServer::waitUntil([&] { return model->searchTask().isFinished(); }));
    EXPECT_TRUE(model->searchMatches().isEmpty());
}

TEST_F(CalendarViewModelTest, ChoosingAHitOpensItsDayHighlightedAndClearsTheSearch)
{
    exchange.notices = {{u"ABC"_s, day(2026, 3, 5)}, {u"XYZ"_s, day(2026, 3, 5)}};
    makeModel();
    load();
    // Leaves March, so that choosing the hit has to bring the grid back to its month.
    model->shiftMonth(2);
    model->setSearchQuery(u"abc"_s);
    ASSERT_TRUE(LoopbackServer::waitUntil([&] { return model->searchMatches().size() == 1; }));

    model->selectSearchMatch(0);
    EXPECT_EQ(model->monthTitle(), u"March 2026"_s);
    EXPECT_EQ(model->highlightedSymbol(), u"ABC"_s);
    ASSERT_TRUE(model->selectedDay());
    EXPECT_EQ(symbolsOf(model->selectedDay()->companies), (QStringList{u"ABC"_s, u"XYZ"_s}));
    EXPECT_TRUE(model->selectedDayModel()
                    ->data(model->selectedDayModel()->index(0), CompanyListModel::HighlightedRole)
                    .toBool());
    EXPECT_TRUE(model->searchQuery().isEmpty());
    EXPECT_TRUE(model->searchMatches().isEmpty());
    // March lies after the held start of 30 January, so the jump needs no older results.
    EXPECT_FALSE(model->coverageTask().isValid());

    // A hit whose day is not in the index opens a sheet with that one company.
    CompanyResult stray = model->results().first();
    // No event is held for 2 April, so the day's list cannot come from the index and has to be
    // made from the given company.
    stray.resultDate = day(2026, 4, 2);
    model->selectSearchResult(stray);
    ASSERT_TRUE(model->selectedDay());
    EXPECT_EQ(model->selectedDay()->companies, QList<CompanyResult>{stray});
}

// A rebuild writes into the room of the lists it replaced once the list
// models have let go of them; lists handed out before stay as they were.
TEST_F(CalendarViewModelTest, ListsHandedOutSurviveTheRebuildsAfterThem)
{
    makeModel();
    const QList<CompanyResult> first = eventsOf({{u"ABC"_s, day(2026, 5, 4)}, {u"ABD"_s, day(2026, 5, 6)}});
    const QList<CompanyResult> second = eventsOf({{u"XAB"_s, day(2026, 5, 5)}});
    // The search is in place before any event is held, so each replacement below also makes the
    // matches anew and their lists are put to the same test.
    model->setSearchQuery(u"ab"_s);
    ASSERT_TRUE(LoopbackServer::waitUntil([&] { return model->searchTask().isFinished(); }));

    model->replaceEvents(first, {}, false);
    // These copies may share storage with the model. A rebuild that wrote into the shared room
    // would change them, which the checks after the loop would show.
    const EventList held = model->results();
    const EventList heldHits = model->searchMatches();
    const QList<CompanyResult> rowsBefore = model->resultsModel()->companies();
    // More than one round, because room can be reused only after an earlier rebuild has given up
    // its lists.
    for (int round = 0; round < 3; ++round) {
        model->replaceEvents(second, {}, false);
        EXPECT_EQ(symbolsOf(model->results()), QStringList{u"XAB"_s});
        EXPECT_EQ(symbolsOf(model->resultsModel()->companies()), QStringList{u"XAB"_s});
        EXPECT_EQ(symbolsOf(model->searchMatches()), QStringList{u"XAB"_s});
        // The moved key hides ABD while the event itself stays held, so the visible list differs
        // from the events passed in and has to be built anew.
        model->replaceEvents(first, {u"ABD|2026-05-06"_s}, false);
        EXPECT_EQ(symbolsOf(model->results()), QStringList{u"ABC"_s});
        EXPECT_EQ(symbolsOf(model->searchMatchesModel()->companies()), QStringList{u"ABC"_s});
    }
    EXPECT_EQ(symbolsOf(held), (QStringList{u"ABC"_s, u"ABD"_s}));
    EXPECT_EQ(symbolsOf(heldHits), (QStringList{u"ABC"_s, u"ABD"_s}));
    EXPECT_EQ(rowsBefore, first);
    // Counts days with visible events: the last round left just ABC on 4 May, so 6 May must not
    // linger with an empty list.
    EXPECT_EQ(model->resultsByDay().size(), 1);
}

#include "calendarviewmodel_test.moc"
