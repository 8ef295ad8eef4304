#pragma once

// A view model under test: a scripted feed, a cache in a temporary folder and
// a clock that stands still at a fixed India-time moment.
//
//     IPOViewModelHarness h;
//     h.saveList({ipo(1, u"Acme"_s)}, h.now().adding(-30));
//     IPOViewModel &vm = h.make();
//     ASSERT_TRUE(h.finish(vm.start(false)));

#include "foundation/clock.h"
#include "foundation/taskslot.h"
#include "ipo/ipoviewmodel.h"
#include "platform/datacache.h"
#include "records/ipodetail.h"
#include "records/iposummary.h"
#include "support/scriptedipofeed.h"

#include <QTemporaryDir>

#include <memory>
#include <optional>

class IPOViewModelHarness
{
public:
    // 15 June 2026 (a Monday), 10:30 in India.
    static Date defaultNow();
    // A moment in India time.
    static Date india(int year, int month, int day, int hour = 0, int minute = 0);

    explicit IPOViewModelHarness(Date now = defaultNow());
    ~IPOViewModelHarness();

    Date now() const
    {
        return clock->now();
    }

    // Builds the view model with the settings below (once).
    IPOViewModel &make();

    // Waits until the task has ended; false after a time limit.
    bool finish(const TaskHandle &task);

    void saveList(const QList<IPOSummary> &items, Date savedAt);
    std::optional<DataCache::CachedIPOs> savedList();
    void saveDetail(const IPODetail &detail, Date savedAt);
    std::optional<DataCache::CachedIPODetail> savedDetail(qint64 id);
    bool hasDetailFile(qint64 id) const;

    QTemporaryDir folder;
    std::shared_ptr<FixedClock> clock;
    std::shared_ptr<DataCache> cache;
    std::shared_ptr<ScriptedIPOFeed> feed = std::make_shared<ScriptedIPOFeed>();
    // What the launch option "OrvaneOpenIPO" holds, and how often it was read.
    qint64 launchIPO = 0;
    // What the launch option "OrvaneDetailAnchor" holds.
    std::optional<QString> detailAnchor;
    int launchReads = 0;
    QString bundleIdentifier; // "com.example.orvane" unless a test changes it
    std::unique_ptr<IPOViewModel> vm;
};

// A list row with its search keys derived.
IPOSummary ipo(qint64 id, const QString &name, IPOBoard board = IPOBoard::mainboard,
               IPOLifecycle status = IPOLifecycle::open);
// A detail record named after the IPO.
IPODetail ipoDetail(qint64 id, const QString &name);
IPOFeed::ListResult loaded(const QList<IPOSummary> &items, bool gmpLoaded = true, bool subscriptionsLoaded = true);
QList<qint64> idsOf(const QList<IPOSummary> &items);
