/*
 * Loads the IPO list and publishes it with its time, flags, error and side-feed note. A load runs
 * in the one task slot: saved list if none is held, freshness check, fetch, publish, save. The
 * loader can vanish or the load be replaced during each wait, so both are checked before the load
 * goes on to change state. takeSavedList can supply the saved list before the first load, and the
 * owner hears of progress through the hooks.
 */
#include "ipo/ipolistloader.h"

#include "foundation/calendar.h"
#include "foundation/freshness.h"
#include "foundation/outcome.h"
#include "ipo/feed/ipolistparser.h"
#include "ipo/feed/ipoparser.h"
#include "ipo/ipofreshness.h"
#include "ipo/ipolog.h"
#include "ipo/ipotexts.h"
#include "platform/bundleinfo.h"
#include "platform/datacache.h"
#include "records/dataserviceerror.h"
#include "ui/propertysetter.h"

#include <QHash>

IPOListLoader::IPOListLoader(std::shared_ptr<IPOFeed> feed, std::shared_ptr<DataCache> cache,
                             std::shared_ptr<const Clock> clock, QString bundleIdentifier, Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_feed(std::move(feed))
    , m_cache(std::move(cache))
    , m_clock(std::move(clock))
    , m_bundleIdentifier(std::move(bundleIdentifier))
    , m_hooks(std::move(hooks))
{
}

IPOListLoader::~IPOListLoader()
{
    close();
}

void IPOListLoader::close()
{
    // Raised before the cancel, so that a load woken by it stops at its next check.
    m_closing = true;
    m_slot.reset();
}

bool IPOListLoader::gone(const QPointer<IPOListLoader> &self)
{
    // The pointer is tested first because the flag lives in the object itself.
    return !self || self->m_closing;
}

TaskHandle IPOListLoader::start(bool force)
{
    return m_slot.start([this, force](CancellationToken token) { return performLoad(force, token); });
}

bool IPOListLoader::isStale() const
{
    // A list without a time is not stale, and neither is one being loaded, which keeps the
    // automatic refresh from replacing a running load. At 200 s the list is not stale here,
    // although start would already fetch it again.
    if (m_isLoading || m_isRefreshingBackground || !m_lastUpdated)
        return false;
    return !Freshness::isFresh(*m_lastUpdated, m_clock->now(), IPOFreshness::autoRefreshAfter);
}

QCoro::Task<> IPOListLoader::performLoad(bool force, CancellationToken token)
{
    // Copies made for testing the updater load no market data at all.
    if (BundleInfo::isUpdateTestIdentifier(m_bundleIdentifier))
        co_return;

    QPointer<IPOListLoader> self(this);
    // Held by the load, so they outlive a loader that goes away meanwhile.
    const std::shared_ptr<DataCache> cache = m_cache;
    const std::shared_ptr<IPOFeed> feed = m_feed;

    // Every way out below settles the load; a load replaced meanwhile leaves
    // everything else to its successor.
    if (m_items.isEmpty()) {
        // This also sets the time of the list to when it was saved, and the freshness check below
        // uses it: a copy saved 60 s ago is shown without a fetch, one saved ten minutes ago is
        // shown and then refreshed.
        co_await showSavedList(token);
        if (gone(self))
            co_return;
        if (token.isCancelled()) {
            settle();
            co_return;
        }
    }

    if (!force && hasFreshList()) {
        // Needed although this load has set no flag yet: a load it replaced may have left one
        // raised.
        setFlags(false, false);
        settle();
        co_return;
    }

    // Exactly one flag is raised: loading when there is nothing to show, refreshing when a list is
    // on screen.
    setFlags(m_items.isEmpty(), !m_items.isEmpty());
    setIfChanged(m_lastError, std::nullopt, this, &IPOListLoader::lastErrorChanged);

    Outcome<IPOFeed::ListResult> fetched = co_await outcomeOf(feed->fetchIPOSummaries(token));
    if (gone(self))
        co_return;
    // Tested before the error, so that a fetch ended by its own cancellation is not reported as a
    // failure.
    if (token.isCancelled()) {
        qCDebug(lcIpo) << "list load replaced by a newer one";
        settle();
        co_return;
    }

    // A failure leaves the time of the list alone, so the held rows keep aging and a later refresh
    // is still due.
    if (fetched.error) {
        qCDebug(lcIpo) << "list not refreshed:" << describeError(fetched.error);
        // A list on screen stays and says its refresh failed.
        if (!m_items.isEmpty())
            setIfChanged(m_refreshFailed, true, this, &IPOListLoader::refreshFailedChanged);
        else
            setIfChanged(m_lastError, describeError(fetched.error), this, &IPOListLoader::lastErrorChanged);
        setFlags(false, false);
        settle();
        co_return;
    }

    // One time serves both the shown list and the saved copy, so its age is the same after a
    // restart.
    const Date fetchedAt = m_clock->now();
    const QList<IPOSummary> list = publishFetchedList(std::move(*fetched.value), fetchedAt);

    // The list is already published, so a slow save does not delay it. The flags stay raised until
    // the save ends.
    co_await cache->saveIPOs(list, fetchedAt);
    if (gone(self))
        co_return;
    // A load that replaced this one during the save owns the flags now.
    if (!token.isCancelled())
        setFlags(false, false);
    settle();
}

QCoro::Task<> IPOListLoader::showSavedList(CancellationToken token)
{
    QPointer<IPOListLoader> self(this);
    const std::shared_ptr<DataCache> cache = m_cache;
    std::optional<DataCache::CachedIPOs> copy = co_await cache->loadIPOs();
    // Returns without showing anything; the caller repeats both checks, as it can't tell this exit
    // from a missing copy.
    if (gone(self) || token.isCancelled())
        co_return;
    showSavedCopy(copy);
}

void IPOListLoader::takeSavedList(const std::optional<DataCache::CachedIPOs> &copy)
{
    // The copy may arrive after a load has started or rows are held, and must not overwrite them.
    if (BundleInfo::isUpdateTestIdentifier(m_bundleIdentifier) || !m_slot.current().isFinished() || !m_items.isEmpty())
        return;
    showSavedCopy(copy);
}

void IPOListLoader::showSavedCopy(const std::optional<DataCache::CachedIPOs> &copy)
{
    if (copy && !copy->items.isEmpty()) {
        // The saved rows are judged again for today in India, as the copy may stem from an earlier
        // day.
        setItems(IPOParser::rejudged(copy->items, Calendar::india().startOfDay(m_clock->now())));
        setIfChanged(m_lastUpdated, copy->savedAt, this, &IPOListLoader::lastUpdatedChanged);
        // Comes last because the owner filters the items set above.
        m_hooks.listShown();
    }
}

bool IPOListLoader::hasFreshList() const
{
    return !m_items.isEmpty() && m_lastUpdated
           && Freshness::isFresh(*m_lastUpdated, m_clock->now(), IPOFreshness::listFreshFor);
}

QList<IPOSummary> IPOListLoader::publishFetchedList(IPOFeed::ListResult result, Date fetchedAt)
{
    // Must run before setItems, while m_items still holds the earlier rows whose figures may be
    // needed.
    QList<IPOSummary> list =
        carriedOver(std::move(result.items), m_items, result.gmpLoaded, result.subscriptionsLoaded);
    std::optional<QString> note = IPOTexts::feedNote(result.gmpLoaded, result.subscriptionsLoaded);
    if (note)
        qCDebug(lcIpo).noquote() << *note;
    setIfChanged(m_feedNote, std::move(note), this, &IPOListLoader::feedNoteChanged);
    setItems(list);
    setIfChanged(m_lastUpdated, fetchedAt, this, &IPOListLoader::lastUpdatedChanged);
    setIfChanged(m_refreshFailed, false, this, &IPOListLoader::refreshFailedChanged);
    m_hooks.listShown();
    return list;
}

QList<IPOSummary> IPOListLoader::carriedOver(QList<IPOSummary> fetched, const QList<IPOSummary> &held, bool gmpLoaded,
                                             bool subscriptionsLoaded)
{
    if (gmpLoaded && subscriptionsLoaded)
        return fetched;
    // A side feed that failed keeps the figures the list had before.
    QHash<qint64, qsizetype> earlier;
    for (qsizetype i = 0; i < held.size(); ++i)
        if (!earlier.contains(held.at(i).id)) // an id held twice counts by its first row
            earlier.insert(held.at(i).id, i);
    // Rows are matched by id. With the premium feed down, a fetched row 7 takes the premium of
    // held row 7, a row that is new keeps its own fields, and a held row missing from the fetch is
    // not brought back.
    for (IPOSummary &item : fetched) {
        const auto found = earlier.constFind(item.id);
        if (found == earlier.cend())
            continue;
        const IPOSummary &old = held.at(*found);
        // The premium fields are replaced as a block, so that text, value and date belong
        // together.
        if (!gmpLoaded) {
            item.gmpText = old.gmpText;
            item.gmpValue = old.gmpValue;
            item.gmpPercentText = old.gmpPercentText;
            item.gmpUpdatedOn = old.gmpUpdatedOn;
            item.estimatedListingText = old.estimatedListingText;
            item.investorGainId = old.investorGainId;
        }
        // Here only a gap is filled; a subscription that came with the fetched row is newer and
        // stays.
        if (!subscriptionsLoaded && !item.subscription)
            item.subscription = old.subscription;
    }
    return fetched;
}

void IPOListLoader::setFlags(bool loading, bool refreshing)
{
    setIfChanged(m_isLoading, loading, this, &IPOListLoader::isLoadingChanged);
    setIfChanged(m_isRefreshingBackground, refreshing, this, &IPOListLoader::isRefreshingBackgroundChanged);
}

void IPOListLoader::settle()
{
    m_hooks.settled();
}

void IPOListLoader::setItems(const QList<IPOSummary> &items)
{
    setIfChanged(m_items, items, this, &IPOListLoader::itemsChanged);
}
