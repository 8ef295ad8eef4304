#pragma once

#include "foundation/date.h"
#include "records/companyresult.h"
#include "results/calendarlayout.h"
#include "results/eventlist.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

class Calendar;

// The heavy part of laying out a list of events for the Results tab (the
// visible list and its day index, the quarter figures and the search
// matches), worked out in one go from inputs taken at one moment. A pure
// function of its arguments, so a refresh runs it on a worker thread while
// the window keeps drawing; the view model then publishes the figures at
// once, after checking that what it read them from still stands.
namespace CalendarFigures {

// What the figures are made from besides the events: the view's state when
// the work began. Everything is a value (the lists share their data with
// the view model's and are only read).
struct Inputs
{
    QHash<QString, double> caps;
    // The list on screen and its search matches: equal new lists keep them.
    EventList shown;
    EventList shownMatches;
    qint64 quarterKey = 0;
    QSet<QString> mainboard;
    Date now;
    QString query;
    // Picks no longer needed, written into by the new visible list.
    QList<EventList::Pick> room;
};

struct Figures
{
    Inputs inputs;
    // The new visible list and its index; when it equals `inputs.shown`
    // (`sameAsShown`), the shown list stays and these are not made.
    EventList results;
    CalendarLayout::DayIndex resultsByDay;
    bool sameAsShown = false;
    // Of the list that stays on screen (the shown one when equal).
    CalendarLayout::QuarterStats quarterStats;
    EventList matches;
    bool matchesSameAsShown = false;
};

Figures make(const QList<CompanyResult> &raw, const QSet<QString> &movedKeys, Inputs inputs, const Calendar &calendar);

// The same list object: the same stored events and the same picks (no
// event is compared).
bool isSameList(const EventList &a, const EventList &b);

} // namespace CalendarFigures
