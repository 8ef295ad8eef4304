#pragma once

#include "foundation/scheduler.h"

#include <QList>
#include <QPointer>

#include <chrono>

// A scheduler whose time moves only when the test moves it: advance() runs,
// in order, every action that falls due.
class ManualScheduler final : public Scheduler
{
public:
    void after(std::chrono::milliseconds delay, QObject *context, std::function<void()> action) override
    {
        m_pending.append({m_now + delay, m_sequence++, QPointer<QObject>(context), std::move(action)});
    }

    // Moves time on and runs what fell due (also what those actions schedule
    // within the same span).
    void advance(std::chrono::milliseconds by)
    {
        const auto until = m_now + by;
        for (;;) {
            auto next = std::min_element(m_pending.begin(), m_pending.end(), [](const Timer &a, const Timer &b) {
                return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
            });
            if (next == m_pending.end() || next->due > until)
                break;
            Timer timer = std::move(*next);
            m_pending.erase(next);
            m_now = timer.due;
            if (timer.context)
                timer.action();
        }
        m_now = until;
    }

    // The delays still waiting, from now.
    QList<std::chrono::milliseconds> pending() const
    {
        QList<std::chrono::milliseconds> delays;
        for (const Timer &timer : m_pending)
            delays.append(timer.due - m_now);
        std::sort(delays.begin(), delays.end());
        return delays;
    }

private:
    struct Timer
    {
        std::chrono::milliseconds due;
        quint64 sequence;
        QPointer<QObject> context;
        std::function<void()> action;
    };
    std::chrono::milliseconds m_now{0};
    quint64 m_sequence = 0;
    QList<Timer> m_pending;
};
