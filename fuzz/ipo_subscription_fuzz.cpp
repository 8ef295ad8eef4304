// The IPO data site's subscription report.

#include "ipo/feed/iposubscriptionparser.h"
#include "recordcheck.h"
#include "records/dataserviceerror.h"

ORVANE_FUZZ_TARGET(ipo_subscription)
{
    IPOParser::SubscriptionIndex index;
    try {
        index = IPOParser::parseSubscriptions(Fuzz::bytes(data, size));
    } catch (const JsonDecodeError &) {
        return;
    }
    // The figures end up in saved IPO rows.
    for (const IPOSubscription &figures : index.byID)
        Fuzz::checkStoresAndReadsBack(figures);
    for (const IPOSubscription &figures : index.bySlug)
        Fuzz::checkStoresAndReadsBack(figures);
}
