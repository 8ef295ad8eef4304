#pragma once

#include <QCoroTask>

#include <exception>
#include <optional>
#include <utility>

// What an awaited task ended with: its value, or the error it threw. A view
// model awaits the outcome, checks that it is still wanted, and only then
// decides what the error means for its state.
template <class T>
struct Outcome
{
    std::optional<T> value;
    std::exception_ptr error;
};

// Awaits the task and keeps what it threw instead of passing it on. The task
// has started already (tasks start at once), so several can be started side
// by side and their outcomes awaited in turn.
template <class T>
QCoro::Task<Outcome<T>> outcomeOf(QCoro::Task<T> task)
{
    Outcome<T> outcome;
    try {
        outcome.value = co_await std::move(task);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}
