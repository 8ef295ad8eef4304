#include "results/calendarviewmodel.h"

#include "foundation/calendar.h"
#include "foundation/clock.h"
#include "foundation/freshness.h"
#include "foundation/outcome.h"
#include "foundation/stamptext.h"
#include "platform/bundleinfo.h"
#include "platform/datacache.h"
#include "records/dataserviceerror.h"
#include "results/calendarcellmodel.h"
#include "results/companylistmodel.h"
#include "results/daybucketmodel.h"
#include "results/eventmerge.h"
#include "results/marketcapservice.h"
#include "results/nseservice.h"
#include "results/quarteroptionmodel.h"
#include "results/resultslog.h"
#include "results/resultstext.h"

#include <QPointer>

#include <algorithm>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

QList<ResultQuarter> optionsOn(Date instant, const Calendar &calendar)
{
    const auto options = ResultQuarter::options(instant, calendar);
    return QList<ResultQuarter>(options.begin(), options.end());
}

} // namespace

// Collects the change signals of a rebuild and sends them once it is done,
// so that whatever reacts to the first one already sees the whole new state.
class CalendarViewModel::PublishBatch
{
public:
    explicit PublishBatch(CalendarViewModel *model) : m_model(model) { ++m_model->m_batchDepth; }
    ~PublishBatch()
    {
        if (--m_model->m_batchDepth == 0)
            m_model->flush();
    }
    PublishBatch(const PublishBatch &) = delete;
    PublishBatch &operator=(const PublishBatch &) = delete;

private:
    CalendarViewModel *m_model;
};

CalendarViewModel::CalendarViewModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_nse(std::move(dependencies.nse))
    , m_mcap(std::move(dependencies.mcap))
    , m_cache(std::move(dependencies.cache))
    , m_clock(std::move(dependencies.clock))
    , m_bundleIdentifier(std::move(dependencies.bundleIdentifier))
    , m_searchDelay(dependencies.searchDelay)
    , m_calendar(Calendar::india())
    , m_monthFormatter(u"MMMM yyyy", DateFormat::Locale::india)
    , m_resultsModel(new CompanyListModel(this))
    , m_monthCellsModel(new CalendarCellModel(this))
    , m_quarterOptionsModel(new QuarterOptionModel(this))
    , m_searchMatchesModel(new CompanyListModel(this))
    , m_searchListedModel(new CompanyListModel(this))
    , m_selectedDayModel(new DayBucketModel(this))
{
    Q_ASSERT(m_nse && m_mcap && m_cache && m_clock);
    const Date created = now();
    m_displayedMonth = created;
    m_selectedQuarter = ResultQuarter::reporting(created, m_calendar);
    m_quarterOptions = optionsOn(created, m_calendar);
    m_quarterOptionsModel->setQuarters(m_quarterOptions);

    const qint64 launchQuarter = dependencies.launchQuarter ? dependencies.launchQuarter() : 0;
    if (launchQuarter > 0) {
        for (const ResultQuarter &option : std::as_const(m_quarterOptions)) {
            if (option.id() == launchQuarter) {
                setSelectedQuarter(option);
                break;
            }
        }
    }
    rebuildMonthTitle();
    rebuildMonthCells();
}

CalendarViewModel::~CalendarViewModel()
{
    // Cancel while every member is still alive: a task that resumes during
    // the teardown sees its token set and touches nothing.
    ++m_coverageGeneration;
    m_searchTask.cancel();
    m_loadTask.cancel();
    m_coverageTask.cancel();
}

QList<CompanyResult> CalendarViewModel::resultsOn(Date day) const
{
    return CalendarLayout::eventsOn(m_results, m_resultsByDay, m_calendar.startOfDay(day)).toList();
}

Date CalendarViewModel::now() const
{
    return m_clock->now();
}

Date CalendarViewModel::today() const
{
    return m_calendar.startOfDay(now());
}

// Loading ---------------------------------------------------------------------

