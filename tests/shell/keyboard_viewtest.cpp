#include "results/calendarviewmodel.h"
#include "shell/appcontroller.h"
#include "shell/headertext.h"
#include "shell/shellmodule.h"
#include "ui/motion.h"

#include "support/appworld.h"
#include "support/ipoviewmodelharness.h"
#include "support/viewharness.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

// The window by keyboard: keys go to the real (offscreen) window as a user
// types them. Every case runs with motion (the user's default) and again
// under reduce motion.

namespace {

class WindowKeys : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        Motion::shared().setReduceMotion(GetParam());
    }
    void TearDown() override
    {
        Motion::shared().setReduceMotion(false);
    }

    bool open(bool opensResults)
    {
        AppController &app = world.makeController(opensResults);
        return view.load(QString::fromLatin1(ShellModule::mainViewUrl), {{u"controller"_s, QVariant::fromValue(&app)}})
               && view.waitForLoader(u"tabPage"_s);
    }
    bool opened(const QString &popup) const
    {
        QObject *object = view.findObject(popup);
        return object && object->property("opened").toBool();
    }
    QQuickItem *focused() const
    {
        return view.window()->activeFocusItem();
    }
    bool hasFocus(const QString &name) const
    {
        auto *item = view.find(name);
        return item && item->hasActiveFocus();
    }
    qsizetype calendarRequests() const
    {
        return world.server.requests("GET", u"/api/event-calendar"_s).size();
    }
    // The alert of a failed first load, on the Results tab.
    bool failAndShowAlert()
    {
        world.calendarStatus = 503;
        return open(true) && world.loadCalendar() && QTest::qWaitFor([&] { return opened(u"loadAlert"_s); });
    }

    AppWorld world;
    ViewHarness view{ShellModule::prepare};
};

TEST_P(WindowKeys, TheAlertTakesTheKeysEscapeIsOk)
{
    ASSERT_TRUE(failAndShowAlert()) << view.warnings().join(u'\n').toStdString();
    // It has the keyboard, on its default button.
    EXPECT_TRUE(QTest::qWaitFor([&] { return hasFocus(u"retryButton"_s); }));
    const auto before = calendarRequests();
    view.key(Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !world.calendar().lastError().has_value(); }));
    EXPECT_FALSE(opened(u"loadAlert"_s));
    EXPECT_EQ(calendarRequests(), before);
}

TEST_P(WindowKeys, ReturnInTheAlertRetries)
{
    ASSERT_TRUE(failAndShowAlert());
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasFocus(u"retryButton"_s); }));
    // Return is the default button wherever the focus is among the two.
    view.key(Qt::Key_Tab);
    EXPECT_TRUE(hasFocus(u"okButton"_s));
    const TaskHandle failed = world.calendar().loadTask();
    view.key(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(world.calendar().loadTask() == failed); }));
    ASSERT_TRUE(AppWorld::finish(world.calendar().loadTask()));
}

TEST_P(WindowKeys, TabMovesBetweenTheAlertButtonsAndSpacePressesOne)
{
    ASSERT_TRUE(failAndShowAlert());
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasFocus(u"retryButton"_s); }));
    view.key(Qt::Key_Tab);
    EXPECT_TRUE(hasFocus(u"okButton"_s));
    // The focus ring shows on the button the keyboard reached.
    EXPECT_EQ(view.visibleItems(u"focusRing"_s).size(), 1);
    view.key(Qt::Key_Tab);
    EXPECT_TRUE(hasFocus(u"retryButton"_s));
    view.key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(hasFocus(u"okButton"_s));
    const auto before = calendarRequests();
    view.key(Qt::Key_Space);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !world.calendar().lastError().has_value(); }));
    EXPECT_EQ(calendarRequests(), before);
}

// Ctrl+F behind an open popup neither moves the focus to the search field
// nor lets the typing land there.
TEST_P(WindowKeys, ShortcutsWaitWhileTheAlertIsOpen)
{
    ASSERT_TRUE(failAndShowAlert());
    view.key(Qt::Key_F, Qt::ControlModifier);
    view.type(u"zen"_s);
    EXPECT_FALSE(hasFocus(u"searchField"_s));
    EXPECT_EQ(world.calendar().searchQuery(), QString());
    EXPECT_TRUE(opened(u"loadAlert"_s));
}

