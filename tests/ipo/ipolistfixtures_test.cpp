// The saved replies of fixtures/ read as the self-test reads them, on
// 1 December 2026 (start of the day, India time).

#include "ipo/feed/ipolistparser.h"
#include "ipo/feed/ipomerge.h"

#include "support/printers.h"
#include "support/testdata.h"

#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace IPOParser {
using ::PrintTo;
}

namespace {

using TestData::fixture;

// Parses the saved replies once for the whole suite and keeps the results in static members. The
// tests only read them, so they do not depend on each other's order.
class ListFixtures : public testing::Test
{
protected:
    // The order matters: the lists are judged against today, listSlugs is built from the joined
    // lists, and merge needs everything before it.
    static void SetUpTestSuite()
    {
        today = *Calendar::india().date(2026, 12, 1);
        report = IPOParser::parseGMPReport(fixture("gmp_report_331.json"));
        main = IPOParser::parseList(fixture("list_82_mainboard.json"), IPOBoard::mainboard, today);
        sme = IPOParser::parseList(fixture("list_82_sme.json"), IPOBoard::sme, today);
        empty = IPOParser::parseList(fixture("list_82_mainboard_year2027_empty.json"), IPOBoard::mainboard, today);
        subs = IPOParser::parseSubscriptions(fixture("sub_21_mainboard.json"));
        listed = main + sme;
        // Lower case, to match the way the report keys its quotes; list items keep their slug as
        // written.
        for (const auto &item : listed)
            listSlugs.insert(item.slug.toLower());
        // The mainboard list goes in twice and an empty list once, so the merge has to remove
        // repeats to pass the check on ids.
        merged = IPOParser::merge({main, sme, empty, main}, subs, report, today);
    }

    // Looks up the exact key without changing case, so callers pass slugs in lower case. It
    // bypasses the matching rules of hit().
    static std::optional<IPOParser::GMPHit> quote(const QString &slug)
    {
        const auto it = report.bySlug.constFind(slug);
        return it == report.bySlug.constEnd() ? std::nullopt : std::optional(*it);
    }

    // Returns a pointer into merged, which stays valid because no test changes that list, or null
    // if the id did not survive the merge.
    static const IPOSummary *mergedById(qint64 id)
    {
        for (const auto &item : merged)
            if (item.id == id)
                return &item;
        return nullptr;
    }

    static inline Date today;
    static inline IPOParser::GMPIndex report;
    static inline QList<IPOSummary> main, sme, empty, listed, merged;
    static inline IPOParser::SubscriptionIndex subs;
    static inline QSet<QString> listSlugs;
};

TEST_F(ListFixtures, PremiumQuotes)
{
    EXPECT_EQ(report.bySlug.size(), 25);
    const auto matangi = quote(u"matangi-rubber-ipo"_s);
    ASSERT_TRUE(matangi);
    EXPECT_EQ(matangi->value, 34.0);
    EXPECT_EQ(matangi->text, u"₹34");
    EXPECT_EQ(matangi->percentText, u"19.77%"_s);
    EXPECT_EQ(matangi->estimatedListing, u"₹206 (19.77%)"_s);
    EXPECT_EQ(matangi->investorGainID, 2290);

    // An issue without a premium still has an entry: the text is a dash, and value, percent and
    // estimate are all empty.
    const auto none = quote(u"travelstack-tech-ipo"_s);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->text, u"—");
    EXPECT_EQ(none->value, std::nullopt);
    EXPECT_EQ(none->percentText, std::nullopt);
    EXPECT_EQ(none->estimatedListing, std::nullopt);

    EXPECT_EQ(quote(u"foodlink-fb-ipo"_s)->text, u"₹1.25");
    EXPECT_EQ(quote(u"mahanadi-coalfields-ipo"_s)->text, u"₹0.7");
}

TEST_F(ListFixtures, ListsAndMatching)
{
    // Compared as one list so that a failure shows all three counts together.
    EXPECT_EQ((QList<qsizetype>{main.size(), sme.size(), empty.size()}), (QList<qsizetype>{119, 200, 0}));

    QList<IPOSummary> quoted;
    for (const auto &item : listed)
        if (report.hit(item.slug, item.name, listSlugs))
            quoted.append(item);
    // Equal to the number of quotes in the report.
    EXPECT_EQ(quoted.size(), 25);
    // Each of these rows has a quote under its own slug, so none was matched through its name
    // alone.
    for (const auto &item : quoted)
        EXPECT_TRUE(report.bySlug.contains(item.slug.toLower())) << item.slug.toStdString();

    // Both issues are in the lists but must stay without a quote, even though matching by name is
    // tried for them too.
    for (const QString &name : {u"Deepa Jewellers Ltd."_s, u"Lalithaa Jewellery Mart Ltd."_s}) {
        const auto it = std::find_if(listed.begin(), listed.end(), [&](const auto &i) { return i.name == name; });
        // Stops before the iterator is used, which would be invalid at the end of the list.
        ASSERT_NE(it, listed.end()) << name.toStdString() << " present in the list fixture";
        EXPECT_EQ(report.hit(it->slug, it->name, listSlugs), std::nullopt) << name.toStdString();
    }
}

