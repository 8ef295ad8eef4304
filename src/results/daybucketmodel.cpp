#include "results/daybucketmodel.h"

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
