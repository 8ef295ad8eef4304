// How soon the IPOs tab draws (software renderer, a window of the program's
// size), on a view model that holds its list and details in the cache:
// - selecting another IPO whose detail is saved: the saved copy read, the
//   page built and its first frame drawn, alternating over the recorded
//   details; goal: within 16 ms at the 90th percentile;
// - scrolling the list of 300 IPOs, and the longest detail page, a step at a
//   time: goal: no frame over 16 ms.
// Each reports the 90th percentile and the slowest frame as counters. The
// first choice of a fresh process is timed apart ("…/first_call"), after the
// tab's first frame and a pause such as a user takes before the first click.

#include "firstcall.h"
#include "foundation/clock.h"
#include "ipo/feed/ipodetailparser.h"
#include "ipo/feed/ipofeed.h"
#include "ipo/feed/ipolistparser.h"
#include "ipo/feed/ipoparser.h"
#include "ipo/ipomodule.h"
#include "ipo/ipoviewmodel.h"
#include "platform/datacache.h"
#include "ui/motion.h"
#include "ui/uimodule.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qint64 mainboardID = 3136;
constexpr qint64 smeID = 2978;
constexpr int listSize = 300;

QByteArray fixture(const char *name)
{
    QFile file(QString::fromUtf8(ORVANE_FIXTURES_DIR "/") + QString::fromUtf8(name));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// 1 December 2026, 11:00 in India: the day of the recorded replies.
Date now()
{
    return Calendar::india().date(2026, 12, 1)->adding(11 * 3600);
}

// A feed that is never asked: every list and detail is fresh in the cache.
class NoFeed final : public IPOFeed
{
public:
    QCoro::Task<ListResult> fetchIPOSummaries(CancellationToken) override
    {
        throw std::runtime_error("the benchmark fetches nothing");
        co_return ListResult{};
    }
    QCoro::Task<IPODetail> fetchDetail(std::optional<IPOSummary>, qint64, CancellationToken) override
    {
        throw std::runtime_error("the benchmark fetches nothing");
        co_return IPODetail{};
    }
};

// The recorded list rows, repeated under new ids and names up to 300.
QList<IPOSummary> longList()
{
    const Date today = Calendar::india().startOfDay(now());
    QList<IPOSummary> recorded = IPOParser::parseList(fixture("list_82_mainboard.json"), IPOBoard::mainboard, today);
    recorded << IPOParser::parseList(fixture("list_82_sme.json"), IPOBoard::sme, today);
    QList<IPOSummary> rows;
    for (int i = 0; rows.size() < listSize; ++i) {
        IPOSummary row = recorded.at(i % recorded.size());
        if (i >= recorded.size()) {
            row.id += 100000 * (i / recorded.size());
            row.name += u" "_s + QString::number(i / recorded.size() + 1);
            row.deriveSearchKeys();
        }
        rows << row;
    }
    return rows;
}

// The IPOs tab in a window, over a view model that loaded from its cache.
struct Tab
{
    Tab()
    {
        Motion::shared().setReduceMotion(true); // frames, not animations
        clock = std::make_shared<FixedClock>(now());
        cache = std::make_shared<DataCache>(folder.path(), clock);
        QCoro::waitFor(cache->saveIPOs(longList(), now()));
        for (const auto &[id, file] :
             {std::pair{mainboardID, "detail_3136_mainboard.json"}, std::pair{smeID, "detail_2978_sme.json"}}) {
            IPODetail detail = IPOParser::parseDetail(fixture(file), {}, std::nullopt, now());
            QCoro::waitFor(cache->saveIPODetail(detail, now()));
        }
        model = std::make_unique<IPOViewModel>(IPOViewModel::Dependencies{
            .feed = std::make_shared<NoFeed>(),
            .cache = cache,
            .clock = clock,
            .launchIPO = [] { return qint64(0); },
            .bundleIdentifier = u"com.example.orvane"_s,
        });
        QCoro::waitFor(model->start(false).waitForFinished());
        model->setBoardFilterText(u"All"_s);

        IpoModule::prepare(engine);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Orvane.Ipo\nIPOTabView { width: 1100; height: 746 }\n",
                          QUrl(u"qrc:/bench/Tab.qml"_s));
        root.reset(qobject_cast<QQuickItem *>(
            component.createWithInitialProperties({{u"model"_s, QVariant::fromValue(model.get())}})));
        window.resize(1100, 746);
        if (root)
            root->setParentItem(window.contentItem());
        window.show();
        window.grabWindow();
    }
    ~Tab()
    {
        root.reset();
        model.reset();
    }
    bool ready() const
    {
        return root && model->items().size() == listSize;
    }

    void select(qint64 id)
    {
        model->selectIPO(id);
        QCoro::waitFor(model->detailTask().waitForFinished());
    }

    // The recorded IPOs in turn, so that each choice is of another IPO.
    void selectNext()
    {
        select(choices++ % 2 == 0 ? mainboardID : smeID);
    }

    // The page goes, as it would when the user moves on, and every fade
    // runs out (0.3 s of frames) before the next choice.
    void moveOn()
    {
        model->clearSelection();
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 300) {
            window.grabWindow();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 16);
        }
    }

    QQuickItem *find(const QString &name) const
    {
        return find(root.get(), name);
    }
    static QQuickItem *find(QQuickItem *item, const QString &name)
    {
        if (!item)
            return nullptr;
        if (item->objectName() == name && item->isVisible())
            return item;
        for (QQuickItem *child : item->childItems())
            if (QQuickItem *found = find(child, name))
                return found;
        return nullptr;
    }

    QTemporaryDir folder;
    std::shared_ptr<FixedClock> clock;
    std::shared_ptr<DataCache> cache;
    std::unique_ptr<IPOViewModel> model;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
    int choices = 0;
};

