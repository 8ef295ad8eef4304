#pragma once

#include "foundation/date.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One entry of the listing-day menu. `id` is the day as "yyyy-MM-dd" in India
// time and names the entry; equality covers every field.
struct ListingDayOption
{
    Q_GADGET
    QML_VALUE_TYPE(listingDayOption)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString shortLabel MEMBER shortLabel)
    Q_PROPERTY(int count MEMBER count)
public:
    QString id;
    Date date;          // the start of the day in India time
    QString label;      // shortLabel + " (count)"
    QString shortLabel; // "EEE, dd MMM", with "Today · " in front for today
    int count = 0;      // IPOs of the chosen board listing that day

    friend bool operator==(const ListingDayOption &, const ListingDayOption &) = default;
};

inline size_t qHash(const ListingDayOption &option, size_t seed = 0)
{
    return qHashMulti(seed, option.id, option.date.seconds, option.label, option.shortLabel, option.count);
}
