#pragma once

#include "records/iposummary.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>

namespace IPOParser {

// Subscription figures of one or more replies, by IPO id and by lower-cased slug.
struct SubscriptionIndex
{
    QHash<qint64, IPOSubscription> byID;
    QHash<QString, IPOSubscription> bySlug;

    // Adds the other index's entries whose keys this one lacks; entries
    // already present stay. The two maps are merged independently.
    void merge(const SubscriptionIndex &other);

    friend bool operator==(const SubscriptionIndex &, const SubscriptionIndex &) = default;
};

// One subscription report reply → its index. Rows without a whole-number id
// are skipped; within a reply a later row replaces an earlier one. Throws
// JsonDecodeError when the reply is not a report.
SubscriptionIndex parseSubscriptions(QByteArrayView bytes);

} // namespace IPOParser
