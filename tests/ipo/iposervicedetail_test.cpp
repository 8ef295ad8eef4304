// One IPO's detail page from the feed client: the detail reply and the
// premium history, fetched together from two loopback servers.

#include "foundation/calendar.h"
#include "ipo/feed/iposervice.h"
#include "records/dataserviceerror.h"

#include "support/loopbackserver.h"
#include "support/printers.h"
#include "support/taskrunner.h"
#include "support/testdata.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using Reply = LoopbackServer::Reply;

namespace {

using TestData::fixture;

// The public names of the two sites. The client puts them in its headers and links, while hosts()
// sends the requests themselves to the loopback servers.
const QString ipoWeb = u"https://www.ipocentral.example"_s;
const QString gmpWeb = u"https://www.gmpwatch.example"_s;
// The numbers in the paths tie them to the test data: 3136 is the id that fetch() asks for, 1810
// the investorGainId most tests give listRow(). Another id would ask for a path with no route
// here.
const QString detailPath = u"/cloud/ipo/detail-read/3136/"_s;
const QString historyPath = u"/cloud/v2/ipo/ipo-gmp-read/1810/true"_s;

// The premium of ₹3 differs on purpose from the ₹1.25 of the recorded history, so a result tells
// which source it came from. The argument decides whether a history is requested: without an id
// there is none.
IPOSummary listRow(std::optional<qint64> investorGainId)
{
    IPOSummary row;
    row.id = 3136;
    row.name = u"Matangi Rubber Ltd."_s;
    row.slug = u"matangi-rubber-ipo"_s;
    row.priceText = u"₹163 – ₹172"_s;
    row.listingAt = u"BSE, NSE"_s;
    row.gmpText = u"₹3"_s;
    row.gmpValue = 3;
    row.investorGainId = investorGainId;
    row.subscription = IPOSubscription{.total = 1.84};
    row.deriveSearchKeys();
    return row;
}

class IPOServiceDetailTest : public testing::Test
{
protected:
    // One server for each site, so the requests to each can be counted and held back apart from
    // the other's.
    LoopbackServer ipo;
    LoopbackServer gmp;
    // Indian midnight plus 11 * 3600 = 39600 seconds, which is 11:00 on 1 December 2026. The
    // "Today" badge of the recorded history holds only for this day.
    std::shared_ptr<FixedClock> clock =
        std::make_shared<FixedClock>(Calendar::india().date(2026, 12, 1)->adding(11 * 3600));

    // For each site, first the address that is connected to, then the web address it goes by. The
    // first test relies on the two being different to see which one ends up in the headers.
    IPOService::Hosts hosts() const
    {
        return IPOService::Hosts{*SourceAddress::from(ipo.origin()), *SourceAddress::from(ipoWeb),
                                 *SourceAddress::from(gmp.origin()), *SourceAddress::from(gmpWeb)};
    }

    // The service is a local, so it has to stay alive until runTask returns. The id is passed
    // beside the row because the row may be absent, and the detail is then still asked for by id.
    TaskOutcome<IPODetail> fetch(std::optional<IPOSummary> item, qint64 id = 3136, CancellationToken token = {})
    {
        IPOService service(hosts(), clock);
        return runTask(service.fetchDetail(std::move(item), id, std::move(token)));
    }

