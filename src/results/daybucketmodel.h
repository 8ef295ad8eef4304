#pragma once

#include "results/companylistmodel.h"

#include <QDateTime>

// The open day of the Results tab: its date and its companies in the order
// the day sheet shows them, with the highlighted symbol marked.
class DayBucketModel : public CompanyListModel
{
    Q_OBJECT
    Q_PROPERTY(QDateTime date READ date NOTIFY dateChanged)
public:
    explicit DayBucketModel(QObject *parent = nullptr);

    QDateTime date() const { return m_date; }
    void setDate(const QDateTime &date);

signals:
    void dateChanged();

private:
    QDateTime m_date;
};
