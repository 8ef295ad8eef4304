/*
 * Serves a flat list of IPO summaries to views and brings it up to date in place. data() hands out
 * a field as stored or a text built from it by the static helpers and IPOTexts. setItems() changes
 * the rows, wrapping its structural changes in Qt's begin and end calls so that attached views and
 * the held list stay in step.
 */
#include "ipo/ipolistmodel.h"

#include "ipo/ipotexts.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;

IPOListModel::IPOListModel(QObject *parent) : QAbstractListModel(parent) {}

int IPOListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant IPOListModel::data(const QModelIndex &index, int role) const
{
    // An invalid index, one of another model or a row past the end stops here, so the at() below
    // stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const IPOSummary &item = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return item.name;
    case IdRole:
        return item.id;
    case BoardRole:
        return rawValue(item.board);
    case PriceTextRole:
        return item.priceText;
    case StatusRole:
        return rawValue(item.status);
    case StatusColorRole:
        return IPOTexts::statusColorKey(item.status);
    case DateRangeTextRole:
        return IPOTexts::dateRangeText(item);
    case ListingTextRole:
        return listingText(item);
    case SubscriptionTextRole:
        return subscriptionText(item);
    case GmpLabelRole:
        return gmpLabel(item);
    case GmpPercentLabelRole:
        return gmpPercentLabel(item);
    case GmpColorRole:
        return IPOTexts::signColorKey(item.gmpValue);
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> IPOListModel::roleNames() const
{
    // QML delegates read a row by these names. The base class's default names are not merged in.
    return {
        {IdRole, "ipoId"},
        {NameRole, "name"},
        {BoardRole, "board"},
        {PriceTextRole, "priceText"},
        {StatusRole, "status"},
        {StatusColorRole, "statusColor"},
        {DateRangeTextRole, "dateRangeText"},
        {ListingTextRole, "listingText"},
        {SubscriptionTextRole, "subscriptionText"},
        {GmpLabelRole, "gmpLabel"},
        {GmpPercentLabelRole, "gmpPercentLabel"},
        {GmpColorRole, "gmpColor"},
    };
}

void IPOListModel::setItems(const QList<IPOSummary> &items)
{
    const int oldCount = count();

    // Rows whose id the new list no longer holds go first (an id held twice
    // keeps as many rows as the new list has of it), in runs from the bottom.
    QHash<qint64, int> wanted;
    for (const IPOSummary &item : items)
        ++wanted[item.id];
    QHash<qint64, int> kept;
    QList<bool> keep(m_items.size(), false);
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        int &n = kept[m_items.at(i).id];
        // The upper rows of an id are kept until the new list's number is reached: with old ids 7,
        // 7, 9 and new ids 7, 9, the second 7 goes. An id absent from the new list has a wanted
        // value of 0.
        if (n < wanted.value(m_items.at(i).id)) {
            keep[i] = true;
            ++n;
        }
    }
    // Going from the bottom keeps the indexes still to be visited valid. With keep as true, false,
    // false, true, rows 1 to 2 leave in one call.
    for (qsizetype i = m_items.size() - 1; i >= 0;) {
        if (keep.at(i)) {
            --i;
            continue;
        }
        const qsizetype last = i;
        while (i >= 0 && !keep.at(i))
            --i;
        const qsizetype first = i + 1;
        beginRemoveRows(QModelIndex(), int(first), int(last));
        m_items.remove(first, last - first + 1);
        endRemoveRows();
    }

    if (m_items.isEmpty() && !items.isEmpty()) {
        beginInsertRows(QModelIndex(), 0, int(items.size() - 1));
        m_items = items;
        endInsertRows();
    } else {
        // Every row left matches a row of the new list: walk the new list and
        // bring each row to its place, moving a kept row up or inserting a
        // new one, then update what changed in it.
        for (qsizetype i = 0; i < items.size(); ++i) {
            // Rows above i already equal the new list's. With old ids 1, 2, 3 and new ids 3, 1, 4,
            // row 2 is gone by now, 3 moves from row 1 to 0, 1 is then in place and 4 is inserted
            // at row 2.
            const IPOSummary &want = items.at(i);
            if (i >= m_items.size() || m_items.at(i).id != want.id) {
                qsizetype from = -1;
                for (qsizetype k = i + 1; k < m_items.size(); ++k) {
                    if (m_items.at(k).id == want.id) {
                        from = k;
                        break;
                    }
                }
                if (from < 0) {
                    beginInsertRows(QModelIndex(), int(i), int(i));
                    m_items.insert(i, want);
                    endInsertRows();
                    continue;
                }
                // The search began at i + 1, so the row moves up, and for an upward move Qt's
                // destination and QList's target are the same i.
                beginMoveRows(QModelIndex(), int(from), int(from), QModelIndex(), int(i));
                m_items.move(from, i);
                endMoveRows();
            }
            if (!(m_items.at(i) == want)) {
                m_items[i] = want;
                // Passing no role list tells views that any role of the row may have changed.
                emit dataChanged(index(int(i)), index(int(i)));
            }
        }
    }
    Q_ASSERT(m_items.size() == items.size());

    // A new list of equal length can replace the rows without announcing a count.
    if (count() != oldCount)
        emit countChanged();
}

QString IPOListModel::listingText(const IPOSummary &item)
{
    return u"Listing "_s % (item.listingDate ? IPOTexts::dayText(*item.listingDate) : u"TBA"_s);
}

QString IPOListModel::subscriptionText(const IPOSummary &item)
{
    if (!item.subscription || !item.subscription->total)
        return QString();
    return IPOTexts::timesText(item.subscription->total);
}

QString IPOListModel::gmpLabel(const IPOSummary &item)
{
    // An empty premium text still counts as a premium: "GMP " alone.
    return item.gmpText ? u"GMP "_s % *item.gmpText : QString();
}

QString IPOListModel::gmpPercentLabel(const IPOSummary &item)
{
    // A premium text such as "50 (12%)" already shows a percentage, so a second label would repeat
    // it.
    if (!item.gmpText || !item.gmpPercentText || item.gmpText->contains(u'%'))
        return QString();
    return IPOTexts::percentLabel(*item.gmpPercentText);
}

int IPOListModel::rowOf(qint64 id) const
{
    for (qsizetype row = 0; row < m_items.size(); ++row)
        if (m_items.at(row).id == id)
            return int(row);
    return -1;
}