    void serveBoth()
    {
        ipo.on("GET", detailPath).reply(Reply::json(fixture("detail_3136_mainboard.json")));
        gmp.on("GET", historyPath).reply(Reply::json(fixture("gmp_detail_1810.json")));
    }
};

TEST_F(IPOServiceDetailTest, DetailWithItsPremiumHistory)
{
    serveBoth();
    const auto outcome = fetch(listRow(1810));
    ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
    const IPODetail &d = outcome.value();
    EXPECT_EQ(d.id, 3136);
    EXPECT_EQ(d.name, u"Matangi Rubber Ltd."_s);
    EXPECT_EQ(d.gmpHistory.size(), 10);
    EXPECT_EQ(d.gmpHistory.first().badge, u"Today"_s); // judged for the client's clock
    EXPECT_EQ(d.gmpText, u"₹1.25"_s);
    // Worked out from the replies and not from the list row: the row's upper price of ₹172 would
    // give ₹173.25 here.
    EXPECT_EQ(d.estimatedListingText, u"₹192.25 (0.65%)"_s);
    // The subscription is taken over from the list row, total 1.84 included.
    EXPECT_EQ(d.subscription, listRow(1810).subscription);
    // The site's own page is on the configured web host.
    ASSERT_TRUE(d.links);
    EXPECT_EQ(d.links->last().title, u"Source page"_s);
    EXPECT_TRUE(d.links->last().url.text.startsWith(ipoWeb + u"/ipo/"_s)) << d.links->last().url.text.toStdString();

    // Both went out as the sites' own pages would send them.
    ASSERT_EQ(ipo.requests().size(), 1);
    // Both counts are asserted because the lines below index the first request. A count of one
    // also shows that nothing was asked twice.
    ASSERT_EQ(gmp.requests().size(), 1);
    const auto &detail = ipo.requests()[0];
    const auto &history = gmp.requests()[0];
    EXPECT_EQ(detail.path, detailPath);
    EXPECT_EQ(history.path, historyPath);
    // Referer ends in a slash and Origin does not, since an origin is only scheme, host and port.
    EXPECT_EQ(detail.header("Referer"), (ipoWeb + u'/').toUtf8());
    EXPECT_EQ(detail.header("Origin"), ipoWeb.toUtf8());
    EXPECT_EQ(history.header("Referer"), (gmpWeb + u'/').toUtf8());
    EXPECT_EQ(history.header("Origin"), gmpWeb.toUtf8());
    for (const auto *request : {&detail, &history}) {
        EXPECT_EQ(request->header("X-Requested-With"), "XMLHttpRequest");
        EXPECT_EQ(request->header("Accept"), "application/json, text/javascript, */*; q=0.01");
        EXPECT_EQ(request->header("User-Agent"), IPOService::userAgent().toUtf8());
    }
}

TEST_F(IPOServiceDetailTest, WithoutAPremiumIdOnlyTheDetailIsAsked)
{
    serveBoth();
    // The two ways to have no premium id: a row that lacks one, and no row at all. The first keeps
    // the row's ₹3, the second has no premium text to fall back on.
    for (const auto &item : {std::optional(listRow(std::nullopt)), std::optional<IPOSummary>()}) {
        const auto outcome = fetch(item);
        ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
        EXPECT_TRUE(outcome.value().gmpHistory.isEmpty());
        EXPECT_EQ(outcome.value().gmpText, item ? item->gmpText : std::nullopt);
    }
    EXPECT_EQ(ipo.requests().size(), 2);
    // The history route does have a reply ready, so the empty list means the client never asked.
    EXPECT_TRUE(gmp.requests().isEmpty());
}

TEST_F(IPOServiceDetailTest, AFailingHistoryStillGivesTheDetail)
{
    ipo.on("GET", detailPath).reply(Reply::json(fixture("detail_3136_mainboard.json")));
    // The replies are used up in order, one for each fetch: an error status, a page that is not
    // JSON, then JSON cut off after 100 bytes.
    gmp.on("GET", historyPath)
        .reply(Reply::text(500, "down"))
        .reply(Reply::text(200, "<html>", "text/html"))
        .reply(Reply::json(fixture("gmp_detail_1810.json")).cutAfterBytes(100));
    // The count has to match the three replies queued above, so that each fetch meets its own
    // fault.
    for (int i = 0; i < 3; ++i) {
        const auto outcome = fetch(listRow(1810));
        ASSERT_TRUE(outcome.ok()) << i << ": " << outcome.errorText().toStdString();
        EXPECT_TRUE(outcome.value().gmpHistory.isEmpty()) << i;
        EXPECT_EQ(outcome.value().gmpText, u"₹3"_s) << i; // the list row's premium
    }
    EXPECT_EQ(gmp.requests().size(), 3);
}

TEST_F(IPOServiceDetailTest, AFailingDetailThrowsEvenWhenTheHistoryArrived)
{
    // The 403 is held until the history has been answered in full. Otherwise the detail could fail
    // first and cancel the history, which is the case of the next test. The emptiness check guards
    // the index, as the detail request may arrive first.
    ipo.on("GET", detailPath).reply(Reply::text(403, "denied").held([this] {
        return !gmp.requests().isEmpty() && gmp.requests()[0].answered;
    }));
    gmp.on("GET", historyPath).reply(Reply::json(fixture("gmp_detail_1810.json")));
    const auto outcome = fetch(listRow(1810));
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.errorAs<DataServiceError>(), DataServiceError::badStatus(403, u"IPO detail"_s));
    ASSERT_EQ(gmp.requests().size(), 1);
    EXPECT_TRUE(gmp.requests()[0].answered);
}

