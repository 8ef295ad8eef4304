#pragma once

#include "records/companyresult.h"
#include "results/eventlist.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// A list of result events for a view: the search hits, the visible events and
// the open day's companies. The view model fills it; views only read it.
class CompanyListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        CompanyIdRole = Qt::UserRole + 1, // "SYMBOL|yyyy-MM-dd"
        SymbolRole,
        NameRole,
        ResultDateRole, // QDateTime, the start of the meeting day
        MarketCapRole,  // rupees, or null when unknown
        PeriodKeyRole,
        HighlightedRole, // the symbol equals the highlighted symbol, ignoring case
        MCapLabelRole,   // the search row's market cap text
        MCapTextRole,    // the day sheet's market cap text
        DateTextRole,    // "Fri, 7 Nov 2025"
        RankRole,        // "1" for the first row
    };
    Q_ENUM(Role)

    explicit CompanyListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const
    {
        return int(m_events.size());
    }
    const EventList &events() const
    {
        return m_events;
    }
    // The rows as shown, copied.
    QList<CompanyResult> companies() const
    {
        return m_events.toList();
    }
    // Replaces the rows; nothing is announced when the list is equal.
    void setEvents(const EventList &events);
    // Replaces the rows without comparing them, for a caller that knows
    // the list differs (a long list is costly to compare).
    void resetEvents(const EventList &events);
    void setCompanies(const QList<CompanyResult> &companies)
    {
        setEvents(EventList(companies));
    }

    // The symbol whose rows are highlighted; absent highlights none.
    void setHighlightedSymbol(const std::optional<QString> &symbol);

signals:
    void countChanged();

private:
    bool isHighlighted(const CompanyResult &company) const;

    EventList m_events;
    std::optional<QString> m_highlighted;
};
