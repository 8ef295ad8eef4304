/*
 * Checks the exchange client in two ways: fetches run against loopback servers, and the reading
 * functions are called directly on rows and texts. A calendar fetch visits the home page for a
 * cookie, asks for the window in chunks with a pause between them, decodes the rows and builds one
 * sorted batch. The fixture scripts these replies and records the pauses, so tests can count
 * visits, requests and waits. The equity list takes another path, a primary address and then a
 * legacy one, without the home page. The remaining tests cover dates, notice rules, sorting and
 * the same reading on several threads.
 */
#include "foundation/calendar.h"
#include "foundation/dateformat.h"
#include "records/dataserviceerror.h"
#include "results/calendarlayout.h"
#include "results/nseservice.h"
#include "support/loopbackserver.h"
#include "support/taskrunner.h"
#include "support/testdata.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using Reply = LoopbackServer::Reply;

namespace {

using TestData::day;

const QString calendarPath = u"/api/event-calendar"_s;
const QByteArray userAgent = "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) "
                             "Chrome/131.0.0.0 Safari/537.36";

SourceAddress addressOf(const LoopbackServer &server)
{
    return *SourceAddress::from(server.origin());
}

// One notice row as the exchange writes it; null members are left out.
QJsonObject notice(const char *symbol, const char *date, const char *purpose = "Financial Results",
                   const char *description = nullptr, const char *company = nullptr)
{
    QJsonObject row;
    const std::pair<const char *, const char *> members[] = {
        {"symbol", symbol}, {"company", company}, {"purpose", purpose}, {"bm_desc", description}, {"date", date}};
    for (const auto &[key, value] : members)
        if (value)
            row.insert(QLatin1StringView(key), QString::fromUtf8(value));
    return row;
}

QByteArray rowsJson(const QList<QJsonObject> &rows)
{
    QJsonArray array;
    for (const QJsonObject &row : rows)
        array.append(row);
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// The date comes second here because nearly every test gives one, while the struct keeps it last;
// the return below puts the values in the struct's order.
NSEEventDTO dto(std::optional<QString> symbol, std::optional<QString> date,
                std::optional<QString> purpose = u"Financial Results"_s, std::optional<QString> description = {},
                std::optional<QString> company = {})
{
    return NSEEventDTO{symbol, company, purpose, description, date};
}

// Finishes at once, so tests with several chunks do not sit through the real waits.
QCoro::Task<bool> noPause()
{
    co_return true;
}

class NSEServiceFetch : public testing::Test
{
protected:
    void SetUp() override
    {
        // The calendar requests are expected to carry this cookie, so its value tells which home
        // visit a request followed.
        web.on("GET", u"/"_s).reply(Reply::text(200, "<html></html>", "text/html").setCookie("nsit=first; Path=/"));
        service =
            std::make_unique<NSEService>(NSEService::Hosts{addressOf(web), addressOf(primary), addressOf(legacy)});
        // Stands in for the real wait and notes how long each would have been. Tests that need
        // real time put sleepFor back before they fetch.
        service->setPause([this](std::chrono::milliseconds duration, CancellationToken) {
            pauses.append(duration);
            return noPause();
        });
    }

    int homeVisits() const
    {
        return int(web.requests("GET", u"/"_s).size());
    }
    QList<LoopbackServer::Request> calendarRequests() const
    {
        return web.requests("GET", calendarPath);
    }

    // This server plays both the home page and the calendar; the other two only serve the equity
    // list. All three are declared before the service, so they outlive it.
    LoopbackServer web;
    LoopbackServer primary;
    LoopbackServer legacy;
    std::unique_ptr<NSEService> service;
    QList<std::chrono::milliseconds> pauses;
};

} // namespace

// ---- fetching the calendar --------------------------------------------------

TEST_F(NSEServiceFetch, UsualWindowIsTwoRequestsWithTheExchangesHeaders)
{
    service->setPause(&sleepFor); // the real pause, once
    // The replies are served in order, one for each chunk, and the second is gzipped so that both
    // encodings pass through one fetch.
    web.on("GET", calendarPath)
        .requireCookie("nsit", "first")
        .reply(Reply::json(rowsJson({notice("BBB", "10-Apr-2026")})))
        .reply(Reply::json(rowsJson({notice("AAA", "2026-06-01")})).gzip());

    const Date today = day(2026, 5, 14);
    const Calendar &ist = Calendar::india();
    // The window runs from 3 February to 28 July 2026. The extra hour on the first day must not
    // show, since the requests name whole days.
    const auto outcome =
        runTask(service->fetchResults(ist.addingDays(today, -100).adding(3600), ist.addingDays(today, 75)));
    ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();

    EXPECT_EQ(homeVisits(), 1);
    const LoopbackServer::Request home = web.requests("GET", u"/"_s).first();
    EXPECT_EQ(home.header("User-Agent"), userAgent);
    EXPECT_EQ(home.header("Accept"), "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");

    const auto calls = calendarRequests();
    ASSERT_EQ(calls.size(), 2);
    using Query = QList<std::pair<QString, QString>>;
    // The first chunk holds 92 days, 3 February to 5 May with both ends counted. The second starts
    // on the next day and takes the remaining 84, so no day is asked for twice or left out.
    EXPECT_EQ(calls[0].query,
              (Query{{u"index"_s, u"equities"_s}, {u"from_date"_s, u"03-02-2026"_s}, {u"to_date"_s, u"05-05-2026"_s}}));
    EXPECT_EQ(calls[1].query,
              (Query{{u"index"_s, u"equities"_s}, {u"from_date"_s, u"06-05-2026"_s}, {u"to_date"_s, u"28-07-2026"_s}}));
    for (const auto &call : calls) {
        EXPECT_EQ(call.header("User-Agent"), userAgent);
        EXPECT_EQ(call.header("Accept"), "application/json, text/plain, */*");
        EXPECT_EQ(call.header("Referer"),
                  web.origin().toUtf8() + "/companies-listing/corporate-filings-event-calendar");
        EXPECT_EQ(call.header("Origin"), web.origin().toUtf8());
        EXPECT_EQ(call.cookie("nsit"), "first");
        // Nothing beyond those and what the transport itself sends.
        for (const auto &[name, value] : call.headers)
            EXPECT_TRUE(QList<QByteArray>({"User-Agent", "Accept", "Referer", "Origin", "Host", "Connection",
                                           "Accept-Encoding", "Accept-Language", "Cookie"})
                            .contains(name))
                << name.constData();
    }
    // Measured on arrival at the server with the real pause in place, which the recorded pauses of
    // other tests cannot show.
    EXPECT_GE(calls[1].arrivedAt - calls[0].arrivedAt, 350ms);

    // Rows of both chunks, sorted by day.
    const ResultsBatch &batch = outcome.value();
    // The later symbol, BBB, comes first because the day decides before the symbol does.
    ASSERT_EQ(batch.results.size(), 2);
    EXPECT_EQ(batch.results[0].id, u"BBB|2026-04-10"_s);
    EXPECT_EQ(batch.results[1].id, u"AAA|2026-06-01"_s);
}

TEST_F(NSEServiceFetch, ChunksCoverAtMost92DaysWithOnePauseBetweenRequests)
{
    web.on("GET", calendarPath).reply(Reply::json("[]"));
    struct Case
    {
        int days; // from the first day to the last, both included
        int requests;
    } cases[] = {{1, 1}, {92, 1}, {93, 2}, {184, 2}, {185, 3}};
    // The server keeps the requests of earlier cases, so each case counts only what it added.
    int before = 0;
    for (const Case &c : cases) {
        pauses.clear();
        const Date from = day(2026, 1, 1);
        // One less than the count, as both ends belong to the window: 92 days from 1 January end
        // on 2 April and fit one request, and the 93rd day needs a second. The outcome is not
        // looked at, because the longer windows fail for lack of rows; only the requests matter
        // here.
        runTask(service->fetchResults(from, Calendar::india().addingDays(from, c.days - 1)));
        const int made = int(calendarRequests().size()) - before;
        before += made;
        EXPECT_EQ(made, c.requests) << c.days << " days";
        // Pauses stand between requests, with none before the first or after the last: three
        // requests make two pauses.
        EXPECT_EQ(pauses.size(), c.requests - 1) << c.days << " days";
        for (auto p : pauses)
            EXPECT_EQ(p, 350ms);
    }
    EXPECT_EQ(homeVisits(), 1); // the warm-up is done once per client
}

TEST_F(NSEServiceFetch, RefusalWarmsUpAgainAndRetriesOnce)
{
    // The fixture's home page sets "first"; the second visit gets "second".
    web.on("GET", u"/"_s).reply(Reply::text(200, "home").setCookie("nsit=second; Path=/"));
    // The first calendar request is refused with 403 and the next one gets the row.
    web.on("GET", calendarPath)
        .reply(Reply::json("{}", 403))
        .reply(Reply::json(rowsJson({notice("ABC", "15-05-2026")})));

    const auto outcome = runTask(service->fetchResults(day(2026, 5, 1), day(2026, 5, 20)));
    ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
    EXPECT_EQ(outcome.value().results.size(), 1);

    EXPECT_EQ(homeVisits(), 2);
    const auto calls = calendarRequests();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].cookie("nsit"), "first");
    // The second cookie proves that the home page was visited before the retry, not merely at some
    // time during the fetch.
    EXPECT_EQ(calls[1].cookie("nsit"), "second");
    // The retry asks for the same days again, so the refused chunk is not skipped.
    EXPECT_EQ(calls[1].query, calls[0].query);
}

