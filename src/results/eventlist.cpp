/*
 * Builds, cuts and compares lists that show stored events through picks, each a row number with a
 * cap of its own. The event's fields come from the stored list and the cap from the pick, so one
 * stored list can show different caps without being changed. Reading an event out as shown joins
 * the two in a copy.
 */
#include "results/eventlist.h"

#include <utility>

namespace {

EventList::Pick ownCap(qint32 row, const CompanyResult &event)
{
    // The 0 only fills the place of an unknown cap; hasCap is what tells it from a cap of zero.
    return EventList::Pick{row, event.marketCap.has_value(), event.marketCap.value_or(0.0)};
}

bool sameCap(const EventList::Pick &a, const EventList::Pick &b)
{
    // When neither has a cap, whatever number is left in cap must not make them differ.
    return a.hasCap == b.hasCap && (!a.hasCap || a.cap == b.cap);
}

// Every field but the market cap, which a list shows from its picks.
// Texts that share their data are equal without reading them.
bool sameFields(const CompanyResult &x, const CompanyResult &y)
{
    const auto same = [](const QString &a, const QString &b) { return a.isSharedWith(b) || a == b; };
    return same(x.id, y.id) && same(x.symbol, y.symbol) && same(x.name, y.name) && x.resultDate == y.resultDate
           && same(x.purpose, y.purpose) && same(x.description, y.description) && x.periodKey == y.periodKey
           && x.otherPeriodKeys == y.otherPeriodKeys && same(x.symbolLower, y.symbolLower)
           && same(x.nameLower, y.nameLower);
}

} // namespace

EventList::EventList(QList<CompanyResult> events)
    : m_store(std::move(events))
{
    m_picks.reserve(m_store.size());
    for (qsizetype i = 0; i < m_store.size(); ++i)
        m_picks.append(ownCap(qint32(i), m_store.at(i)));
}

EventList::EventList(QList<CompanyResult> store, QList<Pick> picks)
    : m_store(std::move(store))
    , m_picks(std::move(picks))
{
}

std::optional<double> EventList::marketCap(qsizetype i) const
{
    const Pick &pick = m_picks.at(i);
    return pick.hasCap ? std::optional<double>(pick.cap) : std::nullopt;
}

CompanyResult EventList::at(qsizetype i) const
{
    CompanyResult shown = event(i);
    // The shown cap replaces the stored one even when it is absent, so a stored cap cannot show
    // through.
    shown.marketCap = marketCap(i);
    return shown;
}

QList<CompanyResult> EventList::toList() const
{
    QList<CompanyResult> out;
    out.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        out.append(at(i));
    return out;
}

EventList EventList::mid(qsizetype first, qsizetype count) const
{
    return EventList(m_store, m_picks.mid(first, count));
}

bool operator==(const EventList &a, const EventList &b)
{
    if (a.size() != b.size())
        return false;
    // One data pointer means one stored list, so equal row numbers then mean the same event.
    const bool sameStore = a.m_store.constData() == b.m_store.constData();
    if (sameStore && a.m_picks.constData() == b.m_picks.constData())
        return true;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const EventList::Pick &x = a.m_picks.at(i);
        const EventList::Pick &y = b.m_picks.at(i);
        if (!sameCap(x, y))
            return false;
        // The caps are compared before this skip, as the same row may show different caps in the
        // two lists.
        if (sameStore && x.row == y.row)
            continue;
        if (!sameFields(a.m_store.at(x.row), b.m_store.at(y.row)))
            return false;
    }
    return true;
}
