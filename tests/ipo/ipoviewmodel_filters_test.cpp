// The IPO list's filters, its listing-day menu, its display texts and the
// list model the view shows.

#include "ipo/ipodaytimer.h"
#include "ipo/ipotexts.h"
#include "ipo/list/ipolistmodel.h"
#include "records/dataserviceerror.h"
#include "support/ipoviewmodelharness.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace Qt::Literals::StringLiterals;

namespace {

using Ids = QList<qint64>;

// Gives midnight in India in 2026, so a listing date built with it sits at the start of its day
// and can be compared directly with the date of a menu entry.
Date day(int month, int dayOfMonth)
{
    return IPOViewModelHarness::india(2026, month, dayOfMonth);
}

// Today is Monday 15 June 2026.
QList<IPOSummary> sampleList()
{
    // The symbol is set after ipo() has built the record, so the search keys must be derived
    // afterwards. The name has a space in it, so a search for "acmefoods" can find this IPO only
    // through the symbol.
    IPOSummary acme = ipo(1, u"Acme Foods"_s, IPOBoard::mainboard, IPOLifecycle::open);
    acme.nseSymbol = u"ACMEFOODS"_s;
    acme.deriveSearchKeys();
    acme.listingDate = day(6, 18);
    IPOSummary beta = ipo(2, u"Beta Steel"_s, IPOBoard::sme, IPOLifecycle::upcoming);
    beta.listingDate = day(6, 18);
    IPOSummary gamma = ipo(3, u"Gamma Power"_s, IPOBoard::mainboard, IPOLifecycle::upcoming);
    // Midnight plus 15 hours is still 18 June in India, so Gamma must be grouped with Acme and
    // Beta although its moment differs from theirs.
    gamma.listingDate = day(6, 18).adding(3600 * 15); // a listing time later that day
    IPOSummary delta = ipo(4, u"Delta Tech"_s, IPOBoard::mainboard, IPOLifecycle::closed);
    delta.listingDate = day(6, 15);
    IPOSummary epsilon = ipo(5, u"Epsilon Agro"_s, IPOBoard::sme, IPOLifecycle::listed);
    // Epsilon lists five days before today. It keeps a past day in the data, which the listing
    // menu leaves out until that day is chosen.
    epsilon.listingDate = day(6, 10);
    IPOSummary zeta = ipo(6, u"Zeta Ltd"_s, IPOBoard::sme, IPOLifecycle::open);
    // Zeta's slug is in small letters and Omega's has capitals. The pair shows that slugs are
    // matched as they stand while the query is lower-cased: "ltd-ipo" finds 6 and not 7.
    zeta.slug = u"zeta-ltd-ipo"_s;
    IPOSummary omega = ipo(7, u"Omega Ltd"_s, IPOBoard::mainboard, IPOLifecycle::upcoming);
    omega.slug = u"Omega-Ltd-IPO"_s;
    IPOSummary eta = ipo(8, u"Eta Pharma"_s, IPOBoard::sme, IPOLifecycle::upcoming);
    eta.listingDate = day(6, 22);
    IPOSummary eclair = ipo(9, u"Éclair Foods"_s, IPOBoard::mainboard, IPOLifecycle::closed);
    // The order matters, because the filters keep the order of the list they were given and the
    // expected ids in the tests below follow it. Zeta, Omega and Éclair have no listing date, so
    // they drop out as soon as a day is chosen.
    return {acme, beta, gamma, delta, epsilon, zeta, omega, eta, eclair};
}

// Queues the reply before start(), so the load has a list to take, and waits for it to finish, so
// callers get a view model whose list and filters are settled. The harness must outlive the use of
// the returned reference. The check is an EXPECT because ASSERT macros cannot be used in a
// function that returns a value.
IPOViewModel &loadedSample(IPOViewModelHarness &h)
{
    IPOViewModel &vm = h.make();
    h.feed->queueList(loaded(sampleList()));
    EXPECT_TRUE(h.finish(vm.start(false)));
    return vm;
}

// Sets the search text and waits for the debounced filter.
void search(IPOViewModelHarness &h, IPOViewModel &vm, const QString &query)
{
    vm.setSearchQuery(query);
    // The task is read after the text is set, so the wait is for the search this text started.
    // Reading the filtered items without this wait would show the result of the earlier text.
    EXPECT_TRUE(h.finish(vm.searchTask()));
}

QStringList labels(const QList<ListingDayOption> &options)
{
    QStringList texts;
    for (const ListingDayOption &option : options)
        texts << option.label;
    return texts;
}

} // namespace

TEST(IPOViewModelFilters, StartsWithMainboardAllDaysAndNoSearch)
{
    IPOViewModelHarness h;
    IPOViewModel &vm = loadedSample(h);
    EXPECT_EQ(vm.boardFilter(), IPOBoardFilter::mainboard);
    EXPECT_EQ(vm.listingFilterID(), u"all"_s);
    EXPECT_EQ(vm.searchQuery(), QString());
    // The five mainboard records of the sample, in source order. The second check makes sure the
    // list model shows the same number of rows as the filtered list.
    EXPECT_EQ(idsOf(vm.filteredItems()), (Ids{1, 3, 4, 7, 9}));
    EXPECT_EQ(vm.filteredModel()->count(), 5);
}