// Statuses 401 and 403 lead to one more home visit and one more request, hence 2 and 2, and fail
// if refused again. The others fail at the first reply; 429 shares the wording of a refusal but is
// not retried.
TEST_F(NSEServiceFetch, FailedStatusesAndTheirTexts)
{
    struct Case
    {
        int status;
        int calendarRequests;
        int homeVisits;
        QString text;
    } cases[] = {
        {403, 2, 2, u"Tallyport: access refused for now (HTTP 403). Try again in a minute."_s},
        {401, 2, 2, u"Tallyport: access refused for now (HTTP 401). Try again in a minute."_s},
        {429, 1, 1, u"Tallyport: access refused for now (HTTP 429). Try again in a minute."_s},
        {500, 1, 1, u"Tallyport: HTTP 500"_s},
        {404, 1, 1, u"Tallyport: HTTP 404"_s},
    };
    for (const Case &c : cases) {
        // A server and a client for each case start the counts at zero and make the client warm up
        // anew.
        LoopbackServer server;
        server.on("GET", u"/"_s).reply(Reply::text(200, "home"));
        server.on("GET", calendarPath).reply(Reply::json("[]", c.status));
        NSEService nse(NSEService::Hosts{addressOf(server), addressOf(primary), addressOf(legacy)});
        const auto outcome = runTask(nse.fetchResults(day(2026, 5, 1), day(2026, 5, 2)));
        const auto error = outcome.errorAs<DataServiceError>();
        ASSERT_TRUE(error) << c.status;
        EXPECT_EQ(error->kind(), DataServiceError::Kind::badStatus);
        EXPECT_EQ(outcome.errorText(), c.text);
        EXPECT_EQ(server.requests("GET", calendarPath).size(), c.calendarRequests) << c.status;
        EXPECT_EQ(server.requests("GET", u"/"_s).size(), c.homeVisits) << c.status;
    }
}

