/*
 * Builds the IPO model and the app controller on top of the calendar's world, and takes them down
 * in an order that leaves no task running. The models start out owned by the world and pass to the
 * controller when it is made, so the accessors look there first. Update model, cache and clock
 * stay with the world.
 */
#include "support/appworld.h"

#include "foundation/calendar.h"
#include "ipo/feed/ipolistparser.h"
#include "ipo/ipoviewmodel.h"
#include "results/calendarviewmodel.h"
#include "support/taskrunner.h"
#include "support/testdata.h"
#include "support/updatesandbox.h"
#include "update/updatemodel.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

AppWorld::AppWorld(Date now)
    : ResultsWorld(now)
{
}

AppWorld::~AppWorld()
{
    // Let the cancelled tasks of the view models run to their end first.
    QList<TaskHandle> tasks = calendarTasks();
    if (m_controller)
        tasks.append(m_controller->firstAppearanceTask());
    // IPO calls no test answered (the IPOs tab asks for a list whenever it
    // shows an empty one) end as failures, and their loads with them.
    IPOViewModel *ipoModel = m_controller ? m_controller->ipo() : m_ipo.get();
    if (ipoModel)
        tasks << ipoModel->loadTask() << ipoModel->detailTask();
    for (int call = 0; call < ipoFeed->listCalls(); ++call)
        ipoFeed->failListIfOpen(call, offlineError());
    for (int call = 0; call < ipoFeed->detailCalls(); ++call)
        ipoFeed->failDetailIfOpen(call, offlineError());
    if (m_controller) {
        // The controller owns the calendar, so the base class is told that it is gone right after
        // this.
        m_controller.reset();
        calendarGone();
    }
    m_ipo.reset();
    LoopbackServer::waitUntil(
        [&] { return std::all_of(tasks.cbegin(), tasks.cend(), [](const TaskHandle &t) { return t.isFinished(); }); });
}

IPOViewModel &AppWorld::ipo()
{
    if (m_controller)
        return *m_controller->ipo();
    if (!m_ipo) {
        IPOViewModel::Dependencies dependencies;
        // Read only when the model is first made: set ipoSource before the first call of ipo() or
        // makeController().
        dependencies.feed = ipoSource ? ipoSource : ipoFeed;
        dependencies.cache = cache;
        dependencies.clock = clock;
        dependencies.launchIPO = [] { return qint64(0); };
        dependencies.bundleIdentifier = u"com.example.orvane"_s;
        m_ipo = std::make_unique<IPOViewModel>(std::move(dependencies));
    }
    return *m_ipo;
}

// A second call returns the existing controller and ignores its argument.
AppController &AppWorld::makeController(bool opensResults)
{
    if (m_controller)
        return *m_controller;
    // Called for its effect: it makes sure m_ipo is filled before it is released below.
    ipo();
    auto manual = std::make_unique<ManualTimer>();
    // Taken before the timer moves into the controller. The pointer is valid as long as the
    // controller lives.
    timer = manual.get();
    TestBundleContents running;
    running.sealed = false;
    m_updateSandbox = std::make_unique<UpdateSandbox>(running);
    m_updates = std::make_unique<UpdateModel>(UpdateModel::Dependencies{
        .environment = std::make_shared<UpdateEnvironment>(m_updateSandbox->environment()),
    });
    // The two release() calls give up ownership, and m_ipo is null from here on. The update model
    // is only lent: it is declared before the controller and so destroyed after it.
    m_controller = std::make_unique<AppController>(AppController::Dependencies{
        .calendar = takeCalendar().release(),
        .ipo = m_ipo.release(),
        .updates = m_updates.get(),
        .cache = cache,
        .timer = std::move(manual),
        .isHidden = [this] { return hidden; },
        .opensResults = opensResults,
        .shortVersion = [] { return std::optional<QString>(u"1.4.2"_s); },
    });
    return *m_controller;
}

void AppWorld::writeWarmCache(DataCache &target, Date savedAt) const
{
    ResultsWorld::writeWarmCache(target, savedAt);
    // The list is parsed relative to the world's current day in India, while savedAt only dates
    // the cache entry, so a test can save today's list as an old one.
    const Date today = Calendar::india().startOfDay(clock->now());
    runTask(target.saveIPOs(
        IPOParser::parseList(TestData::fixture("list_82_mainboard.json"), IPOBoard::mainboard, today), savedAt));
}
