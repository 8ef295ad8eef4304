/*
 * Checks calendar arithmetic in Indian time, which is 5 hours 30 minutes ahead of UTC. Most
 * instants are built from UTC parts or Indian dates, then read back through the Indian calendar,
 * so the interesting ones lie around 18:30 UTC, when the day changes in India. Tables drive the
 * weekday, date and month tests, and single tests cover day counts, month lengths, an unknown zone
 * and extreme values.
 */
#include "foundation/calendar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

const Calendar &india = Calendar::india();

// Adds the time as plain seconds to midnight UTC. The date is dereferenced unchecked, so the year
// must be one the calendar can hold.
Date utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return Calendar::utc().date(year, month, day)->adding(hour * 3600 + minute * 60 + second);
}

// A function call keeps its commas inside parentheses. A braced Calendar::Day written directly in
// EXPECT_EQ would be split into several macro arguments.
Calendar::Day day(int year, int month, int day)
{
    return Calendar::Day{year, month, day};
}

TEST(IndiaCalendar, DayIsReadInIndiaTime)
{
    // 18:29:59 UTC is 23:59:59 in India; a second later it is the next day.
    EXPECT_EQ(india.day(utc(2026, 3, 31, 18, 29, 59)), day(2026, 3, 31));
    EXPECT_EQ(india.day(utc(2026, 3, 31, 18, 30, 0)), day(2026, 4, 1));
    // 5 × 3600 + 30 × 60 = 19800 seconds.
    EXPECT_EQ(india.offsetAt(utc(2026, 6, 1)), 19800);
    EXPECT_EQ(india.timeOfDay(utc(2026, 3, 31, 18, 30, 5)), 5.0);
}

TEST(IndiaCalendar, StartOfDayIsIndianMidnight)
{
    // This instant is the last second of 31 March in India, a day that began at 18:30 UTC on 30
    // March.
    EXPECT_EQ(india.startOfDay(utc(2026, 3, 31, 18, 29, 59)), utc(2026, 3, 30, 18, 30));
    // Midnight is its own start of day.
    EXPECT_EQ(india.startOfDay(utc(2026, 3, 31, 18, 30, 0)), utc(2026, 3, 31, 18, 30));
    EXPECT_EQ(india.startOfDay(utc(2026, 1, 1, 0, 0, 0)), utc(2025, 12, 31, 18, 30));
    // Before 2001 the stored seconds are negative.
    EXPECT_EQ(india.startOfDay(utc(1999, 6, 15, 12)), utc(1999, 6, 14, 18, 30));
}

struct WeekdayRow
{
    const char *name;
    Date instant;
    int weekday;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failures instead
// of its raw bytes.
void PrintTo(const WeekdayRow &row, std::ostream *os)
{
    *os << row.name;
}

class Weekday : public testing::TestWithParam<WeekdayRow>
{
};

// Weekdays run from 1 for Sunday to 7 for Saturday, read from the Indian day and not the UTC one.
TEST_P(Weekday, CountsFromSunday)
{
    EXPECT_EQ(india.weekday(GetParam().instant), GetParam().weekday);
}

// The last argument names each test after its row, so row names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Rows, Weekday,
                         testing::Values(WeekdayRow{"Sunday", *india.date(2026, 1, 4), 1},
                                         WeekdayRow{"Monday", *india.date(2026, 1, 5), 2},
                                         WeekdayRow{"Saturday", *india.date(2026, 1, 3), 7},
                                         WeekdayRow{"SundayBefore2001", *india.date(2000, 12, 31), 1},
                                         // Saturday 23:00 UTC is already Sunday in India.
                                         WeekdayRow{"LateSaturdayUtcIsSundayInIndia", utc(2026, 1, 3, 23), 1}),
                         [](const auto &info) { return std::string(info.param.name); });

struct DateRow
{
    const char *name;
    int year, month, dayOfMonth;
    Calendar::Day expected;
};

void PrintTo(const DateRow &row, std::ostream *os)
{
    *os << row.name;
}

class MakeDate : public testing::TestWithParam<DateRow>
{
};

// Parts out of range carry over into the next or previous month or year, and the result is
// midnight in India.
TEST_P(MakeDate, RollsOverOutOfRangeParts)
{
    const DateRow &row = GetParam();
    const auto date = india.date(row.year, row.month, row.dayOfMonth);
    ASSERT_TRUE(date);
    EXPECT_EQ(india.day(*date), row.expected);
    EXPECT_EQ(india.timeOfDay(*date), 0.0);
}

// Month 0 is the December before, so month -13 of 2026 goes 13 months further back, to November
// 2024. Day 0 is the last day of the previous month.
INSTANTIATE_TEST_SUITE_P(Rows, MakeDate,
                         testing::Values(DateRow{"Plain", 2026, 5, 14, day(2026, 5, 14)},
                                         DateRow{"Month13", 2026, 13, 1, day(2027, 1, 1)},
                                         DateRow{"MonthZero", 2026, 0, 1, day(2025, 12, 1)},
                                         DateRow{"MonthMinus13", 2026, -13, 1, day(2024, 11, 1)},
                                         DateRow{"DayZero", 2026, 3, 0, day(2026, 2, 28)},
                                         DateRow{"Day32", 2026, 1, 32, day(2026, 2, 1)},
                                         DateRow{"February29InCommonYear", 2026, 2, 29, day(2026, 3, 1)},
                                         DateRow{"February29InLeapYear", 2024, 2, 29, day(2024, 2, 29)}),
                         [](const auto &info) { return std::string(info.param.name); });