TEST(IPOViewModelFilters, BoardFilterAndItsCounts)
{
    struct Case
    {
        IPOBoardFilter board;
        Ids ids;
        int open;
        int upcoming;
    };
    // The counts follow the board and the lifecycle. On the mainboard Acme is open and Gamma and
    // Omega are upcoming, giving 1 and 2; SME has Zeta open and Beta and Eta upcoming. Closed and
    // listed IPOs such as Delta and Epsilon appear among the ids but in neither count, so nine
    // rows under all boards give 2 and 4.
    const Case cases[] = {
        {IPOBoardFilter::mainboard, {1, 3, 4, 7, 9}, 1, 2},
        {IPOBoardFilter::sme, {2, 5, 6, 8}, 1, 2},
        {IPOBoardFilter::all, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 2, 4},
    };
    IPOViewModelHarness h;
    IPOViewModel &vm = loadedSample(h);
    for (const Case &c : cases) {
        SCOPED_TRACE(rawValue(c.board).toStdString());
        vm.setBoardFilter(c.board);
        EXPECT_EQ(idsOf(vm.filteredItems()), c.ids);
        EXPECT_EQ(vm.openCount(), c.open);
        EXPECT_EQ(vm.upcomingCount(), c.upcoming);

        // The other filters leave the counts alone.
        vm.setListingFilterID(u"2026-06-18"_s);
        search(h, vm, u"nothing matches this"_s);
        EXPECT_TRUE(vm.filteredItems().isEmpty());
        EXPECT_EQ(vm.openCount(), c.open);
        EXPECT_EQ(vm.upcomingCount(), c.upcoming);
        // One view model serves every case, so the day and the search are put back here; otherwise
        // the next board would start with an empty list instead of its full set of ids.
        vm.setListingFilterID(u"all"_s);
        search(h, vm, QString());
    }
}

TEST(IPOViewModelFilters, BoardFilterTexts)
{
    EXPECT_EQ(IPOViewModel::boardFilters(), (QStringList{u"Mainboard"_s, u"SME"_s, u"All"_s}));
    IPOViewModelHarness h;
    IPOViewModel &vm = loadedSample(h);
    // Starting from SME, which is not the default, makes a fallback visible: a text that names no
    // board has to leave SME in place rather than bring back the mainboard or switch to all.
    vm.setBoardFilterText(u"SME"_s);
    EXPECT_EQ(vm.boardFilter(), IPOBoardFilter::sme);
    // Board names are matched exactly. Small letters, a leading space and an empty text are each
    // ignored, unlike in the search text, where case and outer spaces do not count.
    for (const QString &text : {u"all"_s, u"sme"_s, u" All"_s, QString()}) {
        vm.setBoardFilterText(text);
        EXPECT_EQ(vm.boardFilter(), IPOBoardFilter::sme) << "'" << text.toStdString() << "' names no board";
    }
    vm.setBoardFilterText(u"All"_s);
    EXPECT_EQ(vm.boardFilterText(), u"All"_s);
}

TEST(IPOViewModelFilters, Search)
{
    struct Case
    {
        const char *name;
        QString query;
        Ids ids;
    };
    // The query is trimmed and lower-cased before it is compared, so "  ACME \n" acts as "acme"
    // and a query of spaces filters nothing. "ltd" matches the names of both Zeta and Omega, while
    // "ltd-ipo" can match only a slug, since neither name has a hyphen.
    const Case cases[] = {
        {"a word", u"acme"_s, {1}},
        {"spaces and capitals around it", u"  ACME \n"_s, {1}},
        {"only spaces", u"   "_s, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"the symbol", u"acmefoods"_s, {1}},
        {"a slug, letter for letter", u"ltd-ipo"_s, {6}},
        {"a name part", u"ltd"_s, {6, 7}},
        {"full Unicode lower-casing", u"ÉCLAIR"_s, {9}},
        {"no match", u"kappa"_s, {}},
    };
    IPOViewModelHarness h;
    IPOViewModel &vm = loadedSample(h);
    // The matches for "ltd" lie on different boards, Zeta on SME and Omega on the mainboard, so
    // the default mainboard filter would hide one of them.
    vm.setBoardFilter(IPOBoardFilter::all);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        search(h, vm, c.query);
        EXPECT_EQ(idsOf(vm.filteredItems()), c.ids);
    }
}

TEST(IPOViewModelFilters, SearchFiltersOnceAfterTheLastKeystroke)
{
    IPOViewModelHarness h;
    IPOViewModel &vm = loadedSample(h);
    // The spy is attached after the first load, so it counts just the filtering caused by typing.
    // Three texts in a row must give one signal, which shows that the waits for "g" and "ga" did
    // not filter on their own.
    QSignalSpy filteredSpy(&vm, &IPOViewModel::filteredItemsChanged);
    vm.setSearchQuery(u"g"_s);
    vm.setSearchQuery(u"ga"_s);
    vm.setSearchQuery(u"gamma"_s);
    EXPECT_EQ(idsOf(vm.filteredItems()), (Ids{1, 3, 4, 7, 9})) << "nothing filters while typing";
    ASSERT_TRUE(h.finish(vm.searchTask()));
    EXPECT_EQ(idsOf(vm.filteredItems()), Ids{3});
    EXPECT_EQ(filteredSpy.count(), 1);
}