TEST_F(ListFixtures, MergedList)
{
    EXPECT_EQ(merged.size(), 16);
    QSet<qint64> ids;
    for (const auto &item : merged)
        ids.insert(item.id);
    // Fewer distinct ids than rows would mean that an issue appears twice.
    EXPECT_EQ(ids.size(), merged.size());
    ASSERT_FALSE(merged.isEmpty());
    // Open issues are sorted to the front.
    EXPECT_EQ(merged.first().status, IPOLifecycle::open);

    const auto count = [](IPOLifecycle status) {
        return std::count_if(merged.begin(), merged.end(), [&](const auto &i) { return i.status == status; });
    };
    // 3 open and 9 upcoming leave 4 of the 16 rows with another status.
    EXPECT_EQ(count(IPOLifecycle::open), 3);
    EXPECT_EQ(count(IPOLifecycle::upcoming), 9);

    const auto named = [](const QString &name) {
        return std::any_of(merged.begin(), merged.end(), [&](const auto &i) { return i.name == name; });
    };
    EXPECT_TRUE(named(u"Airpro Technology India Ltd."_s));
    EXPECT_TRUE(named(u"Matangi Rubber Ltd."_s));

    // The same lookup fails while the quote's slug is listed and succeeds with an empty set, so
    // the listed slugs alone make the difference.
    EXPECT_EQ(report.hit(u"some-other-slug", u"Matangi Rubber Ltd.", listSlugs), std::nullopt);
    EXPECT_TRUE(report.hit(u"some-other-slug", u"Matangi Rubber Ltd.", {}));

    // Seven days on is 8 December. The rows are judged again from their saved dates, without
    // parsing the lists a second time.
    const Date weekLater = Calendar::india().addingDays(today, 7);
    const auto again = IPOParser::rejudged(merged, weekLater);
    // Optional entries, so an id that went missing shows up as an empty value in the comparison.
    QList<std::optional<IPOLifecycle>> statuses;
    for (qint64 id : {3136, 3161, 2774}) {
        const auto it = std::find_if(again.begin(), again.end(), [&](const auto &i) { return i.id == id; });
        statuses.append(it == again.end() ? std::nullopt : std::optional(it->status));
    }
    EXPECT_EQ(statuses,
              (QList<std::optional<IPOLifecycle>>{IPOLifecycle::closed, IPOLifecycle::listed, IPOLifecycle::open}));

    const IPOSummary *matangi = mergedById(3136);
    ASSERT_TRUE(matangi);
    ASSERT_TRUE(matangi->subscription);
    // The subscription figures and the premium come from two other replies, so this row shows that
    // both were joined to the list item.
    EXPECT_EQ(matangi->subscription->total, 7.13);
    EXPECT_EQ(matangi->gmpText, u"₹34"_s);
    EXPECT_EQ(matangi->priceText, u"₹163 – ₹172");

    // Subscriptions and quotes only add to listed issues; they never create rows by themselves.
    EXPECT_TRUE(IPOParser::merge({empty}, subs, report, today).isEmpty());
}

// Beyond the self-test's checks: the odd rows of the replies read as meant.
TEST_F(ListFixtures, OddRows)
{
    const IPOSummary *rajputana = mergedById(3166); // only a closing day, written as text
    ASSERT_TRUE(rajputana);
    EXPECT_EQ(rajputana->openDate, std::nullopt);
    EXPECT_EQ(rajputana->closeDate, Calendar::india().date(2026, 12, 11));
    EXPECT_EQ(rajputana->status, IPOLifecycle::upcoming);
    // A premium of zero is a quote and is shown as ₹0, unlike the dash for no quote.
    EXPECT_EQ(rajputana->gmpText, u"₹0"_s);

    const IPOSummary *vedant = mergedById(3168); // the planned open day
    ASSERT_TRUE(vedant);
    EXPECT_EQ(vedant->openDate, Calendar::india().date(2026, 12, 9));

    const IPOSummary *foodlink = mergedById(3150);
    ASSERT_TRUE(foodlink);
    EXPECT_EQ(foodlink->name, u"Foodlink F&B Holdings (India) Ltd.");
    EXPECT_EQ(foodlink->gmpPercentText, u"1.25%"_s);
    // 101.25 less the premium of 1.25 leaves a price of 100, so the percent equals the premium.
    EXPECT_EQ(foodlink->estimatedListingText, u"₹101.25 (1.25%)"_s);

    const IPOSummary *kalpataru = mergedById(3131); // listing day only as text
    ASSERT_TRUE(kalpataru);
    EXPECT_EQ(kalpataru->listingDate, Calendar::india().date(2026, 12, 2));
    // The listing on 2 December is still a day away, so the issue is closed and not yet listed.
    EXPECT_EQ(kalpataru->status, IPOLifecycle::closed);

    // The plain-text company cells lose their status letters.
    for (const auto &item : listed) {
        EXPECT_FALSE(item.name.endsWith(u" C") || item.name.endsWith(u" CT") || item.name.endsWith(u" O"))
            << item.name.toStdString();
        // A leftover "<" or ";" would point to a tag that was not removed or an entity that was
        // not decoded.
        EXPECT_FALSE(item.name.contains(u'<') || item.name.contains(u";")) << item.name.toStdString();
    }
    EXPECT_EQ(std::count_if(sme.begin(), sme.end(), [](const auto &i) { return i.status == IPOLifecycle::unknown; }),
              2);
}

} // namespace
