// The IPO feed client against loopback sites that misbehave as real
// connections do. For every fault: the client fails with the source's user
// text and within its time-outs, and the IPO view model keeps the list or the
// detail it showed, says the refresh failed, and leaves the last good copy
// in the cache.

#include "ipo/feed/ipofeed.h"
#include "ipo/feed/iposervice.h"
#include "ipo/ipoviewmodel.h"
#include "net/httpclient.h"
#include "platform/datacache.h"
#include "support/ipoviewmodelharness.h"
#include "support/loopbackserver.h"
#include "support/networkfaults.h"
#include "support/qtprinters.h"
#include "support/taskrunner.h"
#include "support/testdata.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using Reply = LoopbackServer::Reply;

namespace {

// 15 June 2026: month 6 of the fiscal year 2026-27, one list year.
QString reportPath(int report, const QString &board)
{
    // Report 331 has its path under v2, the others do not. For example, 82 with mainboard gives
    // /cloud/report/data-read/82/1/6/2026/2026-27/0/mainboard. Month and years are fixed, so they
    // have to agree with the date of the clock that Stage uses.
    const QString prefix = report == 331 ? u"/cloud/v2/report/data-read/"_s : u"/cloud/report/data-read/"_s;
    return prefix + u"%1/1/6/2026/2026-27/0/%2"_s.arg(report).arg(board);
}

const QString detailPath = u"/cloud/ipo/detail-read/3136/"_s;

// Which reply misbehaves.
enum class Faulty { mainboardList, detail };

// One fault played against both sites: the client, a cache holding the last
// good copies and the view model over them.
class Stage
{
public:
    // Sets up every route the list and the detail need, with the fault on just one of them. A
    // failure can then be traced to that one request and its label.
    Stage(Faulty faulty, NetworkFault fault)
        : m_fault(fault)
    {
        // The good reply is handed to the fault as well, because some faults build on it, such as
        // a redirect that leads to it.
        const auto serve = [&](const QString &path, Faulty which, const QByteArray &good) {
            LoopbackServer::Route &route = m_server.on("GET", path);
            if (which == faulty)
                NetworkFaults::serve(route, fault, good);
            else
                route.reply(Reply::json(good));
        };
        serve(reportPath(82, u"mainboard"_s), Faulty::mainboardList, TestData::fixture("list_82_mainboard.json"));
        // The SME list always loads, which shows that one failing board is enough to fail the
        // whole list.
        m_server.on("GET", reportPath(82, u"sme"_s)).reply(Reply::json(TestData::fixture("list_82_sme.json")));
        m_server.on("GET", reportPath(21, u"mainboard"_s))
            .reply(Reply::json(TestData::fixture("sub_21_mainboard.json")));
        // A valid report with no rows, so SME subscriptions add nothing and cause no error.
        m_server.on("GET", reportPath(21, u"sme"_s)).reply(Reply::json(R"({"reportTableData":[]})"));
        m_server.on("GET", reportPath(331, u"all"_s)).reply(Reply::json(TestData::fixture("gmp_report_331.json")));
        serve(detailPath, Faulty::detail, TestData::fixture("detail_3136_mainboard.json"));

        const auto at = [](const QString &origin) { return *SourceAddress::from(origin); };
        // The address depends on the fault as well as on the server. Both sites share it, which
        // works because their paths differ.
        const SourceAddress api = at(NetworkFaults::origin(m_server, fault));
        m_hosts =
            IPOService::Hosts{api, at(u"https://www.ipocentral.example"_s), api, at(u"https://www.gmpwatch.example"_s)};
    }

    // Ends the view model's work while the server, the cache and its folder still exist, since
    // members are destroyed only after this body has run.
    ~Stage()
    {
        // Tests that only fetch through service() never make a model.
        if (!m_model)
            return;
        // The handles are copied first, because the model that gives them out is gone after the
        // reset.
        const QList<TaskHandle> tasks{m_model->loadTask(), m_model->detailTask()};
        m_model.reset();
        LoopbackServer::waitUntil([&] {
            return std::all_of(tasks.cbegin(), tasks.cend(), [](const TaskHandle &t) { return t.isFinished(); });
        });
    }

    // Each call gives a new client, with the fault's settings applied before its first request.
    // The direct fetch and the view model therefore share no client.
    std::unique_ptr<IPOService> service() const
    {
        auto service = std::make_unique<IPOService>(*m_hosts, m_clock);
        NetworkFaults::prepare(service->http(), m_fault);
        return service;
    }

