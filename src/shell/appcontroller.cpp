/*
 * Ties the two tab view models and the update model to the main window. Their change signals are
 * forwarded as the controller's own, because its properties are computed from their state on each
 * read. The first appearance starts the repeating timer and one cancellable start-up task; later
 * activations and timer ticks both end in refreshAll.
 */
#include "shell/appcontroller.h"

#include "ipo/ipoviewmodel.h"
#include "platform/bundleinfo.h"
#include "platform/datacache.h"
#include "results/calendarviewmodel.h"
#include "update/updateconfig.h"
#include "update/updatemodel.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

class QtRefreshTimer final : public RefreshTimer
{
public:
    void start(std::chrono::seconds interval, std::function<void()> tick) override
    {
        // A coarse timer may be off by 5 percent, which is 45 s on an interval of 900 s.
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(interval);
        // A second start replaces the earlier tick; without this both would run on every timeout.
        QObject::disconnect(&m_timer, nullptr, nullptr, nullptr);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, std::move(tick));
        m_timer.start();
    }

private:
    QTimer m_timer;
};

// Hidden: no window of the program is shown at all. A minimised window, or
// one behind others, is not hidden.
bool applicationHidden()
{
    // The application state alone does not settle it, so the windows are looked at too. With no
    // top-level windows none_of is true, which counts as hidden.
    if (QGuiApplication::applicationState() == Qt::ApplicationHidden)
        return true;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return std::none_of(windows.cbegin(), windows.cend(), [](const QWindow *window) { return window->isVisible(); });
}

} // namespace

std::unique_ptr<RefreshTimer> RefreshTimer::make()
{
    return std::make_unique<QtRefreshTimer>();
}

AppController::AppController(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_calendar(dependencies.calendar)
    , m_ipo(dependencies.ipo)
    , m_updates(dependencies.updates)
    , m_cache(std::move(dependencies.cache))
    , m_timer(dependencies.timer ? std::move(dependencies.timer) : RefreshTimer::make())
    , m_isHidden(dependencies.isHidden ? std::move(dependencies.isHidden) : applicationHidden)
    , m_shortVersion(dependencies.shortVersion ? std::move(dependencies.shortVersion)
                                               : [] { return UpdateConfig::info(u"CFBundleShortVersionString"_s); })
    , m_tab(dependencies.opensResults ? AppMainTab::results : AppMainTab::ipos)
{
    Q_ASSERT(m_calendar && m_ipo && m_updates && m_cache);
    // Parenting hands both view models to the controller, which deletes them with itself. The
    // update model is shared and keeps its owner.
    m_calendar->setParent(this);
    m_ipo->setParent(this);

    connect(m_calendar, &CalendarViewModel::resultsChanged, this, &AppController::loadAlertChanged);
    connect(m_calendar, &CalendarViewModel::lastErrorChanged, this, &AppController::loadAlertChanged);
    // refreshDisabled combines two flags of a view model, so a change of either one has to
    // announce it.
    for (auto signal : {&CalendarViewModel::isLoadingChanged, &CalendarViewModel::isRefreshingBackgroundChanged})
        connect(m_calendar, signal, this, &AppController::refreshDisabledChanged);
    for (auto signal : {&IPOViewModel::isLoadingChanged, &IPOViewModel::isRefreshingBackgroundChanged})
        connect(m_ipo, signal, this, &AppController::refreshDisabledChanged);
    connect(m_updates, &UpdateModel::phaseChanged, this, &AppController::updateUpdateStatus);
    // Fills the status before the first phase change, so the header has one to show from the
    // start.
    updateUpdateStatus();

    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            applicationActivated();
    });
}

AppController::~AppController()
{
    // The start-up task may still be waiting for the cache; cancelling makes it stop before it
    // starts the loads.
    m_appearance.cancel();
}

QStringList AppController::tabs()
{
    QStringList texts;
    for (AppMainTab tab : AppMainTabs::all)
        texts.append(AppMainTabs::text(tab));
    return texts;
}

// Timing ----------------------------------------------------------------------

void AppController::firstAppearance()
{
    if (m_appeared)
        return;
    m_appeared = true;
    // An activation that came first keeps its place: its calls, then the
    // start-up work.
    if (std::exchange(m_activatedBeforeAppearance, false))
        refreshAll();
    m_timer->start(refreshEvery, [this] { timerTick(); });
    m_appearance.start([this](CancellationToken token) { return runFirstAppearance(token); });
}

