/*
 * Keeps the selected IPO and loads its detail, first from the cache and then from the feed.
 * select() and reloadAfter() start their coroutine in the one task slot, so a newer load takes the
 * place of the running one. After a wait, a coroutine must check that the object lives, its token
 * stands and its id is still selected before it touches a member. The setters announce a value
 * when it changes.
 */
#include "ipo/iposelection.h"

#include "foundation/freshness.h"
#include "foundation/outcome.h"
#include "ipo/ipofreshness.h"
#include "ipo/ipolog.h"
#include "platform/datacache.h"
#include "records/dataserviceerror.h"
#include "ui/propertysetter.h"

#include <algorithm>

IPOSelection::IPOSelection(const QList<IPOSummary> &items, std::shared_ptr<IPOFeed> feed,
                           std::shared_ptr<DataCache> cache, std::shared_ptr<const Clock> clock, QObject *parent)
    : QObject(parent)
    , m_items(items)
    , m_feed(std::move(feed))
    , m_cache(std::move(cache))
    , m_clock(std::move(clock))
{
}

IPOSelection::~IPOSelection()
{
    close();
}

void IPOSelection::close()
{
    // The flag must be set before the slot is reset, since the reset can wake a task that asks
    // gone(). During destruction the QPointer alone would not tell, as QObject's own destructor is
    // what clears it.
    m_closing = true;
    m_detailSlot.reset();
}

bool IPOSelection::gone(const QPointer<IPOSelection> &self)
{
    return !self || self->m_closing;
}

void IPOSelection::select(qint64 id, bool forceDetailRefresh)
{
    // The id must be set before the load starts, because loadDetail() gives up when its id is not
    // the selected one.
    setSelectedID(id);
    m_detailSlot.start(
        [this, id, forceDetailRefresh](CancellationToken token) { return loadDetail(id, forceDetailRefresh, token); });
}

void IPOSelection::clear()
{
    setSelectedID(std::nullopt);
    setSelectedDetail(std::nullopt);
    setDetailError(std::nullopt);
    setDetailSavedAt(std::nullopt);
    setIsLoadingDetail(false);
    m_detailSlot.cancel();
}

void IPOSelection::selectAdjacent(const QList<IPOSummary> &rows, int step)
{
    if (rows.isEmpty() || step == 0)
        return;
    qsizetype at = -1;
    if (m_selectedID) {
        for (qsizetype row = 0; row < rows.size(); ++row) {
            if (rows.at(row).id == *m_selectedID) {
                at = row;
                break;
            }
        }
    }
    // The clamp stops a step at the ends: from row 3 of 5, a step of 3 aims at 6 and lands on row
    // 4.
    const qsizetype target =
        at < 0 ? (step > 0 ? 0 : rows.size() - 1) : std::clamp(at + step, qsizetype(0), rows.size() - 1);
    // At either end of the list a further step selects nothing new.
    if (target != at)
        select(rows.at(target).id, false);
}

void IPOSelection::reloadAfter(TaskHandle listLoad)
{
    if (!m_selectedID)
        return;
    const qint64 id = *m_selectedID;
    m_detailSlot.start(
        [this, listLoad, id](CancellationToken token) { return reloadDetailAfter(listLoad, id, token); });
}

std::optional<IPOSummary> IPOSelection::selectedSummary() const
{
    if (!m_selectedID)
        return std::nullopt;
    // Looked up anew on each call, so the result follows the list when its rows are replaced.
    for (const IPOSummary &item : m_items)
        if (item.id == *m_selectedID)
            return item;
    return std::nullopt;
}

QCoro::Task<> IPOSelection::reloadDetailAfter(TaskHandle listLoad, qint64 id, CancellationToken token)
{
    QPointer<IPOSelection> self(this);
    // Waiting first means that loadDetail() looks the summary up in the list as the finished load
    // left it.
    co_await listLoad.waitForFinished();
    if (gone(self) || token.isCancelled() || m_selectedID != id)
        co_return;
    co_await loadDetail(id, true, token);
}

