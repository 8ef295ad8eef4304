/*
 * Runs the market cap fetch against a loopback server and checks both the query that is sent and
 * how the reply is read. The fixture's fetch scripts one reply, runs the task to its end and
 * returns an outcome that holds either the caps or an error. The cases then look at the recorded
 * request, at the map of symbols to caps, at the listed count, or at the type and text of the
 * error. The last test does without the fixture, because it needs an address where nothing
 * answers.
 */
#include "records/dataserviceerror.h"
#include "results/marketcapservice.h"
#include "support/loopbackserver.h"
#include "support/taskrunner.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using Reply = LoopbackServer::Reply;

namespace {

const QString scanPath = u"/india/scan"_s;

class MarketCapFetch : public testing::Test
{
protected:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true); // the URL cache goes to a test folder
        service = std::make_unique<MarketCapService>(*SourceAddress::from(server.origin()));
    }

    // Tests that loop over cases call this repeatedly on one server and count on the newest reply
    // being the one served.
    TaskOutcome<MarketCaps> fetch(const Reply &reply)
    {
        server.on("POST", scanPath).reply(reply);
        return runTask(service->fetchNSEMarketCaps());
    }

    // Declared before the service and so destroyed after it, since members are destroyed in
    // reverse order.
    LoopbackServer server;
    std::unique_ptr<MarketCapService> service;
};

} // namespace

TEST_F(MarketCapFetch, PostsTheFixedQuery)
{
    const auto outcome = fetch(Reply::json(R"({"totalCount":1,"data":[{"s":"NSE:ABC","d":["Abc",5]}]})"));
    ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();

    // A single request brings the whole list; there is no paging beyond the range in the query.
    ASSERT_EQ(server.requests().size(), 1);
    const LoopbackServer::Request &request = server.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, scanPath);
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("User-Agent"), "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36");
    EXPECT_FALSE(request.body.contains(' ') || request.body.contains('\n')) << "compact JSON";
    // Compared as parsed objects, so the order of members and the spacing of this text do not
    // matter; the compact form is checked on the raw body above.
    const QJsonObject expected = QJsonDocument::fromJson(R"({
        "markets": ["india"],
        "filter": [{"left": "exchange", "operation": "equal", "right": "NSE"},
                   {"left": "type", "operation": "equal", "right": "stock"}],
        "columns": ["name", "market_cap_basic"],
        "range": [0, 5000],
        "sort": {"sortBy": "market_cap_basic", "sortOrder": "desc"}})")
                                     .object();
    EXPECT_EQ(QJsonDocument::fromJson(request.body).object(), expected);
}

TEST_F(MarketCapFetch, RowsBecomeCapsByTheirRules)
{
    // The key is what follows the first colon of "s", in upper case, so "NSE:A:B" gives "A:B" and
    // "NSE:" gives an empty key. Without a colon the first column serves instead: "abc2" with
    // "xyz" gives "XYZ", and the number 42 gives "42.0". A cap must be a finite number above zero,
    // or a text that reads as one without blanks, so "2.5e12" counts while " 5", "inf", 0 and true
    // drop the row.
    const auto outcome = fetch(Reply::json(R"({"data":[
        {"s":"PFX:ABC","d":["Abc Ltd",1.9e13]},
        {"s":"PFX:M_M","d":["Mahindra","2.5e12"]},
        {"s":"NSE:J_K_BANK","d":["J&K Bank",3e11]},
        {"s":"NSE:A&B","d":["given with its ampersand",8]},
        {"s":"NSE:A_B","d":["and with an underscore",9]},
        {"s":"abc2","d":["xyz",5]},
        {"d":[42,7]},
        {"d":[100000,8]},
        {"d":[0.0001,9]},
        {"s":"NSE:lower","d":["n",3]},
        {"s":"NSE:A:B","d":["n",4]},
        {"s":"NSE:LATE","d":["n",1]},
        {"s":"NSE:LATE","d":["n",2]},
        {"s":"NSE:ZERO","d":["n",0]},
        {"s":"NSE:NEG","d":["n",-5]},
        {"s":"NSE:NUL","d":["n",null]},
        {"s":"NSE:WORD","d":["n","many"]},
        {"s":"NSE:ONE","d":["n"]},
        {"s":"NSE:NOD"},
        {"s":"NSE:BOOL","d":["n",true]},
        {"s":"NSE:OBJ","d":["n",{"v":1}]},
        {"s":"NSE:INF","d":["n","inf"]},
        {"s":"NSE:MINF","d":["n","-Infinity"]},
        {"s":"NSE:NAN","d":["n","nan"]},
        {"s":"NSE:HUGE","d":["n","1e999"]},
        {"s":"NSE:BLANK","d":["n"," 5"]},
        {"d":[null,9]},
        {"d":[]},
        {"d":[true,9]},
        {"s":"nocolon"},
        {},
        {"s":"NSE:","d":["n",6]},
        {"d":["Name Only"]}
    ]})"));
    ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();

    // A key with "_" is also entered with "-", and a repeated symbol keeps its last cap, as LATE
    // does with 2. A&B stays at 8 although A_B would also yield an "&" copy with 9: a copy does
    // not displace a symbol the reply gave itself.
    const QMap<QString, double> expected{
        {u"ABC"_s, 19000000000000.0},
        {u"M_M"_s, 2.5e12},
        {u"M-M"_s, 2.5e12},
        {u"XYZ"_s, 5},
        {u"42.0"_s, 7},
        {u"LOWER"_s, 3},
        {u"A:B"_s, 4},
        {u"LATE"_s, 2},
        {u""_s, 6},
        {u"J_K_BANK"_s, 3e11},
        {u"J-K-BANK"_s, 3e11},
        {u"A&B"_s, 8},
        {u"A_B"_s, 9},
        {u"A-B"_s, 9},
        {u"100000.0"_s, 8},
        {u"0.0001"_s, 9},
    };
    // The "&" copies of keys with "_", which the count leaves out.
    const QMap<QString, double> ampersandCopies{{u"M&M"_s, 2.5e12}, {u"J&K&BANK"_s, 3e11}};
    QMap<QString, double> all = expected;
    all.insert(ampersandCopies);
    EXPECT_EQ(outcome.value().caps, all);
    // Without a total in the reply the count comes from the caps: 16 here, while the map holds 18
    // with the two "&" copies.
    EXPECT_EQ(outcome.value().listedCount, expected.size());
}

