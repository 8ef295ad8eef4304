/*
 * Checks how one IPO detail reply becomes an IPODetail, and how the smaller IPOParser steps behave
 * when called directly on JSON, HTML or plain text. Most detail tests build a JSON record, wrap it
 * with reply() and send it through parse(), which supplies a fixed present time and, where wanted,
 * a list row or live premium to fall back on. The lot, ratio, peer, proceeds, brief and financials
 * tests mostly skip that path and feed the matching parser function. Helpers such as tierTexts()
 * and growthTexts() flatten results into strings, so one comparison covers content and order and a
 * failure prints readably. The fixtures share no mutable state, so the tests can run in any order.
 */
#include "ipo/feed/ipobrief.h"
#include "ipo/feed/ipodetailparser.h"
#include "ipo/feed/ipofinancialsparser.h"
#include "ipo/feed/ipolottiers.h"
#include "ipo/feed/ipoparser.h"
#include "records/dataserviceerror.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "support/printers.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

using Values = QList<std::optional<double>>;

// The calendar's result is dereferenced without a check, so pass only days that exist, such as
// 2026-12-01 and not 2026-02-30.
Date indiaDay(int y, int m, int d)
{
    return *Calendar::india().date(y, m, d);
}

// A fixed present, eleven hours (39,600 seconds) after indiaDay's value for 1 December 2026.
// Passing it in keeps results independent of the clock of the machine that runs the tests. It
// falls on the closing day of listRow().
const Date today = indiaDay(2026, 12, 1).adding(11 * 3600);

// Text that is not valid JSON, or whose top level is not an object, comes back as an empty object
// without an error. A typo in a test literal therefore looks like an empty record, and a test that
// expects fallbacks would still pass.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// One detail reply around the given fields.
QByteArray reply(const QJsonObject &fields)
{
    return QJsonDocument(QJsonObject{{u"msg"_s, 1}, {u"ipoData"_s, QJsonArray{fields}}}).toJson(QJsonDocument::Compact);
}

// The list row comes before the live premium here, the reverse of parseDetail(), because far more
// tests need a row than a premium. Both are optional, so parse(fields) alone shows what the record
// yields by itself.
IPODetail parse(const QJsonObject &fields, const std::optional<IPOSummary> &item = std::nullopt,
                const IPOParser::LiveGMP &gmp = {})
{
    return IPOParser::parseDetail(reply(fields), gmp, item, today);
}

// A list row with a value in every field the detail may borrow. The values differ from the
// parser's defaults and from the records in the tests: id 77 against 0, SME against mainboard, a
// price text against a dash. An expectation that meets one of them therefore proves the fallback
// was taken.
IPOSummary listRow()
{
    IPOSummary row;
    row.id = 77;
    row.name = u"Listed Name Ltd."_s;
    row.slug = u"listed-name-ipo"_s;
    row.board = IPOBoard::sme;
    row.openDate = indiaDay(2026, 11, 27);
    row.closeDate = indiaDay(2026, 12, 1);
    row.listingDate = indiaDay(2026, 12, 4);
    row.priceText = u"₹95 – ₹100"_s;
    row.listingAt = u"NSE SME"_s;
    row.nseSymbol = u"LISTED"_s;
    row.gmpText = u"₹8"_s;
    row.gmpValue = 8;
    row.gmpPercentText = u"8.00%"_s;
    row.gmpUpdatedOn = u"30-Nov-2026"_s;
    row.estimatedListingText = u"₹108 (8.00%)"_s;
    row.subscription = IPOSubscription{.total = 3.5};
    row.deriveSearchKeys();
    return row;
}

// Writes each tier as label|lots|shares|amount, with -1 for a missing count, so a tier with
// neither count reads "B-HNI (Min)|-1|-1|₹2,00,100". The list keeps the parser's order, which the
// comparisons check too.
QStringList tierTexts(const QList<IPOLotTier> &tiers)
{
    QStringList out;
    for (const auto &t : tiers)
        out << t.label + u'|' + QString::number(t.lots.value_or(-1)) + u'|' + QString::number(t.shares.value_or(-1))
                   + u'|' + t.amountText;
    return out;
}

// The table is left open on purpose: callers append their rows and then the closing table tag.
// Rows need four cells to match this header.
const char *lotHeader = "<table><tr><th>Application</th><th>Lots</th><th>Shares</th><th>Amount</th></tr>";

// --- Reply shape -------------------------------------------------------------

TEST(DetailReply, ShapesThatFail)
{
    // Text that is no JSON at all raises a different exception type from the cases below, so it is
    // asserted separately.
    EXPECT_THROW(IPOParser::parseDetail("<html>", {}, std::nullopt, today), JsonDecodeError);

    // A top-level array is a decode error, while an object without a usable first record gives the
    // plain message. In the fifth case the first element is the number 1, and the valid object
    // after it is not tried.
    const std::pair<const char *, DataServiceError> cases[] = {
        {R"([{"id":1}])", DataServiceError::decode(u"IPO detail"_s)},
        {R"({"msg":1,"ipoData":[]})", DataServiceError::message(u"No details for this IPO yet"_s)},
        {R"({"msg":1})", DataServiceError::message(u"No details for this IPO yet"_s)},
        {R"({"ipoData":{"id":1}})", DataServiceError::message(u"No details for this IPO yet"_s)},
        {R"({"ipoData":[1,{"id":1}]})", DataServiceError::message(u"No details for this IPO yet"_s)},
        {R"({"ipoData":null})", DataServiceError::message(u"No details for this IPO yet"_s)},
    };
    for (const auto &[json, want] : cases) {
        try {
            IPOParser::parseDetail(QByteArray(json), {}, std::nullopt, today);
            // Reached only when nothing was thrown. ADD_FAILURE records the failure without
            // leaving the test, so the remaining shapes are still checked.
            ADD_FAILURE() << json << " parsed";
        } catch (const DataServiceError &e) {
            EXPECT_EQ(e, want) << json;
        }
    }
}

TEST(DetailReply, EmptyDetailReadsAsPlainMessage)
{
    try {
        IPOParser::parseDetail(R"({"msg":1,"ipoData":[]})", {}, std::nullopt, today);
        // Without this the test would pass if parseDetail() returned normally, since the only
        // expectation sits in the handler.
        FAIL();
    } catch (...) {
        // Compares the text that describeError() makes from the exception, where the test above
        // compares the exception itself. The wording must arrive without any prefix.
        EXPECT_EQ(describeError(std::current_exception()), u"No details for this IPO yet"_s);
    }
}

// The reply here also carries no "msg" key, so its absence must not stop a record from being read.
TEST(DetailReply, OnlyTheFirstRecordCounts)
{
    const auto d = IPOParser::parseDetail(R"({"ipoData":[{"company_name":"First"},{"company_name":"Second"}]})", {},
                                          std::nullopt, today);
    EXPECT_EQ(d.name, u"First"_s);
}

