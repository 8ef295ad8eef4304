#pragma once

#include "foundation/date.h"

// How long a saved IPO list or IPO detail is shown without being fetched
// again. The IPO view model and the self-test both ask this one rule.
namespace IPOFreshness {

// A list younger than this is not fetched again unless the load is forced.
inline constexpr double listFreshFor = 90;
// The same window for the saved detail of one IPO.
inline constexpr double detailFreshFor = 120;
// Age of the list beyond which a refresh-if-stale reloads.
inline constexpr double autoRefreshAfter = 300;

// True when the copy saved at `savedAt` is at least 0 and less than
// `freshFor` seconds old at `now`. A save time in the future (a clock set
// back, a file from elsewhere) is never fresh, so it gets fetched again.
constexpr bool isFresh(Date savedAt, Date now, double freshFor)
{
    const double age = now.since(savedAt);
    return age >= 0 && age < freshFor;
}

} // namespace IPOFreshness
