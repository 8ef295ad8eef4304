#include "foundation/freshness.h"

#include <gtest/gtest.h>

TEST(Freshness, FreshFromZeroUpToTheWindow)
{
    const Date saved{800000000};
    struct Case
    {
        double age;
        double window;
        bool fresh;
    };
    // The windows of the IPO list (90 s) and detail (120 s), and of the
    // calendar's events (600 s).
    const Case cases[]{
        {0, 90, true},     {30, 90, true},   {89.999, 90, true}, {90, 90, false},      {119.5, 120, true},
        {120, 120, false}, {599, 600, true}, {600, 600, false},  {-0.001, 120, false}, {-86400, 90, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Freshness::isFresh(saved, saved.adding(c.age), c.window), c.fresh)
            << "age " << c.age << " window " << c.window;
}