// With neither a record field nor a list row to draw on, display texts become a dash or a fixed
// sentence, while optional values stay unset. That difference lets a caller print the texts
// directly but test the optional ones first.
TEST(DetailReply, EmptyRecordFallsBackEverywhere)
{
    const auto d = parse(QJsonObject{});
    EXPECT_EQ(d.id, 0);
    EXPECT_EQ(d.name, u"IPO"_s);
    EXPECT_EQ(d.slug, u""_s);
    EXPECT_EQ(d.board, IPOBoard::mainboard);
    for (const QString &text :
         {d.openDateText, d.closeDateText, d.listingDateText, d.allotmentDateText, d.refundDateText, d.priceBandText,
          d.faceValueText, d.issueSizeText, d.marketCapText, d.listingAt})
        EXPECT_EQ(text, u"—"_s);
    EXPECT_EQ(d.companyBrief, u"No company brief available."_s);
    EXPECT_EQ(d.gmpNote, u"Live grey-market premium (InvestorGain) — unofficial, not from NSE/SEBI."_s);
    EXPECT_FALSE(d.gmpText);
    EXPECT_FALSE(d.links);
    EXPECT_FALSE(d.allotmentURL);
    EXPECT_FALSE(d.leadManagers);
    // The optionals are joined with ||, so a single one being set fails the line, though the
    // message will not say which.
    EXPECT_FALSE(d.financials || d.ratios || d.peers || d.proceeds || d.ratiosAsOf);
    EXPECT_TRUE(d.lotTiers.isEmpty());
    EXPECT_FALSE(d.lotSize || d.minApplicationShares);
}

// --- Fields -----------------------------------------------------------------

TEST(DetailFields, IdentityFallsBackToTheListRow)
{
    // The id is tried from the record, then the row, then becomes 0; the name ends in "IPO".
    // Grouping commas are dropped ("3,136" gives 3136) and fractions are cut (31.9 gives 31). 1e30
    // does not fit a qint64, so it counts as missing and yields 77 with a row or 0 without. A name
    // that is an object, or the word "null" between blanks, counts as missing too.
    const auto row = listRow();
    struct Case
    {
        const char *name;
        const char *json;
        std::optional<IPOSummary> item;
        qint64 id;
        QString companyName;
    };
    const Case cases[] = {
        {"own id", R"({"id":3136,"company_name":"Own Ltd."})", row, 3136, u"Own Ltd."_s},
        {"id as text", R"({"id":"3,136"})", row, 3136, row.name},
        {"fraction cut", R"({"id":31.9})", std::nullopt, 31, u"IPO"_s},
        {"1e30 → list id", R"({"id":"1e30"})", row, 77, row.name},
        {"1e30 → 0", R"({"id":"1e30"})", std::nullopt, 0, u"IPO"_s},
        {"name of the wrong kind", R"({"company_name":{"a":1}})", row, 77, row.name},
        {"name \"null\"", R"({"company_name":" null "})", std::nullopt, 0, u"IPO"_s},
    };
    for (const auto &c : cases) {
        const auto d = parse(object(c.json), c.item);
        EXPECT_EQ(d.id, c.id) << c.name;
        EXPECT_EQ(d.name, c.companyName) << c.name;
    }
}

// Unlike the other identity fields, the board takes nothing from the list row: an empty record
// with an SME row still gives mainboard. The match finds "sme" inside a longer text and ignores
// case.
TEST(DetailFields, BoardComesFromTheIssueCategoryOnly)
{
    const auto row = listRow(); // an SME row
    EXPECT_EQ(parse(object(R"({"issue_category":"SME"})")).board, IPOBoard::sme);
    EXPECT_EQ(parse(object(R"({"issue_category":"BSE sme"})")).board, IPOBoard::sme);
    EXPECT_EQ(parse(object(R"({"issue_category":"Mainline"})"), row).board, IPOBoard::mainboard);
    EXPECT_EQ(parse(QJsonObject{}, row).board, IPOBoard::mainboard);
}

TEST(DetailFields, PriceBand)
{
    const auto row = listRow();
    struct Case
    {
        const char *json;
        std::optional<IPOSummary> item;
        QString want;
    };
    // A positive final price wins over the band, while a final price of 0 is passed over. Equal
    // ends collapse even when written differently, as "172" and "172.00". Paise appear only when
    // there are any, so 10.5 prints as 10.50 but 180.00 as 180. With one end missing or infinite
    // no band is built, and the row's text or a dash is used.
    const Case cases[] = {
        {R"({"issue_price_final":0,"issue_price_lower":163,"issue_price_upper":172})", std::nullopt, u"₹163 – ₹172"_s},
        {R"({"issue_price_final":"180.00","issue_price_lower":163,"issue_price_upper":172})", std::nullopt, u"₹180"_s},
        {R"({"issue_price_lower":"172","issue_price_upper":"172.00"})", std::nullopt, u"₹172"_s},
        {R"({"issue_price_lower":"10.5","issue_price_upper":"11.25"})", std::nullopt, u"₹10.50 – ₹11.25"_s},
        {R"({"issue_price_lower":163})", row, row.priceText},
        {R"({"issue_price_lower":163})", std::nullopt, u"—"_s},
        {R"({"issue_price_upper":"inf"})", std::nullopt, u"—"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parse(object(c.json), c.item).priceBandText, c.want) << c.json;
}

TEST(DetailFields, FaceValueAndIssueSizes)
{
    EXPECT_EQ(parse(object(R"({"face_value":10})")).faceValueText, u"₹10"_s);
    EXPECT_EQ(parse(object(R"({"face_value":"2.5"})")).faceValueText, u"₹2.50"_s);
    // Zero is kept as a face value, whereas the price and issue size fields treat 0 as not given.
    EXPECT_EQ(parse(object(R"({"face_value":0})")).faceValueText, u"₹0"_s);

    // Amounts arrive in rupees and are shown in crore, that is divided by 10,000,000: 540,000,000
    // gives 54.00 and 1,251,200,000 gives 125.12. The total of 0 makes the parser try the second
    // key. For the offer for sale both keys are unusable, one negative and one not a number, so
    // the value stays unset.
    const auto d = parse(object(R"({"ttl_issue_size_in_amt":0,"issue_size_in_amt":"540000000",
        "ttl_issue_size_fresh_in_amt":"1,251,200,000","ttl_issue_size_ofs_in_amt":-5,"issue_size_ofs_in_amt":"x"})"));
    EXPECT_EQ(d.issueSizeText, u"₹54.00 Cr"_s);
    EXPECT_EQ(d.freshIssueText, u"₹125.12 Cr"_s);
    EXPECT_EQ(d.offerForSaleText, std::nullopt);
}

TEST(DetailFields, MarketCap)
{
    // 100 × 125,000,000 shares is 12,500,000,000 rupees, or 1,250 crore. The feed's own market_cap
    // is already in crore, so "500" is not divided again. It is the second choice, used when price
    // times shares gives nothing.
    EXPECT_EQ(parse(object(R"({"issue_price_upper":100,"total_shareholding_post_issue":125000000})")).marketCapText,
              u"₹1,250.00 Cr"_s);
    EXPECT_EQ(parse(object(R"({"issue_price_upper":0,"market_cap":"500"})")).marketCapText, u"₹500.00 Cr"_s);
    // Figures whose product overflows give no market cap rather than an infinite one.
    EXPECT_EQ(parse(object(R"({"issue_price_upper":"1e300","total_shareholding_post_issue":"1e300"})")).marketCapText,
              u"—"_s);
    // The overflow counts as a missing product, so the feed's own figure still gets its turn.
    EXPECT_EQ(parse(object(R"({"issue_price_upper":"1e300","total_shareholding_post_issue":"1e300",
        "market_cap":"12"})"))
                  .marketCapText,
              u"₹12.00 Cr"_s);
}

TEST(DetailFields, DatesFallBackToTheListRow)
{
    const auto row = listRow();
    // Each date comes in two forms, a value and a display text. Both must follow the same
    // fallback, or the text could name another day than the value.
    const auto withRow = parse(QJsonObject{}, row);
    EXPECT_EQ(withRow.openDate, row.openDate);
    EXPECT_EQ(withRow.openDateText, u"Fri, 27 Nov 2026"_s);
    EXPECT_EQ(withRow.closeDateText, u"Tue, 1 Dec 2026"_s);
    EXPECT_EQ(withRow.listingDateText, u"Fri, 4 Dec 2026"_s);
    EXPECT_EQ(withRow.allotmentDate, std::nullopt); // no list fallback for allotment
    EXPECT_EQ(withRow.allotmentDateText, u"—"_s);

    // Covers the accepted spellings in one record. The timetable's opening day beats the 1
    // November in issue_open_date, and the closing day comes from its second key. The allotment
    // day is read after its tags are stripped. The refund field holds no day, so its trimmed text
    // is shown as it stands.
    const auto own = parse(object(R"({"timetable_issue_open_date":"Tue, Dec 1, 2026","issue_open_date":"2026-11-01",
        "issue_close_date":"December 3, 2026","timetable_boa_dt":"<b>04-Dec-2026</b>",
        "timetable_refunds_dt":"  To be announced ","timetable_listing_dt":"soon"})"),
                           row);
    EXPECT_EQ(own.openDate, indiaDay(2026, 12, 1));
    EXPECT_EQ(own.openDateText, u"Tue, 1 Dec 2026"_s);
    EXPECT_EQ(own.closeDate, indiaDay(2026, 12, 3));
    EXPECT_EQ(own.allotmentDate, indiaDay(2026, 12, 4));
    EXPECT_EQ(own.allotmentDateText, u"Fri, 4 Dec 2026"_s);
    EXPECT_EQ(own.refundDateText, u"To be announced"_s);
    // An unreadable listing text falls back to the row's date, not to the raw text.
    EXPECT_EQ(own.listingDate, row.listingDate);
    EXPECT_EQ(own.listingDateText, u"Fri, 4 Dec 2026"_s);

    // The second key is read only when the first gives no text.
    const auto unreadable = parse(object(R"({"timetable_issue_open_date":"sometime","issue_open_date":"2026-12-01"})"));
    // No row is passed here, so the raw text is kept for display while the date stays unset. With
    // a row, as for the listing day above, the row's date would win.
    EXPECT_EQ(unreadable.openDate, std::nullopt);
    EXPECT_EQ(unreadable.openDateText, u"sometime"_s);
}

