// The saved detail and premium-history replies in fixtures/, read the way the
// self-test reads them: no premium feed, no list row, today 1 December 2026
// at 11:00 India time.

#include "foundation/htmltext.h"
#include "ipo/feed/ipodetailparser.h"
#include "ipo/feed/ipogmphistoryparser.h"
#include "ipo/feed/ipolistparser.h"
#include "ipo/feed/ipoparser.h"
#include "records/dataserviceerror.h"

#include <QFile>
#include <QMap>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include "support/printers.h"
#include "support/testdata.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

using TestData::fixture;

using Values = QList<std::optional<double>>;

// Passed to the parsers in place of the system clock, so that badges such as "Today" come out the
// same on each run. The hours are added as seconds.
const Date today = Calendar::india().date(2026, 12, 1)->adding(11 * 3600);

// Reads and parses the fixture anew on each call, so no test sees a record changed by another.
IPODetail detail(const char *name)
{
    return IPOParser::parseDetail(fixture(name), {}, std::nullopt, today);
}

// Flattens each tier to label|lots|shares|amount, so one list comparison covers the whole table,
// order included. A missing count shows as -1 instead of dropping the tier.
QStringList tiers(const IPODetail &d)
{
    QStringList out;
    for (const auto &t : d.lotTiers)
        out << t.label + u'|' + QString::number(t.lots.value_or(-1)) + u'|' + QString::number(t.shares.value_or(-1))
                   + u'|' + t.amountText;
    return out;
}

QStringList periodLabels(const IPODetail &d)
{
    QStringList out;
    // value_or returns a temporary. The loop binds to a member of it, which keeps the whole object
    // alive until the loop ends; a call to an accessor in its place might not. Missing financials
    // give an empty list, and the comparison in the test then fails without reading an unset
    // optional.
    for (const auto &p : d.financials.value_or(IPOFinancials()).periods)
        out << p.label;
    return out;
}

QStringList growth(const IPODetail &d)
{
    QStringList out;
    for (const auto &g : d.financials.value_or(IPOFinancials()).growth)
        out << g.label + u' ' + QString::number(g.percent);
    return out;
}

// Returns the first row whose label matches exactly. With no such row the list is empty, which no
// expected row equals. The values are returned as a copy because the row may belong to the
// temporary made by value_or.
Values rowValues(const IPODetail &d, const QString &label)
{
    for (const auto &row : d.financials.value_or(IPOFinancials()).rows)
        if (row.label == label)
            return row.values;
    return {};
}

TEST(MainboardDetailFixture, IssueLotsAndDates)
{
    const auto d = detail("detail_3136_mainboard.json");
    EXPECT_EQ(d.id, 3136);
    EXPECT_EQ(d.name, u"Matangi Rubber Ltd."_s);
    EXPECT_EQ(d.board, IPOBoard::mainboard);
    // Amounts are shares times the upper price: 87 × 172 is 14,964. The tiers change where the
    // amount passes ₹2,00,000 and ₹10,00,000: 13 lots cost ₹1,94,532 and 14 cost ₹2,09,496, while
    // 66 lots cost ₹9,87,624 and 67 cost ₹10,02,588. Digits are grouped the Indian way.
    EXPECT_EQ(tiers(d), (QStringList{u"Retail (Min)|1|87|₹14,964"_s, u"Retail (Max)|13|1131|₹1,94,532"_s,
                                     u"S-HNI (Min)|14|1218|₹2,09,496"_s, u"S-HNI (Max)|66|5742|₹9,87,624"_s,
                                     u"B-HNI (Min)|67|5829|₹10,02,588"_s}));
    EXPECT_EQ(d.lotSize, 87);
    // The smallest tier here is a single lot, so no separate minimum is given; the SME reply
    // below, with two lots, has one.
    EXPECT_EQ(d.minApplicationShares, std::nullopt);
    // The two parts add up to the whole: 99.10 + 26.06 = 125.16.
    EXPECT_EQ(d.issueSizeText, u"₹125.16 Cr"_s);
    EXPECT_EQ(d.freshIssueText, u"₹99.10 Cr"_s);
    EXPECT_EQ(d.offerForSaleText, u"₹26.06 Cr"_s);
    EXPECT_EQ(d.priceBandText, u"₹163 – ₹172"_s);
    EXPECT_EQ(d.marketCapText, u"₹492.22 Cr"_s);
    EXPECT_EQ(d.faceValueText, u"₹10"_s);
    EXPECT_EQ(d.openDateText, u"Tue, 1 Dec 2026"_s);
    EXPECT_EQ(d.closeDateText, u"Thu, 3 Dec 2026"_s);
    EXPECT_EQ(d.allotmentDateText, u"Fri, 4 Dec 2026"_s);
    EXPECT_EQ(d.refundDateText, u"Mon, 7 Dec 2026"_s);
    EXPECT_EQ(d.listingDateText, u"Tue, 8 Dec 2026"_s);
    EXPECT_TRUE(d.allotmentDate);
    EXPECT_EQ(d.gmpText, std::nullopt);
}

