#pragma once

#include "foundation/date.h"
#include "ipo/feed/ipogmpparser.h"
#include "ipo/feed/iposubscriptionparser.h"
#include "records/iposummary.h"

#include <QList>
#include <QString>

namespace IPOParser {

// The parsed lists joined into one: the first copy of each id wins (so the
// caller orders `lists` by preference), IPOs that no longer matter on `today`
// are left out, subscription figures and premiums are attached, and the result
// is ordered by status, then open (else close) day, then lower-cased name.
QList<IPOSummary> merge(const QList<QList<IPOSummary>> &lists, const SubscriptionIndex &subscriptions,
                        const GMPIndex &gmp, Date today);

// Calendar years whose lists are fetched on that day (India time), this year
// first: the previous year too in January and February, the next in December.
QList<int> listYears(Date today);

// The Indian fiscal year (April to March) of that day, as the report
// addresses write it: "2026-27".
QString fiscalYearPath(Date today);

} // namespace IPOParser