// A body is read whole or not at all: one field of the wrong type, or one row that is not an
// object, fails the good rows beside it too. An empty body counts as no rows, and a null field as
// an absent one.
TEST_F(NSEServiceFetch, ReplyBodies)
{
    struct Case
    {
        const char *name;
        QByteArray body;
        int rows; // −1: fails
    } cases[] = {
        {"empty array", "[]", 0},
        {"empty body", "", 0},
        {"array with spaces", "[ ]", 0},
        {"one row, unknown keys ignored", R"([{"symbol":"ABC","sm_isin":"INE0","extra":{"a":[1]}}])", 1},
        {"nulls are absent fields", R"([{"symbol":null,"company":null,"purpose":null,"bm_desc":null,"date":null}])", 1},
        {"number under date", R"([{"symbol":"ABC","date":20260515}])", -1},
        {"Boolean under symbol", R"([{"symbol":true}])", -1},
        {"object under bm_desc", R"([{"bm_desc":{}}])", -1},
        {"array under company", R"([{"company":["A"]}])", -1},
        {"row that is not an object", R"([{"symbol":"ABC"},7])", -1},
        {"null row", R"([null])", -1},
        {"object at the top", R"({"data":[]})", -1},
        {"not JSON", "<html>busy</html>", -1},
        {"truncated", R"([{"symbol":"AB)", -1},
    };
    for (const Case &c : cases) {
        web.on("GET", calendarPath).reply(Reply::json(c.body));
        const auto outcome = runTask(service->fetchEventCalendar(u"01-05-2026"_s, u"02-05-2026"_s, false));
        if (c.rows < 0) {
            EXPECT_EQ(outcome.errorText(), u"Unexpected data from the source (Tallyport)"_s) << c.name;
            // The same body goes straight to the decoder, which shows that the failure lies in
            // reading it and not in the transport.
            EXPECT_FALSE(NSEService::decodeEventRows(c.body)) << c.name;
        } else {
            ASSERT_TRUE(outcome.ok()) << c.name << ": " << outcome.errorText().toStdString();
            EXPECT_EQ(outcome.value().size(), c.rows) << c.name;
        }
    }
}

TEST_F(NSEServiceFetch, DecodedRowKeepsItsTexts)
{
    const auto rows = NSEService::decodeEventRows(
        R"([{"symbol":" tcs ","company":"Tata","purpose":"Financial Results","bm_desc":"d","date":"15-Oct-2026"},{}])");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2);
    // Decoding leaves the blanks around " tcs " alone; trimming and upper case come later, in
    // buildBatch.
    EXPECT_EQ((*rows)[0], dto(u" tcs "_s, u"15-Oct-2026"_s, u"Financial Results"_s, u"d"_s, u"Tata"_s));
    // An empty object is still a row, with all its fields absent; it is for buildBatch to drop it.
    EXPECT_EQ((*rows)[1], (NSEEventDTO{}));
}

TEST_F(NSEServiceFetch, EmptyWindowFailsFrom29DaysOn)
{
    web.on("GET", calendarPath).reply(Reply::json("[]"));
    const Date from = day(2026, 5, 1);

    // From 1 to 30 May is 29 days on, where an empty reply is taken as a failure. From 1 to 29 May
    // is 28, where having no results is an ordinary answer.
    const auto longer = runTask(service->fetchResults(from, day(2026, 5, 30)));
    EXPECT_EQ(longer.errorText(), u"No data returned"_s);

    // 80000 seconds is a little over 22 hours, so the window still starts on 1 May.
    const auto shorter = runTask(service->fetchResults(from.adding(80000), day(2026, 5, 29)));
    ASSERT_TRUE(shorter.ok()) << shorter.errorText().toStdString();
    EXPECT_TRUE(shorter.value().results.isEmpty());
}

TEST_F(NSEServiceFetch, BackwardWindowOnlyWarmsUp)
{
    web.on("GET", calendarPath).reply(Reply::json("[]"));
    // The end lies before the start, so there is no chunk to ask for; the fetch succeeds with
    // nothing instead of reporting missing data.
    const auto outcome = runTask(service->fetchResults(day(2026, 5, 2), day(2026, 5, 1)));
    ASSERT_TRUE(outcome.ok());
    EXPECT_TRUE(outcome.value().results.isEmpty());
    EXPECT_EQ(homeVisits(), 1);
    EXPECT_TRUE(calendarRequests().isEmpty());
}

TEST_F(NSEServiceFetch, FailedWarmUpIsIgnored)
{
    // The home page only supplies cookies, so its failure is not the fetch's failure: the calendar
    // is asked all the same and its answer decides.
    web.on("GET", u"/"_s).reply(Reply::text(503, "down"));
    web.on("GET", calendarPath).reply(Reply::json(rowsJson({notice("ABC", "15-05-2026")})));
    const auto outcome = runTask(service->fetchResults(day(2026, 5, 1), day(2026, 5, 20)));
    ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
    EXPECT_EQ(outcome.value().results.size(), 1);
}

TEST_F(NSEServiceFetch, FailureOfALaterChunkLosesTheWholeWindow)
{
    web.on("GET", calendarPath)
        .reply(Reply::json(rowsJson({notice("ABC", "15-05-2026")})))
        .reply(Reply::json("[]", 500));
    // 124 days make two chunks, 92 and 32. The row of the first is given up when the second fails,
    // so a caller does not mistake half a window for a full one.
    const auto outcome = runTask(service->fetchResults(day(2026, 5, 1), day(2026, 9, 1)));
    EXPECT_EQ(outcome.errorText(), u"Tallyport: HTTP 500"_s);
}

TEST(NSEServiceNetwork, UnreachableExchange)
{
    const auto closed = *SourceAddress::from(u"http://127.0.0.1:"_s + QString::number(LoopbackServer::closedPort()));
    // All three hosts are closed, so the ignored warm-up fails first and the error reported is
    // that of the calendar request.
    NSEService nse(NSEService::Hosts{closed, closed, closed});
    const auto outcome = runTask(nse.fetchResults(day(2026, 5, 1), day(2026, 5, 20)));
    EXPECT_EQ(outcome.errorText(), u"Could not reach the source."_s);
}

