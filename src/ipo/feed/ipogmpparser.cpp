/*
 * Reads the premium report into an index and finds quotes in it. Each usable report row becomes
 * one GMPHit, stored under its lower-cased slug, with its cleaned-up name as a second way in.
 * GMPIndex::hit() tries the slug first and turns to the name only when that name points to a
 * single quote. Both sides therefore have to clean names with the same nameKey(). The patterns are
 * built once, on first use, and bracketPercent() also serves the premium history.
 */
#include "ipo/feed/ipogmpparser.h"

#include "foundation/htmltext.h"
#include "foundation/numbertext.h"
#include "foundation/regex.h"
#include "foundation/unicodetext.h"
#include "ipo/feed/chrreportresponse.h"
#include "ipo/feed/ipoparser.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// The whole text as one finite decimal number (the reply records' strict
// reading: "0x10" is no number); "inf" or "nan" is no premium.
std::optional<double> finiteNumber(QStringView text)
{
    const auto value = NumberText::parseDecimal(text);
    if (value && std::isfinite(*value))
        return value;
    return std::nullopt;
}

} // namespace

namespace IPOParser {

const Regex &gmpPath()
{
    // "/gmp/some-name/1234/" gives the slug "some-name" and the ID "1234"; the closing slash is
    // optional.
    static const Regex rx(u"/gmp/([^/]+)/(\\d+)/?", Regex::CaseInsensitive);
    return rx;
}

const Regex &firstBold()
{
    static const Regex rx(u"<b>\\s*([^<]*?)\\s*</b>", Regex::CaseInsensitive);
    return rx;
}

const Regex &rupeeAmount()
{
    static const Regex rx(u"\u20B9\\s*([+-]?\\d+(?:\\.\\d+)?)");
    return rx;
}

const Regex &bracketPercent()
{
    static const Regex rx(u"\\(\\s*([+-]?\\d+(?:\\.\\d+)?)\\s*%\\s*\\)");
    return rx;
}

const Regex &nonAlphanumeric()
{
    static const Regex rx(u"[^a-z0-9]+");
    return rx;
}

const Regex &nameNoise()
{
    // Expects lower-cased text, as the pattern is case-sensitive. The word boundaries leave longer
    // words such as "indian" alone.
    static const Regex rx(u"\\blimited\\b|\\bltd\\.?\\b|\\bipo\\b|\\bindia\\b");
    return rx;
}

// "Acme Foods (India) Ltd. IPO" becomes "acme foods". Lower-casing must come first, since both
// patterns know only small letters. A name made of nothing but noise words gives an empty key,
// which callers have to check for.
QString nameKey(QStringView name)
{
    QString key = UnicodeText::lowercased(name);
    key = nameNoise().replaced(key, u" ");
    key = nonAlphanumeric().replaced(key, u" ");
    return UnicodeText::trimmedSpaces(key);
}

std::optional<double> gmpCellValue(QStringView cell)
{
    // Bold text decides the result alone: "<b>1,250</b>" gives 1250, and bold text that is no
    // number gives nothing, without a try at the rupee pattern.
    if (const auto bold = HTMLText::firstMatch(firstBold(), cell)) {
        QString digits = bold->at(1);
        digits.remove(u',');
        return finiteNumber(digits);
    }
    if (const auto amount = HTMLText::firstMatch(rupeeAmount(), HTMLText::strip(cell)))
        return finiteNumber(amount->at(1));
    return std::nullopt;
}

std::optional<GMPHit> GMPIndex::hit(QStringView slug, QStringView name, const QSet<QString> &listSlugs) const
{
    // parseGMPReport() stores its slugs in lower case, so the one asked for is lowered too.
    if (const auto own = bySlug.constFind(UnicodeText::lowercased(slug)); own != bySlug.constEnd())
        return *own;
    const QString key = nameKey(name);
    // An empty key would match unrelated names, and a shared one cannot tell which IPO is meant.
    if (key.isEmpty() || sharedNames.contains(key))
        return std::nullopt;
    const auto owner = slugByName.constFind(key);
    // A quote whose slug is itself in the list belongs to that other row and is not lent out by
    // name. Owners are in lower case, so `listSlugs` must be as well.
    if (owner == slugByName.constEnd() || listSlugs.contains(*owner))
        return std::nullopt;
    if (const auto quote = bySlug.constFind(*owner); quote != bySlug.constEnd())
        return *quote;
    return std::nullopt;
}

GMPIndex parseGMPReport(QByteArrayView bytes)
{
    const CHRReportResponse response = CHRReportResponse::decode(bytes);
    GMPIndex index;
    if (!response.reportTableData)
        return index;
    for (const CHRReportRow &row : *response.reportTableData) {
        const QString path = row.string(u"~urlrewrite_folder_name").value_or(QString());
        QString slug;
        std::optional<qint64> pathID;
        if (const auto m = HTMLText::firstMatch(gmpPath(), path)) {
            slug = m->at(1);
            pathID = NumberText::parseInteger(m->at(2));
        } else if (!path.contains(u'/')) {
            // A path without slashes is taken as the slug itself. One with slashes that does not
            // fit the pattern leaves the slug empty, and the row is then keyed by name.
            slug = path;
        }
        slug = UnicodeText::lowercased(slug);

        GMPHit quote;
        const std::optional<QString> idText = row.string(u"~id");
        quote.investorGainID = idText ? NumberText::parseInteger(*idText) : std::nullopt;
        // The row's own ID takes precedence; the number in the path only fills the gap.
        if (!quote.investorGainID)
            quote.investorGainID = pathID;

        QString name;
        if (const auto ipoName = row.string(u"~ipo_name"))
            name = *ipoName;
        else
            name = HTMLText::strip(row.string(u"Name").value_or(QString()));

        const QString cell = row.string(u"GMP").value_or(QString());
        quote.value = gmpCellValue(cell);

        if (quote.value) {
            const std::optional<QString> calc = row.string(u"~gmp_percent_calc");
            // The calculated percentage must read as a finite number but is shown as written.
            // Failing that, the bracketed one in the premium cell is used.
            if (calc && finiteNumber(*calc)) {
                quote.percentText = *calc + u'%';
            } else if (const auto bracket = HTMLText::firstMatch(bracketPercent(), HTMLText::strip(cell))) {
                quote.percentText = bracket->at(1) + u'%';
            }
        }

        if (QString updated = HTMLText::strip(row.string(u"Updated-On").value_or(QString())); !updated.isEmpty())
            quote.updatedOn = std::move(updated);

        const std::optional<double> price = row.number(u"Price (\u20B9)");
        if (quote.value) {
            quote.text = rupees(*quote.value);
            // A price of 200 and a premium of 30 give the amount 230 followed by "(15.00%)". The
            // check on the price also prevents a division by zero.
            if (price && *price > 0)
                quote.estimatedListing = rupees(*price + *quote.value) + u" ("_s
                                         + NumberText::fixed(*quote.value / *price * 100.0, 2) + u"%)"_s;
        } else {
            quote.text = u"\u2014"_s;
        }

        const QString names = nameKey(name);
        // The prefix marks a row without a slug. Its key is also what `slugByName` stores, so
        // hit() can still reach the quote through the name.
        const QString key = slug.isEmpty() ? u"name:"_s + names : slug;
        // A row with neither slug nor name is dropped. For a repeated key the first row stays, and
        // the later one does not touch the name tables either.
        if (key == u"name:" || index.bySlug.contains(key))
            continue;
        index.bySlug.insert(key, quote);
        if (!names.isEmpty()) {
            // A second key with the same name marks it as shared. The first owner remains in
            // `slugByName`, but hit() looks at `sharedNames` before it gets there.
            if (index.slugByName.contains(names))
                index.sharedNames.insert(names);
            else
                index.slugByName.insert(names, key);
        }
    }
    return index;
}

} // namespace IPOParser