TEST_F(IPOServiceDetailTest, AFailingDetailCancelsTheHistory)
{
    // Held until the history request has arrived, so there is a running request to cancel and
    // requests()[0] exists further down.
    ipo.on("GET", detailPath).reply(Reply::text(500, "oops").held([this] { return !gmp.requests().isEmpty(); }));
    // This reply never completes, so the fetch can end early only by giving up on the history.
    gmp.on("GET", historyPath).reply(Reply::stalled());
    const auto started = std::chrono::steady_clock::now();
    const auto outcome = fetch(listRow(1810));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s); // not the history's time-out
    EXPECT_EQ(outcome.errorAs<DataServiceError>(), DataServiceError::badStatus(500, u"IPO detail"_s));
    // The server notices the closed connection a little after the fetch has ended, so this waits
    // instead of checking once.
    ASSERT_TRUE(LoopbackServer::waitUntil([&] { return gmp.requests()[0].droppedByClient; }));
}

TEST_F(IPOServiceDetailTest, ErrorsKeepTheirKindsAndLabels)
{
    struct Case
    {
        const char *name;
        Reply reply;
        QString text;
    };
    // HTML and a JSON array both count as unexpected data, although their status is 200. An empty
    // ipoData list is well formed and has a text of its own.
    const Case cases[] = {
        {"status", Reply::text(404, "gone"), u"IPO detail: HTTP 404"_s},
        {"not JSON", Reply::text(200, "<html>", "text/html"), u"Unexpected data from the source (IPO detail)"_s},
        {"top level not an object", Reply::json("[1,2]"), u"Unexpected data from the source (IPO detail)"_s},
        {"no details yet", Reply::json(R"({"msg":1,"ipoData":[]})"), u"No details for this IPO yet"_s},
    };
    for (const auto &c : cases) {
        LoopbackServer server;
        server.on("GET", detailPath).reply(c.reply);
        IPOService::Hosts h = hosts();
        // Only the detail's address changes. Each case has its own server, so no reply or request
        // is left over from the one before.
        h.ipoAPI = *SourceAddress::from(server.origin());
        IPOService service(h, clock);
        // Without a premium id no history is requested, so the error can only come from the
        // detail.
        const auto outcome = runTask(service.fetchDetail(listRow(std::nullopt), 3136));
        ASSERT_TRUE(outcome.finished) << c.name;
        ASSERT_TRUE(outcome.error) << c.name;
        EXPECT_EQ(outcome.errorText(), c.text) << c.name;
        EXPECT_TRUE(outcome.errorAs<DataServiceError>()) << c.name;
    }
}

TEST_F(IPOServiceDetailTest, TransportFailuresPassThrough)
{
    IPOService::Hosts h = hosts();
    // Nothing listens on a closed port, so the connection is refused before any HTTP is spoken.
    h.ipoAPI = *SourceAddress::from(u"http://127.0.0.1:%1"_s.arg(LoopbackServer::closedPort()));
    gmp.on("GET", historyPath).reply(Reply::json(fixture("gmp_detail_1810.json")));
    IPOService service(h, clock);
    const auto outcome = runTask(service.fetchDetail(listRow(1810), 3136));
    // The error keeps its transport type and is not turned into a DataServiceError, even though
    // the history could be fetched.
    const auto failure = outcome.errorAs<TransportError>();
    ASSERT_TRUE(failure) << outcome.errorText().toStdString();
    EXPECT_EQ(failure->kind(), TransportFailureKind::cannotConnectToHost);
}

TEST_F(IPOServiceDetailTest, CancellingStopsBothRequests)
{
    ipo.on("GET", detailPath).reply(Reply::stalled());
    gmp.on("GET", historyPath).reply(Reply::stalled());
    CancellationSource source;
    IPOService service(hosts(), clock);
    // Started directly and not through fetch(), which would block until the end and leave no
    // moment to cancel.
    auto task = service.fetchDetail(listRow(1810), 3136, source.token());
    // Both requests must be under way before the cancel, or there would be no open connections to
    // see dropped.
    ASSERT_TRUE(LoopbackServer::waitUntil([&] { return ipo.requests().size() == 1 && gmp.requests().size() == 1; }));
    source.cancel();
    const auto outcome = runTask(std::move(task), 10s);
    const auto failure = outcome.errorAs<TransportError>();
    ASSERT_TRUE(failure) << outcome.errorText().toStdString();
    EXPECT_EQ(failure->kind(), TransportFailureKind::cancelled);
    EXPECT_TRUE(LoopbackServer::waitUntil(
        [&] { return ipo.requests()[0].droppedByClient && gmp.requests()[0].droppedByClient; }));
}

} // namespace
