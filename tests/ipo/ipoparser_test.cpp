/*
 * Pins down the small readers and writers that turn loosely typed report values into numbers,
 * texts and dates, and back into display text. Each test is mainly a table of inputs and wanted
 * results, where std::nullopt means that the input is refused rather than read as zero. Dates are
 * compared as the start of a day in India, which indiaDay() supplies. The number readers differ in
 * what they accept and where they stop, so their tables are not interchangeable.
 */
#include "ipo/feed/ipoparser.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

// The result is dereferenced without a check, so callers must pass a day that exists in the
// calendar.
Date indiaDay(int y, int m, int d)
{
    return *Calendar::india().date(y, m, d);
}

// Digits are grouped the Indian way, the last three and then pairs: 12345678.9 becomes
// 1,23,45,678.9. At most two decimals are kept, trailing zeros are dropped, and a minus goes
// before the currency sign.
TEST(Money, Rupees)
{
    const std::pair<double, QString> cases[] = {
        {34, u"₹34"_s},
        {1.25, u"₹1.25"_s},
        {0.7, u"₹0.7"_s},
        {1119, u"₹1,119"_s},
        {-5, u"-₹5"_s},
        {123456.789, u"₹1,23,456.79"_s},
        {12345678.9, u"₹1,23,45,678.9"_s},
        {2.125, u"₹2.12"_s}, // half to even
    };
    for (const auto &[value, want] : cases)
        EXPECT_EQ(IPOParser::rupees(value), want) << value;
}

// Unlike rupees(), this keeps two decimals even for whole values, and the minus stands after the
// currency sign.
TEST(Money, Crore)
{
    const std::pair<double, QString> cases[] = {
        {1251.64, u"₹1,251.64 Cr"_s},     {54, u"₹54.00 Cr"_s},   {125.12, u"₹125.12 Cr"_s},
        {123456.7, u"₹1,23,456.70 Cr"_s}, {-3.5, u"₹-3.50 Cr"_s},
    };
    for (const auto &[value, want] : cases)
        EXPECT_EQ(IPOParser::crore(value), want) << value;
}

// No grouping and no currency sign. Whole values lose their decimals and others get two. The
// choice is made before rounding: 2.999 isn't whole, so it becomes "3.00" and not "3".
TEST(Money, Plain)
{
    const std::pair<double, QString> cases[] = {
        {1000, u"1000"_s}, {10.5, u"10.50"_s}, {-3, u"-3"_s}, {0.5, u"0.50"_s}, {172, u"172"_s}, {2.999, u"3.00"_s},
    };
    for (const auto &[value, want] : cases)
        EXPECT_EQ(IPOParser::plain(value), want) << value;
}

// Commas and surrounding spaces are accepted in a string, but a trailing newline is not. Infinity
// is refused however it arrives: as a word, as an overflow such as 1e400, or as a JSON double.
// Booleans count as 1 and 0.
TEST(Readers, Number)
{
    const std::pair<QJsonValue, std::optional<double>> cases[] = {
        {QJsonValue(u"1,234.5"_s), 1234.5},
        {QJsonValue(u" 12 "_s), 12},
        {QJsonValue(u"12\n"_s), std::nullopt},
        {QJsonValue(u"inf"_s), std::nullopt},
        {QJsonValue(u"NaN"_s), std::nullopt},
        {QJsonValue(u"1e400"_s), std::nullopt},
        {QJsonValue(u""_s), std::nullopt},
        {QJsonValue(u"12 cr"_s), std::nullopt},
        {QJsonValue(true), 1},
        {QJsonValue(false), 0},
        {QJsonValue(42.25), 42.25},
        {QJsonValue(std::numeric_limits<double>::infinity()), std::nullopt},
        {QJsonValue(QJsonValue::Null), std::nullopt},
        {QJsonValue(QJsonValue::Undefined), std::nullopt},
        {QJsonValue(QJsonArray{1}), std::nullopt},
    };
    for (const auto &[value, want] : cases)
        EXPECT_EQ(IPOParser::number(value), want) << value.toVariant().toString().toStdString();
}