// Premium, percent, time and estimated price describe one quote, so they must come from the same
// source. Filling gaps from the row would pair the live ₹1.25 with the row's 8.00%, which belongs
// to ₹8.
TEST(DetailFields, PremiumComesWhollyFromOneSource)
{
    const auto row = listRow();
    EXPECT_EQ(parse(QJsonObject{}).gmpText, std::nullopt);

    const auto fromRow = parse(QJsonObject{}, row);
    EXPECT_EQ(fromRow.gmpText, row.gmpText);
    EXPECT_EQ(fromRow.gmpValue, row.gmpValue);
    EXPECT_EQ(fromRow.gmpPercentText, row.gmpPercentText);
    EXPECT_EQ(fromRow.gmpUpdatedOn, row.gmpUpdatedOn);
    EXPECT_EQ(fromRow.estimatedListingText, row.estimatedListingText);
    EXPECT_EQ(fromRow.subscription, row.subscription);

    IPOParser::LiveGMP live;
    // The two nullopt entries are the percent and the estimated listing price. They are left unset
    // so that the checks below can tell whether the row's values leak in.
    live.latest = IPOParser::GMPHit{u"₹1.25"_s, 1.25, std::nullopt, u"01-Dec-2026 10:41"_s, std::nullopt, 1810};
    live.history = {IPOGMPDay{.date = u"01 Dec"_s, .gmp = 1.25, .gmpText = u"₹1.25"_s, .isLatest = true}};
    const auto fromLive = parse(QJsonObject{}, row, live);
    EXPECT_EQ(fromLive.gmpText, u"₹1.25"_s);
    EXPECT_EQ(fromLive.gmpValue, 1.25);
    EXPECT_EQ(fromLive.gmpPercentText, std::nullopt); // not the row's
    EXPECT_EQ(fromLive.gmpUpdatedOn, u"01-Dec-2026 10:41"_s);
    EXPECT_EQ(fromLive.estimatedListingText, std::nullopt);
    EXPECT_EQ(fromLive.gmpHistory, live.history);
}

TEST(DetailFields, ListingAtSymbolAndSlug)
{
    const auto row = listRow();
    const auto d = parse(QJsonObject{}, row);
    EXPECT_EQ(d.listingAt, row.listingAt);
    EXPECT_EQ(d.nseSymbol, row.nseSymbol);
    EXPECT_EQ(d.slug, row.slug);
    // The record's own exchange text wins over the row's. A symbol sent as a number is still
    // accepted and turned into text, as the next check shows.
    EXPECT_EQ(parse(object(R"({"ipo_listing_at":"BSE, NSE","nse_symbol":12})"), row).listingAt, u"BSE, NSE"_s);
    EXPECT_EQ(parse(object(R"({"nse_symbol":12})"), row).nseSymbol, u"12"_s);
}

TEST(DetailFields, CompanyBrief)
{
    // The brief is the first block that holds any text, so empty paragraphs are passed over and
    // later ones ignored. Tags go and entities are decoded; a line break and a non-breaking space
    // each become a plain blank, which keeps "Sons" and "Ltd." apart.
    const std::pair<const char *, QString> cases[] = {
        {R"({"company_desc":""})", u"No company brief available."_s},
        {R"({"company_desc":"<p> </p><div><br></div>"})", u"No company brief available."_s},
        {R"({"company_desc":"<div>Opening text.</div><p>Second paragraph.</p>"})", u"Opening text."_s},
        {R"({"company_desc":"<p>Tata&nbsp;&amp; Sons<br/>Ltd.</p>"})", u"Tata & Sons Ltd."_s},
    };
    for (const auto &[json, want] : cases)
        EXPECT_EQ(parse(object(json)).companyBrief, want) << json;
}

TEST(DetailFields, LeadManagers)
{
    // Entries without a name are skipped, a numeric name becomes text, and repeated names are kept
    // in order.
    EXPECT_EQ(parse(object(R"({"ipoLeadManagersList":[{"comp_name":"A Ltd."},{"comp_name":null},{"x":1},
        {"comp_name":"A Ltd."},{"comp_name":7}]})"))
                  .leadManagers,
              (QList<QString>{u"A Ltd."_s, u"A Ltd."_s, u"7"_s}));
    // One element that is not an object discards the whole list, even though the entry before it
    // is usable. A non-array and an empty array give no list either, so callers don't meet an
    // empty one.
    EXPECT_EQ(parse(object(R"({"ipoLeadManagersList":[{"comp_name":"A"},"B"]})")).leadManagers, std::nullopt);
    EXPECT_EQ(parse(object(R"({"ipoLeadManagersList":{"comp_name":"A"}})")).leadManagers, std::nullopt);
    EXPECT_EQ(parse(object(R"({"ipoLeadManagersList":[]})")).leadManagers, std::nullopt);
}

