#pragma once

#include "models/ipodetail.h"
#include "models/iposummary.h"
#include "services/cancellation.h"

#include <QList>

#include <QCoroTask>

#include <memory>
#include <optional>

// Where the IPO view model gets its data from: the IPO feed client in the
// program, a scripted stand-in in tests. Both calls throw the feed's errors
// (DataServiceError, TransportError); a fired token may end them early.
class IPOFeed
{
public:
    // One load of the list.
    struct ListResult
    {
        // The merged list, in the feed's order.
        QList<IPOSummary> items;
        // The premium list was fetched and read.
        bool gmpLoaded = false;
        // No subscription list of the current year is missing.
        bool subscriptionsLoaded = false;
    };

    virtual ~IPOFeed() = default;

    virtual QCoro::Task<ListResult> fetchIPOSummaries(CancellationToken token) = 0;
    // The detail of one IPO with its premium history; `item` is its list row
    // when there is one.
    virtual QCoro::Task<IPODetail> fetchDetail(std::optional<IPOSummary> item, qint64 id,
                                               CancellationToken token) = 0;
};