TEST(MainboardDetailFixture, Financials)
{
    const auto d = detail("detail_3136_mainboard.json");
    // ASSERT ends the test here if there are no financials; the reference on the next line would
    // otherwise read an unset optional.
    ASSERT_TRUE(d.financials);
    const IPOFinancials &f = *d.financials;
    // Newest first, with the three-month period ahead of the full years. The values in each row
    // below follow the same order.
    EXPECT_EQ(periodLabels(d), (QStringList{u"3M Jun 26"_s, u"FY26"_s, u"FY25"_s, u"FY24"_s}));
    QList<bool> interim;
    QStringList rows;
    for (const auto &p : f.periods)
        interim << p.isInterim;
    for (const auto &r : f.rows)
        rows << r.label;
    EXPECT_EQ(interim, (QList<bool>{true, false, false, false}));
    EXPECT_EQ(rows, (QStringList{u"Revenue"_s, u"EBITDA"_s, u"Profit"_s, u"Net worth"_s, u"Reserves"_s, u"Borrowings"_s,
                                 u"Total assets"_s}));
    EXPECT_EQ(rowValues(d, u"Revenue"_s), (Values{47.93, 132.22, 106.3, 91.26}));
    EXPECT_EQ(rowValues(d, u"Profit"_s), (Values{6.42, 22.33, 20.03, 4.81}));
    // Growth compares the two latest full years and skips the interim column: revenue from 106.3
    // to 132.22 is 24.4%, shown as 24, and profit from 20.03 to 22.33 is 11.5%, shown as 11.
    EXPECT_EQ(growth(d), (QStringList{u"Revenue 24"_s, u"Profit 11"_s}));
    EXPECT_EQ(f.growthBasis, u"FY26 vs FY25"_s);
    EXPECT_EQ(f.basis, u"Restated Consolidated"_s);
    EXPECT_EQ(f.unit, u"₹ Crore"_s);
    EXPECT_EQ(f.note, u"Financial statements for FY 2024 are standalone."_s);
}

TEST(MainboardDetailFixture, RatiosPeersProceedsAndLinks)
{
    const auto d = detail("detail_3136_mainboard.json");
    QMap<QString, QString> ratios;
    for (const auto &m : d.ratios.value_or(QList<IPOMetric>())) {
        // A second insert under the same label would silently replace the first value, so
        // duplicates have to be caught before it.
        EXPECT_FALSE(ratios.contains(m.label)) << m.label.toStdString();
        ratios.insert(m.label, m.value);
    }
    // Both sides agree with the earnings per share below at the upper price: 172 / 9.77 is 17.6
    // and 172 / 8.97 is 19.18.
    EXPECT_EQ(ratios.value(u"P/E"_s), u"17.6× → 19.18×"_s);
    EXPECT_EQ(ratios.value(u"EPS"_s), u"₹9.77 → ₹8.97"_s);
    EXPECT_EQ(ratios.value(u"ROE"_s), u"20.98%"_s);
    EXPECT_EQ(ratios.value(u"Debt / equity"_s), u"0.85"_s);
    EXPECT_EQ(ratios.value(u"Promoter holding"_s), u"81.11% → 60.01%"_s);
    EXPECT_EQ(d.ratiosAsOf, u"31 Mar 2026"_s);

    ASSERT_TRUE(d.peers);
    QStringList peers;
    for (const auto &row : d.peers->rows) {
        // A row shorter or longer than the headers would put its figures under the wrong column.
        EXPECT_EQ(row.size(), d.peers->headers.size());
        // value(0) gives an empty text for a row without cells, where an index would be out of
        // range.
        peers << row.value(0);
    }
    EXPECT_EQ(peers,
              (QStringList{u"Matangi Rubber Ltd."_s, u"Ceat Ltd."_s, u"Tvs Srichakra Ltd."_s, u"Tolins Tyres Ltd."_s}));
    EXPECT_EQ(d.peersNote, u"As on March 31, 2026"_s);

    ASSERT_TRUE(d.proceeds);
    EXPECT_EQ(d.proceeds->size(), 4);
    EXPECT_EQ(d.proceeds->first().amountCr, u"45.00"_s);
    // An entry without an amount is kept in the list, with the amount unset.
    EXPECT_EQ(d.proceeds->last().amountCr, std::nullopt);

    EXPECT_EQ(d.leadManagers, (QList<QString>{u"Sarthi Capital Advisors Pvt.Ltd."_s}));
    QStringList links;
    for (const auto &l : d.links.value_or(QList<IPOLink>()))
        links << l.title;
    EXPECT_EQ(links, (QStringList{u"RHP"_s, u"DRHP"_s, u"Company site"_s, u"Source page"_s}));
    EXPECT_TRUE(d.allotmentURL);
}

