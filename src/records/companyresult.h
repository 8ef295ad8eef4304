#pragma once

#include "foundation/date.h"
#include "foundation/record.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// One company's results board meeting on one day.
struct CompanyResult
{
    QString id;      // "SYMBOL|yyyy-MM-dd" (day in India time)
    QString symbol;  // trimmed, upper-cased
    QString name;    // the notice's company name, or the symbol
    Date resultDate; // start of the meeting day, India time
    QString purpose;
    QString description;
    std::optional<double> marketCap;              // rupees; set by the calendar
    qint64 periodKey = 0;                         // year × 100 + month of the period's end
    std::optional<QList<qint64>> otherPeriodKeys; // further keys of the same symbol and day
    QString symbolLower;
    QString nameLower;

    static constexpr const char *typeName = "CompanyResult";
    static constexpr auto fields()
    {
        using R = CompanyResult;
        return std::make_tuple(
            Record::field("id", &R::id), Record::field("symbol", &R::symbol), Record::field("name", &R::name),
            Record::field("resultDate", &R::resultDate), Record::field("purpose", &R::purpose),
            Record::field("description", &R::description), Record::field("marketCap", &R::marketCap),
            Record::field("periodKey", &R::periodKey), Record::field("otherPeriodKeys", &R::otherPeriodKeys),
            Record::field("symbolLower", &R::symbolLower), Record::field("nameLower", &R::nameLower));
    }
};

// The three orders in which a day's companies can be listed.
enum class MarketCapSort { descending, ascending, name };

template <>
struct EnumTraits<MarketCapSort>
{
    static constexpr const char *typeName = "MarketCapSort";
    static constexpr std::array cases{
        EnumCase<MarketCapSort>{MarketCapSort::descending, u"MCap \u2193", "descending"},
        EnumCase<MarketCapSort>{MarketCapSort::ascending, u"MCap \u2191", "ascending"},
        EnumCase<MarketCapSort>{MarketCapSort::name, u"Name", "name"},
    };
};

inline constexpr std::array<MarketCapSort, 3> allMarketCapSorts{MarketCapSort::descending, MarketCapSort::ascending,
                                                                MarketCapSort::name};

// One day and its events, as the day sheet shows them.
struct DayBucket
{
    Date date; // start of the day, India time
    QList<CompanyResult> companies;

    Date id() const
    {
        return date;
    }

    static constexpr const char *typeName = "DayBucket";
    static constexpr auto fields()
    {
        return std::make_tuple(Record::field("date", &DayBucket::date),
                               Record::field("companies", &DayBucket::companies));
    }
};

// One of the 42 cells of the month grid.
struct CalendarCell
{
    Date date; // start of the cell's day, India time
    qint64 dayNumber = 0;
    qint64 count = 0;
    bool inCurrentMonth = false;
    bool isToday = false;

    Date id() const
    {
        return date;
    }

    static constexpr const char *typeName = "CalendarCell";
    static constexpr auto fields()
    {
        using R = CalendarCell;
        return std::make_tuple(Record::field("date", &R::date), Record::field("dayNumber", &R::dayNumber),
                               Record::field("count", &R::count), Record::field("inCurrentMonth", &R::inCurrentMonth),
                               Record::field("isToday", &R::isToday));
    }
};

// The two numbers of the quarter progress header.
struct QuarterProgress
{
    qint64 declared = 0;
    qint64 totalMainboard = 0;

    friend bool operator==(const QuarterProgress &, const QuarterProgress &) = default;

    // Readable from QML as a value ("progress.declared").
    Q_GADGET
    Q_PROPERTY(qint64 declared MEMBER declared)
    Q_PROPERTY(qint64 totalMainboard MEMBER totalMainboard)
};
