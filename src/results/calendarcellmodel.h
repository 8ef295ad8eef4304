#pragma once

#include "records/companyresult.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The cells of the month grid, in display order (six weeks of seven days).
// A new set of cells of the same length updates the rows in place, so cell
// views keep their state when only the counts or the today mark change.
class CalendarCellModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        DateRole = Qt::UserRole + 1, // QDateTime, the start of the cell's day
        DayNumberRole,
        CountRole, // events on that day
        InCurrentMonthRole,
        IsTodayRole,
        DayTextRole,    // the day of the month as digits
        CountTextRole,  // the count as digits
        CountUnitRole,  // "company" / "companies"
        TooltipRole,    // the cell's help text
        SpokenNameRole, // what a screen reader says: the full date and the count
    };
    Q_ENUM(Role)

    explicit CalendarCellModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const
    {
        return int(m_cells.size());
    }
    const QList<CalendarCell> &cells() const
    {
        return m_cells;
    }
    void setCells(const QList<CalendarCell> &cells);

signals:
    void countChanged();

private:
    QList<CalendarCell> m_cells;
};
