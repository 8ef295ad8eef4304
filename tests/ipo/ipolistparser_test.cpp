/*
 * Checks how list rows become issue summaries, how saved summaries are judged again on a later
 * day, and how subscription rows are indexed and merged. List cases start from row(), which is
 * complete enough to parse, and replace only the cells they are about; parseOne() then sends that
 * row through the parser as JSON. All dates are set against the fixed day in today, so the
 * expected statuses do not depend on the clock. Subscription cases build their rows directly,
 * because they use other columns.
 */
#include "ipo/feed/ipolistparser.h"
#include "ipo/feed/iposubscriptionparser.h"
#include "records/dataserviceerror.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "support/printers.h"
#include "support/testdata.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using TestData::day;

// The day every status in these tests is judged against; the text dates in the cases are chosen
// around it.
const Date today = day(2026, 12, 1);

// Builds the outer object the parsers expect, with the rows under "reportTableData".
QByteArray reply(const QJsonArray &rows)
{
    return QJsonDocument(QJsonObject{{u"reportTableData"_s, rows}}).toJson(QJsonDocument::Compact);
}

// A row that parses, with the given cells added or replaced.
QJsonObject row(const QJsonObject &cells = {})
{
    // The link supplies both the name and the id 3136, and the slug cell is required. A case that
    // replaces "Company" with plain text therefore loses the id too and has to bring "~id".
    QJsonObject r{
        {u"Company"_s, u"<a href=\"/ipo/matangi-rubber-ipo/3136/\">Matangi Rubber Ltd.</a>"_s},
        {u"~URLRewrite_Folder_Name"_s, u"matangi-rubber-ipo"_s},
    };
    // insert() overwrites a key that is already there, so given cells win over the defaults.
    for (auto it = cells.begin(); it != cells.end(); ++it)
        r.insert(it.key(), it.value());
    return r;
}

// An empty result means the parser dropped the row. The count check is not fatal, because this
// function returns a value.
std::optional<IPOSummary> parseOne(const QJsonObject &cells, IPOBoard board = IPOBoard::mainboard)
{
    const auto items = IPOParser::parseList(reply({row(cells)}), board, today);
    if (items.isEmpty())
        return std::nullopt;
    EXPECT_EQ(items.size(), 1);
    return items.first();
}

TEST(ParseList, FullRow)
{
    // The link id 3136 competes with 9999 in "~id". The open and close days, 1 and 3 December,
    // enclose today, so the row is open. The column holding an array is not one the parser uses
    // and must not disturb the others.
    const auto item = parseOne({
        {u"~id"_s, 9999},
        {u"~Issue_Open_Date"_s, u"2026-12-01T00:00:00"_s},
        {u"~IssueCloseDate"_s, u"2026-12-03"_s},
        {u"~ListingDate"_s, u"2026-12-08"_s},
        {u"Issue Amount (Rs.cr.)"_s, u"1,251.60"_s},
        {u"Issue Price (Rs.)"_s, u"163 to 172"_s},
        {u"Listing at"_s, u"BSE, NSE"_s},
        {u"~nse_symbol"_s, u"MATANGI"_s},
        {u"Unrelated"_s, QJsonArray{1}},
    });
    ASSERT_TRUE(item);
    // Comparing the whole summary also catches fields that should have stayed at their defaults,
    // which single checks would miss.
    IPOSummary want;
    want.id = 3136; // the link wins over "~id"
    want.name = u"Matangi Rubber Ltd."_s;
    want.slug = u"matangi-rubber-ipo"_s;
    want.board = IPOBoard::mainboard;
    want.openDate = day(2026, 12, 1);
    want.closeDate = day(2026, 12, 3);
    want.listingDate = day(2026, 12, 8);
    // The text "163 to 172" is rewritten with a rupee sign on both ends and a dash between them.
    want.priceText = u"₹163 – ₹172"_s;
    want.issueSizeCr = 1251.6;
    want.listingAt = u"BSE, NSE"_s;
    want.nseSymbol = u"MATANGI"_s;
    want.status = IPOLifecycle::open;
    want.nameLower = u"matangi rubber ltd."_s;
    want.symbolLower = u"matangi"_s;
    EXPECT_EQ(*item, want);
}