TEST_P(WindowKeys, ShortcutsWaitWhileTheDaySheetIsOpen)
{
    world.addCompanies(40);
    ASSERT_TRUE(open(true));
    ASSERT_TRUE(world.loadCalendar());
    world.calendar().selectSearchResult(world.calendar().results().first());
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened(u"daySheet"_s); }));
    view.key(Qt::Key_F, Qt::ControlModifier);
    view.type(u"zen"_s);
    EXPECT_FALSE(hasFocus(u"searchField"_s));
    view.key(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !world.calendar().selectedDay().has_value(); }));
    EXPECT_EQ(world.calendar().searchQuery(), QString());
    EXPECT_TRUE(view.visibleItems(u"searchDropdown"_s).isEmpty());
    // With the sheet gone the shortcut works again.
    view.key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(hasFocus(u"searchField"_s));
}

TEST_P(WindowKeys, TheAboutPanelClosesByEscapeAndByItsButton)
{
    ASSERT_TRUE(open(false));
    const auto showAbout = [&] {
        view.click(view.find(u"menuButton"_s));
        if (!QTest::qWaitFor([&] { return opened(u"primaryMenu"_s); }))
            return false;
        view.click(view.find(u"aboutItem"_s));
        return QTest::qWaitFor([&] { return opened(u"aboutPanel"_s); });
    };
    ASSERT_TRUE(showAbout());
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.findObject(u"aboutPanel"_s)->property("activeFocus").toBool(); }));
    view.key(Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !opened(u"aboutPanel"_s); }));

    ASSERT_TRUE(showAbout());
    ASSERT_EQ(view.visibleItems(u"closeAboutButton"_s).size(), 1);
    view.click(view.find(u"closeAboutButton"_s));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !opened(u"aboutPanel"_s); }));
    // And by keyboard alone: Tab to the close button, Space.
    ASSERT_TRUE(showAbout());
    view.key(Qt::Key_Tab);
    EXPECT_TRUE(hasFocus(u"closeAboutButton"_s));
    view.key(Qt::Key_Space);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !opened(u"aboutPanel"_s); }));
}

// The update status fades out with the text it showed; under reduce motion
// it goes at once. A note that follows another cross-fades its text.
TEST_P(WindowKeys, TheUpdateStatusFadesOutWithItsText)
{
    ASSERT_TRUE(open(false));
    QQuickItem *status = view.find(u"updateStatus"_s);
    const auto show = [&](const UpdateModel::Phase &phase) {
        status->setProperty("info", QVariant::fromValue(HeaderText::updateStatus(phase, u"1.4.2"_s)));
    };
    QQuickItem *text = view.find(u"updateText"_s);
    show(UpdateModel::Phase::checking());
    ASSERT_TRUE(QTest::qWaitFor([&] { return status->opacity() == 1.0; }));
    EXPECT_EQ(text->property("text").toString(), u"Checking for updates\u2026"_s);

    show(UpdateModel::Phase::upToDate());
    EXPECT_EQ(text->property("text").toString(), u"Up to date \u00B7 version 1.4.2"_s);
    EXPECT_EQ(text->property("fading").toBool(), !GetParam());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !text->property("fading").toBool(); }));

    show(UpdateModel::Phase::idle());
    if (GetParam()) {
        EXPECT_FALSE(status->isVisible());
    } else {
        // Fading: still on screen, with the words it had.
        EXPECT_TRUE(status->isVisible());
        EXPECT_GT(status->opacity(), 0.0);
        EXPECT_EQ(text->property("text").toString(), u"Up to date \u00B7 version 1.4.2"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !status->isVisible(); }));
    }
    EXPECT_DOUBLE_EQ(status->opacity(), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Motion, WindowKeys, ::testing::Values(false, true),
                         [](const auto &info) { return std::string(info.param ? "ReduceMotion" : "WithMotion"); });

} // namespace
