#include "results/calendarloader.h"

#include "foundation/calendar.h"
#include "foundation/clock.h"
#include "foundation/freshness.h"
#include "foundation/offthread.h"
#include "foundation/outcome.h"
#include "platform/bundleinfo.h"
#include "platform/datacache.h"
#include "records/dataserviceerror.h"
#include "results/eventmerge.h"
#include "results/marketcapservice.h"
#include "results/nseservice.h"
#include "results/resultslog.h"
#include "ui/propertysetter.h"

#include <QPointer>

#include <algorithm>
#include <utility>

using namespace Qt::Literals::StringLiterals;

CalendarLoader::CalendarLoader(Dependencies dependencies, const Calendar &calendar, Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_nse(std::move(dependencies.nse))
    , m_mcap(std::move(dependencies.mcap))
    , m_cache(std::move(dependencies.cache))
    , m_clock(std::move(dependencies.clock))
    , m_bundleIdentifier(std::move(dependencies.bundleIdentifier))
    , m_afterRefreshWork(std::move(dependencies.afterRefreshWork))
    , m_calendar(calendar)
    , m_hooks(std::move(hooks))
{
}

CalendarLoader::~CalendarLoader()
{
    cancel();
}

void CalendarLoader::cancel()
{
    // The generation goes up first: a fetch of older results woken by its
    // cancellation must find itself superseded.
    ++m_coverageGeneration;
    m_loadTask.cancel();
    m_coverageTask.cancel();
}

Date CalendarLoader::now() const
{
    return m_clock->now();
}

// Loading ---------------------------------------------------------------------

TaskHandle CalendarLoader::start(bool force)
{
    // The generation goes up first: cancelling the older fetch may let it
    // run to its end at once, and it must already find itself superseded.
    ++m_coverageGeneration;
    m_coverageTask.reset();
    return m_loadTask.start([this, force](CancellationToken token) { return runLoad(force, token); });
}

QCoro::Task<> CalendarLoader::runLoad(bool force, CancellationToken token)
{
    QPointer self(this);
    m_isMainLoadRunning = true;
    co_await performLoad(force, token);
    if (!self || token.isCancelled()) {
        qCDebug(lcResults) << "load replaced by a newer one";
        co_return; // the load that replaced this one owns the flag
    }
    m_isMainLoadRunning = false;
}

QCoro::Task<> CalendarLoader::performLoad(bool force, CancellationToken token)
{
    QPointer self(this);
    const auto stopped = [&] { return !self || token.isCancelled(); };

    // Copies made for testing the updater load nothing at all.
    if (BundleInfo::isUpdateTestIdentifier(m_bundleIdentifier))
        co_return;

    // Held by the frame, so a wait never outlives what it waits on.
    const std::shared_ptr<NSEService> nse = m_nse;

    if (m_rawResults.isEmpty()) {
        co_await showCachedCopy(token);
        if (stopped())
            co_return;
    }

    // This one instant serves the quarters, the freshness and the mainboard's age.
    const Date loadNow = now();
    m_hooks.followQuarters(loadNow);
    if (!force && hasFreshEvents(loadNow)) {
        finishLoad({});
        co_return;
    }

    setIsLoading(m_rawResults.isEmpty());
    setIsRefreshingBackground(!m_rawResults.isEmpty());
    setLastError(std::nullopt);
    QStringList notes;

    const Date loadToday = m_calendar.startOfDay(loadNow);
    const Date windowStart = m_calendar.addingDays(loadToday, -daysBack);
    const Date windowEnd = m_calendar.addingDays(loadToday, daysAhead);
    Outcome<ResultsBatch> fetched = co_await outcomeOf(nse->fetchResults(windowStart, windowEnd, token));
    if (stopped())
        co_return;

    if (fetched.error) {
        qCDebug(lcResults) << "events not refreshed:" << describeError(fetched.error);
        if (m_rawResults.isEmpty()) {
            setLastError(u"Result calendar: "_s + describeError(fetched.error));
            setIsLoading(false);
            setIsRefreshingBackground(false);
            co_return;
        }
        // The events on screen stay; the secondary feeds still run.
        notes.append(u"Could not refresh the calendar ("_s + describeError(fetched.error) + u')');
    } else {
        const Date fetchedAt = now();
        const bool taken = co_await takeWindow(std::move(*fetched.value), windowStart,
                                               m_calendar.addingDays(loadToday, -keepDays), fetchedAt, token);
        if (stopped() || !taken)
            co_return;
        setIsLoading(false);
        co_await saveEvents(fetchedAt);
        if (stopped())
            co_return;
    }

    notes.append(co_await loadSecondaryFeeds(loadNow, token));
    if (stopped())
        co_return;
    finishLoad(notes);
}

QCoro::Task<> CalendarLoader::showCachedCopy(CancellationToken token)
{
    QPointer self(this);
    const auto stopped = [&] { return !self || token.isCancelled(); };
    const std::shared_ptr<DataCache> cache = m_cache;

    const auto mainboard = co_await cache->loadMainboard();
    if (stopped())
        co_return;
    showSavedMainboard(mainboard);

    const auto caps = co_await cache->loadCaps(capsCacheAge);
    if (stopped())
        co_return;
    if (caps)
        setCaps(caps->caps);

    const auto events = co_await cache->loadEvents();
    if (stopped())
        co_return;
    showSavedEvents(events);
}

void CalendarLoader::takeSavedCopy(const DataCache::SavedCopies &saved)
{
    if (BundleInfo::isUpdateTestIdentifier(m_bundleIdentifier) || m_isMainLoadRunning || !m_rawResults.isEmpty())
        return;
    showSavedMainboard(saved.mainboard);
    if (saved.caps)
        setCaps(saved.caps->caps);
    showSavedEvents(saved.events);
}

void CalendarLoader::showSavedMainboard(const std::optional<DataCache::CachedSymbols> &mainboard)
{
    if (mainboard && mainboard->symbols.size() >= minMainboardSymbols)
        setMainboard(QSet<QString>(mainboard->symbols.cbegin(), mainboard->symbols.cend()), mainboard->savedAt);
}

void CalendarLoader::showSavedEvents(const std::optional<DataCache::CachedEvents> &events)
{
    if (!events || events->results.isEmpty())
        return;
    ++m_heldVersion;
    m_rawResults = events->results;
    m_movedKeys = QSet<QString>(events->movedKeys.cbegin(), events->movedKeys.cend());
    m_loadedFrom = events->loadedFrom;
    setLastUpdated(events->savedAt);
    // Whatever reacts to the new state may start another load: a load that
    // showed the copy checks again.
    m_hooks.publish(true);
}

bool CalendarLoader::hasFreshEvents(Date loadNow) const
{
    // A fetch time in the future never is.
    return m_lastUpdated && !m_rawResults.isEmpty() && Freshness::isFresh(*m_lastUpdated, loadNow, eventsFreshFor);
}

namespace {

// A fetched window joined with the held events, and laid out.
struct Joined
{
    EventMerge::Merged merged;
    QSet<QString> movedKeys;
    CalendarFigures::Figures figures;
};

} // namespace

QCoro::Task<bool> CalendarLoader::takeWindow(ResultsBatch batch, Date windowStart, Date keepFloor, Date fetchedAt,
                                             CancellationToken token)
{
    QPointer self(this);
    // Shared with each worker run: the notices stay as they were fetched.
    auto fetched = std::make_shared<const ResultsBatch>(std::move(batch));
    const Calendar *calendar = &m_calendar;
    for (;;) {
        const quint64 version = m_heldVersion;
        const std::optional<Date> lastFetchDay =
            m_lastUpdated ? std::optional(m_calendar.startOfDay(*m_lastUpdated)) : std::nullopt;
        CalendarFigures::Inputs inputs = m_hooks.figureInputs();
        inputs.caps = m_caps;
        auto joining =
            OffThread::run([held = m_rawResults, loadedFrom = m_loadedFrom, movedKeys = m_movedKeys, fetched,
                            lastFetchDay, windowStart, keepFloor, calendar, inputs = std::move(inputs)]() mutable {
                Joined joined;
                joined.merged =
                    EventMerge::joinWindow(held, loadedFrom, lastFetchDay, fetched->results, windowStart, keepFloor);
                joined.movedKeys = std::move(movedKeys);
                joined.movedKeys.unite(fetched->movedKeys);
                joined.figures =
                    CalendarFigures::make(joined.merged.events, joined.movedKeys, std::move(inputs), *calendar);
                return joined;
            });
        Joined joined = co_await std::move(joining);
        if (self && m_afterRefreshWork)
            co_await m_afterRefreshWork();
        if (!self || token.isCancelled()) {
            OffThread::dispose(std::pair(std::move(joined), std::move(fetched)));
            co_return false;
        }
        if (version != m_heldVersion) {
            // The held events changed while this ran (older results came in,
            // or others replaced them): join the window with them instead.
            qCDebug(lcResults) << "held events changed during the join; joining again";
            OffThread::dispose(std::move(joined));
            continue;
        }

        ++m_heldVersion;
        QList<CompanyResult> before = std::exchange(m_rawResults, std::move(joined.merged.events));
        m_loadedFrom = joined.merged.loadedFrom;
        m_movedKeys = std::move(joined.movedKeys);
        setLastUpdated(fetchedAt);
        m_hooks.publishFigures(std::move(joined.figures), true);
        // The events replaced are freed on a worker once the view let go.
        OffThread::dispose(std::pair(std::move(before), std::move(fetched)));
        co_return true;
    }
}

QCoro::Task<QStringList> CalendarLoader::loadSecondaryFeeds(Date loadNow, CancellationToken token)
{
    QPointer self(this);
    const std::shared_ptr<NSEService> nse = m_nse;
    const std::shared_ptr<MarketCapService> mcap = m_mcap;
    const std::shared_ptr<DataCache> cache = m_cache;
    QStringList notes;

    // Both run side by side, then are taken in one by one.
    const bool mainboardDue =
        m_mainboard.isEmpty() || !m_mainboardSavedAt || loadNow.since(*m_mainboardSavedAt) > mainboardCacheAge;
    std::optional<QCoro::Task<Outcome<QSet<QString>>>> mainboardTask;
    if (mainboardDue)
        mainboardTask.emplace(outcomeOf(nse->fetchMainboardSymbols(token)));
    QCoro::Task<Outcome<MarketCaps>> capsTask = outcomeOf(mcap->fetchNSEMarketCaps(token));

    // What arrived is taken in and saved even when a newer load replaced this
    // one meanwhile (a cancelled request arrives as a failure); only then
    // does a replaced load stop (the caller checks), leaving notes and flags
    // to the newer one.
    if (mainboardTask) {
        const Outcome<QSet<QString>> mainboard = co_await *mainboardTask;
        if (!self)
            co_return notes;
        if (mainboard.error) {
            qCDebug(lcResults) << "mainboard list not refreshed:" << describeError(mainboard.error);
            if (m_mainboard.isEmpty())
                notes.append(u"Mainboard list unavailable, so the total is an estimate"_s);
        } else {
            setMainboard(*mainboard.value, now());
            m_hooks.mainboardTaken();
            co_await cache->saveMainboard(*mainboard.value);
            if (!self)
                co_return notes;
        }
    }

    const Outcome<MarketCaps> caps = co_await capsTask;
    if (!self)
        co_return notes;
    // A reply without one usable row is no better than a failure: it must
    // neither wipe the held caps nor overwrite the good cache file.
    if (caps.error || caps.value->caps.isEmpty()) {
        qCDebug(lcResults) << "market caps not refreshed:"
                           << (caps.error ? describeError(caps.error) : u"no usable row"_s);
        if (m_caps.isEmpty())
            notes.append(u"Market caps unavailable"_s);
    } else {
        setCaps(caps.value->caps);
        co_await cache->saveCaps(caps.value->caps, caps.value->listedCount);
        if (!self)
            co_return notes;
        co_await republish();
    }
    co_return notes;
}

QCoro::Task<> CalendarLoader::republish()
{
    QPointer self(this);
    const Calendar *calendar = &m_calendar;
    for (;;) {
        const quint64 version = m_heldVersion;
        CalendarFigures::Inputs inputs = m_hooks.figureInputs();
        inputs.caps = m_caps;
        auto laying = OffThread::run(
            [raw = m_rawResults, movedKeys = m_movedKeys, calendar, inputs = std::move(inputs)]() mutable {
                return CalendarFigures::make(raw, movedKeys, std::move(inputs), *calendar);
            });
        CalendarFigures::Figures figures = co_await std::move(laying);
        if (!self) {
            OffThread::dispose(std::move(figures));
            co_return;
        }
        if (version != m_heldVersion) {
            OffThread::dispose(std::move(figures));
            continue;
        }
        ++m_heldVersion;
        m_hooks.publishFigures(std::move(figures), false);
        co_return;
    }
}

void CalendarLoader::finishLoad(const QStringList &notes)
{
    if (!notes.isEmpty())
        setLastError(notes.join(u" \u00B7 "_s));
    setIsLoading(false);
    setIsRefreshingBackground(false);
    extendCoverageIfNeeded();
}

QCoro::Task<> CalendarLoader::saveEvents(Date fetchedAt)
{
    if (!m_loadedFrom)
        co_return;
    const std::shared_ptr<DataCache> cache = m_cache;
    co_await cache->saveEvents(m_rawResults, m_movedKeys, *m_loadedFrom, fetchedAt);
}

void CalendarLoader::refreshIfStale()
{
    if (m_isLoading || m_isRefreshingBackground || !m_lastUpdated)
        return;
    const Date current = now();
    const bool fetchedToday = m_calendar.startOfDay(*m_lastUpdated) == m_calendar.startOfDay(current);
    if (fetchedToday && Freshness::isFresh(*m_lastUpdated, current, autoRefreshAfter))
        return;
    start(true);
}

// Older results -----------------------------------------------------------------

void CalendarLoader::extendCoverageIfNeeded()
{
    if (m_coverageTask.hasTask() || m_rawResults.isEmpty() || !m_loadedFrom)
        return;
    const std::optional<Date> needed = m_hooks.neededFrom();
    if (!needed)
        return;
    const Date floor = m_calendar.addingDays(m_calendar.startOfDay(now()), -maxDaysBack);
    const Date target = std::max(*needed, floor);
    if (!(target < *m_loadedFrom))
        return;
    const Date end = m_calendar.addingDays(*m_loadedFrom, -1);
    const quint64 generation = m_coverageGeneration;
    const Date previousStart = *m_loadedFrom;
    m_coverageTask.start([=, this](CancellationToken token) {
        return fetchOlderResults(generation, target, end, previousStart, token);
    });
}

QCoro::Task<> CalendarLoader::fetchOlderResults(quint64 generation, Date target, Date end, Date previousStart,
                                                CancellationToken token)
{
    QPointer self(this);
    const std::shared_ptr<NSEService> nse = m_nse;
    setIsRefreshingBackground(true);

    const Outcome<ResultsBatch> fetched = co_await outcomeOf(nse->fetchResults(target, end, token));
    if (!self)
        co_return;

    bool extendAgain = false;
    if (fetched.error) {
        qCDebug(lcResults) << "older results not loaded:" << describeError(fetched.error);
        if (!token.isCancelled())
            setLastError(u"Older results could not be loaded ("_s + describeError(fetched.error) + u')');
    } else if (!token.isCancelled()) {
        if (m_loadedFrom == previousStart) {
            ++m_heldVersion;
            m_rawResults = EventMerge::prependOlder(fetched.value->results, m_rawResults, previousStart);
            m_movedKeys.unite(fetched.value->movedKeys);
            m_loadedFrom = target;
            m_hooks.publish(false);
            extendAgain = true;
            co_await saveEvents(m_lastUpdated.value_or(now()));
            if (!self)
                co_return;
        } else {
            // A load replaced the held events while this ran: the days
            // between would be marked covered without being held. Drop the
            // fetch and measure again from the new start.
            extendAgain = true;
        }
    }
    finishOlderResults(generation, token, extendAgain);
}

void CalendarLoader::finishOlderResults(quint64 generation, const CancellationToken &token, bool extendAgain)
{
    // A load has begun since: it owns the slot and the flags now.
    if (generation != m_coverageGeneration || token.isCancelled())
        return;
    m_coverageTask.release();
    if (!m_isMainLoadRunning)
        setIsRefreshingBackground(false);
    if (extendAgain)
        extendCoverageIfNeeded();
}

void CalendarLoader::setIsLoading(bool loading)
{
    setIfChanged(m_isLoading, loading, this, &CalendarLoader::isLoadingChanged);
}

void CalendarLoader::setIsRefreshingBackground(bool refreshing)
{
    if (!setIfChanged(m_isRefreshingBackground, refreshing, this, &CalendarLoader::isRefreshingBackgroundChanged))
        return;
    // The header shows the update time again once the refresh ends, and the
    // time may have turned into another day's meanwhile.
    if (!refreshing)
        emit lastUpdatedTextChanged();
}

void CalendarLoader::setLastError(const std::optional<QString> &error)
{
    setIfChanged(m_lastError, error, this, &CalendarLoader::lastErrorChanged);
}

void CalendarLoader::setLastUpdated(std::optional<Date> updated)
{
    if (setIfChanged(m_lastUpdated, updated, this, &CalendarLoader::lastUpdatedChanged))
        emit lastUpdatedTextChanged();
}

void CalendarLoader::setCaps(const QMap<QString, double> &caps)
{
    ++m_heldVersion;
    m_caps.clear();
    for (auto it = caps.cbegin(); it != caps.cend(); ++it)
        m_caps.insert(it.key(), it.value());
}

void CalendarLoader::setMainboard(const QSet<QString> &symbols, Date savedAt)
{
    const bool changed = symbols != m_mainboard;
    m_mainboard = symbols;
    m_mainboardSavedAt = savedAt;
    if (changed)
        emit mainboardChanged();
}

void CalendarLoader::replaceEvents(QList<CompanyResult> rawResults, QSet<QString> movedKeys)
{
    ++m_heldVersion;
    m_rawResults = std::move(rawResults);
    m_movedKeys = std::move(movedKeys);
}
