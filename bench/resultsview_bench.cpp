// How soon the frame after a change is ready on the Results page with 5,000
// events: the view model's rebuild, the QML's update and the drawing of the
// window (software renderer), for a month change (with motion: the first
// frame of its cross-fade) and for a search keystroke (the search as its
// debounce runs it). Goal: within 16 ms. The first keystroke and the first
// month change of a fresh process are timed apart ("…/first_call"), after the
// page's first frame and a pause such as a user takes before the first use.

#include "benchdata.h"
#include "firstcall.h"
#include "foundation/clock.h"
#include "net/sourceaddress.h"
#include "platform/datacache.h"
#include "results/calendarviewmodel.h"
#include "results/marketcapservice.h"
#include "results/nseservice.h"
#include "results/resultsmodule.h"
#include "ui/motion.h"
#include "ui/uimodule.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// The Results page in a window of the program's size, on a view model that
// loaded the seeded events from its cache.
struct Page
{
    Page()
    {
        Motion::shared().setReduceMotion(true); // a frame, not an animation
        clock = std::make_shared<FixedClock>(BenchData::now());
        cache = std::make_shared<DataCache>(folder.path(), clock);
        QCoro::waitFor(BenchData::seed(cache.get(), BenchData::events()));
        const auto nowhere = *SourceAddress::from(u"http://127.0.0.1:9"_s);
        CalendarViewModel::Dependencies dependencies;
        dependencies.nse = std::make_shared<NSEService>(NSEService::Hosts{nowhere, nowhere, nowhere});
        dependencies.mcap = std::make_shared<MarketCapService>(nowhere);
        dependencies.cache = cache;
        dependencies.clock = clock;
        dependencies.launchQuarter = [] { return qint64(0); };
        dependencies.bundleIdentifier = u"com.example.orvane"_s;
        model = std::make_unique<CalendarViewModel>(dependencies);
        QCoro::waitFor(model->start(false).waitForFinished());

        ResultsModule::prepare(engine);
        QQmlComponent component(&engine);
        component.setData(R"(
import QtQuick
import Orvane.Results
ResultsPage { width: 1100; height: 760 }
)",
                          QUrl(u"qrc:/bench/Page.qml"_s));
        root.reset(qobject_cast<QQuickItem *>(
            component.createWithInitialProperties({{u"model"_s, QVariant::fromValue(model.get())}})));
        window.resize(1100, 800);
        if (root)
            root->setParentItem(window.contentItem());
        window.show();
        window.grabWindow();
    }
    ~Page()
    {
        root.reset();
        model.reset();
    }
    bool ready() const
    {
        return root && model->results().size() == BenchData::eventCount;
    }
    // Frames until the month grid's cross-fade has run out.
    void settle()
    {
        QQuickItem *leaving = root->findChild<QQuickItem *>(u"leavingDayCells"_s);
        QElapsedTimer timer;
        timer.start();
        while (leaving && leaving->isVisible() && timer.elapsed() < 2000) {
            window.grabWindow();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 16);
        }
    }

    QTemporaryDir folder;
    std::shared_ptr<FixedClock> clock;
    std::shared_ptr<DataCache> cache;
    std::unique_ptr<CalendarViewModel> model;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
    // The image of the last read-back, held by a first call's set-up.
    QImage lastFrame;
};

// Draws a first call's frame and reads it back into the memory of the
// image the set-up held (see firstUse()).
void readBack(Page &page)
{
    page.lastFrame = QImage();
    benchmark::DoNotOptimize(page.window.grabWindow());
}

// Nothing changed: what drawing a frame costs by itself.
void BM_FrameUnchanged(benchmark::State &state)
{
    Page page;
    if (!page.ready())
        state.SkipWithError("the page did not load");
    for (auto _ : state)
        benchmark::DoNotOptimize(page.window.grabWindow());
}
BENCHMARK(BM_FrameUnchanged)->Unit(benchmark::kMillisecond);

// The frame that shows the next (or the previous) month. With motion it is
// the first frame of the cross-fade; the fade runs out, untimed, before the
// next change.
void BM_FrameAfterMonthChange(benchmark::State &state)
{
    Page page;
    if (!page.ready())
        state.SkipWithError("the page did not load");
    const bool motion = state.range(0) != 0;
    Motion::shared().setReduceMotion(!motion);
    int step = 1;
    for (auto _ : state) {
        page.model->shiftMonth(step);
        benchmark::DoNotOptimize(page.window.grabWindow());
        step = -step;
        if (motion) {
            state.PauseTiming();
            page.settle();
            state.ResumeTiming();
        }
    }
    Motion::shared().setReduceMotion(true);
}
BENCHMARK(BM_FrameAfterMonthChange)->ArgName("motion")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Typing one more letter and taking it back, as the debounced search runs
// it: a query every name holds (the dropdown lists 12 of 5,000) and a usual one.
void BM_FrameAfterSearchKeystroke(benchmark::State &state)
{
    Page page;
    if (!page.ready())
        state.SkipWithError("the page did not load");
    const QString base = state.range(0) == 0 ? u"in"_s : u"hdta"_s;
    const QString typed[] = {base, base + (state.range(0) == 0 ? u"d"_s : u"1"_s)};
    int i = 0;
    for (auto _ : state) {
        const QString &text = typed[i++ % 2];
        page.model->setSearchQuery(text);
        page.model->updateSearchMatches(text);
        benchmark::DoNotOptimize(page.window.grabWindow());
    }
    state.counters["hits"] = double(page.model->searchMatches().size());
}
BENCHMARK(BM_FrameAfterSearchKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// In a first-call process: the page with its first frame drawn, its first
// uses readied as the program readies them after its first frame, then half
// a second of the event loop, as a user looks before the first keystroke or
// click. The page goes with the call, before the application does.
FirstCall::Setup firstUse(void (*use)(Page &), bool motion = false)
{
    return [use, motion](const QByteArray &) -> std::function<void()> {
        auto page = std::make_shared<Page>();
        if (!page->ready())
            return [] { std::abort(); };
        Motion::shared().setReduceMotion(!motion);
        // As the program does after its first frame.
        UiModule::prepareFirstUse(page->engine, page->root.get());
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 16);
        // The grab that reads each timed frame back copies it into a new
        // image, which a window drawing into the store it keeps never
        // makes; a fresh process takes that memory from the system. One
        // more grab here, its image held until the call's frame is read
        // back (readBack()), lets that read-back take memory the process
        // has, while what the call makes takes memory as in the program
        // (let go earlier, the held image's memory went to the call's own
        // allocations and the read-back took new pages: 3.5 MB of page
        // faults in a first call that no later call pays).
        page->lastFrame = page->window.grabWindow();
        return [page, use] { use(*page); };
    };
}

const bool firstKeystroke = FirstCall::add(
    "BM_FrameAfterSearchKeystroke/0", [] { return QByteArray(); }, firstUse([](Page &page) {
        page.model->setSearchQuery(u"in"_s);
        page.model->updateSearchMatches(u"in"_s);
        readBack(page);
    }));

void changeMonth(Page &page)
{
    page.model->shiftMonth(1);
    readBack(page);
}

const bool firstMonthChangeStill = FirstCall::add(
    "BM_FrameAfterMonthChange/motion:0", [] { return QByteArray(); }, firstUse(changeMonth, false));
const bool firstMonthChangeMoving = FirstCall::add(
    "BM_FrameAfterMonthChange/motion:1", [] { return QByteArray(); }, firstUse(changeMonth, true));

} // namespace
