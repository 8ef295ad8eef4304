/*
 * Declares a flat list model that holds its own list of quarters and offers it to QML through
 * named roles and a count. The contents change only through setQuarters.
 */
#pragma once

#include "results/resultquarter.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The quarters the progress header's picker offers, newest first.
class QuarterOptionModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        QuarterIdRole = Qt::UserRole + 1, // endYear × 100 + endMonth
        LabelRole,                        // "Q4 FY26 · Jan–Mar 2026"
        FiscalLabelRole,                  // "FY 2025-26"
    };
    Q_ENUM(Role)

    explicit QuarterOptionModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const
    {
        return int(m_quarters.size());
    }
    // Refers to the model's own list, so a later setQuarters changes what the caller sees; copy it
    // to keep it.
    const QList<ResultQuarter> &quarters() const
    {
        return m_quarters;
    }
    void setQuarters(const QList<ResultQuarter> &quarters);

signals:
    // Sent after the reset has ended, and only when the number of rows differs.
    void countChanged();

private:
    QList<ResultQuarter> m_quarters;
};
