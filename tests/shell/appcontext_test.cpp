// The application context against loopback servers standing in for the
// exchange, the scanner and the two IPO sites: both view models, made from
// its dependencies alone, load from the configured hosts into its one cache
// and honour its launch options.

#include "shell/appcontext.h"

#include "foundation/calendar.h"
#include "foundation/clock.h"
#include "foundation/taskslot.h"
#include "ipo/ipoviewmodel.h"
#include "platform/datacache.h"
#include "platform/userdefaults.h"
#include "results/calendarviewmodel.h"
#include "results/resultquarter.h"
#include "support/loopbackserver.h"
#include "support/taskrunner.h"
#include "support/testdata.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using Reply = LoopbackServer::Reply;
using TestData::fixture;

namespace {

bool finish(const TaskHandle &task)
{
    return runTask(task.waitForFinished()).ok();
}

QString reportPath(int report, const QString &board)
{
    // 1 December 2026: month 12 of the fiscal year 2026-27.
    const QString prefix = report == 331 ? u"/cloud/v2/report/data-read/"_s : u"/cloud/report/data-read/"_s;
    return prefix + u"%1/1/12/2026/2026-27/0/%2"_s.arg(report).arg(board);
}

QByteArray equityList()
{
    QByteArray csv = "SYMBOL,NAME OF COMPANY, SERIES\n";
    for (int i = 0; i < 501; ++i)
        csv += "FILL" + QByteArray::number(i) + ",Filler,EQ\n";
    return csv + "AAA,Aaa Limited,EQ\n";
}

} // namespace

