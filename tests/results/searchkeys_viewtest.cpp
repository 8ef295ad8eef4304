#include "foundation/calendar.h"
#include "results/calendarviewmodel.h"
#include "results/resultsmodule.h"
#include "ui/motion.h"
#include "ui/uimodule.h"

#include "support/loopbackserver.h"
#include "support/resultsworld.h"
#include "support/viewharness.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

// The company search on the scrolling Results page, by keyboard and as it
// reads at its 280 points; with motion, then under reduce motion.

namespace {

constexpr const char *pageScene = R"(
import QtQuick
import Orvane.Ui
import Orvane.Results
Item {
    id: root
    required property CalendarViewModel model
    AtmosphereBackground { anchors.fill: parent }
    ResultsPage { anchors.fill: parent; model: root.model }
}
)";

class SearchField : public ::testing::TestWithParam<bool>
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

    bool open()
    {
        return view.loadInline(pageScene, {{u"model"_s, QVariant::fromValue(&world.calendar())}})
               && world.loadCalendar();
    }
    void search(const QString &text)
    {
        view.find(u"searchField"_s)->forceActiveFocus();
        view.type(text);
        LoopbackServer::waitUntil([&] { return !world.calendar().searchMatches().isEmpty(); });
    }

    ResultsWorld world;
    ViewHarness view{ResultsModule::prepare, QSize(1100, 720)};
};

// Up, Down and the page keys typed in the field stay there: the page does
// not scroll and the field does not slide away under the header.
TEST_P(SearchField, ArrowAndPageKeysStayInTheField)
{
    world.addCompanies(60);
    world.addCompany(u"ZENITH"_s, u"Zenith Works"_s, world.clock->now(), 1e11);
    ASSERT_TRUE(open()) << view.warnings().join(u'\n').toStdString();
    search(u"zen"_s);
    auto *field = view.find(u"searchField"_s);
    auto *page = view.find(u"resultsPage"_s);
    QObject *flickable = nullptr;
    for (QObject *child : page->findChildren<QObject *>()) {
        if (child->inherits("QQuickFlickable") && child->objectName().isEmpty() && !flickable
            && child->property("contentHeight").toDouble() > 720)
            flickable = child;
    }
    ASSERT_TRUE(flickable);
    const QPointF fieldAt = field->mapToScene(QPointF());
    for (const int key : {Qt::Key_Down, Qt::Key_PageDown, Qt::Key_Down, Qt::Key_Up, Qt::Key_PageUp}) {
        view.key(key);
        EXPECT_DOUBLE_EQ(flickable->property("contentY").toDouble(), 0.0) << key;
        EXPECT_EQ(field->mapToScene(QPointF()), fieldAt) << key;
        EXPECT_TRUE(field->hasActiveFocus()) << key;
    }
    EXPECT_EQ(field->property("text").toString(), u"zen"_s);
    // The caret went to the start with the last key; typing goes on there.
    view.type(u"a"_s);
    EXPECT_EQ(field->property("text").toString(), u"azen"_s);
    EXPECT_EQ(view.visibleItems(u"searchDropdown"_s).size(), 1);
}

// At 280 points two companies of the same first words are told apart, and
// the date keeps its month and year.
TEST_P(SearchField, RowsShowWholeNamesAndDates)
{
    const Calendar &india = Calendar::india();
    const Date day = india.addingDays(india.startOfDay(world.clock->now()), 41); // Wed, 24 Sept 2025
    world.addCompany(u"SAGARMOTOR"_s, u"Sagar Motors Limited"_s, day, 1.2345678e13);
    world.addCompany(u"SAGARMOTIN"_s, u"Sagar Motors India"_s, day, 5e11);
    ASSERT_TRUE(open());
    search(u"sagar"_s);
    ASSERT_TRUE(LoopbackServer::waitUntil([&] { return view.visibleItems(u"searchRow"_s).size() == 2; }));
    EXPECT_DOUBLE_EQ(view.find(u"searchDropdown"_s)->width(), 280.0);
    QStringList names;
    for (QQuickItem *name : view.visibleItems(u"searchRowName"_s)) {
        EXPECT_FALSE(name->property("truncated").toBool()) << name->property("text").toString().toStdString();
        names << name->property("text").toString();
    }
    names.sort();
    EXPECT_EQ(names, (QStringList{u"Sagar Motors India"_s, u"Sagar Motors Limited"_s}));
    for (QQuickItem *date : view.visibleItems(u"searchRowDate"_s)) {
        EXPECT_EQ(date->property("text").toString(), u"Wed, 24 Sept 2025"_s);
        EXPECT_FALSE(date->property("truncated").toBool());
    }
    for (QQuickItem *cap : view.visibleItems(u"searchRowCap"_s)) {
        const QRectF box = cap->mapRectToScene(QRectF(0, 0, cap->width(), cap->height()));
        const QQuickItem *dropdown = view.find(u"searchDropdown"_s);
        EXPECT_LE(box.right(), dropdown->mapToScene(QPointF(dropdown->width(), 0)).x() - 14);
    }
}

// What the program readies after its first frame for the first keystroke
// (rows made in a hidden sheet, drawn once into an image and dropped) warns
// of nothing, opens no dropdown, leaves no row behind and keeps the focus
// and the text as they were, in the field or outside it; the first search
// then lists its rows as any other.
TEST_P(SearchField, ReadyingTheFirstKeystrokeShowsNothing)
{
    world.addCompanies(40);
    ASSERT_TRUE(open());
    auto *field = view.find(u"searchField"_s);
    QQuickItem *page = view.find(u"resultsPage"_s);
    ASSERT_TRUE(view.waitForFrames());
    QQuickItem *focused = view.window()->activeFocusItem();
    UiModule::prepareFirstUse(view.engine(), page);
    // The dropped rows go, then the collection runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    ASSERT_TRUE(view.waitForFrames());
    EXPECT_EQ(view.window()->activeFocusItem(), focused);

    field->forceActiveFocus();
    UiModule::prepareFirstUse(view.engine(), page);
    ASSERT_TRUE(view.waitForFrames());
    EXPECT_TRUE(field->hasActiveFocus());
    EXPECT_TRUE(field->property("text").toString().isEmpty());
    EXPECT_TRUE(view.visibleItems(u"searchDropdown"_s).isEmpty());
    EXPECT_TRUE(view.visibleItems(u"searchRow"_s).isEmpty());
    // The rows go with the sheet once a frame has drawn it into its image.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.findAll(u"searchRow"_s).isEmpty(); }));

    search(u"limited"_s);
    ASSERT_TRUE(LoopbackServer::waitUntil([&] { return view.visibleItems(u"searchRow"_s).size() == 12; }));
    EXPECT_EQ(view.findAll(u"searchRow"_s).size(), 12);
    EXPECT_TRUE(view.warnings().isEmpty()) << view.warnings().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Motion, SearchField, ::testing::Values(false, true),
                         [](const auto &info) { return std::string(info.param ? "ReduceMotion" : "WithMotion"); });

} // namespace