TEST(DetailFields, RatiosAsOf)
{
    // Only a text starting with a full year-month-day date is accepted, and a time after it is
    // ignored. Day-first, shortened and numeric forms give nothing rather than a wrongly read day.
    const std::pair<const char *, std::optional<QString>> cases[] = {
        {R"({"kpi_as_of_date":"2026-03-31"})", u"31 Mar 2026"_s},
        {R"({"kpi_as_of_date":"2026-03-31T00:00:00"})", u"31 Mar 2026"_s},
        {R"({"kpi_as_of_date":"31-03-2026"})", std::nullopt},
        {R"({"kpi_as_of_date":"2026-3"})", std::nullopt},
        {R"({"kpi_as_of_date":20260331})", std::nullopt},
    };
    for (const auto &[json, want] : cases)
        EXPECT_EQ(parse(object(json)).ratiosAsOf, want) << json;
}

// --- Links ----------------------------------------------------------------

QStringList titles(const std::optional<QList<IPOLink>> &links)
{
    // A missing list and an empty list both come out empty, so tests that care about the
    // difference must look at the optional itself.
    QStringList out;
    for (const auto &l : links.value_or(QList<IPOLink>()))
        out << l.title;
    return out;
}

TEST(DetailLinks, OnlyWebAddressesFromTheFeedAreKept)
{
    // The j in the raw string's delimiter is needed: the text contains a closing bracket followed
    // by a quote, which would end a plain raw string early. The record mixes refused values (a
    // script, a file path, an address without a scheme) with two accepted ones, one of them with
    // an upper-case scheme and blanks around it.
    const auto d = parse(object(R"j({"id":5,"urlrewrite_folder_name":"acme-ipo",
        "prospectus_rhp":"javascript:alert(1)","prospectus_drhp":" HTTPS://docs.example/drhp.pdf ",
        "website":"www.acme.example","ipo_allotment_url":"file:///etc/passwd","reg_website":"https://rta.example/status"})j"));
    EXPECT_EQ(titles(d.links), (QStringList{u"DRHP"_s, u"Source page"_s}));
    EXPECT_EQ(d.links->first().url.toUrl().host(), u"docs.example"_s);
    // ipo_allotment_url is tried first but is a file address, so the registrar's site is taken
    // instead.
    ASSERT_TRUE(d.allotmentURL);
    EXPECT_EQ(d.allotmentURL->text, u"https://rta.example/status"_s);
    const QUrl source = d.links->last().url.toUrl();
    // The source page is built from the slug and the id, not read from the feed, and comes last in
    // the list. Only scheme and path are checked, because the host can be configured.
    EXPECT_EQ(source.scheme(), u"https"_s);
    EXPECT_EQ(source.path(), u"/ipo/acme-ipo/5/"_s);
}

TEST(DetailLinks, AllotmentFallsBackToTheSitesOwnPage)
{
    // Both feed candidates fail, one empty and one with the ftp scheme, so the address is built
    // from slug and id.
    const auto d = parse(object(R"({"id":2978,"urlrewrite_folder_name":"kanak-ipo","ipo_allotment_url":"",
        "reg_website":"ftp://rta.example/"})"));
    ASSERT_TRUE(d.allotmentURL);
    const QUrl url = d.allotmentURL->toUrl();
    EXPECT_EQ(url.scheme(), u"https"_s);
    EXPECT_FALSE(url.host().isEmpty());
    EXPECT_EQ(url.path(), u"/ipo_allotment_status/kanak-ipo/2978/"_s);

    // Both of the site's own pages are on its configured web host.
    const auto elsewhere =
        IPOParser::parseDetail(reply(object(R"({"id":2978,"urlrewrite_folder_name":"kanak-ipo"})")), {}, std::nullopt,
                               today, *SourceAddress::from(u"https://ipos.mirror.example"_s));
    ASSERT_TRUE(elsewhere.allotmentURL && elsewhere.links);
    EXPECT_EQ(elsewhere.allotmentURL->text, u"https://ipos.mirror.example/ipo_allotment_status/kanak-ipo/2978/"_s);
    EXPECT_EQ(elsewhere.links->last().url.text, u"https://ipos.mirror.example/ipo/kanak-ipo/2978/"_s);

    // Without a slug or an id there is no page of ours to offer.
    EXPECT_FALSE(parse(object(R"({"id":2978})")).allotmentURL);
    EXPECT_FALSE(parse(object(R"({"urlrewrite_folder_name":"kanak-ipo"})")).allotmentURL);
    // 1e30 is too large for an id and there is no row, so the id ends as 0 and counts as absent.
    // With no source page and no prospectus the list itself is unset.
    EXPECT_FALSE(parse(object(R"({"id":"1e30","urlrewrite_folder_name":"kanak-ipo"})")).links);
}

// --- Lot tiers --------------------------------------------------------------

TEST(LotTiers, FromTheTable)
{
    struct Case
    {
        const char *name;
        QByteArray rows;
        QStringList want;
    };
    // Of two rows with the same label the first is kept, and the long individual label is
    // shortened. Counts lose commas and fractions: "1,4" gives 14 and "1,218.9" gives 1218, while
    // 1e30 and NaN give none. A row needs a label and at least four cells; a fifth is ignored, and
    // an empty amount becomes a dash.
    const Case cases[] = {
        {"individual label and duplicate",
         "<tr><td>Individual investors (IND)</td><td>1</td><td>75</td><td>&#8377;14,925</td></tr>"
         "<tr><td>Individual investors (IND)</td><td>2</td><td>150</td><td>&#8377;29,850</td></tr>",
         {u"Individual|1|75|₹14,925"_s}},
        {"nonsense counts",
         "<tr><td>Retail (Min)</td><td>1e30</td><td>NaN</td><td>₹1</td></tr>",
         {u"Retail (Min)|-1|-1|₹1"_s}},
        {"short, empty and extra cells",
         "<tr><td>Short</td><td>1</td><td>2</td></tr><tr><td></td><td>1</td><td>2</td><td>₹3</td></tr>"
         "<tr><td>S-HNI (Min)</td><td>1,4</td><td>1,218.9</td><td></td><td>extra</td></tr>",
         {u"S-HNI (Min)|14|1218|—"_s}},
    };
    for (const auto &c : cases) {
        const QString html = QString::fromUtf8(lotHeader + c.rows + "</table>");
        EXPECT_EQ(tierTexts(IPOParser::lotTiersFromTable(html)), c.want) << c.name;
    }
    EXPECT_TRUE(IPOParser::lotTiersFromTable(std::nullopt).isEmpty());
    EXPECT_TRUE(IPOParser::lotTiersFromTable(u"<p>no table</p>"_s).isEmpty());
}

