/*
 * Joins the parsed lists with the subscription and premium indexes into one ordered list, and
 * works out which years and fiscal year a given day calls for. merge works in passes: it collects
 * the slugs of all lists, takes the first copy of each id and keeps it if still relevant, attaches
 * the figures, then sorts by keys computed once per item. The inputs stay unchanged. Relevance and
 * order both read the status already set on the items, so the lists must be judged before they
 * come here.
 */
#include "ipo/feed/ipomerge.h"

#include "foundation/numbertext.h"
#include "foundation/unicodetext.h"
#include "ipo/feed/ipoparser.h"

#include <QSet>

#include <algorithm>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

// An IPO still matters while it closed fewer than 11 days ago, or while one
// of its days or its status lies ahead.
bool isRelevant(const IPOSummary &item, Date today)
{
    // An IPO closed on 1 March passes this test through 11 March, ten days on, and fails it on the
    // 12th.
    if (item.closeDate && Calendar::india().daysBetween(*item.closeDate, today) < 11)
        return true;
    if (item.openDate && *item.openDate >= today)
        return true;
    if (item.listingDate && *item.listingDate >= today)
        return true;
    // Keeps IPOs known by status alone, such as those marked open without days. An undated one of
    // unknown status is dropped.
    return item.status == IPOLifecycle::open || item.status == IPOLifecycle::upcoming;
}

int statusRank(IPOLifecycle status)
{
    return int(status); // the order in which the cases are declared
}

struct SortKey
{
    int status;
    double day;
    QList<uint> name; // code points of the composed name, so equivalent texts tie
};

SortKey sortKey(const IPOSummary &item)
{
    // Without a day the item sorts after the dated ones of its status. Two infinities compare
    // equal, so the name then decides.
    double day = std::numeric_limits<double>::infinity();
    if (item.openDate)
        day = item.openDate->seconds;
    else if (item.closeDate)
        day = item.closeDate->seconds;
    return SortKey{statusRank(item.status), day, item.nameLower.normalized(QString::NormalizationForm_C).toUcs4()};
}

} // namespace

namespace IPOParser {

QList<IPOSummary> merge(const QList<QList<IPOSummary>> &lists, const SubscriptionIndex &subscriptions,
                        const GMPIndex &gmp, Date today)
{
    // Gathered before anything is dropped: the premium lookup must know that a slug belongs to a
    // listed IPO even when that IPO is no longer relevant, or its quote could go to another one
    // with the same name key.
    QSet<QString> listSlugs;
    for (const auto &list : lists)
        for (const IPOSummary &item : list)
            listSlugs.insert(UnicodeText::lowercased(item.slug));

    QList<IPOSummary> kept;
    QSet<qint64> seen;
    for (const auto &list : lists) {
        for (const IPOSummary &source : list) {
            // Noted before the relevance test: a dropped copy hides later ones too.
            if (seen.contains(source.id))
                continue;
            seen.insert(source.id);
            if (!isRelevant(source, today))
                continue;

            IPOSummary item = source;
            // The lower-cased slug is tried only when the index has no entry for the id.
            if (const auto byID = subscriptions.byID.constFind(item.id); byID != subscriptions.byID.constEnd())
                item.subscription = *byID;
            else if (const auto bySlug = subscriptions.bySlug.constFind(UnicodeText::lowercased(item.slug));
                     bySlug != subscriptions.bySlug.constEnd())
                item.subscription = *bySlug;

            // The premium fields are replaced as a set, so parts of two quotes never mix: a part
            // this quote lacks is cleared. Without a quote the item keeps what it had.
            if (const auto quote = gmp.hit(item.slug, item.name, listSlugs)) {
                item.gmpText = quote->text;
                item.gmpValue = quote->value;
                item.gmpPercentText = quote->percentText;
                item.gmpUpdatedOn = quote->updatedOn;
                item.estimatedListingText = quote->estimatedListing;
                item.investorGainId = quote->investorGainID;
            }
            kept.append(std::move(item));
        }
    }

    QList<std::pair<SortKey, IPOSummary>> keyed;
    keyed.reserve(kept.size());
    for (IPOSummary &item : kept) {
        // The key is taken while the item still holds its texts; the next line moves them away.
        SortKey key = sortKey(item);
        keyed.append({std::move(key), std::move(item)});
    }
    // The sort is stable, so items equal in all three parts keep the order of the lists.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) {
        if (a.first.status != b.first.status)
            return a.first.status < b.first.status;
        if (a.first.day != b.first.day)
            return a.first.day < b.first.day;
        return a.first.name < b.first.name;
    });
    QList<IPOSummary> out;
    out.reserve(keyed.size());
    for (auto &entry : keyed)
        out.append(std::move(entry.second));
    return out;
}

QList<int> listYears(Date today)
{
    const Calendar::Day day = Calendar::india().day(today);
    // January 2026 gives 2026 and 2025, December 2026 gives 2026 and 2027, and March to November
    // just the current year.
    if (day.month <= 2)
        return {day.year, day.year - 1};
    if (day.month == 12)
        return {day.year, day.year + 1};
    return {day.year};
}

QString fiscalYearPath(Date today)
{
    const Calendar::Day day = Calendar::india().day(today);
    // January to March belong to the year that began last April: March 2026 gives "2025-26", April
    // 2026 "2026-27".
    const int start = day.month <= 3 ? day.year - 1 : day.year;
    // The end year has two digits, padded below ten: 2008 gives "2008-09", and 2099 wraps to
    // "2099-00".
    const int end = (start + 1) % 100;
    return NumberText::integer(start) + u'-' + (end < 10 ? u"0"_s : QString()) + NumberText::integer(end);
}

} // namespace IPOParser
