// A cache file of DataCache::CachedIPOs: read straight from the text as the
// cache reads it, it must give what QJsonDocument would, and what it gives
// must save and read back unchanged.

#include "platform/datacache.h"
#include "recordcheck.h"

ORVANE_FUZZ_TARGET(cache_ipos)
{
    if (const auto value = Fuzz::decodeBothWays<DataCache::CachedIPOs>(Fuzz::bytes(data, size)))
        Fuzz::checkStoresAndReadsBack(*value);
}