TEST(MainboardDetailFixture, Brief)
{
    const auto d = detail("detail_3136_mainboard.json");
    // Cut after the second sentence: "Mr.", "J." and "U.S." are not sentence ends.
    EXPECT_EQ(d.companyBrief,
              u"Incorporated in 1998, Matangi Rubber Ltd. is promoted by Mr. Ramesh J. Patel and makes tyre-grade "
              u"reclaimed rubber, crumb rubber and custom rubber compounds for tyre makers and footwear brands. Its "
              u"three plants in Gujarat’s Bharuch district can process 42,000 tonnes a year, and sells to the U.S. "
              u"Europe and West Asia."_s);
    // Looks for undecoded HTML entities. An ampersand by itself is fine, as in a company name, so
    // both characters must be present to fail.
    EXPECT_FALSE(d.companyBrief.contains(u'&') && d.companyBrief.contains(u';'));
}

TEST(SMEDetailFixture, Checks)
{
    const auto d = detail("detail_2978_sme.json");
    EXPECT_EQ(d.id, 2978);
    // Two lots are both the least and the most for an individual, hence the equal rows: 1600
    // shares at ₹180 make ₹2,88,000.
    EXPECT_EQ(tiers(d), (QStringList{u"Individual (Min)|2|1600|₹2,88,000"_s, u"Individual (Max)|2|1600|₹2,88,000"_s,
                                     u"S-HNI (Min)|3|2400|₹4,32,000"_s, u"S-HNI (Max)|6|4800|₹8,64,000"_s,
                                     u"B-HNI (Min)|7|5600|₹10,08,000"_s}));
    EXPECT_EQ(d.lotSize, 800);
    // Two lots of 800 shares. The lot size alone would understate the smallest application.
    EXPECT_EQ(d.minApplicationShares, 1600);
    EXPECT_EQ(d.issueSizeText, u"₹54.00 Cr"_s);
    EXPECT_EQ(d.board, IPOBoard::sme);
    EXPECT_EQ(periodLabels(d), (QStringList{u"3M Jun 26"_s, u"FY26"_s, u"FY25"_s, u"FY24"_s}));
    EXPECT_EQ(growth(d), (QStringList{u"Revenue 15"_s, u"Profit 55"_s}));
}

