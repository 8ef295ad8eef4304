// The IPO data site's detail reply. What the parser makes of it is saved in
// the cache, so it must save and read back unchanged.

#include "ipo/feed/ipodetailparser.h"
#include "recordcheck.h"
#include "records/dataserviceerror.h"

ORVANE_FUZZ_TARGET(ipo_detail)
{
    IPODetail detail;
    try {
        detail = IPOParser::parseDetail(Fuzz::bytes(data, size), IPOParser::LiveGMP(), std::nullopt, Fuzz::today());
    } catch (const JsonDecodeError &) {
        return;
    } catch (const DataServiceError &) {
        return;
    }
    Fuzz::checkStoresAndReadsBack(detail);
}
