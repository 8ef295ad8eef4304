#pragma once

// The world the window's view tests run in: a loopback exchange and market
// scanner serving the notices and caps a test sets, a cache in a temporary
// folder, a clock that stands still, a scripted IPO feed, and an app
// controller on real view models whose refresh timer the test ticks.
//
//     ResultsWorld world;
//     world.addCompanies(40);                    // seeded, around "today"
//     AppController &app = world.makeController(/*opensResults*/ true);
//     ViewHarness view(ShellModule::prepare);
//     view.load(ShellModule::mainViewUrl, {{"controller", QVariant::fromValue(&app)}});
//     world.loadCalendar();                      // the first load, to its end

#include "foundation/clock.h"
#include "foundation/date.h"
#include "foundation/taskslot.h"
#include "platform/datacache.h"
#include "records/companyresult.h"
#include "shell/appcontroller.h"
#include "support/loopbackserver.h"
#include "support/scriptedipofeed.h"

#include <QJsonObject>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class CalendarViewModel;
class IPOViewModel;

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

struct ResultsWorld
{
    struct Notice
    {
        QString symbol;
        QString name;
        Date day;
        int quarterEndYear = 2025;
        int quarterEndMonth = 6;
    };

    // Thursday 14 August 2025, 11:00 in India: the June quarter is reported.
    static Date defaultNow();

    explicit ResultsWorld(Date now = defaultNow());
    ~ResultsWorld();

    // Seeded companies with meetings spread over the days around today
    // (same seed, same companies). Caps for most of them.
    void addCompanies(int count, quint32 seed = 7);
    void addCompany(const QString &symbol, const QString &name, Date day, std::optional<double> cap);

    // The view models and the controller over them (made once).
    CalendarViewModel &calendar();
    IPOViewModel &ipo();
    AppController &makeController(bool opensResults = false);
    AppController *controller() const { return m_controller.get(); }

    // The events of the notices as the exchange client makes them.
    QList<CompanyResult> events() const;
    // A cache a fresh start shows at once without fetching: these events,
    // the mainboard list and caps, and the IPO list of the recorded
    // mainboard reply, all saved at `savedAt`.
    void writeWarmCache(DataCache &target, Date savedAt) const;

    // Runs one calendar load (not forced) to its end; false on a time-out.
    bool loadCalendar(bool force = false);
    static bool finish(const TaskHandle &task);

    LoopbackServer server;
    QList<Notice> notices;
    QMap<QString, double> caps;
    QStringList mainboard;       // beside 501 filler symbols
    int calendarStatus = 200;    // anything else refuses every calendar request
    int mainboardStatus = 200;   // anything else refuses the equity list
    bool holdCalendar = false;   // calendar requests get no answer
    std::shared_ptr<FixedClock> clock;
    QTemporaryDir folder;
    std::shared_ptr<DataCache> cache;
    std::shared_ptr<ScriptedIPOFeed> ipoFeed = std::make_shared<ScriptedIPOFeed>();
    // The IPO view model's feed when set (the IPO views' states); else ipoFeed.
    std::shared_ptr<IPOFeed> ipoSource;
    ManualTimer *timer = nullptr; // owned by the controller
    bool hidden = false;          // what the controller sees as the application's hidden state

private:
    QJsonObject noticeRow(const Notice &notice) const;
    LoopbackServer::Reply calendarReply(const LoopbackServer::Request &request) const;

    std::unique_ptr<CalendarViewModel> m_calendar;
    std::unique_ptr<IPOViewModel> m_ipo;
    std::unique_ptr<AppController> m_controller;
};
