/*
 * Checks how several parsed IPO lists become one: which items stay, which copy of a duplicate
 * wins, how the result is sorted, and how subscription figures and premium quotes find their item.
 * Items built by ipo() go through IPOParser::merge together with a fixed day, and ids() reduces
 * the result to a list in which both membership and order count. The last two tests pass just a
 * date and check which list years and which fiscal year follow from it.
 */
#include "ipo/feed/ipomerge.h"
#include "ipo/feed/ipoparser.h"

#include "support/printers.h"
#include "support/testdata.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using TestData::day;

// Passed to merge as the current day, so the distances in days below don't depend on when the
// tests run.
const Date today = day(2026, 12, 1);

IPOSummary ipo(qint64 id, const QString &name, std::optional<Date> open, std::optional<Date> close, IPOLifecycle status,
               std::optional<Date> listing = std::nullopt)
{
    IPOSummary item;
    item.id = id;
    item.name = name;
    // The slug is built from the name: "Opens Later" gives "opens-later-ipo". The quote and
    // subscription lookups below rely on this form.
    item.slug = name.toLower().replace(u' ', u'-') + u"-ipo"_s;
    item.openDate = open;
    item.closeDate = close;
    item.listingDate = listing;
    item.status = status;
    item.priceText = u"—"_s;
    item.listingAt = u"Mainboard"_s;
    // Runs after the name and slug are set. A test that changes a field later, as the Beta item
    // does with its slug, keeps the keys made here.
    item.deriveSearchKeys();
    return item;
}

QList<qint64> ids(const QList<IPOSummary> &items)
{
    QList<qint64> out;
    for (const auto &item : items)
        out.append(item.id);
    return out;
}

// Item 2 closed ten days before today and stays, while item 3 closed eleven days before and goes.
// Item 6 has neither a date nor a known status and goes too, but item 7 stays without dates
// because it is open.
TEST(Merge, FirstCopyWinsAndRelevanceEdges)
{
    IPOSummary thisYear = ipo(1, u"Alpha"_s, today, day(2026, 12, 3), IPOLifecycle::open);
    IPOSummary lastYear = thisYear;
    lastYear.priceText = u"₹1"_s;
    const QList<QList<IPOSummary>> lists{
        {thisYear,
         ipo(2, u"Closed Ten"_s, day(2026, 11, 17), day(2026, 11, 21), IPOLifecycle::listed, day(2026, 11, 26)),
         ipo(3, u"Closed Eleven"_s, day(2026, 11, 16), day(2026, 11, 20), IPOLifecycle::closed),
         ipo(4, u"Opens Later"_s, day(2026, 12, 9), std::nullopt, IPOLifecycle::upcoming),
         ipo(5, u"Lists Today"_s, std::nullopt, std::nullopt, IPOLifecycle::closed, today),
         ipo(6, u"Unknown"_s, std::nullopt, std::nullopt, IPOLifecycle::unknown),
         ipo(7, u"Green Only"_s, std::nullopt, std::nullopt, IPOLifecycle::open)},
        {lastYear,
         // Same id as a dropped item: hidden too.
         ipo(3, u"Closed Eleven"_s, day(2026, 11, 16), day(2026, 11, 20), IPOLifecycle::closed)},
    };
    const auto merged = IPOParser::merge(lists, {}, {}, today);
    // Open items come first, and the dated 1 precedes the undated 7. Then follow upcoming 4,
    // closed 5 and listed 2.
    EXPECT_EQ(ids(merged), (QList<qint64>{1, 7, 4, 5, 2}));
    EXPECT_EQ(merged.first().priceText, u"—"); // the copy of the first list
}