TEST(ParseList, NameAndId)
{
    // wantName and wantID are either both set or both empty; empty means the row must be dropped.
    struct Case
    {
        const char *name;
        QJsonObject cells;
        std::optional<QString> wantName;
        std::optional<qint64> wantID;
    };
    // Text inside a link is the name as it stands, so "Tata C" keeps its C. Plain text, also when
    // used because the link is blank, loses a trailing status such as O, C or CT. An id has to be
    // a whole number: 3136.5 and "31a" drop the row and are not cut down to 3136 or 31.
    const Case cases[] = {
        {"linkKeepsNameDropsOutsideLetter",
         {{u"Company"_s, u"<a href=\"/ipo/x-ipo/3136/\" title=\"x\">Airpro Technology India Ltd.</a> O"_s}},
         u"Airpro Technology India Ltd."_s,
         3136},
        {"linkTextKeepsItsOwnLetters", {{u"Company"_s, u"<A HREF=\"/IPO/x/12\">Tata C</A>"_s}}, u"Tata C"_s, 12},
        {"plainTextLosesTrailingO", {{u"Company"_s, u"Foo Ltd. O"_s}, {u"~id"_s, 7}}, u"Foo Ltd."_s, 7},
        {"plainTextLosesTrailingCT", {{u"Company"_s, u"Foo &amp; Co CT"_s}, {u"~id"_s, u"8"_s}}, u"Foo & Co"_s, 8},
        {"emptyLinkFallsBackToText", {{u"Company"_s, u"<a href=\"/ipo/x/5/\"> </a> Bar Ltd C"_s}}, u"Bar Ltd"_s, 5},
        {"idFromNumberCell", {{u"Company"_s, u"Plain Ltd."_s}, {u"~id"_s, 3136}}, u"Plain Ltd."_s, 3136},
        {"idFromTextCell", {{u"Company"_s, u"Plain Ltd."_s}, {u"~id"_s, u" 3136 "_s}}, u"Plain Ltd."_s, 3136},
        {"idWithFraction", {{u"Company"_s, u"Plain Ltd."_s}, {u"~id"_s, 3136.5}}, std::nullopt, std::nullopt},
        {"idWithLetters", {{u"Company"_s, u"Plain Ltd."_s}, {u"~id"_s, u"31a"_s}}, std::nullopt, std::nullopt},
        {"noId", {{u"Company"_s, u"Plain Ltd."_s}}, std::nullopt, std::nullopt},
        {"onlyLetters", {{u"Company"_s, u" O"_s}, {u"~id"_s, 1}}, u"O"_s, 1}, // nothing before the letters
        {"noName", {{u"Company"_s, u"<b></b>"_s}, {u"~id"_s, 1}}, std::nullopt, std::nullopt},
        {"noCompany", {{u"Company"_s, QJsonValue()}, {u"~id"_s, 1}}, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        const auto item = parseOne(c.cells);
        // Must stop here on a mismatch, since the lines below read the expected values. The
        // remaining cases are then not run.
        ASSERT_EQ(item.has_value(), c.wantName.has_value()) << c.name;
        if (item) {
            EXPECT_EQ(item->name, *c.wantName) << c.name;
            EXPECT_EQ(item->id, *c.wantID) << c.name;
        }
    }
}

TEST(ParseList, SlugIsRequiredAndKeptAsWritten)
{
    // A blank slug counts as missing, just like a null one, and the row is dropped.
    EXPECT_FALSE(parseOne({{u"~URLRewrite_Folder_Name"_s, u"  "_s}}));
    EXPECT_FALSE(parseOne({{u"~URLRewrite_Folder_Name"_s, QJsonValue()}}));
    // The case is kept here, so code that compares slugs has to convert them itself.
    EXPECT_EQ(parseOne({{u"~URLRewrite_Folder_Name"_s, u"ABC-Ltd-IPO"_s}})->slug, u"ABC-Ltd-IPO");
}

TEST(ParseList, ColumnFallbacks)
{
    // Each first-choice column is unusable in its own way: an empty text, a null, a missing key, a
    // dash. The next column then supplies the value, so the open day comes from the plan column,
    // and the other two dates are read from written-out text, with tags removed.
    const auto item = parseOne({
        {u"~Issue_Open_Date"_s, u""_s},
        {u"~issue_open_date_plan"_s, u"2026-12-09"_s},
        {u"~IssueCloseDate"_s, QJsonValue()},
        {u"Closing Date"_s, u"<b>Fri, Dec 11, 2026</b>"_s},
        {u"Listing Date"_s, u"Dec 16, 2026"_s},
        {u"Total Issue Amount (Incl.Firm reservations) (Rs.cr.)"_s, u"—"_s},
        {u"Issue Amount (Rs.cr.)"_s, 48.5},
    });
    ASSERT_TRUE(item);
    EXPECT_EQ(item->openDate, day(2026, 12, 9));
    EXPECT_EQ(item->closeDate, day(2026, 12, 11));
    EXPECT_EQ(item->listingDate, day(2026, 12, 16));
    EXPECT_EQ(item->issueSizeCr, 48.5);
    // Without a price column the text is a dash, not an empty value, while a missing symbol is
    // empty and gives an empty search key.
    EXPECT_EQ(item->priceText, u"—");
    EXPECT_EQ(item->nseSymbol, std::nullopt);
    EXPECT_EQ(item->symbolLower, QString());

    // With both amounts usable the total wins, 21.6 over 20.5.
    const auto first = parseOne(
        {{u"Total Issue Amount (Incl.Firm reservations) (Rs.cr.)"_s, 21.6}, {u"Issue Amount (Rs.cr.)"_s, 20.5}});
    EXPECT_EQ(first->issueSizeCr, 21.6);
    // "nan" converts to a floating-point value in many parsers, but it must not end up as an issue
    // size.
    EXPECT_EQ(parseOne({{u"Issue Amount (Rs.cr.)"_s, u"nan"_s}})->issueSizeCr, std::nullopt);
}

TEST(ParseList, ListingAtAndSymbol)
{
    // The board's name stands in only when the column is missing. A column that is there but blank
    // gives an empty text.
    EXPECT_EQ(parseOne({}, IPOBoard::sme)->listingAt, u"SME");
    EXPECT_EQ(parseOne({})->listingAt, u"Mainboard");
    EXPECT_EQ(parseOne({{u"Listing at"_s, u" "_s}}, IPOBoard::sme)->listingAt, QString());
    // Unlike a blank "Listing at", a blank symbol is treated as no symbol.
    EXPECT_EQ(parseOne({{u"~nse_symbol"_s, u""_s}})->nseSymbol, std::nullopt);
}

TEST(ParseList, Status)
{
    // The days around the fixed today, 1 December 2026.
    const QString yesterday = u"2026-11-30"_s, todayText = u"2026-12-01"_s, tomorrow = u"2026-12-02"_s,
                  inTwoDays = u"2026-12-03"_s;
    struct Case
    {
        const char *name;
        QJsonObject cells;
        IPOLifecycle want;
    };
    // A listing day in the past comes before everything else, but a listing today does not count
    // as listed yet. Opening and closing days belong to the open period. A green row is open even
    // if its opening day is tomorrow; another colour says nothing. An opening day in the past with
    // no closing day leaves the status unknown, as nothing tells whether the issue has ended.
    const Case cases[] = {
        {"closedYesterday", {{u"~IssueCloseDate"_s, yesterday}}, IPOLifecycle::closed},
        {"listedYesterdayWinsOverAll",
         {{u"~Issue_Open_Date"_s, todayText}, {u"~IssueCloseDate"_s, tomorrow}, {u"~ListingDate"_s, yesterday}},
         IPOLifecycle::listed},
        {"openAndCloseToday",
         {{u"~Issue_Open_Date"_s, todayText}, {u"~IssueCloseDate"_s, todayText}},
         IPOLifecycle::open},
        {"greenWithoutDates", {{u"~Highlight_Row"_s, u"LightGreen"_s}}, IPOLifecycle::open},
        {"greenButOpensLater",
         {{u"~Issue_Open_Date"_s, tomorrow}, {u"~Highlight_Row"_s, u"green"_s}},
         IPOLifecycle::open},
        {"noDates", {{u"~Highlight_Row"_s, u"yellow"_s}}, IPOLifecycle::unknown},
        {"opensTomorrow", {{u"~Issue_Open_Date"_s, tomorrow}}, IPOLifecycle::upcoming},
        {"onlyCloseInTwoDays", {{u"~IssueCloseDate"_s, inTwoDays}}, IPOLifecycle::upcoming},
        {"onlyOpenYesterday", {{u"~Issue_Open_Date"_s, yesterday}}, IPOLifecycle::unknown},
        {"listingTodayClosedYesterday",
         {{u"~IssueCloseDate"_s, yesterday}, {u"~ListingDate"_s, todayText}},
         IPOLifecycle::closed},
    };
    // Each case keeps the default name, slug and id, so only its dates and highlight decide the
    // status.
    for (const Case &c : cases)
        EXPECT_EQ(parseOne(c.cells)->status, c.want) << c.name;
}

TEST(ParseList, ReplyShapes)
{
    // A missing or empty table gives no items, but a table of the wrong type is an error, as is
    // text that is not JSON.
    EXPECT_TRUE(IPOParser::parseList("{}", IPOBoard::sme, today).isEmpty());
    EXPECT_TRUE(IPOParser::parseList(R"({"reportTableData": []})", IPOBoard::sme, today).isEmpty());
    EXPECT_THROW(IPOParser::parseList("<html>", IPOBoard::sme, today), JsonDecodeError);
    EXPECT_THROW(IPOParser::parseList(R"({"reportTableData": {}})", IPOBoard::sme, today), JsonDecodeError);

    // Unusable rows are dropped; the others keep the reply's order.
    QJsonObject second = row({{u"Company"_s, u"<a href=\"/ipo/b/2/\">B Ltd.</a>"_s}});
    // Of the four entries, the number 5 and the row with an empty slug are dropped. Ids 3 and 2
    // remain in that order, which shows the result is not sorted by id.
    const auto items = IPOParser::parseList(reply({row({{u"Company"_s, u"<a href=\"/ipo/c/3/\">C Ltd.</a>"_s}}), 5,
                                                   row({{u"~URLRewrite_Folder_Name"_s, u""_s}}), second}),
                                            IPOBoard::sme, today);
    // Has to stop on a wrong size, because the items are read by position next.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].id, 3);
    EXPECT_EQ(items[1].id, 2);
    EXPECT_EQ(items[1].board, IPOBoard::sme);
}

// Builds a saved summary without the parser, so that status and dates can disagree the way they do
// once time has passed.
IPOSummary dated(qint64 id, std::optional<Date> open, std::optional<Date> close, std::optional<Date> listing,
                 IPOLifecycle status)
{
    IPOSummary item;
    item.id = id;
    item.name = u"Name "_s + QString::number(id);
    item.slug = u"s"_s + QString::number(id);
    item.openDate = open;
    item.closeDate = close;
    item.listingDate = listing;
    item.status = status;
    // Runs after the name is set, because the search keys are made from it; id 7 gets "name 7".
    item.deriveSearchKeys();
    return item;
}

TEST(Rejudged, AWeekLater)
{
    // 8 December. The expected statuses below follow from this day, not from today.
    const Date later = Calendar::india().addingDays(today, 7);
    // The odd search key makes a needless rewrite visible: deriving the keys again would replace
    // it and break the comparison of the whole row.
    IPOSummary stale = dated(6, std::nullopt, std::nullopt, std::nullopt, IPOLifecycle::open);
    stale.nameLower = u"not derived"_s; // kept as saved when nothing changes
    // Saved as open although it opens on 20 December, a state the highlight rule can produce while
    // parsing.
    IPOSummary greenOnly = dated(7, day(2026, 12, 20), std::nullopt, std::nullopt, IPOLifecycle::open);
    greenOnly.nameLower = u"stale key"_s;
    // Judged on 8 December: row 1 closed on the 4th, row 2 was listed on the 4th, and row 3 runs
    // from the 7th to the 9th. Ids and positions differ, since there is no id 4 and the undated
    // row with id 6 stands before id 5.
    const QList<IPOSummary> items{
        dated(1, today, day(2026, 12, 4), std::nullopt, IPOLifecycle::open),
        dated(2, day(2026, 11, 27), today, day(2026, 12, 4), IPOLifecycle::open),
        dated(3, day(2026, 12, 7), day(2026, 12, 9), std::nullopt, IPOLifecycle::upcoming),
        stale,
        dated(5, day(2026, 11, 2), std::nullopt, std::nullopt, IPOLifecycle::unknown),
        greenOnly,
        dated(8, std::nullopt, day(2026, 12, 8), std::nullopt, IPOLifecycle::unknown),
    };
    const auto got = IPOParser::rejudged(items, later);
    // The checks below use fixed positions, so the size has to be right first.
    ASSERT_EQ(got.size(), items.size());
    EXPECT_EQ(got[0].status, IPOLifecycle::closed);
    EXPECT_EQ(got[1].status, IPOLifecycle::listed);
    EXPECT_EQ(got[2].status, IPOLifecycle::open);
    EXPECT_EQ(got[3], stale);                         // no dates: unchanged
    EXPECT_EQ(got[4], items[4]);                      // days settle nothing: saved status stays
    EXPECT_EQ(got[5].status, IPOLifecycle::upcoming); // no highlight rule here
    EXPECT_EQ(got[5].nameLower, u"name 7");           // a changed row gets its keys derived again
    EXPECT_EQ(got[6].status, IPOLifecycle::upcoming); // closes on the day itself
    // Judging again neither reorders nor drops rows.
    for (int i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i].id, items[i].id);
}

