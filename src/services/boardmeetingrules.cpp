#include "services/boardmeetingrules.h"

#include "services/calendar.h"
#include "services/regex.h"
#include "services/unicodetext.h"

#include <QtGlobal>

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace {

// A date is read from at most this many units after the words that
// introduce it, and a moved word must fall within the longer window.
constexpr qsizetype dateTextLength = 56;
constexpr qsizetype movedWindowLength = 420;

// Each pattern is compiled once, on first use, and shared by every thread.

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

const Regex &weekday()
{
    static const Regex pattern(
        uR"((?:(?:mon|tues|wednes|thurs|fri|satur|sun)day|mon|tue|wed|thu|fri|sat|sun)[ ,.]{1,3}(?:the )?)");
    return pattern;
}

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

const Regex &cancellation()
{
    static const Regex pattern(uR"(cancel\w* of (?:the )?board meeting[^.]{0,60}?(?:on|for) )");
    return pattern;
}

const Regex &quarterWord()
{
    static const Regex pattern(uR"(\bquarter)");
    return pattern;
}

struct MonthKey
{
    QStringView key;
    int month;
};

constexpr std::array<MonthKey, 12> months{{
    {u"jan", 1}, {u"feb", 2}, {u"mar", 3}, {u"apr", 4}, {u"may", 5}, {u"jun", 6},
    {u"jul", 7}, {u"aug", 8}, {u"sep", 9}, {u"oct", 10}, {u"nov", 11}, {u"dec", 12},
}};

// A month word is known by its first three characters ("sept" and
// "september" are both 9); anything else is no month.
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

// A run of ASCII digits as an integer. "\d" also takes other scripts'
// digits, which do not read as numbers here.
std::optional<int> asInteger(QStringView digits)
{
    if (digits.isEmpty() || digits.size() > 9)
        return std::nullopt;
    int value = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

std::optional<int> dayOfMonth(QStringView digits)
{
    const auto value = asInteger(digits);
    if (!value || *value < 1 || *value > 31)
        return std::nullopt;
    return value;
}

// The text of up to `length` units from `from`; empty when nothing is left.
QStringView cut(QStringView text, qsizetype from, qsizetype length)
{
    if (from >= text.size())
        return {};
    return text.mid(from, qMin(length, text.size() - from));
}

// True when replacing runs of white space by one blank cannot change the
// text: printable ASCII with no two blanks in a row (most descriptions), so
// the costly search can be skipped.
bool onlySingleBlanks(QStringView text)
{
    char16_t previous = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u > 0x7e || (u == u' ' && previous == u' '))
            return false;
        previous = u;
    }
    return true;
}

// True when the text holds a word that movedWord() could match. Both ways
// of finding a moved day need one (the cancellation phrase begins with
// "cancel"), and most notices have none.
bool mayMentionMove(QStringView t)
{
    static constexpr QStringView words[] = {u"scheduled", u"postponed", u"cancel", u"adjourned", u"deferred"};
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c != u's' && c != u'p' && c != u'c' && c != u'a' && c != u'd')
            continue;
        const QStringView rest = t.sliced(i);
        for (const QStringView word : words)
            if (word.front() == c && rest.startsWith(word))
                return true;
    }
    return false;
}

// The exchange client reads each description twice in a row (movedFrom,
// then periodKey); each thread remembers its last normalised description so
// that the second read skips the work. Long texts are not remembered.
constexpr qsizetype rememberedLength = 4096;

QString normalisedDescription(QStringView description)
{
    thread_local QString lastInput;
    thread_local QString lastOutput;
    thread_local bool remembered = false;
    if (remembered && description == lastInput)
        return lastOutput;
    QString out = BoardMeetingRules::normalise(description);
    remembered = description.size() <= rememberedLength;
    if (remembered) {
        lastInput = description.toString();
        lastOutput = out;
    }
    return out;
}

} // namespace

