#include "ui/motion.h"
#include "ui/theme.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct SpringCase
{
    const char *name;
    SpringCurve curve;
    double response;
    bool overshoots;
    friend void PrintTo(const SpringCase &c, std::ostream *os)
    {
        *os << c.name;
    }
};

class SpringCurves : public ::testing::TestWithParam<SpringCase>
{
};

// Each preset's easing follows its spring from 0 to exactly 1: an
// underdamped one overshoots on the way, a critically damped one never does.
TEST_P(SpringCurves, FollowTheSpringToItsTarget)
{
    const SpringCase &spring = GetParam();
    const QEasingCurve &easing = spring.curve.easing;
    EXPECT_EQ(easing.type(), QEasingCurve::Custom);
    EXPECT_NEAR(easing.valueForProgress(0), 0, 1e-9);
    EXPECT_DOUBLE_EQ(easing.valueForProgress(1), 1);
    double peak = 0;
    for (int i = 1; i < 100; ++i)
        peak = std::max(peak, easing.valueForProgress(i / 100.0));
    EXPECT_EQ(peak > 1.001, spring.overshoots) << "peak " << peak;
    // Most of the way is done halfway through.
    EXPECT_GT(easing.valueForProgress(0.5), 0.8);
    // It settles after half its response and well before four of them.
    EXPECT_GT(spring.curve.duration, spring.response * 1000 * 0.5);
    EXPECT_LT(spring.curve.duration, spring.response * 1000 * 4);
}

INSTANTIATE_TEST_SUITE_P(Presets, SpringCurves,
                         ::testing::Values(SpringCase{"snappy", Motion::snappy(), Motion::snappyResponse, false},
                                           SpringCase{"gentle", Motion::gentle(), Motion::gentleResponse, false},
                                           SpringCase{"tab", Motion::tab(), Motion::tabResponse, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Motion, ReduceMotionAnnouncesOnlyChanges)
{
    Motion motion;
    int changes = 0;
    QObject::connect(&motion, &Motion::reduceMotionChanged, [&] { ++changes; });
    motion.setReduceMotion(false);
    motion.setReduceMotion(true);
    motion.setReduceMotion(true);
    EXPECT_TRUE(motion.reduceMotion());
    EXPECT_EQ(changes, 1);
}

TEST(Theme, NamedColoursAndTints)
{
    Theme theme;
    EXPECT_EQ(theme.tint(QStringLiteral("accent")), AppTheme::accent.color());
    EXPECT_NEAR(theme.tint(QStringLiteral("accent"), 0.35).alphaF(), 0.35, 0.01);
    // White-at-opacity colours keep their own opacity under a tint.
    EXPECT_NEAR(theme.tint(QStringLiteral("border"), 0.5).alphaF(), 0.035, 0.01);
    EXPECT_EQ(theme.tint(QStringLiteral("nope")).alpha(), 0);
    EXPECT_EQ(theme.background(), QColor::fromRgbF(0.055f, 0.06f, 0.075f));
}

} // namespace
