/*
 * Feeds hand-made JSON replies to parseGMPDetail and checks the two results that come back
 * together, the latest premium and the history of days. Rows built as JSON objects are wrapped by
 * reply() and go through parse(), which fixes today at 1 December 2026 so that no badge depends on
 * the machine's clock. The first row of a reply supplies the latest premium and carries the only
 * badge. gmpBadge is also called directly, since a row parsed on one day can be judged again on a
 * later one.
 */
#include "ipo/feed/ipogmphistoryparser.h"
#include "ipo/feed/ipoparser.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "support/printers.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Gives the first moment of the day in India, so adding -1 lands on the day before. The result is
// dereferenced unchecked: pass only days that exist.
Date indiaDay(int y, int m, int d)
{
    return *Calendar::india().date(y, m, d);
}

// Half past midnight in India is still the evening before in UTC.
const Date today = indiaDay(2026, 12, 1).adding(30 * 60);

QByteArray reply(const QJsonArray &rows)
{
    return QJsonDocument(QJsonObject{{u"ipoGmpData"_s, rows}}).toJson(QJsonDocument::Compact);
}

// The id does not choose a row; it comes back as the investorGainID of the latest hit.
IPOParser::LiveGMP parse(const QByteArray &data, std::optional<qint64> id = 1)
{
    return IPOParser::parseGMPDetail(data, id, today);
}

TEST(GMPHistory, UnreadableRepliesGiveNothing)
{
    // One bad entry spoils the whole reply: a list with a good row and a bare 2 gives nothing, not
    // one row.
    const QByteArray cases[] = {
        "<html>",
        "",
        "[]",
        "5",
        R"({"ipoGmpData":[]})",
        R"({"ipoGmpData":{"gmp":1}})",
        R"({"ipoGmpData":[{"gmp":1},2]})",
        R"({"other":[{"gmp":1}]})",
    };
    for (const auto &data : cases) {
        const auto live = parse(data);
        EXPECT_FALSE(live.latest) << data.toStdString();
        EXPECT_TRUE(live.history.isEmpty()) << data.toStdString();
    }
}

TEST(GMPHistory, KeepsTheNewestTenRows)
{
    QJsonArray rows;
    // Newest day first: 14 to 5 November are kept and 4 to 1 dropped. The day is padded to two
    // digits, so 5 is sent as 05-11-2026.
    for (int day = 14; day >= 1; --day)
        rows.append(QJsonObject{{u"gmp_date"_s, u"%1-11-2026"_s.arg(day, 2, 10, QChar(u'0'))}, {u"gmp"_s, day}});
    const auto live = parse(reply(rows));
    ASSERT_EQ(live.history.size(), 10);
    EXPECT_EQ(live.history.first().date, u"14 Nov"_s);
    EXPECT_EQ(live.history.last().date, u"05 Nov"_s);
    for (qsizetype i = 0; i < live.history.size(); ++i) {
        EXPECT_EQ(live.history[i].isLatest, i == 0) << i;
        EXPECT_EQ(live.history[i].badge.has_value(), i == 0) << i;
    }
    EXPECT_EQ(live.history.first().badge, u"Latest"_s);
}

TEST(GMPHistory, PremiumThatHasNotStartedIsADash)
{
    // The zeros here are no real quote: the comment text says the premium has not started, so
    // every figure derived from them must go as well, in the latest hit and in the history row
    // alike.
    const auto live = parse(
        R"({"ipoGmpData":[{"gmp_date":"01-12-2026","gmp":"0","max_ipo_price":"175.00","estimated_listing_price":"175","gmp_percent_raw":"0.00","gmp_comments":"<p>GMP for X IPO has not started yet.</p>"}]})");
    ASSERT_TRUE(live.latest);
    EXPECT_EQ(live.latest->text, u"—"_s);
    EXPECT_EQ(live.latest->value, std::nullopt);
    EXPECT_EQ(live.latest->percentText, std::nullopt);
    EXPECT_EQ(live.latest->estimatedListing, std::nullopt);
    ASSERT_EQ(live.history.size(), 1);
    EXPECT_EQ(live.history[0].gmpText, u"—"_s);
    EXPECT_EQ(live.history[0].gmp, std::nullopt);
}