namespace BoardMeetingRules {

QString normalise(QStringView text)
{
    QString t = UnicodeText::lowercased(text);
    t = ordinal().replaced(t, u"$1");
    t = glued().replaced(t, u"$1 $2");
    if (onlySingleBlanks(t))
        return t;
    return spaces().replaced(t, u" ");
}

std::optional<Day> looseDate(QStringView text)
{
    QStringView rest = text;
    if (const auto w = weekday().matchAt(rest))
        rest = rest.sliced(w->end());

    if (const auto m = dayMonthYear().matchAt(rest)) {
        const auto month = monthNumber(m->view(rest, 2));
        const auto day = dayOfMonth(m->view(rest, 1));
        const auto year = asInteger(m->view(rest, 3));
        if (month && day && year)
            return Day{*year, *month, *day};
    }
    if (const auto m = monthDayYear().matchAt(rest)) {
        const auto month = monthNumber(m->view(rest, 1));
        const auto day = dayOfMonth(m->view(rest, 2));
        const auto year = asInteger(m->view(rest, 3));
        if (month && day && year)
            return Day{*year, *month, *day};
    }
    if (const auto m = numeric().matchAt(rest)) {
        const auto day = dayOfMonth(m->view(rest, 1));
        const auto month = asInteger(m->view(rest, 2));
        const auto year = asInteger(m->view(rest, 3));
        if (day && month && *month >= 1 && *month <= 12 && year)
            return Day{*year, *month, *day};
    }
    if (const auto m = monthYear().matchAt(rest)) {
        if (const auto month = monthNumber(m->view(rest, 1))) {
            const auto year = asInteger(m->view(rest, 2));
            if (!year)
                return std::nullopt;
            return Day{*year, *month, 0};
        }
    }
    return std::nullopt;
}

bool isRealDay(const Day &day)
{
    if (day.month < 1 || day.month > 12 || day.day <= 0)
        return false;
    const Calendar &utc = Calendar::utc();
    const auto instant = utc.date(day.year, day.month, day.day);
    if (!instant)
        return false;
    const Calendar::Day back = utc.day(*instant);
    return back.year == day.year && back.month == day.month && back.day == day.day;
}

std::optional<Day> movedFrom(QStringView description)
{
    const QString normalised = normalisedDescription(description);
    const QStringView t = normalised;
    if (!mayMentionMove(t))
        return std::nullopt;

    for (const Regex::Match &held : heldOn().allMatches(t)) {
        const qsizetype e = held.end();
        const QStringView dateText = cut(t, e, dateTextLength);
        if (dateText.isEmpty())
            continue;
        const auto d = looseDate(dateText);
        if (!d || d->day == 0)
            continue;
        const QStringView window = cut(t, e, movedWindowLength);
        const auto moved = movedWord().firstMatch(window);
        if (!moved)
            continue;
        const auto nextHeld = heldOn().firstMatch(window);
        if (!nextHeld || moved->start() < nextHeld->start())
            return isRealDay(*d) ? d : std::nullopt;
        // Another meeting day comes before the moved word: that word belongs
        // to a later date.
    }

    const auto cancelled = cancellation().firstMatch(t);
    if (!cancelled)
        return std::nullopt;
    const QStringView dateText = cut(t, cancelled->end(), dateTextLength);
    if (dateText.isEmpty())
        return std::nullopt;
    const auto d = looseDate(dateText);
    if (!d || d->day == 0 || !isRealDay(*d))
        return std::nullopt;
    return d;
}

bool isResult(QStringView purpose, QStringView description)
{
    const QString p = UnicodeText::lowercased(purpose);
    if (p.contains(u"financial results"))
        return true;
    if (p.contains(u"reschedul"))
        return false;
    const QString d = UnicodeText::lowercased(description);
    return d.contains(u"financial results") && quarterWord().contains(d) && !movedWord().contains(d);
}

std::optional<int> periodKey(QStringView description)
{
    const QString normalised = normalisedDescription(description);
    const QStringView t = normalised;
    for (const Regex::Match &anchor : periodAnchor().allMatches(t)) {
        const QStringView dateText = cut(t, anchor.end(), dateTextLength);
        if (dateText.isEmpty())
            continue;
        const auto d = looseDate(dateText);
        if (d && d->year >= 2000 && d->year <= 2100)
            return d->year * 100 + d->month;
    }
    return std::nullopt;
}

int fallbackKey(int year, int month, int day)
{
    struct QuarterEnd
    {
        int month;
        int day;
    };
    static constexpr std::array<QuarterEnd, 4> ends{{{12, 31}, {9, 30}, {6, 30}, {3, 31}}};
    // Wide arithmetic: the arguments are not validated, and a wild year must
    // not overflow.
    for (const QuarterEnd &end : ends)
        if (end.month < month || (end.month == month && end.day < day))
            return int(qint64(year) * 100 + end.month);
    return int((qint64(year) - 1) * 100 + 12);
}

int compilePatterns()
{
    const std::array<const Regex *, 13> all{
        &ordinal(),      &glued(),     &spaces(), &weekday(),      &dayMonthYear(),
        &monthDayYear(), &numeric(),   &monthYear(), &periodAnchor(), &heldOn(),
        &movedWord(),    &cancellation(), &quarterWord(),
    };
    return int(all.size());
}

} // namespace BoardMeetingRules
