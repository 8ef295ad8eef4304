#include "results/calendarviewmodel.h"
#include "results/resultsmodule.h"
#include "results/resultstext.h"
#include "ui/motion.h"
#include "ui/theme.h"
#include "ui/uimodule.h"

#include "support/resultsworld.h"
#include "support/viewharness.h"

#include <QColor>
#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

using namespace Qt::Literals::StringLiterals;

// Where the Results page puts its edges: the footer line, the day sheet's
// corners, a day cell's bottom bar; with motion, then under reduce motion.

namespace {

// The page with the day sheet over it.
constexpr const char *pageScene = R"(
import QtQuick
import Orvane.Ui
import Orvane.Results
Item {
    id: root
    required property CalendarViewModel model
    AtmosphereBackground { anchors.fill: parent }
    ResultsPage { objectName: "page"; anchors.fill: parent; model: root.model }
    DaySheet { model: root.model }
}
)";

class ResultsLayout : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        Motion::shared().setReduceMotion(GetParam());
        world.addCompanies(60);
    }
    void TearDown() override
    {
        Motion::shared().setReduceMotion(false);
    }

    bool open(QSize size = QSize(1100, 800))
    {
        view = std::make_unique<ViewHarness>(ResultsModule::prepare, size);
        return view->loadInline(pageScene, {{u"model"_s, QVariant::fromValue(&world.calendar())}})
               && world.loadCalendar();
    }
    static QRectF box(const QQuickItem *item)
    {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    }

    ResultsWorld world;
    std::unique_ptr<ViewHarness> view;
};

// The footer stands 24 in from the page's edges (20 of the page, 4 of its
// own), and its right text keeps clear of the scroll bar.
TEST_P(ResultsLayout, TheFooterLine)
{
    for (const QSize size : {QSize(1100, 800), QSize(960, 720)}) {
        ASSERT_TRUE(open(size)) << view->warnings().join(u'\n').toStdString();
        const QRectF page = box(view->find(u"page"_s));
        const QRectF left = box(view->find(u"footerText"_s));
        const QRectF right = box(view->find(u"footerHint"_s));
        EXPECT_DOUBLE_EQ(left.left() - page.left(), 24.0) << size.width();
        EXPECT_DOUBLE_EQ(page.right() - right.right(), 24.0) << size.width();
        EXPECT_LE(left.right(), right.left()) << size.width();
        // The vertical scroll bar: the thin item along the page's right edge.
        for (QQuickItem *item : view->find(u"page"_s)->findChildren<QQuickItem *>()) {
            if (item->inherits("QQuickScrollBar") && ViewHarness::isShown(item) && item->height() > 200) {
                EXPECT_LT(right.right(), box(item).left()) << size.width();
            }
        }
        view.reset();
    }
}

TEST_P(ResultsLayout, TheDaySheetKeepsItsTopCornersRound)
{
    ASSERT_TRUE(open());
    world.calendar().selectSearchResult(world.calendar().results().first());
    QObject *sheet = view->findObject(u"daySheet"_s);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return sheet->property("opened").toBool() && sheet->property("opacity").toDouble() == 1.0; }));
    const QRectF frame = box(sheet->property("background").value<QQuickItem *>());
    const QImage image = view->grab();
    // Just inside each top corner, outside the radius of 14: the same as
    // just beside the sheet (the page under the veil), not the sheet's glow.
    const auto at = [&](QPointF p) { return image.pixelColor(p.toPoint()); };
    EXPECT_TRUE(closeColors(at(frame.topLeft() + QPointF(1.5, 1.5)), at(frame.topLeft() + QPointF(-3, 1.5)), 6))
        << at(frame.topLeft() + QPointF(1.5, 1.5)).name().toStdString();
    EXPECT_TRUE(closeColors(at(frame.topRight() + QPointF(-2.5, 1.5)), at(frame.topRight() + QPointF(3, 1.5)), 6))
        << at(frame.topRight() + QPointF(-2.5, 1.5)).name().toStdString();
    // Further in, on the shape: the sheet's own blue-grey glow.
    const QColor inside = at(frame.topLeft() + QPointF(6, 40));
    EXPECT_GT(inside.blue(), inside.red() + 20) << inside.name().toStdString();
}