TEST(GMPHistory, RealZeroPremiumStays)
{
    // The same "0" as a started premium is a real value, so the percent and the listing estimate
    // stay. Only the wording of the comment separates this from the case above.
    const auto live = parse(
        R"({"ipoGmpData":[{"gmp_date":"01-12-2026","gmp":"0","max_ipo_price":"99.00","estimated_listing_price":"99","gmp_percent_raw":"0.00","gmp_comments":"<p>last recorded GMP is ₹0</p>"}]})");
    ASSERT_TRUE(live.latest);
    EXPECT_EQ(live.latest->text, u"₹0"_s);
    EXPECT_EQ(live.latest->value, 0.0);
    EXPECT_EQ(live.latest->percentText, u"0.00%"_s);
    EXPECT_EQ(live.latest->estimatedListing, u"₹99 (0.00%)"_s);
}

TEST(GMPHistory, PercentAndEstimatedListing)
{
    struct Case
    {
        const char *name;
        QJsonObject row;
        std::optional<QString> percentText;
        std::optional<QString> estimatedListing;
    };
    // A missing listing price is made up from price plus premium, 100 + 12 = 112 or 100 - 5 = 95,
    // and is shown without a percent even where percentText is set. Two times 1.7e308 exceeds the
    // range of a double, so no estimate is given. Without a usable price or premium the percent
    // sent along is dropped too.
    const Case cases[] = {
        {"all given",
         {{u"gmp"_s, u"1.25"_s},
          {u"max_ipo_price"_s, u"191"_s},
          {u"estimated_listing_price"_s, 192.25},
          {u"gmp_percent_raw"_s, u"0.65"_s}},
         u"0.65%"_s,
         u"₹192.25 (0.65%)"_s},
        {"percent from the HTML cell",
         {{u"gmp"_s, 34},
          {u"max_ipo_price"_s, 172},
          {u"estimated_listing_price"_s, 206},
          {u"gmp_percent_calc"_s, u"<b>₹206</b> ( 19.77 % )"_s}},
         u"19.77%"_s,
         u"₹206 (19.77%)"_s},
        {"no listing price: price plus premium, no percent",
         {{u"gmp"_s, 12}, {u"max_ipo_price"_s, 100}},
         std::nullopt,
         u"₹112"_s},
        {"price of 0: a premium quoted before the band",
         {{u"gmp"_s, 12},
          {u"max_ipo_price"_s, u"0.00"_s},
          {u"estimated_listing_price"_s, 0},
          {u"gmp_percent_raw"_s, u"0.00"_s}},
         std::nullopt,
         std::nullopt},
        {"a listing price that overflows",
         {{u"gmp"_s, 1.7e308}, {u"max_ipo_price"_s, 1.7e308}},
         std::nullopt,
         std::nullopt},
        {"no price at all", {{u"gmp"_s, 12}, {u"gmp_percent_raw"_s, u"5"_s}}, std::nullopt, std::nullopt},
        {"no premium",
         {{u"gmp"_s, u"-"_s}, {u"max_ipo_price"_s, 100}, {u"gmp_percent_raw"_s, u"5"_s}},
         std::nullopt,
         std::nullopt},
        {"negative premium",
         {{u"gmp"_s, -5}, {u"max_ipo_price"_s, 100}, {u"gmp_percent_raw"_s, u"-5.00"_s}},
         u"-5.00%"_s,
         u"₹95"_s},
    };
    for (const auto &c : cases) {
        const auto live = parse(reply({c.row}));
        // A row without a readable premium still counts as the latest hit; only its figures are
        // absent.
        ASSERT_TRUE(live.latest) << c.name;
        EXPECT_EQ(live.latest->percentText, c.percentText) << c.name;
        EXPECT_EQ(live.latest->estimatedListing, c.estimatedListing) << c.name;
        EXPECT_EQ(live.history[0].estimatedListingText, c.estimatedListing) << c.name;
    }
}

