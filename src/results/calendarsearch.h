#pragma once

#include "foundation/taskslot.h"
#include "results/eventlist.h"

#include <QList>
#include <QObject>
#include <QString>

#include <chrono>

class CompanyListModel;

// The search part of CalendarViewModel: the search text, the events that
// match it among the shown ones, and the two list models of the dropdown
// (every match, and the rows listed). A search runs a pause after the last
// keystroke, in its own task slot; a replaced one changes nothing.
//
// The matches are published with the view model's other rebuilt values:
// matchesChanged() tells the view model, which brings the list models up to
// date (syncModels()) and sends its searchMatchesChanged() in its order.
class CalendarSearch : public QObject
{
    Q_OBJECT

public:
    // `results` are the events shown, held by the owner for as long as this lives.
    CalendarSearch(const EventList &results, std::chrono::milliseconds delay, QObject *parent = nullptr);
    ~CalendarSearch() override;

    // Cancels the pending search.
    void cancel()
    {
        m_task.cancel();
    }

    QString query() const
    {
        return m_query;
    }
    // Every assignment schedules a search.
    void setQuery(const QString &query);
    void schedule();
    // Matches the shown events against `text` at once.
    void update(const QString &text);
    // The pending search, if any, runs now.
    void runPending();
    void setMatches(EventList matches);
    // As setMatches, with the comparison already made: `same` when the
    // matches equal the ones held.
    void takeMatches(EventList matches, bool same);
    bool hasText() const;

    const EventList &matches() const
    {
        return m_matches;
    }
    CompanyListModel *matchesModel() const
    {
        return m_matchesModel;
    }
    CompanyListModel *listedModel() const
    {
        return m_listedModel;
    }
    void syncModels();
    // Readies the first search, once after the window's first frame: the
    // texts a listed row shows are formatted once (their formats are made
    // on first use) and the search text is checked once, so that the first
    // keystroke meets neither set-up. Nothing is searched or published.
    void prepareFirstUse() const;
    const TaskHandle &task() const
    {
        return m_task.current();
    }

    // "Showing 12 of 13 matches" from 13 matches on, else empty.
    QString footerText() const;
    QString noMatchText() const;

signals:
    void queryChanged();
    void matchesChanged();

private:
    QCoro::Task<> run(QString text, CancellationToken token);

    const EventList &m_results;
    std::chrono::milliseconds m_delay;
    QString m_query;
    EventList m_matches;
    // The picks of the list the matches replaced, written into by the next search.
    QList<EventList::Pick> m_matchesRoom;
    CompanyListModel *m_matchesModel;
    CompanyListModel *m_listedModel;
    TaskSlot m_task;
};