// Years and months too far out must give an empty result, not a wrapped date. For the huge day
// count the result is ignored: the call only has to return.
TEST(IndiaCalendarDate, YearsNoDateCanHoldGiveNothing)
{
    EXPECT_FALSE(india.date(std::numeric_limits<int>::max(), 1, 1));
    EXPECT_FALSE(india.date(std::numeric_limits<int>::min(), 1, 1));
    // Some 179 million years of months.
    EXPECT_FALSE(india.date(2026, std::numeric_limits<int>::max(), 1));
    (void)india.date(2026, 1, std::numeric_limits<int>::max());
}

struct MonthsRow
{
    const char *name;
    Calendar::Day from;
    int months;
    Calendar::Day expected;
};

void PrintTo(const MonthsRow &row, std::ostream *os)
{
    *os << row.name;
}

class AddingMonths : public testing::TestWithParam<MonthsRow>
{
};

// The start is 13:00:07 in India, so a result that fell back to midnight would be noticed.
TEST_P(AddingMonths, KeepsDayWithinTargetMonthAndTimeOfDay)
{
    const MonthsRow &row = GetParam();
    const Date from = india.date(row.from)->adding(13 * 3600 + 7);
    const Date result = india.addingMonths(from, row.months);
    EXPECT_EQ(india.day(result), row.expected);
    EXPECT_EQ(india.timeOfDay(result), 13 * 3600 + 7);
}

// A day the target month lacks is cut to its last day: 31 January plus one month is 28 February.
// This differs from `date`, which would roll 31 February over into March.
INSTANTIATE_TEST_SUITE_P(Rows, AddingMonths,
                         testing::Values(MonthsRow{"January31ToFebruary", day(2026, 1, 31), 1, day(2026, 2, 28)},
                                         MonthsRow{"January31ToLeapFebruary", day(2024, 1, 31), 1, day(2024, 2, 29)},
                                         MonthsRow{"March31BackToFebruary", day(2026, 3, 31), -1, day(2026, 2, 28)},
                                         MonthsRow{"AcrossYearEnd", day(2026, 12, 15), 1, day(2027, 1, 15)},
                                         MonthsRow{"BackAcrossYears", day(2026, 1, 15), -13, day(2024, 12, 15)},
                                         MonthsRow{"Zero", day(2026, 5, 31), 0, day(2026, 5, 31)}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(IndiaCalendarArithmetic, AddingDaysKeepsTimeOfDay)
{
    const Date from = utc(2026, 3, 31, 12);
    EXPECT_EQ(india.addingDays(from, 1), utc(2026, 4, 1, 12));
    // No 29 February lies between the two dates, so 365 days back is the same date a year earlier.
    EXPECT_EQ(india.addingDays(from, -365), utc(2025, 3, 31, 12));
}

TEST(IndiaCalendarArithmetic, DaysBetweenCountsIndianMidnights)
{
    // Two minutes apart, but on either side of midnight in India.
    EXPECT_EQ(india.daysBetween(utc(2026, 3, 31, 18, 29), utc(2026, 3, 31, 18, 31)), 1);
    // Different days in UTC, the same day in India.
    EXPECT_EQ(india.daysBetween(utc(2026, 3, 31, 23), utc(2026, 4, 1, 1)), 0);
    // The count is signed: an earlier second instant gives a negative number, here 1 - 10 = -9.
    EXPECT_EQ(india.daysBetween(utc(2026, 4, 10), utc(2026, 4, 1)), -9);
    EXPECT_EQ(india.daysBetween(*india.date(2025, 1, 1), *india.date(2026, 1, 1)), 365);
}

TEST(IndiaCalendarArithmetic, DaysInMonth)
{
    EXPECT_EQ(Calendar::daysInMonth(2026, 2), 28);
    EXPECT_EQ(Calendar::daysInMonth(2024, 2), 29);
    // 1900 divides by 100 but not by 400, so it is a common year, while 2000 is a leap year.
    EXPECT_EQ(Calendar::daysInMonth(1900, 2), 28);
    EXPECT_EQ(Calendar::daysInMonth(2000, 2), 29);
    EXPECT_EQ(Calendar::daysInMonth(2026, 4), 30);
    // Month 13 gives 0 here and does not roll over as it does in `date`.
    EXPECT_EQ(Calendar::daysInMonth(2026, 13), 0);
}

// Only the round trip from date to day is checked, so the test does not fix which zone is used
// instead.
TEST(IndiaCalendarArithmetic, UnknownZoneFallsBackToAWorkingCalendar)
{
    const Calendar calendar(u"Nowhere/Atlantis"_s);
    const auto date = calendar.date(2026, 5, 14);
    ASSERT_TRUE(date);
    EXPECT_EQ(calendar.day(*date), day(2026, 5, 14));
}

TEST(IndiaCalendarArithmetic, InstantsNoDayCanNameDoNotCrash)
{
    // Converting infinity, NaN or 1e300 to an integer is undefined in C++, so these values need
    // handling before any such cast. The results are discarded because the test asks only that
    // each call returns.
    for (const double seconds : {1e300, -1e300, std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        const Date odd{seconds};
        (void)india.day(odd);
        (void)india.weekday(odd);
        (void)india.startOfDay(odd);
        (void)india.addingMonths(odd, 1);
        (void)india.addingDays(odd, 1);
        (void)india.daysBetween(odd, utc(2026, 1, 1));
    }
}

} // namespace
