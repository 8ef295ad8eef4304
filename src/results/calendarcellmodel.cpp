/*
 * Answers views from a stored list of day cells: data() derives each role's value, texts included,
 * when it is asked for, and setCells() compares old and new cells to choose between one reset and
 * signals for single rows.
 */
#include "results/calendarcellmodel.h"

#include "results/resultstext.h"

using namespace Qt::Literals::StringLiterals;

CalendarCellModel::CalendarCellModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int CalendarCellModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells have no children in a flat list.
    return parent.isValid() ? 0 : count();
}

QVariant CalendarCellModel::data(const QModelIndex &index, int role) const
{
    // Turns away rows past the end too, so at() below always gets a row that exists.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const CalendarCell &cell = m_cells.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case DayNumberRole: return cell.dayNumber;
    case DateRole: return cell.date.toDateTime();
    case CountRole: return cell.count;
    case InCurrentMonthRole: return cell.inCurrentMonth;
    case IsTodayRole: return cell.isToday;
    case DayTextRole: return QString::number(cell.dayNumber);
    case CountTextRole: return QString::number(cell.count);
    case CountUnitRole: return ResultsText::countUnit(cell.count);
    case TooltipRole: return ResultsText::cellTooltip(cell.count);
    // With 3 events the title is followed by ", 3 " and the unit; with 0, by ", no results".
    case SpokenNameRole:
        return QString(ResultsText::dayTitle(cell.date) + u", "_s
                       + (cell.count > 0 ? QString::number(cell.count) + u' ' + ResultsText::countUnit(cell.count)
                                         : u"no results"_s));
    default: return {};
    }
}

QHash<int, QByteArray> CalendarCellModel::roleNames() const
{
    return {
        {DateRole, "date"},           {DayNumberRole, "dayNumber"},
        {CountRole, "count"},         {InCurrentMonthRole, "inCurrentMonth"},
        {IsTodayRole, "isToday"},     {DayTextRole, "dayText"},
        {CountTextRole, "countText"}, {CountUnitRole, "countUnit"},
        {TooltipRole, "tooltip"},     {SpokenNameRole, "spokenName"},
    };
}

void CalendarCellModel::setCells(const QList<CalendarCell> &cells)
{
    // Going from 0 to 42 cells, or back, is a reset, and only then can the count have changed.
    if (cells.size() != m_cells.size()) {
        beginResetModel();
        m_cells = cells;
        endResetModel();
        emit countChanged();
        return;
    }
    for (qsizetype row = 0; row < cells.size(); ++row) {
        // When just the today mark moves from row 9 to row 10, those two rows alone are announced.
        if (cells[row] == m_cells[row])
            continue;
        m_cells[row] = cells[row];
        // No roles are named, so views reread them all.
        emit dataChanged(index(int(row)), index(int(row)));
    }
}
