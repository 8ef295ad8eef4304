/*
 * Holds what the user has picked and signals a pick only when it differs from the one before. The
 * quarter menu's model follows its options at once, while the open day's model is refilled by
 * syncDayModel(), on the owner's call or after a new sort order. New quarter options can move the
 * selected quarter. That quarter and the month shown together decide how far back results are
 * needed.
 */
#include "results/calendarselection.h"

#include "foundation/calendar.h"
#include "results/calendarlayout.h"
#include "results/daybucketmodel.h"
#include "results/quarteroptionmodel.h"
#include "ui/propertysetter.h"

#include <QDateTime>

#include <algorithm>

CalendarSelection::CalendarSelection(const Calendar &calendar, Date month, ResultQuarter quarter,
                                     QList<ResultQuarter> options, QObject *parent)
    : QObject(parent)
    , m_calendar(calendar)
    , m_displayedMonth(month)
    , m_selectedQuarter(std::move(quarter))
    , m_quarterOptions(std::move(options))
    , m_dayModel(new DayBucketModel(this))
    , m_quarterOptionsModel(new QuarterOptionModel(this))
{
    m_quarterOptionsModel->setQuarters(m_quarterOptions);
}

void CalendarSelection::setDisplayedMonth(Date month)
{
    setIfChanged(m_displayedMonth, month, this, &CalendarSelection::displayedMonthChanged);
}

void CalendarSelection::setSelectedDay(const std::optional<DayBucket> &day)
{
    setIfChanged(m_selectedDay, day, this, &CalendarSelection::selectedDayChanged);
}

DayBucketModel *CalendarSelection::dayModel() const
{
    return m_selectedDay ? m_dayModel : nullptr;
}

void CalendarSelection::syncDayModel()
{
    if (!m_selectedDay) {
        m_dayModel->setCompanies({});
        m_dayModel->setDate(QDateTime());
        return;
    }
    m_dayModel->setDate(m_selectedDay->date.toDateTime());
    // The model gets a sorted copy, and the open day itself keeps its companies in the order they
    // came.
    m_dayModel->setCompanies(sortCompanies(m_selectedDay->companies));
}

void CalendarSelection::setHighlightedSymbol(const std::optional<QString> &symbol)
{
    if (!setIfChanged(m_highlightedSymbol, symbol))
        return;
    m_dayModel->setHighlightedSymbol(symbol);
    emit highlightedSymbolChanged();
}

void CalendarSelection::setMarketCapSort(MarketCapSort sort)
{
    if (!setIfChanged(m_marketCapSort, sort))
        return;
    // The model holds sorted rows, so a new order means filling it again before the signal goes
    // out.
    if (m_selectedDay)
        syncDayModel();
    emit marketCapSortChanged();
}

QList<CompanyResult> CalendarSelection::sortCompanies(const QList<CompanyResult> &companies) const
{
    return CalendarLayout::sortCompanies(companies, m_marketCapSort);
}

void CalendarSelection::setSelectedQuarter(const ResultQuarter &quarter)
{
    setIfChanged(m_selectedQuarter, quarter, this, &CalendarSelection::selectedQuarterChanged);
}

void CalendarSelection::selectQuarterKey(qint64 key)
{
    for (const ResultQuarter &option : std::as_const(m_quarterOptions)) {
        if (option.id() == key) {
            setSelectedQuarter(option);
            return;
        }
    }
}

// The second option counts as the default, so `options` needs at least two entries. With A, B, C
// held and D, A, B arriving, a selected B was the default and moves to A, although B is still
// offered. A selected A stays, and a selected C, no longer offered, becomes A.
void CalendarSelection::followQuarterOptions(const QList<ResultQuarter> &options)
{
    if (options == m_quarterOptions)
        return;
    // Read before setQuarterOptions() replaces the list it compares with.
    const bool keptDefault = m_quarterOptions.size() >= 2 && m_selectedQuarter == m_quarterOptions[1];
    setQuarterOptions(options);
    if (keptDefault || !options.contains(m_selectedQuarter))
        setSelectedQuarter(options[1]);
}

void CalendarSelection::setQuarterOptions(const QList<ResultQuarter> &options)
{
    if (!setIfChanged(m_quarterOptions, options))
        return;
    m_quarterOptionsModel->setQuarters(m_quarterOptions);
    emit quarterOptionsChanged();
}

std::optional<Date> CalendarSelection::neededFrom() const
{
    const std::optional<Date> quarterStart = m_selectedQuarter.reportingStart(m_calendar);
    const Calendar::Day shown = m_calendar.day(m_displayedMonth);
    const std::optional<Date> monthStart = m_calendar.date(shown.year, shown.month, 1);
    // With a reporting start of 1 July and March of that year shown, 1 March is returned. When
    // only one of the two dates can be made, that one counts.
    if (quarterStart && monthStart)
        return std::min(*quarterStart, *monthStart);
    return quarterStart ? quarterStart : monthStart;
}
