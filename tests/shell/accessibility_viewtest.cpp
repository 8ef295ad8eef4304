#include "ipo/ipoviewmodel.h"
#include "results/calendarviewmodel.h"
#include "shell/appcontroller.h"
#include "shell/shellmodule.h"
#include "ui/motion.h"

#include "support/appworld.h"
#include "support/iposites.h"
#include "support/ipoviewmodelharness.h"
#include "support/viewharness.h"

#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

// What a screen reader finds in the window: every control a user can act on
// (buttons, tabs, fields, pickers, list rows) carries a name, on both tabs
// and in the day sheet; and Tab reaches the header's controls.

namespace {

bool interactive(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::PageTab:
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::ListItem:
    case QAccessible::MenuItem:
    case QAccessible::Link:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::Slider:
    case QAccessible::SpinBox: return true;
    default: return false;
    }
}

QString describe(const QQuickItem *item)
{
    QString text = QString::fromLatin1(item->metaObject()->className());
    if (!item->objectName().isEmpty())
        text += u" \""_s + item->objectName() + u'"';
    for (const QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
        if (!up->objectName().isEmpty())
            return text + u" in \""_s + up->objectName() + u'"';
    }
    return text;
}

// The shown items a user can act on (by role, or because Tab stops there)
// that have no name.
void collectUnnamed(QQuickItem *item, QStringList &unnamed, int &checked)
{
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item)) {
        if (interactive(iface->role()) || item->activeFocusOnTab()) {
            ++checked;
            if (iface->text(QAccessible::Name).trimmed().isEmpty())
                unnamed << describe(item);
        }
    }
    for (QQuickItem *child : item->childItems())
        collectUnnamed(child, unnamed, checked);
}

class Accessibility : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        Motion::shared().setReduceMotion(GetParam());
        QAccessible::setActive(true);
    }
    void TearDown() override
    {
        QAccessible::setActive(false);
        Motion::shared().setReduceMotion(false);
    }
    // Every unnamed control in the window now; the count of checked ones.
    QStringList unnamed(ViewHarness &view, int &checked)
    {
        QStringList found;
        checked = 0;
        collectUnnamed(view.window()->contentItem(), found, checked);
        return found;
    }
};

TEST_P(Accessibility, EveryControlOfBothTabsHasAName)
{
    IPOFixtureSites sites;
    AppWorld world(IPOFixtureSites::now());
    world.ipoSource = sites.feed(world.clock);
    world.addCompanies(40);
    AppController &app = world.makeController(false);
    ViewHarness view(ShellModule::prepare);
    ASSERT_TRUE(view.load(QString::fromLatin1(ShellModule::mainViewUrl), {{u"controller"_s, QVariant::fromValue(&app)}})
                && view.waitForLoader(u"tabPage"_s));

    // The IPOs tab with its list and a whole detail page.
    ASSERT_TRUE(AppWorld::finish(world.ipo().start(false)));
    world.ipo().setBoardFilterText(u"All"_s);
    world.ipo().selectIPO(IPOFixtureSites::mainboardID);
    ASSERT_TRUE(AppWorld::finish(world.ipo().detailTask()));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QQuickItem *page : view.visibleItems(u"detailPage"_s))
                if (page->property("complete").toBool())
                    return true;
            return false;
        },
        10000));
    int checked = 0;
    QStringList missing = unnamed(view, checked);
    EXPECT_TRUE(missing.isEmpty()) << "IPOs tab:\n" << missing.join(u'\n').toStdString();
    EXPECT_GT(checked, 10); // the walk did find the controls

    // The Results tab, then its day sheet over it.
    view.click(view.find(u"tab_Results"_s));
    ASSERT_TRUE(view.waitForLoader(u"tabPage"_s));
    ASSERT_TRUE(world.loadCalendar());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.visibleItems(u"dayCell"_s).isEmpty(); }));
    missing = unnamed(view, checked);
    EXPECT_TRUE(missing.isEmpty()) << "Results tab:\n" << missing.join(u'\n').toStdString();
    EXPECT_GT(checked, 42);

    world.calendar().selectSearchResult(world.calendar().results().first());
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QObject *sheet = view.findObject(u"daySheet"_s);
        return sheet && sheet->property("opened").toBool();
    }));
    missing = unnamed(view, checked);
    EXPECT_TRUE(missing.isEmpty()) << "Day sheet:\n" << missing.join(u'\n').toStdString();
}

// Tab walks the header: the tabs, the reload and menu buttons, each with the
// theme's focus ring, and Space or Return presses the one it reached.
TEST_P(Accessibility, TabReachesTheHeaderControlsAndSpacePressesThem)
{
    AppWorld world;
    world.addCompanies(20);
    AppController &app = world.makeController(true);
    ViewHarness view(ShellModule::prepare);
    ASSERT_TRUE(view.load(QString::fromLatin1(ShellModule::mainViewUrl), {{u"controller"_s, QVariant::fromValue(&app)}})
                && view.waitForLoader(u"tabPage"_s));
    ASSERT_TRUE(world.loadCalendar());
    QStringList reached;
    for (int i = 0; i < 80; ++i) {
        view.key(Qt::Key_Tab);
        QQuickItem *focus = view.window()->activeFocusItem();
        if (!focus)
            continue;
        reached << focus->objectName();
        // What Tab reaches is on screen, below the header.
        if (focus->objectName() == u"dayCell"_s) {
            const QRectF box = focus->mapRectToScene(QRectF(0, 0, focus->width(), focus->height()));
            EXPECT_GE(box.top(), view.find(u"tabPage"_s)->y()) << i;
            EXPECT_LE(box.bottom(), view.window()->height()) << i;
        }
    }
    for (const char *name : {"tab_IPOs", "tab_Results", "refreshButton", "menuButton", "searchField", "quarterPicker",
                             "previousMonth", "todayButton", "nextMonth", "dayCell"})
        EXPECT_TRUE(reached.contains(QString::fromLatin1(name)))
            << name << " not reached: " << reached.join(u", "_s).toStdString();

    // The quarter picker draws the ring in its own border.
    QQuickItem *picker = view.find(u"quarterPicker"_s);
    picker->forceActiveFocus(Qt::TabFocusReason);
    auto *pickerFrame = picker->property("background").value<QQuickItem *>();
    EXPECT_DOUBLE_EQ(pickerFrame->property("border").value<QObject *>()->property("width").toDouble(), 2.0);

    // The ring shows on the reached button only.
    view.find(u"tab_IPOs"_s)->forceActiveFocus(Qt::TabFocusReason);
    QList<QQuickItem *> rings = view.visibleItems(u"focusRing"_s);
    ASSERT_EQ(rings.size(), 1);
    EXPECT_EQ(rings.first()->parentItem(), view.find(u"tab_IPOs"_s));
    world.ipoFeed->queueList(loaded({}));
    view.key(Qt::Key_Space);
    EXPECT_TRUE(view.waitForLoader(u"tabPage"_s));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view.visibleItems(u"ipoTab"_s).isEmpty(); }));
    ASSERT_TRUE(AppWorld::finish(world.ipo().loadTask()));

    view.find(u"tab_Results"_s)->forceActiveFocus(Qt::TabFocusReason);
    view.key(Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view.visibleItems(u"resultsPage"_s).isEmpty(); }));
}

INSTANTIATE_TEST_SUITE_P(Motion, Accessibility, ::testing::Values(false, true),
                         [](const auto &info) { return std::string(info.param ? "ReduceMotion" : "WithMotion"); });

} // namespace
