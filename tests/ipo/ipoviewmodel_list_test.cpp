// Loading the IPO list: saved copy first, freshness, fetch, side-feed
// carry-over, failures, superseded loads and the launch selection.

#include "records/dataserviceerror.h"
#include "support/ipoviewmodelharness.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The published list state, as one value to compare.
struct ListState
{
    bool hasItems = false;
    bool isLoading = false;
    bool isRefreshingBackground = false;
    // Absent means no error to show, which differs from an empty text. The printer below writes it
    // as '-'.
    std::optional<QString> lastError;
    // Kept apart from lastError: a failed refresh over a shown list sets only this flag, while a
    // failed load with nothing to show sets only the text.
    bool refreshFailed = false;

    // Compares all five fields, so one EXPECT_EQ on a state also catches a flag that changed when
    // it should not have.
    friend bool operator==(const ListState &, const ListState &) = default;
    // GoogleTest finds this operator through the type and uses it to print both states when a
    // comparison fails. The flags print as 0 or 1.
    friend std::ostream &operator<<(std::ostream &out, const ListState &s)
    {
        return out << "{items " << s.hasItems << ", loading " << s.isLoading << ", background "
                   << s.isRefreshingBackground << ", error '" << s.lastError.value_or(u"-"_s).toStdString()
                   << "', refreshFailed " << s.refreshFailed << "}";
    }
};

// Reduces the list to whether it holds rows. Tests that care which rows are shown compare idsOf as
// well.
ListState stateOf(const IPOViewModel &vm)
{
    // The values are matched to the fields by position. Most are bools, so two of them in the
    // wrong order would still compile and compare the wrong flags.
    return ListState{!vm.items().isEmpty(), vm.isLoading(), vm.isRefreshingBackground(), vm.lastError(),
                     vm.refreshFailed()};
}

const ListState notLoaded{false, false, false, std::nullopt, false};
// isLoading belongs to a load with no rows on screen. Once rows are shown, a fetch raises
// isRefreshingBackground instead, as in refreshing below.
const ListState firstFetch{false, true, false, std::nullopt, false};
const ListState shown{true, false, false, std::nullopt, false};
const ListState refreshing{true, false, true, std::nullopt, false};
const ListState shownRefreshFailed{true, false, false, std::nullopt, true};

// The text goes into lastError and refreshFailed stays false, because there was no shown list
// whose refresh could fail.
ListState failedNothingToShow(const QString &text)
{
    return ListState{false, false, false, text, false};
}

// Ids 1 and 2, in this order. The idsOf checks compare by position, so swapping the rows would
// break them.
const QList<IPOSummary> twoIPOs{ipo(1, u"Acme Foods"_s), ipo(2, u"Beta Steel"_s)};

} // namespace

// One view model goes through the whole sequence, so the feed's call numbers run on from step to
// step: 0 is the first load, 1 the retry, 2 the failing refresh and 3 the last fetch.
TEST(IPOViewModelList, WalksThroughTheListStates)
{
    IPOViewModelHarness h;
    IPOViewModel &vm = h.make();
    EXPECT_EQ(stateOf(vm), notLoaded);

    // First start, nothing saved, no connection.
    TaskHandle load = vm.start(false);
    // Nothing is queued, so the fetch stays open here. That lets the in-between state be checked,
    // and call 0 has to exist before it can be failed.
    ASSERT_TRUE(h.feed->waitForListCalls(1));
    EXPECT_EQ(stateOf(vm), firstFetch);
    h.feed->failList(0, offlineError());
    ASSERT_TRUE(h.finish(load));
    EXPECT_EQ(stateOf(vm), failedNothingToShow(u"No internet connection."_s));
    EXPECT_FALSE(vm.lastUpdated());

    // Without a list time, only the user loads again.
    vm.refreshIfStale();
    // An hour is far beyond the 300 s at which a list counts as stale, so a call count still at 1
    // shows that the missing list time, not the age, holds the reload back.
    h.clock->advance(3600);
    vm.refreshIfStale();
    EXPECT_EQ(h.feed->listCalls(), 1);

    // Retry: the list arrives.
    h.feed->queueList(loaded(twoIPOs));
    vm.refresh();
    // refresh() hands back no handle here, so the load it started is picked up through loadTask()
    // afterwards.
    ASSERT_TRUE(h.finish(vm.loadTask()));
    EXPECT_EQ(stateOf(vm), shown);
    // The time is compared exactly, which works because the harness's clock moves only when the
    // test advances it.
    EXPECT_EQ(vm.lastUpdated(), h.now());
    EXPECT_EQ(idsOf(vm.items()), (QList<qint64>{1, 2}));

    // A refresh over the shown list, which fails.
    h.clock->advance(10);
    vm.refresh();
    ASSERT_TRUE(h.feed->waitForListCalls(3));
    EXPECT_EQ(stateOf(vm), refreshing);
    // The third call has index 2, after the failed first load and the retry.
    h.feed->failList(2, statusError(503, u"IPO list SME"_s));
    ASSERT_TRUE(h.finish(vm.loadTask()));
    EXPECT_EQ(stateOf(vm), shownRefreshFailed);
    // Ten seconds were added before this refresh, so a failure that stamped the list would give
    // now instead of now minus 10.
    EXPECT_EQ(vm.lastUpdated(), h.now().adding(-10)) << "the list keeps its time";

    // The next successful fetch clears the failure.
    h.feed->queueList(loaded(twoIPOs));
    vm.refresh();
    ASSERT_TRUE(h.finish(vm.loadTask()));
    EXPECT_EQ(stateOf(vm), shown);
}

