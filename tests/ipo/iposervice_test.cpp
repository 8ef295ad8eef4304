/*
 * Runs IPOService against local HTTP servers and checks what it requests, how it combines the
 * replies and which failures end a load. Path helpers build the report addresses, row helpers
 * build the JSON, and the fixture hands both to its servers before load() runs one fetch to its
 * end. A fixed clock sets the month, which decides the years that are asked for and which of them
 * are required. List replies are essential, while subscription and premium replies merely set
 * flags and add figures. Where timing matters, replies are held back until a condition is met, so
 * the order doesn't depend on the speed of the machine.
 */
#include "ipo/feed/ipolistparser.h"
#include "ipo/feed/ipomerge.h"
#include "ipo/feed/ipoparser.h"
#include "ipo/feed/iposervice.h"
#include "net/httpclient.h"
#include "records/dataserviceerror.h"

#include "support/loopbackserver.h"
#include "support/printers.h"
#include "support/taskrunner.h"
#include "support/testdata.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using Reply = LoopbackServer::Reply;

namespace {

using TestData::at;
using TestData::fixture;

// These two serve for the Referer and Origin headers; the requests themselves go to the loopback
// servers.
const QString ipoWeb = u"https://www.ipocentral.example"_s;
const QString gmpWeb = u"https://www.gmpwatch.example"_s;

QByteArray report(const QJsonArray &rows)
{
    return QJsonDocument(QJsonObject{{u"reportTableData"_s, rows}}).toJson(QJsonDocument::Compact);
}

// A valid report with an empty table. The service accepts it as an answer, unlike an empty body,
// which fails to parse.
const QByteArray noRows = R"({"reportTableData":[]})";

// A list row of an IPO that is open on 15 June 2026.
QJsonObject listRow(int id, const QString &name)
{
    // "Alpha Tubes" gives "alpha-tubes-ipo", the slug by which a row from premiumRow() is matched
    // to this one.
    const QString slug = name.toLower().replace(u' ', u'-') + u"-ipo"_s;
    // The id appears nowhere but in this link, so the parser has to take it from there. Tests for
    // duplicates rely on it: two rows with the same id count as one IPO even when their names and
    // slugs differ.
    return QJsonObject{{u"Company"_s, u"<a href=\"/ipo/%1/%2/\">%3</a>"_s.arg(slug).arg(id).arg(name)},
                       {u"~URLRewrite_Folder_Name"_s, slug},
                       {u"~Issue_Open_Date"_s, u"2026-06-12"_s},
                       {u"~IssueCloseDate"_s, u"2026-06-16"_s},
                       {u"Issue Price (Rs.)"_s, u"100 to 110"_s}};
}

// The id is the sole link to a list row, because the row carries no slug or name.
QJsonObject subscriptionRow(int id, double total)
{
    return QJsonObject{{u"~id"_s, id}, {u"Total (x)"_s, total}};
}

// Slug and gid travel in a single path, and the gid comes out as investorGainId. The premium is
// wrapped in a tag that the parser has to remove: 12 is sent as "<b>12</b>" and shown as "₹12".
QJsonObject premiumRow(const QString &slug, int gid, double gmp)
{
    return QJsonObject{{u"~urlrewrite_folder_name"_s, u"/gmp/%1/%2/"_s.arg(slug).arg(gid)},
                       {u"~ipo_name"_s, slug},
                       {u"GMP"_s, u"<b>%1</b>"_s.arg(gmp)},
                       {u"Price (₹)"_s, 110}};
}

QString path(int report, int month, int year, const QString &fy, const QString &board)
{
    // Report 331 has a versioned prefix and the others don't. The rest has the same shape for
    // each: report 82 for June 2026 and the SME board ends in "82/1/6/2026/2026-27/0/sme".
    const QString prefix = report == 331 ? u"/cloud/v2/report/data-read/"_s : u"/cloud/report/data-read/"_s;
    return prefix + u"%1/1/%2/%3/%4/0/%5"_s.arg(report).arg(month).arg(year).arg(fy, board);
}

QString listPath(int month, int year, const QString &fy, const QString &board)
{
    return path(82, month, year, fy, board);
}

// Takes the same arguments as listPath(), so a test can serve a board's list and its figures side
// by side.
QString subsPath(int month, int year, const QString &fy, const QString &board)
{
    return path(21, month, year, fy, board);
}

// Each test fills the reply maps and then calls load(), which installs them and runs a new
// service. The servers stay for the whole test, so their request logs grow over several loads, and
// so do the replies queued on a route.
class IPOServiceTest : public testing::Test
{
protected:
    // Two servers, so the premium report goes to another host than the lists.
    LoopbackServer ipo;
    LoopbackServer gmp;
    // 15 June lies in the months that need a single year, and inside the 12 to 16 June span of
    // listRow(). Tests about the turn of the year set another time before they load.
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(at(2026, 6, 15, 10));

