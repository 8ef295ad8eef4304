/*
 * Turns a subscription report into two lookup tables and joins the tables of several reports.
 * parseSubscriptions files a row's figures under its id and, when it has one, its slug. The
 * service merges each reply into one growing index, so the order of the merge calls decides whose
 * figures stay.
 */
#include "ipo/feed/iposubscriptionparser.h"

#include "foundation/numbertext.h"
#include "foundation/unicodetext.h"
#include "ipo/feed/chrreportresponse.h"

namespace IPOParser {

void SubscriptionIndex::merge(const SubscriptionIndex &other)
{
    // QHash::insert overwrites, so the check is what lets the earlier reply win: id 7 held with a
    // total of 2.0 stays at 2.0 when the other index says 3.0.
    for (auto it = other.byID.constBegin(); it != other.byID.constEnd(); ++it)
        if (!byID.contains(it.key()))
            byID.insert(it.key(), it.value());
    for (auto it = other.bySlug.constBegin(); it != other.bySlug.constEnd(); ++it)
        if (!bySlug.contains(it.key()))
            bySlug.insert(it.key(), it.value());
}

SubscriptionIndex parseSubscriptions(QByteArrayView bytes)
{
    const CHRReportResponse response = CHRReportResponse::decode(bytes);
    SubscriptionIndex index;
    // A report without a table gives an empty index, which the service counts as loaded, unlike a
    // thrown error.
    if (!response.reportTableData)
        return index;
    for (const CHRReportRow &row : *response.reportTableData) {
        const std::optional<QString> idText = row.string(u"~id");
        const std::optional<qint64> id = idText ? NumberText::parseInteger(*idText) : std::nullopt;
        if (!id)
            continue;

        IPOSubscription figures;
        figures.qib = row.number(u"QIB (x)");
        figures.sNII = row.number(u"sNII (x)");
        figures.bNII = row.number(u"bNII (x)");
        figures.nii = row.number(u"NII (x)");
        figures.retail = row.number(u"Retail (x)");
        figures.employee = row.number(u"Employee (x)");
        figures.total = row.number(u"Total (x)");
        if (auto applications = row.string(u"Applications"); applications && !applications->isEmpty())
            figures.applications = std::move(*applications);
        if (auto asOf = row.string(u"Subscription as on"); asOf && !asOf->isEmpty())
            figures.asOf = std::move(*asOf);

        index.byID.insert(*id, figures);
        const QString slug = UnicodeText::lowercased(row.string(u"~URLRewrite_Folder_Name").value_or(QString()));
        if (!slug.isEmpty())
            index.bySlug.insert(slug, figures);
    }
    return index;
}

} // namespace IPOParser
