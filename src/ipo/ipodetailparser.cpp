/*
 * Builds one IPO's detail record from the detail reply, the list row and the premium history.
 * parseDetail takes the first record of the reply, reads its fields through small lambdas and
 * fills many gaps from the list row; what is still absent becomes a dash or stays unset. The order
 * of steps matters: dates come before their texts, the lot size before the lot tiers, and slug and
 * id before the links built from them.
 */
#include "ipo/ipodetailparser.h"

#include "foundation/htmltext.h"
#include "foundation/numbertext.h"
#include "foundation/unicodetext.h"
#include "ipo/ipoparser.h"
#include "ipo/iposites.h"
#include "records/dataserviceerror.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString dash = u"\u2014"_s;
const QString detailLabel = u"IPO detail"_s;

// The objects of a JSON array, or nothing when any element is not an object.
std::optional<QList<QJsonObject>> objects(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<QJsonObject> out;
    const QJsonArray array = value.toArray();
    out.reserve(array.size());
    for (const QJsonValue &element : array) {
        // One bad element drops the whole list: in the records that ends the parse with an error,
        // in the lead managers it only leaves them out.
        if (!element.isObject())
            return std::nullopt;
        out.append(element.toObject());
    }
    return out;
}

// The date written for the timeline, else the source's own text, else a dash.
QString timelineText(const std::optional<Date> &date, const std::optional<QString> &raw)
{
    if (date)
        return IPOParser::timelineOut().format(*date);
    if (raw) {
        const QString trimmed = UnicodeText::trimmed(*raw);
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return dash;
}

// Only presence is tested, so a value from the reply wins even when the list row says something
// else. Without a list row the result is simply what the reply gave.
template <class T>
std::optional<T> orList(const std::optional<T> &value, const std::optional<IPOSummary> &item,
                        std::optional<T> IPOSummary::*member)
{
    if (value)
        return value;
    return item ? (*item).*member : std::nullopt;
}

} // namespace

namespace IPOParser {

std::optional<QString> fieldText(const QJsonObject &fields, QStringView key)
{
    return text(fields.value(key));
}

std::optional<double> fieldNumber(const QJsonObject &fields, QStringView key)
{
    return number(fields.value(key));
}

// Throws JsonDecodeError for bytes that are not JSON and a DataServiceError when the JSON is not
// an object or holds no record. fetchDetail passes a DataServiceError on and turns other
// exceptions into a decode error.
IPODetail parseDetail(QByteArrayView data, const LiveGMP &gmp, const std::optional<IPOSummary> &listItem, Date,
                      const SourceAddress &ipoWeb)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(data.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError)
        throw JsonDecodeError(error.errorString());
    if (!doc.isObject())
        throw DataServiceError::decode(detailLabel);
    const auto records = objects(doc.object().value(u"ipoData"));
    if (!records || records->isEmpty())
        throw DataServiceError::message(u"No details for this IPO yet"_s);

    // A reference into `records`, which must outlive the lambdas below; further records are
    // ignored.
    const QJsonObject &f = records->first();
    const auto s = [&](QStringView key) { return fieldText(f, key); };
    const auto n = [&](QStringView key) { return fieldNumber(f, key); };
    // The first key that gives a text, even one that turns out unreadable.
    const auto s2 = [&](QStringView first, QStringView second) {
        const auto value = s(first);
        return value ? value : s(second);
    };
    // Tries the keys in order and skips an amount that is missing, zero or negative. 5,000,000,000
    // is divided by 10,000,000 and written as 500 crore.
    const auto crore = [&](std::initializer_list<QStringView> keys) -> std::optional<QString> {
        for (QStringView key : keys)
            if (const auto amount = n(key); amount && *amount > 0)
                return IPOParser::crore(*amount / 10'000'000.0);
        return std::nullopt;
    };
    // Wraps a plain member of the list row in an optional, so that value_or can chain from the
    // reply to the row to a fixed text.
    const auto item = [&](auto member) { return listItem ? std::optional((*listItem).*member) : std::nullopt; };

    IPODetail d;

