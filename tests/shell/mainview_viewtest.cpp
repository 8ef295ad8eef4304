/*
 * Drives the main window and its controller through a seeded world: which page opens, how tabs
 * switch, when refreshes run, and how the load alert, the reload key, the day sheet and the update
 * note behave. The view tests load the window over the world's controller, then click or type and
 * compare what is on screen with the state of the view models. The timing tests use the controller
 * without a window and replace its refresh calls with recorders. Replies of the IPO feed are
 * scripted, so a test queues one before the step that asks for a list, and waits for the load
 * tasks it started before it ends.
 */
#include "ipo/ipoviewmodel.h"
#include "results/calendarviewmodel.h"
#include "shell/appcontroller.h"
#include "shell/shellmodule.h"

#include "support/appworld.h"
#include "support/ipoviewmodelharness.h"
#include "support/qtprinters.h"
#include "support/viewharness.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The window loaded over a world's controller. Declare the world first: it is then destroyed last,
// and the controller outlives the view bound to it.
struct MainView
{
    // A world makes its controller once, so opensResults has no effect if the test already called
    // makeController.
    explicit MainView(AppWorld &world, bool opensResults = false)
        : view(ShellModule::prepare)
    {
        AppController &app = world.makeController(opensResults);
        // Kept as a flag because a constructor cannot use ASSERT_TRUE. Each test asserts it before
        // it touches the view.
        loaded =
            view.load(QString::fromLatin1(ShellModule::mainViewUrl), {{u"controller"_s, QVariant::fromValue(&app)}})
            && view.waitForLoader(u"tabPage"_s);
    }
    // Asks for visible items, so a page that exists but is hidden does not count as shown.
    bool shows(const char *page) const
    {
        return !view.visibleItems(QString::fromLatin1(page)).isEmpty();
    }

    ViewHarness view;
    bool loaded = false;
};

// What one value of the launch option leads to: the object name of the page shown, that of the
// page that must not exist, and the address the loader must have as its source.
struct OpeningCase
{
    const char *name;
    bool opensResults;
    const char *page;
    const char *hidden;
    const char *url; // the page the program loads ahead
    friend void PrintTo(const OpeningCase &c, std::ostream *os)
    {
        *os << c.name;
    }
};

class OpeningTab : public ::testing::TestWithParam<OpeningCase>
{
};

TEST_P(OpeningTab, FollowsTheLaunchOption)
{
    AppWorld world;
    MainView main(world, GetParam().opensResults);
    ASSERT_TRUE(main.loaded) << main.view.warnings().join(u'\n').toStdString();
    EXPECT_TRUE(main.shows(GetParam().page));
    // The hidden tab's page is not kept at all.
    EXPECT_TRUE(main.view.findAll(QString::fromLatin1(GetParam().hidden)).isEmpty());
    // The page shown is the one the program starts loading before the window.
    EXPECT_EQ(main.view.find(u"tabPage"_s)->property("source").toUrl(), QUrl(QString::fromLatin1(GetParam().url)));
}

