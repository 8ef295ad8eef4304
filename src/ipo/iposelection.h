#pragma once

#include "foundation/clock.h"
#include "foundation/date.h"
#include "foundation/taskslot.h"
#include "ipo/feed/ipofeed.h"
#include "records/ipodetail.h"
#include "records/iposummary.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class DataCache;

// The selection part of IPOViewModel: the selected IPO and its detail,
// loaded cache-first in its own task slot; a newer selection supersedes the
// running detail load, which changes nothing once replaced.
class IPOSelection : public QObject
{
    Q_OBJECT

public:
    // `items` is the loaded list, held by its owner for as long as this lives.
    IPOSelection(const QList<IPOSummary> &items, std::shared_ptr<IPOFeed> feed, std::shared_ptr<DataCache> cache,
                 std::shared_ptr<const Clock> clock, QObject *parent = nullptr);
    ~IPOSelection() override;

    // Cancels the detail load; a task woken by it finds the selection gone.
    void close();

    // Selects an IPO and (re)starts its detail load: the saved copy first,
    // then a fetch unless that copy is younger than 120 s (always when forced).
    void select(qint64 id, bool forceDetailRefresh);
    void clear();
    // The row `step` rows from the selected one among `rows`, kept within
    // them; without a selected row there, a step down takes the first row and
    // a step up the last.
    void selectAdjacent(const QList<IPOSummary> &rows, int step);
    // A forced reload of the selected IPO's detail once the list load has
    // ended (when it is still selected then).
    void reloadAfter(TaskHandle listLoad);

    std::optional<qint64> selectedID() const
    {
        return m_selectedID;
    }
    // The list row of the selected IPO; nothing when it is not in the list.
    std::optional<IPOSummary> selectedSummary() const;
    const std::optional<IPODetail> &selectedDetail() const
    {
        return m_selectedDetail;
    }
    bool isLoadingDetail() const
    {
        return m_isLoadingDetail;
    }
    const std::optional<QString> &detailError() const
    {
        return m_detailError;
    }
    std::optional<Date> detailSavedAt() const
    {
        return m_detailSavedAt;
    }
    TaskHandle detailTask() const
    {
        return m_detailSlot.current();
    }

signals:
    void selectedIDChanged();
    void selectedSummaryChanged();
    void selectedDetailChanged();
    void isLoadingDetailChanged();
    void detailErrorChanged();
    void detailSavedAtChanged();

private:
    QCoro::Task<> loadDetail(qint64 id, bool force, CancellationToken token);
    QCoro::Task<> reloadDetailAfter(TaskHandle listLoad, qint64 id, CancellationToken token);
    // True once the selection is gone or going: a waking task stops.
    static bool gone(const QPointer<IPOSelection> &self);

    void setSelectedID(std::optional<qint64> value);
    void setSelectedDetail(std::optional<IPODetail> value);
    void setIsLoadingDetail(bool value);
    void setDetailError(std::optional<QString> value);
    void setDetailSavedAt(std::optional<Date> value);

    const QList<IPOSummary> &m_items;
    std::shared_ptr<IPOFeed> m_feed;
    std::shared_ptr<DataCache> m_cache;
    std::shared_ptr<const Clock> m_clock;

    std::optional<qint64> m_selectedID;
    std::optional<IPODetail> m_selectedDetail;
    bool m_isLoadingDetail = false;
    std::optional<QString> m_detailError;
    std::optional<Date> m_detailSavedAt;
    bool m_closing = false;
    TaskSlot m_detailSlot;
};
