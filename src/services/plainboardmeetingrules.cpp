/*
 * Reads board-meeting notices: whether one concerns results, which period it reports, and which
 * day a meeting was moved away from. It follows the same steps as BoardMeetingRules without the
 * shortcuts there: each description is normalised anew, and no quick word check comes before the
 * patterns. movedFrom and periodKey look for an introducing phrase, cut a short piece of text
 * after it and pass that to looseDate. A change to the rules in one version has to be made in the
 * other for their answers to agree.
 */
#include "services/plainboardmeetingrules.h"

#include "services/boardmeetingpatterns.h"
#include "services/regex.h"
#include "services/unicodetext.h"

using namespace BoardMeetingPatterns;
using BoardMeetingRules::Day;

namespace PlainBoardMeetingRules {

QString normalise(QStringView text)
{
    QString t = UnicodeText::lowercased(text);
    t = ordinal().replaced(t, u"$1");
    t = glued().replaced(t, u"$1 $2");
    // Runs last, so that blanks left or added by the two replacements above are collapsed as well.
    return spaces().replaced(t, u" ");
}

// Tries four written forms in turn after dropping a leading weekday. A form that matches but whose
// parts do not read as a date falls through to the next one. The result need not exist in the
// calendar, which is why movedFrom also asks isRealDay.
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
    // The day comes first: 07/11/2025 is 7 November. The month's range is checked here because
    // asInteger only reads a number.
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
            // Day 0 marks a date with only month and year. That is enough for periodKey, while
            // movedFrom rejects it.
            return Day{*year, *month, 0};
        }
    }
    return std::nullopt;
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
        const auto d = looseDate(dateText);
        if (!d || d->day == 0)
            continue;
        // The window starts after the current phrase, so the search for heldOn() below finds the
        // next one and not this one.
        const QStringView window = cut(t, e, movedWindowLength);
        const auto moved = movedWord().firstMatch(window);
        if (!moved)
            continue;
        const auto nextHeld = heldOn().firstMatch(window);
        // Both offsets count from the window's start. With the next meeting phrase at 40 and the
        // moved word at 90, this date is passed over and a later round tries the next. A date that
        // is chosen but not real ends the search, without trying the cancellation phrase.
        if (!nextHeld || moved->start() < nextHeld->start())
            return BoardMeetingRules::isRealDay(*d) ? d : std::nullopt;
        // Another meeting day comes before the moved word: that word belongs
        // to a later date.
    }

    // Reached only when no meeting date above was paired with a moved word.
    const auto cancelled = cancellation().firstMatch(t);
    if (!cancelled)
        return std::nullopt;
    const QStringView dateText = cut(t, cancelled->end(), dateTextLength);
    if (dateText.isEmpty())
        return std::nullopt;
    const auto d = looseDate(dateText);
    if (!d || d->day == 0 || !BoardMeetingRules::isRealDay(*d))
        return std::nullopt;
    return d;
}

bool isResult(QStringView purpose, QStringView description)
{
    const QString p = UnicodeText::lowercased(purpose);
    // The purpose decides first, so one naming financial results counts even if it also speaks of
    // rescheduling. The description is consulted only when the purpose settles nothing.
    if (p.contains(u"financial results"))
        return true;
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
        // The first date with a year in range wins, so June 2025 gives 202506; an unreadable or
        // out-of-range one moves on to the next anchor.
        if (d && d->year >= 2000 && d->year <= 2100)
            return d->year * 100 + d->month;
    }
    return std::nullopt;
}

} // namespace PlainBoardMeetingRules
