#pragma once

#include "foundation/date.h"
#include "foundation/taskslot.h"
#include "platform/datacache.h"
#include "records/companyresult.h"
#include "results/calendarfigures.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class Calendar;
class Clock;
class MarketCapService;
class NSEService;
struct ResultsBatch;

// The loading part of CalendarViewModel: what the cache holds, the refresh
// of result events from the exchange (merged and saved), the mainboard list
// and the market caps, and the fetch of older results when the view looks
// further back; with the state of those loads (the flags, the fetch time,
// the error line).
//
// Two task slots: the load (replaced by each start()) and at most one fetch
// of older results (dropped by start() and fenced by a generation number).
// A replaced task changes nothing after it was replaced.
class CalendarLoader : public QObject
{
    Q_OBJECT

public:
    // Fixed settings.
    static constexpr double eventsFreshFor = 600;      // s: an unforced load fetches nothing younger
    static constexpr double autoRefreshAfter = 1800;   // s: refreshIfStale() leaves younger data alone
    static constexpr double capsCacheAge = 43200;      // s: older cached caps are not used
    static constexpr double mainboardCacheAge = 86400; // s: an older mainboard list is fetched again
    static constexpr int daysBack = 100;               // the fetch window starts this many days back
    static constexpr int daysAhead = 75;               // … and ends this many days ahead
    static constexpr int maxDaysBack = 400;            // older results never reach further back
    static constexpr int keepDays = 431;               // a merge drops events older than this
    static constexpr qsizetype minMainboardSymbols = 501;

    struct Dependencies
    {
        std::shared_ptr<NSEService> nse;
        std::shared_ptr<MarketCapService> mcap;
        std::shared_ptr<DataCache> cache;
        std::shared_ptr<const Clock> clock;
        // The running bundle's identifier: an update-test copy loads nothing.
        QString bundleIdentifier;
        // Awaited once a refresh's work off the main thread has ended, before
        // it is held and published (tests hold it there to change the view
        // meanwhile). None: at once.
        std::function<QCoro::Task<>()> afterRefreshWork;
    };

    // What the owner does for a load.
    struct Hooks
    {
        // The held events changed: lay them out again (jumping to the
        // month of the events when asked).
        std::function<void(bool jumpMonthIfNeeded)> publish;
        // A load begins at this instant: offer its quarters.
        std::function<void(Date loadNow)> followQuarters;
        // A fetched mainboard list is held: the quarter figures count it.
        std::function<void()> mainboardTaken;
        // The earliest day the view needs.
        std::function<std::optional<Date>()> neededFrom;
        // What the view's figures are made from, as it stands (the caps
        // are the loader's own and filled in by it).
        std::function<CalendarFigures::Inputs()> figureInputs;
        // The held events changed, and their figures were made off the
        // main thread from the inputs above: publish them.
        std::function<void(CalendarFigures::Figures figures, bool jumpMonthIfNeeded)> publishFigures;
    };

    CalendarLoader(Dependencies dependencies, const Calendar &calendar, Hooks hooks, QObject *parent = nullptr);
    ~CalendarLoader() override;

    // Cancels the running tasks; they stop at their next check.
    void cancel();

    // Cancels the running load and any fetch of older results, starts a new
    // load and returns it.
    TaskHandle start(bool force);
    // The saved copy read ahead of the first load, shown at once as that
    // load would show it (the mainboard list, the caps, then the events);
    // the first load then finds the events held. Nothing while a load runs
    // or events are held, and nothing in a copy made for testing the updater.
    void takeSavedCopy(const DataCache::SavedCopies &saved);
    // Starts a forced load unless one is running, nothing was ever fetched,
    // or the last fetch was today and less than 1800 s ago.
    void refreshIfStale();
    // Starts a fetch of older results when the view needs days before
    // `loadedFrom` and none is running.
    void extendCoverageIfNeeded();
    // Holds these events and moved keys in place of the loaded ones (the
    // owner publishes them).
    void replaceEvents(QList<CompanyResult> rawResults, QSet<QString> movedKeys);