TEST(SMEDetailFixture, WhatTheReplyLacks)
{
    const auto d = detail("detail_2978_sme.json");
    EXPECT_EQ(d.priceBandText, u"₹180"_s);
    // A missing refund date gets a text to show, while a missing offer for sale on the next line
    // stays unset.
    EXPECT_EQ(d.refundDateText, u"To be announced"_s);
    EXPECT_EQ(d.offerForSaleText, std::nullopt);
    // The mainboard reply is in crore, so the figures of the two fixtures can't be compared as
    // they stand.
    EXPECT_EQ(d.financials->unit, u"₹ Lakh"_s);
    EXPECT_EQ(d.financials->basis, u"Restated"_s);
    EXPECT_EQ(d.financials->note, std::nullopt);
    EXPECT_EQ(d.ratiosAsOf, std::nullopt);
    // Unset, not an empty table.
    EXPECT_EQ(d.peers, std::nullopt);
    EXPECT_EQ(d.peersNote, std::nullopt);
    EXPECT_EQ(d.leadManagers, (QList<QString>{u"Hem Securities Ltd."_s}));
    EXPECT_EQ(d.companyBrief,
              u"Shree Kanak Polymers Ltd. makes HDPE and PP woven sacks, FIBC bulk bags and tarpaulins for cement, "
              u"fertiliser and food grain packers."_s);
    // The site gives a web address without a scheme: it is not offered.
    QStringList links;
    for (const auto &l : d.links.value_or(QList<IPOLink>()))
        links << l.title;
    EXPECT_EQ(links, (QStringList{u"DRHP"_s, u"Source page"_s}));
    ASSERT_TRUE(d.allotmentURL);
    EXPECT_EQ(d.allotmentURL->text, u"https://www.skylinerta.example/ipo.php"_s);
    QMap<QString, QString> ratios;
    for (const auto &m : d.ratios.value_or(QList<IPOMetric>()))
        ratios.insert(m.label, m.value);
    // A single figure without an arrow, unlike the pair in the mainboard reply.
    EXPECT_EQ(ratios.value(u"P/E"_s), u"19.84×"_s);
    EXPECT_EQ(ratios.value(u"RoNW"_s), u"32.41%"_s);
}

// The self-test's built-in reply full of numbers no parser should keep.
const QByteArray nonsenseReply =
    u"{\"ipoData\":[{\"id\":\"1e30\",\"company_name\":\"Odd Ltd.\",\"market_lot_size\":\"1e30\","
    u"\"issue_price_upper\":\"100\",\"lotTableHtml\":\"<table><tr><th>Application</th><th>Lots</th>"
    u"<th>Shares</th><th>Amount</th></tr><tr><td>Retail (Min)</td><td>1e30</td><td>NaN</td><td>₹1</td></tr>"
    u"</table>\",\"financial\":\"<h2>Company Financials (Restated)</h2><table><tr><th>Period Ended</th>"
    u"<th>31 Mar 2026</th><th>31 Mar 2025</th></tr><tr><td>Total Income</td><td>inf</td><td>1</td></tr>"
    u"<tr><td>Profit After Tax</td><td>1e300</td><td>0.0000001</td></tr></table>\"}]}"_s.toUtf8();

TEST(SMEDetailFixture, NonsenseNumbersAreDroppedNotFatal)
{
    // Counts UTF-8 bytes, with three for the rupee sign, so an accidental edit or a wrong source
    // encoding is noticed before the parser is blamed.
    ASSERT_EQ(nonsenseReply.size(), 533);
    const auto d = IPOParser::parseDetail(nonsenseReply, {}, std::nullopt, today);
    // "1e30" fits no integer id, and the id falls back to 0 instead of making the parse fail.
    EXPECT_EQ(d.id, 0);
    EXPECT_EQ(d.lotSize, std::nullopt);
    // The tier itself survives; just its unusable counts are dropped.
    ASSERT_FALSE(d.lotTiers.isEmpty());
    EXPECT_EQ(d.lotTiers.first().lots, std::nullopt);
    EXPECT_EQ(d.lotTiers.first().shares, std::nullopt);
    // Growth can't be formed from these figures. "inf" is no usable number, and going from
    // 0.0000001 to 1e300 is about 1e309 percent, beyond the largest double of about 1.8e308.
    EXPECT_TRUE(!d.financials || d.financials->growth.isEmpty());
    // The record can still be stored: nothing in it is non-finite.
    EXPECT_TRUE(Json::encode(d));
}

TEST(SMEDetailFixture, WholeNumbersOnlyFromSaneValues)
{
    // 1e30 is finite but far above the qint64 limit of about 9.2e18. Converting it, a NaN or an
    // infinity to an integer is undefined in C++, so whole() has to refuse them first.
    const double inputs[] = {87.0, std::numeric_limits<double>::quiet_NaN(), 1e30,
                             -std::numeric_limits<double>::infinity()};
    QList<std::optional<qint64>> got;
    for (double x : inputs)
        got << IPOParser::whole(x);
    EXPECT_EQ(got, (QList<std::optional<qint64>>{87, std::nullopt, std::nullopt, std::nullopt}));
}