// Follows the path a real reply takes: tiers come from the table if it has usable rows, otherwise
// from the separate count, share and price fields. Missing amounts are worked out as shares ×
// price.
TEST(LotTiers, ThroughTheDetail)
{
    struct Case
    {
        const char *name;
        QJsonObject fields;
        std::optional<qint64> lotSize;
        // Set only when the minimum differs from one lot. 1600 shares against a lot of 800 sets
        // it; a minimum of 87 that also had to serve as the lot size does not.
        std::optional<qint64> minApplication;
        QStringList tiers;
    };
    // Worked amounts, with Indian digit grouping: 75 × 199 = 14,925; 1600 × 180 = 2,88,000 for
    // 1600 / 800 = 2 lots; 1218 × 172 = 2,09,496; 3 × 10.5 = 31.5, rounded to 32. An upper price
    // of 0 blocks the amount although a final price exists, while an absent upper price lets the
    // final one through. 1000 × 1e306 exceeds the range of a double, so only a dash remains.
    const Case cases[] = {
        {"header-only table falls back to the fields",
         QJsonObject{{u"lotTableHtml"_s, QString(QString::fromUtf8(lotHeader) + u"</table>"_s)},
                     {u"market_lot_size"_s, 75},
                     {u"issue_price_upper"_s, 199}},
         75,
         std::nullopt,
         {u"Minimum|1|75|₹14,925"_s}},
        {"minimum of two lots",
         object(R"({"minimum_order_quantity":"1,600","market_lot_size":800,
            "issue_price_final":180})"),
         800,
         1600,
         {u"Minimum|2|1600|₹2,88,000"_s}},
        {"lot size 1e30 gives none, with no second try",
         object(R"({"market_lot_size":"1e30",
            "minimum_order_quantity":1600})"),
         std::nullopt,
         std::nullopt,
         {u"Minimum|-1|1600|—"_s}},
        {"lot size from the minimum quantity",
         object(R"({"minimum_order_quantity":87})"),
         87,
         std::nullopt,
         {u"Minimum|1|87|—"_s}},
        {"upper price 0 leaves a dash",
         object(R"({"market_lot_size":50,"issue_price_upper":0,
            "issue_price_final":120})"),
         50,
         std::nullopt,
         {u"Minimum|1|50|—"_s}},
        {"price texts win and are stripped",
         object(R"({"market_lot_size":87,"issue_price_upper":172,
            "ilot_price_minimum":"<b>&#8377;14,964</b>","ilot_count_s_hni_min":14,"ilot_size_shares_s_hni_min":1218,
            "ilot_count_b_hni":"67","ilot_size_shares_b_hni":"5,829","ilot_price_b_hni":"&#8377;10,02,588"})"),
         87,
         std::nullopt,
         {u"Minimum|1|87|₹14,964"_s, u"S-HNI (Min)|14|1218|₹2,09,496"_s, u"B-HNI (Min)|67|5829|₹10,02,588"_s}},
        {"amounts round half away from zero",
         object(R"({"market_lot_size":3,"issue_price_upper":10.5})"),
         3,
         std::nullopt,
         {u"Minimum|1|3|₹32"_s}},
        {"a high-net-worth tier with only a price",
         object(R"({"ilot_price_b_hni":"₹2,00,100"})"),
         std::nullopt,
         std::nullopt,
         {u"B-HNI (Min)|-1|-1|₹2,00,100"_s}},
        {"an amount that overflows is no amount",
         object(R"({"market_lot_size":1000,"issue_price_upper":"1e306"})"),
         1000,
         std::nullopt,
         {u"Minimum|1|1000|—"_s}},
        {"nothing at all", object(R"({"issue_price_upper":100})"), std::nullopt, std::nullopt, {}},
    };
    for (const auto &c : cases) {
        // No list row is passed, so sizes and amounts can come only from the record's own fields.
        const auto d = parse(c.fields);
        EXPECT_EQ(d.lotSize, c.lotSize) << c.name;
        EXPECT_EQ(d.minApplicationShares, c.minApplication) << c.name;
        EXPECT_EQ(tierTexts(d.lotTiers), c.tiers) << c.name;
    }
}

// --- Brief --------------------------------------------------------------------

QString brief(const QString &text, qsizetype limit)
{
    return IPOParser::brief(text, limit);
}

// Words without full stops, long enough to push any text past the limit.
QString filler(int words = 80)
{
    QString out;
    // Each turn adds six characters, so the default of 80 words gives 480, well over the limit of
    // 320. The words are lower-case, so a full stop placed before them does not count as a
    // sentence end.
    for (int i = 0; i < words; ++i)
        out += u" lorem"_s;
    return out;
}

TEST(Brief, ShortTextIsOnlyTrimmed)
{
    EXPECT_EQ(brief(u"  \n Short text. Really!  \n"_s, 320), u"Short text. Really!"_s);
    // Exactly 320 characters still fit: no cut and no ellipsis.
    const QString exactly(320, u'x');
    EXPECT_EQ(brief(exactly, 320), exactly);
}

TEST(Brief, AbbreviationsAndInitialsAreNotSentenceEnds)
{
    const QString first = u"This company has been trading for many years now."_s; // full stop at 48
    // Every tail holds a stop that must be rejected, so the cut falls back to the one at 48. The
    // first seven stops follow an abbreviation or initial although a capital comes next. The
    // others lack part of the pattern of a full stop, an ordinary blank and an upper-case letter:
    // a digit, an exclamation mark, a non-breaking space, no blank, or a lower-case letter.
    const QString tails[] = {
        u"It was founded by Acme Ltd. Widgets then followed"_s,
        u"It was founded by Acme Pvt. Widgets then followed"_s,
        u"It paid Rs. Hundred for it"_s,
        u"It was founded by M/s. Acme and others"_s,
        u"It sells to the U.S. Europe and Asia"_s,
        u"It was founded by J. Smith and others"_s,
        u"It was founded by Mr. Smith and others"_s,
        u"Its revenue grew 3.5 times in a year"_s,
        u"It grew. 2026 was its best year"_s,
        u"It grew! Then it grew again"_s,
        u"It grew.\u00A0Then it grew again"_s,
        u"It grew.Then it grew again"_s,
        u"It grew. then it grew again"_s,
    };
    for (const QString &tail : tails)
        EXPECT_EQ(brief(first + u' ' + tail + filler(), 320), first) << tail.toStdString();
}

TEST(Brief, CutsAfterTheLastSentenceEndBeforeTheLimit)
{
    const QString first = u"This company has been trading for many years now."_s;
    const QString second = u"It sells to Europe."_s;
    // Two sentence ends lie before the limit, and the later one wins. A sentence end gets no
    // ellipsis, because nothing is broken off mid-sentence.
    EXPECT_EQ(brief(first + u' ' + second + u" Later text" + filler(), 320), first + u' ' + second);
    // An upper-case letter written as a base letter and a combining accent counts.
    EXPECT_EQ(brief(first + u" E\u0301tienne runs it" + filler(), 320), first);
}

TEST(Brief, SentenceEndPositions)
{
    // A full stop at position p: p characters, then ".", then more text.
    const auto textWithStopAt = [](qsizetype p) -> QString {
        // "Next" supplies the blank and capital that make the stop count, and the 400 letters
        // after it push the text past the limit without offering another blank.
        return QString(p, u'a') + u". Next" + QString(400, u'b');
    };
    // The stop must lie at position 40 or later…
    EXPECT_EQ(brief(textWithStopAt(40), 320), QString(40, u'a') + u'.');
    // A stop at 39 is one too early, so the search goes on to blanks. The only one, at 40, lies
    // before half the limit, which leaves a cut inside the word.
    EXPECT_TRUE(brief(textWithStopAt(39), 320).endsWith(u"…"));
    // …and before the limit.
    EXPECT_EQ(brief(textWithStopAt(319), 320), QString(319, u'a') + u'.');
    EXPECT_TRUE(brief(textWithStopAt(320), 320).endsWith(u"…"));
}

