/*
 * Joins the loader, the search and the selection into one state for the view, and derives the
 * month grid, the title and the quarter figures from the shown events. The parts reach one another
 * through the hooks and signals set up here. New events arrive through publishResults(), which
 * lays them out on the spot, or through publishFigures(), which takes over a layout made on a
 * worker. Both work inside a PublishBatch: setters mark what changed, and flush() then refreshes
 * the list models before it sends the signals. Results and their day index are set first, because
 * the other values are read from them.
 */
#include "results/calendarviewmodel.h"

#include "foundation/calendar.h"
#include "foundation/clock.h"
#include "foundation/offthread.h"
#include "foundation/stamptext.h"
#include "results/calendarcellmodel.h"
#include "results/companylistmodel.h"
#include "ui/propertysetter.h"

#include <utility>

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
    explicit PublishBatch(CalendarViewModel *model)
        : m_model(model)
    {
        // Batches can nest: the depth counts the open ones, and announce() only collects while it
        // is above zero.
        ++m_model->m_batchDepth;
    }
    ~PublishBatch()
    {
        // Only the end of the outermost batch sends the signals, so an inner one cannot show a
        // half-built state.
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
    , m_clock(dependencies.clock)
    , m_calendar(Calendar::india())
    , m_monthFormatter(u"MMMM yyyy", DateFormat::Locale::india)
    , m_resultsModel(new CompanyListModel(this))
    , m_monthCellsModel(new CalendarCellModel(this))
{
    // Checked before the pointers are moved out of `dependencies` below, which leaves them null.
    Q_ASSERT(dependencies.nse && dependencies.mcap && dependencies.cache && m_clock);
    // The hooks use m_selection and m_search, which are created further down, so the loader must
    // not call a hook before both exist.
    m_loader = new CalendarLoader(
        CalendarLoader::Dependencies{
            .nse = std::move(dependencies.nse),
            .mcap = std::move(dependencies.mcap),
            .cache = std::move(dependencies.cache),
            .clock = m_clock,
            .bundleIdentifier = std::move(dependencies.bundleIdentifier),
            .afterRefreshWork = std::move(dependencies.afterRefreshWork),
        },
        m_calendar,
        CalendarLoader::Hooks{
            .publish = [this](bool jumpMonthIfNeeded) { publishResults(jumpMonthIfNeeded); },
            .followQuarters =
                [this](Date loadNow) { m_selection->followQuarterOptions(optionsOn(loadNow, m_calendar)); },
            .mainboardTaken = [this] { recomputeQuarterStats(); },
            .neededFrom = [this] { return neededFrom(); },
            .figureInputs = [this] { return figureInputs(); },
            .publishFigures = [this](CalendarFigures::Figures figures,
                                     bool jumpMonthIfNeeded) { publishFigures(std::move(figures), jumpMonthIfNeeded); },
        },
        this);
    // The search keeps a reference to m_results, not a copy, so it searches whatever list is
    // assigned to that member later.
    m_search = new CalendarSearch(m_results, dependencies.searchDelay, this);
    // One instant serves both the selected quarter and the options, so the two agree even if a day
    // ends in between.
    const Date created = now();
    m_selection = new CalendarSelection(m_calendar, created, ResultQuarter::reporting(created, m_calendar),
                                        optionsOn(created, m_calendar), this);
    // Connected before the launch quarter is applied, so that a changed quarter also recounts its
    // figures and checks the coverage.
    connectParts();

    // Without a launch quarter, with a key of zero or less, or with a key that is not offered, the
    // reporting quarter stays selected.
    const qint64 launchQuarter = dependencies.launchQuarter ? dependencies.launchQuarter() : 0;
    if (launchQuarter > 0) {
        for (const ResultQuarter &option : quarterOptions()) {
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
    m_search->cancel();
    m_loader->cancel();
}

void CalendarViewModel::connectParts()
{
    // The parts' signals are the view model's own; the month, the open day
    // and the matches go out with the rest of a rebuild.
    connect(m_loader, &CalendarLoader::isLoadingChanged, this, &CalendarViewModel::isLoadingChanged);
    connect(m_loader, &CalendarLoader::isRefreshingBackgroundChanged, this,
            &CalendarViewModel::isRefreshingBackgroundChanged);
    connect(m_loader, &CalendarLoader::lastErrorChanged, this, &CalendarViewModel::lastErrorChanged);
    connect(m_loader, &CalendarLoader::lastUpdatedChanged, this, &CalendarViewModel::lastUpdatedChanged);
    connect(m_loader, &CalendarLoader::lastUpdatedTextChanged, this, &CalendarViewModel::lastUpdatedTextChanged);
    connect(m_loader, &CalendarLoader::mainboardChanged, this, &CalendarViewModel::mainboardChanged);

    connect(m_search, &CalendarSearch::queryChanged, this, &CalendarViewModel::searchQueryChanged);
    connect(m_search, &CalendarSearch::matchesChanged, this, [this] { announce(PublishedSearchMatches); });

    connect(m_selection, &CalendarSelection::displayedMonthChanged, this,
            [this] { announce(PublishedDisplayedMonth); });
    connect(m_selection, &CalendarSelection::selectedDayChanged, this, [this] { announce(PublishedSelectedDay); });
    connect(m_selection, &CalendarSelection::highlightedSymbolChanged, this,
            &CalendarViewModel::highlightedSymbolChanged);
    connect(m_selection, &CalendarSelection::marketCapSortChanged, this, &CalendarViewModel::marketCapSortChanged);
    connect(m_selection, &CalendarSelection::quarterOptionsChanged, this, &CalendarViewModel::quarterOptionsChanged);
    // A different quarter: its figures, and maybe older results.
    connect(m_selection, &CalendarSelection::selectedQuarterChanged, this, [this] {
        emit selectedQuarterChanged();
        recomputeQuarterStats();
        extendCoverageIfNeeded();
    });
}

QList<CompanyResult> CalendarViewModel::resultsOn(Date day) const
{
    // The index is looked up by the start of the day, so an instant at any hour finds that day's
    // events.
    return CalendarLayout::eventsOn(m_results, m_resultsByDay, m_calendar.startOfDay(day)).toList();
}

Date CalendarViewModel::now() const
{
    return m_clock->now();
}

std::optional<QString> CalendarViewModel::lastUpdatedText() const
{
    const std::optional<Date> updated = lastUpdated();
    if (!updated)
        return std::nullopt;
    return StampText::stamp(*updated, now());
}

// Layout ------------------------------------------------------------------------

void CalendarViewModel::publishResults(bool jumpMonthIfNeeded)
{
    // The order of the steps matters. The results and their index come first, the month may then
    // jump to them, and only after that are the title and the cells made for the month finally
    // shown. The figures, the matches and the open day read the new results too.
    PublishBatch batch(this);
    // m_resultsRoom lends its storage to the new list, and setResults() puts back the storage of
    // whichever list is not kept.
    setResults(CalendarLayout::visibleResults(rawResults(), movedKeys(), caps(), std::move(m_resultsRoom)));
    if (jumpMonthIfNeeded) {
        if (const auto target = CalendarLayout::monthJumpTarget(m_results, displayedMonth(), now(), m_calendar))
            setDisplayedMonth(*target);
    }
    rebuildMonthTitle();
    rebuildMonthCells();
    recomputeQuarterStats();
    updateSearchMatches(searchQuery());
    refreshSelectedDay();
}

void CalendarViewModel::refreshSelectedDay()
{
    if (const std::optional<DayBucket> &open = selectedDay()) {
        // The open day is looked up by its own date in the new index, and is set again only when
        // its events differ.
        const QList<CompanyResult> day = resultsOn(open->date);
        // A day whose events all went keeps showing its old list.
        if (!day.isEmpty() && !CalendarLayout::sameEvents(day, open->companies))
            setSelectedDay(DayBucket{open->date, day});
    }
}

// Takes a snapshot that publishFigures() later compares with the live state, to tell which of the
// figures still hold.
CalendarFigures::Inputs CalendarViewModel::figureInputs()
{
    CalendarFigures::Inputs inputs;
    inputs.shown = m_results;
    inputs.shownMatches = searchMatches();
    inputs.quarterKey = selectedQuarter().id();
    inputs.mainboard = mainboard();
    inputs.now = now();
    inputs.query = searchQuery();
    // Moved, not copied, so this is more than a getter: m_resultsRoom has given its storage away
    // until a later publish puts some back.
    inputs.room = std::move(m_resultsRoom);
    return inputs;
}

// Takes over figures made on a worker, after checking each against the inputs it was made from.
// What still fits is used as it is, and what was overtaken by a change of day, quarter, mainboard
// list or query is made again here.
void CalendarViewModel::publishFigures(CalendarFigures::Figures figures, bool jumpMonthIfNeeded)
{
    using CalendarFigures::isSameList;
    // Refers into `figures`, so it must not be read once `figures` has been moved to dispose().
    const CalendarFigures::Inputs &inputs = figures.inputs;
    // Other events were published since the figures were begun: what they
    // were compared with is gone, so the held events are laid out here.
    if (!isSameList(m_results, inputs.shown)) {
        publishResults(jumpMonthIfNeeded);
        OffThread::dispose(std::move(figures));
        return;
    }

    // Held until the models let go of it, so that the list replaced is
    // freed on a worker rather than here.
    EventList before = m_results;
    {
        // The inner block closes the batch, and so resets the models, before the old list is
        // handed over for disposal below.
        PublishBatch batch(this);
        // With an unchanged list the index stays valid too, so only the spare storage is kept and
        // nothing is announced.
        if (figures.sameAsShown) {
            m_resultsRoom = figures.results.takePicks();
        } else {
            // The index was made from the same new list, so both are replaced before either is
            // announced.
            m_resultsByDay = std::move(figures.resultsByDay);
            m_resultsRoom = std::exchange(m_results, std::move(figures.results)).takePicks();
            announce(PublishedResults | PublishedResultsByDay);
        }
        if (jumpMonthIfNeeded) {
            if (const auto target = CalendarLayout::monthJumpTarget(m_results, displayedMonth(), now(), m_calendar))
                setDisplayedMonth(*target);
        }
        // Made again even for unchanged results, since the month may have jumped and the cells
        // also depend on the present time.
        rebuildMonthTitle();
        rebuildMonthCells();

        // The counts depend on the day. Inputs taken at 23:59 and published at 00:01 belong to two
        // days, so the figures are counted again.
        const bool sameDay = m_calendar.startOfDay(now()) == m_calendar.startOfDay(inputs.now);
        if (sameDay && inputs.quarterKey == selectedQuarter().id() && inputs.mainboard == mainboard()) {
            setProgress(figures.quarterStats.progress);
            setScheduledThisQuarter(figures.quarterStats.scheduled);
        } else {
            recomputeQuarterStats();
        }

        // If the query went from "ta" to "tat" meanwhile, the worker's matches answer the wrong
        // text and the search is made here. For the same query, the ready comparison holds only
        // while the matches it was made with are still held; otherwise setMatches() compares anew.
        if (inputs.query != searchQuery())
            updateSearchMatches(searchQuery());
        else if (isSameList(searchMatches(), inputs.shownMatches))
            m_search->takeMatches(std::move(figures.matches), figures.matchesSameAsShown);
        else
            m_search->setMatches(std::move(figures.matches));
        // Needs the new day index, and stays inside the batch so that its signal goes out with the
        // others.
        refreshSelectedDay();
    }
    OffThread::dispose(std::pair(std::move(before), std::move(figures)));
}

void CalendarViewModel::replaceEvents(QList<CompanyResult> rawResults, QSet<QString> movedKeys, bool jumpMonthIfNeeded)
{
    // The loader has to hold the events first, because publishResults() lays out the held ones.
    m_loader->replaceEvents(std::move(rawResults), std::move(movedKeys));
    publishResults(jumpMonthIfNeeded);
}

// Has to be called after a change of the displayed month, as does rebuildMonthCells(): the month's
// own signal is only passed on and rebuilds neither.
void CalendarViewModel::rebuildMonthTitle()
{
    setMonthTitle(m_monthFormatter.format(displayedMonth()));
}

void CalendarViewModel::rebuildMonthCells()
{
    setMonthCells(CalendarLayout::monthCells(displayedMonth(), m_resultsByDay, now(), m_calendar));
}

// The counts rest on the shown events, the selected quarter, the mainboard list and the present
// day, so a change in one of them calls for a new count.
void CalendarViewModel::recomputeQuarterStats()
{
    const auto stats = CalendarLayout::quarterStats(m_results, selectedQuarter().id(), mainboard(), now(), m_calendar);
    setProgress(stats.progress);
    setScheduledThisQuarter(stats.scheduled);
}

void CalendarViewModel::selectDay(const CalendarCell &cell)
{
    // Picking a day without events closes the open day instead of showing an empty one.
    if (cell.count <= 0) {
        setSelectedDay(std::nullopt);
        m_selection->setHighlightedSymbol(std::nullopt);
        return;
    }
    // Cleared before the day changes, so that the new day does not open with a company highlighted
    // in the one before.
    m_selection->setHighlightedSymbol(std::nullopt);
    setSelectedDay(DayBucket{cell.date, resultsOn(cell.date)});
}

void CalendarViewModel::selectCell(int index)
{
    // An index outside the grid, such as -1, is ignored.
    if (index >= 0 && index < m_monthCells.size())
        selectDay(m_monthCells.at(index));
}

void CalendarViewModel::shiftMonth(int months)
{
    setDisplayedMonth(m_calendar.addingMonths(displayedMonth(), months));
    rebuildMonthTitle();
    rebuildMonthCells();
    // An earlier month may begin before the first day loaded, and then older results are fetched.
    extendCoverageIfNeeded();
}

void CalendarViewModel::showToday()
{
    // Any instant within a month can stand for it: the title formats only month and year, and the
    // selection goes back to the 1st when it works out the days needed.
    setDisplayedMonth(now());
    rebuildMonthTitle();
    rebuildMonthCells();
}

// Search ------------------------------------------------------------------------

void CalendarViewModel::selectSearchResult(const CompanyResult &result)
{
    // `result` may belong to the matches held, so these are cleared last, after its final use.
    setDisplayedMonth(result.resultDate);
    rebuildMonthTitle();
    rebuildMonthCells();
    m_selection->setHighlightedSymbol(result.symbol);
    const Date day = m_calendar.startOfDay(result.resultDate);
    QList<CompanyResult> companies = resultsOn(day);
    // If the index has no events for that day, the day opens with the chosen result alone.
    if (companies.isEmpty())
        companies = {result};
    setSelectedDay(DayBucket{day, companies});
    setSearchQuery(QString());
    // The emptied query only schedules a search, so without this the old matches would stay until
    // the pause is over.
    m_search->setMatches({});
}

void CalendarViewModel::selectSearchMatch(int index)
{
    if (index >= 0 && index < searchMatches().size())
        selectSearchResult(searchMatches().at(index));
}

void CalendarViewModel::clearSearch()
{
    setSearchQuery(QString());
    m_search->setMatches({});
}

bool CalendarViewModel::chooseFirstMatch()
{
    // Typing may have gone on within the pause. Running the waiting search now makes the first
    // match fit the current text, not an earlier one.
    m_search->runPending();
    if (searchMatches().isEmpty())
        return false;
    selectSearchResult(searchMatches().first());
    return true;
}

// Publishing --------------------------------------------------------------------

void CalendarViewModel::announce(unsigned published)
{
    // Each value has its own bit, so one that is announced twice within a batch still gives a
    // single signal.
    m_pending |= published;
    if (m_batchDepth == 0)
        flush();
}

void CalendarViewModel::flush()
{
    // Emptied before anything is sent: a slot that changes another value during these signals
    // starts with a clean set and does not send the same ones again.
    const unsigned pending = std::exchange(m_pending, 0u);
    // The models first, so that every list is current before any signal.
    // The model holds the list published before, which a new list differs from.
    if (pending & PublishedResults)
        m_resultsModel->resetEvents(m_results);
    if (pending & PublishedMonthCells)
        m_monthCellsModel->setCells(m_monthCells);
    if (pending & PublishedSearchMatches)
        m_search->syncModels();
    if (pending & PublishedSelectedDay)
        m_selection->syncDayModel();

    // The signals follow this fixed order, whatever the order in which the values were announced.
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

void CalendarViewModel::setResults(EventList results)
{
    // An equal list leaves the held one and its index in place, and only its storage is kept for
    // the next layout.
    if (results == m_results) {
        m_resultsRoom = results.takePicks();
        return;
    }
    // The index is made from the list, so the two change together.
    m_resultsByDay = CalendarLayout::dayIndex(results, m_calendar);
    // The replaced list gives up its storage here, and the next layout writes into it.
    m_resultsRoom = std::exchange(m_results, std::move(results)).takePicks();
    announce(PublishedResults | PublishedResultsByDay);
}

// Like the setters after it, announces only a value that differs, so a rebuild with the same
// outcome resets no model and sends no signal.
void CalendarViewModel::setMonthTitle(const QString &title)
{
    if (setIfChanged(m_monthTitle, title))
        announce(PublishedMonthTitle);
}

void CalendarViewModel::setMonthCells(const QList<CalendarCell> &cells)
{
    if (setIfChanged(m_monthCells, cells))
        announce(PublishedMonthCells);
}

void CalendarViewModel::setProgress(const QuarterProgress &progress)
{
    if (setIfChanged(m_progress, progress))
        announce(PublishedProgress);
}

void CalendarViewModel::setScheduledThisQuarter(qint64 scheduled)
{
    if (setIfChanged(m_scheduledThisQuarter, scheduled))
        announce(PublishedScheduled);
}

// The view side's forms -----------------------------------------------------------

QDateTime CalendarViewModel::lastUpdatedDateTime() const
{
    const std::optional<Date> updated = lastUpdated();
    // An invalid date-time stands for "never updated".
    return updated ? updated->toDateTime() : QDateTime();
}

QString CalendarViewModel::marketCapSortText() const
{
    return rawValue(marketCapSort());
}

void CalendarViewModel::setMarketCapSortText(const QString &text)
{
    // A text that names no sort order leaves the current one in place.
    if (const auto sort = enumFromRawValue<MarketCapSort>(text))
        setMarketCapSort(*sort);
}

QStringList CalendarViewModel::marketCapSortOptions()
{
    QStringList options;
    // These are the same texts that setMarketCapSortText() turns back into a sort order.
    for (MarketCapSort sort : allMarketCapSorts)
        options.append(rawValue(sort));
    return options;
}

void CalendarViewModel::setDisplayedMonthDateTime(const QDateTime &month)
{
    // An invalid date-time is ignored and the month stays as it is.
    if (month.isValid())
        setDisplayedMonth(Date::fromDateTime(month));
}