TaskHandle CalendarViewModel::start(bool force)
{
    // The generation goes up first: cancelling the older fetch may let it
    // run to its end at once, and it must already find itself superseded.
    ++m_coverageGeneration;
    m_coverageTask.reset();
    return m_loadTask.start([this, force](CancellationToken token) { return runLoad(force, token); });
}

QCoro::Task<> CalendarViewModel::runLoad(bool force, CancellationToken token)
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

QCoro::Task<> CalendarViewModel::performLoad(bool force, CancellationToken token)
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
    followQuarterOptions(loadNow);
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
    const Outcome<ResultsBatch> fetched = co_await outcomeOf(nse->fetchResults(windowStart, windowEnd, token));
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
        takeWindow(*fetched.value, windowStart, m_calendar.addingDays(loadToday, -keepDays), fetchedAt);
        if (stopped())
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

QCoro::Task<> CalendarViewModel::showCachedCopy(CancellationToken token)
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

void CalendarViewModel::takeSavedCopy(const DataCache::SavedCopies &saved)
{
    if (BundleInfo::isUpdateTestIdentifier(m_bundleIdentifier) || m_isMainLoadRunning || !m_rawResults.isEmpty())
        return;
    showSavedMainboard(saved.mainboard);
    if (saved.caps)
        setCaps(saved.caps->caps);
    showSavedEvents(saved.events);
}

void CalendarViewModel::showSavedMainboard(const std::optional<DataCache::CachedSymbols> &mainboard)
{
    if (mainboard && mainboard->symbols.size() >= minMainboardSymbols)
        setMainboard(QSet<QString>(mainboard->symbols.cbegin(), mainboard->symbols.cend()), mainboard->savedAt);
}

void CalendarViewModel::showSavedEvents(const std::optional<DataCache::CachedEvents> &events)
{
    if (!events || events->results.isEmpty())
        return;
    m_rawResults = events->results;
    m_movedKeys = QSet<QString>(events->movedKeys.cbegin(), events->movedKeys.cend());
    m_loadedFrom = events->loadedFrom;
    setLastUpdated(events->savedAt);
    // Whatever reacts to the new state may start another load: a load that
    // showed the copy checks again.
    publishResults(true);
}

void CalendarViewModel::followQuarterOptions(Date loadNow)
{
    // A selection left at the default follows the reporting quarter into a
    // new quarter; a chosen one stays while it is offered.
    const QList<ResultQuarter> options = optionsOn(loadNow, m_calendar);
    if (options == m_quarterOptions)
        return;
    const bool keptDefault = m_quarterOptions.size() >= 2 && m_selectedQuarter == m_quarterOptions[1];
    setQuarterOptions(options);
    if (keptDefault || !options.contains(m_selectedQuarter))
        setSelectedQuarter(options[1]);
}

bool CalendarViewModel::hasFreshEvents(Date loadNow) const
{
    // A fetch time in the future never is.
    return m_lastUpdated && !m_rawResults.isEmpty() && Freshness::isFresh(*m_lastUpdated, loadNow, eventsFreshFor);
}

void CalendarViewModel::takeWindow(const ResultsBatch &batch, Date windowStart, Date keepFloor, Date fetchedAt)
{
    const std::optional<Date> lastFetchDay =
        m_lastUpdated ? std::optional(m_calendar.startOfDay(*m_lastUpdated)) : std::nullopt;
    EventMerge::Merged merged =
        EventMerge::joinWindow(m_rawResults, m_loadedFrom, lastFetchDay, batch.results, windowStart, keepFloor);
    m_rawResults = std::move(merged.events);
    m_loadedFrom = merged.loadedFrom;
    m_movedKeys.unite(batch.movedKeys);
    setLastUpdated(fetchedAt);
    publishResults(true);
}

