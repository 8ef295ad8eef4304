#pragma once

// IPOParser, the detail page's part: one IPO's detail reply of the IPO data
// site turned into an IPODetail. Its sections are read in ipobrief.h,
// ipolottiers.h and ipofinancialsparser.h. Pure and safe on any thread.

#include "foundation/date.h"
#include "ipo/feed/ipogmphistoryparser.h"
#include "ipo/feed/iposites.h"
#include "records/ipodetail.h"
#include "records/iposummary.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace IPOParser {

// Shown with every premium, whatever its source.
inline constexpr char16_t gmpNote[] = u"Live grey-market premium (InvestorGain) \u2014 unofficial, not from NSE/SEBI.";
// The brief when the company description gives no text.
inline constexpr char16_t noCompanyBrief[] = u"No company brief available.";
// How long the company brief may be, in characters.
inline constexpr qsizetype briefLimit = 320;

// The detail reply {"ipoData":[{…}]} → one record. Only the reply's shape can
// fail: text that is not JSON throws JsonDecodeError; a top level that is not
// an object throws DataServiceError::decode("IPO detail"); no record in
// "ipoData" throws DataServiceError::message("No details for this IPO yet").
// Every field that is missing or unreadable falls back (list row, dash) on
// its own. `today` does not change the result. The links to the IPO data
// site's own pages are made on its configured web host, `ipoWeb`.
IPODetail parseDetail(QByteArrayView data, const LiveGMP &gmp, const std::optional<IPOSummary> &listItem, Date today,
                      const SourceAddress &ipoWeb = IPOSites::standard().ipoWeb);

} // namespace IPOParser
