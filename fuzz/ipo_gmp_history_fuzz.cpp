// The GMP site's premium history of one IPO.

#include "ipo/feed/ipogmphistoryparser.h"
#include "recordcheck.h"

ORVANE_FUZZ_TARGET(ipo_gmp_history)
{
    const IPOParser::LiveGMP live = IPOParser::parseGMPDetail(Fuzz::bytes(data, size), 1810, Fuzz::today());
    Fuzz::check(live.history.size() <= IPOParser::gmpHistoryLimit, "more history rows than are kept");
    Fuzz::checkStoresAndReadsBack(live.history);
}