TEST(IPOViewModelFilters, BoardChangeFiltersAtOnceWithThePendingSearchText)
{
    IPOViewModelHarness h;
    IPOViewModel &vm = loadedSample(h);
    vm.setSearchQuery(u"zeta"_s);
    // The board change does not wait for the debounce, and it already uses the new text: SME alone
    // would give 2, 5, 6 and 8, but the result is just Zeta.
    vm.setBoardFilter(IPOBoardFilter::sme);
    EXPECT_EQ(idsOf(vm.filteredItems()), Ids{6});
    const TaskHandle pending = vm.searchTask();
    EXPECT_FALSE(pending.isCancelled()) << "the pending search still runs";
    // Letting the pending search run to its end checks that the late second filtering gives the
    // same result and does not undo the board change.
    ASSERT_TRUE(h.finish(pending));
    EXPECT_EQ(idsOf(vm.filteredItems()), Ids{6});
}

TEST(IPOViewModelFilters, ListingDayMenu)
{
    struct Case
    {
        const char *name;
        IPOBoardFilter board;
        QString chosen;
        QStringList labels;
        std::optional<QString> caption;
        Ids filtered;
    };
    // The menu holds the days from today on that have listings on the chosen board, in date order,
    // with the number of IPOs in brackets. A chosen day is added in its place even when it has
    // none, as with Sat, 20 Jun (0) between the 18th and the 22nd. An id that is not a day adds no
    // entry and has no caption, yet it still filters, so no row is left.
    const Case cases[] = {
        {"mainboard, all days",
         IPOBoardFilter::mainboard,
         u"all"_s,
         {u"Today · Mon, 15 Jun (1)"_s, u"Thu, 18 Jun (2)"_s},
         std::nullopt,
         {1, 3, 4, 7, 9}},
        {"a day with two IPOs",
         IPOBoardFilter::mainboard,
         u"2026-06-18"_s,
         {u"Today · Mon, 15 Jun (1)"_s, u"Thu, 18 Jun (2)"_s},
         u"Thu, 18 Jun"_s,
         {1, 3}},
        {"today",
         IPOBoardFilter::mainboard,
         u"2026-06-15"_s,
         {u"Today · Mon, 15 Jun (1)"_s, u"Thu, 18 Jun (2)"_s},
         u"Today · Mon, 15 Jun"_s,
         {4}},
        {"SME: past days left out",
         IPOBoardFilter::sme,
         u"all"_s,
         {u"Thu, 18 Jun (1)"_s, u"Mon, 22 Jun (1)"_s},
         std::nullopt,
         {2, 5, 6, 8}},
        {"all boards",
         IPOBoardFilter::all,
         u"all"_s,
         {u"Today · Mon, 15 Jun (1)"_s, u"Thu, 18 Jun (3)"_s, u"Mon, 22 Jun (1)"_s},
         std::nullopt,
         {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"a chosen day of the other board only",
         IPOBoardFilter::mainboard,
         u"2026-06-22"_s,
         {u"Today · Mon, 15 Jun (1)"_s, u"Thu, 18 Jun (2)"_s, u"Mon, 22 Jun (0)"_s},
         u"Mon, 22 Jun"_s,
         {}},
        {"a chosen day that has passed",
         IPOBoardFilter::sme,
         u"2026-06-10"_s,
         {u"Wed, 10 Jun (0)"_s, u"Thu, 18 Jun (1)"_s, u"Mon, 22 Jun (1)"_s},
         u"Wed, 10 Jun"_s,
         {5}},
        {"a chosen day between others",
         IPOBoardFilter::all,
         u"2026-06-20"_s,
         {u"Today · Mon, 15 Jun (1)"_s, u"Thu, 18 Jun (3)"_s, u"Sat, 20 Jun (0)"_s, u"Mon, 22 Jun (1)"_s},
         u"Sat, 20 Jun"_s,
         {}},
        {"not a day",
         IPOBoardFilter::mainboard,
         u"next week"_s,
         {u"Today · Mon, 15 Jun (1)"_s, u"Thu, 18 Jun (2)"_s},
         std::nullopt,
         {}},
    };
    IPOViewModelHarness h;
    IPOViewModel &vm = loadedSample(h);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        vm.setBoardFilter(c.board);
        vm.setListingFilterID(c.chosen);
        // The number in a label and the rows in the list are worked out separately. For the chosen
        // past day 10 June the label says (0), because past days are not counted for the menu,
        // while the list still shows Epsilon, whose listing date matches the chosen day.
        EXPECT_EQ(labels(vm.listingDayOptions()), c.labels);
        // The caption is the label without its count, and it is missing both for all days and for
        // an id that cannot be read as a day.
        EXPECT_EQ(vm.listingFilterCaption(), c.caption);
        EXPECT_EQ(idsOf(vm.filteredItems()), c.filtered);
    }
}

