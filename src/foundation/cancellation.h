#pragma once

#include <QObject>
#include <QPointer>

#include <QCoroTask>

#include <chrono>
#include <memory>

// The shared state behind a cancellation token. Lives on the thread that made
// it (the main thread in practice); cancel() emits `cancelled` once.
class CancellationState : public QObject
{
    Q_OBJECT
public:
    bool isCancelled() const
    {
        return m_cancelled;
    }
    void cancel();

signals:
    void cancelled();

private:
    bool m_cancelled = false;
};

// A cheap, copyable handle that tells a task whether it has been cancelled.
// Long-running work checks it after every suspension point and stops without
// touching any state once it reads true. A default token never fires.
class CancellationToken
{
public:
    CancellationToken() = default;

    bool isCancelled() const
    {
        return m_state && m_state->isCancelled();
    }
    // The object whose `cancelled` signal fires on cancellation; null for a
    // token that never fires.
    CancellationState *state() const
    {
        return m_state.get();
    }

private:
    friend class CancellationSource;
    explicit CancellationToken(std::shared_ptr<CancellationState> state)
        : m_state(std::move(state))
    {
    }

    std::shared_ptr<CancellationState> m_state;
};

// Owns a token and fires it.
class CancellationSource
{
public:
    CancellationSource()
        : m_state(std::make_shared<CancellationState>())
    {
    }

    CancellationToken token() const
    {
        return CancellationToken(m_state);
    }
    void cancel()
    {
        m_state->cancel();
    }
    bool isCancelled() const
    {
        return m_state->isCancelled();
    }

private:
    std::shared_ptr<CancellationState> m_state;
};

// Waits for the duration, or less when the token fires first. Returns true
// when the whole wait passed, false when it was cut short (or the token had
// already fired).
QCoro::Task<bool> sleepFor(std::chrono::milliseconds duration, CancellationToken token);
