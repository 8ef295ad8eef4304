/*
 * Pins down how free-text board meeting notices are read: cleaning the text, reading a date at its
 * start, finding the day a meeting was moved from, telling result notices from others, and turning
 * a period end into a year-and-month key. Most checks are tables: a row struct holds a name, the
 * input and the expected answer, a fixture is instantiated over the rows, and one test body
 * compares a single call with the row. Further tests cover the exact edge of a search window,
 * several notices asked in sequence and on six threads, and very long or malformed text.
 */
#include "results/boardmeetingrules.h"

#include <QList>
#include <QRandomGenerator>

#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

using namespace Qt::Literals::StringLiterals;
using BoardMeetingRules::Day;

namespace BoardMeetingRules {
// GoogleTest finds PrintTo by argument-dependent lookup, so this overload has to sit in the
// namespace of Day; in the unnamed namespace below it would not be used. It also serves
// std::optional<Day>, whose content GoogleTest prints the same way.
void PrintTo(const Day &d, std::ostream *os)
{
    *os << "(" << d.year << ", " << d.month << ", " << d.day << ")";
}
} // namespace BoardMeetingRules

namespace {

// The notice that moves a meeting and names its quarter in one breath.
const QString rescheduled = u"ABC : 15-Oct-2026 : The Company has informed the Exchange that a Board meeting to be "
                            u"held on October 12, 2026 has been re-scheduled. Further, the meeting will be held on "
                            u"October 15, 2026, to consider the financial results for the quarter ended September 30, "
                            u"2026"_s;

// Supplies the last part of a parameterised test's name. GoogleTest accepts only letters, digits
// and underscores there and wants each name once per suite, so row names are written as one word,
// such as MonthZero.
template <class Row>
std::string rowName(const testing::TestParamInfo<Row> &info)
{
    return info.param.name;
}

TEST(BoardMeetingRulesPatterns, EveryPatternCompiles)
{
    // The number is exact, so a return value above 13 fails just as one below it does.
    EXPECT_EQ(BoardMeetingRules::compilePatterns(), 13);
}

// normalise

struct NormaliseRow
{
    const char *name;
    QString text;
    QString expected;
};

// Without this overload GoogleTest would print the raw bytes of the struct, including the pointers
// inside its QStrings, which differ from run to run.
void PrintTo(const NormaliseRow &row, std::ostream *os)
{
    *os << row.name;
}

class Normalise : public testing::TestWithParam<NormaliseRow>
{
};

TEST_P(Normalise, GivesCanonicalForm)
{
    // Whole strings are compared, so a blank kept or lost at either end shows up.
    EXPECT_EQ(BoardMeetingRules::normalise(GetParam().text), GetParam().expected);
}

// The rows fix what cleaning changes and what it leaves. "Ended30th  June,2026" gets a blank
// between word and digit, loses "th", has two blanks made one and is lower-cased, giving "ended 30
// june,2026"; the comma gets no blank after it. White space at either end shrinks to one blank
// instead of vanishing. A suffix goes only where the word ends, so "4 states" keeps its "st".
INSTANTIATE_TEST_SUITE_P(
    Rows, Normalise,
    testing::Values(NormaliseRow{"GluedOrdinalAndDoubleBlank", u"Ended30th  June,2026"_s, u"ended 30 june,2026"_s},
                    NormaliseRow{"LeadingWhiteSpaceKeepsOneBlank", u" \t Board Meeting"_s, u" board meeting"_s},
                    NormaliseRow{"TrailingWhiteSpaceKeepsOneBlank", u"results \n"_s, u"results "_s},
                    NormaliseRow{"OrdinalWithBlankBeforeSuffix", u"1 st April"_s, u"1 april"_s},
                    NormaliseRow{"EveryOrdinalSuffix", u"1st 2nd 3rd 4th 21ST"_s, u"1 2 3 4 21"_s},
                    NormaliseRow{"SuffixInsideAWordStays", u"4 states 2 ndx"_s, u"4 states 2 ndx"_s},
                    NormaliseRow{"EndingGluedToDigit", u"quarter ending31.03.2026"_s, u"quarter ending 31.03.2026"_s},
                    NormaliseRow{"LineBreaksAndTabsBecomeOneBlank", u"a\r\n\t b\u00a0\u2028c"_s, u"a b c"_s},
                    NormaliseRow{"UnicodeLowerCase", u"\u00c9TAT \u0130"_s, u"\u00e9tat i\u0307"_s},
                    NormaliseRow{"Empty", QString(), QString()}),
    rowName<NormaliseRow>);

// looseDate

struct LooseDateRow
{
    const char *name;
    QString text;
    // Day 0 stands for a text that gives just a month and a year; nullopt means that no date was
    // read.
    std::optional<Day> expected;
};

void PrintTo(const LooseDateRow &row, std::ostream *os)
{
    *os << row.name;
}

class LooseDate : public testing::TestWithParam<LooseDateRow>
{
};

TEST_P(LooseDate, ReadsDayAtStart)
{
    EXPECT_EQ(BoardMeetingRules::looseDate(GetParam().text), GetParam().expected);
}

// Numeric dates are read day first: 15/10/2026 is 15 October, while 10/15/2026 asks for month 15
// and gives nothing. The day is held to 1 to 31 but not to the length of its month, so a caller
// that needs an existing day has to ask isRealDay. A month word counts by its first three letters,
// hence "marks 12 2026" reads as 12 March. Reading begins at the first character: a leading "on"
// gives nothing, and "the" is accepted after a weekday but not on its own.
INSTANTIATE_TEST_SUITE_P(
    Rows, LooseDate,
    testing::Values(LooseDateRow{"WeekdayThenDayMonthYear", u"monday, 12 october 2026, at"_s, Day{2026, 10, 12}},
                    LooseDateRow{"MonthDayYear", u"october 12, 2026 has been"_s, Day{2026, 10, 12}},
                    LooseDateRow{"NumericDayFirst", u"15/10/2026"_s, Day{2026, 10, 15}},
                    LooseDateRow{"NumericWithDots", u"15.10.2026 at"_s, Day{2026, 10, 15}},
                    LooseDateRow{"MonthAndYearOnly", u"september 2026"_s, Day{2026, 9, 0}},
                    LooseDateRow{"TheBeforeDayIsNoDate", u"the 12 october 2026"_s, std::nullopt},
                    LooseDateRow{"DayNotCheckedAgainstMonth", u"31 february 2026"_s, Day{2026, 2, 31}},
                    LooseDateRow{"ShortMonthWithHyphens", u"12-oct-2026"_s, Day{2026, 10, 12}},
                    LooseDateRow{"DayOfMonth", u"12 day of october 2026"_s, Day{2026, 10, 12}},
                    LooseDateRow{"SeptWord", u"sept 30, 2026"_s, Day{2026, 9, 30}},
                    LooseDateRow{"ShortWeekdayAndThe", u"thu. the 5 may 2026"_s, Day{2026, 5, 5}},
                    LooseDateRow{"WeekdayBeforeMonthYear", u"friday, september 2026"_s, Day{2026, 9, 0}},
                    LooseDateRow{"MonthAfterDayOutOfRangeFallsThrough", u"10/15/2026"_s, std::nullopt},
                    LooseDateRow{"DayAboveThirtyOne", u"32 october 2026"_s, std::nullopt},
                    LooseDateRow{"DayZeroFallsToNothing", u"0 october 2026"_s, std::nullopt},
                    LooseDateRow{"UnknownMonthWord", u"xyz 2026"_s, std::nullopt},
                    LooseDateRow{"MonthWordByFirstThreeLetters", u"marks 12 2026"_s, Day{2026, 3, 12}},
                    LooseDateRow{"ApostropheBeforeYear", u"march'2026"_s, Day{2026, 3, 0}},
                    LooseDateRow{"OtherScriptDigitsAreNoNumber", u"\u0663 october 2026"_s, std::nullopt},
                    LooseDateRow{"DateNotAtStart", u"on 12 october 2026"_s, std::nullopt},
                    LooseDateRow{"WeekdayAlone", u"monday"_s, std::nullopt},
                    LooseDateRow{"Empty", QString(), std::nullopt}),
    rowName<LooseDateRow>);

// isRealDay

struct RealDayRow
{
    const char *name;
    Day day;
    bool expected;
};

void PrintTo(const RealDayRow &row, std::ostream *os)
{
    *os << row.name;
}

class RealDay : public testing::TestWithParam<RealDayRow>
{
};

TEST_P(RealDay, TellsWhetherDayExists)
{
    EXPECT_EQ(BoardMeetingRules::isRealDay(GetParam().day), GetParam().expected);
}

// 1900 divides by 100 but not by 400, so it has no 29 February, while 2000 has one. Day 0, which
// looseDate returns for a month and year alone, is not a real day. The largest int as a year has
// to answer false although its month and day are in range.
INSTANTIATE_TEST_SUITE_P(
    Rows, RealDay,
    testing::Values(RealDayRow{"February29InCommonYear", {2026, 2, 29}, false},
                    RealDayRow{"April31", {2026, 4, 31}, false}, RealDayRow{"Month13", {2026, 13, 1}, false},
                    RealDayRow{"MonthZero", {2026, 0, 10}, false}, RealDayRow{"DayZero", {2026, 5, 0}, false},
                    RealDayRow{"NegativeDay", {2026, 5, -1}, false},
                    RealDayRow{"February29InLeapYear", {2024, 2, 29}, true},
                    RealDayRow{"February29In1900", {1900, 2, 29}, false},
                    RealDayRow{"February29In2000", {2000, 2, 29}, true}, RealDayRow{"December31", {2026, 12, 31}, true},
                    RealDayRow{"YearNoDateCanHold", {std::numeric_limits<int>::max(), 1, 1}, false}),
    rowName<RealDayRow>);

// movedFrom

struct MovedFromRow
{
    const char *name;
    QString description;
    // The day the meeting was first set for, not the new one; nullopt when nothing was moved or
    // when the moved day does not exist.
    std::optional<Day> expected;
};

void PrintTo(const MovedFromRow &row, std::ostream *os)
{
    *os << row.name;
}

class MovedFrom : public testing::TestWithParam<MovedFromRow>
{
};

TEST_P(MovedFrom, FindsFirstSetDay)
{
    EXPECT_EQ(BoardMeetingRules::movedFrom(GetParam().description), GetParam().expected);
}

// The filler is 18 units long and repeated 25 times, which puts 450 units between the date and
// "postponed", more than the 420 units that are searched.
const QString farAwayMove = u"The board meeting held on 5 May 2026 will consider the accounts "_s
                            + u"and other matters "_s.repeated(25) + u"It is postponed."_s;

// Two routes lead to a day. One takes the day after "held on" or "scheduled on" and looks for a
// moved word further along, but not past the next "held on": 5 May has none before that point, so
// 10 May is the answer. The other reads the day that follows a cancellation phrase. A moved day
// that does not exist ends the search: 31 April is not skipped in favour of the later cancellation
// for 5 May. A phrase with just a month and a year supplies no day.
INSTANTIATE_TEST_SUITE_P(
    Rows, MovedFrom,
    testing::Values(
        MovedFromRow{"RescheduledMeeting", rescheduled, Day{2026, 10, 12}},
        MovedFromRow{"PlainMeetingIsNotMoved", u"Board meeting to be held on October 15, 2026 to consider results"_s,
                     std::nullopt},
        MovedFromRow{"MovedWordBeyondNextHeldOnBelongsToLaterDate",
                     u"The meeting held on 5 May 2026 approved the plan. A meeting to be held on 10 May 2026 has "
                     u"been postponed."_s,
                     Day{2026, 5, 10}},
        MovedFromRow{"MovedDayThatDoesNotExistStopsTheSearch",
                     u"The meeting held on 31 April 2026 has been postponed. Cancellation of the board meeting for "
                     u"5 May 2026."_s,
                     std::nullopt},
        MovedFromRow{"CancellationSuppliesTheDay", u"cancellation of the board meeting scheduled on 5 may 2026"_s,
                     Day{2026, 5, 5}},
        MovedFromRow{"CancellationWithOnlyMonthAndYear", u"Cancellation of the Board Meeting for May 2026"_s,
                     std::nullopt},
        MovedFromRow{"CancellationAtEndOfText", u"Cancellation of the board meeting on "_s, std::nullopt},
        MovedFromRow{"CancellationDayThatDoesNotExist", u"Cancellation of the board meeting on 30 February 2026"_s,
                     std::nullopt},
        MovedFromRow{"CancellationPhraseStopsAtPeriod",
                     u"Cancellation of board meeting originally planned. It was on 5 May 2026"_s, std::nullopt},
        MovedFromRow{"AdjournedInCapitals", u"Board meeting to be held on 10 May 2026 stands ADJOURNED"_s,
                     Day{2026, 5, 10}},
        MovedFromRow{"HyphenatedReScheduled", u"The meeting scheduled on 7 May 2026 is re-scheduled"_s,
                     Day{2026, 5, 7}},
        MovedFromRow{"OrdinalAndUpperCase", u"Board Meeting to be held on 12th October, 2026 has been Rescheduled"_s,
                     Day{2026, 10, 12}},
        MovedFromRow{"WeekdayBeforeMovedDay", u"The meeting scheduled on Monday, 12 October 2026 stands deferred"_s,
                     Day{2026, 10, 12}},
        MovedFromRow{"MonthOnlyHeldOnIsPassedOver", u"The meeting held on October 2026 has been postponed"_s,
                     std::nullopt},
        MovedFromRow{"MovedWordBeyondWindow", farAwayMove, std::nullopt},
        MovedFromRow{"HeldOnAtEndOfText", u"the meeting will be held on"_s, std::nullopt},
        MovedFromRow{"Empty", QString(), std::nullopt}),
    rowName<MovedFromRow>);

TEST(MovedFromWindow, MovedWordMustLieWhollyInWindow)
{
    // The window holds 420 units from the end of "held on ", date included:
    // it ends at unit 428 of this text.
    const QString head = u"held on 5 may 2026 "_s;
    // Pads with x so that "cancel" begins at unit start. The head is 19 units long, so start must
    // be at least 19; for 422 the padding is 403 units. The word follows an x directly, so finding
    // it must not depend on a word boundary.
    const auto withCancelAt = [&](qsizetype start) -> QString {
        return head + QString(start - head.size(), u'x') + u"cancel"_s;
    };
    // From 422 the six letters end at 428, just inside. From 425 they begin inside but end at 431,
    // so a word cut by the edge does not count. The parentheses round Day keep its commas from
    // splitting the macro's arguments.
    EXPECT_EQ(BoardMeetingRules::movedFrom(withCancelAt(422)), (Day{2026, 5, 5}));
    EXPECT_EQ(BoardMeetingRules::movedFrom(withCancelAt(425)), std::nullopt);
}

// isResult

struct IsResultRow
{
    const char *name;
    QString purpose;
    QString description;
    bool expected;
};

void PrintTo(const IsResultRow &row, std::ostream *os)
{
    *os << row.name;
}

class IsResult : public testing::TestWithParam<IsResultRow>
{
};

TEST_P(IsResult, ClassifiesNotice)
{
    EXPECT_EQ(BoardMeetingRules::isResult(GetParam().purpose, GetParam().description), GetParam().expected);
}

// The purpose outranks the description: with results in it the answer is true even if either text
// speaks of a rescheduling. Otherwise a rescheduling purpose or a moved word in the description
// gives false, and the description has to name both financial results and a quarter. "Quarterly"
// counts, "headquarters" does not. The description is matched as given, so the two blanks in
// "Financial  results" defeat it, and a caller that wants cleaned text has to normalise it first.
INSTANTIATE_TEST_SUITE_P(
    Rows, IsResult,
    testing::Values(
        IsResultRow{"ResultsPurposeWins", u"Financial Results"_s, rescheduled, true},
        IsResultRow{"MovedWordInDescription", u"Other business matters"_s, rescheduled, false},
        IsResultRow{"NoQuarterWord", u"Other business matters"_s,
                    u"To consider and approve the financial results for the period ended June 30, 2026"_s, false},
        IsResultRow{"QuarterAndResultsInDescription", u"Other business matters"_s,
                    u"To consider and approve the Financial Results for the quarter ended September 30, 2026"_s, true},
        IsResultRow{"QuarterlyCounts", u"Other business matters"_s, u"Quarterly financial results"_s, true},
        IsResultRow{"HeadquartersIsNoQuarter", u"Other business matters"_s, u"Financial results at the headquarters"_s,
                    false},
        IsResultRow{"PurposeUpperCase", u"FINANCIAL RESULTS/DIVIDEND"_s, QString(), true},
        IsResultRow{"ReschedulePurpose", u"Board Meeting Rescheduled"_s,
                    u"Financial results for the quarter ended June 30, 2026"_s, false},
        IsResultRow{"ResultsBeforeReschedule", u"Rescheduled - Financial Results"_s, QString(), true},
        IsResultRow{"DescriptionNotNormalised", u"Other business matters"_s, u"Financial  results for the quarter"_s,
                    false},
        IsResultRow{"PostponedInDescription", u"Other business matters"_s,
                    u"Financial results for the quarter: meeting postponed"_s, false},
        IsResultRow{"Empty", QString(), QString(), false}),
    rowName<IsResultRow>);

// periodKey

struct PeriodKeyRow
{
    const char *name;
    QString description;
    // Year times 100 plus month of the period's end, so September 2026 is 202609.
    std::optional<int> expected;
};

void PrintTo(const PeriodKeyRow &row, std::ostream *os)
{
    *os << row.name;
}

class PeriodKey : public testing::TestWithParam<PeriodKeyRow>
{
};

TEST_P(PeriodKey, ReadsPeriodEnd)
{
    EXPECT_EQ(BoardMeetingRules::periodKey(GetParam().description), GetParam().expected);
}

// Years from 2000 to 2100 are accepted, both ends included. A date outside them is passed over and
// the search goes on: after 31 March 1999 comes 30 June 2026, so the key is 202606. The
// rescheduled notice gives 202609 from its "ended" phrase, not 202610 from its meeting dates.
// Unlike isResult, this call copes with uncleaned text, as "Ended30th June,2026" shows. The day is
// not checked against the month, so 31 February 2026 still gives 202602.
INSTANTIATE_TEST_SUITE_P(
    Rows, PeriodKey,
    testing::Values(
        PeriodKeyRow{"RescheduledNotice", rescheduled, 202609},
        PeriodKeyRow{"PeriodEnded",
                     u"To consider and approve the financial results for the period ended June 30, 2026"_s, 202606},
        PeriodKeyRow{"MonthAndYearOnly", u"for the quarter ending march 2026"_s, 202603},
        PeriodKeyRow{"Year1999PassedOver", u"year ended 31 March 1999 and quarter ended 30 June 2026"_s, 202606},
        PeriodKeyRow{"Year2101PassedOver", u"ended 30 June 2101, quarter ended 30 September 2026"_s, 202609},
        PeriodKeyRow{"Year2000Accepted", u"ended 31 march 2000"_s, 200003},
        PeriodKeyRow{"Year2100Accepted", u"ended 31 december 2100"_s, 210012},
        PeriodKeyRow{"GluedAndOrdinal", u"quarter Ended30th June,2026"_s, 202606},
        PeriodKeyRow{"EndedOnNumeric", u"half year ended on 30.09.2026"_s, 202609},
        PeriodKeyRow{"EndedAsOn", u"quarter ended as on September 30, 2026"_s, 202609},
        PeriodKeyRow{"EndedColonHyphenated", u"quarter ended: 30-Sep-2026"_s, 202609},
        PeriodKeyRow{"EndsWord", u"the quarter ends 31 March 2026"_s, 202603},
        PeriodKeyRow{"DayNotChecked", u"year ended 31 February 2026"_s, 202602},
        PeriodKeyRow{"NoAnchor", u"To consider the financial results"_s, std::nullopt},
        PeriodKeyRow{"AnchorAtEnd", u"for the quarter ended"_s, std::nullopt},
        PeriodKeyRow{"Empty", QString(), std::nullopt}),
    rowName<PeriodKeyRow>);

// fallbackKey

struct FallbackRow
{
    const char *name;
    // 64 bits are needed: the year 5000000000 gives the key 500000000009, far beyond a 32-bit int.
    qint64 year, month, day;
    qint64 expected;
};

void PrintTo(const FallbackRow &row, std::ostream *os)
{
    *os << row.name;
}

class FallbackKey : public testing::TestWithParam<FallbackRow>
{
};

TEST_P(FallbackKey, NamesLastQuarterEndBefore)
{
    const FallbackRow &r = GetParam();
    EXPECT_EQ(BoardMeetingRules::fallbackKey(r.year, r.month, r.day), r.expected);
}

// The key names the last quarter end strictly before the date: 31 March still gives 202512, 1
// April gives 202603. Month and day are compared unchecked, so 32 December falls after 31 December
// and gives 202612, and month 0 counts as before March. January to March belong to the previous
// year, whose key is year * 100 - 88, for 2026 202512. The smallest year is worked out in unsigned
// arithmetic, where wrapping is defined: 2^63 * 100 wraps to 0, which leaves -88.
INSTANTIATE_TEST_SUITE_P(
    Rows, FallbackKey,
    testing::Values(FallbackRow{"January1", 2026, 1, 1, 202512}, FallbackRow{"March31", 2026, 3, 31, 202512},
                    FallbackRow{"April1", 2026, 4, 1, 202603}, FallbackRow{"June30", 2026, 6, 30, 202603},
                    FallbackRow{"July1", 2026, 7, 1, 202606}, FallbackRow{"September30", 2026, 9, 30, 202606},
                    FallbackRow{"October1", 2026, 10, 1, 202609}, FallbackRow{"December31", 2026, 12, 31, 202609},
                    FallbackRow{"DecemberDay32", 2026, 12, 32, 202612}, FallbackRow{"Month13", 2026, 13, 1, 202612},
                    FallbackRow{"MonthZero", 2026, 0, 5, 202512},
                    FallbackRow{"YearBeyond32Bits", 5000000000, 10, 12, 500000000009},
                    FallbackRow{"JanuaryOfTheSmallestYear", INT64_MIN, 1, 1, qint64(quint64(INT64_MIN) * 100u - 88u)}),
    rowName<FallbackRow>);

// Answers never leak from one description to the next, on one thread or many.

struct Answers
{
    std::optional<Day> moved;
    bool result = false;
    std::optional<int> key;
    // Compares member by member, so a field added here joins the sequence and thread checks by
    // itself, provided classify fills it.
    friend bool operator==(const Answers &, const Answers &) = default;
};

// Puts three questions to one description back to back, so that an answer kept from an earlier
// text would show up in a later one.
Answers classify(const QString &purpose, const QString &description)
{
    return Answers{BoardMeetingRules::movedFrom(description), BoardMeetingRules::isResult(purpose, description),
                   BoardMeetingRules::periodKey(description)};
}

const QList<std::pair<QString, QString>> &sampleNotices()
{
    // Built once, on the first call, and handed out by reference; the tests below only read it.
    // The fourth notice has two blanks before "march", so its key shows that periodKey cleans the
    // text itself, while isResult still finds its words on either side of them.
    static const QList<std::pair<QString, QString>> notices{
        {u"Financial Results"_s, rescheduled},
        {u"Other business matters"_s, u"cancellation of the board meeting scheduled on 5 may 2026"_s},
        {u"Financial Results"_s, u"results for the quarter ended 31 december 2025"_s},
        {u"Other business matters"_s, u"financial results for the quarter ended  march 31, 2026"_s},
        {u"Fund Raising"_s, QString()},
    };
    return notices;
}

TEST(NoticeSequence, EachDescriptionGetsItsOwnAnswers)
{
    const auto &notices = sampleNotices();
    QList<Answers> first;
    for (const auto &[purpose, description] : notices)
        first.append(classify(purpose, description));
    // Three findings from one text: moved from 12 October, still a result notice because its
    // purpose says so, and a quarter that ended in September.
    EXPECT_EQ(first[0], (Answers{Day{2026, 10, 12}, true, 202609}));
    EXPECT_EQ(first[1], (Answers{Day{2026, 5, 5}, false, std::nullopt}));
    EXPECT_EQ(first[2], (Answers{std::nullopt, true, 202512}));
    EXPECT_EQ(first[3], (Answers{std::nullopt, true, 202603}));
    EXPECT_EQ(first[4], (Answers{std::nullopt, false, std::nullopt}));
    // Asked again, in another order and one operation at a time.
    for (qsizetype i = notices.size() - 1; i >= 0; --i) {
        // The key is now asked before the move, the reverse of classify, so an answer remembered
        // for the wrong text would differ from the stored one.
        EXPECT_EQ(BoardMeetingRules::periodKey(notices[i].second), first[i].key) << i;
        EXPECT_EQ(BoardMeetingRules::movedFrom(notices[i].second), first[i].moved) << i;
    }
}

TEST(NoticeSequence, SameAnswersFromManyThreadsAtOnce)
{
    const auto &notices = sampleNotices();
    // Worked out on this thread before the others start, so they compare against fixed answers.
    QList<Answers> expected;
    for (const auto &[purpose, description] : notices)
        expected.append(classify(purpose, description));

    // One counter per thread: each thread writes to its own element, so no lock is needed. The
    // vector must not be resized while they run, since the lambdas reach it by reference.
    std::vector<int> mismatches(6, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < mismatches.size(); ++t) {
        // t is captured by value, because the loop goes on changing its own t while the thread
        // runs.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round) {
                // Thread t starts t notices in: in round 0 threads 0 to 4 take notices 0 to 4 and
                // thread 5 takes notice 0 again. Over 200 rounds a thread asks about each of the
                // five notices 40 times, changing the text at each step.
                const qsizetype i = qsizetype((round + t) % size_t(notices.size()));
                if (!(classify(notices[i].first, notices[i].second) == expected[i]))
                    ++mismatches[t];
            }
        });
    }
    // The joins come before the counters are read, and they are also needed because destroying a
    // std::thread that is still joinable ends the program.
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(mismatches.size(), 0));
}

