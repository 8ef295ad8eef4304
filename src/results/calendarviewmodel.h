#pragma once

#include "foundation/date.h"
#include "foundation/dateformat.h"
#include "foundation/taskslot.h"
#include "records/companyresult.h"
#include "results/calendarcellmodel.h"
#include "results/calendarfigures.h"
#include "results/calendarlayout.h"
#include "results/calendarloader.h"
#include "results/calendarsearch.h"
#include "results/calendarselection.h"
#include "results/companylistmodel.h"
#include "results/daybucketmodel.h"
#include "results/quarteroptionmodel.h"
#include "results/resultquarter.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoroTask>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Calendar;
class Clock;
class DataCache;
class MarketCapService;
class NSEService;
struct ResultsBatch;

// The state behind the Results tab: it shows what the cache holds, refreshes
// result events from the exchange, merges and saves them, fetches the
// mainboard list and the market caps, fetches older results when the view
// looks further back, and lays the events out by month, day and quarter.
// Lives on the main thread; views read its properties and call its
// operations.
//
// How the view side sees it: every list is a list model owned by this object
// or one of its parts (`results`, `searchMatches` and the open day's
// companies are CompanyListModel, `monthCells` a CalendarCellModel,
// `quarterOptions` a QuarterOptionModel); single values are plain
// properties, `progress` a QuarterProgress value. An absent text reads as an
// empty text, an absent date as an invalid one. `selectedDay` is null while
// no day is open; setting it to undefined closes the day.
//
// The work is done by three parts it owns: CalendarLoader (the loads, with
// the fetch of older results), CalendarSearch (the search, 120 ms after the
// last keystroke) and CalendarSelection (month, day, order and quarter). Each
// background task runs in its part's task slot; a replaced task changes
// nothing after it was replaced. The view model lays the events out by month,
// day and quarter, publishes every rebuilt value in one batch, hands the
// parts' state out as its properties and sends their signals as its own.
class CalendarViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program")
    Q_PROPERTY(CompanyListModel *results READ resultsModel NOTIFY resultsChanged)
    Q_PROPERTY(CalendarCellModel *monthCells READ monthCellsModel NOTIFY monthCellsChanged)
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY monthTitleChanged)
    Q_PROPERTY(QuarterProgress progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(qint64 scheduledThisQuarter READ scheduledThisQuarter NOTIFY scheduledThisQuarterChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isRefreshingBackground READ isRefreshingBackground NOTIFY isRefreshingBackgroundChanged)
    Q_PROPERTY(QString lastError READ lastErrorText RESET clearLastError NOTIFY lastErrorChanged)
    Q_PROPERTY(QDateTime lastUpdated READ lastUpdatedDateTime NOTIFY lastUpdatedChanged)
    Q_PROPERTY(DayBucketModel *selectedDay READ selectedDayModel RESET closeSelectedDay NOTIFY selectedDayChanged)
    Q_PROPERTY(QString marketCapSort READ marketCapSortText WRITE setMarketCapSortText NOTIFY marketCapSortChanged)
    Q_PROPERTY(QStringList marketCapSortOptions READ marketCapSortOptions CONSTANT)
    Q_PROPERTY(int selectedQuarter READ selectedQuarterKey WRITE setSelectedQuarterKey NOTIFY selectedQuarterChanged)
    Q_PROPERTY(QuarterOptionModel *quarterOptions READ quarterOptionsModel NOTIFY quarterOptionsChanged)
    Q_PROPERTY(
        CompanyListModel *searchMatches READ searchMatchesModel RESET clearSearchMatches NOTIFY searchMatchesChanged)
    Q_PROPERTY(QString highlightedSymbol READ highlightedSymbolText NOTIFY highlightedSymbolChanged)
    Q_PROPERTY(QDateTime displayedMonth READ displayedMonthDateTime WRITE setDisplayedMonthDateTime NOTIFY
                   displayedMonthChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(QString lastUpdatedText READ lastUpdatedTextOrEmpty NOTIFY lastUpdatedTextChanged)
    Q_PROPERTY(bool showSearchResults READ showSearchResults NOTIFY searchQueryChanged)
    // The dropdown's rows (the first 12 matches), its footer line ("" below
    // 13 matches) and the text shown when nothing matches.
    Q_PROPERTY(CompanyListModel *searchListed READ searchListedModel CONSTANT)
    Q_PROPERTY(QString searchFooter READ searchFooterText NOTIFY searchMatchesChanged)
    Q_PROPERTY(QString noMatchText READ noMatchText NOTIFY searchQueryChanged)

public:
    // Fixed settings.
    static constexpr double eventsFreshFor = CalendarLoader::eventsFreshFor;
    static constexpr double autoRefreshAfter = CalendarLoader::autoRefreshAfter;
    static constexpr double capsCacheAge = CalendarLoader::capsCacheAge;
    static constexpr double mainboardCacheAge = CalendarLoader::mainboardCacheAge;
    static constexpr int daysBack = CalendarLoader::daysBack;
    static constexpr int daysAhead = CalendarLoader::daysAhead;
    static constexpr int maxDaysBack = CalendarLoader::maxDaysBack;
    static constexpr int keepDays = CalendarLoader::keepDays;
    static constexpr qsizetype minMainboardSymbols = CalendarLoader::minMainboardSymbols;
    static constexpr std::chrono::milliseconds searchDelay{120};

    // What the view model works with; the program's come from its
    // AppContext. The clients, the cache and the clock are required; the
    // view model and its running tasks share them.
    struct Dependencies
    {
        std::shared_ptr<NSEService> nse;
        std::shared_ptr<MarketCapService> mcap;
        std::shared_ptr<DataCache> cache;
        std::shared_ptr<const Clock> clock;
        // The launch option "OrvaneQuarter", read once at creation; none (0) when empty.
        std::function<qint64()> launchQuarter;
        // The running bundle's identifier: an update-test copy loads nothing.
        QString bundleIdentifier;
        std::chrono::milliseconds searchDelay = CalendarViewModel::searchDelay;
        // See CalendarLoader::Dependencies.
        std::function<QCoro::Task<>()> afterRefreshWork;
    };

    explicit CalendarViewModel(Dependencies dependencies, QObject *parent = nullptr);
    // Cancels the running tasks; they stop at their next check.
    ~CalendarViewModel() override;

    // The parts, for readers that want one of them whole.
    const CalendarLoader &loader() const
    {
        return *m_loader;
    }
    const CalendarSearch &search() const
    {
        return *m_search;
    }
    const CalendarSelection &selection() const
    {
        return *m_selection;
    }

    // Published state.
    const EventList &results() const
    {
        return m_results;
    }
    // Where each day's events sit in `results`.
    const CalendarLayout::DayIndex &resultsByDay() const
    {
        return m_resultsByDay;
    }
    // The visible events of the instant's day, ordered by symbol.
    QList<CompanyResult> resultsOn(Date day) const;
    const QList<CalendarCell> &monthCells() const
    {
        return m_monthCells;
    }
    QString monthTitle() const
    {
        return m_monthTitle;
    }
    QuarterProgress progress() const
    {
        return m_progress;
    }
    qint64 scheduledThisQuarter() const
    {
        return m_scheduledThisQuarter;
    }
    bool isLoading() const
    {
        return m_loader->isLoading();
    }
    bool isRefreshingBackground() const
    {
        return m_loader->isRefreshingBackground();
    }
    std::optional<QString> lastError() const
    {
        return m_loader->lastError();
    }
    void setLastError(const std::optional<QString> &error)
    {
        m_loader->setLastError(error);
    }
    std::optional<Date> lastUpdated() const
    {
        return m_loader->lastUpdated();
    }
    const std::optional<DayBucket> &selectedDay() const
    {
        return m_selection->selectedDay();
    }
    void setSelectedDay(const std::optional<DayBucket> &day)
    {
        m_selection->setSelectedDay(day);
    }
    MarketCapSort marketCapSort() const
    {
        return m_selection->marketCapSort();
    }
    void setMarketCapSort(MarketCapSort sort)
    {
        m_selection->setMarketCapSort(sort);
    }
    ResultQuarter selectedQuarter() const
    {
        return m_selection->selectedQuarter();
    }
    // A different quarter recomputes the quarter figures and may fetch older results.
    void setSelectedQuarter(const ResultQuarter &quarter)
    {
        m_selection->setSelectedQuarter(quarter);
    }
    const QList<ResultQuarter> &quarterOptions() const
    {
        return m_selection->quarterOptions();
    }
    const EventList &searchMatches() const
    {
        return m_search->matches();
    }
    std::optional<QString> highlightedSymbol() const
    {
        return m_selection->highlightedSymbol();
    }
    Date displayedMonth() const
    {
        return m_selection->displayedMonth();
    }
    void setDisplayedMonth(Date month)
    {
        m_selection->setDisplayedMonth(month);
    }
    QString searchQuery() const
    {
        return m_search->query();
    }
    // Every assignment schedules a search.
    void setSearchQuery(const QString &query)
    {
        m_search->setQuery(query);
    }

    // Stored state the views and tests read.
    const QSet<QString> &mainboard() const
    {
        return m_loader->mainboard();
    }
    bool hasMainboard() const
    {
        return !mainboard().isEmpty();
    }
    std::optional<Date> mainboardSavedAt() const
    {
        return m_loader->mainboardSavedAt();
    }
    const QList<CompanyResult> &rawResults() const
    {
        return m_loader->rawResults();
    }
    const QSet<QString> &movedKeys() const
    {
        return m_loader->movedKeys();
    }
    std::optional<Date> loadedFrom() const
    {
        return m_loader->loadedFrom();
    }
    const QHash<QString, double> &caps() const
    {
        return m_loader->caps();
    }
    const TaskHandle &loadTask() const
    {
        return m_loader->loadTask();
    }
    const TaskHandle &coverageTask() const
    {
        return m_loader->coverageTask();
    }
    const TaskHandle &searchTask() const
    {
        return m_search->task();
    }
    quint64 coverageGeneration() const
    {
        return m_loader->coverageGeneration();
    }

    // "h:mm a" for a fetch today, "d MMM, h:mm a" otherwise (StampText);
    // nothing before the first.
    std::optional<QString> lastUpdatedText() const;
    bool showSearchResults() const
    {
        return m_search->hasText();
    }
    // The earliest day the current view needs: the selected quarter's
    // reporting start or the displayed month's 1st, whichever is earlier.
    std::optional<Date> neededFrom() const
    {
        return m_selection->neededFrom();
    }

    // Loading.
    // Cancels the running load and any fetch of older results, starts a new
    // load and returns it (the caller may wait for it to end).
    TaskHandle start(bool force)
    {
        return m_loader->start(force);
    }
    // The saved copy read ahead of the first load, shown at once (see
    // CalendarLoader::takeSavedCopy).
    void takeSavedCopy(const DataCache::SavedCopies &saved)
    {
        m_loader->takeSavedCopy(saved);
    }
    // Starts a forced load unless one is running, nothing was ever fetched,
    // or the last fetch was today and less than 1800 s ago.
    Q_INVOKABLE void refreshIfStale()
    {
        m_loader->refreshIfStale();
    }
    // Starts a fetch of older results when the view needs days before
    // `loadedFrom` and none is running.
    void extendCoverageIfNeeded()
    {
        m_loader->extendCoverageIfNeeded();
    }

    // Layout.
    // Rebuilds everything shown from the loaded events, moved keys and caps,
    // in one pass: the change signals follow in the order results,
    // resultsByDay, displayedMonth, monthTitle, monthCells, progress,
    // scheduledThisQuarter, searchMatches, selectedDay.
    void publishResults(bool jumpMonthIfNeeded);
    // Holds these events and moved keys in place of the loaded ones and
    // publishes them, as a load does after its merge; nothing is fetched or
    // saved. For tools and benchmarks that drive the layout.
    void replaceEvents(QList<CompanyResult> rawResults, QSet<QString> movedKeys, bool jumpMonthIfNeeded);
    Q_INVOKABLE void rebuildMonthTitle();
    Q_INVOKABLE void rebuildMonthCells();
    void recomputeQuarterStats();
    // Opens the cell's day (with nothing highlighted), or closes the open day
    // when the cell has no events.
    void selectDay(const CalendarCell &cell);
    Q_INVOKABLE void selectCell(int index);
    Q_INVOKABLE void shiftMonth(int months);
    // The grid's Today action: the current month, without fetching older results.
    Q_INVOKABLE void showToday();
    Q_INVOKABLE void closeSelectedDay()
    {
        setSelectedDay(std::nullopt);
    }

    // Search and day order.
    void scheduleSearchUpdate()
    {
        m_search->schedule();
    }
    void updateSearchMatches(const QString &text)
    {
        m_search->update(text);
    }
    // Shows the hit's month, opens its day with the company highlighted and
    // clears the search.
    void selectSearchResult(const CompanyResult &result);
    Q_INVOKABLE void selectSearchMatch(int index);
    // Readies the first search keystroke (CalendarSearch::prepareFirstUse()).
    Q_INVOKABLE void prepareFirstSearch() const
    {
        m_search->prepareFirstUse();
    }
    Q_INVOKABLE void clearSearchMatches()
    {
        m_search->setMatches({});
    }
    // The clear button: an empty search text, and no matches at once.
    Q_INVOKABLE void clearSearch();
    // Return in the search field: the search for the text as it stands runs
    // first when it is still pending (so a quick "INFY⏎" never picks a match
    // of the text before), then the first match is chosen. False when there
    // is none.
    Q_INVOKABLE bool chooseFirstMatch();
    QList<CompanyResult> sortCompanies(const QList<CompanyResult> &companies) const
    {
        return m_selection->sortCompanies(companies);
    }

    // The view side's forms of the state above.
    CompanyListModel *resultsModel() const
    {
        return m_resultsModel;
    }
    CalendarCellModel *monthCellsModel() const
    {
        return m_monthCellsModel;
    }
    QString lastErrorText() const
    {
        return lastError().value_or(QString());
    }
    Q_INVOKABLE void clearLastError()
    {
        setLastError(std::nullopt);
    }
    QDateTime lastUpdatedDateTime() const;
    DayBucketModel *selectedDayModel() const
    {
        return m_selection->dayModel();
    }
    QString marketCapSortText() const;
    void setMarketCapSortText(const QString &text);
    static QStringList marketCapSortOptions();
    int selectedQuarterKey() const
    {
        return selectedQuarter().id();
    }
    // Selects the offered quarter with this key; other keys are ignored.
    void setSelectedQuarterKey(int key)
    {
        m_selection->selectQuarterKey(key);
    }
    QString selectedQuarterFiscalLabel() const
    {
        return selectedQuarter().fiscalLabel();
    }
    QuarterOptionModel *quarterOptionsModel() const
    {
        return m_selection->quarterOptionsModel();
    }
    CompanyListModel *searchMatchesModel() const
    {
        return m_search->matchesModel();
    }
    CompanyListModel *searchListedModel() const
    {
        return m_search->listedModel();
    }
    QString searchFooterText() const
    {
        return m_search->footerText();
    }
    QString noMatchText() const
    {
        return m_search->noMatchText();
    }
    QString highlightedSymbolText() const
    {
        return highlightedSymbol().value_or(QString());
    }
    QDateTime displayedMonthDateTime() const
    {
        return displayedMonth().toDateTime();
    }
    void setDisplayedMonthDateTime(const QDateTime &month);
    QString lastUpdatedTextOrEmpty() const
    {
        return lastUpdatedText().value_or(QString());
    }

signals:
    void resultsChanged();
    void resultsByDayChanged();
    void monthCellsChanged();
    void monthTitleChanged();
    void progressChanged();
    void scheduledThisQuarterChanged();
    void isLoadingChanged();
    void isRefreshingBackgroundChanged();
    void lastErrorChanged();
    void lastUpdatedChanged();
    void selectedDayChanged();
    void marketCapSortChanged();
    void selectedQuarterChanged();
    void quarterOptionsChanged();
    void searchMatchesChanged();
    void highlightedSymbolChanged();
    void displayedMonthChanged();
    void searchQueryChanged();
    void mainboardChanged();
    void lastUpdatedTextChanged();

private:
    // The values a rebuild publishes together, in the order their signals go out.
    enum Published : unsigned {
        PublishedResults = 1u << 0,
        PublishedResultsByDay = 1u << 1,
        PublishedDisplayedMonth = 1u << 2,
        PublishedMonthTitle = 1u << 3,
        PublishedMonthCells = 1u << 4,
        PublishedProgress = 1u << 5,
        PublishedScheduled = 1u << 6,
        PublishedSearchMatches = 1u << 7,
        PublishedSelectedDay = 1u << 8,
    };
    class PublishBatch;

    void connectParts();
    // The inputs of figures made off the main thread, as they stand now.
    CalendarFigures::Inputs figureInputs();
    // Publishes figures made from figureInputs() as publishResults would,
    // in one batch: what the user changed meanwhile (month, quarter,
    // search, open day) is kept, and what the figures read of it is made
    // again here.
    void publishFigures(CalendarFigures::Figures figures, bool jumpMonthIfNeeded);
    // The open day shows the day's events as published.
    void refreshSelectedDay();
    void announce(unsigned published);
    void flush();

    void setResults(EventList results);
    void setMonthTitle(const QString &title);
    void setMonthCells(const QList<CalendarCell> &cells);
    void setProgress(const QuarterProgress &progress);
    void setScheduledThisQuarter(qint64 scheduled);

    Date now() const;

    std::shared_ptr<const Clock> m_clock;
    const Calendar &m_calendar;
    DateFormat m_monthFormatter;

    // Published state. The picks of the list they replaced are kept, and the
    // next rebuild writes into them once the list models have let go.
    EventList m_results;
    QList<EventList::Pick> m_resultsRoom;
    CalendarLayout::DayIndex m_resultsByDay;
    QList<CalendarCell> m_monthCells;
    QString m_monthTitle;
    QuarterProgress m_progress{0, CalendarLayout::estimatedMainboardCount};
    qint64 m_scheduledThisQuarter = 0;

    // Publishing.
    int m_batchDepth = 0;
    unsigned m_pending = 0;
    CompanyListModel *m_resultsModel;
    CalendarCellModel *m_monthCellsModel;

    // The parts.
    CalendarLoader *m_loader = nullptr;
    CalendarSearch *m_search = nullptr;
    CalendarSelection *m_selection = nullptr;
};