// The order of status is open, upcoming, closed, listed, unknown. Within upcoming, item 6 has no
// open date and is placed by its close date, 2 December, ahead of those opening on the 3rd; item 7
// has no date and comes last. Names are compared without case, so "Alpha" and "alpha" precede
// "beta".
TEST(Merge, OrderByStatusDayName)
{
    const QList<IPOSummary> list{
        ipo(1, u"Unknown Later"_s, std::nullopt, std::nullopt, IPOLifecycle::unknown, day(2026, 12, 9)),
        ipo(2, u"Listed"_s, day(2026, 11, 24), day(2026, 11, 26), IPOLifecycle::listed),
        ipo(3, u"Closed"_s, day(2026, 11, 25), day(2026, 11, 27), IPOLifecycle::closed),
        ipo(4, u"beta"_s, day(2026, 12, 3), day(2026, 12, 7), IPOLifecycle::upcoming),
        ipo(5, u"Alpha"_s, day(2026, 12, 3), day(2026, 12, 7), IPOLifecycle::upcoming),
        ipo(6, u"Close Only"_s, std::nullopt, day(2026, 12, 2), IPOLifecycle::upcoming),
        ipo(7, u"No Days"_s, std::nullopt, std::nullopt, IPOLifecycle::upcoming),
        ipo(8, u"Open"_s, day(2026, 11, 30), day(2026, 12, 2), IPOLifecycle::open),
        ipo(9, u"alpha"_s, day(2026, 12, 3), day(2026, 12, 7), IPOLifecycle::upcoming),
    };
    // 5 and 9 tie on every key (both "alpha"): they keep their order.
    EXPECT_EQ(ids(IPOParser::merge({list}, {}, {}, today)), (QList<qint64>{8, 6, 5, 9, 4, 7, 3, 2, 1}));
}

TEST(Merge, NameOrderIsByCodePoint)
{
    // U+FF21 (fullwidth A) sorts before U+1D400 (mathematical bold A) by code
    // point, though its UTF-16 unit is larger than the surrogate's.
    const QList<IPOSummary> list{
        ipo(1, QString::fromUcs4(U"\U0001D400x"), today, today, IPOLifecycle::open),
        ipo(2, QString::fromUcs4(U"\uFF21x"), today, today, IPOLifecycle::open),
        // "é" written composed and decomposed are the same name: stable.
        ipo(3, u"caf\u00E9"_s, today, today, IPOLifecycle::open),
        ipo(4, u"cafe\u0301"_s, today, today, IPOLifecycle::open),
    };
    // Comparing UTF-16 units would put 1 before 2, because U+1D400 starts with the surrogate D835,
    // which is below FF21. It would also put 4 before 3, since a plain "e" is below "é";
    // normalised names make them equal and the input order decides.
    EXPECT_EQ(ids(IPOParser::merge({list}, {}, {}, today)), (QList<qint64>{3, 4, 2, 1}));
}

// A subscription is looked up by id first and then by slug. A quote is looked up by slug first and
// then by name through slugByName, which leads back to an entry of bySlug.
TEST(Merge, AttachesSubscriptionsAndPremiums)
{
    IPOSubscription byID, bySlug;
    byID.total = 7.13;
    bySlug.total = 2;
    IPOParser::SubscriptionIndex subscriptions;
    subscriptions.byID.insert(1, byID);
    subscriptions.bySlug.insert(u"alpha-ipo"_s, bySlug);
    subscriptions.bySlug.insert(u"beta-ipo"_s, bySlug);

    IPOParser::GMPIndex gmp;
    gmp.bySlug.insert(u"alpha-ipo"_s,
                      IPOParser::GMPHit{u"₹34"_s, 34, u"19.77%"_s, u"today"_s, u"₹206 (19.77%)"_s, 2290});
    gmp.bySlug.insert(u"gamma-other-ipo"_s, IPOParser::GMPHit{u"—"_s, {}, {}, u"yesterday"_s, {}, 12});
    // "Gamma Ltd." has the slug "gamma-ltd.-ipo", which matches no quote. Its name is reduced to
    // "gamma", and that key leads to the quote under "gamma-other-ipo".
    gmp.slugByName.insert(u"gamma"_s, u"gamma-other-ipo"_s);

    IPOSummary beta = ipo(2, u"Beta"_s, today, today, IPOLifecycle::open);
    beta.slug = u"BETA-IPO"_s;
    const QList<IPOSummary> list{ipo(1, u"Alpha"_s, today, today, IPOLifecycle::open), beta,
                                 ipo(3, u"Gamma Ltd."_s, today, today, IPOLifecycle::open)};
    const auto merged = IPOParser::merge({list}, subscriptions, gmp, today);
    ASSERT_EQ(merged.size(), 3);
    EXPECT_EQ(merged[0].subscription, byID); // the id wins over the slug
    EXPECT_EQ(merged[0].gmpText, u"₹34"_s);
    EXPECT_EQ(merged[0].gmpValue, 34);
    EXPECT_EQ(merged[0].gmpPercentText, u"19.77%"_s);
    EXPECT_EQ(merged[0].gmpUpdatedOn, u"today"_s);
    EXPECT_EQ(merged[0].estimatedListingText, u"₹206 (19.77%)"_s);
    EXPECT_EQ(merged[0].investorGainId, 2290);
    EXPECT_EQ(merged[1].subscription, bySlug); // slug matched in any case
    EXPECT_EQ(merged[1].gmpText, std::nullopt);
    // A quote without a value: a dash, but its id and date still come along.
    EXPECT_EQ(merged[2].gmpText, u"—"_s);
    EXPECT_EQ(merged[2].gmpValue, std::nullopt);
    EXPECT_EQ(merged[2].gmpPercentText, std::nullopt);
    EXPECT_EQ(merged[2].estimatedListingText, std::nullopt);
    EXPECT_EQ(merged[2].gmpUpdatedOn, u"yesterday"_s);
    EXPECT_EQ(merged[2].investorGainId, 12);
    EXPECT_EQ(merged[2].subscription, std::nullopt);

    // When a list owns the quote's slug, the name no longer finds it.
    const auto owned =
        IPOParser::merge({list, {ipo(9, u"Gamma Other"_s, std::nullopt, std::nullopt, IPOLifecycle::unknown)}},
                         subscriptions, gmp, today);
    // Item 9 has the slug "gamma-other-ipo". It has no dates and an unknown status, so it is
    // dropped from the result, yet it still claims the quote; index 2 is still Gamma.
    EXPECT_EQ(owned[2].gmpText, std::nullopt);
}

