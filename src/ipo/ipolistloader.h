#pragma once

#include "foundation/clock.h"
#include "foundation/date.h"
#include "foundation/taskslot.h"
#include "ipo/feed/ipofeed.h"
#include "platform/datacache.h"
#include "records/iposummary.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The loading part of IPOViewModel: the IPO list, cache-first, and the state
// of its loads (the flags, the time of the list, the error and the note on
// failed side feeds). One task slot: a newer load supersedes the running one,
// which changes nothing once replaced.
class IPOListLoader : public QObject
{
    Q_OBJECT

public:
    // What the owner does at two points of every load.
    struct Hooks
    {
        // A new list is shown (after its time and flags): filter it again.
        std::function<void()> listShown;
        // The load is over, or was replaced (every way out of a load).
        std::function<void()> settled;
    };

    IPOListLoader(std::shared_ptr<IPOFeed> feed, std::shared_ptr<DataCache> cache, std::shared_ptr<const Clock> clock,
                  QString bundleIdentifier, Hooks hooks, QObject *parent = nullptr);
    ~IPOListLoader() override;

    // Cancels the running load; a task woken by it finds the loader gone.
    void close();

    // Starts a load in place of the running one: the saved list first when
    // nothing is shown, then a fetch unless the list is younger than 90 s
    // (always when forced).
    TaskHandle start(bool force);
    // The saved list read ahead of the first load, shown at once as that
    // load would show it; the first load then finds it held. Nothing while
    // a load runs or a list is held, and nothing in a copy made for testing
    // the updater.
    void takeSavedList(const std::optional<DataCache::CachedIPOs> &copy);
    TaskHandle task() const
    {
        return m_slot.current();
    }
    // True when no list is shown and none is under way.
    bool isIdleAndEmpty() const
    {
        return m_items.isEmpty() && m_slot.current().isFinished();
    }
    // True when the list is older than the automatic refresh allows (or its
    // time lies in the future), no load runs, and the list has a time.
    bool isStale() const;

    const QList<IPOSummary> &items() const
    {
        return m_items;
    }
    bool isLoading() const
    {
        return m_isLoading;
    }
    bool isRefreshingBackground() const
    {
        return m_isRefreshingBackground;
    }
    std::optional<Date> lastUpdated() const
    {
        return m_lastUpdated;
    }
    const std::optional<QString> &lastError() const
    {
        return m_lastError;
    }
    bool refreshFailed() const
    {
        return m_refreshFailed;
    }
    const std::optional<QString> &feedNote() const
    {
        return m_feedNote;
    }

    // The fetched list with the premium fields (when the premium feed failed)
    // and the missing subscriptions (when that feed failed) of the held rows
    // of the same id; order and length stay the fetched list's.
    static QList<IPOSummary> carriedOver(QList<IPOSummary> fetched, const QList<IPOSummary> &held, bool gmpLoaded,
                                         bool subscriptionsLoaded);

signals:
    void itemsChanged();
    void isLoadingChanged();
    void isRefreshingBackgroundChanged();
    void lastUpdatedChanged();
    void lastErrorChanged();
    void refreshFailedChanged();
    void feedNoteChanged();

private:
    QCoro::Task<> performLoad(bool force, CancellationToken token);
    // The steps of one load: the saved list (only while none is shown), the
    // freshness check, the fetch, then the fetched list published with the
    // figures of failed side feeds carried over.
    QCoro::Task<> showSavedList(CancellationToken token);
    void showSavedCopy(const std::optional<DataCache::CachedIPOs> &copy);
    bool hasFreshList() const;
    QList<IPOSummary> publishFetchedList(IPOFeed::ListResult result, Date fetchedAt);
    void setFlags(bool loading, bool refreshing);
    void settle();
    // True once the loader is gone or going: a waking task stops.
    static bool gone(const QPointer<IPOListLoader> &self);

    void setItems(const QList<IPOSummary> &items);

    std::shared_ptr<IPOFeed> m_feed;
    std::shared_ptr<DataCache> m_cache;
    std::shared_ptr<const Clock> m_clock;
    QString m_bundleIdentifier;
    Hooks m_hooks;

    QList<IPOSummary> m_items;
    bool m_isLoading = false;
    bool m_isRefreshingBackground = false;
    std::optional<Date> m_lastUpdated;
    std::optional<QString> m_lastError;
    bool m_refreshFailed = false;
    std::optional<QString> m_feedNote;
    bool m_closing = false;
    TaskSlot m_slot;
};
