#pragma once

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

// The program's timers behind one seam: whatever waits for a while (a status
// shown for a few seconds, a mark made ten seconds after start) asks a
// scheduler, so that tests fire the wait when they choose instead of
// sleeping through it.
class Scheduler
{
public:
    virtual ~Scheduler() = default;

    // Runs `action` once, `delay` from now, on the thread of `context`;
    // never when `context` is gone by then.
    virtual void after(std::chrono::milliseconds delay, QObject *context, std::function<void()> action) = 0;

    // Qt's timers, shared by the whole process. Delays longer than a timer
    // can hold are waited for in turns.
    static std::shared_ptr<Scheduler> system();
};