TEST_F(NSEServiceFetch, CancelledFetchDropsTheConnection)
{
    web.on("GET", calendarPath).reply(Reply::stalled());
    CancellationSource source;
    // The task starts running when it is called, before runTask waits for it, which is why the
    // request can arrive in the next step.
    auto task = service->fetchResults(day(2026, 5, 1), day(2026, 5, 20), source.token());
    // Cancelling only after the request has arrived makes sure that a running request is stopped,
    // not one that was never sent.
    ASSERT_TRUE(LoopbackServer::waitUntil([&] { return calendarRequests().size() == 1; }));
    source.cancel();
    const auto outcome = runTask(std::move(task));

    const auto error = outcome.errorAs<TransportError>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), TransportFailureKind::cancelled);
    // The server notices the closed connection a little later than the client closes it, so this
    // waits instead of checking once.
    EXPECT_TRUE(LoopbackServer::waitUntil([&] { return calendarRequests().first().droppedByClient; }));
}

TEST_F(NSEServiceFetch, CancellationCutsThePauseShortAndSendsNoMore)
{
    service->setPause(&sleepFor);
    web.on("GET", calendarPath).reply(Reply::json(rowsJson({notice("ABC", "15-05-2026")})));
    CancellationSource source;
    // The 365 days of 2026 would take four requests, so there is more to send when the
    // cancellation comes.
    auto task = service->fetchResults(day(2026, 1, 1), day(2026, 12, 31), source.token());
    ASSERT_TRUE(LoopbackServer::waitUntil([&] { return calendarRequests().size() == 1; }));
    source.cancel();
    const auto outcome = runTask(std::move(task), 2s);

    const auto error = outcome.errorAs<TransportError>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), TransportFailureKind::cancelled);
    // Whether the cancellation meets the end of the first reply or the pause after it, no second
    // request may follow.
    EXPECT_EQ(calendarRequests().size(), 1);
}

TEST_F(NSEServiceFetch, ServiceGoneWhileFetchingEndsTheTaskAsCancelled)
{
    web.on("GET", calendarPath).reply(Reply::stalled());
    auto task = service->fetchResults(day(2026, 5, 1), day(2026, 5, 20));
    ASSERT_TRUE(LoopbackServer::waitUntil([&] { return calendarRequests().size() == 1; }));
    // The task outlives its service here, so it must end by itself with the cancelled error and
    // must neither hang nor use the destroyed service.
    service.reset();
    const auto outcome = runTask(std::move(task), 5s);
    const auto error = outcome.errorAs<TransportError>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), TransportFailureKind::cancelled);
}

// ---- reading notices ---------------------------------------------------------

TEST(NSEServiceParse, EventDates)
{
    const Date expected = day(2026, 10, 15);
    // The three accepted shapes, with blanks, tabs and line breaks around them trimmed.
    for (const QString &text :
         {u"15-Oct-2026"_s, u"15-10-2026"_s, u"2026-10-15"_s, u"  15-Oct-2026\n"_s, u"\t2026-10-15 "_s}) {
        EXPECT_EQ(NSEService::parseEventDate(text), expected) << text.toStdString();
    }
    // The whole text must match: a trailing time or another separator fails, and 31 February is
    // refused, not rolled over into March.
    for (const QString &text :
         {u"2026/10/15"_s, u"15 Oct 2026"_s, u"31-Feb-2026"_s, u""_s, u"Oct-2026"_s, u"15-Oct-2026 10:00"_s}) {
        EXPECT_EQ(NSEService::parseEventDate(text), std::nullopt) << text.toStdString();
    }
}

// parseEventDate reads the usual shapes itself; what it reads must be what
// the three formatters would read.
TEST(NSEServiceParse, EventDatesAgreeWithTheFormatters)
{
    const DateFormat formats[] = {DateFormat(u"dd-MMM-yyyy"), DateFormat(u"dd-MM-yyyy"), DateFormat(u"yyyy-MM-dd")};
    // The first format that reads the text wins, and its instant is taken back to the start of the
    // day in India, since parseEventDate gives days.
    auto byFormatters = [&formats](const QString &text) -> std::optional<Date> {
        for (const DateFormat &format : formats)
            if (const auto instant = format.parse(text))
                return Calendar::india().startOfDay(*instant);
        return std::nullopt;
    };

    QStringList texts;
    // Mixed case, a four-letter "Sept" and a name that is no month, 14 entries in all, to match
    // the loop over 0 to 13 below.
    const char *months[] = {"Jan", "FEB", "mar", "aPr", "May", "Jun",  "Jul",
                            "Aug", "Sep", "Oct", "Nov", "Dec", "Sept", "Xyz"};
    for (const int year : {1899, 1900, 2024, 2026, 2999, 3000}) {
        for (int month = 0; month <= 13; ++month) {
            // Holds the days 0 and 32, which no month has, and 29 to 31, which depend on the month
            // and on leap years: 2024 has a 29 February, 1900 has not.
            for (const int dayOfMonth : {0, 1, 15, 28, 29, 30, 31, 32}) {
                const QString d = QString::number(dayOfMonth).rightJustified(2, u'0');
                const QString m = QString::number(month).rightJustified(2, u'0');
                const QString y = QString::number(year);
                // The index runs from 0, so the name and the number differ by a month ("Jan"
                // beside "00"). That does no harm, as each text is judged on its own.
                texts << d + u'-' + QString::fromLatin1(months[month]) + u'-' + y << d + u'-' + m + u'-' + y
                      << y + u'-' + m + u'-' + d;
            }
        }
    }
    // Near misses: short years, single digits, slashes, a trailing letter, full-width digits, a
    // zero in place of a letter and a full month name. The test does not say which of them read,
    // only that both ways agree.
    texts << u"15-Oct-26"_s << u"5-Oct-2026"_s << u"15-10-26"_s << u"2026-1-15"_s << u"15/10/2026"_s
          << u"15-Oct-2026x"_s << u"１５-10-2026"_s << u"15-0ct-2026"_s << u"15-October-2026"_s;
    // Every day of the years around India's last clock changes (the zone's
    // offset moved at midnight on 1 January 1906, 1 October 1941 and
    // 1 September 1942, so those midnights never were), in the three forms,
    // and every day of a stretch of the years the calendar mostly shows.
    for (const auto &[first, last] : {std::pair{1900, 1950}, std::pair{2024, 2027}}) {
        for (int year = first; year <= last; ++year) {
            for (int month = 1; month <= 12; ++month) {
                for (int dayOfMonth = 1; dayOfMonth <= Calendar::daysInMonth(year, month); ++dayOfMonth) {
                    const QString d = QString::number(dayOfMonth).rightJustified(2, u'0');
                    const QString m = QString::number(month).rightJustified(2, u'0');
                    const QString y = QString::number(year);
                    // Here the month is a real one from 1 to 12, so the name is looked up one
                    // place lower.
                    texts << d + u'-' + QString::fromLatin1(months[month - 1]) + u'-' + y << d + u'-' + m + u'-' + y
                          << y + u'-' + m + u'-' + d;
                }
            }
        }
    }

    // Both sides are optional, so texts that neither way reads count as agreement.
    for (const QString &text : texts)
        EXPECT_EQ(NSEService::parseEventDate(text), byFormatters(text)) << text.toStdString();
}

