// The exchange's event-calendar reply: the strict row decoder (held to the
// QJsonDocument road), the event dates and the batch built from the rows.

#include "recordcheck.h"
#include "results/nseservice.h"

ORVANE_FUZZ_TARGET(nse_events)
{
    const auto rows = Fuzz::decodeBothWays<QList<NSEEventDTO>>(Fuzz::bytes(data, size));
    if (!rows)
        return;
    for (const NSEEventDTO &row : *rows) {
        if (row.date)
            NSEService::parseEventDate(*row.date);
    }

    const ResultsBatch batch = NSEService::buildBatch(*rows);
    for (qsizetype i = 0; i < batch.results.size(); ++i) {
        const CompanyResult &result = batch.results[i];
        Fuzz::check(!result.symbol.isEmpty(), "an event without a symbol");
        Fuzz::check(result.id.startsWith(result.symbol + u'|'), "an event id that does not begin with its symbol");
        if (i > 0)
            Fuzz::check(!(result.resultDate < batch.results[i - 1].resultDate), "events out of day order");
    }
    // The events go into the cache as they are.
    Fuzz::checkStoresAndReadsBack(batch.results);
}
