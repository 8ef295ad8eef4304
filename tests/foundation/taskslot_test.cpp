#include "foundation/taskslot.h"

#include <QCoroSignal>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace std::chrono_literals;

namespace {

// A gate the test opens by hand, so a body can be held at a suspension point.
class Gate : public QObject
{
    Q_OBJECT
signals:
    void opened();
};

// A small owner of one slot, in the shape of a view model: its body writes a
// value after waiting at the gate, unless it was replaced meanwhile.
class Owner : public QObject
{
public:
    explicit Owner(Gate &gate)
        : gate(gate)
    {
    }

    TaskSlot slot;
    Gate &gate;
    QList<int> written;

    TaskHandle startWriting(int value)
    {
        return slot.start([this, value](CancellationToken token) { return write(value, token); });
    }

private:
    QCoro::Task<> write(int value, CancellationToken token)
    {
        QPointer self(this);
        co_await qCoro(&gate, &Gate::opened);
        if (!self || token.isCancelled())
            co_return;
        written.append(value);
    }
};

QCoro::Task<> immediate(int *runs, CancellationToken)
{
    ++*runs;
    co_return;
}

QCoro::Task<> throwing(CancellationToken)
{
    throw std::runtime_error("boom");
    co_return;
}

QCoro::Task<> waitAndCount(TaskHandle handle, int *resumed)
{
    co_await handle.waitForFinished();
    ++*resumed;
}

} // namespace

TEST(TaskSlot, NewTaskCancelsTheHeldOneAndOnlyTheNewOneWrites)
{
    Gate gate;
    Owner owner(gate);
    const TaskHandle first = owner.startWriting(1);
    const TaskHandle second = owner.startWriting(2);

    EXPECT_TRUE(first.isCancelled());
    EXPECT_FALSE(second.isCancelled());
    EXPECT_TRUE(owner.slot.holds(second));
    EXPECT_FALSE(owner.slot.holds(first));
    // The replaced body was not waited for: it still sits at the gate.
    EXPECT_FALSE(first.isFinished());

    emit gate.opened();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isFinished() && second.isFinished(); }, 1000));
    EXPECT_EQ(owner.written, QList<int>{2});
    // A finished task's handle stays in the slot.
    EXPECT_TRUE(owner.slot.hasTask());
}

TEST(TaskSlot, BodyThatFinishesInsideStartIsHeldAndFinished)
{
    TaskSlot slot;
    int runs = 0;
    const TaskHandle handle = slot.start([&runs](CancellationToken token) { return immediate(&runs, token); });
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(handle.isFinished());
    EXPECT_TRUE(slot.holds(handle));
}

TEST(TaskSlot, EscapingExceptionEndsTheTask)
{
    TaskSlot slot;
    const TaskHandle handle = slot.start([](CancellationToken token) { return throwing(token); });
    EXPECT_TRUE(handle.isFinished());
}

TEST(TaskSlot, ResetCancelsAndForgetsReleaseOnlyForgets)
{
    Gate gate;
    Owner owner(gate);
    const TaskHandle a = owner.startWriting(1);
    owner.slot.release();
    EXPECT_FALSE(owner.slot.hasTask());
    EXPECT_FALSE(a.isCancelled());

    const TaskHandle b = owner.startWriting(2);
    // `a` was released, so starting `b` did not cancel it.
    EXPECT_FALSE(a.isCancelled());
    owner.slot.reset();
    EXPECT_FALSE(owner.slot.hasTask());
    EXPECT_TRUE(b.isCancelled());

    emit gate.opened();
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.isFinished() && b.isFinished(); }, 1000));
    EXPECT_EQ(owner.written, QList<int>{1});
}

TEST(TaskSlot, DestroyedOwnerStopsItsTasks)
{
    Gate gate;
    auto *owner = new Owner(gate);
    const TaskHandle handle = owner->startWriting(1);
    delete owner;
    EXPECT_TRUE(handle.isCancelled());
    // The body resumes after its owner is gone and must touch nothing.
    emit gate.opened();
    EXPECT_TRUE(QTest::qWaitFor([&] { return handle.isFinished(); }, 1000));
}

TEST(TaskSlot, WaitersResumeWhenTheBodyEnds)
{
    Gate gate;
    Owner owner(gate);
    const TaskHandle handle = owner.startWriting(7);
    int resumed = 0;
    waitAndCount(handle, &resumed);
    waitAndCount(handle, &resumed);
    EXPECT_EQ(resumed, 0);
    emit gate.opened();
    ASSERT_TRUE(QTest::qWaitFor([&] { return resumed == 2; }, 1000));
    // Waiting on an ended task, or on no task, resumes at once.
    waitAndCount(handle, &resumed);
    waitAndCount(TaskHandle(), &resumed);
    EXPECT_EQ(resumed, 4);
    EXPECT_EQ(owner.written, QList<int>{7});
}

TEST(TaskSlot, CancelledSleepEndsEarly)
{
    CancellationSource source;
    bool whole = true;
    bool done = false;
    auto body = [](CancellationToken token, bool *whole, bool *done) -> QCoro::Task<> {
        *whole = co_await sleepFor(10s, token);
        *done = true;
    };
    body(source.token(), &whole, &done);
    source.cancel();
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 1000));
    EXPECT_FALSE(whole);
}

#include "taskslot_test.moc"
