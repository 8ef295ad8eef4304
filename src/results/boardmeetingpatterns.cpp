/*
 * Finds dates and key phrases in notice descriptions. A date reader matches its shape at the start
 * of the text, converts the captured groups to numbers and gives nothing if one is unusable.
 * Whether the day exists in its month is checked later, as in cancelledDay(). The code in
 * boardmeetingrules.cpp matches many of these patterns by hand, so a pattern changed here must be
 * changed there too.
 */
#include "results/boardmeetingpatterns.h"

#include "foundation/numbertext.h"
#include "foundation/regex.h"

#include <QtGlobal>

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace BoardMeetingPatterns {

// The closing \b keeps longer words whole: "5th" loses its suffix, but the "st" of "5 standalone"
// stays.
const Regex &ordinal()
{
    static const Regex pattern(uR"((\d)\s*(?:st|nd|rd|th)\b)");
    return pattern;
}

const Regex &glued()
{
    static const Regex pattern(uR"((ended|ending)(\d))");
    return pattern;
}

const Regex &spaces()
{
    static const Regex pattern(uR"(\s+)");
    return pattern;
}

// At least one separator is required, so the "mon" of "month" isn't taken for a weekday.
const Regex &weekday()
{
    static const Regex pattern(
        uR"((?:(?:mon|tues|wednes|thurs|fri|satur|sun)day|mon|tue|wed|thu|fri|sat|sun)[ ,.]{1,3}(?:the )?)");
    return pattern;
}

// The gaps may be empty, so "12mar2024" fits as well as "12 day of march, 2024".
const Regex &dayMonthYear()
{
    static const Regex pattern(uR"((\d{1,2})[ \-./,]{0,3}(?:day of )?([a-z]{3,9})[ \-./,']{0,3}(\d{4}))");
    return pattern;
}

const Regex &monthDayYear()
{
    static const Regex pattern(uR"(([a-z]{3,9})[ .]{0,2}(\d{1,2})[ ,]{0,3}(\d{4}))");
    return pattern;
}

const Regex &numeric()
{
    static const Regex pattern(uR"((\d{1,2})[./-](\d{1,2})[./-](\d{4}))");
    return pattern;
}

const Regex &monthYear()
{
    static const Regex pattern(uR"(([a-z]{3,9})[ ,']{1,3}(\d{4}))");
    return pattern;
}

const Regex &periodAnchor()
{
    static const Regex pattern(uR"((?:ended|ending|ends)(?: on| as on| as at)?[ :,\-]{0,3})");
    return pattern;
}

const Regex &heldOn()
{
    static const Regex pattern(uR"((?:to be held on|scheduled (?:for|on|to be held on)|held on)[ :]{0,2})");
    return pattern;
}

const Regex &movedWord()
{
    static const Regex pattern(uR"(re-?scheduled|postponed|cancel|adjourned|deferred)");
    return pattern;
}

// The lazy [^.]{0,60}? can't cross a full stop and ends at the first "on " or "for " it reaches,
// so the date text begins where the match ends.
const Regex &cancellation()
{
    static const Regex pattern(uR"(cancel\w* of (?:the )?board meeting[^.]{0,60}?(?:on|for) )");
    return pattern;
}

// Only the left side is bounded: "quarterly" fits, "headquarters" doesn't.
const Regex &quarterWord()
{
    static const Regex pattern(uR"(\bquarter)");
    return pattern;
}

// Calling each accessor constructs its static pattern, so later searches don't pay for compiling.
int compileAll()
{
    const std::array<const Regex *, 13> all{
        &ordinal(),   &glued(),        &spaces(), &weekday(),   &dayMonthYear(), &monthDayYear(), &numeric(),
        &monthYear(), &periodAnchor(), &heldOn(), &movedWord(), &cancellation(), &quarterWord(),
    };
    return int(all.size());
}

namespace {

struct MonthKey
{
    QStringView key;
    int month;
};

constexpr std::array<MonthKey, 12> months{{
    {u"jan", 1},
    {u"feb", 2},
    {u"mar", 3},
    {u"apr", 4},
    {u"may", 5},
    {u"jun", 6},
    {u"jul", 7},
    {u"aug", 8},
    {u"sep", 9},
    {u"oct", 10},
    {u"nov", 11},
    {u"dec", 12},
}};

} // namespace

// Expects lower case and compares only the first three units, so "market" gives 3 as well.
std::optional<int> monthNumber(QStringView word)
{
    if (word.size() < 3)
        return std::nullopt;
    const QStringView head = word.first(3);
    for (const MonthKey &m : months)
        if (m.key == head)
            return m.month;
    return std::nullopt;
}

std::optional<int> dayOfMonth(QStringView digits)
{
    const auto value = NumberText::digits(digits);
    if (!value || *value < 1 || *value > 31)
        return std::nullopt;
    return value;
}

// The length is clipped to what is left: from 80 with length 56, a text of 100 units gives 20.
QStringView cut(QStringView text, qsizetype from, qsizetype length)
{
    if (from >= text.size())
        return {};
    return text.mid(from, qMin(length, text.size() - from));
}

using BoardMeetingRules::Day;

std::optional<Day> dayMonthYearAt(QStringView text)
{
    const auto m = dayMonthYear().matchAt(text);
    if (!m)
        return std::nullopt;
    const auto month = monthNumber(m->view(text, 2));
    const auto day = dayOfMonth(m->view(text, 1));
    const auto year = NumberText::digits(m->view(text, 3));
    if (!month || !day || !year)
        return std::nullopt;
    return Day{*year, *month, *day};
}

// "march 2024" doesn't fit, as four more digits must follow the day's; monthYearAt() reads it.
std::optional<Day> monthDayYearAt(QStringView text)
{
    const auto m = monthDayYear().matchAt(text);
    if (!m)
        return std::nullopt;
    const auto month = monthNumber(m->view(text, 1));
    const auto day = dayOfMonth(m->view(text, 2));
    const auto year = NumberText::digits(m->view(text, 3));
    if (!month || !day || !year)
        return std::nullopt;
    return Day{*year, *month, *day};
}

// Reads the day first, so "03/04/2024" is 3 April. "31/02/2024" passes too, since month lengths
// aren't checked here.
std::optional<Day> numericAt(QStringView text)
{
    const auto m = numeric().matchAt(text);
    if (!m)
        return std::nullopt;
    const auto day = dayOfMonth(m->view(text, 1));
    const auto month = NumberText::digits(m->view(text, 2));
    const auto year = NumberText::digits(m->view(text, 3));
    if (!day || !month || *month < 1 || *month > 12 || !year)
        return std::nullopt;
    return Day{*year, *month, *day};
}

std::optional<Day> monthYearAt(QStringView text)
{
    const auto m = monthYear().matchAt(text);
    if (!m)
        return std::nullopt;
    const auto month = monthNumber(m->view(text, 1));
    const auto year = NumberText::digits(m->view(text, 2));
    if (!month || !year)
        return std::nullopt;
    // Day 0 marks a missing day, which cancelledDay() refuses.
    return Day{*year, *month, 0};
}

std::optional<Day> cancelledDay(QStringView text, std::optional<Day> (*looseDate)(QStringView))
{
    const auto cancelled = cancellation().firstMatch(text);
    if (!cancelled)
        return std::nullopt;
    // Only the first cancellation phrase counts: if no real day follows it, no later one is tried.
    const QStringView dateText = cut(text, cancelled->end(), dateTextLength);
    if (dateText.isEmpty())
        return std::nullopt;
    const auto d = looseDate(dateText);
    if (!d || d->day == 0 || !BoardMeetingRules::isRealDay(*d))
        return std::nullopt;
    return d;
}

} // namespace BoardMeetingPatterns
