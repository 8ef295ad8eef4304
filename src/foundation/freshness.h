#pragma once

#include "foundation/date.h"

// Whether a saved or fetched copy is still young enough to show without
// fetching it again. Both tabs and the self-test ask this one rule; each
// caller brings its own window.
namespace Freshness {

// True when the copy saved at `savedAt` is at least 0 and less than
// `freshFor` seconds old at `now`. A save time in the future (a clock set
// back, a file from elsewhere) is never fresh, so it gets fetched again.
constexpr bool isFresh(Date savedAt, Date now, double freshFor)
{
    const double age = now.since(savedAt);
    return age >= 0 && age < freshFor;
}

} // namespace Freshness
