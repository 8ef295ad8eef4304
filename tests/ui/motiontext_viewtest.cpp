/*
 * Loads one scene holding a rolling and a fading text, changes each text through its property, and
 * checks the item first in motion and then at rest. The bool parameter goes to the shared Motion
 * object in SetUp and is put back to false in TearDown, because that object outlives the test.
 * With motion on, a test waits for the moving flag to clear; under reduce motion it expects the
 * flag to be clear right after the change.
 */
#include "ui/motion.h"
#include "ui/uimodule.h"

#include "support/viewharness.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

// The two moving texts of the view kit: where they end, and that nothing
// moves under reduce motion. Each case runs with motion, then reduced.

namespace {

constexpr const char *scene = R"(
import QtQuick
import Orvane.Ui
Item {
    RollingText { objectName: "roller"; text: "1,199" }
    FadingText { objectName: "fader"; y: 60; text: "August 2025" }
}
)";

class MovingText : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        // The harness member is already constructed here, but the scene is loaded later by the
        // test body, so the items are created with the setting in place.
        Motion::shared().setReduceMotion(GetParam());
    }
    void TearDown() override
    {
        Motion::shared().setReduceMotion(false);
    }
    bool reduced() const
    {
        return GetParam();
    }

    ViewHarness view{UiModule::prepare, QSize(300, 120)};
};

TEST_P(MovingText, DigitsRollToTheNewNumber)
{
    ASSERT_TRUE(view.loadInline(scene)) << view.warnings().join(u'\n').toStdString();
    QQuickItem *roller = view.find(u"roller"_s);
    EXPECT_FALSE(roller->property("rolling").toBool()); // the first text stands at once
    roller->setProperty("text", u"1,200"_s);
    EXPECT_EQ(roller->property("text").toString(), u"1,200"_s);
    if (reduced()) {
        EXPECT_FALSE(roller->property("rolling").toBool());
    } else {
        // Only what changed rolls: the shared "1," stays.
        EXPECT_TRUE(roller->property("rolling").toBool());
        EXPECT_EQ(roller->property("head").toString(), u"1,"_s);
        EXPECT_EQ(roller->property("outgoing").toString(), u"199"_s);
        EXPECT_EQ(roller->property("incoming").toString(), u"200"_s);
        // The last digits, 9 and 0, differ, so there is no common ending to split off.
        EXPECT_EQ(roller->property("tail").toString(), QString());
        // Waiting runs the event loop, which lets the animation advance. The checks below hold
        // only at rest, so a timeout ends the test here.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !roller->property("rolling").toBool(); }));
    }
    QQuickItem *whole = view.find(u"rollingWhole"_s);
    EXPECT_TRUE(ViewHarness::isShown(whole));
    EXPECT_EQ(whole->property("text").toString(), u"1,200"_s);
    EXPECT_DOUBLE_EQ(roller->implicitWidth(), whole->implicitWidth());
}

TEST_P(MovingText, ATitleCrossFadesToTheNewText)
{
    ASSERT_TRUE(view.loadInline(scene));
    QQuickItem *fader = view.find(u"fader"_s);
    fader->setProperty("text", u"September 2025"_s);
    QQuickItem *old = view.find(u"fadingOld"_s);
    QQuickItem *current = view.find(u"fadingCurrent"_s);
    EXPECT_EQ(current->property("text").toString(), u"September 2025"_s);
    if (reduced()) {
        EXPECT_FALSE(fader->property("fading").toBool());
        EXPECT_FALSE(ViewHarness::isShown(old));
    } else {
        EXPECT_TRUE(fader->property("fading").toBool());
        EXPECT_EQ(old->property("text").toString(), u"August 2025"_s);
        EXPECT_TRUE(old->isVisible());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !fader->property("fading").toBool(); }));
        EXPECT_FALSE(old->isVisible());
    }
    // Holds in both runs: a fade has to end on full opacity, not just near it.
    EXPECT_DOUBLE_EQ(current->opacity(), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Motion, MovingText, ::testing::Values(false, true),
                         [](const auto &info) { return std::string(info.param ? "ReduceMotion" : "WithMotion"); });

} // namespace