// Six rows for two usable ids: a full one, id 42 without a slug, three whose id is missing,
// malformed or null, and id 42 again with a slug.
QByteArray subscriptionReply()
{
    return reply({
        QJsonObject{{u"~id"_s, 3136},
                    {u"~URLRewrite_Folder_Name"_s, u"Matangi-Rubber-IPO"_s},
                    {u"QIB (x)"_s, u"1.02x"_s},
                    {u"sNII (x)"_s, 4.5},
                    {u"bNII (x)"_s, u"—"_s},
                    {u"NII (x)"_s, u"3,1.5"_s},
                    {u"Retail (x)"_s, u"12.40 X"_s},
                    {u"Employee (x)"_s, true},
                    {u"Total (x)"_s, u"7.13x"_s},
                    {u"Applications"_s, u"4,12,331"_s},
                    {u"Subscription as on"_s, u"<span>Dec 01, 2026 5:00 PM</span>"_s}},
        QJsonObject{{u"~id"_s, u" 42 "_s}, {u"Total (x)"_s, 2}, {u"Applications"_s, u"  "_s}},
        QJsonObject{{u"~URLRewrite_Folder_Name"_s, u"no-id-ipo"_s}, {u"Total (x)"_s, 9}},
        QJsonObject{{u"~id"_s, u"4a"_s}, {u"~URLRewrite_Folder_Name"_s, u"bad-id-ipo"_s}},
        QJsonObject{{u"~id"_s, QJsonValue()}, {u"~URLRewrite_Folder_Name"_s, u"null-id-ipo"_s}},
        QJsonObject{{u"~id"_s, 42}, {u"~URLRewrite_Folder_Name"_s, u"later-ipo"_s}, {u"Total (x)"_s, 3}},
    });
}

