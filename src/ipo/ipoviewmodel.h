#pragma once

#include "foundation/clock.h"
#include "foundation/date.h"
#include "foundation/taskslot.h"
#include "ipo/ipoboardfilter.h"
#include "ipo/ipofeed.h"
#include "ipo/listingdayoption.h"
#include "records/ipodetail.h"
#include "records/iposummary.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class DataCache;
class DateFormat;
class IPODayTimer;
class IPOListModel;

// The state behind the IPOs tab: the IPO list, loaded cache-first; the board,
// listing-day and search filters; and the selected IPO with its detail. Lives
// on the main thread; views only read it and call its operations.
//
// Three task slots (the list load, the detail load, the pending search) make a
// newer request supersede an older one. A superseded task changes nothing
// once it has been replaced.
class IPOViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program")
    Q_MOC_INCLUDE("ipo/ipolistmodel.h")

    // The list.
    Q_PROPERTY(int itemCount READ itemCount NOTIFY itemsChanged)
    Q_PROPERTY(IPOListModel *filteredModel READ filteredModel CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isRefreshingBackground READ isRefreshingBackground NOTIFY isRefreshingBackgroundChanged)
    // The stamp of the list's fetch ("9:05 am", "14 Jun, 6:45 pm"); empty without one.
    Q_PROPERTY(QString lastUpdatedText READ lastUpdatedText NOTIFY lastUpdatedTextChanged)
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY lastErrorChanged)
    Q_PROPERTY(bool refreshFailed READ refreshFailed NOTIFY refreshFailedChanged)
    // "Offline · showing … data" after a failed refresh of a list with a time; else empty.
    Q_PROPERTY(QString offlineText READ offlineText NOTIFY offlineTextChanged)
    Q_PROPERTY(QString feedNote READ feedNoteText NOTIFY feedNoteChanged)
    // What the list pane shows below its header: "loading" (a first load),
    // "error" (it failed), "noDay" (nothing lists on the chosen day),
    // "noMatch" (nothing else matches) or "list".
    Q_PROPERTY(QString listState READ listState NOTIFY listStateChanged)

    // The filters.
    Q_PROPERTY(QString boardFilter READ boardFilterText WRITE setBoardFilterText NOTIFY boardFilterChanged)
    Q_PROPERTY(QStringList boardFilters READ boardFilters CONSTANT)
    Q_PROPERTY(QString listingFilterID READ listingFilterID WRITE setListingFilterID NOTIFY listingFilterIDChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(QList<ListingDayOption> listingDayOptions READ listingDayOptions NOTIFY listingDayOptionsChanged)
    Q_PROPERTY(QString listingFilterCaption READ listingFilterCaptionText NOTIFY listingDayOptionsChanged)
    // The face of the listing-day menu: the chosen day's label, or "All dates".
    Q_PROPERTY(QString listingMenuTitle READ listingMenuTitle NOTIFY listingDayOptionsChanged)
    // The line under the list's title: the board, or the chosen day's count.
    Q_PROPERTY(QString headerSubtitle READ headerSubtitle NOTIFY headerSubtitleChanged)
    Q_PROPERTY(int openCount READ openCount NOTIFY countsChanged)
    Q_PROPERTY(int upcomingCount READ upcomingCount NOTIFY countsChanged)

    // The selection. The detail page draws from IPODetailPresenter.
    Q_PROPERTY(QVariant selectedID READ selectedIDValue NOTIFY selectedIDChanged)
    Q_PROPERTY(bool isLoadingDetail READ isLoadingDetail NOTIFY isLoadingDetailChanged)
    Q_PROPERTY(QString detailError READ detailErrorText NOTIFY detailErrorChanged)

public:
    // What the view model works with; the program's come from its
    // AppContext. The feed, the cache and the clock are required; the view
    // model and its running tasks share them.
    struct Dependencies
    {
        std::shared_ptr<IPOFeed> feed;
        std::shared_ptr<DataCache> cache;
        std::shared_ptr<const Clock> clock;
        // The launch option "OrvaneOpenIPO": the IPO to open once after the
        // first list, read then; none (0) when empty.
        std::function<qint64()> launchIPO;
        // The running bundle's identifier: an update-test copy loads nothing.
        QString bundleIdentifier;
        // The launch option "OrvaneDetailAnchor": the card every new detail
        // page scrolls to, read for each page; none when empty.
        std::function<std::optional<QString>()> detailAnchor;
    };

    // Typing filters once, this long after the last change.
    static constexpr std::chrono::milliseconds searchDelay{100};

    explicit IPOViewModel(Dependencies dependencies, QObject *parent = nullptr);
    ~IPOViewModel() override;

    // ---- The list ----

    // Starts a list load in place of the one running: the saved list first
    // when nothing is shown, then a fetch unless the list is younger than
    // 90 s (always when forced). The handle can be waited for, also after
    // the load has ended; failures land in the state, never in the handle.
    Q_INVOKABLE TaskHandle start(bool force = false);
    // A forced list load, then a forced reload of the selected IPO's detail
    // once that list load has ended.
    Q_INVOKABLE void refresh();
    // refresh(), when no load runs and the list is 300 s old or more (or its
    // time lies in the future). Nothing without a list time.
    Q_INVOKABLE void refreshIfStale();
    // What the IPOs tab asks each time it comes on screen: a load when no
    // list is shown and none is under way (the load goes on when the tab is
    // left).
    Q_INVOKABLE void startIfEmpty();

    const QList<IPOSummary> &items() const { return m_items; }
    int itemCount() const { return int(m_items.size()); }
    const QList<IPOSummary> &filteredItems() const;
    IPOListModel *filteredModel() const { return m_filteredModel; }
    bool isLoading() const { return m_isLoading; }
    bool isRefreshingBackground() const { return m_isRefreshingBackground; }
    std::optional<Date> lastUpdated() const { return m_lastUpdated; }
    const std::optional<QString> &lastError() const { return m_lastError; }
    bool refreshFailed() const { return m_refreshFailed; }
    const std::optional<QString> &feedNote() const { return m_feedNote; }

    // ---- The filters ----

    IPOBoardFilter boardFilter() const { return m_boardFilter; }
    // Every set filters at once.
    void setBoardFilter(IPOBoardFilter filter);
    QString boardFilterText() const;
    // A text that names no board filter is ignored.
    void setBoardFilterText(const QString &text);
    static QStringList boardFilters();

    // "all", or a day as "yyyy-MM-dd". Every set filters at once.
    QString listingFilterID() const { return m_listingFilterID; }
    void setListingFilterID(const QString &id);

    // Every set filters 100 ms after the last one.
    QString searchQuery() const { return m_searchQuery; }
    void setSearchQuery(const QString &query);

    // The days of the listing-day menu: days from today on with IPOs of the
    // chosen board, and the chosen day even when nothing lists on it.
    QList<ListingDayOption> listingDayOptions() const;
    // The short label of the chosen day; nothing for "all".
    std::optional<QString> listingFilterCaption() const;
    // IPOs of the chosen board that are open / upcoming.
    int openCount() const;
    int upcomingCount() const;

    // ---- The selection ----

    // Selects an IPO and (re)starts its detail load: the saved copy first,
    // then a fetch unless that copy is younger than 120 s (always when forced).
    Q_INVOKABLE void selectIPO(qint64 id, bool forceDetailRefresh = false);
    Q_INVOKABLE void clearSelection();
    // The keyboard's way through the list: the row `step` rows from the
    // selected one among the rows shown, kept within the list. Without a
    // selected row shown, a step down takes the first row and a step up the
    // last.
    Q_INVOKABLE void selectAdjacent(int step);

    std::optional<qint64> selectedID() const { return m_selectedID; }
    // The list row of the selected IPO; nothing when it is not in the list.
    std::optional<IPOSummary> selectedSummary() const;
    const std::optional<IPODetail> &selectedDetail() const { return m_selectedDetail; }
    bool isLoadingDetail() const { return m_isLoadingDetail; }
    const std::optional<QString> &detailError() const { return m_detailError; }
    std::optional<Date> detailSavedAt() const { return m_detailSavedAt; }

    // The handles of the three slots, for callers that wait on them.
    TaskHandle loadTask() const { return m_loadSlot.current(); }
    TaskHandle detailTask() const { return m_detailSlot.current(); }
    TaskHandle searchTask() const { return m_searchSlot.current(); }

    // ---- Display texts ----

    // A moment of today as "h:mm a", any other as "d MMM, h:mm a" (StampText).
    QString stamp(Date moment) const;
    QString lastUpdatedText() const;
    QString offlineText() const;
    QString listingMenuTitle() const;
    QString headerSubtitle() const;
    QString listState() const;

    // ---- Time ----

    // Now, by the view model's clock.
    Date now() const;
    // The card a new detail page scrolls to, as the launch options say now.
    std::optional<QString> detailAnchor() const;
    // The watch on the India-time day behind dayChanged().
    IPODayTimer *dayTimer() const { return m_dayTimer; }

    // One user text for any fetch error.
    static QString describe(const std::exception_ptr &error);
    static QString describe(const std::exception &error);

signals:
    void itemsChanged();
    void isLoadingChanged();
    void isRefreshingBackgroundChanged();
    void lastUpdatedChanged();
    void lastErrorChanged();
    void refreshFailedChanged();
    void feedNoteChanged();
    void boardFilterChanged();
    void listingFilterIDChanged();
    void searchQueryChanged();
    void listingDayOptionsChanged();
    void countsChanged();
    void filteredItemsChanged();
    void selectedIDChanged();
    void selectedSummaryChanged();
    void selectedDetailChanged();
    void isLoadingDetailChanged();
    void detailErrorChanged();
    void detailSavedAtChanged();
    void lastUpdatedTextChanged();
    void offlineTextChanged();
    void headerSubtitleChanged();
    void listStateChanged();
    // The India-time day turned: texts that name today are written again.
    void dayChanged();

private:
    QCoro::Task<> performLoad(bool force, CancellationToken token);
    // The steps of one list load: the saved list (only while none is shown),
    // the freshness check, the fetch, then the fetched list published with
    // the figures of failed side feeds carried over.
    QCoro::Task<> showSavedList(CancellationToken token);
    bool hasFreshList() const;
    QList<IPOSummary> publishFetchedList(IPOFeed::ListResult result, Date fetchedAt);
    // The fetched list with the premium fields (when the premium feed failed)
    // and the missing subscriptions (when that feed failed) of the held rows
    // of the same id; order and length stay the fetched list's.
    static QList<IPOSummary> carriedOver(QList<IPOSummary> fetched, const QList<IPOSummary> &held, bool gmpLoaded,
                                         bool subscriptionsLoaded);
    // "GMP and Subscription feed unavailable · showing earlier figures", or
    // nothing when both feeds were read.
    static std::optional<QString> feedNoteFor(bool gmpLoaded, bool subscriptionsLoaded);
    void applyLaunchSelection();
    QCoro::Task<> loadDetail(qint64 id, bool force, CancellationToken token);
    QCoro::Task<> reloadDetailAfter(TaskHandle listLoad, qint64 id, CancellationToken token);
    QCoro::Task<> runSearch(CancellationToken token);

    void recomputeFiltered();
    void scheduleSearch();
    QList<IPOSummary> boardFilteredItems() const;
    ListingDayOption makeListingOption(Date date, int count) const;
    // True once the view model is gone or going: a waking task stops.
    static bool gone(const QPointer<IPOViewModel> &self);
    Date today() const;

    void setItems(const QList<IPOSummary> &items);
    void setIsLoading(bool value);
    void setIsRefreshingBackground(bool value);
    void setLastUpdated(std::optional<Date> value);
    void setLastError(std::optional<QString> value);
    void setRefreshFailed(bool value);
    void setFeedNote(std::optional<QString> value);
    void setSelectedID(std::optional<qint64> value);
    void setSelectedDetail(std::optional<IPODetail> value);
    void setIsLoadingDetail(bool value);
    void setDetailError(std::optional<QString> value);
    void setDetailSavedAt(std::optional<Date> value);

    // QML faces of the optional values.
    QString lastErrorText() const { return m_lastError.value_or(QString()); }
    QString feedNoteText() const { return m_feedNote.value_or(QString()); }
    QString listingFilterCaptionText() const { return listingFilterCaption().value_or(QString()); }
    QVariant selectedIDValue() const;
    QString detailErrorText() const { return m_detailError.value_or(QString()); }

    Dependencies m_deps;
    IPODayTimer *m_dayTimer = nullptr;

    QList<IPOSummary> m_items;
    IPOListModel *m_filteredModel = nullptr;
    bool m_isLoading = false;
    bool m_isRefreshingBackground = false;
    std::optional<Date> m_lastUpdated;
    std::optional<QString> m_lastError;
    bool m_refreshFailed = false;
    std::optional<QString> m_feedNote;

    IPOBoardFilter m_boardFilter = IPOBoardFilter::mainboard;
    QString m_listingFilterID; // "all" at first
    QString m_searchQuery;

    std::optional<qint64> m_selectedID;
    std::optional<IPODetail> m_selectedDetail;
    bool m_isLoadingDetail = false;
    std::optional<QString> m_detailError;
    std::optional<Date> m_detailSavedAt;

    bool m_didApplyLaunchSelection = false;
    bool m_closing = false;

    TaskSlot m_loadSlot;
    TaskSlot m_detailSlot;
    TaskSlot m_searchSlot;
};