QCoro::Task<> AppController::runFirstAppearance(CancellationToken token)
{
    // The controller can be deleted while the task waits, so `self` is checked before a member is
    // touched again.
    QPointer self(this);
    m_updates->start();
    // A local copy keeps the cache alive through the wait, even if the controller goes.
    const std::shared_ptr<DataCache> cache = m_cache;
    co_await cache->tidy(detailDaysKept);
    if (!self || token.isCancelled())
        co_return;
    // Both loads start before either is waited for, so they run side by side.
    const TaskHandle ipoLoad = m_ipo->start(false);
    const TaskHandle calendarLoad = m_calendar->start(false);
    // From here on only the local handles are used, so no further check of `self` is needed.
    co_await ipoLoad.waitForFinished();
    co_await calendarLoad.waitForFinished();
}

void AppController::applicationActivated()
{
    if (!m_appeared) {
        // A flag and not a count: several early activations lead to a single refresh at the first
        // appearance.
        m_activatedBeforeAppearance = true;
        return;
    }
    refreshAll();
}

void AppController::timerTick()
{
    // A tick while hidden is dropped, not saved up; the next activation or visible tick does the
    // refresh.
    if (m_isHidden())
        return;
    refreshAll();
}

void AppController::refreshAll()
{
    // Always in this order: IPOs, calendar, update check.
    m_calls.ipo ? m_calls.ipo() : m_ipo->refreshIfStale();
    // Each call is replaced on its own, so setting one leaves the other two on their models.
    m_calls.calendar ? m_calls.calendar() : m_calendar->refreshIfStale();
    m_calls.update ? m_calls.update() : m_updates->checkIfDue();
}

void AppController::setRefreshCalls(RefreshCalls calls)
{
    m_calls = std::move(calls);
}

// Tabs and reload ---------------------------------------------------------------

void AppController::selectTab(const QString &text)
{
    const std::optional<AppMainTab> tab = AppMainTabs::fromText(text);
    if (!tab)
        return;
    if (*tab != m_tab) {
        // Set before the signals, because listeners read the new tab from inside them. The reload
        // state and the alert depend on the tab as well, so they are announced although neither
        // model changed.
        m_tab = *tab;
        emit tabChanged();
        emit refreshDisabledChanged();
        emit loadAlertChanged();
    }
    // Every click on IPOs with an empty list starts its load again.
    if (*tab == AppMainTab::ipos && m_ipo->items().isEmpty())
        m_ipo->start(false);
}

bool AppController::refreshDisabled() const
{
    if (m_tab == AppMainTab::results)
        return m_calendar->isLoading() || m_calendar->isRefreshingBackground();
    return m_ipo->isLoading() || m_ipo->isRefreshingBackground();
}

void AppController::refresh()
{
    // Keeps a second reload from starting while one runs, whichever way the call came in.
    if (refreshDisabled())
        return;
    if (m_tab == AppMainTab::results)
        m_calendar->start(true);
    else
        m_ipo->refresh();
}

// Updates -------------------------------------------------------------------------

void AppController::updateUpdateStatus()
{
    const HeaderText::UpdateStatus status = HeaderText::updateStatus(m_updates->phase(), m_shortVersion());
    // Different phases can give the same header status, and then nothing is announced.
    if (status == m_updateStatus)
        return;
    m_updateStatus = status;
    emit updateStatusChanged();
}

void AppController::installUpdate()
{
    // The model moves the phase itself; a click after it left ready does nothing.
    if (m_updates->phaseKind() == UpdateModel::Kind::ready)
        m_updates->installAndRestart();
}

void AppController::checkForUpdates()
{
    m_updates->check(true);
}

// The calendar's load alert ------------------------------------------

bool AppController::showLoadAlert() const
{
    // An error alone is not enough: if a reload fails while earlier results are still held, they
    // stay on show without an alert.
    return m_tab == AppMainTab::results && m_calendar->lastError().has_value() && m_calendar->results().isEmpty();
}

QString AppController::loadAlertMessage() const
{
    const QString text = m_calendar->lastError().value_or(QString());
    // A missing error and an empty one both end up as the fallback text.
    return text.isEmpty() ? u"Unknown error"_s : text;
}

void AppController::retryLoad()
{
    // Cleared before the load starts, so the old error does not stand during the retry and a new
    // failure can raise the alert again.
    m_calendar->setLastError(std::nullopt);
    m_calendar->start(true);
}

void AppController::dismissLoadAlert()
{
    m_calendar->setLastError(std::nullopt);
}

QString AppController::aboutText() const
{
    const BundleInfo &bundle = BundleInfo::main();
    // A missing version shows as a dash. Version 1.4 with build 52 reads "version 1.4 (build 52)".
    const QString version = bundle.shortVersion().isEmpty() ? u"\u2014"_s : bundle.shortVersion();
    return u"Orvane \u00B7 version "_s + version + u" (build "_s + QString::number(bundle.buildNumber()) + u')';
}