// Outside text of every shape: nothing crashes, hangs or invents a value.

struct GarbageRow
{
    const char *name;
    QString text;
};

void PrintTo(const GarbageRow &row, std::ostream *os)
{
    *os << row.name;
}

// Draws units from the whole range 0 to 0xFFFF (the bound itself is left out), so lone surrogates
// and control characters can occur. The seed fixes the sequence, which makes a failing run
// repeatable.
QString randomText(quint32 seed, qsizetype length)
{
    QRandomGenerator random(seed);
    // The buffer has no defined content yet; the loop has to write every unit before anything
    // reads it.
    QString s(length, Qt::Uninitialized);
    for (qsizetype i = 0; i < length; ++i)
        s[i] = QChar(char16_t(random.bounded(0x10000)));
    return s;
}

std::vector<GarbageRow> garbageRows()
{
    // Broken encodings stand next to sheer length: 1 << 20 is 1048576 units, and phrases that
    // start a search are repeated 5000 times, so a search that rescans the whole rest at each
    // phrase would be slow here. In the literals the blank after an escape such as \xd800 also
    // ends it; a hex digit there would be read into the escape.
    return {
        {"Empty", QString()},
        {"OneMegabyteOfRandomUnits", randomText(7, 1 << 20)},
        {"InvalidUtf8", QString::fromUtf8("\xff\xfe held on \xc3\x28 12 october 2026 \xed\xa0\x80 postponed")},
        {"LoneSurrogates", u"held on \xd800 12 october 2026 \xdc00 ended \xdbff"_s},
        {"DigitsWhereWordsBelong", u"held on 12 12 2026 ended 1234567890 9999 1 2 3 2026"_s.repeated(200)},
        {"ManyHeldOnPhrases", u"held on 12 october 2026 held on "_s.repeated(5000)},
        {"ManyAnchors", u"ended ended 99 zzz 2026 "_s.repeated(5000)},
        {"ManyCancellations", u"cancellation of the board meeting "_s.repeated(5000)},
        {"LongWhiteSpace", QString(1 << 20, u' ')},
        {"LongDigits", QString(1 << 20, u'7')},
    };
}

class Garbage : public testing::TestWithParam<GarbageRow>
{
};

TEST_P(Garbage, EveryOperationReturns)
{
    // The first three calls have no expected value; for them it is enough to come back.
    const QString &text = GetParam().text;
    (void)BoardMeetingRules::normalise(text);
    (void)BoardMeetingRules::looseDate(text);
    (void)BoardMeetingRules::isResult(text, text);
    if (const auto d = BoardMeetingRules::movedFrom(text)) {
        // A day may well be found in such text, but then it has to exist in the calendar.
        EXPECT_TRUE(BoardMeetingRules::isRealDay(*d));
    }
    if (const auto key = BoardMeetingRules::periodKey(text)) {
        // The bounds are January 2000 and December 2100, the ends of the range that the PeriodKey
        // rows accept.
        EXPECT_GE(*key, 200001);
        EXPECT_LE(*key, 210012);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, Garbage, testing::ValuesIn(garbageRows()), rowName<GarbageRow>);

} // namespace