TEST(Brief, CutsAtABlankWhenNoSentenceFits)
{
    // The only sentence end lies at position 30; the last blank before 320 is at 318.
    QString text = u"A short first sentence is here. Then "_s;
    while (text.size() < 318)
        text += u'y';
    text += u' ' + QString(30, u'z');
    // Guards the fixture: if the opening words change length, this fails instead of the
    // expectation below testing another position.
    ASSERT_EQ(text.indexOf(u' ', 300), 318);
    // The blank itself is dropped, so the ellipsis follows the last whole word directly.
    EXPECT_EQ(brief(text, 320), text.left(318) + u"…");
}

TEST(Brief, CutsInsideAWordWhenTheLastBlankIsTooEarly)
{
    // With no blank the text is cut at the limit and the ellipsis comes on top, giving 321
    // characters. In the next check the blank at 3 would leave hardly any text, so it is ignored;
    // 160, half of 320, is the earliest that counts.
    EXPECT_EQ(brief(QString(400, u'x'), 320), QString(320, u'x') + u"…");
    const QString early = u"abc "_s + QString(400, u'y');
    EXPECT_EQ(brief(early, 320), early.left(320) + u"…");
    // A blank at exactly half the limit is used.
    const QString half = QString(160, u'a') + u' ' + QString(400, u'b');
    EXPECT_EQ(brief(half, 320), QString(160, u'a') + u"…");
}

TEST(Brief, CountsUserPerceivedCharacters)
{
    // 300 of these are 600 code units but only 300 characters, so the text fits. With 400 the cut
    // comes after 320 characters, which is 640 code units. Counting code units would cut too early
    // and could part a letter from its accent.
    const QString accented = u"e\u0301"_s; // one character, two code units
    QString shortText;
    for (int i = 0; i < 300; ++i)
        shortText += accented;
    EXPECT_EQ(brief(shortText, 320), shortText);

    QString longText = shortText;
    for (int i = 0; i < 100; ++i)
        longText += accented;
    EXPECT_EQ(brief(longText, 320), longText.left(640) + u"…");

    // One flag is two code points and four UTF-16 units, so 320 flags take 1280 units. A cut at
    // any other multiple could leave half a flag.
    const QString flag = u"🇮🇳"_s;
    QString flags;
    for (int i = 0; i < 330; ++i)
        flags += flag;
    EXPECT_EQ(brief(flags, 320), flags.left(320 * flag.size()) + u"…");
}

// --- Ratios, peers, proceeds ---------------------------------------------------

QList<std::pair<QString, QString>> metricTexts(const std::optional<QList<IPOMetric>> &metrics)
{
    // Puts a hint in square brackets after the value. No list and an empty list look the same
    // here, so absence needs its own check.
    QList<std::pair<QString, QString>> out;
    for (const auto &m : metrics.value_or(QList<IPOMetric>()))
        out.append({m.label, m.value + (m.hint ? u" [" + *m.hint + u']' : QString())});
    return out;
}

TEST(Ratios, OrderPairsAndHints)
{
    using M = QList<std::pair<QString, QString>>;
    struct Case
    {
        const char *json;
        M want;
    };
    // RoNW is shown only when there is no ROE. A before and after pair becomes one entry with a
    // hint, shrinks to one value when both are equal, and shows the side that exists when the
    // other is missing. The long case fixes the display order and the signs around the values.
    // Empty and null fields are left out.
    const Case cases[] = {
        {R"({"kpi_ronw":"12%"})", M{{u"RoNW"_s, u"12%"_s}}},
        {R"({"kpi_ronw":"12%","kpi_roe":"13%"})", M{{u"ROE"_s, u"13%"_s}}},
        {R"({"promoter_shareholding_pre_issue":"81.11%","promoter_shareholding_post_issue":"60.01%"})",
         M{{u"Promoter holding"_s, u"81.11% → 60.01% [before → after the issue]"_s}}},
        {R"({"promoter_shareholding_pre_issue":"100%","promoter_shareholding_post_issue":"100%"})",
         M{{u"Promoter holding"_s, u"100%"_s}}},
        {R"({"post_pe_ratio":"19.18","kpi_eps":"9.77"})", M{{u"P/E"_s, u"19.18×"_s}, {u"EPS"_s, u"₹9.77"_s}}},
        {R"({"nav":"46.57","price_to_book_value":"3.69","kpi_ebitda":"26.93%","kpi_pat_margin":"16.89%",
            "kpi_debt_equity":"0.85","kpi_roce":"19.2%","kpi_eps":"9.77","kpi_eps_post":"8.97","pe_ratio":"17.6",
            "post_pe_ratio":"19.18"})",
         M{{u"P/E"_s, u"17.6× → 19.18× [before → after the issue]"_s},
           {u"EPS"_s, u"₹9.77 → ₹8.97 [before → after the issue]"_s},
           {u"ROCE"_s, u"19.2%"_s},
           {u"Debt / equity"_s, u"0.85"_s},
           {u"PAT margin"_s, u"16.89%"_s},
           {u"EBITDA margin"_s, u"26.93%"_s},
           {u"Price / book"_s, u"3.69"_s},
           {u"NAV"_s, u"₹46.57"_s}}},
        {R"({"pe_ratio":"","kpi_roe":null})", M{}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(metricTexts(IPOParser::ratios(object(c.json))), c.want) << c.json;
    EXPECT_FALSE(IPOParser::ratios(QJsonObject{}));
}

TEST(Peers, TableAndNote)
{
    // A peer row needs a name and exactly as many cells as the header, here three. The row without
    // a name, the one with two cells and the one with four are dropped, since their figures could
    // not be matched to columns.
    const QString html = uR"(<h2>Peers (as on March 31, 2026)</h2><table>
        <tr><th>Company</th><th>EPS</th><th>P/E</th></tr>
        <tr><td>Acme Ltd.</td><td>9.77</td><td>17.6</td></tr>
        <tr><td></td><td>1</td><td>2</td></tr>
        <tr><td>Short Ltd.</td><td>1</td></tr>
        <tr><td>Wide Ltd.</td><td>1</td><td>2</td><td>3</td></tr>
        <tr><td>Beta Ltd.</td><td>4.1</td><td>22</td></tr></table>)"_s;
    const auto table = IPOParser::peerTable(html);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->headers, (QStringList{u"Company"_s, u"EPS"_s, u"P/E"_s}));
    EXPECT_EQ(table->rows,
              (QList<QStringList>{{u"Acme Ltd."_s, u"9.77"_s, u"17.6"_s}, {u"Beta Ltd."_s, u"4.1"_s, u"22"_s}}));
    // The note is the bracketed "as on" text with its first letter raised. Brackets holding no
    // date after those words give no note, as checked below.
    EXPECT_EQ(IPOParser::peerNote(html), u"As on March 31, 2026"_s);

    // A table needs a name column, at least one figure column and at least one complete row. In
    // the last case both rows are too short, so nothing is left and the whole table is dropped.
    const std::optional<QString> none[] = {
        std::nullopt,
        u"<p>No listed peers.</p>"_s,
        u"<table><tr><th>Company</th><th>EPS</th></tr></table>"_s,
        u"<table><tr><th>Company</th></tr><tr><td>A</td></tr></table>"_s,
        u"<table><tr><th>Company</th><th>EPS</th></tr><tr><td>A</td></tr><tr><td>B</td></tr></table>"_s,
    };
    for (const auto &h : none)
        EXPECT_FALSE(IPOParser::peerTable(h)) << h.value_or(u"(none)"_s).toStdString();
    EXPECT_FALSE(IPOParser::peerNote(u"<p>(as on)</p>"_s));
    EXPECT_FALSE(IPOParser::peerNote(std::nullopt));
}