TEST(IPOViewModelFilters, ListingDayEntries)
{
    IPOViewModelHarness h;
    IPOViewModel &vm = loadedSample(h);
    const QList<ListingDayOption> options = vm.listingDayOptions();
    ASSERT_EQ(options.size(), 2);
    // The fields are the id used for filtering, the start of the day, the label with its count,
    // the caption without it, and the count itself. The id has the form that setListingFilterID()
    // takes, so an entry's id can be passed back to choose its day.
    EXPECT_EQ(options[0], (ListingDayOption{u"2026-06-15"_s, day(6, 15), u"Today · Mon, 15 Jun (1)"_s,
                                            u"Today · Mon, 15 Jun"_s, 1}));
    EXPECT_EQ(options[1], (ListingDayOption{u"2026-06-18"_s, day(6, 18), u"Thu, 18 Jun (2)"_s, u"Thu, 18 Jun"_s, 2}))
        << "the day of the first IPO listing on it, at its start";

    // The same entries reach QML, as values without their moment.
    const auto shown = vm.property("listingDayOptions").value<QList<ListingDayOption>>();
    EXPECT_EQ(shown, options);
    const QMetaObject &meta = ListingDayOption::staticMetaObject;
    // QML sees just the properties the gadget declares, so an index of -1 shows that the date is
    // kept on the C++ side while the label can be read by name.
    EXPECT_EQ(meta.indexOfProperty("date"), -1);
    EXPECT_EQ(meta.property(meta.indexOfProperty("label")).readOnGadget(&shown[0]).toString(),
              u"Today · Mon, 15 Jun (1)"_s);
}

TEST(IPOViewModelFilters, ChosenDayStaysChosenAcrossReloadsAndBoards)
{
    IPOViewModelHarness h;
    IPOViewModel &vm = loadedSample(h);
    vm.setListingFilterID(u"2026-06-18"_s);
    // The chosen day survives the change of board and is applied to the new one: Acme and Gamma
    // list on the 18th on the mainboard, and on SME only Beta does.
    vm.setBoardFilter(IPOBoardFilter::sme);
    EXPECT_EQ(vm.listingFilterID(), u"2026-06-18"_s);
    EXPECT_EQ(idsOf(vm.filteredItems()), Ids{2});

    // The new list has a single SME record without a listing date, so nothing lists on 18 June any
    // more. The chosen day must then stay in the menu with a count of 0 and filter the list to
    // nothing, rather than fall back to all days.
    h.feed->queueList(loaded({ipo(6, u"Zeta Ltd"_s, IPOBoard::sme)}));
    ASSERT_TRUE(h.finish(vm.start(true)));
    EXPECT_EQ(vm.listingFilterID(), u"2026-06-18"_s);
    EXPECT_EQ(labels(vm.listingDayOptions()), QStringList{u"Thu, 18 Jun (0)"_s});
    EXPECT_TRUE(vm.filteredItems().isEmpty());
}

TEST(IPOViewModelFilters, ReloadFiltersTheNewList)
{
    IPOViewModelHarness h;
    IPOViewModel &vm = loadedSample(h);
    search(h, vm, u"foods"_s);
    EXPECT_EQ(idsOf(vm.filteredItems()), (Ids{1, 9}));
    h.feed->queueList(loaded({ipo(10, u"Kappa Foods"_s), ipo(1, u"Acme Foods"_s), ipo(3, u"Gamma Power"_s)}));
    ASSERT_TRUE(h.finish(vm.start(true)));
    // The search text still applies after the reload without being typed again. Gamma is dropped,
    // and Kappa comes before Acme because the new list has them in that order.
    EXPECT_EQ(idsOf(vm.filteredItems()), (Ids{10, 1}));
}

TEST(IPOViewModelTexts, TimesText)
{
    struct Case
    {
        std::optional<double> value;
        QString text;
    };
    // A value below 10 gets two decimals, one from 10 to below 100 gets one, and one from 100 on
    // gets none. The range is chosen before rounding, so 9.999 becomes "10.00×" and 99.96 becomes
    // "100.0×". Negative values are below 10 whatever their size, so -250 keeps two decimals.
    // Negative zero equals zero and is written without a sign, and a missing value is a dash,
    // which keeps it apart from a real 0.
    const Case cases[] = {
        {std::nullopt, u"—"_s}, {0.0, u"0×"_s},       {-0.0, u"0×"_s},     {0.5, u"0.50×"_s},       {9.99, u"9.99×"_s},
        {9.999, u"10.00×"_s},   {10.0, u"10.0×"_s},   {99.94, u"99.9×"_s}, {99.96, u"100.0×"_s},    {100.0, u"100×"_s},
        {250.2, u"250×"_s},     {1234.5, u"1234×"_s}, {-1.5, u"-1.50×"_s}, {-250.0, u"-250.00×"_s},
    };
    for (const Case &c : cases) {
        // The -999 only stands for a missing value in the failure message; it is never passed to
        // timesText().
        EXPECT_EQ(IPOTexts::timesText(c.value), c.text) << (c.value ? *c.value : -999);
    }
}

TEST(IPOViewModelTexts, DateRangeText)
{
    // One record is changed step by step through the four combinations of open and close date.
    // Each missing end gets its own dash, so a known date keeps its side of the arrow.
    IPOSummary item = ipo(1, u"Acme Foods"_s);
    EXPECT_EQ(IPOTexts::dateRangeText(item), u"— → —"_s);
    item.openDate = day(6, 12);
    EXPECT_EQ(IPOTexts::dateRangeText(item), u"12 Jun → —"_s);
    item.closeDate = day(6, 16);
    EXPECT_EQ(IPOTexts::dateRangeText(item), u"12 Jun → 16 Jun"_s);
    item.openDate.reset();
    EXPECT_EQ(IPOTexts::dateRangeText(item), u"— → 16 Jun"_s);
}

