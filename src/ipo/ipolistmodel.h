#pragma once

#include "records/iposummary.h"

#include <QAbstractListModel>
#include <QList>

// The IPO rows a list view shows. Rows are known by the IPO's id: a new list
// is laid over the old one by removing, moving, inserting and updating rows,
// never by a reset, so a view keeps its selection and scroll position across
// a reload.
class IPOListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        SlugRole,
        BoardRole,           // "Mainboard" or "SME"
        PriceTextRole,       // the price band as the feed wrote it
        StatusRole,          // "Open", "Upcoming", "Closed", "Listed" or "—"
        NseSymbolRole,       // text, or null
        OpenDateRole,        // QDateTime of the day's start, or null
        CloseDateRole,
        ListingDateRole,
        GmpTextRole,         // text, or null
        GmpValueRole,        // number, or null
        GmpPercentTextRole,  // text, or null
        SubscriptionTotalRole, // times subscribed, or null
        // Texts ready to show:
        DateRangeTextRole,   // "05 Dec → 09 Dec"
        ListingTextRole,     // "Listing 12 Dec", or "Listing TBA"
        SubscriptionTextRole, // the total as a multiple ("12.4×"); empty without one
        GmpLabelRole,        // "GMP " + the premium; empty when there is no premium
        GmpPercentLabelRole, // the premium's percentage with "%"; empty when not shown
        GmpToneRole,         // 1 for a gain, -1 for a loss, 0 for none or unknown
    };
    Q_ENUM(Role)

    explicit IPOListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_items.size()); }
    const QList<IPOSummary> &items() const { return m_items; }

    // Lays `items` over the rows held, row by row, keyed by id.
    void setItems(const QList<IPOSummary> &items);

    // The row texts, shared with anything else that draws a row.
    static QString listingText(const IPOSummary &item);
    static QString subscriptionText(const IPOSummary &item);
    static QString gmpLabel(const IPOSummary &item);
    static QString gmpPercentLabel(const IPOSummary &item);
    static int gmpTone(const IPOSummary &item);

signals:
    void countChanged();

private:
    QList<IPOSummary> m_items;
};