TEST(Merge, NothingIn)
{
    EXPECT_TRUE(IPOParser::merge({}, {}, {}, today).isEmpty());
    EXPECT_TRUE(IPOParser::merge({{}, {}}, {}, {}, today).isEmpty());
}

// December adds the next year, January and February add the previous one, and March to November
// need just their own. The current year comes first in the list.
TEST(ListYears, ByMonth)
{
    EXPECT_EQ(IPOParser::listYears(day(2026, 12, 15)), (QList<int>{2026, 2027}));
    EXPECT_EQ(IPOParser::listYears(day(2027, 1, 1)), (QList<int>{2027, 2026}));
    EXPECT_EQ(IPOParser::listYears(day(2026, 2, 28)), (QList<int>{2026, 2025}));
    EXPECT_EQ(IPOParser::listYears(day(2026, 3, 1)), (QList<int>{2026}));
    EXPECT_EQ(IPOParser::listYears(day(2026, 6, 15)), (QList<int>{2026}));
    EXPECT_EQ(IPOParser::listYears(day(2026, 11, 30)), (QList<int>{2026}));
    // 1 December 00:30 in India is still 30 November in UTC.
    EXPECT_EQ(IPOParser::listYears(day(2026, 12, 1).adding(1800)), (QList<int>{2026, 2027}));
}

// The fiscal year starts on 1 April, so January to March belong to the year before. The second
// part is the next year's last two digits, padded: 2099 gives "00".
TEST(FiscalYearPath, Boundaries)
{
    EXPECT_EQ(IPOParser::fiscalYearPath(day(2025, 6, 15)), u"2025-26");
    EXPECT_EQ(IPOParser::fiscalYearPath(day(2026, 2, 1)), u"2025-26");
    // 86399 seconds after midnight is 23:59:59, the last second of the old fiscal year.
    EXPECT_EQ(IPOParser::fiscalYearPath(day(2026, 3, 31).adding(86399)), u"2025-26");
    EXPECT_EQ(IPOParser::fiscalYearPath(day(2026, 4, 1)), u"2026-27");
    // 00:30 on 1 April in India is 31 March in UTC.
    EXPECT_EQ(IPOParser::fiscalYearPath(day(2026, 4, 1).adding(1800)), u"2026-27");
    EXPECT_EQ(IPOParser::fiscalYearPath(day(2099, 4, 1)), u"2099-00");
    EXPECT_EQ(IPOParser::fiscalYearPath(day(2100, 1, 1)), u"2099-00");
    EXPECT_EQ(IPOParser::fiscalYearPath(day(2008, 12, 31)), u"2008-09");
}

} // namespace
