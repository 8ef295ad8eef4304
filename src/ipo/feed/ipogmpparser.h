#pragma once

#include "foundation/record.h"

#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringView>

#include <optional>

class Regex;

namespace IPOParser {

// Records of this namespace compare through their field lists.
using ::operator==;

// One grey-market premium quote with its display texts.
struct GMPHit
{
    QString text;                            // rupee text of the premium, "—" without one
    std::optional<double> value;             // rupees
    std::optional<QString> percentText;      // "19.77%"
    std::optional<QString> updatedOn;        // as the site words it
    std::optional<QString> estimatedListing; // "₹206 (19.77%)"
    std::optional<qint64> investorGainID;    // the IPO's number on the GMP site

    static constexpr const char *typeName = "IPOParser.GMPHit";
    static constexpr auto fields()
    {
        using R = GMPHit;
        return std::make_tuple(Record::field("text", &R::text), Record::field("value", &R::value),
                               Record::field("percentText", &R::percentText), Record::field("updatedOn", &R::updatedOn),
                               Record::field("estimatedListing", &R::estimatedListing),
                               Record::field("investorGainID", &R::investorGainID));
    }
};

// The premium report, by the GMP site's slug and by company name.
struct GMPIndex
{
    // Lower-cased slug (or "name:" + name key for a row without one) → quote;
    // the first row per key wins.
    QHash<QString, GMPHit> bySlug;
    // Name key → the bySlug key of the first row that carried that name.
    QHash<QString, QString> slugByName;
    // Name keys carried by more than one row: never used for matching.
    QSet<QString> sharedNames;

    // The quote under the IPO's own slug; else the one its name finds, when
    // that name is unambiguous and the quote's slug belongs to no listed IPO
    // (`listSlugs`: lower-cased slugs of every IPO on the fetched lists).
    std::optional<GMPHit> hit(QStringView slug, QStringView name, const QSet<QString> &listSlugs) const;
};

// Patterns of the premium report.
const Regex &gmpPath();
const Regex &firstBold();
const Regex &rupeeAmount();
const Regex &bracketPercent();
const Regex &nonAlphanumeric();
const Regex &nameNoise();

// A company name reduced for matching: lower case, without the words
// limited/ltd/ipo/india and punctuation ("Matangi Rubber Ltd." → "matangi rubber").
QString nameKey(QStringView name);

// The premium in a GMP cell: its first bold text, else its first rupee amount.
std::optional<double> gmpCellValue(QStringView cell);

// The premium report reply → its index. Throws JsonDecodeError when the reply
// is not a report.
GMPIndex parseGMPReport(QByteArrayView bytes);

} // namespace IPOParser
