#include "ipo/list/ipolistmodel.h"

#include "ipo/ipotexts.h"

#include <QHash>

#include <algorithm>
#include <vector>

using namespace Qt::Literals::StringLiterals;

IPOListModel::IPOListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int IPOListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant IPOListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const IPOSummary &item = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole: return item.name;
    case IdRole: return item.id;
    case BoardRole: return rawValue(item.board);
    case PriceTextRole: return item.priceText;
    case StatusRole: return rawValue(item.status);
    case StatusColorRole: return IPOTexts::statusColorKey(item.status);
    case DateRangeTextRole: return IPOTexts::dateRangeText(item);
    case ListingTextRole: return listingText(item);
    case SubscriptionTextRole: return subscriptionText(item);
    case GmpLabelRole: return gmpLabel(item);
    case GmpPercentLabelRole: return gmpPercentLabel(item);
    case GmpColorRole: return IPOTexts::signColorKey(item.gmpValue);
    default: return QVariant();
    }
}

QHash<int, QByteArray> IPOListModel::roleNames() const
{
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

namespace {

// The positions of a longest strictly increasing run (not necessarily
// contiguous) of `values`, in order: O(n log n).
std::vector<qsizetype> longestIncreasing(const std::vector<qsizetype> &values)
{
    std::vector<qsizetype> tails; // position of the smallest tail of each length
    std::vector<qsizetype> before(values.size(), -1);
    for (size_t i = 0; i < values.size(); ++i) {
        const auto at =
            std::lower_bound(tails.begin(), tails.end(), values[i], [&values](qsizetype position, qsizetype value) {
                return values[size_t(position)] < value;
            });
        if (at != tails.begin())
            before[i] = *(at - 1);
        if (at == tails.end())
            tails.push_back(qsizetype(i));
        else
            *at = qsizetype(i);
    }
    std::vector<qsizetype> run(tails.size());
    for (qsizetype i = tails.empty() ? -1 : tails.back(), k = qsizetype(run.size()) - 1; i >= 0;
         i = before[size_t(i)], --k)
        run[size_t(k)] = i;
    return run;
}

} // namespace

// The rows are laid over in three walks, each signal told while the rows
// the model shows are exactly those the signal describes. The rows held stay
// where they are in memory throughout: the model reads them through a list
// of their places (m_rows, then the rest of m_items from m_tail on), and the
// rows already laid come from the new list itself (m_next, its first
// m_split rows), which the model then keeps, sharing its data. So each walk
// touches each row once, and nothing is copied.
void IPOListModel::setItems(const QList<IPOSummary> &items)
{
    const int oldCount = count();

    // Each row held is matched by id to a row of the new list: the n-th row
    // of an id to the n-th of that id in the new list. Rows left without a
    // match go (an id held twice keeps as many rows as the new list has of
    // it).
    QHash<qint64, std::vector<qsizetype>> places; // the new list's rows of each id, in order
    places.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        places[items.at(i).id].push_back(i);
    QHash<qint64, size_t> matched;
    matched.reserve(m_items.size());
    std::vector<qsizetype> target(static_cast<size_t>(m_items.size()), -1); // the row each held row goes to
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const auto place = places.constFind(m_items.at(i).id);
        if (place == places.cend())
            continue;
        size_t &n = matched[m_items.at(i).id];
        if (n < place->size())
            target[size_t(i)] = (*place)[n++];
    }

    // 1. The rows that go, in runs from the top.
    m_rows.clear();
    m_rows.reserve(static_cast<size_t>(m_items.size()));
    m_tail = 0;
    for (qsizetype read = 0; read < m_items.size();) {
        if (target[size_t(read)] >= 0) {
            m_rows.push_back(read);
            m_tail = ++read;
            continue;
        }
        qsizetype end = read + 1;
        while (end < m_items.size() && target[size_t(end)] < 0)
            ++end;
        const qsizetype at = qsizetype(m_rows.size());
        beginRemoveRows(QModelIndex(), int(at), int(at + end - read - 1));
        m_tail = end;
        endRemoveRows();
        read = end;
    }
    std::erase(target, -1);

    // 2. The rows left into the order of the new list, each moved once: the
    // longest run already in order stays, every other row is put right
    // after the row that comes before it in the new list (those before it
    // are already in order among themselves).
    const qsizetype kept = qsizetype(target.size());
    {
        // Each row's rank among the rows left (the order of their places in
        // the new list, counted without a sort), and where each rank is.
        std::vector<qsizetype> rankOfTarget(static_cast<size_t>(items.size()), -1);
        for (const qsizetype t : target)
            rankOfTarget[static_cast<size_t>(t)] = 0;
        for (qsizetype t = 0, rank = 0; t < items.size(); ++t)
            if (rankOfTarget[static_cast<size_t>(t)] == 0)
                rankOfTarget[static_cast<size_t>(t)] = rank++;
        std::vector<qsizetype> rankAt(static_cast<size_t>(kept));
        std::vector<qsizetype> placeOf(static_cast<size_t>(kept));
        for (qsizetype i = 0; i < kept; ++i) {
            rankAt[size_t(i)] = rankOfTarget[size_t(target[size_t(i)])];
            placeOf[size_t(rankAt[size_t(i)])] = i;
        }
        std::vector<bool> stays(static_cast<size_t>(kept), false);
        for (const qsizetype i : longestIncreasing(rankAt))
            stays[size_t(rankAt[size_t(i)])] = true;

        for (qsizetype rank = 0; rank < kept; ++rank) {
            if (stays[size_t(rank)])
                continue;
            const qsizetype from = placeOf[size_t(rank)];
            // The place it goes to, counted before the move.
            const qsizetype before = rank == 0 ? 0 : placeOf[size_t(rank - 1)] + 1;
            if (before == from || before == from + 1)
                continue;
            const qsizetype to = before > from ? before - 1 : before;
            // The rows between the two places shift by one.
            const auto shift = [from, to](std::vector<qsizetype> &rows) {
                if (from < to)
                    std::rotate(rows.begin() + from, rows.begin() + from + 1, rows.begin() + to + 1);
                else
                    std::rotate(rows.begin() + to, rows.begin() + from, rows.begin() + from + 1);
            };
            beginMoveRows(QModelIndex(), int(from), int(from), QModelIndex(), int(before));
            shift(m_rows);
            endMoveRows();
            shift(rankAt);
            for (qsizetype i = std::min(from, to); i <= std::max(from, to); ++i)
                placeOf[size_t(rankAt[size_t(i)])] = i;
        }
    }

    // 3. Now every row left is in order: walk the new list, inserting each
    // run of new rows at once, and updating each run of changed rows at once.
    std::vector<bool> isKept(static_cast<size_t>(items.size()), false);
    for (const qsizetype t : target)
        isKept[size_t(t)] = true;
    m_next = items;
    m_split = 0;
    m_read = 0;
    qsizetype changedFrom = -1;
    const auto announceChanged = [this, &changedFrom](qsizetype end) {
        if (changedFrom >= 0)
            emit dataChanged(index(int(changedFrom)), index(int(end - 1)));
        changedFrom = -1;
    };
    for (qsizetype i = 0; i < items.size();) {
        if (!isKept[size_t(i)]) {
            announceChanged(i);
            qsizetype end = i + 1;
            while (end < items.size() && !isKept[size_t(end)])
                ++end;
            beginInsertRows(QModelIndex(), int(i), int(end - 1));
            m_split = end;
            endInsertRows();
            i = end;
            continue;
        }
        Q_ASSERT(rowAt(i).id == items.at(i).id);
        const bool same = rowAt(i) == items.at(i);
        m_split = i + 1;
        ++m_read;
        if (same)
            announceChanged(i);
        else if (changedFrom < 0)
            changedFrom = i;
        ++i;
    }
    m_items = items;
    m_next = QList<IPOSummary>();
    m_rows.clear();
    m_tail = 0;
    m_split = 0;
    m_read = 0;
    announceChanged(items.size());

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
