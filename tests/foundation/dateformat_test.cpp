/*
 * Checks that DateFormat reads and writes dates in India time whatever zone the process runs in.
 * Two tables of rows drive parameterised suites, one for parsing and one for formatting; separate
 * tests cover the process zone, a round trip through a year, use from several threads and garbage
 * input. The expected instants come from Calendar, through one helper that counts from UTC
 * midnight and one that gives midnight in India, so they do not depend on the formatter being
 * tested.
 */
#include "foundation/calendar.h"
#include "foundation/dateformat.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// Hours and minutes are added as plain seconds to UTC midnight, so 18:30 is 66,600 seconds on. The
// day itself must exist, because the optional is dereferenced without a check.
Date utc(int year, int month, int day, int hour = 0, int minute = 0)
{
    return Calendar::utc().date(year, month, day)->adding(hour * 3600 + minute * 60);
}

Date indiaMidnight(int year, int month, int day)
{
    return *Calendar::india().date(year, month, day);
}

struct ParseRow
{
    // Also becomes the last part of the test's name, so GoogleTest needs it unique within the
    // table and made of letters, digits or underscores.
    const char *name;
    QString pattern;
    QString text;
    // nullopt means the text must be refused.
    std::optional<Date> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ParseRow.
void PrintTo(const ParseRow &row, std::ostream *os)
{
    *os << row.name;
}

class StrictParse : public testing::TestWithParam<ParseRow>
{
};

TEST_P(StrictParse, ReadsWholeTextInIndiaTime)
{
    const ParseRow &row = GetParam();
    const DateFormat format(row.pattern);
    EXPECT_EQ(format.parse(row.text), row.expected);
}

// A field the pattern lacks takes a default: day 1 for "September 2026", year 2000 for "05 Dec".
// TimeOfDay shows the offset: midnight in India on 1 April is 18:30 UTC on 31 March, 5 hours 30
// minutes earlier.
INSTANTIATE_TEST_SUITE_P(
    Rows, StrictParse,
    testing::Values(ParseRow{"DayMonthYear", u"dd-MMM-yyyy"_s, u"15-Oct-2026"_s, indiaMidnight(2026, 10, 15)},
                    ParseRow{"TrailingJunk", u"dd-MMM-yyyy"_s, u"15-Oct-2026x"_s, std::nullopt},
                    ParseRow{"TrailingBlank", u"dd-MMM-yyyy"_s, u"15-Oct-2026 "_s, std::nullopt},
                    ParseRow{"DayThatDoesNotExist", u"dd-MMM-yyyy"_s, u"31-Feb-2026"_s, std::nullopt},
                    ParseRow{"WrongSeparator", u"dd-MMM-yyyy"_s, u"15/Oct/2026"_s, std::nullopt},
                    ParseRow{"Empty", u"dd-MMM-yyyy"_s, QString(), std::nullopt},
                    ParseRow{"MonthWordAndYear", u"MMMM yyyy"_s, u"September 2026"_s, indiaMidnight(2026, 9, 1)},
                    ParseRow{"IsoDay", u"yyyy-MM-dd"_s, u"2026-05-14"_s, indiaMidnight(2026, 5, 14)},
                    ParseRow{"TimeOfDay", u"yyyy-MM-dd HH:mm"_s, u"2026-04-01 00:00"_s, utc(2026, 3, 31, 18, 30)},
                    ParseRow{"MissingYearReadsAs2000", u"dd MMM"_s, u"05 Dec"_s, indiaMidnight(2000, 12, 5)},
                    ParseRow{"LoneSurrogate", u"dd-MMM-yyyy"_s, u"15-Oct-2026\xd800"_s, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

struct FormatRow
{
    const char *name;
    QString pattern;
    DateFormat::Locale locale;
    Date instant;
    QString expected;
};

void PrintTo(const FormatRow &row, std::ostream *os)
{
    *os << row.name;
}

class Format : public testing::TestWithParam<FormatRow>
{
};

TEST_P(Format, WritesInstantAsItReadsInIndia)
{
    const FormatRow &row = GetParam();
    EXPECT_EQ(DateFormat(row.pattern, row.locale).format(row.instant), row.expected);
}

// The first two rows sit one minute apart around midnight in India: 18:30 UTC already belongs to 1
// April, 18:29 still to 31 March. The same September day is "Sep" in the posix locale and "Sept"
// in the india one.
INSTANTIATE_TEST_SUITE_P(Rows, Format,
                         testing::Values(FormatRow{"PosixKey", u"yyyy-MM-dd"_s, DateFormat::Locale::posix,
                                                   utc(2026, 3, 31, 18, 30), u"2026-04-01"_s},
                                         FormatRow{"PosixBeforeIndianMidnight", u"yyyy-MM-dd"_s,
                                                   DateFormat::Locale::posix, utc(2026, 3, 31, 18, 29),
                                                   u"2026-03-31"_s},
                                         FormatRow{"PosixShortMonth", u"dd-MMM-yyyy"_s, DateFormat::Locale::posix,
                                                   indiaMidnight(2026, 9, 5), u"05-Sep-2026"_s},
                                         FormatRow{"IndiaSeptIsFourLetters", u"d MMM yyyy"_s, DateFormat::Locale::india,
                                                   indiaMidnight(2026, 9, 5), u"5 Sept 2026"_s},
                                         FormatRow{"IndiaMonthAndYear", u"MMMM yyyy"_s, DateFormat::Locale::india,
                                                   indiaMidnight(2026, 9, 5), u"September 2026"_s},
                                         FormatRow{"IndiaWeekday", u"EEE, d MMM"_s, DateFormat::Locale::india,
                                                   indiaMidnight(2026, 1, 4), u"Sun, 4 Jan"_s},
                                         FormatRow{"IndiaLowerCaseAfternoon", u"h:mm a"_s, DateFormat::Locale::india,
                                                   utc(2026, 1, 4, 12), u"5:30 pm"_s}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(DateFormatZone, IgnoresTheProcessTimeZone)
{
    // The format is built only after the switch, so a zone picked up at construction would show
    // too. In New York the instant below reads 14:30 on 31 March.
    const QByteArray saved = qgetenv("TZ");
    qputenv("TZ", "America/New_York");
    tzset();
    const DateFormat format(u"yyyy-MM-dd HH:mm");
    EXPECT_EQ(format.format(utc(2026, 3, 31, 18, 30)), u"2026-04-01 00:00"_s);
    EXPECT_EQ(format.parse(u"2026-04-01 00:00"), utc(2026, 3, 31, 18, 30));
    // A null array means TZ was unset, which is not the same as set but empty. Tests later in this
    // process share the environment, so the exact state is put back.
    if (saved.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", saved);
    tzset();
}

TEST(DateFormatRoundTrip, EveryDayOfAYearReadsBack)
{
    const DateFormat format(u"dd-MMM-yyyy");
    Date day = indiaMidnight(2024, 1, 1);
    // 2024 is a leap year, so 366 steps run from 1 January to 31 December and include 29 February.
    for (int i = 0; i < 366; ++i) {
        const QString text = format.format(day);
        EXPECT_EQ(format.parse(text), day) << qPrintable(text);
        day = Calendar::india().addingDays(day, 1);
    }
}

TEST(DateFormatThreads, OneFormatterServesManyThreadsAtOnce)
{
    static const DateFormat format(u"dd-MMM-yyyy");
    // One counter per thread: each thread writes only its own element, so no lock is needed, and
    // the assertion stays on the main thread.
    std::vector<int> failures(8, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < failures.size(); ++t) {
        // The index is captured by value because the loop goes on changing it; the rest is by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                // Each thread has 40 days of its own: thread 0 takes days 1 to 40, thread 7 days
                // 281 to 320. This relies on the calendar carrying days past 31 into later months.
                const Date day = *Calendar::india().date(2026, 1, 1 + int(t) * 40 + i % 40);
                const QString text = format.format(day);
                if (format.parse(text) != day)
                    ++failures[t];
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(failures.size(), 0));
}

TEST(DateFormatGarbage, OutsideTextOfAnyShapeIsNoDate)
{
    const DateFormat format(u"dd-MMM-yyyy");
    // A fixed seed gives the same noise on every run. The bound is exclusive, so units run from 0
    // to 0xFFFF, unpaired surrogates among them.
    QRandomGenerator random(11);
    QString noise(1 << 20, Qt::Uninitialized);
    for (QChar &c : noise)
        c = QChar(char16_t(random.bounded(0x10000)));
    EXPECT_FALSE(format.parse(noise));
    EXPECT_FALSE(format.parse(QString(1 << 20, u'1')));
    EXPECT_FALSE(format.parse(QString::fromUtf8("\xff\xfe\xc3\x28")));
    EXPECT_FALSE(format.parse(u"99-Zzz-99999"));
}

} // namespace