QCoro::Task<> IPOSelection::loadDetail(qint64 id, bool force, CancellationToken token)
{
    QPointer<IPOSelection> self(this);
    // These local copies keep the cache and the feed alive across the waits, even if the selection
    // is destroyed meanwhile.
    const std::shared_ptr<DataCache> cache = m_cache;
    const std::shared_ptr<IPOFeed> feed = m_feed;
    // Still the load the screen waits for: not replaced, and its IPO selected.
    const auto isCurrent = [&] { return !gone(self) && !token.isCancelled() && m_selectedID == id; };

    setDetailError(std::nullopt);
    std::optional<Date> savedTime;

    // When this IPO's detail is already on screen the cache is not read. savedTime then stays
    // empty, so the freshness test below cannot end the load and a fetch follows even without
    // force.
    if (!(m_selectedDetail && m_selectedDetail->id == id)) {
        setSelectedDetail(std::nullopt);
        setDetailSavedAt(std::nullopt);
        std::optional<DataCache::CachedIPODetail> copy = co_await cache->loadIPODetail(id);
        if (!isCurrent())
            co_return;
        if (copy) {
            // Shown as the IPO it was asked for, whatever the file says.
            copy->detail.id = id;
            setSelectedDetail(copy->detail);
            savedTime = copy->savedAt;
        }
    }

    if (!force && savedTime && Freshness::isFresh(*savedTime, m_clock->now(), IPOFreshness::detailFreshFor)) {
        // The flag may still be on from a load this one replaced, since a replaced load returns
        // without clearing it.
        setIsLoadingDetail(false);
        co_return;
    }

    setIsLoadingDetail(true);
    // An IPO that is not in the list leaves this empty; the fetch is given the id as well.
    std::optional<IPOSummary> item;
    for (const IPOSummary &candidate : m_items) {
        if (candidate.id == id) {
            item = candidate;
            break;
        }
    }

    Outcome<IPODetail> fetched = co_await outcomeOf(feed->fetchDetail(item, id, token));
    if (!isCurrent())
        co_return;

    if (fetched.error) {
        qCDebug(lcIpo) << "detail of" << id << "not refreshed:" << describeError(fetched.error);
        if (m_selectedDetail && m_selectedDetail->id == id) {
            // The page stays; after a saved copy it says how old it is.
            if (savedTime)
                setDetailSavedAt(savedTime);
        } else {
            // The error is set only when there is no page of this IPO to keep showing.
            setDetailError(describeError(fetched.error));
        }
        setIsLoadingDetail(false);
        co_return;
    }

    // A reply that names another IPO is still the one asked for: keep it
    // under the requested id, on screen and in its file.
    IPODetail &detail = *fetched.value;
    detail.id = id;
    setSelectedDetail(detail);
    setDetailSavedAt(std::nullopt);
    // The detail is already on screen while it is being saved. The reference stays valid during
    // the wait because the outcome lives in the coroutine's frame.
    co_await cache->saveIPODetail(detail, m_clock->now());
    // A newer load of the same IPO may have started during the save; it owns
    // the spinner then.
    if (isCurrent())
        setIsLoadingDetail(false);
}

void IPOSelection::setSelectedID(std::optional<qint64> value)
{
    // The summary is derived from the id, so its signal follows a real change of the id.
    if (setIfChanged(m_selectedID, value, this, &IPOSelection::selectedIDChanged))
        emit selectedSummaryChanged();
}

void IPOSelection::setSelectedDetail(std::optional<IPODetail> value)
{
    setIfChanged(m_selectedDetail, std::move(value), this, &IPOSelection::selectedDetailChanged);
}

void IPOSelection::setIsLoadingDetail(bool value)
{
    setIfChanged(m_isLoadingDetail, value, this, &IPOSelection::isLoadingDetailChanged);
}

void IPOSelection::setDetailError(std::optional<QString> value)
{
    setIfChanged(m_detailError, std::move(value), this, &IPOSelection::detailErrorChanged);
}

void IPOSelection::setDetailSavedAt(std::optional<Date> value)
{
    setIfChanged(m_detailSavedAt, value, this, &IPOSelection::detailSavedAtChanged);
}