TEST(NSEServiceBatch, SymbolAndNameAreTidied)
{
    // The rows go in as tcs, infy, wipro and come out sorted by symbol, which is why infy is read
    // from place 0 below.
    const ResultsBatch batch = NSEService::buildBatch(
        {dto(u" tcs "_s, u"15-Oct-2026"_s), dto(u"infy"_s, u"15-Oct-2026"_s, u"Financial Results"_s, {}, u"  "_s),
         dto(u"wipro"_s, u"15-Oct-2026"_s, u"Financial Results"_s, {}, u" Wipro Ltd\n"_s)});
    ASSERT_EQ(batch.results.size(), 3);
    const CompanyResult &infy = batch.results[0];
    const CompanyResult &tcs = batch.results[1];
    const CompanyResult &wipro = batch.results[2];
    EXPECT_EQ(tcs.symbol, u"TCS"_s);
    // With no company in the row, the tidied symbol serves as the name; the blank company of infy
    // leads to the same.
    EXPECT_EQ(tcs.name, u"TCS"_s);
    EXPECT_EQ(tcs.id, u"TCS|2026-10-15"_s);
    EXPECT_EQ(tcs.symbolLower, u"tcs"_s);
    EXPECT_EQ(tcs.resultDate, day(2026, 10, 15));
    EXPECT_EQ(tcs.purpose, u"Financial Results"_s);
    EXPECT_EQ(tcs.description, QString());
    EXPECT_FALSE(tcs.marketCap);
    // No value, not an empty list, when the day's notices name no second period.
    EXPECT_FALSE(tcs.otherPeriodKeys);
    EXPECT_EQ(infy.name, u"INFY"_s);
    EXPECT_EQ(wipro.name, u"Wipro Ltd"_s);
    EXPECT_EQ(wipro.nameLower, u"wipro ltd"_s);
}

TEST(NSEServiceBatch, UnusableRowsAreDropped)
{
    // Four of the rows carry this wording, so an empty movedKeys shows that they were dropped
    // before it was read. They lack a symbol or a date, have a blank symbol, or have a date in no
    // accepted shape. The fifth is usable but announces no results.
    const QString moving = u"Board meeting to be held on October 12, 2026 has been rescheduled"_s;
    const ResultsBatch batch = NSEService::buildBatch({
        dto({}, u"15-Oct-2026"_s, u"Financial Results"_s, moving),
        dto(u"ABC"_s, {}, u"Financial Results"_s, moving),
        dto(u" \n"_s, u"15-Oct-2026"_s, u"Financial Results"_s, moving),
        dto(u"ABC"_s, u"2026/10/15"_s, u"Financial Results"_s, moving),
        dto(u"ABC"_s, u"15-Oct-2026"_s, u"Dividend"_s),
    });
    EXPECT_TRUE(batch.results.isEmpty());
    EXPECT_TRUE(batch.movedKeys.isEmpty());
}

TEST(NSEServiceBatch, MovedMeetingsAreKeyedWhateverTheirPurpose)
{
    const QString moving = u"Board meeting to be held on October 12, 2026 has been rescheduled"_s;
    const ResultsBatch batch = NSEService::buildBatch({
        dto(u"ABC"_s, u"15-Oct-2026"_s, u"Board Meeting Rescheduled"_s, moving),
        dto(u"XYZ"_s, u"12-Oct-2026"_s, u"Board Meeting Rescheduled"_s, moving), // moved from its own day
        dto(u"DEF"_s, u"20-Oct-2026"_s, u"Financial Results"_s, moving),
    });
    // A key joins the symbol with the day the meeting was moved from, taken from the text: ABC
    // meets on the 15th but is keyed under the 12th. XYZ meets on the very day its text names, so
    // it gets no key.
    EXPECT_EQ(batch.movedKeys, (QSet<QString>{u"ABC|2026-10-12"_s, u"DEF|2026-10-12"_s}));
    // The moved notice that is also a result notice stays among the results.
    ASSERT_EQ(batch.results.size(), 1);
    EXPECT_EQ(batch.results[0].id, u"DEF|2026-10-20"_s);
}

