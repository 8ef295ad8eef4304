#pragma once

#include "records/companyresult.h"
#include "results/eventlist.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

#include <optional>

class Calendar;

// The rules that turn loaded result events into what the Results tab draws:
// the visible list and its day index, the month grid, the quarter figures,
// the company search and the order of a day's companies. Pure functions of
// their arguments (each thread keeps some working room between calls, and
// the indexes of the last caps, moved keys and listed symbols it was given);
// the calendar view model calls them and publishes the results. Every day
// below is a day of the given calendar.
namespace CalendarLayout {

// Where one day's events sit in a list ordered by day: they are always
// next to each other there.
struct DaySpan
{
    qsizetype first = 0;
    qsizetype count = 0;
    friend bool operator==(const DaySpan &, const DaySpan &) = default;
};

// The events of each day of a list ordered by day, keyed by the start of the
// day in seconds (Date::seconds). It refers to that list, which it does not
// copy: the view model rebuilds both together.
using DayIndex = QHash<double, DaySpan>;

// The number of mainboard companies assumed while no list is held.
inline constexpr qint64 estimatedMainboardCount = 2300;
// Room reserved in a day index, at most.
inline constexpr qsizetype dayIndexReserve = 400;

// The events of `raw` whose id is not a moved meeting, showing the market
// cap of their symbol when `caps` has one, ordered stably by day and then by
// symbol. The list shares `raw`; its picks are written into `room` (picks no
// longer needed), whose memory is used again when no copy holds it.
EventList visibleResults(const QList<CompanyResult> &raw, const QSet<QString> &movedKeys,
                         const QHash<QString, double> &caps, QList<EventList::Pick> room = {});

// `results` must be ordered by day (as visibleResults gives them).
DayIndex dayIndex(const EventList &results, const Calendar &calendar);

qsizetype countOn(const DayIndex &index, Date dayStart);
// The day's events, in the order of `results`; empty when it has none.
EventList eventsOn(const EventList &results, const DayIndex &index, Date dayStart);

// Where the grid moves after new events arrive: nothing when some event lies
// in the displayed month (or there are no events); else the day of the first
// event on or after today, or of the last event when all are past.
// `results` must be ordered by day.
std::optional<Date> monthJumpTarget(const EventList &results, Date displayedMonth, Date now, const Calendar &calendar);

// The 42 cells (six weeks from the Sunday on or before the 1st) of the month
// that holds `displayedMonth`, counted from the index.
QList<CalendarCell> monthCells(Date displayedMonth, const DayIndex &index, Date now, const Calendar &calendar);

struct QuarterStats
{
    QuarterProgress progress;
    qint64 scheduled = 0;
};

// Counts the symbols that hold a meeting for the quarter `key` (period key or
// one of the other period keys), and those of them whose meeting lies on or
// before today; only mainboard symbols count while a mainboard list is held.
QuarterStats quarterStats(const EventList &results, qint64 key, const QSet<QString> &mainboard, Date now,
                          const Calendar &calendar);

// True when the search text holds more than white space and line breaks.
bool hasSearchText(QStringView text);

// The events of `results` whose lower-cased symbol or name contains the
// trimmed, lower-cased text, ranked: exact symbol, then symbol or name
// prefix, then (same company) the later meeting, then the bigger market cap,
// then the symbol. The hits share the stored list of `results`; their picks
// are written into `room`, as in visibleResults.
EventList searchMatches(const EventList &results, QStringView text, QList<EventList::Pick> room = {});

// A day's companies in the order of `sort` (a stable sort of a copy).
QList<CompanyResult> sortCompanies(QList<CompanyResult> companies, MarketCapSort sort);

// Equal lists of events (every field of every event). Cheap for lists whose
// events were copied from the same records.
bool sameEvents(const QList<CompanyResult> &a, const QList<CompanyResult> &b);

// Texts compared by Unicode scalar value (UTF-16 order differs from it only
// for characters above U+FFFF against U+E000…U+FFFF).
int compareScalars(QStringView a, QStringView b);

// A text's place in that order, for sorting many texts: its first twelve
// units (all of nearly every symbol) are held as three numbers and compared
// first; the texts themselves are read only when those are equal and both
// are longer. The text must outlive the key.
struct ScalarKey
{
    static constexpr qsizetype headUnits = 12;
    quint64 head[3] = {0, 0, 0};
    const QString *text = nullptr;
    qsizetype size = 0;

    static ScalarKey of(const QString &text);
    // The sign of compareScalars of the two texts.
    friend int compare(const ScalarKey &a, const ScalarKey &b);
};

} // namespace CalendarLayout