// Here newlines are trimmed as well, and text that ends up empty gives nothing. The word "null"
// counts as missing only in lower case. Whole numbers are written without a decimal point until
// the limit that whole() also has.
TEST(Readers, Text)
{
    const std::pair<QJsonValue, std::optional<QString>> cases[] = {
        {QJsonValue(u" null "_s), std::nullopt},
        {QJsonValue(u"NULL"_s), u"NULL"_s},
        {QJsonValue(12), u"12"_s},
        {QJsonValue(-7.0), u"-7"_s},
        {QJsonValue(12.5), u"12.5"_s},
        {QJsonValue(0.0001), u"0.0001"_s},
        {QJsonValue(123456.75), u"123456.75"_s},
        {QJsonValue(1e15), u"1000000000000000.0"_s}, // past the whole-number limit, still no exponent
        {QJsonValue(0.00001), u"1e-05"_s},
        {QJsonValue(u""_s), std::nullopt},
        {QJsonValue(u" \n "_s), std::nullopt},
        {QJsonValue(u"  Ltd\n"_s), u"Ltd"_s},
        {QJsonValue(QJsonArray{1}), std::nullopt},
        {QJsonValue(QJsonValue::Null), std::nullopt},
    };
    for (const auto &[value, want] : cases)
        EXPECT_EQ(IPOParser::text(value), want) << value.toVariant().toString().toStdString();
}

// The fraction is cut off towards zero, so -2.7 gives -2. The magnitude must stay below 1e15; the
// limit itself is already refused, on both sides.
TEST(Readers, Whole)
{
    // The nearest double is 999999999999999.875, still below the limit, so cutting the fraction
    // leaves fifteen nines.
    EXPECT_EQ(IPOParser::whole(999999999999999.9), 999999999999999);
    EXPECT_EQ(IPOParser::whole(1e15), std::nullopt);
    EXPECT_EQ(IPOParser::whole(-1e15), std::nullopt);
    EXPECT_EQ(IPOParser::whole(std::numeric_limits<double>::infinity()), std::nullopt);
    EXPECT_EQ(IPOParser::whole(std::nan("")), std::nullopt);
    EXPECT_EQ(IPOParser::whole(-2.7), -2);
}

// The largest 64-bit value must come back exactly. It lies beyond the limit of whole(), and a
// double would round it up to 2^63, which no longer fits, so it can't be read by way of a double.
// A decimal text such as "12.9" is still cut to 12.
TEST(Readers, WholeNumber)
{
    const std::pair<QString, std::optional<qint64>> cases[] = {
        {u"1,000"_s, 1000},       {u"+5"_s, 5},          {u"12.9"_s, 12},   {u"1e30"_s, std::nullopt},
        {u"NaN"_s, std::nullopt}, {u""_s, std::nullopt}, {u" -42 "_s, -42}, {u"9223372036854775807"_s, INT64_MAX},
        {u"abc"_s, std::nullopt},
    };
    for (const auto &[text, want] : cases)
        EXPECT_EQ(IPOParser::wholeNumber(text), want) << text.toStdString();
}

// Parentheses mean a negative amount, so "(12.5)" is -12.5. The currency sign, spaces and commas
// are ignored, but some digits must remain: dashes and empty parentheses give nothing.
TEST(Readers, Amount)
{
    const std::pair<QString, std::optional<double>> cases[] = {
        {u"(12.5)"_s, -12.5},     {u"₹ 1,234"_s, 1234},     {u"—"_s, std::nullopt}, {u"()"_s, std::nullopt},
        {u"-"_s, std::nullopt},   {u"--"_s, std::nullopt},  {u""_s, std::nullopt},  {u"-3.25"_s, -3.25},
        {u"inf"_s, std::nullopt}, {u"nan"_s, std::nullopt},
    };
    for (const auto &[text, want] : cases)
        EXPECT_EQ(IPOParser::amount(text), want) << text.toStdString();
}