TEST(NSEServiceBatch, KeysWriteFourDigitYearsAndTwoDigitMonthsAndDays)
{
    const auto moved = [](const QString &from) -> QString {
        return u"Board meeting to be held on "_s + from + u" has been postponed"_s;
    };
    const ResultsBatch batch = NSEService::buildBatch({
        dto(u"ABC"_s, u"2026-10-15"_s, u"Other business matters"_s, moved(u"5 january 2026"_s)),
        dto(u"OLD"_s, u"2026-10-15"_s, u"Other business matters"_s, moved(u"5 may 0999"_s)),
        dto(u"NEW"_s, u"2026-01-02"_s),
    });
    // The wording has "5 january" and "5 may" in lower case; the keys pad them to 01-05 and 05-05,
    // and the year 999 to 0999. Result ids have the same form, so the two can be compared as text.
    EXPECT_EQ(batch.movedKeys, (QSet<QString>{u"ABC|2026-01-05"_s, u"OLD|0999-05-05"_s}));
    ASSERT_EQ(batch.results.size(), 1);
    EXPECT_EQ(batch.results[0].id, u"NEW|2026-01-02"_s);
}

TEST(NSEServiceBatch, SameDayNoticesMergeTheirPeriodKeys)
{
    // A meeting after both periods ended (a later period is no period yet).
    const auto june = dto(u"ABC"_s, u"14-Oct-2026"_s, u"Financial Results"_s,
                          u"financial results for the quarter ended June 30, 2026"_s, u"First Name"_s);
    // The same day as above in another shape: notices merge by the day that is read, not by the
    // date text.
    const auto september = dto(u"ABC"_s, u"2026-10-14"_s, u"Financial Results/Dividend"_s,
                               u"financial results for the quarter ended September 30, 2026"_s, u"Second Name"_s);
    const auto juneAgain = june;

    // The first notice gives the name, the purpose and the main period, June as 202606 (year times
    // 100 plus month). Later ones only add periods not yet there, so the repeated June notice
    // leaves 202609 as the single other key.
    const ResultsBatch a = NSEService::buildBatch({june, september, juneAgain});
    ASSERT_EQ(a.results.size(), 1);
    EXPECT_EQ(a.results[0].name, u"First Name"_s);
    EXPECT_EQ(a.results[0].purpose, u"Financial Results"_s);
    EXPECT_EQ(a.results[0].periodKey, 202606);
    EXPECT_EQ(a.results[0].otherPeriodKeys, (QList<qint64>{202609}));

    // The other way round, September leads, so the order of the rows decides which notice is the
    // main one.
    const ResultsBatch b = NSEService::buildBatch({september, june});
    ASSERT_EQ(b.results.size(), 1);
    EXPECT_EQ(b.results[0].name, u"Second Name"_s);
    EXPECT_EQ(b.results[0].periodKey, 202609);
    EXPECT_EQ(b.results[0].otherPeriodKeys, (QList<qint64>{202606}));
}

TEST(NSEServiceBatch, PeriodKeyFallsBackToTheQuarterBeforeTheMeeting)
{
    struct Case
    {
        const char *name;
        QString date;
        QString description;
        qint64 key;
    };
    // A named period counts if its month is not after the meeting's: June 2026 holds for a meeting
    // on 30 June but not on 31 May. Otherwise the last quarter that ended before the meeting's
    // month is taken: 202603 for May, 202606 for August, and 202512 for January 2026, across the
    // turn of the year.
    const Case cases[] = {
        {"no period named", u"15-05-2026"_s, QString(), 202603},
        {"a period that ended before the meeting", u"12-08-2026"_s,
         u"Financial results for the quarter ended June 30, 2026"_s, 202606},
        {"a period that ends in the meeting's month", u"30-06-2026"_s,
         u"Financial results for the quarter ended June 30, 2026"_s, 202606},
        {"a period that ends after the meeting", u"12-08-2026"_s,
         u"Financial Results for the Quarterly ended June 2027"_s, 202606},
        {"a period one month after the meeting", u"31-05-2026"_s,
         u"Financial results for the quarter ended June 30, 2026"_s, 202603},
        {"a mistyped year far ahead", u"20-01-2026"_s, u"Financial results for the quarter ended December 31, 2062"_s,
         202512},
    };
    for (const Case &c : cases) {
        const ResultsBatch batch =
            NSEService::buildBatch({dto(u"ABC"_s, c.date, u"Financial Results"_s, c.description)});
        ASSERT_EQ(batch.results.size(), 1) << c.name;
        EXPECT_EQ(batch.results[0].periodKey, c.key) << c.name;
    }
}

TEST(NSEServiceBatch, SortedByDayThenSymbol)
{
    const ResultsBatch batch = NSEService::buildBatch({
        dto(u"ZED"_s, u"2026-05-15"_s),
        dto(u"MID"_s, u"2026-05-14"_s),
        dto(u"ABC"_s, u"2026-05-15"_s),
        dto(u"abd"_s, u"2026-05-15"_s),
    });
    QStringList ids;
    for (const CompanyResult &r : batch.results)
        ids.append(r.id);
    // The order follows the tidied symbols: "abd" sorts as ABD, right after ABC, where its
    // lower-case form would have come after ZED.
    EXPECT_EQ(ids, (QStringList{u"MID|2026-05-14"_s, u"ABC|2026-05-15"_s, u"ABD|2026-05-15"_s, u"ZED|2026-05-15"_s}));
}

