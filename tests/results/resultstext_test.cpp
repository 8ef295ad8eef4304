/*
 * Checks the exact strings, bar widths and colours that the ResultsText functions give the results
 * views. Tables of named cases drive the parameterised tests for market caps, quarter progress,
 * day cells and dates, and plain tests cover the remaining texts. The functions are called
 * directly with plain values, so no view or model is needed. Expected colours come from the
 * theme's own tokens, so a changed theme value does not break these tests, but a different choice
 * of token does.
 */
#include "results/resultstext.h"
#include "support/qtprinters.h"
#include "support/testdata.h"
#include "ui/theme.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

struct CapCase
{
    const char *name;
    // Whole rupees, not crore; an empty value means the cap is unknown, which is shown differently
    // from zero.
    std::optional<double> rupees;
    QString searchLabel; // mcapLabel
    QString sheetText;   // formatMCap
    // As a friend it is found through the case type, so GoogleTest prints the case name instead of
    // the object's bytes.
    friend void PrintTo(const CapCase &c, std::ostream *os)
    {
        *os << c.name;
    }
};

class MarketCapTexts : public ::testing::TestWithParam<CapCase>
{
};

// The search row and the day sheet agree from one crore up; below it only
// the sheet writes two decimals.
TEST_P(MarketCapTexts, WriteCroreLakhCroreAndThousands)
{
    EXPECT_EQ(ResultsText::mcapLabel(GetParam().rupees), GetParam().searchLabel);
    EXPECT_EQ(ResultsText::formatMCap(GetParam().rupees), GetParam().sheetText);
}

