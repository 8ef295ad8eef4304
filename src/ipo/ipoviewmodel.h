#pragma once

#include "foundation/clock.h"
#include "foundation/date.h"
#include "foundation/taskslot.h"
#include "ipo/feed/ipofeed.h"
#include "ipo/ipofilters.h"
#include "ipo/ipolistloader.h"
#include "ipo/ipolistpresenter.h"
#include "ipo/iposelection.h"
#include "ipo/list/ipoboardfilter.h"
#include "ipo/list/listingdayoption.h"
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
// The work is done by three parts it owns, each with its own task slot so
// that a newer request supersedes an older one (a superseded task changes
// nothing once it has been replaced): IPOListLoader (the list and its loads),
// IPOFilters (board, listing-day and search filters) and IPOSelection (the
// selected IPO and its detail). IPOListPresenter writes the list pane's
// texts. The view model joins them: it hands their state out as its
// properties, sends their signals as its own, and runs what spans two parts
// (a refresh that reloads the selected detail, the launch selection, the
// keyboard's walk through the filtered rows).
class IPOViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program")
    Q_MOC_INCLUDE("ipo/list/ipolistmodel.h")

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
    static constexpr std::chrono::milliseconds searchDelay = IPOFilters::searchDelay;

    explicit IPOViewModel(Dependencies dependencies, QObject *parent = nullptr);
    ~IPOViewModel() override;

    // The parts, for readers that want one of them whole.
    const IPOListLoader &loader() const
    {
        return *m_loader;
    }
    const IPOFilters &filters() const
    {
        return *m_filters;
    }
    const IPOSelection &selection() const
    {
        return *m_selection;
    }

    // ---- The list ----

    // Starts a list load in place of the one running: the saved list first
    // when nothing is shown, then a fetch unless the list is younger than
    // 90 s (always when forced). The handle can be waited for, also after
    // the load has ended; failures land in the state, never in the handle.
    Q_INVOKABLE TaskHandle start(bool force = false)
    {
        return m_loader->start(force);
    }
    // The saved list read ahead of the first load, shown at once (see
    // IPOListLoader::takeSavedList).
    void takeSavedList(const std::optional<DataCache::CachedIPOs> &copy)
    {
        m_loader->takeSavedList(copy);
    }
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

    const QList<IPOSummary> &items() const
    {
        return m_loader->items();
    }
    int itemCount() const
    {
        return int(items().size());
    }
    const QList<IPOSummary> &filteredItems() const
    {
        return m_filters->filteredItems();
    }
    IPOListModel *filteredModel() const
    {
        return m_filters->filteredModel();
    }
    bool isLoading() const
    {
        return m_loader->isLoading();
    }
    bool isRefreshingBackground() const
    {
        return m_loader->isRefreshingBackground();
    }
    std::optional<Date> lastUpdated() const
    {
        return m_loader->lastUpdated();
    }
    const std::optional<QString> &lastError() const
    {
        return m_loader->lastError();
    }
    bool refreshFailed() const
    {
        return m_loader->refreshFailed();
    }
    const std::optional<QString> &feedNote() const
    {
        return m_loader->feedNote();
    }

    // ---- The filters ----

    IPOBoardFilter boardFilter() const
    {
        return m_filters->boardFilter();
    }
    // Every set filters at once.
    void setBoardFilter(IPOBoardFilter filter)
    {
        m_filters->setBoardFilter(filter);
    }
    QString boardFilterText() const;
    // A text that names no board filter is ignored.
    void setBoardFilterText(const QString &text);
    static QStringList boardFilters()
    {
        return IPOFilters::boardFilters();
    }

    // "all", or a day as "yyyy-MM-dd". Every set filters at once.
    QString listingFilterID() const
    {
        return m_filters->listingFilterID();
    }
    void setListingFilterID(const QString &id)
    {
        m_filters->setListingFilterID(id);
    }

    // Every set filters 100 ms after the last one.
    QString searchQuery() const
    {
        return m_filters->searchQuery();
    }
    void setSearchQuery(const QString &query)
    {
        m_filters->setSearchQuery(query);
    }

    // The days of the listing-day menu: days from today on with IPOs of the
    // chosen board, and the chosen day even when nothing lists on it.
    QList<ListingDayOption> listingDayOptions() const
    {
        return m_filters->listingDayOptions();
    }
    // The short label of the chosen day; nothing for "all".
    std::optional<QString> listingFilterCaption() const
    {
        return m_presenter->listingFilterCaption();
    }
    // IPOs of the chosen board that are open / upcoming.
    int openCount() const
    {
        return m_filters->countWithStatus(IPOLifecycle::open);
    }
    int upcomingCount() const
    {
        return m_filters->countWithStatus(IPOLifecycle::upcoming);
    }

    // ---- The selection ----

    // Selects an IPO and (re)starts its detail load: the saved copy first,
    // then a fetch unless that copy is younger than 120 s (always when forced).
    Q_INVOKABLE void selectIPO(qint64 id, bool forceDetailRefresh = false)
    {
        m_selection->select(id, forceDetailRefresh);
    }
    Q_INVOKABLE void clearSelection()
    {
        m_selection->clear();
    }
    // The keyboard's way through the list: the row `step` rows from the
    // selected one among the rows shown, kept within the list. Without a
    // selected row shown, a step down takes the first row and a step up the
    // last.
    Q_INVOKABLE void selectAdjacent(int step)
    {
        m_selection->selectAdjacent(filteredItems(), step);
    }

    std::optional<qint64> selectedID() const
    {
        return m_selection->selectedID();
    }
    // The list row of the selected IPO; nothing when it is not in the list.
    std::optional<IPOSummary> selectedSummary() const
    {
        return m_selection->selectedSummary();
    }
    const std::optional<IPODetail> &selectedDetail() const
    {
        return m_selection->selectedDetail();
    }
    bool isLoadingDetail() const
    {
        return m_selection->isLoadingDetail();
    }
    const std::optional<QString> &detailError() const
    {
        return m_selection->detailError();
    }
    std::optional<Date> detailSavedAt() const
    {
        return m_selection->detailSavedAt();
    }

    // The handles of the three slots, for callers that wait on them.
    TaskHandle loadTask() const
    {
        return m_loader->task();
    }
    TaskHandle detailTask() const
    {
        return m_selection->detailTask();
    }
    TaskHandle searchTask() const
    {
        return m_filters->searchTask();
    }

    // ---- Display texts (IPOListPresenter) ----

    // A moment of today as "h:mm a", any other as "d MMM, h:mm a" (StampText).
    QString stamp(Date moment) const
    {
        return m_presenter->stamp(moment);
    }
    QString lastUpdatedText() const
    {
        return m_presenter->lastUpdatedText();
    }
    QString offlineText() const
    {
        return m_presenter->offlineText();
    }
    QString listingMenuTitle() const
    {
        return m_presenter->listingMenuTitle();
    }
    QString headerSubtitle() const
    {
        return m_presenter->headerSubtitle();
    }
    QString listState() const
    {
        return m_presenter->listState();
    }

    // ---- Time ----

    // Now, by the view model's clock.
    Date now() const
    {
        return m_deps.clock->now();
    }
    // The card a new detail page scrolls to, as the launch options say now.
    std::optional<QString> detailAnchor() const;
    // The watch on the India-time day behind dayChanged().
    IPODayTimer *dayTimer() const
    {
        return m_dayTimer;
    }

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
    // Opens the IPO the launch options name, once, after the first list
    // when nothing is selected and the IPO is listed.
    void applyLaunchSelection();

    // QML faces of the optional values.
    QString lastErrorText() const
    {
        return lastError().value_or(QString());
    }
    QString feedNoteText() const
    {
        return feedNote().value_or(QString());
    }
    QString listingFilterCaptionText() const
    {
        return listingFilterCaption().value_or(QString());
    }
    QVariant selectedIDValue() const;
    QString detailErrorText() const
    {
        return detailError().value_or(QString());
    }

    Dependencies m_deps;
    IPODayTimer *m_dayTimer = nullptr;
    IPOListLoader *m_loader = nullptr;
    IPOFilters *m_filters = nullptr;
    IPOSelection *m_selection = nullptr;
    std::unique_ptr<IPOListPresenter> m_presenter;
    bool m_didApplyLaunchSelection = false;
};
