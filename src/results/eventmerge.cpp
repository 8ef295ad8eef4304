/*
 * Joins held and fetched events by comparing days with a boundary: held events are filtered by
 * date and fetched ones are taken whole. Nothing is sorted or checked for duplicates, so the
 * result keeps the order of its inputs.
 */
#include "results/eventmerge.h"

#include <algorithm>

namespace EventMerge {

Merged joinWindow(const QList<CompanyResult> &held, std::optional<Date> loadedFrom, std::optional<Date> lastFetchDay,
                  const QList<CompanyResult> &fetched, Date windowStart, Date keepFloor)
{
    if (lastFetchDay && *lastFetchDay < windowStart)
        return Merged{fetched, windowStart};

    Merged merged;
    for (const CompanyResult &event : held) {
        if (event.resultDate >= keepFloor && event.resultDate < windowStart)
            merged.events.append(event);
    }
    // With nothing kept the fetched list is shared, not copied.
    if (merged.events.isEmpty()) {
        merged.events = fetched;
    } else {
        merged.events.reserve(merged.events.size() + fetched.size());
        merged.events.append(fetched);
    }
    // With events loaded from 1 August, a window from 10 August and a floor of 5 August, the
    // earlier start is 1 August and the coverage becomes 5 August, as older events were dropped.
    const Date from = std::min(loadedFrom.value_or(windowStart), windowStart);
    merged.loadedFrom = std::max(from, keepFloor);
    return merged;
}

QList<CompanyResult> prependOlder(const QList<CompanyResult> &older, const QList<CompanyResult> &held,
                                  Date previousStart)
{
    QList<CompanyResult> combined = older;
    for (const CompanyResult &event : held) {
        if (event.resultDate >= previousStart)
            combined.append(event);
    }
    return combined;
}

} // namespace EventMerge
