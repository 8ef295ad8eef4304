#pragma once

// Runs a coroutine task to its end from a plain test body.
//
//     const auto outcome = runTask(service.fetchResults(from, to));
//     ASSERT_TRUE(outcome.ok()) << outcome.errorText();
//     EXPECT_EQ(outcome.value().results.size(), 3);
//
// The task runs in a nested event loop (the loopback server answers from
// the same loop). Unlike QCoro::waitFor it hands back a thrown exception
// instead of hanging, and gives up after a time limit, failing the test.

#include <QEventLoop>
#include <QString>
#include <QTimer>

#include <QCoroTask>

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

// The user text of a task's failure, as the view models write it (empty
// when there was none). Defined beside the support code that knows the
// data sources' errors, so that this header stays usable by the tests of
// the lowest layer.
QString describeTaskError(const std::exception_ptr &error);

template <class T>
struct TaskOutcome
{
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    bool finished = false;
    std::optional<Value> result;
    std::exception_ptr error;

    bool ok() const
    {
        return finished && !error;
    }
    const Value &value() const
    {
        return *result;
    }
    // The user text of the failure (empty when there was none).
    QString errorText() const
    {
        return describeTaskError(error);
    }

    // The failure as type E, or null when it is of another type (or none).
    template <class E>
    std::optional<E> errorAs() const
    {
        if (!error)
            return std::nullopt;
        try {
            std::rethrow_exception(error);
        } catch (const E &e) {
            return e;
        } catch (...) {
        }
        return std::nullopt;
    }
};

namespace detail {

template <class T>
struct TaskRun
{
    TaskOutcome<T> outcome;
    QEventLoop *loop = nullptr;
};

template <class T>
QCoro::Task<void> driveTask(QCoro::Task<T> task, std::shared_ptr<TaskRun<T>> run)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            run->outcome.result.emplace();
        } else {
            run->outcome.result.emplace(co_await task);
        }
    } catch (...) {
        run->outcome.error = std::current_exception();
    }
    run->outcome.finished = true;
    if (run->loop)
        run->loop->quit();
}

} // namespace detail

template <class T>
TaskOutcome<T> runTask(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    auto run = std::make_shared<detail::TaskRun<T>>();
    detail::driveTask(std::move(task), run);
    if (!run->outcome.finished) {
        QEventLoop loop;
        run->loop = &loop;
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
        run->loop = nullptr;
    }
    if (!run->outcome.finished)
        ADD_FAILURE() << "the task did not finish in time";
    return run->outcome;
}