// One crore is 1e7 rupees and one lakh crore is 1e12. The unit is picked before rounding:
// 9,999,600,000 is 999.96 crore, still below a thousand, so it reads 1000.0 Cr and not 1.0k. In
// the same way 9.9999e11 is 99.999 thousand crore and reads 100.0k Cr. 12,345,678,000,000 is
// 12.345678 lakh crore, rounded to 12.35.
INSTANTIATE_TEST_SUITE_P(
    Rupees, MarketCapTexts,
    ::testing::Values(CapCase{"Missing", std::nullopt, u"\u2014"_s, u"\u2014"_s},
                      CapCase{"Zero", 0.0, u"\u20B90.0 Cr"_s, u"\u20B90.00 Cr"_s},
                      CapCase{"HalfACrore", 5e6, u"\u20B90.5 Cr"_s, u"\u20B90.50 Cr"_s},
                      CapCase{"BelowOneCrore", 4.2e6, u"\u20B90.4 Cr"_s, u"\u20B90.42 Cr"_s},
                      CapCase{"OneCrore", 1e7, u"\u20B91.0 Cr"_s, u"\u20B91.0 Cr"_s},
                      CapCase{"RoundsUpBelowAThousand", 9'999'600'000.0, u"\u20B91000.0 Cr"_s, u"\u20B91000.0 Cr"_s},
                      CapCase{"AThousandCrore", 1e10, u"\u20B91.0k Cr"_s, u"\u20B91.0k Cr"_s},
                      CapCase{"FiveThousandCrore", 5e10, u"\u20B95.0k Cr"_s, u"\u20B95.0k Cr"_s},
                      CapCase{"JustBelowALakhCrore", 9.9999e11, u"\u20B9100.0k Cr"_s, u"\u20B9100.0k Cr"_s},
                      CapCase{"ALakhCrore", 1e12, u"\u20B91.00 L Cr"_s, u"\u20B91.00 L Cr"_s},
                      CapCase{"TwelveLakhCrore", 12'345'678'000'000.0, u"\u20B912.35 L Cr"_s, u"\u20B912.35 L Cr"_s}),
    [](const auto &info) { return std::string(info.param.name); });

struct ProgressCase
{
    const char *name;
    qint64 declared;
    qint64 total;
    QString label;
    double barOn400; // the bar's width on a 400-wide track
    // Either 0 or 0.45 in these cases: the glow does not grow with the share.
    double glow;
    friend void PrintTo(const ProgressCase &c, std::ostream *os)
    {
        *os << c.name;
    }
};

class QuarterProgressTexts : public ::testing::TestWithParam<ProgressCase>
{
};

TEST_P(QuarterProgressTexts, LabelBarAndGlow)
{
    const ProgressCase &c = GetParam();
    EXPECT_EQ(ResultsText::percentLabel(ResultsText::percent(c.declared, c.total)), c.label);
    EXPECT_DOUBLE_EQ(ResultsText::barWidth(c.declared, c.total, 400), c.barOn400);
    EXPECT_DOUBLE_EQ(ResultsText::glowOpacity(c.declared, c.total), c.glow);
}

// 3 of 40 is 7.5%, which is 30 on a 400-wide track. From ten per cent up the label drops decimals
// and rounds down, so 99.5 reads 99%. Below ten it keeps one decimal, chosen before rounding: 399
// of 4000 is 9.975 and reads 10.0%. 1 of 1000 would be 0.4 wide, so the minimum of 6 applies. A
// zero total counts as no progress. 5 of 4 keeps its 125% label, but the bar stops at the track's
// 400.
INSTANTIATE_TEST_SUITE_P(Shares, QuarterProgressTexts,
                         ::testing::Values(ProgressCase{"SevenAndAHalf", 3, 40, u"7.5%"_s, 30, 0.45},
                                           ProgressCase{"Ten", 4, 40, u"10%"_s, 40, 0.45},
                                           ProgressCase{"FloorsNinetyNinePointFive", 199, 200, u"99%"_s, 398, 0.45},
                                           ProgressCase{"OneInAThousand", 1, 1000, u"0.1%"_s, 6, 0.45},
                                           ProgressCase{"TinyShareStillSixWide", 1, 3000, u"0.0%"_s, 6, 0.45},
                                           ProgressCase{"DecimalBelowTenBeforeRounding", 399, 4000, u"10.0%"_s, 39.9,
                                                        0.45},
                                           ProgressCase{"NothingDeclared", 0, 2300, u"0%"_s, 0, 0},
                                           ProgressCase{"NoTotal", 5, 0, u"0%"_s, 0, 0},
                                           ProgressCase{"OverAHundred", 5, 4, u"125%"_s, 400, 0.45}),
                         [](const auto &info) { return std::string(info.param.name); });

// Uses the fixture's name only as a suite name; a plain TEST has no GetParam().
TEST(QuarterProgressTexts, CountsUseIndianGroupingAndTheOfLine)
{
    EXPECT_EQ(ResultsText::countText(1234), u"1,234"_s);
    // Indian grouping takes the last three digits, then pairs.
    EXPECT_EQ(ResultsText::countText(123456), u"1,23,456"_s);
    EXPECT_EQ(ResultsText::countText(0), u"0"_s);
    // 790 of 2134 is 37.02%, shown without decimals because it is above ten.
    EXPECT_EQ(ResultsText::ofLine(790, 2134), u"of 2,134 companies \u00B7 37%"_s);
    EXPECT_EQ(ResultsText::ofLine(3, 0), u"of 0 companies \u00B7 0%"_s);
    // Only the ending is checked, so the wording before it can change freely.
    EXPECT_TRUE(ResultsText::progressNote(false).endsWith(u"Total is an estimate"_s));
    EXPECT_TRUE(ResultsText::progressNote(true).endsWith(u"Total = NSE mainboard"_s));
    EXPECT_EQ(ResultsText::quarterSubtitle(u"FY 2025-26"_s), u"Mainboard \u00B7 FY 2025-26"_s);
}

struct CellCase
{
    const char *name;
    bool inMonth;
    bool hovering;
    qint64 count;
    QColor fill;
    QColor stroke;
    QString unit;
    QString tooltip;
    friend void PrintTo(const CellCase &c, std::ostream *os)
    {
        *os << c.name;
    }
};

class DayCellLook : public ::testing::TestWithParam<CellCase>
{
};

TEST_P(DayCellLook, FillOutlineAndTexts)
{
    const CellCase &c = GetParam();
    EXPECT_EQ(ResultsText::cellFill(c.inMonth, c.hovering, c.count), c.fill);
    // The outline takes no month argument, so a hovered cell of another month gets the hover
    // outline although its fill ignores the hover.
    EXPECT_EQ(ResultsText::cellStroke(c.hovering, c.count), c.stroke);
    EXPECT_EQ(ResultsText::countUnit(c.count), c.unit);
    EXPECT_EQ(ResultsText::cellTooltip(c.count), c.tooltip);
}

using namespace AppTheme;
// An empty day has its own fainter fill and the plain border. A count of one switches the unit to
// the singular, while the tooltip keeps the plural.
INSTANTIATE_TEST_SUITE_P(
    Cells, DayCellLook,
    ::testing::Values(CellCase{"EmptyDay", true, false, 0, surfaceElevated.color(0.42), border.color(), u"companies"_s,
                               u"No results scheduled"_s},
                      CellCase{"OneCompany", true, false, 1, surfaceElevated.color(), accent.color(0.16), u"company"_s,
                               u"1 companies \u2014 click to view"_s},
                      CellCase{"Hovered", true, true, 4, surfaceHover.color(), accent.color(0.35), u"companies"_s,
                               u"4 companies \u2014 click to view"_s},
                      CellCase{"OtherMonthIgnoresHover", false, true, 3, background.color(0.35), accent.color(0.35),
                               u"companies"_s, u"3 companies \u2014 click to view"_s}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DayCellLook, TodayNumberUsesTheRingColour)
{
    // The first flag wins: the ring colour is used even with the second flag false.
    EXPECT_EQ(ResultsText::dayNumberColor(true, false), todayRing.color());
    EXPECT_EQ(ResultsText::dayNumberColor(false, true), textPrimary.color());
    EXPECT_EQ(ResultsText::dayNumberColor(false, false), textSecondary.color());
}

struct DateCase
{
    const char *name;
    // An instant, not a bare calendar day; the texts depend on where it falls in India time.
    Date day;
    QString title;
    QString searchDate;
    friend void PrintTo(const DateCase &c, std::ostream *os)
    {
        *os << c.name;
    }
};

class DayTexts : public ::testing::TestWithParam<DateCase>
{
};

// en_IN in India time: September is "Sept", and a moment late in the
// UTC evening is already the next India day.
TEST_P(DayTexts, TitleAndSearchDate)
{
    EXPECT_EQ(ResultsText::dayTitle(GetParam().day), GetParam().title);
    EXPECT_EQ(ResultsText::searchDate(GetParam().day), GetParam().searchDate);
}

// 1767206700 is 31 December 2025 18:45 UTC, which is 00:15 on 1 January 2026 in India, so the day,
// month and year all move on.
INSTANTIATE_TEST_SUITE_P(India, DayTexts,
                         ::testing::Values(DateCase{"August", TestData::day(2025, 8, 14), u"Thursday, 14 August 2025"_s,
                                                    u"Thu, 14 Aug 2025"_s},
                                           DateCase{"September", TestData::day(2025, 9, 2),
                                                    u"Tuesday, 2 September 2025"_s, u"Tue, 2 Sept 2025"_s},
                                           DateCase{"November", TestData::day(2025, 11, 7),
                                                    u"Friday, 7 November 2025"_s, u"Fri, 7 Nov 2025"_s},
                                           DateCase{"LateUtcEvening", Date::fromUnixSeconds(1767206700),
                                                    u"Thursday, 1 January 2026"_s, u"Thu, 1 Jan 2026"_s}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(DayTexts, CountLineAndSearchLines)
{
    EXPECT_EQ(ResultsText::dayCountLine(1), u"1 company declaring results"_s);
    EXPECT_EQ(ResultsText::dayCountLine(0), u"0 companies declaring results"_s);
    EXPECT_EQ(ResultsText::dayCountLine(14), u"14 companies declaring results"_s);
    // Twelve matches fit in the list, so the footer starts at thirteen. Its total is written
    // without grouping, unlike countText().
    EXPECT_EQ(ResultsText::searchFooter(12), std::nullopt);
    EXPECT_EQ(ResultsText::searchFooter(13), u"Showing 12 of 13 matches"_s);
    EXPECT_EQ(ResultsText::searchFooter(1200), u"Showing 12 of 1200 matches"_s);
    // The query is quoted as typed, with its spaces kept.
    EXPECT_EQ(ResultsText::noMatchText(u"  abc "_s), u"No companies found for \u201C  abc \u201D"_s);
}

} // namespace