    bool isLoading() const
    {
        return m_isLoading;
    }
    bool isRefreshingBackground() const
    {
        return m_isRefreshingBackground;
    }
    std::optional<QString> lastError() const
    {
        return m_lastError;
    }
    void setLastError(const std::optional<QString> &error);
    std::optional<Date> lastUpdated() const
    {
        return m_lastUpdated;
    }
    const QSet<QString> &mainboard() const
    {
        return m_mainboard;
    }
    std::optional<Date> mainboardSavedAt() const
    {
        return m_mainboardSavedAt;
    }
    const QList<CompanyResult> &rawResults() const
    {
        return m_rawResults;
    }
    const QSet<QString> &movedKeys() const
    {
        return m_movedKeys;
    }
    std::optional<Date> loadedFrom() const
    {
        return m_loadedFrom;
    }
    const QHash<QString, double> &caps() const
    {
        return m_caps;
    }
    const TaskHandle &loadTask() const
    {
        return m_loadTask.current();
    }
    const TaskHandle &coverageTask() const
    {
        return m_coverageTask.current();
    }
    quint64 coverageGeneration() const
    {
        return m_coverageGeneration;
    }

signals:
    void isLoadingChanged();
    void isRefreshingBackgroundChanged();
    void lastErrorChanged();
    void lastUpdatedChanged();
    void lastUpdatedTextChanged();
    void mainboardChanged();

private:
    QCoro::Task<> runLoad(bool force, CancellationToken token);
    QCoro::Task<> performLoad(bool force, CancellationToken token);
    // The steps of one load, in order: what the cache holds (only while
    // nothing is held), the quarters of today, the freshness check, the
    // window fetched and merged, then the mainboard list and the caps.
    QCoro::Task<> showCachedCopy(CancellationToken token);
    // The pieces of a saved copy, each as it was read.
    void showSavedMainboard(const std::optional<DataCache::CachedSymbols> &mainboard);
    void showSavedEvents(const std::optional<DataCache::CachedEvents> &events);
    bool hasFreshEvents(Date loadNow) const;
    // Joins the fetched window with the held events and lays them out on a
    // worker thread, then holds and publishes them in one go; done again
    // when the held events change meanwhile. False when the load was
    // replaced first (nothing changed then).
    QCoro::Task<bool> takeWindow(ResultsBatch batch, Date windowStart, Date keepFloor, Date fetchedAt,
                                 CancellationToken token);
    // Lays the held events out again on a worker thread (new caps) and
    // publishes them; made again when the held events change meanwhile.
    QCoro::Task<> republish();
    // The notes of the feeds that failed with nothing held.
    QCoro::Task<QStringList> loadSecondaryFeeds(Date loadNow, CancellationToken token);
    // The notes (if any) become the error line; the flags go down.
    void finishLoad(const QStringList &notes);
    QCoro::Task<> saveEvents(Date fetchedAt);
    QCoro::Task<> fetchOlderResults(quint64 generation, Date target, Date end, Date previousStart,
                                    CancellationToken token);
    void finishOlderResults(quint64 generation, const CancellationToken &token, bool extendAgain);

    void setIsLoading(bool loading);
    void setIsRefreshingBackground(bool refreshing);
    void setLastUpdated(std::optional<Date> updated);
    void setMainboard(const QSet<QString> &symbols, Date savedAt);
    void setCaps(const QMap<QString, double> &caps);
    Date now() const;

    std::shared_ptr<NSEService> m_nse;
    std::shared_ptr<MarketCapService> m_mcap;
    std::shared_ptr<DataCache> m_cache;
    std::shared_ptr<const Clock> m_clock;
    QString m_bundleIdentifier;
    std::function<QCoro::Task<>()> m_afterRefreshWork;
    const Calendar &m_calendar;
    Hooks m_hooks;

    bool m_isLoading = false;
    bool m_isRefreshingBackground = false;
    std::optional<QString> m_lastError;
    std::optional<Date> m_lastUpdated;
    TaskSlot m_loadTask;
    TaskSlot m_coverageTask;
    quint64 m_coverageGeneration = 0;
    bool m_isMainLoadRunning = false;
    // Goes up whenever the held events, moved keys, coverage or caps
    // change, or figures made off the main thread are published: work made
    // from an older state is made again.
    quint64 m_heldVersion = 0;
    QList<CompanyResult> m_rawResults;
    QSet<QString> m_movedKeys;
    std::optional<Date> m_loadedFrom;
    QSet<QString> m_mainboard;
    std::optional<Date> m_mainboardSavedAt;
    QHash<QString, double> m_caps;
};
