// Lot tiers of the detail reply: from its HTML lot table when it has one,
// else from the separate minimum and high-net-worth fields.

#include "ipo/feed/ipolottiers.h"

#include "foundation/htmltext.h"
#include "ipo/feed/ipoparser.h"

#include <QSet>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString dash = u"\u2014"_s;

std::optional<qint64> count(const QJsonObject &fields, QStringView key)
{
    const auto value = IPOParser::fieldNumber(fields, key);
    return value ? IPOParser::whole(*value) : std::nullopt;
}

// The stripped text of a price field, "" when it gives none.
QString priceText(const QJsonObject &fields, QStringView key)
{
    return HTMLText::strip(IPOParser::fieldText(fields, key).value_or(QString()));
}

// Upper price × shares to the nearest whole rupee, when both are above zero
// (and the product is a number at all: absurd prices overflow).
QString amountFor(std::optional<double> upper, std::optional<qint64> shares)
{
    if (!upper || !shares || *upper <= 0 || *shares <= 0)
        return QString();
    const double amount = std::round(*upper * double(*shares));
    return std::isfinite(amount) ? IPOParser::rupees(amount) : QString();
}

} // namespace

namespace IPOParser {

std::optional<qint64> lotSize(const QJsonObject &fields)
{
    // A present lot size decides alone, even when it is nonsense.
    if (const auto lot = fieldNumber(fields, u"market_lot_size"))
        return whole(*lot);
    return count(fields, u"minimum_order_quantity");
}

std::optional<double> upperPrice(const QJsonObject &fields)
{
    if (const auto upper = fieldNumber(fields, u"issue_price_upper"))
        return upper;
    return fieldNumber(fields, u"issue_price_final");
}

QList<IPOLotTier> lotTiersFromTable(const std::optional<QString> &html)
{
    QList<IPOLotTier> tiers;
    if (!html)
        return tiers;
    const auto tables = HTMLText::tables(*html);
    if (tables.isEmpty() || tables.first().size() < 2)
        return tiers;
    const auto &rows = tables.first();
    QSet<QString> labels; // the tiers' labels, to keep the first of each
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QStringList &cells = rows[i];
        if (cells.size() < 4)
            continue;
        // Split and joined rather than replace(), which moves the rest of the
        // text along again for every thousand matches.
        const QString label = cells[0].split(u"Individual investors (IND)"_s).join(u"Individual"_s);
        if (label.isEmpty())
            continue;
        if (labels.contains(label))
            continue;
        labels.insert(label);
        tiers.append(
            IPOLotTier{label, wholeNumber(cells[1]), wholeNumber(cells[2]), cells[3].isEmpty() ? dash : cells[3]});
    }
    return tiers;
}

QList<IPOLotTier> lotTiersFromFields(const QJsonObject &fields, std::optional<qint64> lot, std::optional<double> upper)
{
    QList<IPOLotTier> tiers;

    std::optional<qint64> minShares = count(fields, u"minimum_order_quantity");
    if (!minShares)
        minShares = lot;
    if (minShares) {
        std::optional<qint64> lots;
        if (lot && *lot >= 1)
            lots = *minShares / *lot;
        QString amount = priceText(fields, u"ilot_price_minimum");
        if (amount.isEmpty())
            amount = amountFor(upper, minShares);
        tiers.append(IPOLotTier{u"Minimum"_s, lots, minShares, amount.isEmpty() ? dash : amount});
    }

    struct Tier
    {
        QString label;
        QStringView lotsKey, sharesKey, priceKey;
    };
    const Tier highNetWorth[] = {
        {u"S-HNI (Min)"_s, u"ilot_count_s_hni_min", u"ilot_size_shares_s_hni_min", u"ilot_price_s_hni_min"},
        {u"B-HNI (Min)"_s, u"ilot_count_b_hni", u"ilot_size_shares_b_hni", u"ilot_price_b_hni"},
    };
    for (const Tier &t : highNetWorth) {
        const auto lots = count(fields, t.lotsKey);
        const auto shares = count(fields, t.sharesKey);
        QString amount = priceText(fields, t.priceKey);
        if (!lots && !shares && amount.isEmpty())
            continue;
        if (amount.isEmpty())
            amount = amountFor(upper, shares);
        tiers.append(IPOLotTier{t.label, lots, shares, amount.isEmpty() ? dash : amount});
    }
    return tiers;
}

} // namespace IPOParser
