#pragma once

#include "foundation/date.h"
#include "records/companyresult.h"

#include <QList>

#include <optional>

// How a fetch from the exchange joins the result events the calendar holds.
// Pure functions of their arguments; the calendar view model calls them and
// publishes what comes out. Every day is a start of day in India time.
namespace EventMerge {

// The events a merge leaves, and the first day they cover.
struct Merged
{
    QList<CompanyResult> events;
    Date loadedFrom;

    friend bool operator==(const Merged &, const Merged &) = default;
};

// The events of a fetched window joined with the held ones.
// - Replaced, when the last fetch's day lies before the window's start
//   (nothing held joins up with the window): the fetched events alone,
//   covering from the window's start.
// - Merged otherwise (also when nothing was ever fetched): the held events
//   dated on or after `keepFloor` and before the window's start, in their
//   order, then the fetched ones. The window's days always come from the
//   fetch, so an event that left the exchange's calendar leaves here too.
//   The coverage starts at the earlier of `loadedFrom` (the window's start
//   when absent) and the window's start, but never before `keepFloor`.
Merged joinWindow(const QList<CompanyResult> &held, std::optional<Date> loadedFrom, std::optional<Date> lastFetchDay,
                  const QList<CompanyResult> &fetched, Date windowStart, Date keepFloor);

// Older events, fetched for the days before `previousStart`, ahead of the
// held events dated from `previousStart` on.
QList<CompanyResult> prependOlder(const QList<CompanyResult> &older, const QList<CompanyResult> &held,
                                  Date previousStart);

} // namespace EventMerge