// The order is kept by keys that hold a symbol's first twelve units; symbols
// that differ only after those, or in length, or above U+FFFF, still sort by
// scalar value.
TEST(NSEServiceBatch, SymbolsThatShareALongHeadSortByScalarValue)
{
    const QStringList symbols{
        u"ABCDEFGHZ"_s,    u"ABCDEFGH"_s, u"ABCDEFGHA"_s, u"ABCDEFGHAB"_s, u"ABCD"_s,          u"ABCDEFGI"_s,
        u"😀X"_s,           u"ＡX"_s,      u"AÉ"_s,        u"AZ"_s,         u"ABCDEFGHIJKLZ"_s, u"ABCDEFGHIJKLA"_s,
        u"ABCDEFGHIJKL"_s,
    };
    QList<NSEEventDTO> rows;
    for (const QString &symbol : symbols)
        rows.append(dto(symbol, u"2026-05-15"_s));
    // Given last but a day earlier, so it must come out first whatever its symbol.
    rows.append(dto(u"LATE"_s, u"2026-05-14"_s));
    const ResultsBatch batch = NSEService::buildBatch(rows);

    // The other rows share one day, so the symbol alone decides, and the full comparison of scalar
    // values gives the order to match. The symbols are in upper case already, so they come back
    // unchanged.
    QStringList expected = symbols;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const QString &a, const QString &b) { return CalendarLayout::compareScalars(a, b) < 0; });
    expected.prepend(u"LATE"_s);
    QStringList got;
    for (const CompanyResult &r : batch.results)
        got.append(r.symbol);
    EXPECT_EQ(got, expected);
    // By scalar value, U+1F600 comes after U+FF21 though its first unit is smaller.
    EXPECT_LT(got.indexOf(u"ＡX"_s), got.indexOf(u"😀X"_s));
}

// A company's lower-case texts are made once and shared by its notices; a
// notice under the same symbol with another name keeps its own.
TEST(NSEServiceBatch, NoticesOfOneCompanyShareItsTexts)
{
    const ResultsBatch batch = NSEService::buildBatch({
        dto(u"ABC"_s, u"2026-05-14"_s, u"Financial Results"_s, {}, u"Abc Industries"_s),
        dto(u"ABC"_s, u"2026-08-14"_s, u"Financial Results"_s, {}, u"Abc Industries"_s),
        dto(u"ABC"_s, u"2026-11-14"_s, u"Financial Results"_s, {}, u"ABC Renamed Ltd"_s),
        dto(u"ABC"_s, u"2027-02-14"_s, u"Financial Results"_s, {}, u"Abc Industries"_s),
    });
    ASSERT_EQ(batch.results.size(), 4);
    QStringList lower;
    for (const CompanyResult &r : batch.results)
        lower.append(r.symbolLower + u'/' + r.nameLower);
    EXPECT_EQ(lower, (QStringList{u"abc/abc industries"_s, u"abc/abc industries"_s, u"abc/abc renamed ltd"_s,
                                  u"abc/abc industries"_s}));
    // Equal text would not be enough here: this asks whether both strings use the same buffer.
    EXPECT_TRUE(batch.results[0].nameLower.isSharedWith(batch.results[1].nameLower));
    EXPECT_EQ(batch.results[2].name, u"ABC Renamed Ltd"_s);
}

// ---- the equity list ----------------------------------------------------------

namespace {

// The parser skips the first line, so the header is needed to keep SYM0. The symbols are all
// different, so the parsed set is exactly as large as the number asked for, plus what the extra
// line adds.
QByteArray equityList(int symbols, const QByteArray &extraLine = QByteArray())
{
    QByteArray csv = "SYMBOL,NAME OF COMPANY, SERIES\n";
    for (int i = 0; i < symbols; ++i)
        csv += "SYM" + QByteArray::number(i) + ",Company " + QByteArray::number(i) + ",EQ\n";
    return csv + extraLine;
}

const QString equityPath = u"/content/equities/EQUITY_L.csv"_s;

} // namespace

// Replies are read on worker threads, several at once when loads overlap:
// the notice rules, the date formatters and the patterns they use must give
// on each of them what they give on one. The wordings are the notice rules'
// cases; every third date is spelled out in full, which only the formatters
// read.
TEST(NSEServiceBatch, ReadOnSeveralThreadsAtOnceAsOnOne)
{
    const QJsonArray cases = QJsonDocument::fromJson(TestData::fixture("board_meeting_cases.json")).array();
    // With an empty or shrunken fixture the threads would have almost nothing to disagree about
    // and the test would pass without proving much.
    ASSERT_GT(cases.size(), 20);
    const DateFormat iso(u"yyyy-MM-dd");
    const DateFormat shortMonth(u"dd-MMM-yyyy");
    const DateFormat longMonth(u"dd-MMMM-yyyy");
    QList<QJsonObject> rows;
    // Each round moves the meetings a day on, so most date texts are new.
    for (int round = 0; round < 12; ++round) {
        for (qsizetype i = 0; i < cases.size(); ++i) {
            const QJsonObject c = cases[i].toObject();
            const QString date = c[u"date"_s].toString();
            const std::optional<Date> meeting = iso.parse(date);
            // The form depends on the case and the round together, so over the 12 rounds each case
            // appears four times in each of the three forms.
            const DateFormat *format = (i + round) % 3 == 0 ? &iso : (i + round) % 3 == 1 ? &shortMonth : &longMonth;
            QJsonObject row;
            // Renames the fixture's members to those of the exchange, "desc" to "bm_desc". Members
            // that are not text are left out, which makes rows with absent fields.
            for (const auto &[to, from] : {std::pair{u"symbol"_s, u"symbol"_s}, std::pair{u"purpose"_s, u"purpose"_s},
                                           std::pair{u"bm_desc"_s, u"desc"_s}})
                if (c[from].isString())
                    row.insert(to, c[from]);
            row.insert(u"date"_s,
                       meeting ? format->format(meeting->adding(round * 86400.0)) : date); // an odd date as it is
            rows.append(row);
        }
    }
    const QByteArray body = rowsJson(rows);
    const auto decoded = NSEService::decodeEventRows(body);
    ASSERT_TRUE(decoded);
    // Read on this thread before the pool starts, so it is the reference that the readers are
    // compared with.
    const ResultsBatch expected = NSEService::buildBatch(*decoded);
    ASSERT_GT(expected.results.size(), 20);

    QThreadPool pool;
    // As many threads as readers, so that all four can run at the same time.
    pool.setMaxThreadCount(4);
    QList<QFuture<int>> readers;
    for (int t = 0; t < 4; ++t) {
        // The result is shared by reference and only read. It is declared before the pool, whose
        // destructor waits for its tasks, so it outlives the readers even if the test ends early.
        readers.append(QtConcurrent::run(&pool, [body, &expected] {
            int differing = 0;
            for (int i = 0; i < 15; ++i) {
                const auto decoded = NSEService::decodeEventRows(body);
                // A failed decode becomes an empty batch, which differs from the expected one with
                // its more than 20 results and is therefore counted.
                const ResultsBatch batch = NSEService::buildBatch(decoded.value_or(QList<NSEEventDTO>()));
                if (batch.results != expected.results || batch.movedKeys != expected.movedKeys)
                    ++differing;
            }
            // The readers only count; the assertions are made on the test's own thread.
            return differing;
        }));
    }
    for (qsizetype t = 0; t < readers.size(); ++t)
        EXPECT_EQ(readers[t].result(), 0) << "thread " << t;
}