TEST(ParseSubscriptions, Rows)
{
    const auto index = IPOParser::parseSubscriptions(subscriptionReply());
    // Ids 3136 and 42. The second map also holds two entries, since the first row with id 42 has
    // no slug and only the later one adds its own.
    EXPECT_EQ(index.byID.size(), 2);
    EXPECT_EQ(index.bySlug.size(), 2);

    // bNII and the employee figure stay empty, because a dash and a boolean are not numbers. A
    // trailing x is removed in either case, and commas are dropped wherever they stand, so "3,1.5"
    // becomes 31.5. The applications count stays text with its grouping.
    IPOSubscription matangi;
    matangi.qib = 1.02;
    matangi.sNII = 4.5;
    matangi.nii = 31.5;
    matangi.retail = 12.4;
    matangi.total = 7.13;
    matangi.applications = u"4,12,331"_s;
    matangi.asOf = u"<span>Dec 01, 2026 5:00 PM</span>"_s; // taken as it comes
    EXPECT_EQ(index.byID.value(3136), matangi);
    // The slug was sent with capitals and is filed in lower case.
    EXPECT_EQ(index.bySlug.value(u"matangi-rubber-ipo"_s), matangi);

    // The later row with the same id replaces the earlier in both maps.
    IPOSubscription later;
    later.total = 3;
    EXPECT_EQ(index.byID.value(42), later);
    EXPECT_EQ(index.bySlug.value(u"later-ipo"_s), later);
    // A slug alone is not enough; a row without a usable id goes into neither map.
    EXPECT_FALSE(index.bySlug.contains(u"no-id-ipo"_s));
    EXPECT_FALSE(index.bySlug.contains(u"bad-id-ipo"_s));
    EXPECT_FALSE(index.bySlug.contains(u"null-id-ipo"_s));

    // An empty table equals a default index, while a reply whose top level is an array is refused.
    EXPECT_EQ(IPOParser::parseSubscriptions(R"({"reportTableData": []})"), IPOParser::SubscriptionIndex{});
    EXPECT_THROW(IPOParser::parseSubscriptions("[]"), JsonDecodeError);
}

// Between two indexes the entry already present wins, the opposite of repeated ids within one
// reply, where the later row replaces the earlier. The order in which indexes are merged therefore
// matters.
TEST(SubscriptionIndex, MergeKeepsFirst)
{
    IPOSubscription a, b, c;
    a.total = 1;
    b.total = 2;
    c.total = 3;
    // The first brace fills the map by id, the second the map by slug. Id 5 and slug "x" occur in
    // both indexes with different totals, so an overwrite would show.
    IPOParser::SubscriptionIndex first{{{5, a}}, {{u"x"_s, a}}};
    const IPOParser::SubscriptionIndex second{{{5, b}, {6, c}}, {{u"x"_s, b}, {u"y"_s, c}}};
    // Changes first in place. Entries only second has, id 6 and slug "y", are added.
    first.merge(second);
    EXPECT_EQ(first.byID.value(5), a);
    EXPECT_EQ(first.byID.value(6), c);
    EXPECT_EQ(first.bySlug.value(u"x"_s), a);
    EXPECT_EQ(first.bySlug.value(u"y"_s), c);
}

} // namespace
