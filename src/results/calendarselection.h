#pragma once

#include "foundation/date.h"
#include "records/companyresult.h"
#include "results/resultquarter.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class Calendar;
class DayBucketModel;
class QuarterOptionModel;

// The selection part of CalendarViewModel: what the user has picked — the
// month shown, the open day with its highlighted company, the day's order
// by market cap, and the quarter of the progress figures among those offered
// — with the list models of the open day and of the quarter menu.
//
// The month and the open day are published with the view model's other
// rebuilt values: their change signals tell the view model, which brings the
// day's list model up to date (syncDayModel()) and sends its own signals in
// its order. The other signals are the view model's as they come.
class CalendarSelection : public QObject
{
    Q_OBJECT

public:
    CalendarSelection(const Calendar &calendar, Date month, ResultQuarter quarter, QList<ResultQuarter> options,
                      QObject *parent = nullptr);

    Date displayedMonth() const
    {
        return m_displayedMonth;
    }
    void setDisplayedMonth(Date month);

    const std::optional<DayBucket> &selectedDay() const
    {
        return m_selectedDay;
    }
    void setSelectedDay(const std::optional<DayBucket> &day);
    // The open day's list model; null while no day is open.
    DayBucketModel *dayModel() const;
    void syncDayModel();

    std::optional<QString> highlightedSymbol() const
    {
        return m_highlightedSymbol;
    }
    void setHighlightedSymbol(const std::optional<QString> &symbol);

    MarketCapSort marketCapSort() const
    {
        return m_marketCapSort;
    }
    void setMarketCapSort(MarketCapSort sort);
    QList<CompanyResult> sortCompanies(const QList<CompanyResult> &companies) const;

    ResultQuarter selectedQuarter() const
    {
        return m_selectedQuarter;
    }
    void setSelectedQuarter(const ResultQuarter &quarter);
    // Selects the offered quarter with this key; other keys are ignored.
    void selectQuarterKey(qint64 key);
    const QList<ResultQuarter> &quarterOptions() const
    {
        return m_quarterOptions;
    }
    QuarterOptionModel *quarterOptionsModel() const
    {
        return m_quarterOptionsModel;
    }
    // Offers these quarters: a selection left at the default follows the
    // reporting quarter into a new quarter; a chosen one stays while it is
    // offered.
    void followQuarterOptions(const QList<ResultQuarter> &options);

    // The earliest day the view needs: the selected quarter's reporting start
    // or the displayed month's 1st, whichever is earlier.
    std::optional<Date> neededFrom() const;

signals:
    void displayedMonthChanged();
    void selectedDayChanged();
    void highlightedSymbolChanged();
    void marketCapSortChanged();
    void selectedQuarterChanged();
    void quarterOptionsChanged();

private:
    void setQuarterOptions(const QList<ResultQuarter> &options);

    const Calendar &m_calendar;
    Date m_displayedMonth;
    std::optional<DayBucket> m_selectedDay;
    std::optional<QString> m_highlightedSymbol;
    MarketCapSort m_marketCapSort = MarketCapSort::descending;
    ResultQuarter m_selectedQuarter;
    QList<ResultQuarter> m_quarterOptions;
    DayBucketModel *m_dayModel;
    QuarterOptionModel *m_quarterOptionsModel;
};
