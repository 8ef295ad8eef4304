#pragma once

#include "records/companyresult.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <optional>

// A list of result events for a view: the search hits, the visible events and
// the open day's companies. The view model fills it; views only read it.
class CompanyListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        CompanyIdRole = Qt::UserRole + 1, // "SYMBOL|yyyy-MM-dd"
        SymbolRole,
        NameRole,
        ResultDateRole,   // QDateTime, the start of the meeting day
        MarketCapRole,    // rupees, or null when unknown
        PeriodKeyRole,
        HighlightedRole,  // the symbol equals the highlighted symbol, ignoring case
        MCapLabelRole,    // the search row's market cap text
        MCapTextRole,     // the day sheet's market cap text
        DateTextRole,     // "Fri, 7 Nov 2025"
        RankRole,         // "1" for the first row
    };
    Q_ENUM(Role)

    explicit CompanyListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_companies.size()); }
    const QList<CompanyResult> &companies() const { return m_companies; }
    // Replaces the rows; nothing is announced when the list is equal.
    void setCompanies(const QList<CompanyResult> &companies);

    // The symbol whose rows are highlighted; absent highlights none.
    void setHighlightedSymbol(const std::optional<QString> &symbol);

signals:
    void countChanged();

private:
    bool isHighlighted(const CompanyResult &company) const;

    QList<CompanyResult> m_companies;
    std::optional<QString> m_highlighted;
};
