#pragma once

// A stand-in for the IPO feed client, for the tests of the IPO view model.
// Every call waits until the test answers it, so a test can hold a fetch
// open, look at the state meanwhile, and answer calls in any order:
//
//     feed->queueList(result);              // the next list call answers at once
//     vm.start(false);
//     ASSERT_TRUE(feed->waitForListCalls(1));
//     feed->answerList(0, result);          // or failList(0, error)
//
// Answering wakes the waiting load; it goes on from the event loop.

#include "ipo/feed/ipofeed.h"

#include <QObject>

#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

class ScriptedFeedGate;

class ScriptedIPOFeed : public IPOFeed
{
public:
    struct DetailCall
    {
        std::optional<IPOSummary> item;
        qint64 id = 0;
    };

    ScriptedIPOFeed();
    ~ScriptedIPOFeed() override;

    QCoro::Task<ListResult> fetchIPOSummaries(CancellationToken token) override;
    QCoro::Task<IPODetail> fetchDetail(std::optional<IPOSummary> item, qint64 id, CancellationToken token) override;

    int listCalls() const
    {
        return int(m_lists.size());
    }
    void answerList(int call, ListResult result);
    void failList(int call, std::exception_ptr error);
    // The next list call takes this answer at once.
    void queueList(ListResult result);
    void queueListFailure(std::exception_ptr error);
    bool waitForListCalls(int count);
    bool isListOpen(int call) const;
    void failListIfOpen(int call, std::exception_ptr error);

    int detailCalls() const
    {
        return int(m_details.size());
    }
    const DetailCall &detailCall(int call) const;
    void answerDetail(int call, IPODetail detail);
    void failDetail(int call, std::exception_ptr error);
    void queueDetail(IPODetail detail);
    void queueDetailFailure(std::exception_ptr error);
    bool waitForDetailCalls(int count);
    bool isDetailOpen(int call) const;
    void failDetailIfOpen(int call, std::exception_ptr error);

private:
    template <class T>
    struct Pending;

    std::vector<std::shared_ptr<Pending<ListResult>>> m_lists;
    std::deque<std::shared_ptr<Pending<ListResult>>> m_listQueue;
    std::vector<std::shared_ptr<Pending<IPODetail>>> m_details;
    std::vector<DetailCall> m_detailCalls;
    std::deque<std::shared_ptr<Pending<IPODetail>>> m_detailQueue;
};

// Shortcuts for the errors the feed throws.
std::exception_ptr offlineError();
std::exception_ptr statusError(int code, const QString &label);
