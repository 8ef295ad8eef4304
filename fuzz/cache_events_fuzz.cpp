// A cache file of DataCache::CachedEvents: read straight from the text as the
// cache reads it, it must give what QJsonDocument would, and what it gives
// must save and read back unchanged.

#include "platform/datacache.h"
#include "recordcheck.h"

ORVANE_FUZZ_TARGET(cache_events)
{
    if (const auto value = Fuzz::decodeBothWays<DataCache::CachedEvents>(Fuzz::bytes(data, size)))
        Fuzz::checkStoresAndReadsBack(*value);
}
