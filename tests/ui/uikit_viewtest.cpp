/*
 * Loads short inline QML scenes through ViewHarness, finds items by object name, and checks their
 * properties or the pixels drawn. Mouse and key presses go in through the window or the harness,
 * and animated results are polled, since they take several frames to arrive. Reduce motion and the
 * backdrop painted ahead are state shared between views, so order matters: the fixtures that deal
 * with motion switch it off again, and a backdrop has to be painted ahead before the view that
 * takes it is loaded.
 */
#include "ui/atmospherebackground.h"
#include "ui/motion.h"
#include "ui/theme.h"
#include "ui/uimodule.h"

#include "support/viewharness.h"

#include <QQuickItem>
#include <QTest>

#include <cmath>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

class UiKit : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The setting lives in a shared object, so it is put back here for the next test to start
        // from the same state.
        Motion::shared().setReduceMotion(false);
    }
};

TEST_F(UiKit, ModuleLoadsAndDrawsTheTheme)
{
    ViewHarness view(UiModule::prepare, QSize(400, 300));
    ASSERT_TRUE(view.loadInline(R"(
import QtQuick
import Orvane.Ui
Item {
    AtmosphereBackground { anchors.fill: parent }
    Card { objectName: "card"; x: 200; y: 150; width: 150; height: 100 }
    Icon { objectName: "icon"; x: 10; y: 250; size: 20; name: "calendar"; color: Theme.accent }
    Spinner { size: "mini"; visible: false }
}
)")) << view.warnings().join(u'\n').toStdString();
    EXPECT_TRUE(view.find<QQuickItem>(u"icon"_s)->property("valid").toBool());
    // Far from the top-left glow and below the top glow: the plain backdrop.
    EXPECT_TRUE(closeColors(view.pixel({390, 290}), AppTheme::background.color()));
    // The card spans x 200 to 350 and y 150 to 250, so this is its centre, well away from its
    // edges.
    EXPECT_TRUE(closeColors(view.pixel({275, 200}), AppTheme::surface.color()));
    // The top edge carries the blue-grey glow.
    const QColor top = view.pixel({390, 1});
    // Blue has to rise by more than 20 of 255 steps, so a rounding difference of a step or two
    // cannot pass for the glow.
    EXPECT_GT(top.blue(), AppTheme::background.color().blue() + 20);
}

// The window's backdrop painted ahead on a worker shows the same pixels as
// one the item paints itself; painted ahead for another size, the item
// paints its own.
struct AheadCase
{
    const char *name;
    // The size handed to paintAhead; the view itself is 420 by 300 in both cases.
    QSize paintedAhead;
    // GoogleTest finds this by argument-dependent lookup and prints the name on failure instead of
    // the raw bytes of the struct.
    friend void PrintTo(const AheadCase &c, std::ostream *os)
    {
        *os << c.name;
    }
};

class BackdropAhead : public ::testing::TestWithParam<AheadCase>
{
};

TEST_P(BackdropAhead, ShowsWhatTheItemPaints)
{
    const char *qml = R"(
import QtQuick
import Orvane.Ui
AtmosphereBackground { anchors.fill: parent }
)";
    const QSize size(420, 300);
    ViewHarness painted(UiModule::prepare, size);
    ASSERT_TRUE(painted.loadInline(qml));
    // The reference image is grabbed before this case paints anything ahead, so it shows the
    // item's own painting.
    const QImage own = painted.grab();

    // The pixel ratio comes from the reference grab, so in the SameSize case both size and scale
    // match what the next view needs.
    AtmosphereBackground::paintAhead(QSizeF(GetParam().paintedAhead), own.devicePixelRatio());
    ViewHarness ahead(UiModule::prepare, size);
    ASSERT_TRUE(ahead.loadInline(qml));
    // The images are compared exactly, without a colour tolerance: a backdrop made 400 wide and
    // stretched to 420 would fail here.
    EXPECT_EQ(ahead.grab(), own);
    // Taken once: the next backdrop paints its own.
    ViewHarness next(UiModule::prepare, size);
    ASSERT_TRUE(next.loadInline(qml));
    EXPECT_EQ(next.grab(), own);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BackdropAhead,
                         ::testing::Values(AheadCase{"SameSize", QSize(420, 300)},
                                           AheadCase{"OtherSize", QSize(400, 300)}),
                         [](const auto &info) { return std::string(info.param.name); });

