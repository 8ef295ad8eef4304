// The longest frame of the Results page while it refreshes its events from
// the exchange: the page shows the cached 5,000 events, a refresh fetches
// 5,000 or 50,000 notices (the usual 175-day window, in its 92-day requests)
// from a loopback server, reads them and shows them. Frames are drawn back to
// back meanwhile (software renderer); the time between the ends of two
// frames is what the window waited for, so the longest one is the stall a
// user sees. Goal: no frame over 16 ms.
//
// Reported time: the longest frame of one refresh (manual time, wall clock).
// Counters: frames drawn and the refresh's own length.
// Arguments: the notices in the reply, and whether motion is reduced (1) or
// the user's default (0).
//
// The server runs on a thread of its own and answers from bodies made before
// the timing, so its work is not counted in the page's frames. Run it on two
// cores or more (the replies are read on a worker thread).

#include "benchdata.h"
#include "foundation/calendar.h"
#include "foundation/clock.h"
#include "foundation/dateformat.h"
#include "loopbackserver.h"
#include "net/sourceaddress.h"
#include "platform/datacache.h"
#include "results/calendarviewmodel.h"
#include "results/marketcapservice.h"
#include "results/nseservice.h"
#include "results/resultsmodule.h"
#include "ui/motion.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString calendarPath = u"/api/event-calendar"_s;

// `count` notices spread over the fetch window around BenchData::now(), in
// the exchange's shape; about half the companies have two. The same notices
// on every run.
QList<std::pair<Date, QJsonObject>> makeNotices(int count)
{
    std::mt19937 random(20260517);
    auto pick = [&random](int n) { return int(random() % unsigned(n)); };
    const QString purposes[] = {u"Financial Results"_s, u"Financial Results/Dividend"_s, u"Fund Raising"_s,
                                u"Other business matters"_s};
    const QString wordings[] = {
        u"To consider and approve the financial results for the period ended March 31, 2026"_s,
        u"To consider and approve the Audited Financial Results of the Company for the quarter and year ended March 31, 2026"_s,
        u"Inter-alia, to consider and approve the Unaudited Financial Results for the quarter ended June 30, 2026"_s,
        u"To consider and approve the Unaudited Financial Results for the quarter ended December 31, 2025"_s,
    };
    const Calendar &ist = Calendar::india();
    const DateFormat eventDate(u"dd-MMM-yyyy");
    const Date first = ist.addingDays(ist.startOfDay(BenchData::now()), -CalendarViewModel::daysBack);
    const int span = CalendarViewModel::daysBack + CalendarViewModel::daysAhead;

    QList<std::pair<Date, QJsonObject>> notices;
    notices.reserve(count);
    for (int i = 0; i < count; ++i) {
        const Date day = ist.addingDays(first, pick(span + 1));
        const int company = i / 2;
        QString symbol;
        for (int n = company + 1; n > 0; n /= 26)
            symbol += QChar(u'A' + n % 26);
        symbol += u"LTD"_s;
        QJsonObject row;
        row.insert(u"symbol"_s, symbol);
        row.insert(u"company"_s, QString(symbol + u" Industries Limited"_s));
        row.insert(u"purpose"_s, purposes[pick(4)]);
        row.insert(u"bm_desc"_s, wordings[pick(4)]);
        row.insert(u"date"_s, eventDate.format(day));
        notices.append({day, row});
    }
    return notices;
}

