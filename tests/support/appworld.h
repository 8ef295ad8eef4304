#pragma once

// The world the window's view tests run in: the calendar's world
// (support/resultsworld.h) with a scripted IPO feed, and an app controller
// on real view models whose refresh timer the test ticks.
//
//     AppWorld world;
//     world.addCompanies(40);                    // seeded, around "today"
//     AppController &app = world.makeController(/*opensResults*/ true);
//     ViewHarness view(ShellModule::prepare);
//     view.load(ShellModule::mainViewUrl, {{"controller", QVariant::fromValue(&app)}});
//     world.loadCalendar();                      // the first load, to its end

#include "shell/appcontroller.h"
#include "support/resultsworld.h"
#include "support/scriptedipofeed.h"

#include <chrono>
#include <functional>
#include <memory>

class IPOViewModel;
class UpdateModel;
class UpdateSandbox;

// A refresh timer the test ticks by hand.
class ManualTimer final : public RefreshTimer
{
public:
    void start(std::chrono::seconds interval, std::function<void()> tick) override
    {
        this->interval = interval;
        this->tick = std::move(tick);
    }
    std::chrono::seconds interval{0};
    std::function<void()> tick;
};

struct AppWorld : ResultsWorld
{
    explicit AppWorld(Date now = defaultNow());
    ~AppWorld() override;

    // The IPO view model and the controller over both view models (made
    // once); calendar() stays the controller's calendar.
    IPOViewModel &ipo();
    AppController &makeController(bool opensResults = false);
    AppController *controller() const
    {
        return m_controller.get();
    }

    // The calendar's warm cache, and the IPO list of the recorded mainboard
    // reply saved at `savedAt` too.
    void writeWarmCache(DataCache &target, Date savedAt) const;

    std::shared_ptr<ScriptedIPOFeed> ipoFeed = std::make_shared<ScriptedIPOFeed>();
    // The IPO view model's feed when set (the IPO views' states); else ipoFeed.
    std::shared_ptr<IPOFeed> ipoSource;
    ManualTimer *timer = nullptr; // owned by the controller
    bool hidden = false;          // what the controller sees as the application's hidden state

private:
    // The controller's update model, over an update folder of the world's
    // own; updates are not set up, so it never checks.
    std::unique_ptr<UpdateSandbox> m_updateSandbox;
    std::unique_ptr<UpdateModel> m_updates;
    std::unique_ptr<IPOViewModel> m_ipo;
    std::unique_ptr<AppController> m_controller;
};