    IPOService::Hosts hosts() const
    {
        // The API addresses point to the loopback servers, and the web addresses are the fixed
        // names expected in the headers.
        return IPOService::Hosts{*SourceAddress::from(ipo.origin()), *SourceAddress::from(ipoWeb),
                                 *SourceAddress::from(gmp.origin()), *SourceAddress::from(gmpWeb)};
    }

    // Replies for the next load, by path. A route's replies are taken in
    // turn (the last one repeats), so each load appends its own.
    QMap<QString, Reply> ipoReplies;
    QMap<QString, Reply> gmpReplies;

    TaskOutcome<IPOService::ListResult> load()
    {
        install();
        // Paths from an earlier load would release held replies too soon, so the set starts empty
        // each time.
        taken.clear();
        IPOService service(hosts(), clock);
        // A path is taken once its reply's `finished` has run: the service
        // has filed the answer by then.
        QObject::connect(service.http().findChild<QNetworkAccessManager *>(), &QNetworkAccessManager::finished,
                         &service, [this, &service](QNetworkReply *reply) {
                             // The call is queued so that it runs after the handlers of this
                             // signal. The path is copied now, because the reply may be gone by
                             // the time the call runs. With the service as context, the call is
                             // dropped if the service is destroyed first.
                             QMetaObject::invokeMethod(
                                 &service, [this, path = reply->url().path()] { taken.insert(path); },
                                 Qt::QueuedConnection);
                         });
        // The service is a local object, and it lives until runTask returns, so the load isn't cut
        // short by its destruction.
        return runTask(service.fetchIPOSummaries());
    }

    // `reply`, answered once the service has taken the reply to `first`:
    // the order the two finish in is then certain, however busy the machine.
    Reply after(const QString &first, Reply reply)
    {
        // The condition is checked when the reply is due, not here, so after() can be called
        // before load() has cleared the set. The path `first` must be requested in the same load,
        // or the reply stays held.
        return reply.held([this, first] { return taken.contains(first); });
    }
    // Paths whose replies the service has handled in the current load; read by the conditions that
    // after() makes.
    QSet<QString> taken;

    void install()
    {
        for (auto it = ipoReplies.cbegin(); it != ipoReplies.cend(); ++it)
            ipo.on("GET", it.key()).reply(it.value());
        for (auto it = gmpReplies.cbegin(); it != gmpReplies.cend(); ++it)
            gmp.on("GET", it.key()).reply(it.value());
        // Emptied so that a second load in the same test doesn't add the old replies again. Routes
        // that get no new reply repeat their last one.
        ipoReplies.clear();
        gmpReplies.clear();
    }

    // June 2026: one year, both boards answer, with figures and a premium.
    void serveJune()
    {
        // A test can call serveJune() and then assign to the same key: that replaces the entry in
        // the map before anything reaches the server.
        ipoReplies[listPath(6, 2026, u"2026-27"_s, u"mainboard"_s)] =
            Reply::json(report({listRow(1, u"Alpha Tubes"_s)}));
        ipoReplies[listPath(6, 2026, u"2026-27"_s, u"sme"_s)] = Reply::json(report({listRow(2, u"Beta Foods"_s)}));
        ipoReplies[subsPath(6, 2026, u"2026-27"_s, u"mainboard"_s)] = Reply::json(report({subscriptionRow(1, 3.5)}));
        ipoReplies[subsPath(6, 2026, u"2026-27"_s, u"sme"_s)] = Reply::json(noRows);
        gmpReplies[path(331, 6, 2026, u"2026-27"_s, u"all"_s)] =
            Reply::json(report({premiumRow(u"alpha-tubes-ipo"_s, 2290, 12)}));
    }

