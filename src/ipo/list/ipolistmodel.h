#pragma once

#include "records/iposummary.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <vector>

// The IPO rows a list view shows. Rows are known by the IPO's id: a new list
// is laid over the old one by removing, moving, inserting and updating rows,
// never by a reset, so a view keeps its selection and scroll position across
// a reload.
class IPOListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    // Everything a row draws, ready: texts, and theme colour names.
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        BoardRole,            // "Mainboard" or "SME"
        PriceTextRole,        // the price band as the feed wrote it
        StatusRole,           // "Open", "Upcoming", "Closed", "Listed" or "—"
        StatusColorRole,      // the status's theme colour
        DateRangeTextRole,    // "05 Dec → 09 Dec"
        ListingTextRole,      // "Listing 12 Dec", or "Listing TBA"
        SubscriptionTextRole, // the total as a multiple ("12.4×"); empty without one
        GmpLabelRole,         // "GMP " + the premium; empty when there is no premium
        GmpPercentLabelRole,  // the premium's percentage with "%"; empty when not shown
        GmpColorRole,         // the theme colour of the premium's sign
    };
    Q_ENUM(Role)

    explicit IPOListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const
    {
        return int(m_split + (qsizetype(m_rows.size()) - m_read) + (m_items.size() - m_tail));
    }
    const QList<IPOSummary> &items() const
    {
        return m_items;
    }

    // Lays `items` over the rows held, row by row, keyed by id.
    void setItems(const QList<IPOSummary> &items);
    // The row of an IPO; -1 when the list does not hold it.
    Q_INVOKABLE int rowOf(qint64 id) const;

    // The row texts, shared with anything else that draws a row.
    static QString listingText(const IPOSummary &item);
    static QString subscriptionText(const IPOSummary &item);
    static QString gmpLabel(const IPOSummary &item);
    static QString gmpPercentLabel(const IPOSummary &item);

signals:
    void countChanged();

private:
    // Outside setItems, m_items holds the rows; while it lays a new list over
    // them, the rows shown are the first m_split of m_next, then the rows
    // held from the m_read-th on: those of m_items at the places in m_rows,
    // then those of m_items from m_tail on.
    const IPOSummary &rowAt(qsizetype row) const
    {
        if (row < m_split)
            return m_next.at(row);
        const qsizetype k = row - m_split + m_read;
        if (k < qsizetype(m_rows.size()))
            return m_items.at(m_rows[size_t(k)]);
        return m_items.at(m_tail + k - qsizetype(m_rows.size()));
    }

    QList<IPOSummary> m_items;
    QList<IPOSummary> m_next;
    std::vector<qsizetype> m_rows;
    qsizetype m_tail = 0;
    qsizetype m_split = 0;
    qsizetype m_read = 0;
};