TEST(GMPHistory, RowTexts)
{
    // The first row has a comma inside its number and an empty last_updated, so the time comes
    // from last_updated_gmp. The second has a date without a year: the text is kept, but no isoDay
    // can be set. The third has neither date nor premium and shows dashes.
    const auto live = parse(reply({QJsonObject{{u"gmp_date"_s, u"27-11-2026"_s},
                                               {u"gmp"_s, u"1,034"_s},
                                               {u"total"_s, u"48.12"_s},
                                               {u"est_profit"_s, u"2958"_s},
                                               {u"last_updated"_s, u""_s},
                                               {u"last_updated_gmp"_s, u"27-Nov-2026 09:58"_s}},
                                   QJsonObject{{u"gmp_date"_s, u"27 Nov"_s}, {u"gmp"_s, 0.7}, {u"total"_s, 3}},
                                   QJsonObject{{u"gmp"_s, QJsonValue::Null}, {u"last_updated"_s, u"today"_s}}}),
                            1818);
    ASSERT_EQ(live.history.size(), 3);
    const IPOGMPDay first{
        u"27 Nov"_s, 1034.0,      u"₹1,034"_s,    u"48.12×"_s, std::nullopt, u"₹2,958"_s, u"27-Nov-2026 09:58"_s,
        true,        u"Latest"_s, u"2026-11-27"_s};
    EXPECT_EQ(live.history[0], first);
    const IPOGMPDay second{u"27 Nov"_s,  0.7,          u"₹0.7"_s, u"3×"_s,      std::nullopt,
                           std::nullopt, std::nullopt, false,     std::nullopt, std::nullopt};
    EXPECT_EQ(live.history[1], second);
    EXPECT_EQ(live.history[2].date, u"—"_s);
    EXPECT_EQ(live.history[2].gmpText, u"—"_s);
    EXPECT_EQ(live.history[2].lastUpdated, u"today"_s);

    const IPOParser::GMPHit latest{u"₹1,034"_s, 1034.0, std::nullopt, u"27-Nov-2026 09:58"_s, std::nullopt, 1818};
    EXPECT_EQ(live.latest, latest);
    // Without an id the hit has none, rather than a 0 or the default of parse().
    EXPECT_EQ(parse(reply(QJsonArray{QJsonObject{{u"gmp"_s, 1}}}), std::nullopt).latest->investorGainID, std::nullopt);
}

TEST(GMPHistory, BadgeOfTheFirstRow)
{
    const auto live = parse(reply({QJsonObject{{u"gmp_date"_s, u"01-12-2026"_s}, {u"gmp"_s, 3}},
                                   QJsonObject{{u"gmp_date"_s, u"30-11-2026"_s}, {u"gmp"_s, 2}}}));
    ASSERT_EQ(live.history.size(), 2);
    const IPOGMPDay &row = live.history[0];
    EXPECT_EQ(row.badge, u"Today"_s);
    EXPECT_EQ(row.isoDay, u"2026-12-01"_s);

    // The badge is worked out again from isoDay and the day passed in, not copied from the row, so
    // the stored Today turns into Latest later on.
    EXPECT_EQ(IPOParser::gmpBadge(row, true, today), u"Today"_s);
    EXPECT_EQ(IPOParser::gmpBadge(row, true, Calendar::india().addingDays(today, 3)), u"Latest"_s);
    EXPECT_EQ(IPOParser::gmpBadge(row, false, today), std::nullopt);
    // The day is judged in India time: 23:59 there is still the same day.
    EXPECT_EQ(IPOParser::gmpBadge(row, true, indiaDay(2026, 12, 2).adding(-1)), u"Today"_s);
    EXPECT_EQ(IPOParser::gmpBadge(row, true, indiaDay(2026, 12, 2)), u"Latest"_s);

    // With no isoDay there is nothing to compare, so the stored badge comes back unchanged, even
    // in 2030. Once that is cleared too, even the first row gets none.
    IPOGMPDay undated = row;
    undated.isoDay.reset();
    EXPECT_EQ(IPOParser::gmpBadge(undated, true, indiaDay(2030, 1, 1)), u"Today"_s);
    undated.badge.reset();
    EXPECT_EQ(IPOParser::gmpBadge(undated, true, today), std::nullopt);

    // Parsed the day after, the same row is only the latest.
    const auto later =
        IPOParser::parseGMPDetail(reply({QJsonObject{{u"gmp_date"_s, u"01-12-2026"_s}}}), 1, indiaDay(2026, 12, 2));
    EXPECT_EQ(later.history[0].badge, u"Latest"_s);
}

} // namespace