struct PressCase
{
    const char *name;
    bool reduceMotion;
    // Whether holding the button should change its scale; in both cases below it is the opposite
    // of reduceMotion.
    bool shrinks;
    friend void PrintTo(const PressCase &c, std::ostream *os)
    {
        *os << c.name;
    }
};

class QuietPress : public ::testing::TestWithParam<PressCase>
{
protected:
    void TearDown() override
    {
        Motion::shared().setReduceMotion(false);
    }
};

TEST_P(QuietPress, ShrinksWhilePressedUnlessMotionIsReduced)
{
    // Set before the scene is loaded, so the button is created under the setting being tested.
    Motion::shared().setReduceMotion(GetParam().reduceMotion);
    ViewHarness view(UiModule::prepare, QSize(300, 200));
    ASSERT_TRUE(view.loadInline(R"(
import QtQuick
import Orvane.Ui
Item {
    QuietPressButton {
        objectName: "button"; x: 50; y: 50; width: 120; height: 40
        background: Rectangle { color: Theme.surfaceElevated }
    }
}
)"));
    auto *button = view.find<QQuickItem>(u"button"_s);
    // Worked out once, at full scale. An item scales about its centre by default, so the point is
    // still inside the button when it is released while shrunk.
    const QPoint centre = ViewHarness::centreOf(button);
    QTest::mousePress(view.window(), Qt::LeftButton, Qt::NoModifier, centre);
    ASSERT_TRUE(ViewHarness::waitUntil([&] { return button->property("pressed").toBool(); }));
    if (GetParam().shrinks) {
        // The spring settles on the pressed scale.
        EXPECT_TRUE(ViewHarness::waitUntil([&] { return std::abs(button->scale() - 0.985) < 1e-6; }));
        // When the wait above times out it reports only false; this line prints the scale that was
        // reached.
        EXPECT_NEAR(button->scale(), 0.985, 0.002);
    } else {
        // A few frames later it has not moved at all.
        ASSERT_TRUE(view.waitForFrames(3));
        // Equal to within a few units in the last place, so even a spring that has only begun to
        // move would fail.
        EXPECT_DOUBLE_EQ(button->scale(), 1.0);
    }
    QTest::mouseRelease(view.window(), Qt::LeftButton, Qt::NoModifier, centre);
    // After a normal press the spring needs time to return. In the reduced case the scale is still
    // 1, so this holds at once.
    EXPECT_TRUE(ViewHarness::waitUntil([&] { return std::abs(button->scale() - 1.0) < 1e-6; }));
    EXPECT_NEAR(button->scale(), 1.0, 0.002);
}

INSTANTIATE_TEST_SUITE_P(Motion, QuietPress,
                         ::testing::Values(PressCase{"Normal", false, true}, PressCase{"Reduced", true, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(UiKit, EmptyStateReservesNoRoomForAMissingMessage)
{
    ViewHarness view(UiModule::prepare, QSize(500, 400));
    ASSERT_TRUE(view.loadInline(R"(
import QtQuick
import Orvane.Ui
Item {
    QuietEmptyState { objectName: "bare"; systemImage: "calendar"; title: "Nothing here" }
    QuietEmptyState {
        objectName: "long"; y: 150; systemImage: "calendar"; title: "Nothing here"
        message: "A message long enough to need more than one line of text, so that it wraps within its width."
    }
}
)"));
    auto *bare = view.find<QQuickItem>(u"bare"_s);
    // Both empty states hold a title under this object name, so the search starts from the bare
    // one and not from the scene's root.
    auto *title = qobject_cast<QQuickItem *>(bare->findChild<QObject *>(u"emptyStateTitle"_s));
    ASSERT_TRUE(title);
    // These three heights must account for the whole item: a line or a gap kept for the missing
    // message would make it taller than the sum.
    EXPECT_DOUBLE_EQ(bare->height(), 64 + 14 + title->height());

    auto *message =
        qobject_cast<QQuickItem *>(view.find<QQuickItem>(u"long"_s)->findChild<QObject *>(u"emptyStateMessage"_s));
    ASSERT_TRUE(message);
    // The scene sets no width and the view is 500 wide, so the limit of 300 has to come from the
    // empty state itself.
    EXPECT_LE(message->width(), 300);
    EXPECT_GT(message->property("lineCount").toInt(), 1);
}

} // namespace

namespace {

struct KeyCase
{
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool caught;
    friend void PrintTo(const KeyCase &c, std::ostream *os)
    {
        *os << c.name;
    }
};

class KeyCatcherPresses : public ::testing::TestWithParam<KeyCase>
{
};

// The catcher sits in a Loader, so clearing withCatcher removes it while the field and the rest of
// the scene stay. The root counts activations instead of keeping a flag, so one press handled
// twice would show as 2.
constexpr const char *catcherScene = R"(
import QtQuick
import QtQuick.Controls.Basic
import Orvane.Ui
Item {
    id: root
    property int caught: 0
    property bool withCatcher: true
    TextField { objectName: "field"; width: 200; focus: true }
    Loader {
        active: root.withCatcher
        sourceComponent: Item {
            KeyCatcher { key: Qt.Key_F; modifiers: Qt.ControlModifier; onActivated: root.caught++ }
        }
    }
}
)";

// The catcher takes exactly Ctrl+F, wherever the focus is, and swallows it
// so the focused field does not see it; every other press goes on as usual.
TEST_P(KeyCatcherPresses, TakeOnlyItsOwnShortcut)
{
    const KeyCase &press = GetParam();
    ViewHarness view(UiModule::prepare, QSize(300, 100));
    ASSERT_TRUE(view.loadInline(catcherScene));
    auto *field = view.find<QQuickItem>(u"field"_s);
    // Puts the active focus on an item that takes text, so there is a rival for the key press.
    field->forceActiveFocus();
    view.key(press.key, press.modifiers);
    EXPECT_EQ(view.root()->property("caught").toInt(), press.caught ? 1 : 0);
    // Only a caught press says something about the field. Whether another press types a letter
    // depends on its key and modifiers.
    if (press.caught)
        EXPECT_EQ(field->property("text").toString(), QString());
}

// The keypad flag says where a key sits, not that a modifier is held, so Ctrl+F with it still
// counts. The refused rows vary the shortcut one way each: Ctrl missing, Shift in its place, Shift
// or Alt added to it, or another letter.
INSTANTIATE_TEST_SUITE_P(
    Presses, KeyCatcherPresses,
    ::testing::Values(KeyCase{"CtrlF", Qt::Key_F, Qt::ControlModifier, true},
                      KeyCase{"CtrlFOnTheKeypadFlag", Qt::Key_F, Qt::ControlModifier | Qt::KeypadModifier, true},
                      KeyCase{"PlainF", Qt::Key_F, Qt::NoModifier, false},
                      KeyCase{"ShiftF", Qt::Key_F, Qt::ShiftModifier, false},
                      KeyCase{"CtrlShiftF", Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier, false},
                      KeyCase{"CtrlAltF", Qt::Key_F, Qt::ControlModifier | Qt::AltModifier, false},
                      KeyCase{"CtrlG", Qt::Key_G, Qt::ControlModifier, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(KeyCatcher, PlainLettersStillTypeAndAGoneCatcherLetsCtrlFThrough)
{
    ViewHarness view(UiModule::prepare, QSize(300, 100));
    ASSERT_TRUE(view.loadInline(catcherScene));
    auto *field = view.find<QQuickItem>(u"field"_s);
    field->forceActiveFocus();
    view.type(u"ff"_s);
    EXPECT_EQ(field->property("text").toString(), u"ff"_s);

    // The Loader drops its item once active turns false, and the catcher's hold on Ctrl+F has to
    // end with it.
    view.root()->setProperty("withCatcher", false);
    view.key(Qt::Key_F, Qt::ControlModifier);
    // The count covers the whole test: neither the two typed letters nor Ctrl+F without a catcher
    // may raise it.
    EXPECT_EQ(view.root()->property("caught").toInt(), 0);
}

} // namespace
