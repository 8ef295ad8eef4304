/*
 * Waits on Qt's single-shot timers, cutting a delay too long for one timer into consecutive waits
 * that re-enter after() with the remainder.
 */
#include "foundation/scheduler.h"

#include <QPointer>
#include <QTimer>

#include <limits>

namespace {

class SystemScheduler final : public Scheduler
{
public:
    void after(std::chrono::milliseconds delay, QObject *context, std::function<void()> action) override
    {
        // A QTimer holds an int of milliseconds (about 24 days).
        constexpr std::chrono::milliseconds longest{std::numeric_limits<int>::max()};
        // A 30-day delay waits 2,147,483,647 ms first, then calls after() again with the remaining
        // 444,516,353 ms.
        if (delay > longest) {
            QPointer<QObject> guard(context);
            QTimer::singleShot(longest, context, [this, guard, rest = delay - longest, action = std::move(action)] {
                if (guard)
                    after(rest, guard.data(), action);
            });
            return;
        }
        // A negative delay becomes zero; the action still runs from the event loop, not inside
        // this call.
        QTimer::singleShot(std::max(delay, std::chrono::milliseconds(0)), Qt::PreciseTimer, context, std::move(action));
    }
};

} // namespace

std::shared_ptr<Scheduler> Scheduler::system()
{
    static const std::shared_ptr<Scheduler> scheduler = std::make_shared<SystemScheduler>();
    return scheduler;
}
