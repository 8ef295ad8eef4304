/*
 * Reads meeting notices by pattern matching: the day a meeting was moved from, whether a notice
 * concerns results, and the period it covers. movedFrom and periodKey normalise the text, then
 * pass a short stretch after each anchor match to looseDate, while isResult only lowercases its
 * input.
 */
#include "results/plainboardmeetingrules.h"

#include "foundation/regex.h"
#include "foundation/unicodetext.h"
#include "results/boardmeetingpatterns.h"

using namespace BoardMeetingPatterns;
using BoardMeetingRules::Day;

namespace PlainBoardMeetingRules {

QString normalise(QStringView text)
{
    QString t = UnicodeText::lowercased(text);
    t = ordinal().replaced(t, u"$1");
    t = glued().replaced(t, u"$1 $2");
    // Runs last so that it also covers the gaps the glued pass has just inserted.
    return spaces().replaced(t, u" ");
}

std::optional<Day> looseDate(QStringView text)
{
    QStringView rest = text;
    if (const auto w = weekday().matchAt(rest))
        rest = rest.sliced(w->end());

    if (const auto d = dayMonthYearAt(rest))
        return d;
    if (const auto d = monthDayYearAt(rest))
        return d;
    if (const auto d = numericAt(rest))
        return d;
    // Tried last, so that a full date is never cut down to its month and year.
    return monthYearAt(rest);
}

std::optional<Day> movedFrom(QStringView description)
{
    const QString normalised = normalise(description);
    const QStringView t = normalised;

    for (const Regex::Match &held : heldOn().allMatches(t)) {
        const qsizetype e = held.end();
        const QStringView dateText = cut(t, e, dateTextLength);
        if (dateText.isEmpty())
            continue;
        // A date without a day (day 0) cannot name the day moved from, so the search goes on to
        // the next match.
        const auto d = looseDate(dateText);
        if (!d || d->day == 0)
            continue;
        const QStringView window = cut(t, e, movedWindowLength);
        const auto moved = movedWord().firstMatch(window);
        if (!moved)
            continue;
        // Both positions count from the start of the window, so they compare directly: a moved
        // word at 40 after a next meeting at 25 belongs to that later meeting.
        const auto nextHeld = heldOn().firstMatch(window);
        // An impossible day ends the search with no value; neither later matches nor cancelledDay
        // are tried.
        if (!nextHeld || moved->start() < nextHeld->start())
            return BoardMeetingRules::isRealDay(*d) ? d : std::nullopt;
        // Another meeting day comes before the moved word: that word belongs
        // to a later date.
    }

    return cancelledDay(t, looseDate);
}

bool isResult(QStringView purpose, QStringView description)
{
    const QString p = UnicodeText::lowercased(purpose);
    if (p.contains(u"financial results"))
        return true;
    // Checked second, so a purpose naming both financial results and a rescheduling still counts
    // as a result.
    if (p.contains(u"reschedul"))
        return false;
    const QString d = UnicodeText::lowercased(description);
    return d.contains(u"financial results") && quarterWord().contains(d) && !movedWord().contains(d);
}

std::optional<int> periodKey(QStringView description)
{
    const QString normalised = normalise(description);
    const QStringView t = normalised;
    for (const Regex::Match &anchor : periodAnchor().allMatches(t)) {
        const QStringView dateText = cut(t, anchor.end(), dateTextLength);
        if (dateText.isEmpty())
            continue;
        const auto d = looseDate(dateText);
        // The day is not needed here, so a bare month and year will do: March 2026 gives 2026 ×
        // 100 + 3 = 202603. A year out of range moves on to the next anchor.
        if (d && d->year >= 2000 && d->year <= 2100)
            return d->year * 100 + d->month;
    }
    return std::nullopt;
}

} // namespace PlainBoardMeetingRules
