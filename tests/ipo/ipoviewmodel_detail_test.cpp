// Selecting an IPO and loading its detail: saved copy first, freshness,
// fetch, failures, superseded loads and the reload chained behind refresh().

#include "records/dataserviceerror.h"
#include "support/ipoviewmodelharness.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The published detail state, as one value to compare.
struct DetailState
{
    std::optional<qint64> selectedID;
    std::optional<QString> shownName; // the name of selectedDetail
    bool isLoadingDetail = false;
    std::optional<QString> detailError;
    // Empty after a fetch and also while a fresh saved copy is shown. The tests expect a time here
    // only when a fetch failed and an older saved copy stays on screen.
    std::optional<Date> detailSavedAt;

    // Compares every field, so each expected state also checks what a test is not mainly about,
    // such as a stray error text or a spinner left on.
    friend bool operator==(const DetailState &, const DetailState &) = default;
    // GoogleTest prints both states through this when a comparison fails. An empty optional prints
    // as "-", so a missing name and a name that is "-" look the same in the output.
    friend std::ostream &operator<<(std::ostream &out, const DetailState &s)
    {
        out << "{selected " << (s.selectedID ? QString::number(*s.selectedID).toStdString() : "-") << ", shown '"
            << s.shownName.value_or(u"-"_s).toStdString() << "', loading " << s.isLoadingDetail << ", error '"
            << s.detailError.value_or(u"-"_s).toStdString() << "', savedAt ";
        if (s.detailSavedAt)
            out << s.detailSavedAt->seconds;
        else
            out << "-";
        return out << "}";
    }
};

// Copies the name out of the shown detail, so the result stays as it was when the view model moves
// on. That lets a test take a state before an act and compare with it afterwards.
DetailState stateOf(const IPOViewModel &vm)
{
    const auto &shown = vm.selectedDetail();
    return DetailState{vm.selectedID(), shown ? std::optional<QString>(shown->name) : std::nullopt,
                       vm.isLoadingDetail(), vm.detailError(), vm.detailSavedAt()};
}

const DetailState nothingSelected{};

// The list every test starts from: two IPOs, fetched.
IPOViewModel &listed(IPOViewModelHarness &h)
{
    IPOViewModel &vm = h.make();
    h.feed->queueList(loaded({ipo(1, u"Acme Foods"_s), ipo(2, u"Beta Steel"_s)}));
    // EXPECT and not ASSERT, because the fatal macros return without a value and cannot be used in
    // a function that returns one.
    EXPECT_TRUE(h.finish(vm.start(false)));
    return vm;
}

// The tests tell a saved copy from a fetched one by its name alone, so the two get different names
// wherever both can appear under one id.
IPODetail renamed(qint64 id, const QString &name)
{
    return ipoDetail(id, name);
}

} // namespace

TEST(IPOViewModelDetail, SavedCopyYoungerThanTwoMinutesIsNotFetched)
{
    struct Case
    {
        const char *name;
        double age;
        bool fetches;
    };
    // The limit itself counts as old: 119.9 s is shown without a fetch, 120 s is fetched. A time
    // in the future gives a negative age, which a plain "less than 120" test would take for fresh,
    // so it has its own case.
    const Case cases[] = {
        {"60 s old", 60, false},       {"119.9 s old", 119.9, false},      {"120 s old", 120, true},
        {"10 minutes old", 600, true}, {"saved in the future", -30, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IPOViewModelHarness h;
        IPOViewModel &vm = listed(h);
        // An age of 60 saves the copy at now minus 60 s; the age of -30 saves it at now plus 30 s.
        const Date savedAt = h.now().adding(-c.age);
        h.saveDetail(renamed(1, u"Saved Acme"_s), savedAt);

        vm.selectIPO(1);
        if (!c.fetches) {
            ASSERT_TRUE(h.finish(vm.detailTask()));
            // Counted after the task has ended, so a fetch started late in the load would be seen
            // too.
            EXPECT_EQ(h.feed->detailCalls(), 0);
            EXPECT_EQ(stateOf(vm), (DetailState{1, u"Saved Acme"_s, false, std::nullopt, std::nullopt}));
            continue;
        }
        // Loading over the saved copy.
        ASSERT_TRUE(h.feed->waitForDetailCalls(1));
        // The fetch is still unanswered here, which holds the load at its middle state: the old
        // name on screen with the spinner on.
        EXPECT_EQ(stateOf(vm), (DetailState{1, u"Saved Acme"_s, true, std::nullopt, std::nullopt}));
        h.feed->answerDetail(0, renamed(1, u"Fetched Acme"_s));
        ASSERT_TRUE(h.finish(vm.detailTask()));
        EXPECT_EQ(stateOf(vm), (DetailState{1, u"Fetched Acme"_s, false, std::nullopt, std::nullopt}));
        const auto saved = h.savedDetail(1);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->detail.name, u"Fetched Acme"_s);
        // The clock has not moved during the test, so the file must carry the time of the fetch
        // and no longer the time of the copy it replaced.
        EXPECT_EQ(saved->savedAt, h.now());
    }
}