    // Each call replaces the model, so a reference from an earlier call no longer holds. Whatever
    // the model should find in the cache must be saved before it is started.
    IPOViewModel &model()
    {
        m_model = std::make_unique<IPOViewModel>(IPOViewModel::Dependencies{
            .feed = std::make_shared<IPOServiceFeed>(service()),
            .cache = m_cache,
            .clock = m_clock,
            .launchIPO = [] { return qint64(0); },
            .bundleIdentifier = u"com.example.orvane"_s,
        });
        return *m_model;
    }

    // True only if the task ended without an error within the patience allowed for faults.
    static bool finish(const TaskHandle &task)
    {
        return runTask(task.waitForFinished(), NetworkFaults::patience).ok();
    }

    Date now() const
    {
        return m_clock->now();
    }
    DataCache &cache()
    {
        return *m_cache;
    }

private:
    NetworkFault m_fault;
    LoopbackServer m_server;
    std::optional<IPOService::Hosts> m_hosts;
    // Declared before the cache, which is built from this clock and from the folder. Members are
    // initialised in the order of their declaration.
    std::shared_ptr<FixedClock> m_clock = std::make_shared<FixedClock>(IPOViewModelHarness::defaultNow());
    QTemporaryDir m_folder;
    std::shared_ptr<DataCache> m_cache = std::make_shared<DataCache>(m_folder.path(), m_clock);
    std::unique_ptr<IPOViewModel> m_model;
};

// The texts of a request with this label.
QList<FaultRow> faultRows(const QString &label)
{
    // The %1 is filled in for each status below. With the label "IPO detail", 429 reads "IPO
    // detail: access refused for now (HTTP 429). Try again in a minute."
    const QString refused = label + u": access refused for now (HTTP %1). Try again in a minute."_s;
    const QString unexpected = u"Unexpected data from the source ("_s + label + u')';
    // The connection faults bring their own texts, which do not depend on the label.
    QList<FaultRow> rows = NetworkFaults::connectionFaults();
    // Three groups: 401, 403 and 429 ask the user to wait, the 5xx statuses are named as they are,
    // and a body that is too long or cut short counts as unexpected data.
    rows += {
        {NetworkFault::status401, refused.arg(401)},
        {NetworkFault::status403, refused.arg(403)},
        {NetworkFault::status429, refused.arg(429)},
        {NetworkFault::status500, label + u": HTTP 500"_s},
        {NetworkFault::status502, label + u": HTTP 502"_s},
        {NetworkFault::status503, label + u": HTTP 503"_s},
        {NetworkFault::hugeBody, unexpected},
        {NetworkFault::endlessBody, unexpected},
        {NetworkFault::truncatedBody, unexpected},
    };
    return rows;
}

} // namespace

TEST(IPOServiceFaults, ListKeepsTheHeldListOnScreenAndInTheCache)
{
    // One row for each board. The SME row would be replaced if the SME list that did load were
    // merged in, so comparing the whole list catches a partial update.
    const QList<IPOSummary> held{ipo(3136, u"Held One"_s), ipo(2978, u"Held Two"_s, IPOBoard::sme)};
    for (const FaultRow &row : faultRows(u"IPO list Mainboard"_s)) {
        SCOPED_TRACE(NetworkFaults::name(row.fault));
        // A new stage for each fault, so no cache entry or reply carries over.
        Stage stage(Faulty::mainboardList, row.fault);

        const qint64 heldBefore = NetworkFaults::heldBytes();
        // The temporary service lives until the end of this full expression, so it outlasts the
        // wait in runTask.
        const auto fetched = runTask(stage.service()->fetchIPOSummaries(), NetworkFaults::patience);
        ASSERT_TRUE(fetched.finished);
        EXPECT_FALSE(fetched.ok());
        EXPECT_EQ(fetched.errorText(), row.text);
        // A negative reading means the memory could not be measured, and the check is skipped.
        // Otherwise a huge body must be given up before it has been gathered in memory.
        if (NetworkFaults::isHugeBody(row.fault) && heldBefore >= 0) {
            EXPECT_LT(NetworkFaults::heldBytes() - heldBefore, NetworkFaults::memorySlack);
        }

        // Saved ten minutes ago: shown at once, then fetched again.
        const Date savedAt = stage.now().adding(-600);
        // Saved before the model is made, so that its start finds this copy.
        ASSERT_TRUE(runTask(stage.cache().saveIPOs(held, savedAt)).ok());
        IPOViewModel &model = stage.model();
        // The task itself ends well although the refresh fails; the failure is reported through
        // refreshFailed() below.
        ASSERT_TRUE(Stage::finish(model.start(false)));
        EXPECT_EQ(model.items(), held);
        EXPECT_TRUE(model.refreshFailed());
        // With a list on screen the failure is only a flag, and no error text takes the list's
        // place.
        EXPECT_EQ(model.lastError(), std::nullopt);
        EXPECT_EQ(model.lastUpdated(), savedAt);
        EXPECT_FALSE(model.isLoading());
        EXPECT_FALSE(model.isRefreshingBackground());
        const auto saved = runTask(stage.cache().loadIPOs());
        ASSERT_TRUE(saved.ok() && saved.value());
        EXPECT_EQ(saved.value()->items, held);
        // The old time has to survive too: a copy saved again at the clock's time would be 600
        // seconds newer.
        EXPECT_EQ(saved.value()->savedAt, savedAt);
    }
}

