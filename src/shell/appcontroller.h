#pragma once

#include "foundation/taskslot.h"
#include "shell/appmaintab.h"
#include "shell/headertext.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class CalendarViewModel;
class DataCache;
class IPOViewModel;
class UpdateModel;

// The repeating timer of the window's refresh; injectable so tests tick it.
class RefreshTimer
{
public:
    virtual ~RefreshTimer() = default;
    // Calls `tick` every `interval` from now on.
    virtual void start(std::chrono::seconds interval, std::function<void()> tick) = 0;

    // A precise repeating QTimer on the main thread.
    static std::unique_ptr<RefreshTimer> make();
};

// The window's state and timing: the two view models it owns for the life
// of the window, the selected tab, the work when the window first shows,
// the refresh on activation and every 900 s, the reload of the shown tab,
// the day sheet and the alert of a calendar that could not load. The QML of
// the main view and its header only read this and call it.
class AppController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program")
    Q_MOC_INCLUDE("ipo/ipoviewmodel.h")
    Q_MOC_INCLUDE("results/calendarviewmodel.h")
    Q_MOC_INCLUDE("update/updatemodel.h")
    Q_PROPERTY(CalendarViewModel *calendar READ calendar CONSTANT)
    Q_PROPERTY(IPOViewModel *ipo READ ipo CONSTANT)
    Q_PROPERTY(UpdateModel *updates READ updates CONSTANT)
    Q_PROPERTY(QString tab READ tabText NOTIFY tabChanged)
    Q_PROPERTY(QStringList tabs READ tabs CONSTANT)
    Q_PROPERTY(bool resultsShown READ resultsShown NOTIFY tabChanged)
    Q_PROPERTY(bool refreshDisabled READ refreshDisabled NOTIFY refreshDisabledChanged)
    Q_PROPERTY(QString refreshTooltip READ refreshTooltip NOTIFY tabChanged)
    Q_PROPERTY(HeaderText::UpdateStatus updateStatus READ updateStatus NOTIFY updateStatusChanged)
    Q_PROPERTY(bool showLoadAlert READ showLoadAlert NOTIFY loadAlertChanged)
    Q_PROPERTY(QString loadAlertMessage READ loadAlertMessage NOTIFY loadAlertChanged)
    Q_PROPERTY(QString aboutText READ aboutText CONSTANT)

public:
    static constexpr std::chrono::seconds refreshEvery{900};
    static constexpr qint64 detailDaysKept = 21;

    struct Dependencies
    {
        CalendarViewModel *calendar = nullptr; // owned by the controller from now on
        IPOViewModel *ipo = nullptr;           // owned by the controller from now on
        UpdateModel *updates = nullptr;        // shared, required (the program's: AppContext::updates())
        std::shared_ptr<DataCache> cache;      // required (the program's: AppContext::cache())
        std::unique_ptr<RefreshTimer> timer;   // RefreshTimer::make() when null
        // Whether the application is hidden; the window's own state when null.
        std::function<bool()> isHidden;
        bool opensResults = false;
        // The short version for "Up to date · version …"; the bundle's when null.
        std::function<std::optional<QString>()> shortVersion;
    };

    explicit AppController(Dependencies dependencies, QObject *parent = nullptr);
    ~AppController() override;

    CalendarViewModel *calendar() const
    {
        return m_calendar;
    }
    IPOViewModel *ipo() const
    {
        return m_ipo;
    }
    UpdateModel *updates() const
    {
        return m_updates;
    }

    AppMainTab tab() const
    {
        return m_tab;
    }
    QString tabText() const
    {
        return AppMainTabs::text(m_tab);
    }
    static QStringList tabs();
    bool resultsShown() const
    {
        return m_tab == AppMainTab::results;
    }

    // The work when the window first shows (once): the update model starts,
    // the cache is tidied, then both view models load side by side. The
    // handle ends when both loads have.
    Q_INVOKABLE void firstAppearance();
    TaskHandle firstAppearanceTask() const
    {
        return m_appearance.current();
    }
    // The application became active: the three refresh calls. A notice
    // that comes before the window's first frame (at start the platform
    // activates the window before it shows) waits for the first appearance,
    // which makes the calls first, so the first frame with the saved data
    // does not wait for the requests they may start.
    Q_INVOKABLE void applicationActivated();
    // One tick of the 900 s timer: the three refresh calls unless hidden.
    void timerTick();

    // A click on a tab's button (also on the one already shown).
    Q_INVOKABLE void selectTab(const QString &tab);
    // The reload button and Ctrl+R: a reload of the shown tab unless its
    // view model is loading.
    Q_INVOKABLE void refresh();
    bool refreshDisabled() const;
    QString refreshTooltip() const
    {
        return HeaderText::refreshTooltip(m_tab);
    }

    // The update status of the header.
    HeaderText::UpdateStatus updateStatus() const
    {
        return m_updateStatus;
    }
    // The update button: installs the ready build and restarts.
    Q_INVOKABLE void installUpdate();
    // The menu's "Check for Updates…".
    Q_INVOKABLE void checkForUpdates();

    // The alert of a calendar that has nothing to show and failed: only on
    // the Results tab.
    bool showLoadAlert() const;
    QString loadAlertMessage() const;
    // Retry: a forced calendar load. Both buttons clear the error.
    Q_INVOKABLE void retryLoad();
    Q_INVOKABLE void dismissLoadAlert();

    QString aboutText() const;

    // What the activation and the timer call, in this order; tests record
    // them. Null members call the models.
    struct RefreshCalls
    {
        std::function<void()> ipo, calendar, update;
    };
    void setRefreshCalls(RefreshCalls calls);

signals:
    void tabChanged();
    void refreshDisabledChanged();
    void updateStatusChanged();
    void loadAlertChanged();

private:
    QCoro::Task<> runFirstAppearance(CancellationToken token);
    void refreshAll();
    void updateUpdateStatus();

    CalendarViewModel *m_calendar;
    IPOViewModel *m_ipo;
    UpdateModel *m_updates;
    std::shared_ptr<DataCache> m_cache;
    std::unique_ptr<RefreshTimer> m_timer;
    std::function<bool()> m_isHidden;
    std::function<std::optional<QString>()> m_shortVersion;
    RefreshCalls m_calls;
    AppMainTab m_tab;
    HeaderText::UpdateStatus m_updateStatus;
    bool m_appeared = false;
    bool m_activatedBeforeAppearance = false;
    TaskSlot m_appearance;
};