TEST(IPOViewModelTexts, Stamp)
{
    struct Case
    {
        Date moment;
        QString text;
    };
    // A moment of today in India is written as a time alone, and one on another day, earlier or
    // later, gets its day in front. The last case has the same day and month a year before, so the
    // whole date has to be compared: it is written as "15 Jun, 10:30 am", without the year.
    const Case cases[] = {
        {IPOViewModelHarness::india(2026, 6, 15, 9, 5), u"9:05 am"_s},
        {IPOViewModelHarness::india(2026, 6, 15, 0, 0), u"12:00 am"_s},
        {IPOViewModelHarness::india(2026, 6, 15, 23, 59), u"11:59 pm"_s},
        {IPOViewModelHarness::india(2026, 6, 14, 23, 59), u"14 Jun, 11:59 pm"_s},
        {IPOViewModelHarness::india(2026, 6, 14, 18, 45), u"14 Jun, 6:45 pm"_s},
        {IPOViewModelHarness::india(2026, 6, 16, 8, 0), u"16 Jun, 8:00 am"_s},
        {IPOViewModelHarness::india(2025, 6, 15, 10, 30), u"15 Jun, 10:30 am"_s},
    };
    IPOViewModelHarness h;
    // No list is loaded here, since stamp() compares the given moment with the harness clock and
    // needs no IPO data.
    IPOViewModel &vm = h.make();
    for (const Case &c : cases)
        EXPECT_EQ(vm.stamp(c.moment), c.text);
}

TEST(IPOViewModelTexts, RowTexts)
{
    IPOSummary bare = ipo(1, u"Acme Foods"_s);
    EXPECT_EQ(IPOListModel::listingText(bare), u"Listing TBA"_s);
    EXPECT_EQ(IPOListModel::subscriptionText(bare), QString());
    EXPECT_EQ(IPOListModel::gmpLabel(bare), QString());
    EXPECT_EQ(IPOTexts::signColorKey(bare.gmpValue), u"textSecondary"_s);

    IPOSummary item = bare;
    item.listingDate = day(6, 18);
    EXPECT_EQ(IPOListModel::listingText(item), u"Listing 18 Jun"_s);
    // A subscription without a total gives no text, while a total of 0 is a known figure and is
    // shown as "0×". Code that tests the total for truth instead of presence would lose that
    // difference.
    item.subscription = IPOSubscription{};
    EXPECT_EQ(IPOListModel::subscriptionText(item), QString()) << "no total";
    item.subscription->total = 0;
    EXPECT_EQ(IPOListModel::subscriptionText(item), u"0×"_s);

    struct GmpCase
    {
        const char *name;
        std::optional<QString> text;
        std::optional<QString> percent;
        std::optional<double> value;
        QString label;
        QString percentLabel;
        QString color;
    };
    // The label, the percent and the colour come from three separate fields. A percent sign is
    // added when the percent text lacks one, so "5.5" becomes "5.5%" and "(5.5%)" stays. The
    // percent is left out when the premium text already has one or is missing. The colour follows
    // the sign of the value alone, so 12 is coloured even without a premium text, and zero, NaN
    // and no value share the neutral colour.
    const GmpCase cases[] = {
        {"no premium text", std::nullopt, u"5%"_s, 12.0, QString(), QString(), u"progressFill"_s},
        {"an empty premium text", u""_s, std::nullopt, std::nullopt, u"GMP "_s, QString(), u"textSecondary"_s},
        {"percent added", u"₹12"_s, u"5.5"_s, 12.0, u"GMP ₹12"_s, u"5.5%"_s, u"progressFill"_s},
        {"percent kept", u"₹12"_s, u"(5.5%)"_s, 0.0, u"GMP ₹12"_s, u"(5.5%)"_s, u"textSecondary"_s},
        {"percent in the text already", u"₹12 (5%)"_s, u"5.5"_s, -3.0, u"GMP ₹12 (5%)"_s, QString(), u"danger"_s},
        {"not a number tells no sign", u"₹?"_s, std::nullopt, std::nan(""), u"GMP ₹?"_s, QString(), u"textSecondary"_s},
    };
    for (const GmpCase &c : cases) {
        SCOPED_TRACE(c.name);
        IPOSummary gmp = bare;
        gmp.gmpText = c.text;
        gmp.gmpPercentText = c.percent;
        gmp.gmpValue = c.value;
        EXPECT_EQ(IPOListModel::gmpLabel(gmp), c.label);
        EXPECT_EQ(IPOListModel::gmpPercentLabel(gmp), c.percentLabel);
        EXPECT_EQ(IPOTexts::signColorKey(gmp.gmpValue), c.color);
    }
}

TEST(IPOViewModelTexts, DescribeForwardsToTheErrorTexts)
{
    EXPECT_EQ(IPOViewModel::describe(offlineError()), u"No internet connection."_s);
    EXPECT_EQ(IPOViewModel::describe(DataServiceError::decode(u"IPO detail"_s)),
              u"Unexpected data from the source (IPO detail)"_s);
}