// The loopback server on a thread of its own, answering each calendar
// request with the notices of the days it asks for.
class ServerThread
{
public:
    explicit ServerThread(int count)
    {
        const QList<std::pair<Date, QJsonObject>> notices = makeNotices(count);
        m_thread.start();
        m_anchor = new QObject;
        m_anchor->moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            m_anchor,
            [this, notices] {
                m_server = new LoopbackServer;
                m_server->on("GET", u"/"_s).reply(LoopbackServer::Reply::text(200, "home"));
                m_server->on("GET", calendarPath).respond([this, notices](const LoopbackServer::Request &request) {
                    return LoopbackServer::Reply::json(bodyFor(notices, request));
                });
                m_origin = m_server->origin();
            },
            Qt::BlockingQueuedConnection);
    }
    ~ServerThread()
    {
        QMetaObject::invokeMethod(
            m_anchor,
            [this] {
                delete m_server;
                delete m_anchor;
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    QString origin() const
    {
        return m_origin;
    }

private:
    // The notices from_date…to_date, both "dd-MM-yyyy"; made once per range.
    QByteArray bodyFor(const QList<std::pair<Date, QJsonObject>> &notices, const LoopbackServer::Request &request)
    {
        const QString key = request.queryValue(u"from_date") + u'|' + request.queryValue(u"to_date");
        if (const auto known = m_bodies.constFind(key); known != m_bodies.cend())
            return *known;
        const DateFormat apiDate(u"dd-MM-yyyy");
        const auto from = apiDate.parse(request.queryValue(u"from_date"));
        const auto to = apiDate.parse(request.queryValue(u"to_date"));
        QJsonArray rows;
        if (from && to) {
            for (const auto &[day, row] : notices)
                if (day.seconds >= from->seconds && day.seconds <= to->seconds)
                    rows.append(row);
        }
        const QByteArray body = QJsonDocument(rows).toJson(QJsonDocument::Compact);
        m_bodies.insert(key, body);
        return body;
    }

    QThread m_thread;
    QObject *m_anchor = nullptr;
    LoopbackServer *m_server = nullptr;
    QString m_origin;
    QHash<QString, QByteArray> m_bodies; // used on the server's thread only
};

QCoro::Task<bool> noPause(std::chrono::milliseconds, CancellationToken)
{
    co_return true;
}

// The Results page in a window of the program's size, on a view model that
// loaded the seeded events from its cache and fetches from the server.
struct Page
{
    Page(const QString &origin, bool reduceMotion)
    {
        Motion::shared().setReduceMotion(reduceMotion);
        clock = std::make_shared<FixedClock>(BenchData::now());
        cache = std::make_shared<DataCache>(folder.path(), clock);
        QCoro::waitFor(BenchData::seed(cache.get(), BenchData::events()));
        const auto web = *SourceAddress::from(origin);
        const auto nowhere = *SourceAddress::from(u"http://127.0.0.1:9"_s);
        auto nse = std::make_shared<NSEService>(NSEService::Hosts{web, nowhere, nowhere});
        nse->setPause(&noPause);
        CalendarViewModel::Dependencies dependencies;
        dependencies.nse = nse;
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
        Motion::shared().setReduceMotion(false);
    }

    struct Refresh
    {
        qint64 longestFrame = 0; // ns
        qint64 length = 0;       // ns
        int frames = 0;
        bool finished = false;
    };

    // Refreshes while drawing frames back to back, until the refresh ends.
    Refresh refresh()
    {
        Refresh out;
        const TaskHandle handle = model->start(true);
        QElapsedTimer elapsed;
        elapsed.start();
        qint64 lastFrame = 0;
        while (!handle.isFinished() && elapsed.elapsed() < 120'000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            window.grabWindow();
            const qint64 now = elapsed.nsecsElapsed();
            out.longestFrame = std::max(out.longestFrame, now - lastFrame);
            lastFrame = now;
            ++out.frames;
        }
        out.length = elapsed.nsecsElapsed();
        out.finished = handle.isFinished();
        return out;
    }

    QTemporaryDir folder;
    std::shared_ptr<FixedClock> clock;
    std::shared_ptr<DataCache> cache;
    std::unique_ptr<CalendarViewModel> model;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
};

void BM_LongestFrameWhileRefreshing(benchmark::State &state)
{
    const int count = int(state.range(0));
    ServerThread server(count);
    Page page(server.origin(), state.range(1) != 0);
    if (!page.root || page.model->results().isEmpty()) {
        state.SkipWithError("the page did not load");
        return;
    }
    // One refresh untimed: the server makes its bodies, the page its first use.
    if (!page.refresh().finished) {
        state.SkipWithError("the refresh did not end");
        return;
    }
    Page::Refresh last;
    double frames = 0;
    double length = 0;
    for (auto _ : state) {
        last = page.refresh();
        if (!last.finished) {
            state.SkipWithError("the refresh did not end");
            return;
        }
        state.SetIterationTime(double(last.longestFrame) / 1e9);
        frames += last.frames;
        length += double(last.length) / 1e6;
    }
    if (page.model->lastErrorText().contains(u"calendar"))
        state.SkipWithError("the calendar was not refreshed");
    state.counters["frames"] = frames / double(state.iterations());
    state.counters["refresh_ms"] = length / double(state.iterations());
    state.counters["events"] = double(page.model->rawResults().size());
}
BENCHMARK(BM_LongestFrameWhileRefreshing)
    ->ArgNames({"notices", "reduceMotion"})
    ->Args({5000, 0})
    ->Args({5000, 1})
    ->Args({50000, 0})
    ->Args({50000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
