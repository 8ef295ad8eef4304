/*
 * Pins how a results quarter is labelled, keyed and found from a date, mostly with tables of named
 * rows that feed parameterised tests. A quarter is just an end year and an end month.
 * reportingStart() goes from a quarter to an instant, reporting() goes from an instant back to a
 * quarter, and options() lists four quarters around that one. The date-based calls take a
 * calendar, so rows written as UTC instants can check on which side of India's midnight a moment
 * falls.
 */
#include "foundation/calendar.h"
#include "results/resultquarter.h"

#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::Literals::StringLiterals;

// GoogleTest finds this by argument-dependent lookup, which would miss it inside the unnamed
// namespace below.
void PrintTo(const ResultQuarter &q, std::ostream *os)
{
    *os << "(" << q.endYear << ", " << q.endMonth << ")";
}

namespace {

// Row names become test name suffixes, so they must be unique within a table and hold only
// letters, digits or underscores.
template <class Row>
std::string rowName(const testing::TestParamInfo<Row> &info)
{
    return info.param.name;
}

Date indiaDay(int year, int month, int day)
{
    // Dereferenced without a check, so the arguments must name a day that exists.
    return *Calendar::india().date(year, month, day);
}

// An instant given in UTC.
Date utcInstant(int year, int month, int day, int hour, int minute, int second)
{
    // Seconds are counted on from the UTC day: 18:30:00 adds 66600.
    return Calendar::utc().date(year, month, day)->adding(hour * 3600 + minute * 60 + second);
}

struct LabelRow
{
    const char *name;
    ResultQuarter quarter;
    QString label;
    QString fiscalLabel;
};

void PrintTo(const LabelRow &row, std::ostream *os)
{
    *os << row.name;
}

class Labels : public testing::TestWithParam<LabelRow>
{
};

TEST_P(Labels, NameQuarterAndFiscalYear)
{
    EXPECT_EQ(GetParam().quarter.label(), GetParam().label);
    EXPECT_EQ(GetParam().quarter.fiscalLabel(), GetParam().fiscalLabel);
}

// The fiscal year is named after the year it ends in, and it turns over after March: an end month
// of 3 in 2026 gives FY26, 6 gives FY27. December 2099 therefore falls in the year ending 2100,
// written 00. May is no quarter end: its quarter and months fall back to those of March, while its
// fiscal year still goes by the month, hence Q4 FY27.
INSTANTIATE_TEST_SUITE_P(
    Rows, Labels,
    testing::Values(
        LabelRow{"March", {2026, 3}, u"Q4 FY26 \u00b7 Jan\u2013Mar 2026"_s, u"FY 2025-26"_s},
        LabelRow{"June", {2026, 6}, u"Q1 FY27 \u00b7 Apr\u2013Jun 2026"_s, u"FY 2026-27"_s},
        LabelRow{"September", {2026, 9}, u"Q2 FY27 \u00b7 Jul\u2013Sep 2026"_s, u"FY 2026-27"_s},
        LabelRow{"December", {2025, 12}, u"Q3 FY26 \u00b7 Oct\u2013Dec 2025"_s, u"FY 2025-26"_s},
        LabelRow{"CenturyEndPadsTwoDigits", {2099, 12}, u"Q3 FY00 \u00b7 Oct\u2013Dec 2099"_s, u"FY 2099-00"_s},
        LabelRow{"SingleDigitYear", {2009, 3}, u"Q4 FY09 \u00b7 Jan\u2013Mar 2009"_s, u"FY 2008-09"_s},
        LabelRow{"OtherMonthNamedAsMarchQuarter", {2026, 5}, u"Q4 FY27 \u00b7 Jan\u2013Mar 2026"_s, u"FY 2026-27"_s}),
    rowName<LabelRow>);

TEST(ResultQuarterIdentity, KeyEqualityAndHashFollowBothFields)
{
    const ResultQuarter q{2026, 3};
    // The key is the year times 100 plus the month.
    EXPECT_EQ(q.id(), 202603);
    EXPECT_EQ(q, (ResultQuarter{2026, 3}));
    EXPECT_NE(q, (ResultQuarter{2026, 6}));
    EXPECT_NE(q, (ResultQuarter{2025, 3}));
    EXPECT_EQ(qHash(q), qHash(ResultQuarter{2026, 3}));
    // Equal quarters must collapse to one entry, so three values leave two.
    const QSet<ResultQuarter> set{q, ResultQuarter{2026, 3}, ResultQuarter{2026, 6}};
    EXPECT_EQ(set.size(), 2);
}

struct ReportingStartRow
{
    const char *name;
    ResultQuarter quarter;
    Date expected;
};

void PrintTo(const ReportingStartRow &row, std::ostream *os)
{
    *os << row.name;
}

class ReportingStart : public testing::TestWithParam<ReportingStartRow>
{
};

TEST_P(ReportingStart, IsFirstDayAfterQuarterInIndiaTime)
{
    EXPECT_EQ(GetParam().quarter.reportingStart(Calendar::india()), GetParam().expected);
}

// The March row gives its instant in UTC, so it does not lean on the India calendar to state the
// expected value. December has to roll over into January of the next year.
INSTANTIATE_TEST_SUITE_P(Rows, ReportingStart,
                         testing::Values(
                             // 1 April 2026 00:00 in India is 31 March 18:30 UTC.
                             ReportingStartRow{"March", {2026, 3}, utcInstant(2026, 3, 31, 18, 30, 0)},
                             ReportingStartRow{"June", {2026, 6}, indiaDay(2026, 7, 1)},
                             ReportingStartRow{"September", {2026, 9}, indiaDay(2026, 10, 1)},
                             ReportingStartRow{"DecemberCrossesYear", {2025, 12}, indiaDay(2026, 1, 1)}),
                         rowName<ReportingStartRow>);

TEST(ReportingStartCalendar, FollowsTheGivenCalendarsZone)
{
    // The same quarter starts at midnight UTC here, five and a half hours later than in India.
    EXPECT_EQ((ResultQuarter{2026, 3}.reportingStart(Calendar::utc())), utcInstant(2026, 4, 1, 0, 0, 0));
}

struct ReportingRow
{
    const char *name;
    Date on;
    ResultQuarter expected;
};

void PrintTo(const ReportingRow &row, std::ostream *os)
{
    *os << row.name;
}

class Reporting : public testing::TestWithParam<ReportingRow>
{
};

TEST_P(Reporting, IsLastQuarterEndedBeforeTheDay)
{
    EXPECT_EQ(ResultQuarter::reporting(GetParam().on, Calendar::india()), GetParam().expected);
}

// The rows sit on both sides of the quarter ends. A quarter still counts as running on its last
// day, so 31 March gives December and only 1 April gives March.
INSTANTIATE_TEST_SUITE_P(
    Rows, Reporting,
    testing::Values(ReportingRow{"January1", indiaDay(2026, 1, 1), {2025, 12}},
                    ReportingRow{"March31", indiaDay(2026, 3, 31), {2025, 12}},
                    ReportingRow{"April15", indiaDay(2026, 4, 15), {2026, 3}},
                    ReportingRow{"June30", indiaDay(2026, 6, 30), {2026, 3}},
                    ReportingRow{"July1", indiaDay(2026, 7, 1), {2026, 6}},
                    ReportingRow{"September30", indiaDay(2026, 9, 30), {2026, 6}},
                    ReportingRow{"October1", indiaDay(2026, 10, 1), {2026, 9}},
                    ReportingRow{"December31", indiaDay(2026, 12, 31), {2026, 9}},
                    // The last second of 31 March and the first of 1 April in India time.
                    ReportingRow{"LastSecondOfMarch31India", utcInstant(2026, 3, 31, 18, 29, 59), {2025, 12}},
                    ReportingRow{"FirstSecondOfApril1India", utcInstant(2026, 3, 31, 18, 30, 0), {2026, 3}}),
    rowName<ReportingRow>);

TEST(ReportingLabels, OnWorkedDays)
{
    EXPECT_EQ(ResultQuarter::reporting(indiaDay(2026, 1, 1), Calendar::india()).label(),
              u"Q3 FY26 \u00b7 Oct\u2013Dec 2025"_s);
    const ResultQuarter april = ResultQuarter::reporting(indiaDay(2026, 4, 15), Calendar::india());
    EXPECT_EQ(april.label(), u"Q4 FY26 \u00b7 Jan\u2013Mar 2026"_s);
    EXPECT_EQ(april.fiscalLabel(), u"FY 2025-26"_s);
}

struct OptionsRow
{
    const char *name;
    Date on;
    std::array<ResultQuarter, 4> expected;
};

void PrintTo(const OptionsRow &row, std::ostream *os)
{
    *os << row.name;
}

class Options : public testing::TestWithParam<OptionsRow>
{
};

TEST_P(Options, OfferFourQuartersNewestFirst)
{
    const auto options = ResultQuarter::options(GetParam().on, Calendar::india());
    EXPECT_EQ(options, GetParam().expected);
    // The reporting quarter is second in the list, because the first entry is the quarter still
    // running on that day.
    EXPECT_EQ(options[1], ResultQuarter::reporting(GetParam().on, Calendar::india()));
}

// 10 January 2027 lies in the quarter ending March 2027, so the list starts there and steps back
// three months at a time across the year end. In the braces, the outer two open std::array and its
// inner array, the third a quarter.
INSTANTIATE_TEST_SUITE_P(
    Rows, Options,
    testing::Values(OptionsRow{"December", indiaDay(2026, 12, 15), {{{2026, 12}, {2026, 9}, {2026, 6}, {2026, 3}}}},
                    OptionsRow{
                        "JanuaryCrossesYear", indiaDay(2027, 1, 10), {{{2027, 3}, {2026, 12}, {2026, 9}, {2026, 6}}}},
                    OptionsRow{"June", indiaDay(2026, 6, 1), {{{2026, 6}, {2026, 3}, {2025, 12}, {2025, 9}}}},
                    OptionsRow{"August", indiaDay(2026, 8, 20), {{{2026, 9}, {2026, 6}, {2026, 3}, {2025, 12}}}},
                    OptionsRow{"March31", indiaDay(2026, 3, 31), {{{2026, 3}, {2025, 12}, {2025, 9}, {2025, 6}}}}),
    rowName<OptionsRow>);

} // namespace