TEST(IPOListModel, KeepsRowsAcrossReloads)
{
    struct Case
    {
        const char *name;
        Ids before;
        Ids after;
    };
    // The lists cover rows added, removed and moved, alone and together. The last two hold an id
    // more than once, so an id does not name one row, and the update has to match the number of
    // copies as well as the ids.
    const Case cases[] = {
        {"from nothing", {}, {1, 2, 3}},
        {"to nothing", {1, 2, 3}, {}},
        {"the same", {1, 2, 3}, {1, 2, 3}},
        {"insert in front, between and behind", {2, 4}, {1, 2, 3, 4, 5}},
        {"remove runs", {1, 2, 3, 4, 5, 6}, {1, 4}},
        {"reverse", {1, 2, 3, 4}, {4, 3, 2, 1}},
        {"move one down", {1, 2, 3, 4}, {2, 3, 4, 1}},
        {"everything at once", {1, 2, 3, 4, 5}, {6, 5, 3, 7, 1}},
        {"an id held twice", {1, 1, 2}, {2, 1, 3, 1, 1}},
        {"fewer of an id held twice", {1, 2, 1, 1}, {1, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IPOListModel model;
        // The tester listens to the model's signals and stops the run when they do not fit its
        // rows, for example when a removal is announced with the wrong range. It has to be
        // attached before the first setItems() to see that one too.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        QList<IPOSummary> before;
        for (qint64 id : c.before)
            before << ipo(id, u"IPO %1"_s.arg(id));
        model.setItems(before);

        // Qt moves persistent indexes along with the rows they point to. They are taken in row
        // order, so kept[i] belongs to c.before[i] even after the rows have changed places.
        QList<QPersistentModelIndex> kept;
        for (int row = 0; row < model.rowCount(); ++row)
            kept << QPersistentModelIndex(model.index(row));
        // The spies start after the first fill and so watch the reload alone. A reset or a layout
        // change would make a view rebuild its rows or lose its place, so the update must be told
        // as inserts, removals and moves.
        QSignalSpy resetSpy(&model, &QAbstractItemModel::modelReset);
        QSignalSpy layoutSpy(&model, &QAbstractItemModel::layoutChanged);

        QList<IPOSummary> after;
        for (qint64 id : c.after)
            after << ipo(id, u"IPO %1"_s.arg(id));
        model.setItems(after);

        EXPECT_EQ(idsOf(model.items()), c.after);
        EXPECT_EQ(model.rowCount(), c.after.size());
        EXPECT_EQ(resetSpy.count(), 0);
        EXPECT_EQ(layoutSpy.count(), 0);
        for (int i = 0; i < kept.size(); ++i) {
            // The index of a removed row becomes invalid and has no IPO left to follow.
            if (!kept[i].isValid())
                continue;
            EXPECT_EQ(kept[i].data(IPOListModel::IdRole).toLongLong(), c.before[i]) << "a row kept follows its IPO";
        }
        for (int row = 0; row < model.rowCount(); ++row)
            EXPECT_EQ(model.index(row).data(IPOListModel::IdRole).toLongLong(), c.after[row]);
    }
}

TEST(IPOListModel, UpdatesChangedRowsInPlace)
{
    IPOListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setItems({ipo(1, u"Acme Foods"_s), ipo(2, u"Beta Steel"_s), ipo(3, u"Gamma Power"_s)});
    QSignalSpy changedSpy(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy insertedSpy(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removedSpy(&model, &QAbstractItemModel::rowsRemoved);

    IPOSummary renamed = ipo(2, u"Beta Steel Works"_s);
    renamed.gmpText = u"₹4"_s;
    // The same three ids in the same order, with new content for the middle one. The model has to
    // compare whole records and not just ids: the equal rows 0 and 2 send no signal, and row 1
    // sends a single dataChanged without being removed and inserted.
    model.setItems({ipo(1, u"Acme Foods"_s), renamed, ipo(3, u"Gamma Power"_s)});
    // This is an ASSERT because the next line reads the first signal, which must exist.
    ASSERT_EQ(changedSpy.count(), 1);
    EXPECT_EQ(changedSpy[0][0].toModelIndex().row(), 1);
    EXPECT_EQ(insertedSpy.count(), 0);
    EXPECT_EQ(removedSpy.count(), 0);
    EXPECT_EQ(model.index(1).data(IPOListModel::NameRole).toString(), u"Beta Steel Works"_s);
    EXPECT_EQ(model.index(1).data(IPOListModel::GmpLabelRole).toString(), u"GMP ₹4"_s);
    EXPECT_EQ(model.index(1).data(IPOListModel::GmpColorRole).toString(), u"textSecondary"_s) << "no value, no sign";
    EXPECT_EQ(model.index(1).data(IPOListModel::DateRangeTextRole).toString(), u"— → —"_s);
}

TEST(IPOListModel, RandomReloads)
{
    // Seeded, so a failure replays.
    std::mt19937 random(20260615);
    IPOListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resetSpy(&model, &QAbstractItemModel::modelReset);
    for (int round = 0; round < 200; ++round) {
        QList<IPOSummary> items;
        // Up to 11 rows with ids from 0 to 14 make repeated ids common and leave many ids shared
        // between rounds, and a size of 0 also covers emptying and refilling the model. The price
        // takes one of three values, so a row that stays often has changed content as well.
        const int size = int(random() % 12);
        for (int i = 0; i < size; ++i) {
            IPOSummary item = ipo(qint64(random() % 15), u"IPO"_s);
            item.priceText = QString::number(random() % 3);
            items << item;
        }
        // The id is stored beside the index because model.items() is replaced by the next
        // setItems(). The model is not cleared between rounds, so each reload starts from the
        // result of the one before.
        QList<std::pair<QPersistentModelIndex, qint64>> held;
        for (int row = 0; row < model.rowCount(); ++row)
            held.append({QPersistentModelIndex(model.index(row)), model.items().at(row).id});
        model.setItems(items);
        ASSERT_EQ(model.items(), items) << "round " << round;
        // The list was compared directly above; this reads the same rows through a role, the way a
        // view does.
        for (int row = 0; row < model.rowCount(); ++row)
            ASSERT_EQ(model.index(row).data(IPOListModel::PriceTextRole).toString(), items.at(row).priceText);
        for (const auto &[index, id] : held) {
            if (index.isValid())
                ASSERT_EQ(index.data(IPOListModel::IdRole).toLongLong(), id) << "round " << round;
        }
    }
    EXPECT_EQ(resetSpy.count(), 0);
}

TEST(IPOListModel, ViewModelFiltersThroughTheModel)
{
    IPOViewModelHarness h;
    IPOViewModel &vm = h.make();
    // The list is loaded by hand here instead of through loadedSample(), so that the tester and
    // the spy are in place before the first rows arrive.
    QAbstractItemModelTester tester(vm.filteredModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resetSpy(vm.filteredModel(), &QAbstractItemModel::modelReset);
    h.feed->queueList(loaded(sampleList()));
    ASSERT_TRUE(h.finish(vm.start(false)));
    // Row 1 of the mainboard rows 1, 3, 4, 7, 9 is Gamma. It passes every filter set below: it
    // lists on 18 June and its name has an "a". Its row is therefore never removed, and the index
    // has to stay valid throughout.
    QPersistentModelIndex gamma(vm.filteredModel()->index(1));
    ASSERT_EQ(gamma.data(IPOListModel::IdRole).toLongLong(), 3);

    vm.setBoardFilter(IPOBoardFilter::all);
    vm.setListingFilterID(u"2026-06-18"_s);
    search(h, vm, u"a"_s);
    QList<IPOSummary> reloaded = sampleList();
    // Reversing the source turns the filtered rows 1, 2, 3 into 3, 2, 1, so Gamma goes from the
    // last row to the first and its index has to follow.
    std::reverse(reloaded.begin(), reloaded.end());
    h.feed->queueList(loaded(reloaded));
    ASSERT_TRUE(h.finish(vm.start(true)));
    EXPECT_EQ(idsOf(vm.filteredItems()), (Ids{3, 2, 1}));
    EXPECT_EQ(gamma.data(IPOListModel::IdRole).toLongLong(), 3) << "the row kept its identity";
    EXPECT_EQ(resetSpy.count(), 0);
}

TEST(IPOViewModelTexts, HeaderSubtitleAndListingMenu)
{
    struct Case
    {
        const char *name;
        IPOBoardFilter board;
        QString day;
        QString query;
        QString subtitle;
        QString menu;
    };
    // With all days the subtitle names the board; with a chosen day it names the day and counts
    // the rows left after the search. The menu title counts the day's listings on the board
    // without the search, so "zzz" gives "0 IPOs" beside "(2)". An id that is not a day has no
    // caption to show, so the subtitle uses a general text and the menu title reads "All dates".
    const Case cases[] = {
        {"mainboard, every day",
         IPOBoardFilter::mainboard,
         u"all"_s,
         {},
         u"Mainboard · open & upcoming"_s,
         u"All dates"_s},
        {"SME, every day", IPOBoardFilter::sme, u"all"_s, {}, u"SME · open & upcoming"_s, u"All dates"_s},
        {"both boards, every day",
         IPOBoardFilter::all,
         u"all"_s,
         {},
         u"Mainboard & SME · open & upcoming"_s,
         u"All dates"_s},
        {"a day with two",
         IPOBoardFilter::mainboard,
         u"2026-06-18"_s,
         {},
         u"Listing Thu, 18 Jun · 2 IPOs"_s,
         u"Thu, 18 Jun (2)"_s},
        {"a day with one",
         IPOBoardFilter::sme,
         u"2026-06-18"_s,
         {},
         u"Listing Thu, 18 Jun · 1 IPO"_s,
         u"Thu, 18 Jun (1)"_s},
        {"a search that leaves none", IPOBoardFilter::mainboard, u"2026-06-18"_s, u"zzz"_s,
         u"Listing Thu, 18 Jun · 0 IPOs"_s, u"Thu, 18 Jun (2)"_s},
        {"today's listings",
         IPOBoardFilter::mainboard,
         u"2026-06-15"_s,
         {},
         u"Listing Today · Mon, 15 Jun · 1 IPO"_s,
         u"Today · Mon, 15 Jun (1)"_s},
        {"a day gone by stays chosen",
         IPOBoardFilter::mainboard,
         u"2026-06-10"_s,
         {},
         u"Listing Wed, 10 Jun · 0 IPOs"_s,
         u"Wed, 10 Jun (0)"_s},
        {"a day that does not read: no caption",
         IPOBoardFilter::mainboard,
         u"someday"_s,
         {},
         u"0 IPOs on selected listing date"_s,
         u"All dates"_s},
    };
    IPOViewModelHarness h;
    IPOViewModel &vm = loadedSample(h);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        vm.setBoardFilter(c.board);
        vm.setListingFilterID(c.day);
        search(h, vm, c.query);
        // The texts are read by property name, the way QML reads them, so a renamed or undeclared
        // property fails here too.
        EXPECT_EQ(vm.property("headerSubtitle").toString(), c.subtitle);
        EXPECT_EQ(vm.property("listingMenuTitle").toString(), c.menu);
    }
}

TEST(IPOViewModelTexts, StampsFollowTheDay)
{
    IPOViewModelHarness h;
    IPOViewModel &vm = loadedSample(h);
    EXPECT_EQ(vm.lastUpdatedText(), u"10:30 am"_s);
    EXPECT_EQ(vm.offlineText(), QString()) << "no failed refresh";

    // The clock moves to 10:31 before the failed refresh, so the offline text can be seen to give
    // the time of the data still shown, 10:30, and not the time of the failure.
    h.clock->advance(60);
    h.feed->queueListFailure(offlineError());
    vm.refresh();
    ASSERT_TRUE(h.finish(vm.loadTask()));
    EXPECT_TRUE(vm.refreshFailed());
    EXPECT_EQ(vm.offlineText(), u"Offline · showing 10:30 am data"_s);

    // Past midnight in India the same moment is written with its day.
    QSignalSpy days(&vm, &IPOViewModel::dayChanged);
    QSignalSpy stamps(&vm, &IPOViewModel::lastUpdatedTextChanged);
    QSignalSpy menus(&vm, &IPOViewModel::listingDayOptionsChanged);
    h.clock->set(IPOViewModelHarness::india(2026, 6, 16, 0, 0));
    // The check is called directly, so the test does not have to wait for a timer. One check must
    // announce the day once and, through it, the stamp and the menu, since both texts depend on
    // what today is while their data stays the same.
    vm.dayTimer()->check();
    EXPECT_EQ(days.count(), 1);
    EXPECT_EQ(stamps.count(), 1);
    EXPECT_EQ(menus.count(), 1);
    EXPECT_EQ(vm.lastUpdatedText(), u"15 Jun, 10:30 am"_s);
    EXPECT_EQ(vm.offlineText(), u"Offline · showing 15 Jun, 10:30 am data"_s);
    // Delta's listing on the 15th is now in the past and leaves the menu. The entry for the 18th
    // is not affected.
    EXPECT_EQ(labels(vm.listingDayOptions()), (QStringList{u"Thu, 18 Jun (2)"_s}))
        << "yesterday's listing left the menu";
}

// The pane under the list header: the first load and its failure take the
// place of the list; a list the filters empty says which filter did it.
TEST(IPOViewModelTexts, ListStateNamesThePane)
{
    {
        SCOPED_TRACE("a first load");
        IPOViewModelHarness h;
        IPOViewModel &vm = h.make();
        QSignalSpy states(&vm, &IPOViewModel::listStateChanged);
        const TaskHandle load = vm.start(false);
        // No reply is queued, so the load stays open once the feed has been called, and the
        // loading state can be read before the failure is handed in.
        ASSERT_TRUE(h.feed->waitForListCalls(1));
        EXPECT_EQ(vm.listState(), u"loading"_s);
        h.feed->failList(0, offlineError());
        ASSERT_TRUE(h.finish(load));
        EXPECT_EQ(vm.listState(), u"error"_s);
        EXPECT_GE(states.count(), 2);
    }
    struct Case
    {
        const char *name;
        QString day;
        QString query;
        QString state;
    };
    // A day without listings is named before the search: on 19 June the state is "noDay" even with
    // "acme" typed, because clearing the search would still leave the list empty. "noMatch" is
    // left for a search that empties a list which would otherwise have rows.
    const Case cases[] = {
        {"every day", u"all"_s, {}, u"list"_s},
        {"a day with listings", u"2026-06-18"_s, {}, u"list"_s},
        {"a day without", u"2026-06-19"_s, {}, u"noDay"_s},
        {"a day without, and a search", u"2026-06-19"_s, u"acme"_s, u"noDay"_s},
        {"a search that leaves none", u"all"_s, u"zzz"_s, u"noMatch"_s},
    };
    IPOViewModelHarness h;
    IPOViewModel &vm = loadedSample(h);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        vm.setListingFilterID(c.day);
        search(h, vm, c.query);
        EXPECT_EQ(vm.property("listState").toString(), c.state);
    }
}

TEST(IPOViewModelSelection, KeyboardSteps)
{
    struct Case
    {
        const char *name;
        std::optional<qint64> selected;
        int step;
        std::optional<qint64> after;
    };
    // The mainboard rows shown: 1, 3, 4, 7, 9.
    const Case cases[] = {
        {"down from nothing: the first row", std::nullopt, 1, 1},
        {"up from nothing: the last row", std::nullopt, -1, 9},
        {"down", 3, 1, 4},
        {"up", 3, -1, 1},
        {"down at the bottom stays", 9, 1, 9},
        {"up at the top stays", 1, -1, 1},
        {"down from a row filtered out: the first row", 2, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own harness, so no selection or load count carries over from the case
        // before.
        IPOViewModelHarness h;
        IPOViewModel &vm = loadedSample(h);
        if (c.selected)
            vm.selectIPO(*c.selected);
        // Taken after the first selection, so the load which that selection starts belongs to the
        // starting count and only the step is measured. From 3 down to 4 adds one call; 9 staying
        // at 9 adds none.
        const int loads = h.feed->detailCalls();
        vm.selectAdjacent(c.step);
        EXPECT_EQ(vm.selectedID(), c.after);
        // Staying put starts no new load.
        EXPECT_TRUE(h.feed->waitForDetailCalls(loads + (c.after == c.selected ? 0 : 1)));
        EXPECT_EQ(h.feed->detailCalls(), loads + (c.after == c.selected ? 0 : 1));
    }
}
