#include "ipo/feed/ipodetailparser.h"

#include "foundation/htmltext.h"
#include "foundation/numbertext.h"
#include "foundation/unicodetext.h"
#include "ipo/feed/ipobrief.h"
#include "ipo/feed/ipofinancialsparser.h"
#include "ipo/feed/ipolottiers.h"
#include "ipo/feed/ipoparser.h"
#include "ipo/feed/iposites.h"
#include "records/dataserviceerror.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <initializer_list>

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
        if (!element.isObject())
            return std::nullopt;
        out.append(element.toObject());
    }
    return out;
}

// The first record of "ipoData": the only thing about the reply that can fail.
QJsonObject firstRecord(QByteArrayView data)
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
    return records->first();
}

// The fields of the record: each a text or a number, and one that is missing,
// null or odd gives nothing.
class DetailFields
{
public:
    explicit DetailFields(QJsonObject object)
        : m_object(std::move(object))
    {
    }

    const QJsonObject &object() const
    {
        return m_object;
    }
    std::optional<QString> text(QStringView key) const
    {
        return IPOParser::fieldText(m_object, key);
    }
    // The first key that gives a text, even one that turns out unreadable.
    std::optional<QString> text(QStringView first, QStringView second) const
    {
        const auto value = text(first);
        return value ? value : text(second);
    }
    std::optional<double> number(QStringView key) const
    {
        return IPOParser::fieldNumber(m_object, key);
    }
    // The crore text of the first key whose amount (in rupees) is above 0.
    std::optional<QString> crore(std::initializer_list<QStringView> keys) const
    {
        for (QStringView key : keys)
            if (const auto amount = number(key); amount && *amount > 0)
                return IPOParser::crore(*amount / 10'000'000.0);
        return std::nullopt;
    }

private:
    QJsonObject m_object;
};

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

template <class T>
std::optional<T> orList(const std::optional<T> &value, const std::optional<IPOSummary> &item,
                        std::optional<T> IPOSummary::*member)
{
    if (value)
        return value;
    return item ? (*item).*member : std::nullopt;
}

void readIdentity(IPODetail &d, const DetailFields &fields, const std::optional<IPOSummary> &listItem)
{
    const auto idNumber = fields.number(u"id");
    const auto id = idNumber ? IPOParser::whole(*idNumber) : std::nullopt;
    d.id = id ? *id : listItem ? listItem->id : 0;
    d.name = fields.text(u"company_name").value_or(listItem ? listItem->name : u"IPO"_s);
    d.slug = fields.text(u"urlrewrite_folder_name").value_or(listItem ? listItem->slug : QString());
    // The list's board is not asked: a missing category reads as mainboard.
    d.board = UnicodeText::lowercased(fields.text(u"issue_category").value_or(QString())).contains(u"sme")
                  ? IPOBoard::sme
                  : IPOBoard::mainboard;
    d.nseSymbol = orList(fields.text(u"nse_symbol"), listItem, &IPOSummary::nseSymbol);
}

// The reply's own dates, else the list row's; the texts follow the dates.
void readDates(IPODetail &d, const DetailFields &fields, const std::optional<IPOSummary> &listItem)
{
    const auto openRaw = fields.text(u"timetable_issue_open_date", u"issue_open_date");
    const auto closeRaw = fields.text(u"timetable_issue_close_date", u"issue_close_date");
    const auto listingRaw = fields.text(u"timetable_listing_dt");
    const auto allotmentRaw = fields.text(u"timetable_boa_dt");
    const auto refundRaw = fields.text(u"timetable_refunds_dt");
    d.openDate = orList(IPOParser::displayDate(openRaw), listItem, &IPOSummary::openDate);
    d.closeDate = orList(IPOParser::displayDate(closeRaw), listItem, &IPOSummary::closeDate);
    d.allotmentDate = IPOParser::displayDate(allotmentRaw);
    d.listingDate = orList(IPOParser::displayDate(listingRaw), listItem, &IPOSummary::listingDate);
    d.openDateText = timelineText(d.openDate, openRaw);
    d.closeDateText = timelineText(d.closeDate, closeRaw);
    d.listingDateText = timelineText(d.listingDate, listingRaw);
    d.allotmentDateText = timelineText(d.allotmentDate, allotmentRaw);
    d.refundDateText = timelineText(IPOParser::displayDate(refundRaw), refundRaw);
}