TEST_P(ResultsLayout, TheCellBarRunsTheFullWidthInsideTheCorners)
{
    ASSERT_TRUE(open());
    QQuickItem *cell = nullptr;
    for (QObject *object : view->findAll(u"dayCell"_s)) {
        auto *item = qobject_cast<QQuickItem *>(object);
        if (!cell && item->property("count").toInt() > 0 && item->property("inCurrentMonth").toBool()
            && box(item).bottom() < 790)
            cell = item;
    }
    ASSERT_TRUE(cell);
    QQuickItem *bar = nullptr;
    QQuickItem *fill = nullptr;
    for (QQuickItem *item : cell->findChildren<QQuickItem *>()) {
        if (item->objectName() == u"dayCellBar"_s)
            bar = item;
        if (item->objectName() == u"dayCellFill"_s)
            fill = item;
    }
    ASSERT_TRUE(bar);
    ASSERT_TRUE(fill);
    // The fill moves to its colour after the load with the snappy spring.
    const QColor settled = ResultsText::cellFill(true, cell->property("lit").toBool(), cell->property("count").toInt());
    ASSERT_TRUE(
        ViewHarness::waitUntil([&] { return closeColors(fill->property("color").value<QColor>(), settled, 0); }));
    EXPECT_DOUBLE_EQ(box(bar).left(), box(cell).left());
    EXPECT_DOUBLE_EQ(box(bar).width(), box(cell).width());
    EXPECT_DOUBLE_EQ(bar->height(), 2.0);
    const QImage image = view->grab();
    const QRectF cellBox = box(cell);
    const auto blueish = [](QColor c) { return c.blue() > c.red() + 60; };
    // Along the bottom edge 8 in from the side the accent shows; at the very
    // corner the rounding cuts it away.
    EXPECT_TRUE(blueish(image.pixelColor(QPoint(int(cellBox.left() + 11), int(cellBox.bottom() - 1.5)))));
    EXPECT_TRUE(blueish(image.pixelColor(QPoint(int(cellBox.right() - 12), int(cellBox.bottom() - 1.5)))));
    EXPECT_FALSE(blueish(image.pixelColor(QPoint(int(cellBox.left() + 1), int(cellBox.bottom() - 1)))));
}

// A month change cross-fades the month that leaves with the one that comes
// and morphs the title; under reduce motion the new month stands at once.
TEST_P(ResultsLayout, AMonthChangeCrossFades)
{
    ASSERT_TRUE(open());
    QQuickItem *title = view->find(u"monthTitle"_s);
    ASSERT_EQ(title->property("text").toString(), u"August 2025"_s);
    world.calendar().shiftMonth(1);
    EXPECT_EQ(title->property("text").toString(), u"September 2025"_s);
    const auto leaving = [&] { return view->visibleItems(u"leavingDayCell"_s).size(); };
    if (GetParam()) {
        EXPECT_FALSE(title->property("fading").toBool());
        EXPECT_EQ(leaving(), 0);
    } else {
        EXPECT_TRUE(title->property("fading").toBool());
        EXPECT_EQ(leaving(), 42);
        // The leaving copy is the old month: its first cell is 27 July.
        EXPECT_EQ(view->visibleItems(u"leavingDayCell"_s).first()->property("dayText").toString(), u"27"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return leaving() == 0 && !title->property("fading").toBool(); }));
    }
    EXPECT_DOUBLE_EQ(view->find(u"dayCells"_s)->opacity(), 1.0);
    EXPECT_EQ(view->visibleItems(u"dayCell"_s).size(), 42);
    EXPECT_EQ(view->visibleItems(u"dayCell"_s).first()->property("dayText").toString(), u"31"_s);

    // New counts of the same month do not fade.
    world.calendar().rebuildMonthCells();
    EXPECT_EQ(leaving(), 0);
}

