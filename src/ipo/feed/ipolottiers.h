#pragma once

// IPOParser, the lot tiers of the detail reply: from its HTML lot table when
// it has one, else from the separate minimum and high-net-worth fields. Pure
// and safe on any thread.

#include "records/ipodetail.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace IPOParser {

// The number of shares in one lot: "market_lot_size" alone when present,
// else "minimum_order_quantity".
std::optional<qint64> lotSize(const QJsonObject &fields);
// The upper issue price: "issue_price_upper", else "issue_price_final".
std::optional<double> upperPrice(const QJsonObject &fields);
// The tiers of the HTML lot table (first table, header row skipped).
QList<IPOLotTier> lotTiersFromTable(const std::optional<QString> &html);
// Up to three tiers (Minimum, S-HNI, B-HNI) from the separate fields.
QList<IPOLotTier> lotTiersFromFields(const QJsonObject &fields, std::optional<qint64> lot, std::optional<double> upper);

} // namespace IPOParser