// The final price, else a band of two different prices, else the upper one,
// else the list's price text.
QString priceBandText(const DetailFields &fields, const std::optional<IPOSummary> &listItem)
{
    using IPOParser::plain;
    const auto finalPrice = fields.number(u"issue_price_final");
    const auto lower = fields.number(u"issue_price_lower");
    const auto upper = fields.number(u"issue_price_upper");
    if (finalPrice && *finalPrice > 0)
        return u"\u20B9"_s + plain(*finalPrice);
    if (lower && upper && *lower > 0 && *upper > 0 && *lower != *upper)
        return u"\u20B9"_s + plain(*lower) + u" \u2013 \u20B9"_s + plain(*upper);
    if (upper && *upper > 0)
        return u"\u20B9"_s + plain(*upper);
    return listItem ? listItem->priceText : dash;
}

void readIssue(IPODetail &d, const DetailFields &fields, const std::optional<IPOSummary> &listItem)
{
    const auto faceValue = fields.number(u"face_value");
    d.faceValueText = faceValue ? u"\u20B9"_s + IPOParser::plain(*faceValue) : dash;
    d.issueSizeText = fields.crore({u"ttl_issue_size_in_amt", u"issue_size_in_amt"}).value_or(dash);
    d.freshIssueText = fields.crore({u"ttl_issue_size_fresh_in_amt", u"issue_size_fresh_in_amt"});
    d.offerForSaleText = fields.crore({u"ttl_issue_size_ofs_in_amt", u"issue_size_ofs_in_amt"});
    d.offerType = fields.text(u"offer_type");
    d.marketCapText = IPOParser::marketCap(fields.object());
    d.listingAt = fields.text(u"ipo_listing_at").value_or(listItem ? listItem->listingAt : dash);
}

// The tiers of the lot table, else of the separate fields; the first tier's
// shares are the minimum application when they are not one lot.
void readLots(IPODetail &d, const DetailFields &fields)
{
    d.lotSize = IPOParser::lotSize(fields.object());
    d.lotTiers = IPOParser::lotTiersFromTable(fields.text(u"lotTableHtml"));
    if (d.lotTiers.isEmpty())
        d.lotTiers = IPOParser::lotTiersFromFields(fields.object(), d.lotSize, IPOParser::upperPrice(fields.object()));
    if (!d.lotTiers.isEmpty() && d.lotSize) {
        const auto shares = d.lotTiers.first().shares;
        if (shares && *shares != *d.lotSize)
            d.minApplicationShares = shares;
    }
}

QString companyBrief(const DetailFields &fields)
{
    const QString description = HTMLText::firstBlock(fields.text(u"company_desc").value_or(QString()));
    const QString brief = IPOParser::brief(description, IPOParser::briefLimit);
    return brief.isEmpty() ? QString::fromUtf16(IPOParser::noCompanyBrief) : brief;
}

// Our own page about this IPO on the IPO data site (its configured web
// host), when it has a slug and an id.
std::optional<WebURL> sitePage(const IPODetail &d, QStringView path, const SourceAddress &ipoWeb)
{
    if (d.slug.isEmpty() || d.id <= 0)
        return std::nullopt;
    return WebURL::from(ipoWeb.origin() + path + d.slug + u'/' + NumberText::integer(d.id) + u'/');
}

// Only web pages (http or https with a host) from the reply; our own page on
// the IPO data site when it gives none.
std::optional<WebURL> allotmentURL(const IPODetail &d, const DetailFields &fields, const SourceAddress &ipoWeb)
{
    if (auto url = HTMLText::webURL(fields.text(u"ipo_allotment_url")))
        return url;
    if (auto url = HTMLText::webURL(fields.text(u"reg_website")))
        return url;
    return sitePage(d, u"/ipo_allotment_status/", ipoWeb);
}

