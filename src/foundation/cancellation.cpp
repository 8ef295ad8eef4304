#include "foundation/cancellation.h"

#include <QCoroSignal>
#include <QTimer>

void CancellationState::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    emit cancelled();
}

namespace {

// Fires `done` once, for whichever comes first: the timer or the token.
class Waiter : public QObject
{
    Q_OBJECT
signals:
    void done();
};

} // namespace

QCoro::Task<bool> sleepFor(std::chrono::milliseconds duration, CancellationToken token)
{
    if (token.isCancelled())
        co_return false;
    if (duration.count() <= 0)
        co_return true;

    Waiter waiter;
    QTimer timer;
    timer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early; callers count on the full pause.
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &waiter, &Waiter::done);
    if (CancellationState *state = token.state())
        QObject::connect(state, &CancellationState::cancelled, &waiter, &Waiter::done);
    timer.start(duration);
    co_await qCoro(&waiter, &Waiter::done);
    co_return !token.isCancelled();
}

#include "cancellation.moc"