TEST(Proceeds, RowsTotalsAndAmounts)
{
    // The second "Machinery" is dropped, so the first amount of 45.00 stands. Rows without an
    // object and the total, matched in any case, are skipped. An object whose amount cell is
    // missing or empty is kept without an amount.
    const QString html = uR"(<table><tr><th>S.No.</th><th>Object</th><th>Amount</th></tr>
        <tr><td>1</td><td>Machinery</td><td>45.00</td></tr>
        <tr><td>2</td><td>Machinery</td><td>1.00</td></tr>
        <tr><td>x</td></tr>
        <tr><td>3</td><td></td><td>9</td></tr>
        <tr><td>4</td><td>General corporate purposes</td></tr>
        <tr><td>5</td><td>Working capital</td><td></td></tr>
        <tr><td></td><td>TOTAL</td><td>46.00</td></tr></table>)"_s;
    const auto uses = IPOParser::proceeds(html);
    ASSERT_TRUE(uses);
    EXPECT_EQ(*uses, (QList<IPOProceed>{{u"Machinery"_s, u"45.00"_s},
                                        {u"General corporate purposes"_s, std::nullopt},
                                        {u"Working capital"_s, std::nullopt}}));
    EXPECT_FALSE(IPOParser::proceeds(u"<table><tr><th>S.No.</th><th>Object</th></tr></table>"_s));
    // The total is the only row, so nothing remains and the result is unset rather than an empty
    // list.
    EXPECT_FALSE(
        IPOParser::proceeds(u"<table><tr><th>a</th><th>b</th></tr><tr><td>1</td><td>Total</td></tr></table>"_s));
    EXPECT_FALSE(IPOParser::proceeds(std::nullopt));
}

// --- Financials -------------------------------------------------------------------

QString financialTable(const QStringList &header, const QList<QStringList> &rows, const QString &extra = {})
{
    // Cells go in as raw HTML, so a text with an angle bracket or ampersand would alter the
    // markup. The extra part is placed ahead of the table, where the headings and paragraphs that
    // some tests need are expected.
    QString html = extra + u"<table><tr>"_s;
    for (const auto &h : header)
        html += u"<th>" + h + u"</th>";
    html += u"</tr>";
    for (const auto &row : rows) {
        html += u"<tr>";
        for (const auto &cell : row)
            html += u"<td>" + cell + u"</td>";
        html += u"</tr>";
    }
    return html + u"</table>";
}

QStringList periodLabels(const IPOFinancials &f)
{
    QStringList out;
    for (const auto &p : f.periods)
        out << p.label + (p.isInterim ? u"*" : u"");
    return out;
}

QStringList growthTexts(const IPOFinancials &f)
{
    QStringList out;
    for (const auto &g : f.growth)
        out << g.label + u' ' + QString::number(g.percent);
    return out;
}

TEST(Financials, Periods)
{
    struct Case
    {
        const char *name;
        QStringList header;
        QStringList labels; // "*" marks an interim period
        std::optional<QString> growthBasis;
    };
    // The financial year closes in the month most columns share; on a tie the month furthest right
    // decides. With two March and two September columns ending in 30 Sep 2024, September wins, so
    // 31 Mar 2026 is six months into a new year and reads "6M Mar 26". Growth compares the first
    // two full years and passes over interim columns. Headers that are not days keep their text
    // and count as full years.
    const Case cases[] = {
        {"year closes in March",
         {u"Period Ended"_s, u"31 Mar 2026"_s, u"31 Mar 2025"_s, u"31 Mar 2024"_s, u"30 Sep 2025"_s},
         {u"FY26"_s, u"FY25"_s, u"FY24"_s, u"6M Sep 25*"_s},
         u"FY26 vs FY25"_s},
        {"interim first",
         {u"Period Ended"_s, u"30 Jun 2026"_s, u"31 Mar 2026"_s, u"31 Mar 2025"_s},
         {u"3M Jun 26*"_s, u"FY26"_s, u"FY25"_s},
         u"FY26 vs FY25"_s},
        {"tie goes to the month seen furthest right",
         {u"Period Ended"_s, u"31 Mar 2026"_s, u"30 Sep 2025"_s, u"31 Mar 2025"_s, u"30 Sep 2024"_s},
         {u"6M Mar 26*"_s, u"FY25"_s, u"6M Mar 25*"_s, u"FY24"_s},
         u"FY25 vs FY24"_s},
        {"texts that are not days",
         {u"Period"_s, u"FY 2025-26"_s, u"FY 2024-25"_s},
         {u"FY 2025-26"_s, u"FY 2024-25"_s},
         u"FY 2025-26 vs FY 2024-25"_s},
        {"year 2000 keeps two digits",
         {u"Period"_s, u"31 Dec 2000"_s, u"31 Dec 1999"_s, u"30 Jun 2001"_s},
         {u"FY00"_s, u"FY99"_s, u"6M Jun 01*"_s},
         u"FY00 vs FY99"_s},
        {"interim before two full years",
         {u"Period"_s, u"30 Sep 2025"_s, u"31 Mar 2025"_s, u"31 Mar 2024"_s},
         {u"6M Sep 25*"_s, u"FY25"_s, u"FY24"_s},
         u"FY25 vs FY24"_s},
    };
    for (const auto &c : cases) {
        QStringList revenue{u"Total Income"_s}, profit{u"Profit After Tax"_s};
        // Starts at 1 because the first header names the label column. Every period gets figures
        // above zero, so a missing growth basis can only come from how the periods were read.
        for (qsizetype i = 1; i < c.header.size(); ++i) {
            revenue << QString::number(100 + 10 * i);
            profit << QString::number(10 + i);
        }
        const auto f = IPOParser::financials(financialTable(c.header, {revenue, profit}));
        // Protects the dereferences below. A failed ASSERT leaves the whole test, so later cases
        // do not run.
        ASSERT_TRUE(f) << c.name;
        EXPECT_EQ(periodLabels(*f), c.labels) << c.name;
        EXPECT_EQ(f->growthBasis, c.growthBasis) << c.name;
    }

    const auto single = IPOParser::financials(
        financialTable({u"Period"_s, u"30 Sep 2025"_s, u"31 Mar 2025"_s}, {{u"Total Income"_s, u"1"_s, u"2"_s}}));
    ASSERT_TRUE(single);
    EXPECT_EQ(periodLabels(*single), (QStringList{u"6M Sep 25*"_s, u"FY25"_s}));
    // One full year and one interim period cannot be compared, so there is neither growth nor a
    // basis.
    EXPECT_TRUE(single->growth.isEmpty());
    EXPECT_EQ(single->growthBasis, std::nullopt);
}