TEST(IPOViewModelDetail, FailedFetchOverASavedCopyKeepsItWithItsTime)
{
    IPOViewModelHarness h;
    IPOViewModel &vm = listed(h);
    const Date savedAt = h.now().adding(-600);
    h.saveDetail(renamed(1, u"Saved Acme"_s), savedAt);
    h.feed->queueDetailFailure(offlineError());
    vm.selectIPO(1);
    ASSERT_TRUE(h.finish(vm.detailTask()));
    // With a copy to show, the failure gives no error text. It shows only as the time of the copy,
    // 600 s before now.
    EXPECT_EQ(stateOf(vm), (DetailState{1, u"Saved Acme"_s, false, std::nullopt, savedAt}));

    // A later success clears the time label.
    h.feed->queueDetail(renamed(1, u"Fetched Acme"_s));
    vm.selectIPO(1);
    ASSERT_TRUE(h.finish(vm.detailTask()));
    EXPECT_EQ(stateOf(vm), (DetailState{1, u"Fetched Acme"_s, false, std::nullopt, std::nullopt}));
}

TEST(IPOViewModelDetail, NothingSavedAndNoConnection)
{
    IPOViewModelHarness h;
    IPOViewModel &vm = listed(h);
    vm.selectIPO(2);
    ASSERT_TRUE(h.feed->waitForDetailCalls(1));
    EXPECT_EQ(stateOf(vm), (DetailState{2, std::nullopt, true, std::nullopt, std::nullopt}));
    h.feed->failDetail(0, offlineError());
    ASSERT_TRUE(h.finish(vm.detailTask()));
    // With no copy to fall back on, the same failure does become an error text, and there is no
    // time to show.
    EXPECT_EQ(stateOf(vm), (DetailState{2, std::nullopt, false, u"No internet connection."_s, std::nullopt}));
    EXPECT_FALSE(h.hasDetailFile(2));
}

TEST(IPOViewModelDetail, FetchIsGivenTheListRow)
{
    IPOViewModelHarness h;
    IPOViewModel &vm = listed(h);
    // Queued replies are used in the order of the calls, so this one goes to the selection of 2
    // and the next to the selection of 9.
    h.feed->queueDetail(renamed(2, u"Beta Steel"_s));
    h.feed->queueDetail(renamed(9, u"Unlisted"_s));
    vm.selectIPO(2);
    ASSERT_TRUE(h.finish(vm.detailTask()));
    vm.selectIPO(9);
    ASSERT_TRUE(h.finish(vm.detailTask()));
    ASSERT_EQ(h.feed->detailCalls(), 2);
    EXPECT_EQ(h.feed->detailCall(0).id, 2);
    ASSERT_TRUE(h.feed->detailCall(0).item);
    EXPECT_EQ(h.feed->detailCall(0).item->name, u"Beta Steel"_s);
    EXPECT_EQ(h.feed->detailCall(1).id, 9);
    // The fetch for 9 goes out by its id alone, since the list holds only 1 and 2 and has no row
    // to pass along.
    EXPECT_FALSE(h.feed->detailCall(1).item);
    EXPECT_FALSE(vm.selectedSummary()) << "an IPO outside the list has no row";
}