INSTANTIATE_TEST_SUITE_P(
    Launch, OpeningTab,
    ::testing::Values(OpeningCase{"Default", false, "ipoTab", "resultsPage", ShellModule::ipoPageUrl},
                      OpeningCase{"ResultsOption", true, "resultsPage", "ipoTab", ShellModule::resultsPageUrl}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MainViewTabs, ClickingATabShowsItsPage)
{
    AppWorld world;
    MainView main(world);
    ASSERT_TRUE(main.loaded);
    // Clicking only starts the switch. The loader has to finish before items of the new page can
    // be looked up.
    main.view.click(main.view.find(u"tab_Results"_s));
    ASSERT_TRUE(main.view.waitForLoader(u"tabPage"_s));
    EXPECT_TRUE(main.shows("resultsPage"));
    EXPECT_EQ(world.controller()->tabText(), u"Results"_s);
    // Queued before the click, because showing the IPOs tab with an empty list asks the feed for
    // one.
    world.ipoFeed->queueList(loaded({}));
    main.view.click(main.view.find(u"tab_IPOs"_s));
    ASSERT_TRUE(main.view.waitForLoader(u"tabPage"_s));
    EXPECT_TRUE(main.shows("ipoTab"));
    ASSERT_TRUE(AppWorld::finish(world.ipo().loadTask()));
}

// The page the window opens with readies its first uses after the first
// frame; the other tab's page readies its own once a switch shows it.
TEST(MainViewTabs, APageShownByASwitchReadiesItsFirstUses)
{
    AppWorld world;
    MainView main(world);
    ASSERT_TRUE(main.loaded);
    // Called while the IPOs page is the one in the loader, so the Results page is not there yet
    // and has to ready itself after the switch.
    ShellModule::readyFirstUses(main.view.window(), main.view.find(u"tabPage"_s), main.view.engine());
    main.view.click(main.view.find(u"tab_Results"_s));
    ASSERT_TRUE(main.view.waitForLoader(u"tabPage"_s));
    // The month grid's leaving cells are what the Results page readies.
    QObject *leaving = main.view.find(u"leavingDayCells"_s);
    ASSERT_NE(leaving, nullptr);
    // Requests a new frame, so that work waiting for one gets its turn.
    main.view.window()->update();
    EXPECT_TRUE(ViewHarness::waitUntil([&] { return leaving->property("cellCount").toInt() == 42; }));
    // The cells are made while their item stays invisible, so readying them changes nothing on
    // screen.
    EXPECT_FALSE(leaving->property("visible").toBool());
    EXPECT_TRUE(main.shows("resultsPage"));
}

} // namespace

