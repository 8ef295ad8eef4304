/*
 * Checks when a saved copy counts as fresh, by asking at a given age after a fixed save time.
 */
#include "ipo/ipofreshness.h"

#include <gtest/gtest.h>

TEST(IPOFreshness, FreshFromZeroUpToTheWindow)
{
    const Date saved{800000000};
    struct Case
    {
        double age;
        double window;
        bool fresh;
    };
    // The window's end is excluded: 89.999 is fresh for a list, 90 is not. A negative age, a save
    // time ahead of now, is not fresh either.
    const Case cases[]{
        {0, IPOFreshness::listFreshFor, true},
        {30, IPOFreshness::listFreshFor, true},
        {89.999, IPOFreshness::listFreshFor, true},
        {90, IPOFreshness::listFreshFor, false},
        {119.5, IPOFreshness::detailFreshFor, true},
        {120, IPOFreshness::detailFreshFor, false},
        {-0.001, IPOFreshness::detailFreshFor, false},
        {-86400, IPOFreshness::listFreshFor, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IPOFreshness::isFresh(saved, saved.adding(c.age), c.window), c.fresh)
            << "age " << c.age << " window " << c.window;
}
