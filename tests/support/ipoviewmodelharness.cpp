/*
 * Drives an IPO view model against a scripted feed, a cache in a temporary folder and a fixed
 * clock. Tests prepare the cache and settings first, then call make() and wait on its tasks with
 * finish(); the save and load helpers run the cache's own tasks to their end, so their effect is
 * there on return. The free functions at the end build small records to feed in and compare.
 */
#include "support/ipoviewmodelharness.h"

#include "foundation/calendar.h"
#include "support/loopbackserver.h"
#include "support/taskrunner.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

Date IPOViewModelHarness::defaultNow()
{
    return india(2026, 6, 15, 10, 30);
}

Date IPOViewModelHarness::india(int year, int month, int day, int hour, int minute)
{
    return Calendar::india().date(year, month, day)->adding(hour * 3600.0 + minute * 60.0);
}

// The cache is built from the folder and the clock, so both must stay declared before it in the
// class.
IPOViewModelHarness::IPOViewModelHarness(Date now)
    : clock(std::make_shared<FixedClock>(now))
    , cache(std::make_shared<DataCache>(folder.path(), clock))
    , bundleIdentifier(u"com.example.orvane"_s)
{
}

IPOViewModelHarness::~IPOViewModelHarness()
{
    // The view model goes first, so the failures delivered below find it already gone.
    vm.reset();
    // Calls left open would keep their loads suspended for ever.
    for (int i = 0; i < feed->listCalls(); ++i)
        feed->failListIfOpen(i, offlineError());
    for (int i = 0; i < feed->detailCalls(); ++i)
        feed->failDetailIfOpen(i, offlineError());
    // Let loads that wait on the cache see it answer and end.
    LoopbackServer::waitUntil([] { return false; }, std::chrono::milliseconds(20));
}

IPOViewModel &IPOViewModelHarness::make()
{
    // The bundle identifier is read here, at the first call, so set it before. The launch IPO and
    // the detail anchor are read through callbacks and may change later.
    if (!vm) {
        vm = std::make_unique<IPOViewModel>(IPOViewModel::Dependencies{
            .feed = feed,
            .cache = cache,
            .clock = clock,
            .launchIPO =
                [this] {
                    ++launchReads;
                    return launchIPO;
                },
            .bundleIdentifier = bundleIdentifier,
            .detailAnchor = [this] { return detailAnchor; },
        });
    }
    return *vm;
}

bool IPOViewModelHarness::finish(const TaskHandle &task)
{
    return runTask(task.waitForFinished(), std::chrono::seconds(10)).ok();
}

void IPOViewModelHarness::saveList(const QList<IPOSummary> &items, Date savedAt)
{
    EXPECT_TRUE(runTask(cache->saveIPOs(items, savedAt)).ok());
}

std::optional<DataCache::CachedIPOs> IPOViewModelHarness::savedList()
{
    auto outcome = runTask(cache->loadIPOs());
    // An empty result stands both for a failed load and for a cache with no list.
    return outcome.ok() ? outcome.value() : std::nullopt;
}

void IPOViewModelHarness::saveDetail(const IPODetail &detail, Date savedAt)
{
    EXPECT_TRUE(runTask(cache->saveIPODetail(detail, savedAt)).ok());
}

std::optional<DataCache::CachedIPODetail> IPOViewModelHarness::savedDetail(qint64 id)
{
    auto outcome = runTask(cache->loadIPODetail(id));
    return outcome.ok() ? outcome.value() : std::nullopt;
}

bool IPOViewModelHarness::hasDetailFile(qint64 id) const
{
    // Looks only for the file; its contents are not read.
    return QFileInfo::exists(QDir(folder.path()).filePath(DataCache::File::detail(id)));
}

IPOSummary ipo(qint64 id, const QString &name, IPOBoard board, IPOLifecycle status)
{
    IPOSummary item;
    item.id = id;
    item.name = name;
    // "Acme Foods" becomes "acme-foods".
    item.slug = name.toLower().replace(u' ', u'-');
    item.board = board;
    item.priceText = u"₹100 – ₹110"_s;
    item.status = status;
    // Works from the item's own fields, so it comes after they are set.
    item.deriveSearchKeys();
    return item;
}

IPODetail ipoDetail(qint64 id, const QString &name)
{
    IPODetail record;
    record.id = id;
    record.name = name;
    record.companyBrief = name + u" makes things."_s;
    return record;
}

IPOFeed::ListResult loaded(const QList<IPOSummary> &items, bool gmpLoaded, bool subscriptionsLoaded)
{
    return IPOFeed::ListResult{items, gmpLoaded, subscriptionsLoaded};
}

QList<qint64> idsOf(const QList<IPOSummary> &items)
{
    QList<qint64> ids;
    for (const IPOSummary &item : items)
        ids << item.id;
    return ids;
}
