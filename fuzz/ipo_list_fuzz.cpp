// The IPO data site's list report, read for the board the input's length
// picks. What the parser makes of it is saved in the cache, so it must save
// and read back, and judging it again for the same day changes nothing.

#include "ipo/ipolistparser.h"
#include "recordcheck.h"
#include "records/dataserviceerror.h"

ORVANE_FUZZ_TARGET(ipo_list)
{
    const IPOBoard board = size % 2 ? IPOBoard::sme : IPOBoard::mainboard;
    QList<IPOSummary> items;
    try {
        items = IPOParser::parseList(Fuzz::bytes(data, size), board, Fuzz::today());
    } catch (const JsonDecodeError &) {
        return;
    }
    for (const IPOSummary &item : items)
        Fuzz::check(item.board == board, "an IPO of another board than the one asked for");
    Fuzz::checkStoresAndReadsBack(items);
    Fuzz::check(IPOParser::rejudged(items, Fuzz::today()) == items, "judging again for the same day changes a status");
}
