/*
 * Presents an EventList to views as a flat list, each row offering raw values and ready-made texts
 * as roles. A new list replaces the old one whole, in a model reset. The highlighted symbol is
 * held apart from the events, so it outlasts a reset and can change without one.
 */
#include "results/companylistmodel.h"

#include "results/resultstext.h"

CompanyListModel::CompanyListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int CompanyListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : count();
}

QVariant CompanyListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const CompanyResult &company = m_events.event(index.row());
    // The cap shown for the row, which the stored event need not carry.
    const std::optional<double> cap = m_events.marketCap(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole: return company.name;
    case CompanyIdRole: return company.id;
    case SymbolRole: return company.symbol;
    case ResultDateRole: return company.resultDate.toDateTime();
    // A missing cap goes out as null; an invalid QVariant would reach QML as undefined.
    case MarketCapRole: return cap ? QVariant(*cap) : QVariant::fromValue(nullptr);
    case PeriodKeyRole: return company.periodKey;
    case HighlightedRole: return isHighlighted(company);
    case MCapLabelRole: return ResultsText::mcapLabel(cap);
    case MCapTextRole: return ResultsText::formatMCap(cap);
    case DateTextRole: return ResultsText::searchDate(company.resultDate);
    case RankRole: return QString::number(index.row() + 1);
    default: return {};
    }
}

QHash<int, QByteArray> CompanyListModel::roleNames() const
{
    return {
        {CompanyIdRole, "companyId"},     {SymbolRole, "symbol"},       {NameRole, "name"},
        {ResultDateRole, "resultDate"},   {MarketCapRole, "marketCap"}, {PeriodKeyRole, "periodKey"},
        {HighlightedRole, "highlighted"}, {MCapLabelRole, "mcapLabel"}, {MCapTextRole, "mcapText"},
        {DateTextRole, "dateText"},       {RankRole, "rank"},
    };
}

void CompanyListModel::setEvents(const EventList &events)
{
    // An equal list causes no reset, so views keep their delegates; resetEvents() skips this
    // comparison.
    if (events == m_events)
        return;
    resetEvents(events);
}

void CompanyListModel::resetEvents(const EventList &events)
{
    // Must be taken before the assignment, after which both sizes agree.
    const bool countChanges = events.size() != m_events.size();
    beginResetModel();
    m_events = events;
    endResetModel();
    if (countChanges)
        emit countChanged();
}

void CompanyListModel::setHighlightedSymbol(const std::optional<QString> &symbol)
{
    if (symbol == m_highlighted)
        return;
    m_highlighted = symbol;
    // With no events, count() - 1 would be row -1. The whole range is announced because both the
    // old and the new match change.
    if (!m_events.isEmpty())
        emit dataChanged(index(0), index(count() - 1), {HighlightedRole});
}

bool CompanyListModel::isHighlighted(const CompanyResult &company) const
{
    // Case is ignored, so "infy" highlights "INFY"; without a highlighted symbol no row matches.
    return m_highlighted && company.symbol.compare(*m_highlighted, Qt::CaseInsensitive) == 0;
}
