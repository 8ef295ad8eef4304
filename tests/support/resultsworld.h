#pragma once

// The world the Results views' tests run in: a loopback exchange and market
// scanner serving the notices and caps a test sets, a cache in a temporary
// folder, a clock that stands still, and a calendar view model over them.
// The whole window's world (the IPO feed, the app controller) builds on it:
// support/appworld.h.
//
//     ResultsWorld world;
//     world.addCompanies(40);                    // seeded, around "today"
//     view.loadInline(scene, {{"model", QVariant::fromValue(&world.calendar())}});
//     world.loadCalendar();                      // the first load, to its end

#include "foundation/clock.h"
#include "foundation/date.h"
#include "foundation/taskslot.h"
#include "platform/datacache.h"
#include "records/companyresult.h"
#include "support/loopbackserver.h"

#include <QJsonObject>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class CalendarViewModel;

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
    virtual ~ResultsWorld();

    // Seeded companies with meetings spread over the days around today
    // (same seed, same companies). Caps for most of them.
    void addCompanies(int count, quint32 seed = 7);
    void addCompany(const QString &symbol, const QString &name, Date day, std::optional<double> cap);

    // The calendar view model (made once).
    CalendarViewModel &calendar();

    // The events of the notices as the exchange client makes them.
    QList<CompanyResult> events() const;
    // A cache a fresh start shows at once without fetching: these events,
    // the mainboard list and caps, saved at `savedAt`.
    void writeWarmCache(DataCache &target, Date savedAt) const;

    // Runs one calendar load (not forced) to its end; false on a time-out.
    bool loadCalendar(bool force = false);
    static bool finish(const TaskHandle &task);

    LoopbackServer server;
    QList<Notice> notices;
    QMap<QString, double> caps;
    QStringList mainboard;     // beside 501 filler symbols
    int calendarStatus = 200;  // anything else refuses every calendar request
    int mainboardStatus = 200; // anything else refuses the equity list
    bool holdCalendar = false; // calendar requests get no answer
    std::shared_ptr<FixedClock> clock;
    QTemporaryDir folder;
    std::shared_ptr<DataCache> cache;

protected:
    // Hands the calendar view model to an owner that outlives this world's
    // use of it (the app controller); calendar() still answers with it.
    std::unique_ptr<CalendarViewModel> takeCalendar();
    // The calendar's tasks, to let them end before the calendar goes.
    QList<TaskHandle> calendarTasks() const;
    // Forgets the calendar (its owner is gone).
    void calendarGone()
    {
        m_calendarModel = nullptr;
    }

private:
    QJsonObject noticeRow(const Notice &notice) const;
    LoopbackServer::Reply calendarReply(const LoopbackServer::Request &request) const;

    std::unique_ptr<CalendarViewModel> m_calendar;
    CalendarViewModel *m_calendarModel = nullptr;
};