    // A set hides repeated requests, so tests that care about repeats also check the number of
    // requests.
    static QSet<QString> paths(const LoopbackServer &server)
    {
        QSet<QString> out;
        for (const auto &request : server.requests())
            out.insert(request.path);
        return out;
    }
};

// Empty when the load succeeded or failed with another type of error, so a test can assert on it
// before reading the kind.
std::optional<DataServiceError> serviceError(const TaskOutcome<IPOService::ListResult> &outcome)
{
    return outcome.errorAs<DataServiceError>();
}

// June needs one year, which makes two lists and two subscription reports, plus one premium report
// for all boards. Both IPOs have the same dates and status, so Alpha comes before Beta by name.
TEST_F(IPOServiceTest, JuneAsksOneYearOfBothBoardsAndThePremiumReport)
{
    serveJune();
    const auto outcome = load();
    ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();

    EXPECT_EQ(
        paths(ipo),
        (QSet<QString>{listPath(6, 2026, u"2026-27"_s, u"mainboard"_s), listPath(6, 2026, u"2026-27"_s, u"sme"_s),
                       subsPath(6, 2026, u"2026-27"_s, u"mainboard"_s), subsPath(6, 2026, u"2026-27"_s, u"sme"_s)}));
    EXPECT_EQ(ipo.requests().size(), 4);
    ASSERT_EQ(gmp.requests().size(), 1);
    EXPECT_EQ(gmp.requests()[0].path, u"/cloud/v2/report/data-read/331/1/6/2026/2026-27/0/all");

    const auto &result = outcome.value();
    EXPECT_TRUE(result.gmpLoaded);
    EXPECT_TRUE(result.subscriptionsLoaded);
    ASSERT_EQ(result.items.size(), 2);
    EXPECT_EQ(result.items[0].name, u"Alpha Tubes");
    EXPECT_EQ(result.items[0].board, IPOBoard::mainboard);
    EXPECT_EQ(result.items[0].status, IPOLifecycle::open);
    EXPECT_EQ(result.items[0].gmpText, u"₹12"_s);
    EXPECT_EQ(result.items[0].investorGainId, 2290);
    EXPECT_EQ(result.items[0].subscription->total, 3.5);
    EXPECT_EQ(result.items[1].board, IPOBoard::sme);
    // The premium report has a row for Alpha's slug alone, so Beta stays without a quote although
    // the report was loaded.
    EXPECT_EQ(result.items[1].gmpText, std::nullopt);
}

// The web address, not the loopback address that was called, must appear in Referer and Origin.
// The page in Referer depends on the board for lists, while the SME subscription request names a
// page without a board.
TEST_F(IPOServiceTest, RequestsLookLikeTheSitesOwnPages)
{
    serveJune();
    ASSERT_TRUE(load().ok());

    struct Want
    {
        const LoopbackServer *server;
        QString path;
        QString referer;
        QString origin;
    };
    const Want wants[] = {
        {&ipo, listPath(6, 2026, u"2026-27"_s, u"mainboard"_s),
         ipoWeb + u"/report/ipo-in-india-list-main-board-sme/82/mainboard/"_s, ipoWeb},
        {&ipo, listPath(6, 2026, u"2026-27"_s, u"sme"_s),
         ipoWeb + u"/report/ipo-in-india-list-main-board-sme/82/sme/"_s, ipoWeb},
        {&ipo, subsPath(6, 2026, u"2026-27"_s, u"sme"_s),
         ipoWeb + u"/report/ipo-subscription-status-live-bidding-data-bse-nse/21/"_s, ipoWeb},
        {&gmp, path(331, 6, 2026, u"2026-27"_s, u"all"_s), gmpWeb + u"/report/ipo-gmp-live/331/"_s, gmpWeb},
    };
    const QList<QByteArray> names{"User-Agent", "Accept", "Referer", "Origin", "X-Requested-With"};
    for (const Want &want : wants) {
        const auto requests = want.server->requests("GET", want.path);
        ASSERT_EQ(requests.size(), 1) << want.path.toStdString();
        const auto &request = requests[0];
        EXPECT_EQ(request.header("User-Agent"), IPOService::userAgent().toUtf8());
        EXPECT_EQ(request.header("Accept"), "application/json, text/javascript, */*; q=0.01");
        EXPECT_EQ(request.header("Referer"), want.referer.toUtf8());
        EXPECT_EQ(request.header("Origin"), want.origin.toUtf8());
        EXPECT_EQ(request.header("X-Requested-With"), "XMLHttpRequest");
        // The five fields go out in this order, and nothing is added to them
        // but what the transport itself sends (no Cache-Control, no Pragma).
        const QList<QByteArray> transport{"Host", "Connection", "Accept-Encoding", "Accept-Language", "Cookie"};
        // Each header goes into one of three groups: the five expected ones in the order they
        // arrived, those of the transport, which are skipped, and whatever is left, which must be
        // nothing.
        QList<QByteArray> order;
        QList<QByteArray> added;
        for (const auto &[name, value] : request.headers) {
            if (names.contains(name))
                order.append(name);
            else if (!transport.contains(name))
                added.append(name);
        }
        EXPECT_EQ(order, names) << want.path.toStdString();
        EXPECT_EQ(added, QList<QByteArray>()) << want.path.toStdString();
    }
}

// December asks for 2026 and 2027: two years, two boards and two reports make eight requests, and
// the premium report is asked for once. The fiscal year in the path follows the clock, so it stays
// 2026-27 for the 2027 lists too. Failures of the coming year leave both flags set.
TEST_F(IPOServiceTest, DecemberReadsTheSavedRepliesAndIgnoresNextYearsFailures)
{
    clock->set(at(2026, 12, 1, 11));
    ipoReplies[listPath(12, 2026, u"2026-27"_s, u"mainboard"_s)] = Reply::json(fixture("list_82_mainboard.json"));
    // Sent compressed, so the load also shows that the body is unpacked before it is parsed.
    ipoReplies[listPath(12, 2026, u"2026-27"_s, u"sme"_s)] = Reply::json(fixture("list_82_sme.json")).gzip();
    ipoReplies[listPath(12, 2027, u"2026-27"_s, u"mainboard"_s)] =
        Reply::json(fixture("list_82_mainboard_year2027_empty.json"));
    ipoReplies[listPath(12, 2027, u"2026-27"_s, u"sme"_s)] = Reply::text(503, "busy");
    ipoReplies[subsPath(12, 2026, u"2026-27"_s, u"mainboard"_s)] = Reply::json(fixture("sub_21_mainboard.json"));
    ipoReplies[subsPath(12, 2026, u"2026-27"_s, u"sme"_s)] = Reply::json(noRows);
    // Next year's subscription replies are not served (404): no harm.
    gmpReplies[path(331, 12, 2026, u"2026-27"_s, u"all"_s)] = Reply::json(fixture("gmp_report_331.json"));

    const auto outcome = load();
    ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
    EXPECT_EQ(ipo.requests().size(), 8);
    EXPECT_EQ(gmp.requests().size(), 1);
    EXPECT_EQ(ipo.requests("GET", subsPath(12, 2027, u"2026-27"_s, u"sme"_s)).size(), 1);

    // Midnight of the day that the clock shows at 11, because statuses and distances are counted
    // from a day.
    const Date today = at(2026, 12, 1, 0);
    const auto main = IPOParser::parseList(fixture("list_82_mainboard.json"), IPOBoard::mainboard, today);
    const auto sme = IPOParser::parseList(fixture("list_82_sme.json"), IPOBoard::sme, today);
    // The wanted result comes from the same saved replies through the parser directly. This checks
    // that the service passes on the right board, day and figures; the rules of merging have their
    // own tests.
    const auto want = IPOParser::merge({main, sme}, IPOParser::parseSubscriptions(fixture("sub_21_mainboard.json")),
                                       IPOParser::parseGMPReport(fixture("gmp_report_331.json")), today);
    EXPECT_TRUE(outcome.value().gmpLoaded);
    EXPECT_TRUE(outcome.value().subscriptionsLoaded);
    EXPECT_EQ(outcome.value().items.size(), 16);
    EXPECT_EQ(outcome.value().items, want);
}

// In January the previous year is asked for with the current month and fiscal year: month 1, year
// 2026, fiscal year 2026-27. The premium report is asked for with 2027 alone.
TEST_F(IPOServiceTest, JanuaryAsksLastYearWithThisMonthAndFiscalYear)
{
    clock->set(at(2027, 1, 10, 9));
    for (int year : {2027, 2026})
        for (const QString &board : {u"mainboard"_s, u"sme"_s}) {
            ipoReplies[listPath(1, year, u"2026-27"_s, board)] = Reply::json(noRows);
            ipoReplies[subsPath(1, year, u"2026-27"_s, board)] = Reply::json(noRows);
        }
    // Opened in December, listed in January: still on the list.
    QJsonObject lastYear = listRow(5, u"Last Year Ltd"_s);
    // It closed five days and listed two days before 10 January, recent enough to be kept. The
    // 2027 lists are empty, so the item can come only from the 2026 reply.
    lastYear.insert(u"~Issue_Open_Date"_s, u"2026-12-30"_s);
    lastYear.insert(u"~IssueCloseDate"_s, u"2027-01-05"_s);
    lastYear.insert(u"~ListingDate"_s, u"2027-01-08"_s);
    ipoReplies[listPath(1, 2026, u"2026-27"_s, u"mainboard"_s)] = Reply::json(report({lastYear}));
    ipoReplies[subsPath(1, 2026, u"2026-27"_s, u"sme"_s)] = Reply::text(500, "down");
    gmpReplies[path(331, 1, 2027, u"2026-27"_s, u"all"_s)] = Reply::json(noRows);

    const auto outcome = load();
    ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
    EXPECT_EQ(ipo.requests().size(), 8);
    EXPECT_EQ(gmp.requests().size(), 1);
    ASSERT_EQ(outcome.value().items.size(), 1);
    EXPECT_EQ(outcome.value().items[0].status, IPOLifecycle::listed);
    // Last year's subscription reply is required in January, as its list is:
    // without it the figures are missing. A report with no quote counts as
    // no premium.
    EXPECT_FALSE(outcome.value().subscriptionsLoaded);
    EXPECT_FALSE(outcome.value().gmpLoaded);
}

// One required list fails in each case while the other lists have rows, which shows that good rows
// don't make up for it. Figures and premiums aren't served here; their failures never become the
// error of a load, so the wanted text can come only from the list.
TEST_F(IPOServiceTest, RequiredYearsFailTheLoad)
{
    struct Case
    {
        const char *name;
        Date now;
        QString failingPath;
        Reply reply;
        QString wantText;
    };
    const Case cases[] = {
        {"thisYearsSmeListEvenWithMainboardRows", at(2026, 6, 15, 10), listPath(6, 2026, u"2026-27"_s, u"sme"_s),
         Reply::text(403, "no"), u"IPO list SME: access refused for now (HTTP 403). Try again in a minute."_s},
        {"lastYearsListInJanuary", at(2027, 1, 10, 9), listPath(1, 2026, u"2026-27"_s, u"mainboard"_s),
         Reply::text(500, "down"), u"IPO list Mainboard: HTTP 500"_s},
        {"replyThatIsNotJson", at(2026, 6, 15, 10), listPath(6, 2026, u"2026-27"_s, u"mainboard"_s),
         Reply::text(200, "<html>maintenance</html>", "text/html"),
         u"Unexpected data from the source (IPO list Mainboard)"_s},
        {"noContentIsParsedAndFails", at(2026, 6, 15, 10), listPath(6, 2026, u"2026-27"_s, u"sme"_s),
         Reply::text(204, ""), u"Unexpected data from the source (IPO list SME)"_s},
    };
    // New servers for each case keep replies and requests of one case out of the next.
    for (const Case &c : cases) {
        LoopbackServer ipoSite, gmpSite;
        ipoSite.on("GET", c.failingPath).reply(c.reply);
        for (int year : {2026, 2027})
            for (int month : {1, 6})
                for (const QString &board : {u"mainboard"_s, u"sme"_s}) {
                    // Covers the months and years of all cases at once; paths that a case doesn't
                    // ask for stay unused. The failing path is left out so that no good reply is
                    // queued behind the bad one. The row ids stay distinct: 20260 and 20261 for
                    // 2026, 20270 and 20271 for 2027.
                    const QString p = listPath(month, year, u"2026-27"_s, board);
                    if (p != c.failingPath)
                        ipoSite.on("GET", p).reply(Reply::json(
                            report({listRow(year * 10 + (board == u"sme"), u"Co %1 %2"_s.arg(year).arg(board))})));
                }
        IPOService service(IPOService::Hosts{*SourceAddress::from(ipoSite.origin()), *SourceAddress::from(ipoWeb),
                                             *SourceAddress::from(gmpSite.origin()), *SourceAddress::from(gmpWeb)},
                           std::make_shared<FixedClock>(c.now));
        const auto outcome = runTask(service.fetchIPOSummaries());
        ASSERT_FALSE(outcome.ok()) << c.name;
        EXPECT_EQ(outcome.errorText(), c.wantText) << c.name;
    }
}

// An object without the table counts as a list with no rows, not as unexpected data. The figures
// and the premium still arrive, but without a list item there is nothing to attach them to, and
// the load fails as empty.
TEST_F(IPOServiceTest, AllListsEmptyIsNoData)
{
    serveJune();
    ipoReplies[listPath(6, 2026, u"2026-27"_s, u"mainboard"_s)] = Reply::json(noRows);
    ipoReplies[listPath(6, 2026, u"2026-27"_s, u"sme"_s)] = Reply::json("{}");
    const auto outcome = load();
    ASSERT_TRUE(serviceError(outcome));
    EXPECT_EQ(serviceError(outcome)->kind(), DataServiceError::Kind::empty);
    EXPECT_EQ(outcome.errorText(), u"No data returned");
}

// An unset reply in a case stands for the good one, so each case breaks a single feed and the
// other flag must stay true. A premium report that loads but holds no quote counts as not loaded,
// the same as one that fails.
TEST_F(IPOServiceTest, SideFeedFailuresOnlyLowerTheFlags)
{
    struct Case
    {
        const char *name;
        std::optional<Reply> premium;
        std::optional<Reply> smeSubscriptions;
        bool wantGmp;
        bool wantSubscriptions;
    };
    const Case cases[] = {
        {"premiumDown", Reply::text(500, "down"), std::nullopt, false, true},
        {"premiumWithoutQuotes", Reply::json(noRows), std::nullopt, false, true},
        {"premiumNotJson", Reply::text(200, "oops"), std::nullopt, false, true},
        {"premiumNoContent", Reply::text(204, ""), std::nullopt, false, true},
        {"thisYearsSubscriptionsDown", std::nullopt, Reply::text(403, "no"), true, false},
        {"thisYearsSubscriptionsNotJson", std::nullopt, Reply::text(200, "[1"), true, false},
    };
    for (const Case &c : cases) {
        LoopbackServer ipoSite, gmpSite;
        ipoSite.on("GET", listPath(6, 2026, u"2026-27"_s, u"mainboard"_s))
            .reply(Reply::json(report({listRow(1, u"Alpha Tubes"_s)})));
        ipoSite.on("GET", listPath(6, 2026, u"2026-27"_s, u"sme"_s)).reply(Reply::json(noRows));
        ipoSite.on("GET", subsPath(6, 2026, u"2026-27"_s, u"mainboard"_s))
            .reply(Reply::json(report({subscriptionRow(1, 3.5)})));
        ipoSite.on("GET", subsPath(6, 2026, u"2026-27"_s, u"sme"_s))
            .reply(c.smeSubscriptions.value_or(Reply::json(noRows)));
        // The default quote carries Alpha's slug, so the item has a premium text exactly when the
        // flag is expected to be true.
        gmpSite.on("GET", path(331, 6, 2026, u"2026-27"_s, u"all"_s))
            .reply(c.premium.value_or(Reply::json(report({premiumRow(u"alpha-tubes-ipo"_s, 7, 12)}))));
        IPOService service(IPOService::Hosts{*SourceAddress::from(ipoSite.origin()), *SourceAddress::from(ipoWeb),
                                             *SourceAddress::from(gmpSite.origin()), *SourceAddress::from(gmpWeb)},
                           clock);
        const auto outcome = runTask(service.fetchIPOSummaries());
        ASSERT_TRUE(outcome.ok()) << c.name << ": " << outcome.errorText().toStdString();
        const auto &result = outcome.value();
        EXPECT_EQ(result.gmpLoaded, c.wantGmp) << c.name;
        EXPECT_EQ(result.subscriptionsLoaded, c.wantSubscriptions) << c.name;
        ASSERT_EQ(result.items.size(), 1) << c.name;
        EXPECT_EQ(result.items[0].gmpText.has_value(), c.wantGmp) << c.name;
        EXPECT_EQ(result.items[0].subscription->total, 3.5) << c.name; // the other reply still counts
    }
}

// Within one year no board has priority, so the order of arrival decides. The held replies make
// the SME answers arrive first, for lists and figures separately.
TEST_F(IPOServiceTest, CompletionOrderDecidesDuplicatesFiguresAndErrors)
{
    // The same IPO on both boards' lists: the reply that came first wins.
    serveJune();
    const QString smeList = listPath(6, 2026, u"2026-27"_s, u"sme"_s);
    const QString smeFigures = subsPath(6, 2026, u"2026-27"_s, u"sme"_s);
    ipoReplies[listPath(6, 2026, u"2026-27"_s, u"mainboard"_s)] =
        after(smeList, Reply::json(report({listRow(7, u"Slow Copy"_s)})));
    ipoReplies[smeList] = Reply::json(report({listRow(7, u"Fast Copy"_s)}));
    ipoReplies[subsPath(6, 2026, u"2026-27"_s, u"mainboard"_s)] =
        after(smeFigures, Reply::json(report({subscriptionRow(7, 9)})));
    ipoReplies[smeFigures] = Reply::json(report({subscriptionRow(7, 2)}));
    auto outcome = load();
    ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
    ASSERT_EQ(outcome.value().items.size(), 1);
    EXPECT_EQ(outcome.value().items[0].name, u"Fast Copy");
    EXPECT_EQ(outcome.value().items[0].board, IPOBoard::sme);
    // Both reports give figures for id 7, 2 and then 9; the later one doesn't overwrite the first.
    EXPECT_EQ(outcome.value().items[0].subscription->total, 2);

    // Two required lists fail: the error of the first to finish is thrown,
    // and the slower request is still answered, not cancelled.
    ipoReplies[listPath(6, 2026, u"2026-27"_s, u"mainboard"_s)] = after(smeList, Reply::text(503, "busy"));
    ipoReplies[smeList] = Reply::text(429, "slow down");
    outcome = load();
    EXPECT_EQ(outcome.errorText(), u"IPO list SME: access refused for now (HTTP 429). Try again in a minute.");
    // The log holds the requests of both loads, so none may have been dropped in either.
    for (const auto &request : ipo.requests())
        EXPECT_FALSE(request.droppedByClient) << request.path.toStdString();
}

// Between years the order of arrival doesn't matter: the current year's copy wins even when it
// comes second. Both rows have the same id and dates, so neither is removed for its age and the
// name shows which copy was kept.
TEST_F(IPOServiceTest, ThisYearsListWinsOverLastYearsWhateverTheOrder)
{
    clock->set(at(2027, 1, 10, 9));
    for (int year : {2027, 2026})
        for (const QString &board : {u"mainboard"_s, u"sme"_s})
            ipoReplies[listPath(1, year, u"2026-27"_s, board)] = Reply::json(noRows);
    QJsonObject thisYear = listRow(7, u"This Year Copy"_s);
    QJsonObject lastYear = listRow(7, u"Last Year Copy"_s);
    for (QJsonObject *row : {&thisYear, &lastYear}) {
        row->insert(u"~Issue_Open_Date"_s, u"2027-01-08"_s);
        row->insert(u"~IssueCloseDate"_s, u"2027-01-12"_s);
    }
    // Last year's comes first.
    const QString lastYearsList = listPath(1, 2026, u"2026-27"_s, u"mainboard"_s);
    ipoReplies[listPath(1, 2027, u"2026-27"_s, u"mainboard"_s)] = after(lastYearsList, Reply::json(report({thisYear})));
    ipoReplies[lastYearsList] = Reply::json(report({lastYear}));
    const auto outcome = load();
    ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
    ASSERT_EQ(outcome.value().items.size(), 1);
    EXPECT_EQ(outcome.value().items[0].name, u"This Year Copy");
}

// The five are two lists, two subscription reports and the premium report, spread over two
// servers, so the condition adds up both logs.
TEST_F(IPOServiceTest, AllRequestsAreInFlightTogether)
{
    // No answer comes before all five requests are in: had the service
    // waited for one before sending the next, the first would have timed out.
    const auto allIn = [this] { return ipo.requests().size() + gmp.requests().size() == 5; };
    ipoReplies[listPath(6, 2026, u"2026-27"_s, u"mainboard"_s)] =
        Reply::json(report({listRow(1, u"Alpha Tubes"_s)})).held(allIn);
    for (const QString &p : {listPath(6, 2026, u"2026-27"_s, u"sme"_s), subsPath(6, 2026, u"2026-27"_s, u"mainboard"_s),
                             subsPath(6, 2026, u"2026-27"_s, u"sme"_s)})
        ipoReplies[p] = Reply::json(noRows).held(allIn);
    gmpReplies[path(331, 6, 2026, u"2026-27"_s, u"all"_s)] = Reply::json(noRows).held(allIn);
    const auto outcome = load();
    ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
    EXPECT_EQ(outcome.value().items.size(), 1);
}

// The load must end with an error rather than hang when its service is deleted.
TEST_F(IPOServiceTest, ServiceGoneMidLoadEndsTheLoadCancelled)
{
    serveJune();
    // This reply never completes, so the load is still waiting when the timer deletes the service.
    ipoReplies[listPath(6, 2026, u"2026-27"_s, u"mainboard"_s)] = Reply::stalled();
    // Called directly because load() keeps its service as a local object, which can't be deleted
    // halfway.
    install();
    QPointer<IPOService> service = new IPOService(hosts(), clock);
    // Fires inside the event loop that runs while runTask waits. The lambda holds a reference to
    // the local pointer, which outlives that wait.
    QTimer::singleShot(100ms, [&] { delete service.data(); });
    const auto outcome = runTask(service->fetchIPOSummaries());
    // Checked first, to tell a task that ended with an error from one that never ended.
    ASSERT_TRUE(outcome.finished);
    const auto failure = outcome.errorAs<TransportError>();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), TransportFailureKind::cancelled);
    EXPECT_TRUE(service.isNull());
}

// The fixture replaces these addresses with plain loopback ones, so this is the test that looks at
// the standard set.
TEST(IPOServiceHosts, StandardHostsAreHttps)
{
    const auto hosts = IPOService::Hosts::standard();
    for (const auto &address : {hosts.ipoAPI, hosts.ipoWeb, hosts.gmpAPI, hosts.gmpWeb})
        EXPECT_EQ(address.scheme(), u"https");
}

} // namespace