TEST(AppContext, BuildsBothViewModelsOnTheConfiguredHostsCacheAndOptions)
{
    LoopbackServer exchange;
    exchange.on("GET", u"/"_s).reply(Reply::text(200, "home"));
    // The part of the window from 23 August holds this quarter's meeting;
    // the older part the launch quarter asks for holds the one before. An
    // empty older part would be a failed load of it, not an empty month.
    exchange.on("GET", u"/api/event-calendar"_s).respond([](const LoopbackServer::Request &request) {
        const QString from = request.queryValue(u"from_date");
        if (from == u"23-08-2026")
            return Reply::json(R"([{"symbol":"AAA","company":"Aaa Limited","purpose":"Financial Results",)"
                               R"("bm_desc":"","date":"20-Nov-2026"}])");
        if (from.endsWith(u"-07-2026"))
            return Reply::json(R"([{"symbol":"AAA","company":"Aaa Limited","purpose":"Financial Results",)"
                               R"("bm_desc":"","date":"12-Aug-2026"}])");
        return Reply::json("[]");
    });
    exchange.on("GET", u"/content/equities/EQUITY_L.csv"_s).reply(Reply::text(200, equityList()));
    LoopbackServer scanner;
    scanner.on("POST", u"/india/scan"_s)
        .reply(Reply::json(R"({"totalCount":1,"data":[{"s":"NSE:AAA","d":["AAA",5e12]}]})"));
    LoopbackServer ipoSite;
    LoopbackServer gmpSite;
    ipoSite.on("GET", reportPath(82, u"mainboard"_s)).reply(Reply::json(fixture("list_82_mainboard.json")));
    ipoSite.on("GET", reportPath(82, u"sme"_s)).reply(Reply::json(fixture("list_82_sme.json")));
    ipoSite.on("GET", reportPath(21, u"mainboard"_s)).reply(Reply::json(fixture("sub_21_mainboard.json")));
    ipoSite.on("GET", reportPath(21, u"sme"_s)).reply(Reply::json(R"({"reportTableData":[]})"));
    gmpSite.on("GET", reportPath(331, u"all"_s)).reply(Reply::json(fixture("gmp_report_331.json")));

    QTemporaryDir folder;
    QTemporaryDir settingsFolder;
    auto defaults = std::make_shared<UserDefaults>(settingsFolder.filePath(u"orvane.conf"_s));
    defaults->setLaunchArguments({u"Orvane"_s, u"-OrvaneQuarter"_s, u"202606"_s, u"-OrvaneOpenIPO"_s, u"3136"_s,
                                  u"-OrvaneDetailAnchor"_s, u"peers"_s});
    auto clock = std::make_shared<FixedClock>(TestData::at(2026, 12, 1, 11));
    const auto local = [](const LoopbackServer &server) { return *SourceAddress::from(server.origin()); };

    AppContext::Settings settings;
    settings.bundle = BundleInfo::compiledIn();
    settings.clock = clock;
    settings.cacheFolder = folder.path();
    settings.defaults = defaults;
    settings.exchangeHosts = {local(exchange), local(exchange), local(exchange)};
    settings.scannerHost = local(scanner);
    settings.ipoHosts = {local(ipoSite), *SourceAddress::from(u"https://www.ipocentral.example"_s), local(gmpSite),
                         *SourceAddress::from(u"https://www.gmpwatch.example"_s)};
    auto context = std::make_unique<AppContext>(std::move(settings));

    // One set of shared pieces, whichever view model asks.
    const CalendarViewModel::Dependencies calendarPieces = context->calendarDependencies();
    const IPOViewModel::Dependencies ipoPieces = context->ipoDependencies();
    EXPECT_EQ(calendarPieces.cache, context->cache());
    EXPECT_EQ(ipoPieces.cache, context->cache());
    EXPECT_EQ(calendarPieces.clock, context->clock());
    EXPECT_EQ(ipoPieces.clock, context->clock());
    EXPECT_EQ(calendarPieces.nse, context->calendarDependencies().nse);
    EXPECT_EQ(ipoPieces.feed, context->ipoDependencies().feed);
    EXPECT_EQ(calendarPieces.bundleIdentifier, BundleInfo::compiledIn().identifier());
    EXPECT_EQ(context->cache()->dir(), folder.path());

    auto calendar = std::make_unique<CalendarViewModel>(context->calendarDependencies());
    auto ipos = std::make_unique<IPOViewModel>(context->ipoDependencies());
    // The launch quarter is one of the four offered, not the default.
    EXPECT_EQ(calendar->selectedQuarter().id(), 202606);
    EXPECT_NE(calendar->quarterOptions().at(1).id(), 202606);

    const TaskHandle calendarLoad = calendar->start(false);
    const TaskHandle ipoLoad = ipos->start(false);
    ASSERT_TRUE(finish(calendarLoad));
    ASSERT_TRUE(finish(ipoLoad));
    // The launch quarter reaches back before the window: its older part is
    // fetched once the first load is shown (it may be in already), and
    // checked once it is in.
    ASSERT_TRUE(
        LoopbackServer::waitUntil([&] { return !calendar->coverageTask().isValid(); }, std::chrono::minutes(2)));

    EXPECT_EQ(calendar->lastError(), std::nullopt);
    ASSERT_EQ(calendar->results().size(), 2);
    EXPECT_EQ(calendar->results().at(0).id, u"AAA|2026-08-12"_s);
    EXPECT_EQ(calendar->results().at(1).id, u"AAA|2026-11-20"_s);
    EXPECT_EQ(calendar->results().at(1).marketCap, 5e12);
    EXPECT_TRUE(calendar->mainboard().contains(u"AAA"_s));
    EXPECT_EQ(ipos->lastError(), std::nullopt);
    EXPECT_EQ(ipos->items().size(), 16);
    EXPECT_EQ(ipos->selectedID(), 3136);
    EXPECT_EQ(ipos->detailAnchor(), u"peers"_s);

    // Every request went to the configured hosts, the IPO sites' with their
    // configured web hosts as the referrer.
    EXPECT_FALSE(exchange.requests("GET", u"/api/event-calendar"_s).isEmpty());
    EXPECT_EQ(scanner.requests().size(), 1);
    ASSERT_FALSE(ipoSite.requests().isEmpty());
    ASSERT_FALSE(gmpSite.requests().isEmpty());
    EXPECT_TRUE(ipoSite.requests().first().header("Referer").startsWith("https://www.ipocentral.example"));
    EXPECT_TRUE(gmpSite.requests().first().header("Referer").startsWith("https://www.gmpwatch.example"));

    // Both tabs saved into the one cache folder.
    const QDir dir(folder.path());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(u"events-v3.json"_s)));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(u"ipos-v3.json"_s)));

    // The view models keep what they were given after the context is gone.
    const TaskHandle detail = ipos->detailTask();
    context.reset();
    ASSERT_TRUE(finish(detail));
    ipos->refreshIfStale();
    calendar.reset();
    ipos.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
