// The financial table of a detail reply: an HTML fragment.

#include "ipo/feed/ipofinancialsparser.h"
#include "recordcheck.h"

ORVANE_FUZZ_TARGET(ipo_financials)
{
    if (const auto financials = IPOParser::financials(Fuzz::text(data, size))) {
        for (const IPOFinancialRow &row : financials->rows)
            Fuzz::check(row.values.size() == financials->periods.size(), "a row not as wide as the periods");
        Fuzz::checkStoresAndReadsBack(*financials);
    }
}