TEST(NSEServiceEquityList, ParsesSymbolsOnly)
{
    EXPECT_EQ(NSEService::parseEquityList(u"SYMBOL,NAME\n20MICRONS,20 Microns Limited,EQ\nM&M,Mahindra,EQ\n\n"),
              (QSet<QString>{u"20MICRONS"_s, u"M&M"_s}));
    // A symbol is the text before the first comma, trimmed and in upper case. ABC comes from the
    // second line, not from the skipped header, and the lines with no symbol or no comma give
    // nothing.
    EXPECT_EQ(NSEService::parseEquityList(u"ABC,header is skipped\n abc ,Some Company\n,Nameless\nno comma\n\tdef\t,x"),
              (QSet<QString>{u"ABC"_s, u"DEF"_s}));
    // Every kind of line break; a quoted field is not interpreted.
    EXPECT_EQ(NSEService::parseEquityList(u"H\r\nA,1\rB,2\u0085C,3\u2028D,4\u2029\"E,F\",5\r\n"),
              (QSet<QString>{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"\"E"_s}));
    EXPECT_TRUE(NSEService::parseEquityList(u"ONLY,HEADER").isEmpty());
    EXPECT_TRUE(NSEService::parseEquityList(u"").isEmpty());
}

TEST_F(NSEServiceFetch, EquityListNeedsMoreThan500Symbols)
{
    // 500 symbols are one too few, so the complete reply of the primary address is set aside and
    // the legacy one is asked.
    primary.on("GET", equityPath).reply(Reply::text(200, equityList(500), "text/csv"));
    legacy.on("GET", equityPath).reply(Reply::text(200, equityList(501), "text/csv"));

    const auto outcome = runTask(service->fetchMainboardSymbols());
    ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
    EXPECT_EQ(outcome.value().size(), 501);
    EXPECT_EQ(primary.requests().size(), 1);
    ASSERT_EQ(legacy.requests().size(), 1);
    const LoopbackServer::Request &request = legacy.requests().first();
    EXPECT_EQ(request.header("User-Agent"), userAgent);
    // The list request names the home page as its referer, where the calendar requests name the
    // event calendar page.
    EXPECT_EQ(request.header("Referer"), web.origin().toUtf8() + "/");
    EXPECT_EQ(homeVisits(), 0); // no warm-up for the list

    primary.on("GET", equityPath).reply(Reply::text(200, equityList(501), "text/csv"));
    ASSERT_TRUE(runTask(service->fetchMainboardSymbols()).ok());
    EXPECT_EQ(legacy.requests().size(), 1); // the primary answer sufficed
}

TEST_F(NSEServiceFetch, EquityListInLatin1IsRead)
{
    // The bytes c9 and e9 are not valid UTF-8 where they stand, so the list can only be read as
    // Latin-1, where both are an accented e.
    primary.on("GET", equityPath)
        .reply(Reply::text(200, equityList(501, "CAF\xc9,Caf\xe9 Ltd,EQ\n"), "text/csv").gzip());
    const auto outcome = runTask(service->fetchMainboardSymbols());
    ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
    EXPECT_TRUE(outcome.value().contains(u"CAF\u00c9"_s));
    // The 501 generated symbols and the accented one: a single odd line does not cost the rest of
    // the list.
    EXPECT_EQ(outcome.value().size(), 502);
}

// When both addresses fail, the error of the second one asked is reported, whatever went wrong at
// the first. Swapping the 404 and the closed address therefore swaps the text.
TEST(NSEServiceEquityListFailures, TheLegacyAddressFailureWins)
{
    const auto closed = *SourceAddress::from(u"http://127.0.0.1:"_s + QString::number(LoopbackServer::closedPort()));
    LoopbackServer notFound;
    notFound.on("GET", equityPath).reply(Reply::text(404, "gone"));
    LoopbackServer small;
    // 20 symbols are far below the limit: a reply with status 200 that still counts as a failure,
    // reported as unexpected data when it comes from the legacy address.
    small.on("GET", equityPath).reply(Reply::text(200, equityList(20)));
    LoopbackServer refusing;
    refusing.on("GET", equityPath).reply(Reply::text(403, "no"));

    struct Case
    {
        const char *name;
        SourceAddress primary;
        SourceAddress legacy;
        QString text;
    } cases[] = {
        {"404 then unreachable", addressOf(notFound), closed, u"Could not reach the source."_s},
        {"unreachable then 404", closed, addressOf(notFound), u"Equity list: HTTP 404"_s},
        {"short list then 403", addressOf(small), addressOf(refusing),
         u"Equity list: access refused for now (HTTP 403). Try again in a minute."_s},
        {"404 then short list", addressOf(notFound), addressOf(small),
         u"Unexpected data from the source (equity list)"_s},
    };
    for (const Case &c : cases) {
        // The first host is closed in all cases, which does not matter, as the list needs no home
        // visit.
        NSEService nse(NSEService::Hosts{closed, c.primary, c.legacy});
        const auto outcome = runTask(nse.fetchMainboardSymbols());
        EXPECT_EQ(outcome.errorText(), c.text) << c.name;
    }
}