TEST(IPOViewModelDetail, SelectingTheShownIPOAgainFetchesItAgain)
{
    IPOViewModelHarness h;
    IPOViewModel &vm = listed(h);
    h.feed->queueDetail(renamed(1, u"Acme Foods"_s));
    vm.selectIPO(1);
    ASSERT_TRUE(h.finish(vm.detailTask()));
    const DetailState shown = stateOf(vm);
    // Attached after the first load, so it counts only what the reload does to the page.
    QSignalSpy detailSpy(&vm, &IPOViewModel::selectedDetailChanged);

    // The copy saved by the first fetch is now 5 s old, far below two minutes. The second fetch
    // therefore comes from selecting the shown IPO again and not from the age of its copy.
    h.clock->advance(5);
    vm.selectIPO(1);
    ASSERT_TRUE(h.feed->waitForDetailCalls(2));
    EXPECT_EQ(stateOf(vm), (DetailState{1, u"Acme Foods"_s, true, std::nullopt, std::nullopt}))
        << "the page stays on screen while it is fetched again";
    h.feed->failDetail(1, offlineError());
    ASSERT_TRUE(h.finish(vm.detailTask()));
    EXPECT_EQ(stateOf(vm), shown) << "a failed reload of a shown page changes nothing visible";
    EXPECT_EQ(detailSpy.count(), 0);
}

TEST(IPOViewModelDetail, LateReplyOfAnEarlierSelectionIsDropped)
{
    IPOViewModelHarness h;
    IPOViewModel &vm = listed(h);
    vm.selectIPO(1);
    ASSERT_TRUE(h.feed->waitForDetailCalls(1));
    // Kept before the next selection puts its own task in detailTask(); without this handle the
    // test could not wait for the first load to end.
    const TaskHandle first = vm.detailTask();
    vm.selectIPO(2);
    ASSERT_TRUE(h.feed->waitForDetailCalls(2));

    h.feed->answerDetail(0, renamed(1, u"Acme Foods"_s));
    ASSERT_TRUE(h.finish(first));
    EXPECT_EQ(stateOf(vm), (DetailState{2, std::nullopt, true, std::nullopt, std::nullopt}))
        << "B's load keeps its spinner";
    EXPECT_FALSE(h.hasDetailFile(1)) << "A's reply is not saved";

    h.feed->answerDetail(1, renamed(2, u"Beta Steel"_s));
    ASSERT_TRUE(h.finish(vm.detailTask()));
    EXPECT_EQ(stateOf(vm), (DetailState{2, u"Beta Steel"_s, false, std::nullopt, std::nullopt}));
}

TEST(IPOViewModelDetail, LateFailureOfAnEarlierSelectionIsDropped)
{
    IPOViewModelHarness h;
    IPOViewModel &vm = listed(h);
    vm.selectIPO(1);
    ASSERT_TRUE(h.feed->waitForDetailCalls(1));
    const TaskHandle first = vm.detailTask();
    // Call 0 is already open and stays open, so this reply goes to the selection of 2 that
    // follows.
    h.feed->queueDetail(renamed(2, u"Beta Steel"_s));
    vm.selectIPO(2);
    ASSERT_TRUE(h.finish(vm.detailTask()));
    // The failure comes when 2 is fully shown. If the old load still wrote its result, an error
    // text or a saved time would appear on the page of 2.
    h.feed->failDetail(0, offlineError());
    ASSERT_TRUE(h.finish(first));
    EXPECT_EQ(stateOf(vm), (DetailState{2, u"Beta Steel"_s, false, std::nullopt, std::nullopt}));
}

TEST(IPOViewModelDetail, SelectingAnotherIPOEmptiesTheDetailFirst)
{
    IPOViewModelHarness h;
    IPOViewModel &vm = listed(h);
    h.feed->queueDetail(renamed(1, u"Acme Foods"_s));
    vm.selectIPO(1);
    ASSERT_TRUE(h.finish(vm.detailTask()));
    // At 10 s old this copy is fresh and no fetch follows, so the page should change exactly
    // twice: once to empty and once to the copy.
    h.saveDetail(renamed(2, u"Saved Beta"_s), h.now().adding(-10));

    QStringList shown;
    QObject::connect(&vm, &IPOViewModel::selectedDetailChanged, &vm,
                     [&] { shown << (vm.selectedDetail() ? vm.selectedDetail()->name : u"nothing"_s); });
    vm.selectIPO(2);
    ASSERT_TRUE(h.finish(vm.detailTask()));
    EXPECT_EQ(shown, (QStringList{u"nothing"_s, u"Saved Beta"_s})) << "emptied before the saved copy shows";
    EXPECT_EQ(stateOf(vm), (DetailState{2, u"Saved Beta"_s, false, std::nullopt, std::nullopt}));
}