// Each case starts with nothing saved and nothing shown, the situation in which a failure becomes
// lastError rather than refreshFailed.
TEST(IPOViewModelList, ErrorTextsOfAFirstLoad)
{
    struct Case
    {
        const char *name;
        std::exception_ptr error;
        QString text;
    };
    const Case cases[] = {
        {"timed out", std::make_exception_ptr(TransportError(TransportFailureKind::timedOut)),
         u"The source took too long to answer."_s},
        {"host not found", std::make_exception_ptr(TransportError(TransportFailureKind::cannotFindHost)),
         u"Could not reach the source."_s},
        {"bad status", statusError(403, u"IPO list Mainboard"_s),
         u"IPO list Mainboard: access refused for now (HTTP 403). Try again in a minute."_s},
        {"empty", std::make_exception_ptr(DataServiceError::empty()), u"No data returned"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IPOViewModelHarness h;
        IPOViewModel &vm = h.make();
        h.feed->queueListFailure(c.error);
        ASSERT_TRUE(h.finish(vm.start(false)));
        EXPECT_EQ(vm.lastError(), c.text);
        // describe() is static and is checked on the same exception, so the text it gives and the
        // text the view model publishes cannot drift apart.
        EXPECT_EQ(IPOViewModel::describe(c.error), c.text);
    }
}

// A saved list is fresh below 90 s. The limit itself is stale, so 89.9 s does not fetch and 90 s
// does. A save time in the future also counts as stale, otherwise a clock set back would keep an
// old list for as long as the difference lasts.
TEST(IPOViewModelList, SavedListFreshness)
{
    struct Case
    {
        const char *name;
        double age; // seconds before now; negative lies in the future
        bool fetches;
    };
    const Case cases[] = {
        {"30 s old", 30, false}, {"89.9 s old", 89.9, false}, {"just saved", 0, false},
        {"90 s old", 90, true},  {"an hour old", 3600, true}, {"saved a minute in the future", -60, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IPOViewModelHarness h;
        // Age 30 gives a save time 30 s before now; age -60 gives one 60 s after it.
        const Date savedAt = h.now().adding(-c.age);
        h.saveList(twoIPOs, savedAt);
        IPOViewModel &vm = h.make();
        // Connected before start(), so it also catches isLoading going on and off again, which the
        // final state would hide.
        QSignalSpy loadingSpy(&vm, &IPOViewModel::isLoadingChanged);

        // Queued even where no fetch is expected: a needless fetch then shows up as a call count
        // of 1 and as id 3 instead of leaving the load waiting.
        h.feed->queueList(loaded({ipo(3, u"Gamma Power"_s)}));
        const TaskHandle load = vm.start(false);
        ASSERT_TRUE(h.finish(load));

        EXPECT_EQ(h.feed->listCalls(), c.fetches ? 1 : 0);
        EXPECT_EQ(loadingSpy.count(), 0) << "a shown list never counts as a first load";
        EXPECT_EQ(stateOf(vm), shown);
        if (c.fetches) {
            EXPECT_EQ(idsOf(vm.items()), QList<qint64>{3});
            EXPECT_EQ(vm.lastUpdated(), h.now());
        } else {
            EXPECT_EQ(idsOf(vm.items()), (QList<qint64>{1, 2}));
            // A list taken from disk keeps the time at which it was saved. Stamping it with the
            // load time would make it look newer at every start.
            EXPECT_EQ(vm.lastUpdated(), savedAt);
        }
    }
}

// Here the answer is held back, unlike in the freshness cases, so the state while the fetch is
// under way can be seen: old rows, background flag on, isLoading off.
TEST(IPOViewModelList, StaleSavedListShowsWhileItIsFetchedInTheBackground)
{
    IPOViewModelHarness h;
    h.saveList(twoIPOs, h.now().adding(-600));
    IPOViewModel &vm = h.make();
    const TaskHandle load = vm.start(false);
    ASSERT_TRUE(h.feed->waitForListCalls(1));
    EXPECT_EQ(stateOf(vm), refreshing);
    // Checked through filteredItems(), so the saved rows must have reached the filtered list too,
    // not just items().
    EXPECT_EQ(idsOf(vm.filteredItems()), (QList<qint64>{1, 2}));
    h.feed->answerList(0, loaded(twoIPOs));
    ASSERT_TRUE(h.finish(load));
    EXPECT_EQ(stateOf(vm), shown);
}

// The row is saved as upcoming with an opening on 14 June and a close on 17 June. It comes out as
// open only if the status is worked out again from the dates, with the harness's today inside that
// window.
TEST(IPOViewModelList, SavedStatusesAreJudgedAgainForToday)
{
    IPOViewModelHarness h;
    IPOSummary opened = ipo(1, u"Acme Foods"_s, IPOBoard::mainboard, IPOLifecycle::upcoming);
    opened.openDate = IPOViewModelHarness::india(2026, 6, 14);
    opened.closeDate = IPOViewModelHarness::india(2026, 6, 17);
    opened.listingDate = IPOViewModelHarness::india(2026, 6, 22);
    // At 30 s the list is still fresh, so no fetch replaces the row and the new status can only
    // come from the loading of the saved copy.
    h.saveList({opened}, h.now().adding(-30));
    IPOViewModel &vm = h.make();
    ASSERT_TRUE(h.finish(vm.start(false)));
    ASSERT_EQ(vm.items().size(), 1);
    EXPECT_EQ(vm.items().first().status, IPOLifecycle::open);
    EXPECT_EQ(vm.openCount(), 1);
}

// Ten seconds would be fresh for a list with rows. An empty one is passed over whatever its age,
// and the load runs as a first fetch.
TEST(IPOViewModelList, SavedListWithoutItemsIsIgnored)
{
    IPOViewModelHarness h;
    h.saveList({}, h.now().adding(-10));
    IPOViewModel &vm = h.make();
    const TaskHandle load = vm.start(false);
    ASSERT_TRUE(h.feed->waitForListCalls(1));
    EXPECT_EQ(stateOf(vm), firstFetch);
    EXPECT_FALSE(vm.lastUpdated());
    h.feed->answerList(0, loaded({}));
    ASSERT_TRUE(h.finish(load));

    // An empty fetch still sets the list time; the next load fetches again.
    EXPECT_EQ(vm.lastUpdated(), h.now());
    EXPECT_TRUE(vm.items().isEmpty());
    h.feed->queueList(loaded(twoIPOs));
    // The clock has not moved, so the list time is zero seconds old. The second call shows that an
    // empty list is fetched again regardless of its age.
    ASSERT_TRUE(h.finish(vm.start(false)));
    EXPECT_EQ(h.feed->listCalls(), 2);
}

// The text is valid JSON, but its one row holds nothing except an id. The saved copy is then
// dropped and the load goes on to fetch without an error.
TEST(IPOViewModelList, UnreadableSavedListCountsAsNone)
{
    IPOViewModelHarness h;
    // The name has to match the one the view model reads. With another name there would be no
    // saved list at all, and the test would pass without trying the unreadable one.
    QFile file(QDir(h.folder.path()).filePath(u"ipos-v3.json"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"savedAt": 800000000, "items": [{"id": 1}]})");
    // The write is buffered, so the file is closed before the view model gets to read it.
    file.close();
    IPOViewModel &vm = h.make();
    h.feed->queueList(loaded(twoIPOs));
    ASSERT_TRUE(h.finish(vm.start(false)));
    EXPECT_EQ(h.feed->listCalls(), 1);
    EXPECT_EQ(idsOf(vm.items()), (QList<qint64>{1, 2}));
}

// The saved list is 10 s old, so the plain start leaves the feed alone, and the one call counted
// later comes from refresh().
TEST(IPOViewModelList, ForcedLoadFetchesAFreshList)
{
    IPOViewModelHarness h;
    h.saveList(twoIPOs, h.now().adding(-10));
    IPOViewModel &vm = h.make();
    ASSERT_TRUE(h.finish(vm.start(false)));
    EXPECT_EQ(h.feed->listCalls(), 0);

    vm.refresh();
    ASSERT_TRUE(h.feed->waitForListCalls(1));
    EXPECT_TRUE(vm.isRefreshingBackground());
    h.feed->answerList(0, loaded(twoIPOs));
    ASSERT_TRUE(h.finish(vm.loadTask()));
    EXPECT_FALSE(vm.isRefreshingBackground());
}

TEST(IPOViewModelList, FetchedListIsSavedWithItsFetchTime)
{
    IPOViewModelHarness h;
    IPOViewModel &vm = h.make();
    h.feed->queueList(loaded(twoIPOs));
    ASSERT_TRUE(h.finish(vm.start(false)));
    // Read only after the load has finished, because the save is part of the load and comes after
    // the list is published.
    const auto saved = h.savedList();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->savedAt, h.now());
    EXPECT_EQ(saved->items, twoIPOs);
}

// The two side feeds follow different rules. When the premium feed failed, the whole group of
// premium fields is taken from the earlier list, absent values included. When the subscription
// feed failed, earlier figures fill only the rows that came without any.
TEST(IPOViewModelList, SideFeedFailuresCarryEarlierFiguresOver)
{
    IPOSubscription earlierSubscription;
    earlierSubscription.total = 3.5;
    IPOSubscription newSubscription;
    newSubscription.total = 12.25;

    // The earlier list: one IPO with figures, one whose premium was absent.
    IPOSummary withFigures = ipo(1, u"Acme Foods"_s);
    withFigures.gmpText = u"₹20"_s;
    withFigures.gmpValue = 20;
    withFigures.gmpPercentText = u"18.2%"_s;
    withFigures.gmpUpdatedOn = u"14-Jun"_s;
    withFigures.estimatedListingText = u"₹130 (18.2%)"_s;
    // This id travels with the premium fields: 901 comes back when that feed failed, and 902 stays
    // when it loaded.
    withFigures.investorGainId = 901;
    withFigures.subscription = earlierSubscription;
    IPOSummary withoutPremium = ipo(2, u"Beta Steel"_s);
    withoutPremium.subscription = earlierSubscription;

    // The new fetch: both again, each with new figures, and one new IPO.
    IPOSummary fetched1 = ipo(1, u"Acme Foods"_s);
    fetched1.gmpText = u"₹25"_s;
    fetched1.gmpValue = 25;
    fetched1.investorGainId = 902;
    fetched1.subscription = newSubscription;
    // This row gets no subscription, unlike fetched1. It is the one that shows whether a missing
    // figure is filled.
    IPOSummary fetched2 = ipo(2, u"Beta Steel"_s);
    fetched2.gmpText = u"₹5"_s;
    fetched2.gmpValue = 5;
    IPOSummary fetchedNew = ipo(3, u"Gamma Power"_s);
    fetchedNew.gmpText = u"₹1"_s;

    struct Case
    {
        const char *name;
        bool gmpLoaded;
        bool subscriptionsLoaded;
        std::optional<QString> note;
    };
    const Case cases[] = {
        {"both loaded", true, true, std::nullopt},
        {"premium failed", false, true, u"GMP feed unavailable · showing earlier figures"_s},
        {"subscriptions failed", true, false, u"Subscription feed unavailable · showing earlier figures"_s},
        {"both failed", false, false, u"GMP and Subscription feed unavailable · showing earlier figures"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IPOViewModelHarness h;
        IPOViewModel &vm = h.make();
        h.feed->queueList(loaded({withFigures, withoutPremium}));
        ASSERT_TRUE(h.finish(vm.start(true)));

        // The rows arrive in the reverse order, 3, 2, 1, so earlier figures can only be matched by
        // id. They hold new premium figures even in the cases marked as failed, which makes a
        // replaced value distinguishable from one left alone.
        h.feed->queueList(loaded({fetchedNew, fetched2, fetched1}, c.gmpLoaded, c.subscriptionsLoaded));
        ASSERT_TRUE(h.finish(vm.start(true)));
        EXPECT_EQ(vm.feedNote(), c.note);
        ASSERT_EQ(idsOf(vm.items()), (QList<qint64>{3, 2, 1})) << "the fetch's order stays";
        const IPOSummary &gamma = vm.items().at(0);
        const IPOSummary &beta = vm.items().at(1);
        const IPOSummary &acme = vm.items().at(2);

        // An IPO new in this fetch passes unchanged.
        EXPECT_EQ(gamma, fetchedNew);
        if (c.gmpLoaded) {
            EXPECT_EQ(acme.gmpText, u"₹25"_s);
            EXPECT_EQ(acme.investorGainId, 902);
            EXPECT_EQ(beta.gmpText, u"₹5"_s);
        } else {
            EXPECT_EQ(acme.gmpText, u"₹20"_s);
            EXPECT_EQ(acme.gmpValue, 20);
            EXPECT_EQ(acme.gmpPercentText, u"18.2%"_s);
            EXPECT_EQ(acme.gmpUpdatedOn, u"14-Jun"_s);
            EXPECT_EQ(acme.estimatedListingText, u"₹130 (18.2%)"_s);
            EXPECT_EQ(acme.investorGainId, 901);
            // Absent earlier values replace what the fetch held.
            EXPECT_EQ(beta.gmpText, std::nullopt);
            EXPECT_EQ(beta.gmpValue, std::nullopt);
        }
        // New subscription figures always win; only missing ones are filled.
        EXPECT_EQ(acme.subscription, newSubscription);
        // With the feed loaded, a missing figure is an answer and stays missing. With it failed,
        // the earlier total of 3.5 is put in.
        EXPECT_EQ(beta.subscription,
                  c.subscriptionsLoaded ? std::nullopt : std::optional<IPOSubscription>(earlierSubscription));
        EXPECT_EQ(h.savedList()->items, vm.items()) << "the list is saved as shown";

        // A later fetch with both feeds clears the note.
        h.feed->queueList(loaded({fetched1}));
        ASSERT_TRUE(h.finish(vm.start(true)));
        EXPECT_EQ(vm.feedNote(), std::nullopt);
    }
}

// Two earlier rows share id 1, with ₹20 and then ₹99. A lookup in which later rows overwrite
// earlier ones would carry over ₹99.
TEST(IPOViewModelList, CarryOverTakesTheFirstRowOfAnIdHeldTwice)
{
    IPOViewModelHarness h;
    IPOSummary first = ipo(1, u"Acme Foods"_s);
    first.gmpText = u"₹20"_s;
    IPOSummary second = ipo(1, u"Acme Foods"_s);
    second.gmpText = u"₹99"_s;
    // At 30 s this list is shown without a fetch, so both rows are in place as the earlier list
    // when the forced load comes.
    h.saveList({first, second}, h.now().adding(-30));
    IPOViewModel &vm = h.make();
    ASSERT_TRUE(h.finish(vm.start(false)));
    // The two flags say that the premium feed failed and the subscription feed loaded, so only
    // premium fields are carried over.
    h.feed->queueList(loaded({ipo(1, u"Acme Foods"_s)}, false, true));
    ASSERT_TRUE(h.finish(vm.start(true)));
    EXPECT_EQ(vm.items().first().gmpText, u"₹20"_s);
}

// The first load already has a failed premium feed and no earlier list to draw on, and still sets
// a note. The failed refresh must not clear it, since the note describes the rows that remain on
// screen.
TEST(IPOViewModelList, FailedRefreshKeepsListTimeAndNote)
{
    IPOViewModelHarness h;
    IPOViewModel &vm = h.make();
    h.feed->queueList(loaded(twoIPOs, false, true));
    ASSERT_TRUE(h.finish(vm.start(false)));
    const auto note = vm.feedNote();
    ASSERT_TRUE(note);
    const auto listTime = vm.lastUpdated();

    // Moves now away from the list time, so a failure that stamped the list would be noticed.
    h.clock->advance(400);
    h.feed->queueListFailure(offlineError());
    vm.refresh();
    ASSERT_TRUE(h.finish(vm.loadTask()));
    EXPECT_EQ(stateOf(vm), shownRefreshFailed);
    EXPECT_EQ(vm.feedNote(), note);
    EXPECT_EQ(vm.lastUpdated(), listTime);
    EXPECT_EQ(idsOf(vm.items()), (QList<qint64>{1, 2}));
}

// The limit is 300 s and counts as stale itself: 299 s leaves the list alone and 300 s reloads. An
// age of -1 sets the clock back by a second, which puts the list time in the future and reloads
// too.
TEST(IPOViewModelList, RefreshIfStale)
{
    struct Case
    {
        const char *name;
        double age;
        bool reloads;
    };
    const Case cases[] = {
        {"fresh", 0, false},
        {"299 s old", 299, false},
        {"300 s old", 300, true},
        {"list time in the future", -1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IPOViewModelHarness h;
        IPOViewModel &vm = h.make();
        h.feed->queueList(loaded(twoIPOs));
        ASSERT_TRUE(h.finish(vm.start(false)));
        h.clock->advance(c.age);
        vm.refreshIfStale();
        // Read without waiting, so a reload has to reach the feed before refreshIfStale() returns.
        EXPECT_EQ(h.feed->listCalls(), c.reloads ? 2 : 1);
        if (c.reloads) {
            // A load running: nothing more starts.
            EXPECT_TRUE(vm.isRefreshingBackground());
            // The list time is as old as before, so only the running load can hold this second
            // call back.
            vm.refreshIfStale();
            EXPECT_EQ(h.feed->listCalls(), 2);
            h.feed->answerList(1, loaded(twoIPOs));
            ASSERT_TRUE(h.finish(vm.loadTask()));
        }
    }
}

// Both replies are held back so that the test can deliver them in either order. Whichever comes
// first, the published list, the flags and the saved copy must come from the second load.
TEST(IPOViewModelList, OnlyTheLatestOfTwoLoadsPublishes)
{
    const QList<IPOSummary> listA{ipo(1, u"Acme Foods"_s)};
    const QList<IPOSummary> listB{ipo(2, u"Beta Steel"_s)};

    for (const bool laterAnswersFirst : {true, false}) {
        SCOPED_TRACE(laterAnswersFirst ? "replies out of order" : "replies in order");
        IPOViewModelHarness h;
        IPOViewModel &vm = h.make();
        const TaskHandle first = vm.start(false);
        ASSERT_TRUE(h.feed->waitForListCalls(1));
        const TaskHandle second = vm.start(false);
        ASSERT_TRUE(h.feed->waitForListCalls(2));
        // Starting again cancels the first load's handle, but its call stays open at the feed and
        // can still be answered.
        EXPECT_TRUE(first.isCancelled());

        if (laterAnswersFirst) {
            h.feed->answerList(1, loaded(listB));
            ASSERT_TRUE(h.finish(second));
            h.feed->answerList(0, loaded(listA));
            // Waiting for the replaced load lets it act on its late reply before the checks below.
            // If it published, id 1 would by then have replaced id 2.
            ASSERT_TRUE(h.finish(first));
        } else {
            h.feed->answerList(0, loaded(listA));
            ASSERT_TRUE(h.finish(first));
            EXPECT_EQ(stateOf(vm), firstFetch) << "the replaced load leaves the flags alone";
            EXPECT_FALSE(h.savedList());
            h.feed->answerList(1, loaded(listB));
            ASSERT_TRUE(h.finish(second));
        }
        EXPECT_EQ(idsOf(vm.items()), QList<qint64>{2});
        EXPECT_EQ(stateOf(vm), shown);
        ASSERT_TRUE(h.savedList());
        EXPECT_EQ(idsOf(h.savedList()->items), QList<qint64>{2});
    }
}

// The replaced load's error must not show as lastError while its successor is still fetching, nor
// switch isLoading off.
TEST(IPOViewModelList, ReplacedLoadFailingChangesNothing)
{
    IPOViewModelHarness h;
    IPOViewModel &vm = h.make();
    const TaskHandle first = vm.start(false);
    ASSERT_TRUE(h.feed->waitForListCalls(1));
    const TaskHandle second = vm.start(false);
    ASSERT_TRUE(h.feed->waitForListCalls(2));
    h.feed->failList(0, offlineError());
    ASSERT_TRUE(h.finish(first));
    EXPECT_EQ(stateOf(vm), firstFetch);
    h.feed->answerList(1, loaded(twoIPOs));
    ASSERT_TRUE(h.finish(second));
    EXPECT_EQ(stateOf(vm), shown);
}

TEST(IPOViewModelList, LoadReplacedDuringItsSaveLeavesTheSpinnerToItsSuccessor)
{
    IPOViewModelHarness h;
    IPOViewModel &vm = h.make();
    h.feed->queueList(loaded(twoIPOs));
    ASSERT_TRUE(h.finish(vm.start(false)));

    // A second refresh starts the moment the first one publishes its list,
    // so the first is saving while the second fetches.
    vm.refresh();
    const TaskHandle first = vm.loadTask();
    ASSERT_TRUE(h.feed->waitForListCalls(2));
    // Single-shot, because refresh() leads to another itemsChanged. A lasting connection would
    // start a new load for every list published.
    QObject::connect(
        &vm, &IPOViewModel::itemsChanged, &vm, [&vm] { vm.refresh(); }, Qt::SingleShotConnection);
    h.feed->answerList(1, loaded({ipo(3, u"Gamma Power"_s)}));
    ASSERT_TRUE(h.feed->waitForListCalls(3));
    // The first load ends here with its successor still open at the feed. If it cleared the
    // background flag on its way out, the indicator would vanish during a running fetch.
    ASSERT_TRUE(h.finish(first));
    EXPECT_EQ(stateOf(vm), refreshing) << "the running fetch keeps its spinner";
    // The list with id 3 was already published when the load was replaced, so it is saved all the
    // same and disk and screen agree.
    EXPECT_EQ(idsOf(h.savedList()->items), QList<qint64>{3});

    h.feed->answerList(2, loaded(twoIPOs));
    ASSERT_TRUE(h.finish(vm.loadTask()));
    EXPECT_EQ(stateOf(vm), shown);
}

TEST(IPOViewModelList, HandleOfALoadThatAlreadyEndedCanBeAwaited)
{
    IPOViewModelHarness h;
    h.bundleIdentifier = u"com.example.orvane.updatetest"_s;
    IPOViewModel &vm = h.make();
    const TaskHandle load = vm.start(false);
    // With this bundle identifier start() has nothing to do, so the handle it returns is finished
    // from the outset.
    EXPECT_TRUE(load.isFinished()) << "nothing to wait for in this copy";
    EXPECT_TRUE(h.finish(load));
    EXPECT_TRUE(h.finish(load)) << "and again";
}

// A stale saved list and a launch option are both set up, so a load that ran after all would show
// in the items, the call count or the launch reads.
TEST(IPOViewModelList, UpdateTestCopyLoadsNothing)
{
    IPOViewModelHarness h;
    h.bundleIdentifier = u"com.example.orvane.updatetest"_s;
    h.launchIPO = 1;
    h.saveList(twoIPOs, h.now().adding(-1000));
    IPOViewModel &vm = h.make();
    QSignalSpy itemsSpy(&vm, &IPOViewModel::itemsChanged);
    QSignalSpy loadingSpy(&vm, &IPOViewModel::isLoadingChanged);

    ASSERT_TRUE(h.finish(vm.start(false)));
    ASSERT_TRUE(h.finish(vm.start(true)));
    vm.refresh();
    // refresh() started nothing, and loadTask() must still give a handle that can be awaited.
    ASSERT_TRUE(h.finish(vm.loadTask()));
    vm.refreshIfStale();

    EXPECT_EQ(h.feed->listCalls(), 0);
    EXPECT_EQ(h.launchReads, 0);
    EXPECT_EQ(itemsSpy.count(), 0);
    EXPECT_EQ(loadingSpy.count(), 0);
    EXPECT_EQ(stateOf(vm), notLoaded);
    EXPECT_FALSE(vm.selectedID());
}

// The option is read once, after the first list arrives, and is then spent whatever it held. Only
// an id found in that list selects, so 0, -1 and 77 leave the selection empty.
TEST(IPOViewModelList, LaunchSelection)
{
    struct Case
    {
        const char *name;
        qint64 option;
        std::optional<qint64> selected;
    };
    const Case cases[] = {
        {"a listed IPO", 2, 2},
        {"zero", 0, std::nullopt},
        {"negative", -1, std::nullopt},
        {"an IPO not in the list", 77, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IPOViewModelHarness h;
        h.launchIPO = c.option;
        IPOViewModel &vm = h.make();
        // Needed only when id 2 gets selected, which starts a detail load. In the other cases it
        // stays unused.
        h.feed->queueDetail(ipoDetail(2, u"Beta Steel"_s));
        h.feed->queueList(loaded(twoIPOs));
        ASSERT_TRUE(h.finish(vm.start(false)));
        EXPECT_EQ(vm.selectedID(), c.selected);
        EXPECT_EQ(h.launchReads, 1);

        // Used up: later lists never select, not even one that holds the id.
        vm.clearSelection();
        // Now 77 is listed as well, so the last case would select it if the option were looked at
        // again.
        h.feed->queueList(loaded({ipo(2, u"Beta Steel"_s), ipo(77, u"Late Listing"_s)}));
        ASSERT_TRUE(h.finish(vm.start(true)));
        EXPECT_FALSE(vm.selectedID());
        EXPECT_EQ(h.launchReads, 1);
    }
}

TEST(IPOViewModelList, LaunchSelectionWaitsForAListAndYieldsToTheUser)
{
    {
        SCOPED_TRACE("a first load that leaves no list");
        IPOViewModelHarness h;
        h.launchIPO = 1;
        IPOViewModel &vm = h.make();
        h.feed->queueListFailure(offlineError());
        ASSERT_TRUE(h.finish(vm.start(false)));
        // A load that leaves no list does not use the option up, so the next load can still act on
        // it.
        EXPECT_EQ(h.launchReads, 0);
        h.feed->queueDetail(ipoDetail(1, u"Acme Foods"_s));
        h.feed->queueList(loaded(twoIPOs));
        ASSERT_TRUE(h.finish(vm.start(false)));
        EXPECT_EQ(vm.selectedID(), 1);
        // Selecting starts a detail load of its own, which has to end before selectedDetail()
        // holds a value.
        ASSERT_TRUE(h.finish(vm.detailTask()));
        EXPECT_EQ(vm.selectedDetail()->id, 1);
    }
    {
        SCOPED_TRACE("the user selected first");
        IPOViewModelHarness h;
        h.launchIPO = 1;
        IPOViewModel &vm = h.make();
        const TaskHandle load = vm.start(false);
        ASSERT_TRUE(h.feed->waitForListCalls(1));
        // The user picks 2 while the option says 1, so the final selection tells which of them
        // won.
        vm.selectIPO(2);
        h.feed->answerList(0, loaded(twoIPOs));
        ASSERT_TRUE(h.finish(load));
        EXPECT_EQ(vm.selectedID(), 2);
        // With a selection already made, the option is not even read.
        EXPECT_EQ(h.launchReads, 0);
    }
    {
        SCOPED_TRACE("a fresh saved list");
        IPOViewModelHarness h;
        h.launchIPO = 2;
        h.saveDetail(ipoDetail(2, u"Beta Steel"_s), h.now().adding(-5));
        h.saveList(twoIPOs, h.now().adding(-5));
        IPOViewModel &vm = h.make();
        ASSERT_TRUE(h.finish(vm.start(false)));
        EXPECT_EQ(vm.selectedID(), 2);
        EXPECT_EQ(h.feed->listCalls(), 0);
    }
}

// After the reset the reference vm dangles, so the rest of the test works through the harness and
// the handle alone.
TEST(IPOViewModelList, ViewModelGoneDuringALoad)
{
    IPOViewModelHarness h;
    IPOViewModel &vm = h.make();
    const TaskHandle load = vm.start(false);
    ASSERT_TRUE(h.feed->waitForListCalls(1));
    h.vm.reset();
    h.feed->answerList(0, loaded(twoIPOs));
    // The handle can still be awaited, so a load ends properly even without its view model.
    EXPECT_TRUE(h.finish(load));
    EXPECT_FALSE(h.savedList()) << "a load whose view model is gone saves nothing";
}

TEST(IPOViewModelList, ShowingTheTabLoadsOnlyAnEmptyListNotUnderWay)
{
    IPOViewModelHarness h;
    IPOViewModel &vm = h.make();
    vm.startIfEmpty();
    ASSERT_TRUE(h.feed->waitForListCalls(1)) << "nothing shown: a load";
    const TaskHandle running = vm.loadTask();
    vm.startIfEmpty();
    // Equal handles mean the same load. A new one would have replaced and cancelled the fetch
    // under way.
    EXPECT_EQ(vm.loadTask(), running) << "the load under way goes on";
    h.feed->answerList(0, loaded({ipo(1, u"Acme Foods"_s)}));
    ASSERT_TRUE(h.finish(running));
    vm.startIfEmpty();
    // loadTask() goes on giving the handle of the last load after it has ended, which is why an
    // equal handle here shows that nothing new began.
    EXPECT_EQ(vm.loadTask(), running) << "a list shown: nothing";
    EXPECT_EQ(h.feed->listCalls(), 1);
}
