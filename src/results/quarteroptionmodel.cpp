/*
 * Serves a list of quarters to Qt views, one row each, working out the texts from the quarter
 * whenever a role is asked for. New contents replace the old ones in a full model reset, which an
 * equal list skips.
 */
#include "results/quarteroptionmodel.h"

QuarterOptionModel::QuarterOptionModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int QuarterOptionModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : count();
}

QVariant QuarterOptionModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ResultQuarter &quarter = m_quarters.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case LabelRole: return quarter.label();
    case QuarterIdRole: return quarter.id();
    case FiscalLabelRole: return quarter.fiscalLabel();
    default: return {};
    }
}

QHash<int, QByteArray> QuarterOptionModel::roleNames() const
{
    return {{QuarterIdRole, "quarterId"}, {LabelRole, "label"}, {FiscalLabelRole, "fiscalLabel"}};
}

void QuarterOptionModel::setQuarters(const QList<ResultQuarter> &quarters)
{
    if (quarters == m_quarters)
        return;
    // Must be taken before the assignment, which overwrites the old size.
    const bool countChanges = quarters.size() != m_quarters.size();
    beginResetModel();
    m_quarters = quarters;
    endResetModel();
    if (countChanges)
        emit countChanged();
}