    const auto idNumber = n(u"id");
    const auto id = idNumber ? whole(*idNumber) : std::nullopt;
    // With neither a usable id in the reply nor a list row the id is 0, which also switches off
    // the links to the site's own pages.
    d.id = id ? *id : listItem ? listItem->id : 0;
    d.name = s(u"company_name").value_or(item(&IPOSummary::name).value_or(u"IPO"_s));
    d.slug = s(u"urlrewrite_folder_name").value_or(item(&IPOSummary::slug).value_or(QString()));
    // A missing category counts as mainboard; the list row's board is not consulted.
    d.board = UnicodeText::lowercased(s(u"issue_category").value_or(QString())).contains(u"sme")
                  ? IPOBoard::sme
                  : IPOBoard::mainboard;
    d.nseSymbol = orList(s(u"nse_symbol"), listItem, &IPOSummary::nseSymbol);

    // Dates: the reply's own, else the list row's.
    const auto openRaw = s2(u"timetable_issue_open_date", u"issue_open_date");
    const auto closeRaw = s2(u"timetable_issue_close_date", u"issue_close_date");
    const auto listingRaw = s(u"timetable_listing_dt");
    const auto allotmentRaw = s(u"timetable_boa_dt");
    const auto refundRaw = s(u"timetable_refunds_dt");
    d.openDate = orList(displayDate(openRaw), listItem, &IPOSummary::openDate);
    d.closeDate = orList(displayDate(closeRaw), listItem, &IPOSummary::closeDate);
    // Allotment and refund have no fallback in the list row: they come from the reply alone.
    d.allotmentDate = displayDate(allotmentRaw);
    d.listingDate = orList(displayDate(listingRaw), listItem, &IPOSummary::listingDate);
    // The text follows the date already settled above. If displayDate cannot read the reply's
    // text, the list row's date is written when there is one; otherwise the reply's own text is
    // shown.
    d.openDateText = timelineText(d.openDate, openRaw);
    d.closeDateText = timelineText(d.closeDate, closeRaw);
    d.listingDateText = timelineText(d.listingDate, listingRaw);
    d.allotmentDateText = timelineText(d.allotmentDate, allotmentRaw);
    d.refundDateText = timelineText(displayDate(refundRaw), refundRaw);

    // Price band.
    const auto finalPrice = n(u"issue_price_final");
    const auto lower = n(u"issue_price_lower");
    const auto upper = n(u"issue_price_upper");
    // A final price beats the band. Lower 95 and upper 100 give a range, 100 and 100 a single
    // price, and an upper price alone stands by itself. A lower price alone is not shown: the list
    // row's text or a dash takes its place.
    if (finalPrice && *finalPrice > 0)
        d.priceBandText = u"\u20B9"_s + plain(*finalPrice);
    else if (lower && upper && *lower > 0 && *upper > 0 && *lower != *upper)
        d.priceBandText = u"\u20B9"_s + plain(*lower) + u" \u2013 \u20B9"_s + plain(*upper);
    else if (upper && *upper > 0)
        d.priceBandText = u"\u20B9"_s + plain(*upper);
    else
        d.priceBandText = listItem ? listItem->priceText : dash;

    const auto faceValue = n(u"face_value");
    d.faceValueText = faceValue ? u"\u20B9"_s + plain(*faceValue) : dash;
    // The total issue size falls back to a dash, while the fresh issue and offer for sale stay
    // unset when no positive amount is found.
    d.issueSizeText = crore({u"ttl_issue_size_in_amt", u"issue_size_in_amt"}).value_or(dash);
    d.freshIssueText = crore({u"ttl_issue_size_fresh_in_amt", u"issue_size_fresh_in_amt"});
    d.offerForSaleText = crore({u"ttl_issue_size_ofs_in_amt", u"issue_size_ofs_in_amt"});
    d.offerType = s(u"offer_type");
    d.marketCapText = marketCap(f);
    d.listingAt = s(u"ipo_listing_at").value_or(listItem ? listItem->listingAt : dash);

    // Lots.
    d.lotSize = lotSize(f);
    // The reply's own table is preferred; tiers are worked out from the lot size and upper price
    // only when it yields none.
    d.lotTiers = lotTiersFromTable(s(u"lotTableHtml"));
    if (d.lotTiers.isEmpty())
        d.lotTiers = lotTiersFromFields(f, d.lotSize, upperPrice(f));
    // Set only when the smallest listed application differs from one lot: a lot of 1000 with a
    // first tier of 2000 shares gives 2000, while a first tier of 1000 leaves it unset.
    if (!d.lotTiers.isEmpty() && d.lotSize) {
        const auto shares = d.lotTiers.first().shares;
        if (shares && *shares != *d.lotSize)
            d.minApplicationShares = shares;
    }