TEST_F(MarketCapFetch, ListedCountComesFromTheReplyWhenGiven)
{
    // The total stands even though the reply carries one row, so the count and the size of the map
    // may differ.
    const auto outcome = fetch(Reply::json(R"({"totalCount":2150,"data":[{"s":"NSE:A","d":["a",1]}]})"));
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.value().listedCount, 2150);
    EXPECT_EQ(outcome.value().caps.size(), 1);
}

TEST_F(MarketCapFetch, RepliesThatCannotBeRead)
{
    struct Case
    {
        const char *name;
        QByteArray body;
        // Absent or null members read as nothing given, and 2150.0 passes as a whole number. A
        // member of the wrong type fails the whole reply, even when only one row has it.
        bool readable;
    } cases[] = {
        {"empty object", "{}", true},
        {"null members", R"({"totalCount":null,"data":null})", true},
        {"whole-number count", R"({"totalCount":2150.0})", true},
        {"data is an object", R"({"data":{}})", false},
        {"count is a text", R"({"totalCount":"2150"})", false},
        {"count has a fraction", R"({"totalCount":21.5})", false},
        {"d is an object", R"({"data":[{"s":"NSE:A","d":{}}]})", false},
        {"s is a number", R"({"data":[{"s":5,"d":["a",1]}]})", false},
        {"row is a text", R"({"data":["NSE:A"]})", false},
        {"array at the top", "[]", false},
        {"not JSON", "<html>", false},
        {"empty body", "", false},
    };
    for (const Case &c : cases) {
        const auto outcome = fetch(Reply::json(c.body));
        if (c.readable) {
            ASSERT_TRUE(outcome.ok()) << c.name << ": " << outcome.errorText().toStdString();
            EXPECT_TRUE(outcome.value().caps.isEmpty()) << c.name;
        } else {
            EXPECT_TRUE(outcome.errorAs<JsonDecodeError>()) << c.name << ": " << outcome.errorText().toStdString();
        }
    }
    // With neither a total nor rows, the count falls back to the number of caps, which is zero.
    EXPECT_EQ(fetch(Reply::json("{}")).value().listedCount, 0);
}

TEST_F(MarketCapFetch, FailedStatusCarriesTheBodyAsItsLabel)
{
    struct Case
    {
        int status;
        QByteArray body;
        QString text;
    } cases[] = {
        {429, "Too many requests", u"Too many requests: access refused for now (HTTP 429). Try again in a minute."_s},
        {500, "", u"The server: HTTP 500"_s},
        {502, "bad \xff\xfe gateway", u"The server: HTTP 502"_s},
        {404, "{\"error\":\"x\"}", u"{\"error\":\"x\"}: HTTP 404"_s},
    };
    for (const Case &c : cases) {
        const auto outcome = fetch(Reply::text(c.status, c.body));
        EXPECT_EQ(outcome.errorText(), c.text) << c.status;
    }
}

TEST_F(MarketCapFetch, GzippedReplyIsRead)
{
    const auto outcome = fetch(Reply::json(R"({"data":[{"s":"NSE:A","d":["a",1]}]})").gzip());
    ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
    EXPECT_EQ(outcome.value().caps.value(u"A"_s), 1);
}

TEST(MarketCapNetwork, UnreachableScanner)
{
    // Set here again because this test does not go through the fixture's SetUp.
    QStandardPaths::setTestModeEnabled(true);
    MarketCapService service(
        *SourceAddress::from(u"http://127.0.0.1:"_s + QString::number(LoopbackServer::closedPort())));
    const auto outcome = runTask(service.fetchNSEMarketCaps());
    EXPECT_EQ(outcome.errorText(), u"Could not reach the source."_s);
}
