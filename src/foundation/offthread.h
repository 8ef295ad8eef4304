#pragma once

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>
#include <QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

// Work that would hold up the window (reading a large reply: 50,000 notices
// take the better part of a second) runs on a worker thread while the
// awaiting coroutine waits on its own thread's event loop:
//
//     auto reading = OffThread::run([rows = std::move(rows)] { return buildBatch(rows); });
//     ResultsBatch batch = co_await std::move(reading);
//     if (!self || token.isCancelled())
//         throw TransportError(TransportFailureKind::cancelled); // the work's value is dropped
//
// Start the work in a statement of its own and await the task after it:
// GCC 12 destroys a temporary of a co_await expression twice, and a lambda
// that holds a reply's bytes is such a temporary when written inside the
// co_await.
//
// The work takes everything it needs by value and touches nothing else: no
// QObject, nothing a caller may change meanwhile. Its value is plain data,
// made on the worker and handed over whole. What the work throws is thrown
// again in the awaiting coroutine. Work that has started runs to its end; a
// cancelled caller checks its token after the wait and drops the value.
namespace OffThread {

// The threads the work runs on (Qt's shared pool).
inline QThreadPool *pool()
{
    return QThreadPool::globalInstance();
}

namespace detail {

template <class T>
struct Done
{
    std::optional<T> value;
    std::exception_ptr error;
};

template <class T>
QCoro::Task<T> handOver(QFuture<Done<T>> future)
{
    // The value is moved out of the future, not copied: a copy left in the
    // future's store would be freed by whichever thread lets go last.
    co_await QFuture<void>(future);
    Done<T> done = future.takeResult();
    if (done.error)
        std::rethrow_exception(done.error);
    co_return std::move(*done.value);
}

} // namespace detail

// Starts the work at once; the task ends with its value.
template <class Work>
auto run(Work work) -> QCoro::Task<std::invoke_result_t<Work &>>
{
    using T = std::invoke_result_t<Work &>;
    static_assert(!std::is_void_v<T>, "work off the thread hands back a value");
    return detail::handOver<T>(QtConcurrent::run(pool(), [work = std::move(work)]() mutable {
        detail::Done<T> done;
        try {
            done.value.emplace(work());
        } catch (...) {
            done.error = std::current_exception();
        }
        return done;
    }));
}

// Lets go of `value` on a worker thread. For large lists the window is done
// with: when this holds the last copy, freeing their thousands of elements
// does not hold up a frame. Every copy the calling thread keeps must be gone
// (or handed over too) by then, or the last one freed there frees it all.
template <class T>
void dispose(T value)
{
    pool()->start([value = std::move(value)]() mutable { T dropped = std::move(value); });
}

} // namespace OffThread