TEST(IPOViewModelDetail, ClearSelection)
{
    {
        SCOPED_TRACE("during the fetch");
        IPOViewModelHarness h;
        IPOViewModel &vm = listed(h);
        // Old enough that selecting it starts a fetch, which is the moment this case needs. The
        // copy also shows later whether the dropped reply was written over it.
        h.saveDetail(renamed(1, u"Saved Acme"_s), h.now().adding(-600));
        vm.selectIPO(1);
        ASSERT_TRUE(h.feed->waitForDetailCalls(1));
        const TaskHandle load = vm.detailTask();
        vm.clearSelection();
        EXPECT_EQ(stateOf(vm), nothingSelected);
        // Cancelling does not answer the open call, so the reply is still given below to see that
        // the ending task leaves both the state and the file alone.
        EXPECT_TRUE(load.isCancelled());
        h.feed->answerDetail(0, renamed(1, u"Fetched Acme"_s));
        ASSERT_TRUE(h.finish(load));
        EXPECT_EQ(stateOf(vm), nothingSelected);
        EXPECT_EQ(h.savedDetail(1)->detail.name, u"Saved Acme"_s) << "the dropped reply is not saved";
    }
    {
        SCOPED_TRACE("while the saved copy is read");
        IPOViewModelHarness h;
        IPOViewModel &vm = listed(h);
        // The page of 2 has to be on screen first: taking it down is what sends the change signal
        // that the clearing below hangs on.
        h.feed->queueDetail(renamed(2, u"Beta Steel"_s));
        vm.selectIPO(2);
        ASSERT_TRUE(h.finish(vm.detailTask()));
        h.saveDetail(renamed(1, u"Saved Acme"_s), h.now().adding(-600));

        // Cleared the moment the page of 2 is taken down, as the read of
        // 1's saved copy is about to start.
        QObject::connect(
            &vm, &IPOViewModel::selectedDetailChanged, &vm, [&vm] { vm.clearSelection(); }, Qt::SingleShotConnection);
        QSignalSpy loadingSpy(&vm, &IPOViewModel::isLoadingDetailChanged);
        vm.selectIPO(1);
        const TaskHandle load = vm.detailTask();
        ASSERT_TRUE(h.finish(load));
        EXPECT_EQ(stateOf(vm), nothingSelected);
        // The one call is the first fetch of 2. The copy of 1 is 600 s old, so a load that went on
        // after its read would have made a second call.
        EXPECT_EQ(h.feed->detailCalls(), 1) << "no fetch after the read";
        // The spy starts after the load of 2 has ended, so zero means the spinner was not switched
        // on even for a moment, which the final state alone could not show.
        EXPECT_EQ(loadingSpy.count(), 0);
    }
}

TEST(IPOViewModelDetail, SelectedSummaryFollowsTheList)
{
    IPOViewModelHarness h;
    IPOViewModel &vm = listed(h);
    h.feed->queueDetail(renamed(2, u"Beta Steel"_s));
    vm.selectIPO(2);
    ASSERT_TRUE(h.finish(vm.detailTask()));
    ASSERT_TRUE(vm.selectedSummary());
    EXPECT_EQ(vm.selectedSummary()->name, u"Beta Steel"_s);

    QSignalSpy summarySpy(&vm, &IPOViewModel::selectedSummaryChanged);
    h.feed->queueList(loaded({ipo(1, u"Acme Foods"_s)}));
    ASSERT_TRUE(h.finish(vm.start(true)));
    EXPECT_FALSE(vm.selectedSummary());
    // At least one, since the summary may be announced more than once during a list load and only
    // the news of the change matters here.
    EXPECT_GE(summarySpy.count(), 1);
    EXPECT_EQ(stateOf(vm), (DetailState{2, u"Beta Steel"_s, false, std::nullopt, std::nullopt}))
        << "the page stays after its row left the list";
}

