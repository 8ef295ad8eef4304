#pragma once

#include "foundation/cancellation.h"

#include <QObject>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <utility>

// Cancel-and-replace task slots for view models.
//
// A view model runs a few kinds of background work (a load, a fetch in the
// background, a debounced search), each of which a newer request supersedes.
// Each kind gets one TaskSlot. Starting a task in a slot cancels the task the
// slot held (without waiting for it) and keeps a handle to the new one:
//
//     TaskHandle CalendarViewModel::start(bool force)
//     {
//         return m_load.start([this, force](CancellationToken token) {
//             return performLoad(force, token);
//         });
//     }
//
//     QCoro::Task<> CalendarViewModel::performLoad(bool force, CancellationToken token)
//     {
//         QPointer self(this);
//         auto batch = co_await nse->fetchResults(from, to);
//         if (!self || token.isCancelled())
//             co_return;           // replaced: touch nothing
//         …
//     }
//
// Rules for the bodies (QCoro 0.8):
// - The body starts at once, inside start(); a fast path may even finish
//   there. The slot already holds the new handle when the body begins.
// - Cancelling only sets the token: a body must read `token.isCancelled()`
//   (and a QPointer to its owner) after every co_await and return without
//   changing any state once it is set. A replaced task never writes flags,
//   errors or data after it was replaced.
// - Bodies are coroutines with by-value parameters; never a capturing lambda
//   that is itself a coroutine (the captures die with the lambda). A plain
//   lambda that calls a member coroutine, as above, is fine.
// - An exception that escapes a body is logged and dropped; bodies should
//   turn failures into state themselves.
// - Child tasks that must run side by side are started one after the other
//   (each starts eagerly) and then awaited in turn; there is no whenAll.
//
// Destroying a slot cancels its task; the body notices at its next check.

// The shared state of one started task.
class TaskState : public QObject
{
    Q_OBJECT
public:
    bool isFinished() const
    {
        return m_finished;
    }
    void finish();

    CancellationSource source;

signals:
    void finished();

private:
    bool m_finished = false;
};

// A copyable handle to a started task: cancel it, ask whether it has ended,
// or wait for its end. A default handle names no task.
class TaskHandle
{
public:
    TaskHandle() = default;

    bool isValid() const
    {
        return bool(d);
    }
    bool isFinished() const
    {
        return !d || d->isFinished();
    }
    bool isCancelled() const
    {
        return d && d->source.isCancelled();
    }
    void cancel() const
    {
        if (d)
            d->source.cancel();
    }
    CancellationToken token() const
    {
        return d ? d->source.token() : CancellationToken();
    }

    // Resumes once the task's body has returned (at once when it already has
    // or when the handle names no task). Any number of waiters may wait.
    QCoro::Task<> waitForFinished() const;

    friend bool operator==(const TaskHandle &a, const TaskHandle &b)
    {
        return a.d == b.d;
    }

private:
    friend class TaskSlot;
    static TaskHandle make();
    static QCoro::Task<> track(QCoro::Task<> body, TaskHandle handle);
    static QCoro::Task<> wait(TaskHandle handle);

    std::shared_ptr<TaskState> d;
};

// Holds at most one task of a kind; see the notes at the top of this file.
class TaskSlot
{
public:
    TaskSlot() = default;
    TaskSlot(const TaskSlot &) = delete;
    TaskSlot &operator=(const TaskSlot &) = delete;
    ~TaskSlot()
    {
        m_current.cancel();
    }

    // Cancels the held task (it is not waited for), then starts
    // `body(token)`, which returns a QCoro::Task<>, and holds its handle.
    template <class Body>
    TaskHandle start(Body &&body)
    {
        m_current.cancel();
        TaskHandle handle = TaskHandle::make();
        m_current = handle;
        TaskHandle::track(std::invoke(std::forward<Body>(body), handle.token()), handle);
        return handle;
    }

    // True while the slot holds a handle (also of a task that has ended:
    // handles are only dropped by reset() and release()).
    bool hasTask() const
    {
        return m_current.isValid();
    }
    const TaskHandle &current() const
    {
        return m_current;
    }
    bool holds(const TaskHandle &handle) const
    {
        return handle.isValid() && m_current == handle;
    }

    // Cancels the held task; the slot keeps the handle.
    void cancel()
    {
        m_current.cancel();
    }
    // Cancels the held task and drops the handle.
    void reset()
    {
        m_current.cancel();
        m_current = TaskHandle();
    }
    // Drops the handle without cancelling the task (a task that ends itself
    // and frees its slot).
    void release()
    {
        m_current = TaskHandle();
    }

private:
    TaskHandle m_current;
};
