/*
 * Keeps the open day's date and turns it and the row count into the day sheet's texts; setting the
 * date leaves the rows as they are.
 */
#include "results/daybucketmodel.h"

#include "results/resultstext.h"

DayBucketModel::DayBucketModel(QObject *parent)
    : CompanyListModel(parent)
{
}

void DayBucketModel::setDate(const QDateTime &date)
{
    if (date == m_date)
        return;
    m_date = date;
    emit dateChanged();
}

QString DayBucketModel::title() const
{
    return m_date.isValid() ? ResultsText::dayTitle(Date::fromDateTime(m_date)) : QString();
}

QString DayBucketModel::countLine() const
{
    return ResultsText::dayCountLine(count());
}