TEST(IPOViewModelDetail, RefreshReloadsTheShownDetailAfterTheList)
{
    for (const bool listFails : {false, true}) {
        SCOPED_TRACE(listFails ? "list load fails" : "list load succeeds");
        IPOViewModelHarness h;
        IPOViewModel &vm = listed(h);
        // At 5 s old the copy needs no fetch when it is selected, so the first detail call of this
        // test can only come from refresh().
        h.saveDetail(renamed(1, u"Saved Acme"_s), h.now().adding(-5));
        vm.selectIPO(1);
        ASSERT_TRUE(h.finish(vm.detailTask()));
        ASSERT_EQ(h.feed->detailCalls(), 0) << "the saved copy is fresh";

        vm.refresh();
        // The first list call was made in listed(), so refresh() makes the second, which is
        // answered below under index 1.
        ASSERT_TRUE(h.feed->waitForListCalls(2));
        EXPECT_EQ(h.feed->detailCalls(), 0) << "the detail waits for the list";
        if (listFails)
            h.feed->failList(1, offlineError());
        else
            h.feed->answerList(1, loaded({ipo(1, u"Acme Foods"_s)}));
        // Both branches must arrive here: a failed list load does not stop the reload of the
        // detail.
        ASSERT_TRUE(h.feed->waitForDetailCalls(1)) << "reloaded with force, fresh copy or not";
        EXPECT_EQ(stateOf(vm), (DetailState{1, u"Saved Acme"_s, true, std::nullopt, std::nullopt}));
        h.feed->answerDetail(0, renamed(1, u"Fetched Acme"_s));
        ASSERT_TRUE(h.finish(vm.detailTask()));
        EXPECT_EQ(stateOf(vm), (DetailState{1, u"Fetched Acme"_s, false, std::nullopt, std::nullopt}));
    }
}

TEST(IPOViewModelDetail, ChainedReloadIsCancelledByANewSelection)
{
    IPOViewModelHarness h;
    IPOViewModel &vm = listed(h);
    h.feed->queueDetail(renamed(1, u"Acme Foods"_s));
    vm.selectIPO(1);
    ASSERT_TRUE(h.finish(vm.detailTask()));

    vm.refresh();
    // The chained task exists as soon as refresh() returns, before the list has answered, so a
    // selection made during the wait has something to cancel.
    const TaskHandle chained = vm.detailTask();
    ASSERT_TRUE(h.feed->waitForListCalls(2));
    // Saved at the present moment, so selecting 2 needs no fetch and a further detail call could
    // only be the reload of 1.
    h.saveDetail(renamed(2, u"Saved Beta"_s), h.now());
    vm.selectIPO(2);
    EXPECT_TRUE(chained.isCancelled());
    // Answered only after the cancelling, so the chained task gets its list and must still end
    // without fetching.
    h.feed->answerList(1, loaded({ipo(1, u"Acme Foods"_s), ipo(2, u"Beta Steel"_s)}));
    ASSERT_TRUE(h.finish(chained));
    ASSERT_TRUE(h.finish(vm.detailTask()));
    EXPECT_EQ(h.feed->detailCalls(), 1) << "no reload of the IPO left behind";
    EXPECT_EQ(stateOf(vm), (DetailState{2, u"Saved Beta"_s, false, std::nullopt, std::nullopt}));
}

TEST(IPOViewModelDetail, RefreshWithNothingSelectedLoadsOnlyTheList)
{
    IPOViewModelHarness h;
    IPOViewModel &vm = listed(h);
    h.feed->queueList(loaded({ipo(1, u"Acme Foods"_s)}));
    vm.refresh();
    ASSERT_TRUE(h.finish(vm.loadTask()));
    // The handle is not valid because no detail task was ever started, neither by listed() nor by
    // refresh().
    EXPECT_FALSE(vm.detailTask().isValid());
    EXPECT_EQ(h.feed->detailCalls(), 0);
}

