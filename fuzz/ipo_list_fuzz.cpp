// The IPO data site's list report, read for the board the input's length
// picks. What the parser makes of it is saved in the cache, so it must save
// and read back; judging the saved rows again for a later day keeps them.

#include "ipo/feed/ipolistparser.h"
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
    const QList<IPOSummary> later = IPOParser::rejudged(items, Fuzz::today().adding(7 * 86400));
    Fuzz::check(later.size() == items.size(), "judging again changes the number of rows");
    for (qsizetype i = 0; i < items.size(); ++i)
        Fuzz::check(later[i].id == items[i].id, "judging again changes the order of rows");
}
