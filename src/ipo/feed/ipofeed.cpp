/*
 * Forwards both calls to the service it owns and returns that service's task directly, adding no
 * coroutine, error handling or cancellation check of its own.
 */
#include "ipo/feed/ipofeed.h"

IPOServiceFeed::IPOServiceFeed(std::unique_ptr<IPOService> service)
    : m_service(std::move(service))
{
}

IPOServiceFeed::~IPOServiceFeed() = default;

QCoro::Task<IPOFeed::ListResult> IPOServiceFeed::fetchIPOSummaries(CancellationToken token)
{
    return m_service->fetchIPOSummaries(std::move(token));
}

QCoro::Task<IPODetail> IPOServiceFeed::fetchDetail(std::optional<IPOSummary> item, qint64 id, CancellationToken token)
{
    return m_service->fetchDetail(std::move(item), id, std::move(token));
}
