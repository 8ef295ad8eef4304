/*
 * Turns the premium site's reply for one IPO into display-ready history rows and a latest quote.
 * The reply's shape is checked first, and an unusable one ends in an empty result. Rows are then
 * read in the order they arrive, without sorting, each field falling back on its own; the first
 * row also supplies the latest quote and the badge. A readable day is stored with its row as text,
 * so that the badge can be worked out again at a later day without parsing the reply anew.
 */
#include "ipo/feed/ipogmphistoryparser.h"

#include "foundation/htmltext.h"
#include "ipo/feed/ipoparser.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString dash = u"\u2014"_s;

// The rows of {"ipoGmpData":[…]}, or nothing when the reply has another shape.
std::optional<QJsonArray> gmpRows(QByteArrayView data)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(data.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonValue rows = doc.object().value(u"ipoGmpData");
    if (!rows.isArray())
        return std::nullopt;
    const QJsonArray array = rows.toArray();
    if (array.isEmpty())
        return std::nullopt;
    // One entry that is not an object rejects the whole reply, so the parser can convert each row
    // without checking it again.
    for (const QJsonValue &row : array)
        if (!row.isObject())
            return std::nullopt;
    return array;
}

} // namespace

namespace IPOParser {

LiveGMP parseGMPDetail(QByteArrayView data, std::optional<qint64> investorGainID, Date today)
{
    const auto rows = gmpRows(data);
    if (!rows)
        return LiveGMP();

    LiveGMP live;
    const qsizetype count = std::min<qsizetype>(rows->size(), gmpHistoryLimit);
    for (qsizetype i = 0; i < count; ++i) {
        const QJsonObject row = rows->at(i).toObject();
        const auto text = [&](QStringView key) { return IPOParser::text(row.value(key)); };
        const auto number = [&](QStringView key) { return IPOParser::number(row.value(key)); };

        std::optional<double> premium = number(u"gmp");
        // A premium of 0 on a page that says it has not started is no premium.
        if (premium && *premium == 0
            && text(u"gmp_comments").value_or(QString()).contains(u"not started", Qt::CaseInsensitive))
            premium.reset();
        const std::optional<double> price = number(u"max_ipo_price");

        std::optional<QString> percent = text(u"gmp_percent_raw");
        if (!percent) {
            // Without a raw percentage, the number is taken from brackets in the calculated text:
            // "25 (12.5%)" gives "12.5". The percent sign is added below for both sources.
            const QString calc = HTMLText::strip(text(u"gmp_percent_calc").value_or(QString()));
            if (const auto match = HTMLText::firstMatch(bracketPercent(), calc))
                percent = match->value(1);
        }

        std::optional<QString> percentText;
        std::optional<QString> estimatedListing;
        // A percentage and a listing price mean something only against a positive issue price, so
        // without one both stay empty.
        if (premium && price && *price > 0) {
            if (percent)
                percentText = *percent + u'%';
            // The site's own estimate comes first and carries the percentage. Otherwise price and
            // premium are added, so 200 and 30 give 230 without a percentage; a sum that overflows
            // is dropped.
            if (const auto listing = number(u"estimated_listing_price")) {
                estimatedListing = rupees(*listing);
                if (percentText)
                    *estimatedListing += u" ("_s + *percentText + u')';
            } else if (const double listing = *price + *premium; std::isfinite(listing)) {
                estimatedListing = rupees(listing);
            }
        }

        std::optional<QString> lastUpdated = text(u"last_updated");
        if (!lastUpdated)
            lastUpdated = text(u"last_updated_gmp");

        const QString rawDay = text(u"gmp_date").value_or(QString());
        const std::optional<Date> day = gmpDayIn().parse(rawDay);

        std::optional<QString> badge;
        // Calendar days in India are compared, not moments, so a quote from earlier the same day
        // is still "Today". An unreadable day gives "Latest".
        if (i == 0)
            badge = day && Calendar::india().day(*day) == Calendar::india().day(today) ? u"Today"_s : u"Latest"_s;

        IPOGMPDay entry;
        // A day that cannot be parsed is shown as the site wrote it, and the dash stands only for
        // an absent one.
        entry.date = day ? dayMonthOut().format(*day) : rawDay.isEmpty() ? dash : rawDay;
        entry.gmp = premium;
        entry.gmpText = premium ? rupees(*premium) : dash;
        if (const auto total = text(u"total"))
            entry.subscriptionText = *total + u'\u00D7';
        if (const auto profit = number(u"est_profit"))
            entry.estProfitText = rupees(*profit);
        entry.estimatedListingText = estimatedListing;
        entry.lastUpdated = lastUpdated;
        entry.isLatest = i == 0;
        entry.badge = badge;
        if (day)
            entry.isoDay = isoDay().format(*day);
        live.history.append(entry);

        // Built from the first row's finished texts, so the quote and the top of the history
        // agree. The values are given by position and must follow GMPHit's field order.
        if (i == 0)
            live.latest = GMPHit{entry.gmpText, premium, percentText, lastUpdated, estimatedListing, investorGainID};
    }
    return live;
}

std::optional<QString> gmpBadge(const IPOGMPDay &row, bool isFirst, Date today)
{
    if (!isFirst)
        return std::nullopt;
    if (!row.isoDay)
        return row.badge;
    // Both sides come from the same formatter, so equal text means the same day.
    return *row.isoDay == isoDay().format(today) ? u"Today"_s : u"Latest"_s;
}

} // namespace IPOParser