// The main thread's CPU time, in ms: a frame's own cost, whatever else the
// machine is busy with.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Frame times of one run, in ms (wall clock and main-thread CPU): the 90th
// percentile and the slowest of each.
struct Frames
{
    QList<double> wall;
    QList<double> cpu;

    template <class F>
    void time(F &&frame)
    {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadCpuMs();
        frame();
        cpu << threadCpuMs() - cpuStart;
        wall << double(timer.nsecsElapsed()) / 1e6;
    }

    static double p90(QList<double> &values)
    {
        std::sort(values.begin(), values.end());
        return values.at(std::min<qsizetype>(values.size() - 1, qsizetype(double(values.size()) * 0.9)));
    }

    void report(benchmark::State &state)
    {
        if (wall.isEmpty())
            return;
        state.counters["p90_ms"] = p90(wall);
        state.counters["max_ms"] = wall.last();
        state.counters["cpu_p90_ms"] = p90(cpu);
        state.counters["cpu_max_ms"] = cpu.last();
    }
};

void BM_SelectCachedIPO(benchmark::State &state)
{
    Tab tab;
    if (!tab.ready())
        state.SkipWithError("the tab did not load");
    Motion::shared().setReduceMotion(state.range(0) == 0);
    Frames frames;
    for (auto _ : state) {
        frames.time([&] {
            tab.selectNext();
            benchmark::DoNotOptimize(tab.window.grabWindow());
        });
        state.PauseTiming();
        tab.moveOn();
        state.ResumeTiming();
    }
    frames.report(state);
    Motion::shared().setReduceMotion(true);
}
BENCHMARK(BM_SelectCachedIPO)->ArgName("motion")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// In a first-call process: the tab with its first frame drawn, its first
// uses readied as the program readies them after its first frame, then half
// a second of the event loop, as a user looks before the first click; the call
// is the choice of an IPO and the frame that shows its page. The tab goes
// with the call, before the application does.
FirstCall::Setup firstSelect(bool motion)
{
    return [motion](const QByteArray &) -> std::function<void()> {
        auto tab = std::make_shared<Tab>();
        if (!tab->ready())
            return [] { std::abort(); };
        Motion::shared().setReduceMotion(!motion);
        // As the program does after its first frame.
        UiModule::prepareFirstUse(tab->engine, tab->root.get());
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 16);
        // The grab that reads each timed frame back copies it into a new
        // image; a fresh process takes that memory from the system at its
        // first grabs, which a window drawing into the store it keeps never
        // pays for. One more grab here leaves the call its drawing only.
        tab->window.grabWindow();
        return [tab] {
            tab->selectNext();
            benchmark::DoNotOptimize(tab->window.grabWindow());
        };
    };
}

const bool firstSelectStill = FirstCall::add(
    "BM_SelectCachedIPO/motion:0", [] { return QByteArray(); }, firstSelect(false));
const bool firstSelectMoving = FirstCall::add(
    "BM_SelectCachedIPO/motion:1", [] { return QByteArray(); }, firstSelect(true));

// The frames after the first one of a page, while its cards further down
// are made one per frame: the slowest of them.
void BM_PageBuildUpFrames(benchmark::State &state)
{
    Tab tab;
    if (!tab.ready())
        state.SkipWithError("the tab did not load");
    Frames frames;
    for (auto _ : state) {
        tab.selectNext();
        tab.window.grabWindow();
        QQuickItem *page = tab.find(u"detailPage"_s);
        for (int frame = 0; page && !page->property("complete").toBool() && frame < 30; ++frame) {
            frames.time([&] {
                QCoreApplication::processEvents(); // the next card is made here
                benchmark::DoNotOptimize(tab.window.grabWindow());
            });
        }
        state.PauseTiming();
        tab.moveOn();
        state.ResumeTiming();
    }
    frames.report(state);
}
BENCHMARK(BM_PageBuildUpFrames)->Unit(benchmark::kMillisecond);

// A step of 40 through the item's whole range and back; every frame timed.
void scrollThrough(benchmark::State &state, Tab &tab, QQuickItem *flickable)
{
    Frames frames;
    const double end = flickable->property("contentHeight").toDouble() - flickable->height();
    double y = 0;
    double step = 40;
    for (auto _ : state) {
        y += step;
        if (y > end || y < 0) {
            step = -step;
            y = std::clamp(y + 2 * step, 0.0, end);
        }
        frames.time([&] {
            flickable->setProperty("contentY", y);
            benchmark::DoNotOptimize(tab.window.grabWindow());
        });
    }
    frames.report(state);
    state.counters["range_px"] = end;
}

void BM_ScrollList(benchmark::State &state)
{
    Tab tab;
    QQuickItem *list = tab.find(u"ipoList"_s);
    if (!tab.ready() || !list)
        state.SkipWithError("the tab did not load");
    else
        scrollThrough(state, tab, list);
}
BENCHMARK(BM_ScrollList)->Unit(benchmark::kMillisecond)->Iterations(400);

void BM_ScrollDetailPage(benchmark::State &state)
{
    Tab tab;
    tab.select(mainboardID); // the longest recorded page
    // Its cards further down are made over the frames after the first.
    for (int frame = 0; frame < 30; ++frame) {
        tab.window.grabWindow();
        QCoreApplication::processEvents();
    }
    QQuickItem *page = tab.find(u"detailFlickable"_s);
    if (!tab.ready() || !page)
        state.SkipWithError("the page did not load");
    else
        scrollThrough(state, tab, page);
}
BENCHMARK(BM_ScrollDetailPage)->Unit(benchmark::kMillisecond)->Iterations(400);

} // namespace
