/*
 * Plays the IPO feed from a test's script: each fetch is a coroutine that parks on a gate and goes
 * on once the test settles that call with a value or an error. Answers queued beforehand are
 * already settled, are taken oldest first, and let their fetch finish without waiting. Fetches are
 * also appended to a list as they arrive, so the index a test passes is the order of arrival from
 * 0, with list and detail calls numbered apart. A call can be settled once; a second answer fails
 * the test.
 */
#include "support/scriptedipofeed.h"

#include "records/dataserviceerror.h"
#include "support/loopbackserver.h"

#include <QCoroSignal>

#include <gtest/gtest.h>

// Opens once, when the test answers a call.
class ScriptedFeedGate : public QObject
{
    Q_OBJECT
public:
    bool isOpen = false;
    void open()
    {
        if (isOpen)
            return;
        // Set before the signal goes out, so whatever runs because of it already finds the gate
        // open.
        isOpen = true;
        emit opened();
    }

signals:
    // Sent at most once and not repeated for late listeners, so a fetch must look at isOpen before
    // it waits for this.
    void opened();
};

// The answer to one call, shared by the feed and the waiting coroutine. The coroutine's own
// reference keeps the gate alive while it waits.
template <class T>
struct ScriptedIPOFeed::Pending
{
    std::shared_ptr<ScriptedFeedGate> gate = std::make_shared<ScriptedFeedGate>();
    std::optional<T> value;
    std::exception_ptr error;
};

namespace {

// The pending type is a template parameter because the nested struct is private and cannot be
// named from a free function.
template <class Pending, class T>
void settle(Pending &pending, std::optional<T> value, std::exception_ptr error)
{
    if (pending.gate->isOpen) {
        ADD_FAILURE() << "a scripted feed call was answered twice";
        return;
    }
    // The answer is stored before the gate opens, as the woken fetch reads it straight away.
    pending.value = std::move(value);
    pending.error = error;
    pending.gate->open();
}

} // namespace

ScriptedIPOFeed::ScriptedIPOFeed() = default;
ScriptedIPOFeed::~ScriptedIPOFeed() = default;

QCoro::Task<IPOFeed::ListResult> ScriptedIPOFeed::fetchIPOSummaries(CancellationToken)
{
    std::shared_ptr<Pending<ListResult>> pending;
    if (!m_listQueue.empty()) {
        pending = m_listQueue.front();
        m_listQueue.pop_front();
    } else {
        pending = std::make_shared<Pending<ListResult>>();
    }
    // Recorded before any waiting, so the test can count and answer a call that is still open. A
    // call served from the queue takes an index too: with one queued answer, the first fetch is
    // call 0, already settled, and the second is call 1.
    m_lists.push_back(pending);
    if (!pending->gate->isOpen)
        co_await qCoro(pending->gate.get(), &ScriptedFeedGate::opened);
    // The error is looked at first, since a failed call holds no value to read.
    if (pending->error)
        std::rethrow_exception(pending->error);
    co_return *pending->value;
}

QCoro::Task<IPODetail> ScriptedIPOFeed::fetchDetail(std::optional<IPOSummary> item, qint64 id, CancellationToken)
{
    std::shared_ptr<Pending<IPODetail>> pending;
    if (!m_detailQueue.empty()) {
        pending = m_detailQueue.front();
        m_detailQueue.pop_front();
    } else {
        pending = std::make_shared<Pending<IPODetail>>();
    }
    m_details.push_back(pending);
    // Grows in step with m_details, so one index finds both a call's answer and its arguments,
    // even while the call is open.
    m_detailCalls.push_back(DetailCall{std::move(item), id});
    if (!pending->gate->isOpen)
        co_await qCoro(pending->gate.get(), &ScriptedFeedGate::opened);
    if (pending->error)
        std::rethrow_exception(pending->error);
    co_return *pending->value;
}

void ScriptedIPOFeed::answerList(int call, ListResult result)
{
    // An index that has not been called yet makes at() throw, so wait for the call before
    // answering it.
    settle(*m_lists.at(call), std::optional<ListResult>(std::move(result)), nullptr);
}

void ScriptedIPOFeed::failList(int call, std::exception_ptr error)
{
    settle(*m_lists.at(call), std::optional<ListResult>(), error);
}

void ScriptedIPOFeed::queueList(ListResult result)
{
    auto pending = std::make_shared<Pending<ListResult>>();
    // Nobody waits on this gate yet; it simply stays open for the fetch that takes it.
    settle(*pending, std::optional<ListResult>(std::move(result)), nullptr);
    m_listQueue.push_back(pending);
}

void ScriptedIPOFeed::queueListFailure(std::exception_ptr error)
{
    auto pending = std::make_shared<Pending<ListResult>>();
    settle(*pending, std::optional<ListResult>(), error);
    m_listQueue.push_back(pending);
}

bool ScriptedIPOFeed::waitForListCalls(int count)
{
    // Counts calls since the feed was made: to wait for a second call, pass 2.
    return LoopbackServer::waitUntil([&] { return listCalls() >= count; });
}

const ScriptedIPOFeed::DetailCall &ScriptedIPOFeed::detailCall(int call) const
{
    return m_detailCalls.at(call);
}

void ScriptedIPOFeed::answerDetail(int call, IPODetail detail)
{
    settle(*m_details.at(call), std::optional<IPODetail>(std::move(detail)), nullptr);
}

void ScriptedIPOFeed::failDetail(int call, std::exception_ptr error)
{
    settle(*m_details.at(call), std::optional<IPODetail>(), error);
}

void ScriptedIPOFeed::queueDetail(IPODetail detail)
{
    auto pending = std::make_shared<Pending<IPODetail>>();
    settle(*pending, std::optional<IPODetail>(std::move(detail)), nullptr);
    m_detailQueue.push_back(pending);
}

void ScriptedIPOFeed::queueDetailFailure(std::exception_ptr error)
{
    auto pending = std::make_shared<Pending<IPODetail>>();
    settle(*pending, std::optional<IPODetail>(), error);
    m_detailQueue.push_back(pending);
}

bool ScriptedIPOFeed::waitForDetailCalls(int count)
{
    return LoopbackServer::waitUntil([&] { return detailCalls() >= count; });
}

bool ScriptedIPOFeed::isListOpen(int call) const
{
    return !m_lists.at(call)->gate->isOpen;
}

void ScriptedIPOFeed::failListIfOpen(int call, std::exception_ptr error)
{
    // Lets a test end leftover calls without settle() reporting a second answer.
    if (isListOpen(call))
        failList(call, error);
}

bool ScriptedIPOFeed::isDetailOpen(int call) const
{
    return !m_details.at(call)->gate->isOpen;
}

void ScriptedIPOFeed::failDetailIfOpen(int call, std::exception_ptr error)
{
    if (isDetailOpen(call))
        failDetail(call, error);
}

std::exception_ptr offlineError()
{
    return std::make_exception_ptr(TransportError(TransportFailureKind::notConnectedToInternet));
}

std::exception_ptr statusError(int code, const QString &label)
{
    return std::make_exception_ptr(DataServiceError::badStatus(code, label));
}

#include "scriptedipofeed.moc"