    const QString description = HTMLText::firstBlock(s(u"company_desc").value_or(QString()));
    d.companyBrief = brief(description, briefLimit);
    if (d.companyBrief.isEmpty())
        d.companyBrief = QString::fromUtf16(noCompanyBrief);

    // Links: only web pages (http or https with a host) from the reply; our
    // own pages on the IPO data site when it gives none.
    const bool hasPage = !d.slug.isEmpty() && d.id > 0;
    // Slug "abc" and id 12 with path "/ipo/" give the web origin followed by "/ipo/abc/12/". Call
    // it only under hasPage, since an empty slug or a zero id would name no page.
    const auto sitePage = [&](QStringView path) {
        return WebURL::from(ipoWeb.origin() + path + d.slug + u'/' + NumberText::integer(d.id) + u'/');
    };
    // Goes from the most specific page to the least: the allotment link, the registrar's website,
    // then the data site's status page.
    d.allotmentURL = HTMLText::webURL(s(u"ipo_allotment_url"));
    if (!d.allotmentURL)
        d.allotmentURL = HTMLText::webURL(s(u"reg_website"));
    if (!d.allotmentURL && hasPage)
        d.allotmentURL = sitePage(u"/ipo_allotment_status/");
    d.registrarName = s(u"registrar_name");

    QList<QString> managers;
    // Managers without a readable name are skipped, and a missing list is treated as an empty one.
    for (const QJsonObject &manager : objects(f.value(u"ipoLeadManagersList")).value_or(QList<QJsonObject>()))
        if (const auto name = text(manager.value(u"comp_name")))
            managers.append(*name);
    if (!managers.isEmpty())
        d.leadManagers = managers;

    // Subscription figures come from the list row alone, so a detail opened without one has none.
    d.subscription = listItem ? listItem->subscription : std::nullopt;

    // The premium: all from the live history's quote, or all from the list row.
    if (gmp.latest) {
        d.gmpText = gmp.latest->text;
        d.gmpValue = gmp.latest->value;
        d.gmpPercentText = gmp.latest->percentText;
        d.gmpUpdatedOn = gmp.latest->updatedOn;
        d.estimatedListingText = gmp.latest->estimatedListing;
    } else if (listItem) {
        // The two sources are not mixed, so that value, percentage and update time belong to one
        // quote; a gap in the live quote is not filled from the row. With neither source these
        // fields keep their defaults.
        d.gmpText = listItem->gmpText;
        d.gmpValue = listItem->gmpValue;
        d.gmpPercentText = listItem->gmpPercentText;
        d.gmpUpdatedOn = listItem->gmpUpdatedOn;
        d.estimatedListingText = listItem->estimatedListingText;
    }
    d.gmpNote = QString::fromUtf16(gmpNote);
    d.gmpHistory = gmp.history;

    d.financials = financials(s(u"financial"));
    d.ratios = ratios(f);
    if (const auto asOf = s(u"kpi_as_of_date")) {
        // Only the first ten characters are parsed, so "2025-03-31T00:00:00" is read as
        // "2025-03-31". The minimum keeps first() within a shorter text, and a text that does not
        // parse leaves the field unset.
        if (const auto day = isoDay().parse(QStringView(*asOf).first(std::min<qsizetype>(10, asOf->size()))))
            d.ratiosAsOf = dayMonthYearOut().format(*day);
    }
    const auto peers = s(u"peer_analysis");
    d.peers = peerTable(peers);
    d.peersNote = peerNote(peers);
    d.proceeds = proceeds(s(u"issue_objects"));

    QList<IPOLink> links;
    // Links appear in the order of these calls, and an address that webURL rejects leaves no
    // entry.
    const auto addLink = [&](const QString &title, const std::optional<WebURL> &url) {
        if (url)
            links.append(IPOLink{title, *url});
    };
    addLink(u"RHP"_s, HTMLText::webURL(s(u"prospectus_rhp")));
    addLink(u"DRHP"_s, HTMLText::webURL(s(u"prospectus_drhp")));
    addLink(u"Company site"_s, HTMLText::webURL(s(u"website")));
    if (hasPage)
        addLink(u"Source page"_s, sitePage(u"/ipo/"));
    // Left unset, not set to an empty list, when there is no link to offer.
    if (!links.isEmpty())
        d.links = links;

    return d;
}

} // namespace IPOParser
