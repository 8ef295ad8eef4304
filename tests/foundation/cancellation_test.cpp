#include "foundation/cancellation.h"

#include <QCoroTask>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// Callers rely on a pause lasting at least as long as asked (requests to the
// exchange stay that far apart); a timer that fires early breaks that.
TEST(SleepFor, NeverEndsEarly)
{
    for (int i = 0; i < 10; ++i) {
        QElapsedTimer clock;
        clock.start();
        const bool whole = QCoro::waitFor(sleepFor(50ms, CancellationToken()));
        const auto elapsed = clock.nsecsElapsed();
        EXPECT_TRUE(whole);
        EXPECT_GE(elapsed, 50'000'000) << "round " << i;
    }
}
