/*
 * Drives a started body to its end, by return or exception, then marks the shared state finished,
 * which wakes the waiters.
 */
#include "foundation/taskslot.h"

#include <QCoroSignal>
#include <QLoggingCategory>

#include <exception>

Q_LOGGING_CATEGORY(lcTasks, "orvane.tasks", QtWarningMsg)

void TaskState::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    emit finished();
}

TaskHandle TaskHandle::make()
{
    TaskHandle handle;
    handle.d = std::make_shared<TaskState>();
    return handle;
}

// Holding the handle by value keeps the state alive until finish() has run.
QCoro::Task<> TaskHandle::track(QCoro::Task<> body, TaskHandle handle)
{
    try {
        co_await body;
    } catch (const std::exception &e) {
        qCWarning(lcTasks) << "a task ended with an uncaught exception:" << e.what();
    } catch (...) {
        qCWarning(lcTasks) << "a task ended with an uncaught exception";
    }
    handle.d->finish();
}

QCoro::Task<> TaskHandle::wait(TaskHandle handle)
{
    if (handle.isFinished())
        co_return;
    co_await qCoro(handle.d.get(), &TaskState::finished);
}

QCoro::Task<> TaskHandle::waitForFinished() const
{
    // The coroutine gets a copy, so this handle may die while it waits.
    return wait(*this);
}