QCoro::Task<QStringList> CalendarViewModel::loadSecondaryFeeds(Date loadNow, CancellationToken token)
{
    QPointer self(this);
    const std::shared_ptr<NSEService> nse = m_nse;
    const std::shared_ptr<MarketCapService> mcap = m_mcap;
    const std::shared_ptr<DataCache> cache = m_cache;
    QStringList notes;

    // Both run side by side, then are taken in one by one.
    const bool mainboardDue = m_mainboard.isEmpty() || !m_mainboardSavedAt
        || loadNow.since(*m_mainboardSavedAt) > mainboardCacheAge;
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
            recomputeQuarterStats();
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
        publishResults(false);
    }
    co_return notes;
}

void CalendarViewModel::finishLoad(const QStringList &notes)
{
    if (!notes.isEmpty())
        setLastError(notes.join(u" \u00B7 "_s));
    setIsLoading(false);
    setIsRefreshingBackground(false);
    extendCoverageIfNeeded();
}

QCoro::Task<> CalendarViewModel::saveEvents(Date fetchedAt)
{
    if (!m_loadedFrom)
        co_return;
    const std::shared_ptr<DataCache> cache = m_cache;
    co_await cache->saveEvents(m_rawResults, m_movedKeys, *m_loadedFrom, fetchedAt);
}

void CalendarViewModel::refreshIfStale()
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

std::optional<Date> CalendarViewModel::neededFrom() const
{
    const std::optional<Date> quarterStart = m_selectedQuarter.reportingStart(m_calendar);
    const Calendar::Day shown = m_calendar.day(m_displayedMonth);
    const std::optional<Date> monthStart = m_calendar.date(shown.year, shown.month, 1);
    if (quarterStart && monthStart)
        return std::min(*quarterStart, *monthStart);
    return quarterStart ? quarterStart : monthStart;
}

