// The IPO view model with the real feed client against loopback servers and
// a cache in a temporary folder: the saved replies of the two sites go in,
// the list and the opened IPO's detail come out, on screen and on disk.

#include "ipo/ipoviewmodel.h"
#include "platform/datacache.h"

#include "support/iposites.h"
#include "support/loopbackserver.h"
#include "support/taskrunner.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

bool finish(const TaskHandle &task)
{
    return runTask(task.waitForFinished()).ok();
}

} // namespace

TEST(IPOViewModelEndToEnd, ListAndDetailFromTheSitesIntoTheCache)
{
    IPOFixtureSites sites;
    const LoopbackServer &ipoSite = sites.ipoSite;
    const LoopbackServer &gmpSite = sites.gmpSite;
    auto clock = std::make_shared<FixedClock>(IPOFixtureSites::now());
    QTemporaryDir folder;
    auto cache = std::make_shared<DataCache>(folder.path(), clock);
    const auto makeViewModel = [&](qint64 launchIPO) {
        return std::make_unique<IPOViewModel>(IPOViewModel::Dependencies{
            .feed = sites.feed(clock),
            .cache = cache,
            .clock = clock,
            .launchIPO = [launchIPO] { return launchIPO; },
            .bundleIdentifier = u"com.example.orvane"_s,
        });
    };

    // First start: nothing saved. The list is fetched, and the IPO named at
    // launch opens with its detail and premium history.
    auto vm = makeViewModel(3136);
    ASSERT_TRUE(finish(vm->start(false)));
    ASSERT_EQ(vm->lastError(), std::nullopt);
    EXPECT_EQ(vm->items().size(), 16);
    EXPECT_EQ(vm->feedNote(), std::nullopt);
    EXPECT_EQ(vm->lastUpdated(), clock->now());
    EXPECT_FALSE(vm->filteredItems().isEmpty());
    ASSERT_EQ(vm->selectedID(), 3136);
    ASSERT_TRUE(finish(vm->detailTask()));
    ASSERT_TRUE(vm->selectedDetail()) << vm->detailError().value_or(QString()).toStdString();
    EXPECT_EQ(vm->selectedDetail()->id, 3136);
    EXPECT_FALSE(vm->selectedDetail()->gmpHistory.isEmpty());
    EXPECT_FALSE(vm->isLoadingDetail());
    EXPECT_EQ(gmpSite.requests("GET", u"/cloud/v2/ipo/ipo-gmp-read/2290/true"_s).size(), 1);

    const QDir dir(folder.path());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(u"ipos-v3.json"_s)));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(u"ipo-detail-v3-3136.json"_s)));
    const auto savedList = runTask(cache->loadIPOs());
    ASSERT_TRUE(savedList.ok() && savedList.value());
    EXPECT_EQ(savedList.value()->items, vm->items());
    const auto savedDetail = runTask(cache->loadIPODetail(3136));
    ASSERT_TRUE(savedDetail.ok() && savedDetail.value());
    EXPECT_EQ(savedDetail.value()->detail, *vm->selectedDetail());

    // A second window a minute later shows both from the cache and asks the
    // sites for nothing.
    vm.reset();
    clock->advance(60);
    const qsizetype ipoRequests = ipoSite.requests().size();
    const qsizetype gmpRequests = gmpSite.requests().size();
    auto again = makeViewModel(0);
    ASSERT_TRUE(finish(again->start(false)));
    EXPECT_EQ(again->items().size(), 16);
    EXPECT_EQ(again->lastUpdated(), clock->now().adding(-60));
    again->selectIPO(3136);
    ASSERT_TRUE(finish(again->detailTask()));
    ASSERT_TRUE(again->selectedDetail());
    EXPECT_EQ(again->selectedDetail()->id, 3136);
    EXPECT_EQ(ipoSite.requests().size(), ipoRequests);
    EXPECT_EQ(gmpSite.requests().size(), gmpRequests);
}