namespace {

// Replaces the controller's three refresh calls with ones that append a word to a list, so that
// both the order and the number of runs can be compared. The recorders point into the fixture,
// which outlives the controller because each test keeps its world as a local variable.
class MainViewTiming : public ::testing::Test
{
protected:
    QStringList calls;
    void record(AppController &app)
    {
        app.setRefreshCalls(
            {[this] { calls << u"ipo"_s; }, [this] { calls << u"calendar"_s; }, [this] { calls << u"update"_s; }});
    }
};

TEST_F(MainViewTiming, RefreshCallsRunInOrderAndNotWhileHidden)
{
    AppWorld world;
    AppController &app = world.makeController();
    record(app);
    world.ipoFeed->queueList(loaded({}));
    app.firstAppearance();
    // The manual timer stores the callback when the controller starts it. Calling an empty
    // std::function would throw, hence the assertion before the ticks below.
    ASSERT_TRUE(world.timer->tick);
    // 900 seconds, a refresh every 15 minutes.
    EXPECT_EQ(world.timer->interval, std::chrono::seconds(900));

    app.applicationActivated();
    // Exactly one round is in the list, so the first appearance alone ran none of these calls.
    EXPECT_EQ(calls, (QStringList{u"ipo"_s, u"calendar"_s, u"update"_s}));
    calls.clear();
    // The controller asks for this flag through a callback, so changing it takes effect at the
    // next tick.
    world.hidden = true;
    world.timer->tick();
    EXPECT_TRUE(calls.isEmpty());
    world.hidden = false;
    world.timer->tick();
    EXPECT_EQ(calls, (QStringList{u"ipo"_s, u"calendar"_s, u"update"_s}));
    ASSERT_TRUE(AppWorld::finish(app.firstAppearanceTask()));
}

TEST_F(MainViewTiming, AnActivationBeforeTheFirstAppearanceWaitsForIt)
{
    AppWorld world;
    AppController &app = world.makeController();
    record(app);
    world.ipoFeed->queueList(loaded({}));
    // At start the window is activated before its first frame.
    app.applicationActivated();
    // Two early activations are remembered as one: the first appearance runs three calls, not six.
    app.applicationActivated();
    EXPECT_TRUE(calls.isEmpty());
    app.firstAppearance();
    EXPECT_EQ(calls, (QStringList{u"ipo"_s, u"calendar"_s, u"update"_s}));
    calls.clear();
    // A repeated first appearance neither loads again nor replays the activation it had waited
    // for.
    app.firstAppearance();
    EXPECT_TRUE(calls.isEmpty());
    app.applicationActivated();
    EXPECT_EQ(calls, (QStringList{u"ipo"_s, u"calendar"_s, u"update"_s}));
    ASSERT_TRUE(AppWorld::finish(app.firstAppearanceTask()));
}

TEST_F(MainViewTiming, FirstAppearanceLoadsBothTabsOnce)
{
    AppWorld world;
    world.addCompanies(5);
    AppController &app = world.makeController();
    world.ipoFeed->queueList(loaded({}));
    app.firstAppearance();
    // The second call must not start anything, which the exact request counts below would show.
    app.firstAppearance();
    ASSERT_TRUE(AppWorld::finish(app.firstAppearanceTask()));
    EXPECT_EQ(world.ipoFeed->listCalls(), 1);
    EXPECT_EQ(world.server.requests("GET", u"/api/event-calendar"_s).size(), 2); // two chunks of the window
    EXPECT_EQ(app.calendar()->results().size(), 5);
}

TEST(MainViewAlert, ShowsOnlyOnTheResultsTabAndEitherButtonClearsTheError)
{
    AppWorld world;
    // Set before anything loads, so that the calendar's first load already fails.
    world.calendarStatus = 503;
    MainView main(world);
    ASSERT_TRUE(main.loaded);
    ASSERT_TRUE(world.loadCalendar());
    ASSERT_TRUE(world.calendar().lastError().has_value());
    // The alert object may not exist yet, so a missing one counts as closed.
    const auto alertOpen = [&] {
        QObject *alert = main.view.findObject(u"loadAlert"_s);
        return alert && alert->property("opened").toBool();
    };
    // The error is already set here, but the IPOs tab is showing. The alert waits until the
    // Results tab is opened.
    EXPECT_FALSE(alertOpen());

    main.view.click(main.view.find(u"tab_Results"_s));
    ASSERT_TRUE(ViewHarness::waitUntil(alertOpen));
    EXPECT_EQ(main.view.findObject(u"loadAlertMessage"_s)->property("text").toString(), *world.calendar().lastError());
    EXPECT_TRUE(world.calendar().lastError()->startsWith(u"Result calendar: "_s));

    main.view.click(main.view.find(u"okButton"_s));
    EXPECT_TRUE(ViewHarness::waitUntil([&] { return !alertOpen(); }));
    EXPECT_FALSE(world.calendar().lastError().has_value());

    // Retry: the error goes and a forced load runs.
    ASSERT_TRUE(world.loadCalendar(true));
    // The server still answers 503, so the forced load fails as well and the alert comes back.
    ASSERT_TRUE(ViewHarness::waitUntil(alertOpen));
    const auto before = world.server.requests("GET", u"/api/event-calendar"_s).size();
    // The handle of the failed load tells it apart from the one Retry starts: once loadTask()
    // returns another handle, the new load has begun and can be waited for.
    const TaskHandle failed = world.calendar().loadTask();
    main.view.click(main.view.find(u"retryButton"_s));
    ASSERT_TRUE(LoopbackServer::waitUntil([&] { return !(world.calendar().loadTask() == failed); }));
    ASSERT_TRUE(AppWorld::finish(world.calendar().loadTask()));
    // Only "more than before" is asked, since one load can send several requests, one per chunk of
    // the window.
    EXPECT_GT(world.server.requests("GET", u"/api/event-calendar"_s).size(), before);
}

TEST(MainViewReload, CtrlRReloadsTheShownTabUnlessItIsLoading)
{
    AppWorld world;
    world.addCompanies(5);
    MainView main(world, true);
    ASSERT_TRUE(main.loaded);
    ASSERT_TRUE(world.loadCalendar());
    const auto calendarRequests = [&] { return world.server.requests("GET", u"/api/event-calendar"_s).size(); };
    const auto before = calendarRequests();
    EXPECT_EQ(main.view.findObject(u"refreshTooltip"_s)->property("text").toString(), u"Reload Tallyport"_s);
    main.view.key(Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(world.calendar().isRefreshingBackground());
    EXPECT_FALSE(main.view.find(u"refreshButton"_s)->isEnabled());
    EXPECT_EQ(main.view.visibleItems(u"refreshSpinner"_s).size(), 1);
    // While it loads, another Ctrl+R does nothing.
    const TaskHandle load = world.calendar().loadTask();
    main.view.key(Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(world.calendar().loadTask(), load);
    ASSERT_TRUE(AppWorld::finish(load));
    EXPECT_GT(calendarRequests(), before);

    // On the IPOs tab it reloads the IPO list.
    world.ipoFeed->queueList(loaded({}));
    main.view.click(main.view.find(u"tab_IPOs"_s));
    const int listCalls = world.ipoFeed->listCalls();
    ASSERT_TRUE(AppWorld::finish(world.ipo().loadTask()));
    EXPECT_EQ(main.view.findObject(u"refreshTooltip"_s)->property("text").toString(), u"Reload IPO data"_s);
    // The reload needs a reply of its own, as the tab switch used the first one.
    world.ipoFeed->queueList(loaded({}));
    main.view.key(Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(world.ipoFeed->waitForListCalls(listCalls + 1));
    ASSERT_TRUE(AppWorld::finish(world.ipo().loadTask()));
}

TEST(MainViewTabs, ClickingIPOsWithAnEmptyListLoadsItAgain)
{
    AppWorld world;
    MainView main(world);
    ASSERT_TRUE(main.loaded);
    world.ipoFeed->queueList(loaded({}));
    main.view.click(main.view.find(u"tab_IPOs"_s));
    EXPECT_TRUE(world.ipoFeed->waitForListCalls(1));
    ASSERT_TRUE(AppWorld::finish(world.ipo().loadTask()));
    // The first reply was an empty list, so clicking the tab that is already shown asks once more.
    world.ipoFeed->queueList(loaded({}));
    main.view.click(main.view.find(u"tab_IPOs"_s));
    EXPECT_TRUE(world.ipoFeed->waitForListCalls(2));
    ASSERT_TRUE(AppWorld::finish(world.ipo().loadTask()));
}

TEST(MainViewSheet, ADayOpensTheSheetAndEscapeClosesIt)
{
    AppWorld world;
    world.addCompanies(40);
    MainView main(world, true);
    ASSERT_TRUE(main.loaded);
    ASSERT_TRUE(world.loadCalendar());
    EXPECT_EQ(main.view.findObject(u"daySheet"_s), nullptr); // made only when a day opens
    // Takes the first day cell that has results and whose lower edge lies above 780 in scene
    // coordinates, so that the click does not go to a cell further down.
    QQuickItem *busy = nullptr;
    for (QObject *object : main.view.findAll(u"dayCell"_s)) {
        auto *cell = qobject_cast<QQuickItem *>(object);
        if (!busy && cell->property("count").toInt() > 0 && cell->mapToScene(QPointF(0, cell->height())).y() < 780)
            busy = cell;
    }
    ASSERT_TRUE(busy);
    main.view.click(busy);
    ASSERT_TRUE(ViewHarness::waitUntil([&] {
        QObject *sheet = main.view.findObject(u"daySheet"_s);
        return sheet && sheet->property("opened").toBool();
    }));
    main.view.key(Qt::Key_Escape);
    // Closing is complete when the sheet object itself is gone, not merely hidden. The selected
    // day must be cleared with it.
    EXPECT_TRUE(ViewHarness::waitUntil([&] { return main.view.findObject(u"daySheet"_s) == nullptr; }));
    EXPECT_FALSE(world.calendar().selectedDay().has_value());
}

TEST(MainViewHeader, CheckForUpdatesShowsTheOutcomeInTheHeader)
{
    AppWorld world;
    MainView main(world);
    ASSERT_TRUE(main.loaded);
    EXPECT_TRUE(main.view.visibleItems(u"updateText"_s).isEmpty());
    world.controller()->checkForUpdates();
    // The header may pass through a busy note before the outcome.
    const QString outcome = u"Updates are not set up in this build."_s;
    EXPECT_TRUE(ViewHarness::waitUntil([&] {
        return main.view.visibleItems(u"updateText"_s).size() == 1
               && main.view.findObject(u"updateText"_s)->property("text").toString() == outcome;
    }));
    // Repeats the waited-for condition in parts, so that after a timeout the failure prints the
    // number of notes and the text really shown.
    ASSERT_EQ(main.view.visibleItems(u"updateText"_s).size(), 1);
    EXPECT_EQ(main.view.findObject(u"updateText"_s)->property("text").toString(), outcome);
    // A failed check is plain text. The button is for an update that is ready to install.
    EXPECT_TRUE(main.view.visibleItems(u"updateButton"_s).isEmpty());
}

} // namespace