void CalendarViewModel::extendCoverageIfNeeded()
{
    if (m_coverageTask.hasTask() || m_rawResults.isEmpty() || !m_loadedFrom)
        return;
    const std::optional<Date> needed = neededFrom();
    if (!needed)
        return;
    const Date floor = m_calendar.addingDays(today(), -maxDaysBack);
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

QCoro::Task<> CalendarViewModel::fetchOlderResults(quint64 generation, Date target, Date end, Date previousStart,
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
            m_rawResults = EventMerge::prependOlder(fetched.value->results, m_rawResults, previousStart);
            m_movedKeys.unite(fetched.value->movedKeys);
            m_loadedFrom = target;
            publishResults(false);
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

void CalendarViewModel::finishOlderResults(quint64 generation, const CancellationToken &token, bool extendAgain)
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

// Layout ------------------------------------------------------------------------

void CalendarViewModel::publishResults(bool jumpMonthIfNeeded)
{
    PublishBatch batch(this);
    setResults(CalendarLayout::visibleResults(m_rawResults, m_movedKeys, m_caps, std::move(m_resultsRoom)));
    if (jumpMonthIfNeeded) {
        if (const auto target = CalendarLayout::monthJumpTarget(m_results, m_displayedMonth, now(), m_calendar))
            setDisplayedMonth(*target);
    }
    rebuildMonthTitle();
    rebuildMonthCells();
    recomputeQuarterStats();
    updateSearchMatches(m_searchQuery);

    if (m_selectedDay) {
        const QList<CompanyResult> day = resultsOn(m_selectedDay->date);
        // A day whose events all went keeps showing its old list.
        if (!day.isEmpty() && !CalendarLayout::sameEvents(day, m_selectedDay->companies))
            setSelectedDay(DayBucket{m_selectedDay->date, day});
    }
}

void CalendarViewModel::replaceEvents(QList<CompanyResult> rawResults, QSet<QString> movedKeys,
                                      bool jumpMonthIfNeeded)
{
    m_rawResults = std::move(rawResults);
    m_movedKeys = std::move(movedKeys);
    publishResults(jumpMonthIfNeeded);
}

void CalendarViewModel::rebuildMonthTitle()
{
    setMonthTitle(m_monthFormatter.format(m_displayedMonth));
}

void CalendarViewModel::rebuildMonthCells()
{
    setMonthCells(CalendarLayout::monthCells(m_displayedMonth, m_resultsByDay, now(), m_calendar));
}

void CalendarViewModel::recomputeQuarterStats()
{
    const auto stats =
        CalendarLayout::quarterStats(m_results, m_selectedQuarter.id(), m_mainboard, now(), m_calendar);
    setProgress(stats.progress);
    setScheduledThisQuarter(stats.scheduled);
}

void CalendarViewModel::selectDay(const CalendarCell &cell)
{
    if (cell.count <= 0) {
        setSelectedDay(std::nullopt);
        setHighlightedSymbol(std::nullopt);
        return;
    }
    setHighlightedSymbol(std::nullopt);
    setSelectedDay(
        DayBucket{cell.date, resultsOn(cell.date)});
}

void CalendarViewModel::selectCell(int index)
{
    if (index >= 0 && index < m_monthCells.size())
        selectDay(m_monthCells.at(index));
}

void CalendarViewModel::shiftMonth(int months)
{
    setDisplayedMonth(m_calendar.addingMonths(m_displayedMonth, months));
    rebuildMonthTitle();
    rebuildMonthCells();
    extendCoverageIfNeeded();
}

void CalendarViewModel::showToday()
{
    setDisplayedMonth(now());
    rebuildMonthTitle();
    rebuildMonthCells();
}

std::optional<QString> CalendarViewModel::lastUpdatedText() const
{
    if (!m_lastUpdated)
        return std::nullopt;
    return StampText::stamp(*m_lastUpdated, now());
}

// Search and day order ----------------------------------------------------------

bool CalendarViewModel::showSearchResults() const
{
    return CalendarLayout::hasSearchText(m_searchQuery);
}

void CalendarViewModel::scheduleSearchUpdate()
{
    m_searchTask.start([this, text = m_searchQuery](CancellationToken token) { return runSearch(text, token); });
}

QCoro::Task<> CalendarViewModel::runSearch(QString text, CancellationToken token)
{
    QPointer self(this);
    co_await sleepFor(m_searchDelay, token);
    if (!self || token.isCancelled())
        co_return;
    updateSearchMatches(text);
}

void CalendarViewModel::updateSearchMatches(const QString &text)
{
    setSearchMatches(CalendarLayout::searchMatches(m_results, text, std::move(m_searchMatchesRoom)));
}

void CalendarViewModel::selectSearchResult(const CompanyResult &result)
{
    setDisplayedMonth(result.resultDate);
    rebuildMonthTitle();
    rebuildMonthCells();
    setHighlightedSymbol(result.symbol);
    const Date day = m_calendar.startOfDay(result.resultDate);
    QList<CompanyResult> companies = resultsOn(day);
    if (companies.isEmpty())
        companies = {result};
    setSelectedDay(DayBucket{day, companies});
    setSearchQuery(QString());
    setSearchMatches({});
}

void CalendarViewModel::selectSearchMatch(int index)
{
    if (index >= 0 && index < m_searchMatches.size())
        selectSearchResult(m_searchMatches.at(index));
}

void CalendarViewModel::clearSearchMatches()
{
    setSearchMatches({});
}

void CalendarViewModel::clearSearch()
{
    setSearchQuery(QString());
    setSearchMatches({});
}

bool CalendarViewModel::chooseFirstMatch()
{
    if (!m_searchTask.current().isFinished()) {
        m_searchTask.cancel();
        updateSearchMatches(m_searchQuery);
    }
    if (m_searchMatches.isEmpty())
        return false;
    selectSearchResult(m_searchMatches.first());
    return true;
}

QString CalendarViewModel::searchFooterText() const
{
    return ResultsText::searchFooter(m_searchMatches.size()).value_or(QString());
}

QString CalendarViewModel::noMatchText() const
{
    return ResultsText::noMatchText(m_searchQuery);
}

QList<CompanyResult> CalendarViewModel::sortCompanies(const QList<CompanyResult> &companies) const
{
    return CalendarLayout::sortCompanies(companies, m_marketCapSort);
}

// Publishing --------------------------------------------------------------------

void CalendarViewModel::announce(unsigned published)
{
    m_pending |= published;
    if (m_batchDepth == 0)
        flush();
}

void CalendarViewModel::flush()
{
    const unsigned pending = std::exchange(m_pending, 0u);
    // The models first, so that every list is current before any signal.
    if (pending & PublishedResults)
        m_resultsModel->setEvents(m_results);
    if (pending & PublishedMonthCells)
        m_monthCellsModel->setCells(m_monthCells);
    if (pending & PublishedSearchMatches) {
        m_searchMatchesModel->setEvents(m_searchMatches);
        m_searchListedModel->setEvents(m_searchMatches.mid(0, ResultsText::searchListLimit));
    }
    if (pending & PublishedSelectedDay)
        syncSelectedDayModel();

    if (pending & PublishedResults)
        emit resultsChanged();
    if (pending & PublishedResultsByDay)
        emit resultsByDayChanged();
    if (pending & PublishedDisplayedMonth)
        emit displayedMonthChanged();
    if (pending & PublishedMonthTitle)
        emit monthTitleChanged();
    if (pending & PublishedMonthCells)
        emit monthCellsChanged();
    if (pending & PublishedProgress)
        emit progressChanged();
    if (pending & PublishedScheduled)
        emit scheduledThisQuarterChanged();
    if (pending & PublishedSearchMatches)
        emit searchMatchesChanged();
    if (pending & PublishedSelectedDay)
        emit selectedDayChanged();
}

void CalendarViewModel::syncSelectedDayModel()
{
    if (!m_selectedDay) {
        m_selectedDayModel->setCompanies({});
        m_selectedDayModel->setDate(QDateTime());
        return;
    }
    m_selectedDayModel->setDate(m_selectedDay->date.toDateTime());
    m_selectedDayModel->setCompanies(sortCompanies(m_selectedDay->companies));
}

void CalendarViewModel::setResults(EventList results)
{
    if (results == m_results) {
        m_resultsRoom = results.takePicks();
        return;
    }
    // The index is made from the list, so the two change together.
    m_resultsByDay = CalendarLayout::dayIndex(results, m_calendar);
    m_resultsRoom = std::exchange(m_results, std::move(results)).takePicks();
    announce(PublishedResults | PublishedResultsByDay);
}

void CalendarViewModel::setMonthTitle(const QString &title)
{
    if (title == m_monthTitle)
        return;
    m_monthTitle = title;
    announce(PublishedMonthTitle);
}

void CalendarViewModel::setMonthCells(const QList<CalendarCell> &cells)
{
    if (cells == m_monthCells)
        return;
    m_monthCells = cells;
    announce(PublishedMonthCells);
}

void CalendarViewModel::setProgress(const QuarterProgress &progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    announce(PublishedProgress);
}

void CalendarViewModel::setScheduledThisQuarter(qint64 scheduled)
{
    if (scheduled == m_scheduledThisQuarter)
        return;
    m_scheduledThisQuarter = scheduled;
    announce(PublishedScheduled);
}

void CalendarViewModel::setSearchMatches(EventList matches)
{
    if (matches == m_searchMatches) {
        m_searchMatchesRoom = matches.takePicks();
        return;
    }
    m_searchMatchesRoom = std::exchange(m_searchMatches, std::move(matches)).takePicks();
    announce(PublishedSearchMatches);
}

void CalendarViewModel::setSelectedDay(const std::optional<DayBucket> &day)
{
    if (day == m_selectedDay)
        return;
    m_selectedDay = day;
    announce(PublishedSelectedDay);
}

void CalendarViewModel::setDisplayedMonth(Date month)
{
    if (month == m_displayedMonth)
        return;
    m_displayedMonth = month;
    announce(PublishedDisplayedMonth);
}

void CalendarViewModel::setIsLoading(bool loading)
{
    if (loading == m_isLoading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

void CalendarViewModel::setIsRefreshingBackground(bool refreshing)
{
    if (refreshing == m_isRefreshingBackground)
        return;
    m_isRefreshingBackground = refreshing;
    emit isRefreshingBackgroundChanged();
    // The header shows the update time again once the refresh ends, and the
    // time may have turned into another day's meanwhile.
    if (!refreshing)
        emit lastUpdatedTextChanged();
}

void CalendarViewModel::setLastError(const std::optional<QString> &error)
{
    if (error == m_lastError)
        return;
    m_lastError = error;
    emit lastErrorChanged();
}

void CalendarViewModel::setLastUpdated(std::optional<Date> updated)
{
    if (updated == m_lastUpdated)
        return;
    m_lastUpdated = updated;
    emit lastUpdatedChanged();
    emit lastUpdatedTextChanged();
}

void CalendarViewModel::setMarketCapSort(MarketCapSort sort)
{
    if (sort == m_marketCapSort)
        return;
    m_marketCapSort = sort;
    if (m_selectedDay)
        syncSelectedDayModel();
    emit marketCapSortChanged();
}

void CalendarViewModel::setSelectedQuarter(const ResultQuarter &quarter)
{
    if (quarter == m_selectedQuarter)
        return;
    m_selectedQuarter = quarter;
    emit selectedQuarterChanged();
    recomputeQuarterStats();
    extendCoverageIfNeeded();
}

void CalendarViewModel::setQuarterOptions(const QList<ResultQuarter> &options)
{
    if (options == m_quarterOptions)
        return;
    m_quarterOptions = options;
    m_quarterOptionsModel->setQuarters(m_quarterOptions);
    emit quarterOptionsChanged();
}

void CalendarViewModel::setHighlightedSymbol(const std::optional<QString> &symbol)
{
    if (symbol == m_highlightedSymbol)
        return;
    m_highlightedSymbol = symbol;
    m_selectedDayModel->setHighlightedSymbol(symbol);
    emit highlightedSymbolChanged();
}

void CalendarViewModel::setSearchQuery(const QString &query)
{
    if (query != m_searchQuery) {
        m_searchQuery = query;
        emit searchQueryChanged();
    }
    scheduleSearchUpdate();
}

void CalendarViewModel::setCaps(const QMap<QString, double> &caps)
{
    m_caps.clear();
    for (auto it = caps.cbegin(); it != caps.cend(); ++it)
        m_caps.insert(it.key(), it.value());
}

void CalendarViewModel::setMainboard(const QSet<QString> &symbols, Date savedAt)
{
    const bool changed = symbols != m_mainboard;
    m_mainboard = symbols;
    m_mainboardSavedAt = savedAt;
    if (changed)
        emit mainboardChanged();
}

// The view side's forms -----------------------------------------------------------

QDateTime CalendarViewModel::lastUpdatedDateTime() const
{
    return m_lastUpdated ? m_lastUpdated->toDateTime() : QDateTime();
}

DayBucketModel *CalendarViewModel::selectedDayModel() const
{
    return m_selectedDay ? m_selectedDayModel : nullptr;
}

QString CalendarViewModel::marketCapSortText() const
{
    return rawValue(m_marketCapSort);
}

void CalendarViewModel::setMarketCapSortText(const QString &text)
{
    if (const auto sort = enumFromRawValue<MarketCapSort>(text))
        setMarketCapSort(*sort);
}

QStringList CalendarViewModel::marketCapSortOptions()
{
    QStringList options;
    for (MarketCapSort sort : allMarketCapSorts)
        options.append(rawValue(sort));
    return options;
}

void CalendarViewModel::setSelectedQuarterKey(int key)
{
    for (const ResultQuarter &option : std::as_const(m_quarterOptions)) {
        if (option.id() == key) {
            setSelectedQuarter(option);
            return;
        }
    }
}

void CalendarViewModel::setDisplayedMonthDateTime(const QDateTime &month)
{
    if (month.isValid())
        setDisplayedMonth(Date::fromDateTime(month));
}
