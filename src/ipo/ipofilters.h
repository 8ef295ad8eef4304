#pragma once

#include "foundation/clock.h"
#include "foundation/date.h"
#include "foundation/taskslot.h"
#include "ipo/list/ipoboardfilter.h"
#include "ipo/list/listingdayoption.h"
#include "records/iposummary.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

class IPOListModel;

// The search and filter part of IPOViewModel: the board, listing-day and
// search filters over the loaded list, the rows they leave (a list model),
// and what the filter menus offer. The typed search filters after a pause
// in its own task slot; the other filters filter at once.
class IPOFilters : public QObject
{
    Q_OBJECT

public:
    // Typing filters once, this long after the last change.
    static constexpr std::chrono::milliseconds searchDelay{100};
    // The listing-day filter that lets every day through.
    static const QString allDays;

    // `items` is the loaded list, held by its owner for as long as this lives.
    IPOFilters(const QList<IPOSummary> &items, std::shared_ptr<const Clock> clock, QObject *parent = nullptr);
    ~IPOFilters() override;

    // Cancels the pending search; a task woken by it finds the filters gone.
    void close();

    IPOBoardFilter boardFilter() const
    {
        return m_boardFilter;
    }
    void setBoardFilter(IPOBoardFilter filter);
    static QStringList boardFilters();
    QString listingFilterID() const
    {
        return m_listingFilterID;
    }
    bool filtersByDay() const
    {
        return m_listingFilterID != allDays;
    }
    void setListingFilterID(const QString &id);
    QString searchQuery() const
    {
        return m_searchQuery;
    }
    void setSearchQuery(const QString &query);
    TaskHandle searchTask() const
    {
        return m_searchSlot.current();
    }

    // The rows the filters leave, in list order, and their list model.
    const QList<IPOSummary> &filteredItems() const;
    IPOListModel *filteredModel() const
    {
        return m_filteredModel;
    }
    // Filters the loaded list again.
    void recompute();

    // The days of the listing-day menu: days from today on with IPOs of the
    // chosen board, and the chosen day even when nothing lists on it.
    QList<ListingDayOption> listingDayOptions() const;
    // The chosen day's entry among them; nothing for "all".
    std::optional<ListingDayOption> chosenListingDay() const;
    // IPOs of the chosen board with this status.
    int countWithStatus(IPOLifecycle status) const;

signals:
    void boardFilterChanged();
    void listingFilterIDChanged();
    void searchQueryChanged();
    void listingDayOptionsChanged();
    void countsChanged();
    void filteredItemsChanged();

private:
    QCoro::Task<> runSearch(CancellationToken token);
    QList<IPOSummary> boardFilteredItems() const;
    Date today() const;

    const QList<IPOSummary> &m_items;
    std::shared_ptr<const Clock> m_clock;
    IPOListModel *m_filteredModel;
    IPOBoardFilter m_boardFilter = IPOBoardFilter::mainboard;
    QString m_listingFilterID = allDays;
    QString m_searchQuery;
    bool m_closing = false;
    TaskSlot m_searchSlot;
};