TEST(IPOServiceFaults, DetailKeepsTheHeldPageOnScreenAndInTheCache)
{
    const IPODetail held = ipoDetail(3136, u"Held One"_s);
    for (const FaultRow &row : faultRows(u"IPO detail"_s)) {
        SCOPED_TRACE(NetworkFaults::name(row.fault));
        Stage stage(Faulty::detail, row.fault);

        const qint64 heldBefore = NetworkFaults::heldBytes();
        // No list row means no premium id, so the detail is the only request and the only source
        // of the error.
        const auto fetched = runTask(stage.service()->fetchDetail(std::nullopt, 3136), NetworkFaults::patience);
        ASSERT_TRUE(fetched.finished);
        EXPECT_FALSE(fetched.ok());
        EXPECT_EQ(fetched.errorText(), row.text);
        if (NetworkFaults::isHugeBody(row.fault) && heldBefore >= 0) {
            EXPECT_LT(NetworkFaults::heldBytes() - heldBefore, NetworkFaults::memorySlack);
        }

        // Saved ten minutes ago: shown at once, then fetched again.
        const Date savedAt = stage.now().adding(-600);
        ASSERT_TRUE(runTask(stage.cache().saveIPODetail(held, savedAt)).ok());
        IPOViewModel &model = stage.model();
        // Choosing the IPO starts the detail task by itself; the list is never loaded in this
        // test.
        model.selectIPO(3136);
        ASSERT_TRUE(Stage::finish(model.detailTask()));
        EXPECT_EQ(model.selectedDetail(), held);
        EXPECT_EQ(model.detailSavedAt(), savedAt);
        // The held page stays without an error text, though the fetch behind it failed.
        EXPECT_EQ(model.detailError(), std::nullopt);
        EXPECT_FALSE(model.isLoadingDetail());
        const auto saved = runTask(stage.cache().loadIPODetail(3136));
        // Two conditions: the load worked, and it found an entry.
        ASSERT_TRUE(saved.ok() && saved.value());
        EXPECT_EQ(saved.value()->detail, held);
        EXPECT_EQ(saved.value()->savedAt, savedAt);
    }
}

// A redirect whose own body never ends is followed on its headers alone: the
// list and the detail load from the good reply behind it.
TEST(IPOServiceFaults, RedirectWithAnEndlessBodyIsFollowedWithoutReadingIt)
{
    {
        // Each half has its own block, so the first stage is torn down before the second begins.
        Stage stage(Faulty::mainboardList, NetworkFault::redirectEndlessBody);
        // A client that read the redirect's body to its end would run into its time-out and fail
        // here.
        const auto fetched = runTask(stage.service()->fetchIPOSummaries(), NetworkFaults::patience);
        ASSERT_TRUE(fetched.ok()) << fetched.errorText().toStdString();
        EXPECT_FALSE(fetched.value().items.isEmpty());
    }
    {
        Stage stage(Faulty::detail, NetworkFault::redirectEndlessBody);
        const auto fetched = runTask(stage.service()->fetchDetail(std::nullopt, 3136), NetworkFaults::patience);
        ASSERT_TRUE(fetched.ok()) << fetched.errorText().toStdString();
        EXPECT_EQ(fetched.value().id, 3136);
    }
}
