#pragma once

// How long a saved IPO list or IPO detail is shown without being fetched
// again (the rule itself is Freshness::isFresh). The IPO view model and the
// self-test both read these windows.
namespace IPOFreshness {

// A list younger than this is not fetched again unless the load is forced.
inline constexpr double listFreshFor = 90;
// The same window for the saved detail of one IPO.
inline constexpr double detailFreshFor = 120;
// Age of the list beyond which a refresh-if-stale reloads.
inline constexpr double autoRefreshAfter = 300;

} // namespace IPOFreshness
