#pragma once

// IPOParser, the detail page's part: one IPO's detail reply of the IPO data
// site turned into an IPODetail, with the readers of its sections (lot tiers,
// company brief, key ratios, peers, use of proceeds, financial table). All of
// it is pure and safe on any thread.

#include "foundation/date.h"
#include "ipo/ipogmphistoryparser.h"
#include "ipo/iposites.h"
#include "records/ipodetail.h"
#include "records/iposummary.h"

#include <QByteArrayView>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringView>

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
IPODetail parseDetail(QByteArrayView data, const LiveGMP &gmp, const std::optional<IPOSummary> &listItem,
                      Date today, const SourceAddress &ipoWeb = IPOSites::standard().ipoWeb);

// The two readers every field of the detail reply goes through.
std::optional<QString> fieldText(const QJsonObject &fields, QStringView key);
std::optional<double> fieldNumber(const QJsonObject &fields, QStringView key);

// --- Lot tiers ---------------------------------------------------------------

// The number of shares in one lot: "market_lot_size" alone when present,
// else "minimum_order_quantity".
std::optional<qint64> lotSize(const QJsonObject &fields);
// The upper issue price: "issue_price_upper", else "issue_price_final".
std::optional<double> upperPrice(const QJsonObject &fields);
// The tiers of the HTML lot table (first table, header row skipped).
QList<IPOLotTier> lotTiersFromTable(const std::optional<QString> &html);
// Up to three tiers (Minimum, S-HNI, B-HNI) from the separate fields.
QList<IPOLotTier> lotTiersFromFields(const QJsonObject &fields, std::optional<qint64> lot,
                                     std::optional<double> upper);

// --- Brief, ratios, peers, proceeds -------------------------------------------

// The text when it has at most `limit` characters (user-perceived), else the
// text up to its last sentence end before the limit, else cut at a blank with
// "…" appended.
QString brief(QStringView text, qsizetype limit);
// The key ratios in a fixed order, or nothing when the reply gives none.
std::optional<QList<IPOMetric>> ratios(const QJsonObject &fields);
// The first table of the peer comparison: rows as wide as the header.
std::optional<IPOTable> peerTable(const std::optional<QString> &html);
// "As on …" from the peer comparison's "(as on …)".
std::optional<QString> peerNote(const std::optional<QString> &html);
// The uses of the money raised, from the objects-of-the-issue table.
std::optional<QList<IPOProceed>> proceeds(const std::optional<QString> &html);

// --- Financials ----------------------------------------------------------------

// The financial table of the reply's "financial" fragment: periods named by
// fiscal year or interim length, well-known rows first, and revenue and
// profit growth between the two latest fiscal years.
std::optional<IPOFinancials> financials(const std::optional<QString> &html);

} // namespace IPOParser
