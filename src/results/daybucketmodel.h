#pragma once

#include "results/companylistmodel.h"

#include <QDateTime>
#include <QtQml/qqmlregistration.h>

// The open day of the Results tab: its date and its companies in the order
// the day sheet shows them, with the highlighted symbol marked.
class DayBucketModel : public CompanyListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program")
    Q_PROPERTY(QDateTime date READ date NOTIFY dateChanged)
    // "Thursday, 14 August 2025" and "14 companies declaring results".
    Q_PROPERTY(QString title READ title NOTIFY dateChanged)
    Q_PROPERTY(QString countLine READ countLine NOTIFY countChanged)
public:
    explicit DayBucketModel(QObject *parent = nullptr);

    QDateTime date() const
    {
        return m_date;
    }
    void setDate(const QDateTime &date);
    QString title() const;
    QString countLine() const;

signals:
    void dateChanged();

private:
    QDateTime m_date;
};