// A time after the day is ignored, whether "T" or a space separates it. Month and day need two
// digits in this form, and the day must exist: 29 February is refused in 2026 and accepted in
// 2028. Other written forms, such as "01-Dec-2026", are read as well.
TEST(Dates, IsoDate)
{
    const Date dec1 = indiaDay(2026, 12, 1);
    EXPECT_EQ(IPOParser::isoDate(u"2026-12-01T10:00:00"), dec1);
    EXPECT_EQ(IPOParser::isoDate(u"  2026-12-01  "), dec1);
    EXPECT_EQ(IPOParser::isoDate(u"01-Dec-2026"), dec1);
    EXPECT_EQ(IPOParser::isoDate(u"2026-13-01"), std::nullopt);
    EXPECT_EQ(IPOParser::isoDate(u"2026-02-29"), std::nullopt);
    EXPECT_EQ(IPOParser::isoDate(u"2028-02-29 00:00"), indiaDay(2028, 2, 29));
    EXPECT_EQ(IPOParser::isoDate(u"2026-1-5"), std::nullopt);
    EXPECT_EQ(IPOParser::isoDate(u""), std::nullopt);
    EXPECT_EQ(IPOParser::isoDate(std::optional<QString>()), std::nullopt);
    // The start of the day in India is the evening before in UTC.
    EXPECT_EQ(dec1.toDateTime().toString(Qt::ISODate), u"2026-11-30T18:30:00Z");
}

// isoDate reads the usual "yyyy-MM-dd" itself; what it reads must be what
// the formatter would read, also where the formatter's calendar is Julian
// (before 15 October 1582) and on the days whose midnight India time skipped.
TEST(Dates, IsoDateAgreesWithTheFormatter)
{
    // The reading without the hand-written path: the formatter, then the
    // written forms.
    auto byFormatter = [](const QString &text) -> std::optional<Date> {
        // Parsing gives an instant, which startOfDay moves to the first moment of that day in
        // India. On a day without a midnight that is not 00:00.
        if (const auto instant = IPOParser::isoDay().parse(text))
            return Calendar::india().startOfDay(*instant);
        return IPOParser::displayDate(text);
    };
    // 1580 to 1584 surrounds the change of calendar, and 1900 to 1950 covers years in which
    // India's clocks were changed. The outer ranges test the ends of four-digit years. Together
    // these are 64 years, or 23,808 texts.
    for (const auto &[first, last] : {std::pair{1, 2}, std::pair{1580, 1584}, std::pair{1900, 1950},
                                      std::pair{2024, 2027}, std::pair{9998, 9999}}) {
        for (int year = first; year <= last; ++year) {
            for (int month = 1; month <= 12; ++month) {
                // Each month runs to 31, so days such as 30 February are included and both
                // readings must refuse them alike.
                for (int day = 1; day <= 31; ++day) {
                    // Padding to four and two digits gives texts like "0001-01-01", the width that
                    // the ISO form needs.
                    const QString text = u"%1-%2-%3"_s.arg(year, 4, 10, QChar(u'0'))
                                             .arg(month, 2, 10, QChar(u'0'))
                                             .arg(day, 2, 10, QChar(u'0'));
                    EXPECT_EQ(IPOParser::isoDate(text), byFormatter(text)) << text.toStdString();
                }
            }
        }
    }
}