TEST(SMEDetailFixture, EmptyDetailIsAPlainMessage)
{
    const QByteArray empty = R"({"msg":1,"ipoData":[]})";
    ASSERT_EQ(empty.size(), 22);
    try {
        IPOParser::parseDetail(empty, {}, std::nullopt, today);
        // FAIL returns from the test and by default doesn't throw, so the catch below doesn't
        // swallow it.
        FAIL() << "parsed";
    } catch (...) {
        // An empty list is well-formed JSON, yet it must end in an error whose description can be
        // shown to the user as it is.
        EXPECT_EQ(describeError(std::current_exception()), u"No details for this IPO yet"_s);
    }
}

TEST(FixtureDetails, StoreAndReadBack)
{
    for (const char *name : {"detail_3136_mainboard.json", "detail_2978_sme.json"}) {
        const auto d = detail(name);
        const auto stored = Json::encode(d);
        ASSERT_TRUE(stored) << name;
        // Compares the whole record, so fields that are unset, such as the peers of the SME reply,
        // must come back unset and not as empty values.
        EXPECT_EQ(Json::decode<IPODetail>(*stored), d) << name;
    }
}

// --- Premium history ----------------------------------------------------------

TEST(GMPHistoryFixture, LiveIPO)
{
    const auto live = IPOParser::parseGMPDetail(fixture("gmp_detail_1810.json"), 1810, today);
    ASSERT_TRUE(live.latest);
    // The three texts belong together: a premium of 1.25 on a price of 191 gives 192.25, and 1.25
    // / 191 is 0.65%.
    EXPECT_EQ(live.latest->text, u"₹1.25"_s);
    EXPECT_EQ(live.latest->percentText, u"0.65%"_s);
    EXPECT_EQ(live.latest->estimatedListing, u"₹192.25 (0.65%)"_s);
    EXPECT_EQ(live.latest->investorGainID, 1810);

    ASSERT_FALSE(live.history.isEmpty());
    const IPOGMPDay &first = live.history.first();
    EXPECT_EQ(first.badge, u"Today"_s);
    EXPECT_EQ(first.isoDay, IPOParser::isoDay().format(today));
    // The badge depends on the day asked about: the same newest row is "Today" on its own date and
    // "Latest" three days later.
    EXPECT_EQ(IPOParser::gmpBadge(first, true, today), u"Today"_s);
    EXPECT_EQ(IPOParser::gmpBadge(first, true, Calendar::india().addingDays(today, 3)), u"Latest"_s);
    EXPECT_EQ(first.date, u"01 Dec"_s);
    // Just the newest row carries a badge.
    for (qsizetype i = 1; i < live.history.size(); ++i)
        EXPECT_FALSE(live.history[i].badge) << i;
    EXPECT_LE(live.history.size(), 10);
    EXPECT_EQ(live.history.size(), 10); // the reply holds twelve days

    const auto beforeBand = std::find_if(live.history.cbegin(), live.history.cend(),
                                         [](const IPOGMPDay &row) { return row.date == u"22 Nov"; });
    // Must come before the iterator is used, as find_if returns cend() if the day isn't there.
    ASSERT_NE(beforeBand, live.history.cend());
    EXPECT_EQ(beforeBand->gmpText, u"₹12"_s);
    // A day's premium is kept even when no listing estimate goes with it.
    EXPECT_EQ(beforeBand->estimatedListingText, std::nullopt);
}

TEST(GMPHistoryFixture, ListedIPO)
{
    const auto listed = IPOParser::parseGMPDetail(fixture("gmp_detail_1818_listed.json"), 1818, today);
    ASSERT_FALSE(listed.history.isEmpty());
    // The newest row is from 27 November, four days before the fixed today, so it can't be
    // "Today".
    EXPECT_EQ(listed.history.first().badge, u"Latest"_s);
    EXPECT_EQ(listed.history.first().date, u"27 Nov"_s);
    EXPECT_EQ(listed.latest->text, u"₹34"_s);
    // 206 less the premium of 34 leaves a price of 172, and 34 / 172 is 19.77%.
    EXPECT_EQ(listed.latest->estimatedListing, u"₹206 (19.77%)"_s);
}