TEST(IPOViewModelDetail, ReloadStartedDuringASaveKeepsItsSpinner)
{
    IPOViewModelHarness h;
    IPOViewModel &vm = listed(h);
    vm.selectIPO(1);
    ASSERT_TRUE(h.feed->waitForDetailCalls(1));
    const TaskHandle first = vm.detailTask();

    // The same IPO is selected again the moment its first reply is shown,
    // so the first load is saving while the second one fetches.
    QObject::connect(
        &vm, &IPOViewModel::selectedDetailChanged, &vm, [&vm] { vm.selectIPO(1); }, Qt::SingleShotConnection);
    // The connection fires once only. Otherwise the second reply, which changes the page again,
    // would select 1 again and start a third fetch.
    h.feed->answerDetail(0, renamed(1, u"Acme Foods"_s));
    ASSERT_TRUE(h.feed->waitForDetailCalls(2));
    ASSERT_TRUE(h.finish(first));
    // The first load ends here while the second is still open. It must not switch off the loading
    // flag, which now belongs to the newer load, although both are for the same id.
    EXPECT_TRUE(vm.isLoadingDetail()) << "the running fetch keeps its spinner";
    // The first reply is still saved, unlike the reply of a load left behind for another IPO.
    EXPECT_EQ(h.savedDetail(1)->detail.name, u"Acme Foods"_s);

    h.feed->answerDetail(1, renamed(1, u"Acme Foods, again"_s));
    ASSERT_TRUE(h.finish(vm.detailTask()));
    EXPECT_EQ(stateOf(vm), (DetailState{1, u"Acme Foods, again"_s, false, std::nullopt, std::nullopt}));
}

TEST(IPOViewModelDetail, ReplyNamingAnotherIdIsKeptUnderTheRequestedOne)
{
    IPOViewModelHarness h;
    IPOViewModel &vm = listed(h);
    h.feed->queueDetail(renamed(999, u"Acme Foods"_s));
    vm.selectIPO(1);
    ASSERT_TRUE(h.finish(vm.detailTask()));
    ASSERT_TRUE(vm.selectedDetail());
    // The requested id replaces the 999 of the reply. If 999 stayed, the shown detail would not
    // match the selected id, and the file would lie where a later selection of 1 does not look.
    EXPECT_EQ(vm.selectedDetail()->id, 1);
    EXPECT_TRUE(h.hasDetailFile(1));
    EXPECT_FALSE(h.hasDetailFile(999));
    EXPECT_EQ(h.savedDetail(1)->detail.id, 1);

    // Selecting it again finds it shown and does not empty the page.
    h.clock->advance(1);
    vm.selectIPO(1);
    // Looked at straight after the call and before any reply, when a page taken for another IPO
    // would already have been emptied.
    EXPECT_TRUE(vm.selectedDetail());
    ASSERT_TRUE(h.feed->waitForDetailCalls(2));
    h.feed->answerDetail(1, renamed(1, u"Acme Foods"_s));
    ASSERT_TRUE(h.finish(vm.detailTask()));
}

TEST(IPOViewModelDetail, ErrorTextOfAnIPOWithoutDetails)
{
    IPOViewModelHarness h;
    IPOViewModel &vm = listed(h);
    // The text of this error reaches detailError() unchanged, while a lost connection gets a fixed
    // sentence of its own.
    h.feed->queueDetailFailure(std::make_exception_ptr(DataServiceError::message(u"No details for this IPO yet"_s)));
    vm.selectIPO(2);
    ASSERT_TRUE(h.finish(vm.detailTask()));
    EXPECT_EQ(vm.detailError(), u"No details for this IPO yet"_s);
}

TEST(IPOViewModelDetail, QmlSeesTheSelectionAndTimesAsTexts)
{
    IPOViewModelHarness h;
    IPOViewModel &vm = listed(h);
    // An empty selection reads as null and not as 0, so QML can tell it from an id.
    EXPECT_TRUE(vm.property("selectedID").isNull());
    EXPECT_EQ(vm.property("lastUpdatedText").toString(), u"10:30 am"_s);
    // Records and raw moments stay on the C++ side.
    for (const char *name : {"selectedDetail", "selectedSummary", "detailSavedAt", "lastUpdated"})
        EXPECT_EQ(vm.metaObject()->indexOfProperty(name), -1) << name;

    h.feed->queueDetailFailure(offlineError());
    // Called by name through the meta-object, the way QML reaches it. If the method could not be
    // invoked like this, selectedID would stay null and read as 0 below.
    QMetaObject::invokeMethod(&vm, "selectIPO", Q_ARG(qint64, 2), Q_ARG(bool, false));
    ASSERT_TRUE(h.finish(vm.detailTask()));
    EXPECT_EQ(vm.property("selectedID").toLongLong(), 2);
    EXPECT_EQ(vm.property("detailError").toString(), u"No internet connection."_s);
}
