#pragma once

#include "records/companyresult.h"

#include <QList>

#include <optional>
#include <utility>

// Events picked out of one stored list, in an order of their own, each with
// the market cap shown for it. A copy shares the stored list and the picks,
// so the lists of the Results tab (the visible events, the search hits, a
// day) are made without copying an event, and a list once handed out stays
// as it was whatever is built after it.
class EventList
{
public:
    // A row of the stored list and the cap shown for it.
    struct Pick
    {
        qint32 row = 0;
        bool hasCap = false;
        double cap = 0;
    };

    EventList() = default;
    // Every event of `events`, in their order, each showing its own cap.
    // Not explicit: a plain list is an event list of its own.
    EventList(QList<CompanyResult> events);
    // The picked rows of `store`; every row must lie in it.
    EventList(QList<CompanyResult> store, QList<Pick> picks);

    qsizetype size() const
    {
        return m_picks.size();
    }
    bool isEmpty() const
    {
        return m_picks.isEmpty();
    }

    // The stored event: its own marketCap is not necessarily the one shown.
    const CompanyResult &event(qsizetype i) const
    {
        return m_store.at(m_picks.at(i).row);
    }
    std::optional<double> marketCap(qsizetype i) const;
    // The event as shown: a copy carrying the shown cap.
    CompanyResult at(qsizetype i) const;
    CompanyResult operator[](qsizetype i) const
    {
        return at(i);
    }
    CompanyResult first() const
    {
        return at(0);
    }
    QList<CompanyResult> toList() const;
    // `count` events from `first`, sharing the stored list.
    EventList mid(qsizetype first, qsizetype count) const;

    const QList<CompanyResult> &store() const
    {
        return m_store;
    }
    const QList<Pick> &picks() const
    {
        return m_picks;
    }
    // Takes the picks out, to fill them anew: their room is used again when
    // no other copy holds them.
    QList<Pick> takePicks()
    {
        return std::exchange(m_picks, {});
    }

    // Equal when every event shown is equal, every field and the shown cap.
    // Lists that share their picks and stored list are equal at once.
    friend bool operator==(const EventList &a, const EventList &b);

private:
    QList<CompanyResult> m_store;
    QList<Pick> m_picks;
};