TEST(GMPHistoryFixture, BuiltInReplies)
{
    // The figures alone look like a premium of zero. The comment saying that it has not started
    // turns them into a dash, with neither a value nor an estimate, although the reply carries a
    // price of 175.
    const auto notStarted = IPOParser::parseGMPDetail(
        R"({"ipoGmpData":[{"gmp_date":"01-12-2026","gmp":"0","max_ipo_price":"175.00","estimated_listing_price":"175","gmp_percent_raw":"0.00","gmp_comments":"<p>GMP for X IPO has not started yet.</p>"}]})",
        1, today);
    ASSERT_TRUE(notStarted.latest);
    EXPECT_EQ(notStarted.latest->text, u"—"_s);
    EXPECT_FALSE(notStarted.latest->value);
    EXPECT_FALSE(notStarted.latest->estimatedListing);

    // Again a premium of "0", but this comment reports a recorded ₹0, so it is shown as a real
    // figure.
    const auto realZero = IPOParser::parseGMPDetail(
        u"{\"ipoGmpData\":[{\"gmp_date\":\"01-12-2026\",\"gmp\":\"0\",\"max_ipo_price\":\"99.00\","
        u"\"estimated_listing_price\":\"99\",\"gmp_percent_raw\":\"0.00\",\"gmp_comments\":\"<p>last recorded "
        u"GMP is ₹0</p>\"}]}"_s.toUtf8(),
        1, today);
    ASSERT_TRUE(realZero.latest);
    EXPECT_EQ(realZero.latest->text, u"₹0"_s);

    EXPECT_EQ(HTMLText::firstBlock(u"<div>Opening text.</div><p>Second paragraph.</p>"_s), u"Opening text."_s);
    // A web page in place of JSON gives an empty history and no exception.
    EXPECT_TRUE(IPOParser::parseGMPDetail("<html>", 1, today).history.isEmpty());
}

// Replies are read on worker threads, several at once when loads overlap:
// every parser a load and a detail use (the date formatters, the patterns,
// the brief's text breaks) must give on each of them what it gives on one.
TEST(FixtureDetails, ReadOnSeveralThreadsAtOnceAsOnOne)
{
    struct Reading
    {
        QList<IPODetail> details;
        QList<IPOSummary> list;
        IPOParser::LiveGMP history;
        // Compares all three members, so a difference in any field covered by their own operators
        // counts.
        bool operator==(const Reading &) const = default;
    };
    // The files are read once on this thread, so the workers run nothing but the parsers.
    const QByteArray mainboard = fixture("detail_3136_mainboard.json");
    const QByteArray sme = fixture("detail_2978_sme.json");
    const QByteArray list = fixture("list_82_mainboard.json");
    const QByteArray gmp = fixture("gmp_detail_1810.json");
    const auto read = [=] {
        Reading r;
        r.details = {IPOParser::parseDetail(mainboard, {}, std::nullopt, today),
                     IPOParser::parseDetail(sme, {}, std::nullopt, today)};
        r.list = IPOParser::parseList(list, IPOBoard::mainboard, today);
        r.history = IPOParser::parseGMPDetail(gmp, 1810, today);
        return r;
    };
    const Reading expected = read();
    // Empty lists would compare equal on every thread and prove nothing about the list parser.
    ASSERT_FALSE(expected.list.isEmpty());

    QThreadPool pool;
    // One thread for each of the four tasks, so that none has to wait for another and they can
    // overlap.
    pool.setMaxThreadCount(4);
    QList<QFuture<int>> readers;
    for (int t = 0; t < 4; ++t) {
        // The lambda copies read but refers to expected. That holds because expected is declared
        // before the pool, whose destructor waits for running tasks.
        readers.append(QtConcurrent::run(&pool, [read, &expected] {
            int differing = 0;
            // Mismatches are counted and handed back, so the check itself is made on the test's
            // own thread.
            for (int i = 0; i < 10; ++i)
                differing += read() == expected ? 0 : 1;
            return differing;
        }));
    }
    // result() waits for its worker and rethrows an exception that left it, so a parser that
    // throws fails the test too.
    for (qsizetype t = 0; t < readers.size(); ++t)
        EXPECT_EQ(readers[t].result(), 0) << "thread " << t;
}

} // namespace
