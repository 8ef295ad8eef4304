#pragma once

#include "foundation/cancellation.h"
#include "ipo/feed/iposervice.h"
#include "records/ipodetail.h"
#include "records/iposummary.h"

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
    // One load of the list: the merged list, in the feed's order, and
    // whether the premium and subscription feeds were read.
    using ListResult = IPOService::ListResult;

    virtual ~IPOFeed() = default;

    virtual QCoro::Task<ListResult> fetchIPOSummaries(CancellationToken token) = 0;
    // The detail of one IPO with its premium history; `item` is its list row
    // when there is one.
    virtual QCoro::Task<IPODetail> fetchDetail(std::optional<IPOSummary> item, qint64 id, CancellationToken token) = 0;
};

// The feed of the program: the IPO feed client.
class IPOServiceFeed final : public IPOFeed
{
public:
    explicit IPOServiceFeed(std::unique_ptr<IPOService> service);
    ~IPOServiceFeed() override;

    QCoro::Task<ListResult> fetchIPOSummaries(CancellationToken token) override;
    QCoro::Task<IPODetail> fetchDetail(std::optional<IPOSummary> item, qint64 id, CancellationToken token) override;

private:
    std::unique_ptr<IPOService> m_service;
};