TEST(Financials, Rows)
{
    const QStringList header{u"Period Ended"_s, u"31 Mar 2026"_s, u"31 Mar 2025"_s, u"31 Mar 2024"_s};
    const auto f =
        IPOParser::financials(financialTable(header, {
                                                         {u"Total Income (Net)"_s, u"1"_s, u"2"_s, u"3"_s},
                                                         {u"Assets"_s, u"(12.50)"_s, u"-"_s, u"--"_s},
                                                         {u"TOTAL INCOME"_s, u"₹ 1,234"_s, u"—"_s, u""_s},
                                                         {u"EBITDA"_s, u"5"_s},
                                                         {u""_s, u"9"_s, u"9"_s, u"9"_s},
                                                         {u"Profit After Tax"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s},
                                                         {u"Profit After Tax"_s, u"7"_s, u"8"_s, u"9"_s},
                                                         {u"Amount in ₹ Lakh"_s},
                                                         {u"Some other note"_s},
                                                     }));
    ASSERT_TRUE(f);
    // Known rows come first in a fixed order, whatever their order in the table, and others follow
    // under their own label. "TOTAL INCOME" becomes Revenue, while "Total Income (Net)" is no
    // exact match and stays separate. Brackets mean a negative, so "(12.50)" gives -12.5; dashes
    // and blanks give no value, and the short EBITDA row is padded with empty values to three.
    const QList<IPOFinancialRow> want{
        {u"Revenue"_s, Values{1234, std::nullopt, std::nullopt}},
        {u"EBITDA"_s, Values{5, std::nullopt, std::nullopt}},
        {u"Profit"_s, Values{7, 8, 9}}, // the later row replaces the earlier one
        {u"Total assets"_s, Values{-12.5, std::nullopt, std::nullopt}},
        {u"Total Income (Net)"_s, Values{1, 2, 3}},
    };
    EXPECT_EQ(f->rows, want);
    // The unit is the text after "Amount in" in a single-cell row. The other single-cell note is
    // neither a unit nor a figure and leaves no trace.
    EXPECT_EQ(f->unit, u"₹ Lakh"_s);

    // "Amount in" with nothing after it leaves the default unit of crore.
    const auto bareUnit = IPOParser::financials(financialTable(header, {{u"EBITDA"_s, u"1"_s}, {u"Amount in"_s}}));
    ASSERT_TRUE(bareUnit);
    EXPECT_EQ(bareUnit->unit, u"₹ Crore"_s);
}

TEST(Financials, NothingUsable)
{
    // A result needs at least one period and one labelled row of figures. The cases remove one
    // part at a time; in the last, the unit line and the row without a label do not count as
    // figures.
    const std::optional<QString> cases[] = {
        std::nullopt,
        u"<p>No figures.</p>"_s,
        financialTable({u"Period Ended"_s, u"31 Mar 2026"_s}, {}),
        financialTable({u"Period Ended"_s}, {{u"Total Income"_s, u"1"_s}}),
        financialTable({u"Period Ended"_s, u"31 Mar 2026"_s}, {{u"Amount in ₹ Crore"_s}, {u""_s, u"1"_s}}),
    };
    for (const auto &html : cases)
        EXPECT_FALSE(IPOParser::financials(html)) << html.value_or(u"(none)"_s).toStdString();
}

TEST(Financials, Growth)
{
    // The interim column stands first, so taking the first two columns blindly would compare June
    // with March and give wrong percentages.
    const QStringList header{u"Period Ended"_s, u"30 Jun 2026"_s, u"31 Mar 2026"_s, u"31 Mar 2025"_s};
    // Revenue grows by (132.22 − 106.3) / 106.3, about 24.4%, and profit by (22.33 − 20.03) /
    // 20.03, about 11.5%, so 24 and 11 are expected.
    const QList<QStringList> figures{{u"Total Income"_s, u"30"_s, u"132.22"_s, u"106.3"_s},
                                     {u"Profit After Tax"_s, u"3"_s, u"22.33"_s, u"20.03"_s}};
    struct Case
    {
        const char *name;
        QString paragraphs;
        QList<QStringList> rows;
        QStringList growth;
    };
    // A percentage stated in the text beats the computed one, separately for each measure:
    // "1.2.3%" is unreadable, so revenue uses the figures while profit takes -2.5, rounded to -3.
    // Verbs of decline make it negative. A change is divided by the size of the previous figure,
    // so going from -10 to -5 is +50%. A previous year of zero, a missing or infinite figure, or a
    // result beyond the integer range gives no entry.
    const Case cases[] = {
        {"from the figures", {}, figures, {u"Revenue 24"_s, u"Profit 11"_s}},
        {"from the sentence, halves away from zero",
         u"<p>Its revenue decreased by 3.5% and profit after tax (PAT) rose by 12.04% between FY26 and FY25.</p>"_s,
         figures,
         {u"Revenue -4"_s, u"Profit 12"_s}},
        {"sentence with separators and other verbs",
         u"<p>x</p><p>Revenue GREW by 1,024.5% and Profit After Tax (PAT) fell by 0.4%.</p>"_s,
         figures,
         {u"Revenue 1025"_s, u"Profit 0"_s}},
        {"an unreadable percent falls back to the figures",
         u"<p>revenue rose by 1.2.3% and profit after tax (PAT) dropped by 2.5%</p>"_s,
         figures,
         {u"Revenue 24"_s, u"Profit -3"_s}},
        {"a previous year of zero gives nothing",
         {},
         {{u"Total Income"_s, u"1"_s, u"10"_s, u"0"_s}, {u"Profit After Tax"_s, u"1"_s, u"-5"_s, u"-10"_s}},
         {u"Profit 50"_s}},
        {"missing and infinite figures give nothing",
         {},
         {{u"Total Income"_s, u"1"_s, u"inf"_s, u"5"_s}, {u"Profit After Tax"_s, u"1"_s, u"-"_s, u"2"_s}},
         {}},
        {"a growth too large for a whole number is dropped",
         {},
         {{u"Total Income"_s, u"1"_s, u"1e300"_s, u"1e-7"_s}},
         {}},
    };
    for (const auto &c : cases) {
        const auto f = IPOParser::financials(financialTable(header, c.rows, c.paragraphs));
        ASSERT_TRUE(f) << c.name;
        EXPECT_EQ(growthTexts(*f), c.growth) << c.name;
        // The basis is tied to the growth list: when no measure gives a percentage, the label
        // naming the two years must be unset too.
        EXPECT_EQ(f->growthBasis, c.growth.isEmpty() ? std::nullopt : std::optional(u"FY26 vs FY25"_s)) << c.name;
    }
}

TEST(Financials, BasisAndNote)
{
    const QStringList header{u"Period Ended"_s, u"31 Mar 2026"_s};
    const QList<QStringList> rows{{u"EBITDA"_s, u"1"_s}};
    struct Case
    {
        QString extra;
        std::optional<QString> basis;
        std::optional<QString> note;
    };
    // The basis is the bracketed part of the financials heading; brackets in another heading or in
    // a paragraph do not count. The first paragraph starting with "note", in any case, decides:
    // its "Note:" prefix is cut, and when nothing follows, a second note is not used instead.
    // "NOTE -" has no colon and stays whole.
    const Case cases[] = {
        {u"<h2>Company Financials (Restated)</h2><p>Note: Figures are restated.</p>"_s, u"Restated"_s,
         u"Figures are restated."_s},
        {u"<h3>Financials</h3><h2>Other (Audited)</h2><p>NOTE - all in crore</p>"_s, std::nullopt,
         u"NOTE - all in crore"_s},
        {u"<p>Figures (Standalone)</p><p>note:</p><p>Note: second</p>"_s, std::nullopt, std::nullopt},
        {u"<p>Notes:  see below</p>"_s, std::nullopt, u"s: see below"_s},
        {{}, std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        const auto f = IPOParser::financials(financialTable(header, rows, c.extra));
        ASSERT_TRUE(f);
        EXPECT_EQ(f->basis, c.basis) << c.extra.toStdString();
        EXPECT_EQ(f->note, c.note) << c.extra.toStdString();
    }
}

} // namespace
