// The market-cap scanner's reply. Every cap it gives is kept in the cache,
// so each must be a positive finite number that saves.

#include "platform/datacache.h"
#include "recordcheck.h"
#include "records/dataserviceerror.h"
#include "results/marketcapservice.h"

#include <cmath>

ORVANE_FUZZ_TARGET(scanner_reply)
{
    MarketCaps caps;
    try {
        caps = MarketCapService::readReply(Fuzz::bytes(data, size));
    } catch (const JsonDecodeError &) {
        return;
    }
    for (const double cap : caps.caps)
        Fuzz::check(std::isfinite(cap) && cap > 0, "a market cap that is not a positive number");
    Fuzz::checkStoresAndReadsBack(DataCache::CachedCaps{Fuzz::today(), caps.caps, caps.listedCount});
}
