/*
 * Works in a fixed order: the visible list comes first, its comparison with the shown list decides
 * which of the two is kept, and the quarter figures and matches are then drawn from that one.
 */
#include "results/calendarfigures.h"

#include <utility>

namespace CalendarFigures {

Figures make(const QList<CompanyResult> &raw, const QSet<QString> &movedKeys, Inputs inputs, const Calendar &calendar)
{
    Figures figures;
    // The exchange leaves inputs.room empty, so the inputs handed back hold no picks of the new
    // list.
    figures.results = CalendarLayout::visibleResults(raw, movedKeys, inputs.caps, std::exchange(inputs.room, {}));
    figures.sameAsShown = figures.results == inputs.shown;
    if (!figures.sameAsShown)
        figures.resultsByDay = CalendarLayout::dayIndex(figures.results, calendar);
    const EventList &kept = figures.sameAsShown ? inputs.shown : figures.results;
    figures.quarterStats =
        CalendarLayout::quarterStats(kept, inputs.quarterKey, inputs.mainboard, inputs.now, calendar);
    figures.matches = CalendarLayout::searchMatches(kept, inputs.query);
    figures.matchesSameAsShown = figures.matches == inputs.shownMatches;
    // Moved last, because `kept` may refer to inputs.shown.
    figures.inputs = std::move(inputs);
    return figures;
}

bool isSameList(const EventList &a, const EventList &b)
{
    return a.size() == b.size() && a.store().constData() == b.store().constData()
           && a.picks().constData() == b.picks().constData();
}

} // namespace CalendarFigures