// What the program readies after its first frame (the leaving month's
// cells, the search rows) changes no pixel of the page and leaves the focus
// where it was; the first month change then cross-fades from the month that
// leaves, as any later one.
TEST_P(ResultsLayout, ReadyingTheFirstMonthChangeShowsNothing)
{
    ASSERT_TRUE(open());
    // The page as it stands once its colours have settled and its figures
    // have rolled: two frames the same, with no roll running. A roll's
    // spring overshoots and holds its end for a few frames before it stops,
    // and its figure is laid out a little apart until it has.
    const auto rolling = [&] {
        const QList<QObject *> figures = view->findAll(u"rollingWhole"_s);
        return std::ranges::any_of(
            figures, [](const QObject *figure) { return figure->parent()->property("rolling").toBool(); });
    };
    QImage before = view->grab();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        if (!view->waitForFrames())
            return false;
        const QImage now = view->grab();
        return std::exchange(before, now) == now && !rolling();
    }));
    QQuickItem *focused = view->window()->activeFocusItem();
    UiModule::prepareFirstUse(view->engine(), view->find(u"page"_s));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    ASSERT_TRUE(view->waitForFrames());
    EXPECT_EQ(view->window()->activeFocusItem(), focused);
    EXPECT_TRUE(view->visibleItems(u"leavingDayCell"_s).isEmpty());
    EXPECT_TRUE(ViewHarness::looksAlike(view->grab(), before));

    // What each cell of the month that leaves shows.
    const auto shown = [](const QList<QQuickItem *> &cells) {
        QStringList texts;
        for (const QQuickItem *cell : cells) {
            QStringList parts;
            for (const char *name :
                 {"dayText", "count", "countText", "countUnit", "tooltip", "spokenName", "inCurrentMonth", "isToday"})
                parts << cell->property(name).toString();
            texts << parts.join(u'|');
        }
        return texts;
    };
    // Each cell's fill, which the still copy takes at once.
    const auto fills = [](const QList<QQuickItem *> &cells) {
        QStringList colours;
        for (const QQuickItem *cell : cells)
            colours << cell->findChild<QQuickItem *>(u"dayCellFill"_s)
                           ->property("color")
                           .value<QColor>()
                           .name(QColor::HexArgb);
        return colours;
    };
    const QStringList august = shown(view->visibleItems(u"dayCell"_s));
    const QStringList augustFills = fills(view->visibleItems(u"dayCell"_s));
    ASSERT_EQ(august.size(), 42);
    world.calendar().shiftMonth(1);
    const auto leaving = view->visibleItems(u"leavingDayCell"_s);
    if (GetParam()) {
        EXPECT_TRUE(leaving.isEmpty());
    } else {
        // 27 July to 6 September, with August's counts and fills.
        EXPECT_EQ(shown(leaving), august);
        EXPECT_EQ(fills(leaving), augustFills);
        ASSERT_TRUE(august.first().startsWith(u"27|"_s));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->visibleItems(u"leavingDayCell"_s).isEmpty(); }));
    }
    EXPECT_EQ(view->visibleItems(u"dayCell"_s).first()->property("dayText").toString(), u"31"_s);
    // The same leaving cells then take September as it leaves.
    const QStringList september = shown(view->visibleItems(u"dayCell"_s));
    world.calendar().shiftMonth(-1);
    if (!GetParam()) {
        EXPECT_EQ(shown(view->visibleItems(u"leavingDayCell"_s)), september);
    }
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Motion, ResultsLayout, ::testing::Values(false, true),
                         [](const auto &info) { return std::string(info.param ? "ReduceMotion" : "WithMotion"); });

} // namespace