std::optional<QList<QString>> leadManagers(const DetailFields &fields)
{
    QList<QString> managers;
    const auto list = objects(fields.object().value(u"ipoLeadManagersList")).value_or(QList<QJsonObject>());
    for (const QJsonObject &manager : list)
        if (const auto name = IPOParser::text(manager.value(u"comp_name")))
            managers.append(*name);
    return managers.isEmpty() ? std::nullopt : std::optional(managers);
}

// All five from the live history's quote, or all from the list row.
void readPremium(IPODetail &d, const IPOParser::LiveGMP &gmp, const std::optional<IPOSummary> &listItem)
{
    if (gmp.latest) {
        d.gmpText = gmp.latest->text;
        d.gmpValue = gmp.latest->value;
        d.gmpPercentText = gmp.latest->percentText;
        d.gmpUpdatedOn = gmp.latest->updatedOn;
        d.estimatedListingText = gmp.latest->estimatedListing;
    } else if (listItem) {
        d.gmpText = listItem->gmpText;
        d.gmpValue = listItem->gmpValue;
        d.gmpPercentText = listItem->gmpPercentText;
        d.gmpUpdatedOn = listItem->gmpUpdatedOn;
        d.estimatedListingText = listItem->estimatedListingText;
    }
    d.gmpNote = QString::fromUtf16(IPOParser::gmpNote);
    d.gmpHistory = gmp.history;
}

// "31 Mar 2026" from the day that "kpi_as_of_date" starts with.
std::optional<QString> ratiosAsOf(const DetailFields &fields)
{
    const auto asOf = fields.text(u"kpi_as_of_date");
    if (!asOf)
        return std::nullopt;
    const auto day = IPOParser::isoDay().parse(QStringView(*asOf).first(std::min<qsizetype>(10, asOf->size())));
    return day ? std::optional(IPOParser::dayMonthYearOut().format(*day)) : std::nullopt;
}

std::optional<QList<IPOLink>> links(const IPODetail &d, const DetailFields &fields, const SourceAddress &ipoWeb)
{
    QList<IPOLink> links;
    const auto addLink = [&links](const QString &title, const std::optional<WebURL> &url) {
        if (url)
            links.append(IPOLink{title, *url});
    };
    addLink(u"RHP"_s, HTMLText::webURL(fields.text(u"prospectus_rhp")));
    addLink(u"DRHP"_s, HTMLText::webURL(fields.text(u"prospectus_drhp")));
    addLink(u"Company site"_s, HTMLText::webURL(fields.text(u"website")));
    addLink(u"Source page"_s, sitePage(d, u"/ipo/", ipoWeb));
    return links.isEmpty() ? std::nullopt : std::optional(links);
}

} // namespace

namespace IPOParser {

IPODetail parseDetail(QByteArrayView data, const LiveGMP &gmp, const std::optional<IPOSummary> &listItem, Date,
                      const SourceAddress &ipoWeb)
{
    const DetailFields fields(firstRecord(data));

    IPODetail d;
    readIdentity(d, fields, listItem);
    readDates(d, fields, listItem);
    d.priceBandText = priceBandText(fields, listItem);
    readIssue(d, fields, listItem);
    readLots(d, fields);
    d.companyBrief = companyBrief(fields);
    d.allotmentURL = allotmentURL(d, fields, ipoWeb);
    d.registrarName = fields.text(u"registrar_name");
    d.leadManagers = leadManagers(fields);
    d.subscription = listItem ? listItem->subscription : std::nullopt;
    readPremium(d, gmp, listItem);
    d.financials = financials(fields.text(u"financial"));
    d.ratios = ratios(fields.object());
    d.ratiosAsOf = ratiosAsOf(fields);
    const auto peers = fields.text(u"peer_analysis");
    d.peers = peerTable(peers);
    d.peersNote = peerNote(peers);
    d.proceeds = proceeds(fields.text(u"issue_objects"));
    d.links = links(d, fields, ipoWeb);
    return d;
}

} // namespace IPOParser
