#pragma once

#include "foundation/date.h"
#include "foundation/dateformat.h"
#include "foundation/taskslot.h"
#include "records/companyresult.h"
#include "results/calendarcellmodel.h"
#include "results/calendarlayout.h"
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
// (`results`, `searchMatches` and the open day's companies are
// CompanyListModel, `monthCells` a CalendarCellModel, `quarterOptions` a
// QuarterOptionModel); single values are plain properties, `progress` a
// QuarterProgress value. An absent text reads as an empty text, an absent
// date as an invalid one. `selectedDay` is null while no day is open; setting
// it to undefined closes the day.
//
// Work in the background runs in three task slots: the load (replaced by each
// start()), at most one fetch of older results (dropped by start() and fenced
// by a generation number), and the search, 120 ms after the last keystroke.
// A replaced task changes nothing after it was replaced.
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
    Q_PROPERTY(CompanyListModel *searchMatches READ searchMatchesModel RESET clearSearchMatches NOTIFY searchMatchesChanged)
    Q_PROPERTY(QString highlightedSymbol READ highlightedSymbolText NOTIFY highlightedSymbolChanged)
    Q_PROPERTY(QDateTime displayedMonth READ displayedMonthDateTime WRITE setDisplayedMonthDateTime NOTIFY displayedMonthChanged)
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
    static constexpr double eventsFreshFor = 600;      // s: an unforced load fetches nothing younger
    static constexpr double autoRefreshAfter = 1800;   // s: refreshIfStale() leaves younger data alone
    static constexpr double capsCacheAge = 43200;      // s: older cached caps are not used
    static constexpr double mainboardCacheAge = 86400; // s: an older mainboard list is fetched again
    static constexpr int daysBack = 100;               // the fetch window starts this many days back
    static constexpr int daysAhead = 75;               // … and ends this many days ahead
    static constexpr int maxDaysBack = 400;            // older results never reach further back
    static constexpr int keepDays = 431;               // a merge drops events older than this
    static constexpr qsizetype minMainboardSymbols = 501;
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
    };

    explicit CalendarViewModel(Dependencies dependencies, QObject *parent = nullptr);
    // Cancels the running tasks; they stop at their next check.
    ~CalendarViewModel() override;

    // Published state.
    const EventList &results() const { return m_results; }
    // Where each day's events sit in `results`.
    const CalendarLayout::DayIndex &resultsByDay() const { return m_resultsByDay; }
    // The visible events of the instant's day, ordered by symbol.
    QList<CompanyResult> resultsOn(Date day) const;
    const QList<CalendarCell> &monthCells() const { return m_monthCells; }
    QString monthTitle() const { return m_monthTitle; }
    QuarterProgress progress() const { return m_progress; }
    qint64 scheduledThisQuarter() const { return m_scheduledThisQuarter; }
    bool isLoading() const { return m_isLoading; }
    bool isRefreshingBackground() const { return m_isRefreshingBackground; }
    std::optional<QString> lastError() const { return m_lastError; }
    void setLastError(const std::optional<QString> &error);
    std::optional<Date> lastUpdated() const { return m_lastUpdated; }
    const std::optional<DayBucket> &selectedDay() const { return m_selectedDay; }
    void setSelectedDay(const std::optional<DayBucket> &day);
    MarketCapSort marketCapSort() const { return m_marketCapSort; }
    void setMarketCapSort(MarketCapSort sort);
    ResultQuarter selectedQuarter() const { return m_selectedQuarter; }
    // A different quarter recomputes the quarter figures and may fetch older results.
    void setSelectedQuarter(const ResultQuarter &quarter);
    const QList<ResultQuarter> &quarterOptions() const { return m_quarterOptions; }
    const EventList &searchMatches() const { return m_searchMatches; }
    std::optional<QString> highlightedSymbol() const { return m_highlightedSymbol; }
    Date displayedMonth() const { return m_displayedMonth; }
    void setDisplayedMonth(Date month);
    QString searchQuery() const { return m_searchQuery; }
    // Every assignment schedules a search.
    void setSearchQuery(const QString &query);

    // Stored state the views and tests read.
    const QSet<QString> &mainboard() const { return m_mainboard; }
    bool hasMainboard() const { return !m_mainboard.isEmpty(); }
    std::optional<Date> mainboardSavedAt() const { return m_mainboardSavedAt; }
    const QList<CompanyResult> &rawResults() const { return m_rawResults; }
    const QSet<QString> &movedKeys() const { return m_movedKeys; }
    std::optional<Date> loadedFrom() const { return m_loadedFrom; }
    const QHash<QString, double> &caps() const { return m_caps; }
    const TaskHandle &loadTask() const { return m_loadTask.current(); }
    const TaskHandle &coverageTask() const { return m_coverageTask.current(); }
    const TaskHandle &searchTask() const { return m_searchTask.current(); }
    quint64 coverageGeneration() const { return m_coverageGeneration; }

    // "h:mm a" for a fetch today, "d MMM, h:mm a" otherwise (StampText);
    // nothing before the first.
    std::optional<QString> lastUpdatedText() const;
    bool showSearchResults() const;
    // The earliest day the current view needs: the selected quarter's
    // reporting start or the displayed month's 1st, whichever is earlier.
    std::optional<Date> neededFrom() const;

    // Loading.
    // Cancels the running load and any fetch of older results, starts a new
    // load and returns it (the caller may wait for it to end).
    TaskHandle start(bool force);
    // Starts a forced load unless one is running, nothing was ever fetched,
    // or the last fetch was today and less than 1800 s ago.
    Q_INVOKABLE void refreshIfStale();
    // Starts a fetch of older results when the view needs days before
    // `loadedFrom` and none is running.
    void extendCoverageIfNeeded();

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
    Q_INVOKABLE void closeSelectedDay() { setSelectedDay(std::nullopt); }

    // Search and day order.
    void scheduleSearchUpdate();
    void updateSearchMatches(const QString &text);
    // Shows the hit's month, opens its day with the company highlighted and
    // clears the search.
    void selectSearchResult(const CompanyResult &result);
    Q_INVOKABLE void selectSearchMatch(int index);
    Q_INVOKABLE void clearSearchMatches();
    // The clear button: an empty search text, and no matches at once.
    Q_INVOKABLE void clearSearch();
    // Return in the search field: the search for the text as it stands runs
    // first when it is still pending (so a quick "INFY⏎" never picks a match
    // of the text before), then the first match is chosen. False when there
    // is none.
    Q_INVOKABLE bool chooseFirstMatch();
    QList<CompanyResult> sortCompanies(const QList<CompanyResult> &companies) const;

    // The view side's forms of the state above.
    CompanyListModel *resultsModel() const { return m_resultsModel; }
    CalendarCellModel *monthCellsModel() const { return m_monthCellsModel; }
    QString lastErrorText() const { return m_lastError.value_or(QString()); }
    Q_INVOKABLE void clearLastError() { setLastError(std::nullopt); }
    QDateTime lastUpdatedDateTime() const;
    DayBucketModel *selectedDayModel() const;
    QString marketCapSortText() const;
    void setMarketCapSortText(const QString &text);
    static QStringList marketCapSortOptions();
    int selectedQuarterKey() const { return m_selectedQuarter.id(); }
    // Selects the offered quarter with this key; other keys are ignored.
    void setSelectedQuarterKey(int key);
    QString selectedQuarterFiscalLabel() const { return m_selectedQuarter.fiscalLabel(); }
    QuarterOptionModel *quarterOptionsModel() const { return m_quarterOptionsModel; }
    CompanyListModel *searchMatchesModel() const { return m_searchMatchesModel; }
    CompanyListModel *searchListedModel() const { return m_searchListedModel; }
    QString searchFooterText() const;
    QString noMatchText() const;
    QString highlightedSymbolText() const { return m_highlightedSymbol.value_or(QString()); }
    QDateTime displayedMonthDateTime() const { return m_displayedMonth.toDateTime(); }
    void setDisplayedMonthDateTime(const QDateTime &month);
    QString lastUpdatedTextOrEmpty() const { return lastUpdatedText().value_or(QString()); }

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

    QCoro::Task<> runLoad(bool force, CancellationToken token);
    QCoro::Task<> performLoad(bool force, CancellationToken token);
    // The steps of one load, in order: what the cache holds (only while
    // nothing is held), the quarters of today, the freshness check, the
    // window fetched and merged, then the mainboard list and the caps.
    QCoro::Task<> showCachedCopy(CancellationToken token);
    void followQuarterOptions(Date loadNow);
    bool hasFreshEvents(Date loadNow) const;
    void takeWindow(const ResultsBatch &batch, Date windowStart, Date keepFloor, Date fetchedAt);
    // The notes of the feeds that failed with nothing held.
    QCoro::Task<QStringList> loadSecondaryFeeds(Date loadNow, CancellationToken token);
    // The notes (if any) become the error line; the flags go down.
    void finishLoad(const QStringList &notes);
    QCoro::Task<> saveEvents(Date fetchedAt);
    QCoro::Task<> fetchOlderResults(quint64 generation, Date target, Date end, Date previousStart,
                                    CancellationToken token);
    void finishOlderResults(quint64 generation, const CancellationToken &token, bool extendAgain);
    QCoro::Task<> runSearch(QString text, CancellationToken token);

    void announce(unsigned published);
    void flush();
    void syncSelectedDayModel();

    void setResults(EventList results);
    void setMonthTitle(const QString &title);
    void setMonthCells(const QList<CalendarCell> &cells);
    void setProgress(const QuarterProgress &progress);
    void setScheduledThisQuarter(qint64 scheduled);
    void setIsLoading(bool loading);
    void setIsRefreshingBackground(bool refreshing);
    void setLastUpdated(std::optional<Date> updated);
    void setQuarterOptions(const QList<ResultQuarter> &options);
    void setSearchMatches(EventList matches);
    void setHighlightedSymbol(const std::optional<QString> &symbol);
    void setMainboard(const QSet<QString> &symbols, Date savedAt);
    void setCaps(const QMap<QString, double> &caps);

    Date now() const;
    Date today() const;

    // Dependencies.
    std::shared_ptr<NSEService> m_nse;
    std::shared_ptr<MarketCapService> m_mcap;
    std::shared_ptr<DataCache> m_cache;
    std::shared_ptr<const Clock> m_clock;
    QString m_bundleIdentifier;
    std::chrono::milliseconds m_searchDelay;
    const Calendar &m_calendar;
    DateFormat m_monthFormatter;

    // Published state. The picks of the lists they replaced are kept, and the
    // next rebuild writes into them once the list models have let go.
    EventList m_results;
    QList<EventList::Pick> m_resultsRoom;
    CalendarLayout::DayIndex m_resultsByDay;
    QList<CalendarCell> m_monthCells;
    QString m_monthTitle;
    QuarterProgress m_progress{0, CalendarLayout::estimatedMainboardCount};
    qint64 m_scheduledThisQuarter = 0;
    bool m_isLoading = false;
    bool m_isRefreshingBackground = false;
    std::optional<QString> m_lastError;
    std::optional<Date> m_lastUpdated;
    std::optional<DayBucket> m_selectedDay;
    MarketCapSort m_marketCapSort = MarketCapSort::descending;
    ResultQuarter m_selectedQuarter;
    QList<ResultQuarter> m_quarterOptions;
    EventList m_searchMatches;
    QList<EventList::Pick> m_searchMatchesRoom;
    std::optional<QString> m_highlightedSymbol;
    Date m_displayedMonth;
    QString m_searchQuery;

    // Stored state.
    TaskSlot m_searchTask;
    TaskSlot m_loadTask;
    TaskSlot m_coverageTask;
    quint64 m_coverageGeneration = 0;
    bool m_isMainLoadRunning = false;
    QList<CompanyResult> m_rawResults;
    QSet<QString> m_movedKeys;
    std::optional<Date> m_loadedFrom;
    QSet<QString> m_mainboard;
    std::optional<Date> m_mainboardSavedAt;
    QHash<QString, double> m_caps;

    // Publishing.
    int m_batchDepth = 0;
    unsigned m_pending = 0;
    CompanyListModel *m_resultsModel;
    CalendarCellModel *m_monthCellsModel;
    QuarterOptionModel *m_quarterOptionsModel;
    CompanyListModel *m_searchMatchesModel;
    CompanyListModel *m_searchListedModel;
    DayBucketModel *m_selectedDayModel;
};