// Tags are removed before reading, and text with nothing left after that gives no date. The
// weekday may be short, long or absent.
TEST(Dates, DisplayDate)
{
    const Date dec1 = indiaDay(2026, 12, 1);
    const std::pair<QString, std::optional<Date>> cases[] = {
        {u"<b>Tue, Dec 1, 2026</b>"_s, dec1},
        {u"December 1, 2026"_s, dec1},
        {u"01-12-2026"_s, dec1},
        {u"01 Dec 2026"_s, dec1},
        {u"Tuesday, December 1, 2026"_s, dec1},
        {u"1 Dec 2026"_s, dec1},
        {u"Dec 1, 2026"_s, dec1},
        {u"soon"_s, std::nullopt},
        {u"<i></i>"_s, std::nullopt},
    };
    for (const auto &[text, want] : cases)
        EXPECT_EQ(IPOParser::displayDate(text), want) << text.toStdString();
}

// dec1 is still 30 November in UTC, so a formatter without India's zone would write the wrong day
// in each of these.
TEST(Dates, SharedFormattersWriteIndiaTime)
{
    const Date dec1 = indiaDay(2026, 12, 1);
    EXPECT_EQ(IPOParser::isoDay().format(dec1), u"2026-12-01");
    EXPECT_EQ(IPOParser::timelineOut().format(dec1), u"Tue, 1 Dec 2026");
    EXPECT_EQ(IPOParser::dayMonthOut().format(dec1), u"01 Dec");
    EXPECT_EQ(IPOParser::dayMonthYearOut().format(dec1), u"1 Dec 2026");
    EXPECT_EQ(IPOParser::monthOut().format(dec1), u"Dec");
    EXPECT_EQ(IPOParser::gmpDayIn().parse(u"01-12-2026"), dec1);
    EXPECT_EQ(Calendar::india().zoneId(), u"Asia/Kolkata");
}

// The cap is price times shares, divided by 1e7 for crore: 100 × 125,000,000 gives 1,250. An upper
// price of 0 gives way to the final price: 50 × 2,00,00,000 gives 100. Without a usable price or
// share count, market_cap is taken as it is, already in crore.
TEST(Texts, MarketCap)
{
    EXPECT_EQ(IPOParser::marketCap({{u"issue_price_upper"_s, 100}, {u"total_shareholding_post_issue"_s, 125000000}}),
              u"₹1,250.00 Cr");
    EXPECT_EQ(IPOParser::marketCap({{u"issue_price_upper"_s, 0},
                                    {u"issue_price_final"_s, u"50"_s},
                                    {u"total_shareholding_post_issue"_s, u"2,00,00,000"_s}}),
              u"₹100.00 Cr");
    EXPECT_EQ(IPOParser::marketCap({{u"issue_price_upper"_s, u"-"_s}, {u"market_cap"_s, 500}}), u"₹500.00 Cr");
    EXPECT_EQ(IPOParser::marketCap({{u"issue_price_upper"_s, 10}, {u"market_cap"_s, 500}}), u"₹500.00 Cr");
    EXPECT_EQ(IPOParser::marketCap({}), u"—");
}

// Both sides of "to", in any case, must be numbers to become a band. Otherwise the text just gets
// a currency sign in front, as with "100 to", unless it already has one. Numbers lose their
// grouping commas, and blank text becomes a dash.
TEST(Texts, PriceBand)
{
    const std::pair<QString, QString> cases[] = {
        {u"163 to 172"_s, u"₹163 – ₹172"_s},
        {u"₹ 100"_s, u"₹ 100"_s},
        {u"100"_s, u"₹100"_s},
        {u"10.5"_s, u"₹10.50"_s},
        {u""_s, u"—"_s},
        {u"  "_s, u"—"_s},
        {u"Rs. 100 to 120"_s, u"₹Rs. 100 to 120"_s},
        {u"95 TO 100.5"_s, u"₹95 – ₹100.50"_s},
        {u"1,000 to 1,050"_s, u"₹1000 – ₹1050"_s},
        {u"100 to"_s, u"₹100 to"_s},
    };
    for (const auto &[text, want] : cases)
        EXPECT_EQ(IPOParser::priceBand(text), want) << text.toStdString();
}

} // namespace
