/*
 * Waits for a pause in the typing, then matches the shown events against the text and holds what
 * it found. Each new query replaces the waiting task, and the task that wakes passes its text on
 * to the layout's matcher. Matches equal to the held ones are dropped without a signal. A
 * difference is only announced here, and the list models change when the owner calls syncModels().
 */
#include "results/calendarsearch.h"

#include "results/calendarlayout.h"
#include "results/companylistmodel.h"
#include "results/resultstext.h"
#include "ui/propertysetter.h"

#include <QPointer>

#include <utility>

using namespace Qt::Literals::StringLiterals;

CalendarSearch::CalendarSearch(const EventList &results, std::chrono::milliseconds delay, QObject *parent)
    : QObject(parent)
    , m_results(results)
    , m_delay(delay)
    , m_matchesModel(new CompanyListModel(this))
    , m_listedModel(new CompanyListModel(this))
{
}

CalendarSearch::~CalendarSearch()
{
    m_task.cancel();
}

void CalendarSearch::setQuery(const QString &query)
{
    setIfChanged(m_query, query, this, &CalendarSearch::queryChanged);
    schedule();
}

void CalendarSearch::schedule()
{
    m_task.start([this, text = m_query](CancellationToken token) { return run(text, token); });
}

QCoro::Task<> CalendarSearch::run(QString text, CancellationToken token)
{
    // The object may be destroyed during the pause, so no member is read before `self` has been
    // tested.
    QPointer self(this);
    co_await sleepFor(m_delay, token);
    if (!self || token.isCancelled())
        co_return;
    update(text);
}

void CalendarSearch::update(const QString &text)
{
    setMatches(CalendarLayout::searchMatches(m_results, text, std::move(m_matchesRoom)));
}

void CalendarSearch::runPending()
{
    // The waiting task is cancelled first, otherwise it would wake later and make the same search
    // again.
    if (!m_task.current().isFinished()) {
        m_task.cancel();
        update(m_query);
    }
}

void CalendarSearch::setMatches(EventList matches)
{
    // Compared before the move, while `matches` still holds its events.
    const bool same = matches == m_matches;
    takeMatches(std::move(matches), same);
}

void CalendarSearch::takeMatches(EventList matches, bool same)
{
    if (same) {
        m_matchesRoom = matches.takePicks();
        return;
    }
    m_matchesRoom = std::exchange(m_matches, std::move(matches)).takePicks();
    emit matchesChanged();
}

bool CalendarSearch::hasText() const
{
    return CalendarLayout::hasSearchText(m_query);
}

void CalendarSearch::syncModels()
{
    // The model holds the matches published before, which these differ from.
    m_matchesModel->resetEvents(m_matches);
    // The dropdown lists only this many rows, while footerText() counts all the matches.
    m_listedModel->setEvents(m_matches.mid(0, ResultsText::searchListLimit));
}

void CalendarSearch::prepareFirstUse() const
{
    // The same calls as a listed row's date and cap and a search's check of its text.
    if (!m_results.isEmpty()) {
        const CompanyResult &event = m_results.event(0);
        ResultsText::searchDate(event.resultDate);
        ResultsText::mcapLabel(event.marketCap);
    }
    CalendarLayout::hasSearchText(u" ready "_s);
}

QString CalendarSearch::footerText() const
{
    return ResultsText::searchFooter(m_matches.size()).value_or(QString());
}

QString CalendarSearch::noMatchText() const
{
    return ResultsText::noMatchText(m_query);
}
