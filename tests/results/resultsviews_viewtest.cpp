/*
 * Drives the Results page and its day sheet as a real QML scene and checks what is shown and what
 * input does to the view model. ResultsWorld supplies the companies, the clock and the calendar
 * view model, and ViewHarness loads the scene, sends clicks and keys and finds items by object
 * name. Tests that need companies add them before open(), which loads the page and then runs the
 * calendar's first load. The tests run once with motion on and once with reduce motion, so checks
 * on animated values wait for them to settle.
 */
#include "foundation/calendar.h"
#include "results/calendarviewmodel.h"
#include "results/daybucketmodel.h"
#include "results/resultsmodule.h"
#include "results/resultstext.h"
#include "ui/motion.h"
#include "ui/theme.h"

#include "support/loopbackserver.h"
#include "support/resultsworld.h"
#include "support/testdata.h"
#include "support/viewharness.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

#include <tuple>

using namespace Qt::Literals::StringLiterals;

namespace {

// The Results page and its day sheet over the window's backdrop, on a
// calendar view model loaded from the loopback exchange.
constexpr const char *pageScene = R"(
import QtQuick
import QtQuick.Controls.Basic
import Orvane.Ui
import Orvane.Results
Item {
    id: root
    required property CalendarViewModel model
    AtmosphereBackground { anchors.fill: parent }
    TextField { objectName: "otherField"; x: 900; y: 4; width: 150; height: 20 }
    ResultsPage { anchors.fill: parent; anchors.topMargin: 30; model: root.model }
    DaySheet { model: root.model }
}
)";

struct MotionCase
{
    const char *name;
    bool reduceMotion;
};

// Can stay in the unnamed namespace, because MotionCase lives there too and argument-dependent
// lookup finds it.
void PrintTo(const MotionCase &c, std::ostream *out)
{
    *out << c.name;
}

// Shared by both instantiations below, so the two suites cover the same motion settings.
const auto motionCases = ::testing::Values(MotionCase{"On", false}, MotionCase{"Reduced", true});

// The page and what the tests do with it; the fixtures below choose the motion.
class ResultsScene : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The motion setting is shared and outlives the fixture, so a reduced test would otherwise
        // leak it into the tests that follow.
        Motion::shared().setReduceMotion(false);
    }

    // Loads the page; with `load` the calendar's first load runs to its end.
    bool open(bool load = true)
    {
        // The scene declares model as a required property, so it has to be passed in at load time.
        if (!view.loadInline(pageScene, {{u"model"_s, QVariant::fromValue(&world.calendar())}}))
            return false;
        // With load false the calendar is left unstarted, so a test can start it itself and look
        // at the loading state.
        return !load || world.loadCalendar();
    }
    CalendarViewModel &model()
    {
        return world.calendar();
    }
    QList<QQuickItem *> cells() const
    {
        QList<QQuickItem *> items;
        for (QObject *object : view.findAll(u"dayCell"_s))
            items.append(qobject_cast<QQuickItem *>(object));
        return items;
    }
    // A cell of the displayed month on screen (the page scrolls below it).
    QQuickItem *cellWithCount(int minimum, bool inMonth = true) const
    {
        // Takes the first match in the order of cells() and returns null when none fits. The
        // bottom edge is compared in scene coordinates, because a click on a cell below the
        // window's edge would not reach it.
        for (QQuickItem *cell : cells()) {
            const qreal bottom = cell->mapToScene(QPointF(0, cell->height())).y();
            if (cell->property("count").toInt() >= minimum && cell->property("inCurrentMonth").toBool() == inMonth
                && bottom < view.window()->height())
                return cell;
        }
        return nullptr;
    }
    QString text(const QString &name) const
    {
        // The object must exist, but it need not be visible: the search tests read the footer's
        // text while the footer is hidden.
        return view.findObject(name)->property("text").toString();
    }
    void typeSearch(const QString &query)
    {
        // Typed keys go to the item with the focus, so the field needs it first.
        view.find(u"searchField"_s)->forceActiveFocus();
        view.type(query);
    }
    // Every cell's fill has reached the colour its state asks for (a fill
    // moves with the snappy spring, even under reduce motion).
    bool fillsSettled() const
    {
        for (QQuickItem *cell : cells()) {
            // The target is worked out from the cell's present state with the function the text
            // tests pin, so it follows a hover or a new count. The comparison has a tolerance of
            // 0, so a spring that is merely close still counts as moving. A cell in which no fill
            // item is found does not hold the result back.
            const QColor target =
                ResultsText::cellFill(cell->property("inCurrentMonth").toBool(), cell->property("lit").toBool(),
                                      cell->property("count").toInt());
            for (QQuickItem *item : cell->findChildren<QQuickItem *>()) {
                if (item->objectName() == u"dayCellFill"_s
                    && !closeColors(item->property("color").value<QColor>(), target, 0))
                    return false;
            }
        }
        return true;
    }
    bool sheetOpened() const
    {
        QObject *sheet = view.findObject(u"daySheet"_s);
        // A sheet that is not found counts as closed, so callers can poll this at any time.
        return sheet && sheet->property("opened").toBool();
    }

    // Declared before the view, so it is destroyed after it: the scene holds on to the calendar
    // view model that lives in here.
    ResultsWorld world;
    ViewHarness view{ResultsModule::prepare};
};

// Every test runs with motion on (the user's default), then with reduce
// motion: a check of something an animation moves waits for it to settle.
class ResultsViews : public ResultsScene, public ::testing::WithParamInterface<MotionCase>
{
protected:
    void SetUp() override
    {
        // Runs before the test body calls open(), so the page is built under the chosen setting.
        Motion::shared().setReduceMotion(GetParam().reduceMotion);
    }
};

// Forty-two cells are six weeks of seven days, so days of the neighbouring months are among them.
TEST_P(ResultsViews, MonthGridDrawsFortyTwoCellsWithCountsAndTheTodayRing)
{
    world.addCompanies(60);
    ASSERT_TRUE(open()) << view.warnings().join(u'\n').toStdString();
    EXPECT_EQ(text(u"monthTitle"_s), u"August 2025"_s);
    const QList<QQuickItem *> all = cells();
    ASSERT_EQ(all.size(), 42);
    EXPECT_EQ(view.visibleItems(u"todayRing"_s).size(), 1);

    // Counts and units come from the view model's cells.
    for (QQuickItem *cell : all) {
        // The three properties have to agree with one another: a cell is clickable exactly when it
        // has a count, and the tooltip switches on the same condition.
        const int count = cell->property("count").toInt();
        EXPECT_EQ(cell->property("clickable").toBool(), count > 0);
        EXPECT_EQ(cell->property("tooltip").toString(),
                  count > 0 ? QString::number(count) + u" companies \u2014 click to view"_s
                            : u"No results scheduled"_s);
    }

    // A few pixels of the theme: the backdrop, a filled cell, the today ring
    // (once the cells' colour change after the load has settled).
    ASSERT_TRUE(ViewHarness::waitUntil([&] { return fillsSettled(); }));
    EXPECT_TRUE(closeColors(view.pixel({1095, 795}), AppTheme::background.color(), 4));
    QQuickItem *filled = cellWithCount(1);
    ASSERT_TRUE(filled);
    // A point 20 in from the right edge and 40 down lies within the cell, so the sample hits the
    // fill and not the outline.
    const QPoint inside = filled->mapToScene(QPointF(filled->width() - 20, 40)).toPoint();
    EXPECT_TRUE(closeColors(view.pixel(inside), AppTheme::surfaceElevated.color(), 4))
        << view.pixel(inside).name().toStdString();
    // The ring's top edge, wherever its 1.25-wide stroke lands on the pixels.
    QQuickItem *ring = view.visibleItems(u"todayRing"_s).first();
    const QImage image = view.grab();
    const QPointF top = ring->mapToScene(QPointF(ring->width() / 2, 0));
    QColor warmest;
    // Reads four pixel rows around the top edge and keeps the reddest, since a thin stroke may
    // fall between rows. The colour starts out with red 0, so the first row with any red replaces
    // it.
    for (int dy = -1; dy <= 2; ++dy) {
        const QColor c = image.pixelColor(int(top.x()), int(top.y()) + dy);
        if (c.red() > warmest.red())
            warmest = c;
    }
    EXPECT_GT(warmest.red(), 150) << warmest.name().toStdString();
    // Red alone would also pass for white or light grey, where blue is just as high; the gap of 60
    // shows that the colour is warm.
    EXPECT_GT(warmest.red(), warmest.blue() + 60) << warmest.name().toStdString();
}

TEST_P(ResultsViews, ACountOpensItsDayAndAnEmptyDayTakesNoClick)
{
    world.addCompanies(60);
    ASSERT_TRUE(open());
    // cellWithCount() only sets a lower limit, so an empty cell has to be searched for here, under
    // the same rule that it must be on screen.
    QQuickItem *empty = nullptr;
    for (QQuickItem *cell : cells()) {
        if (!empty && cell->property("count").toInt() == 0 && cell->property("inCurrentMonth").toBool()
            && cell->mapToScene(QPointF(0, cell->height())).y() < view.window()->height())
            empty = cell;
    }
    ASSERT_TRUE(empty);
    // Clicked before any day is selected, so a selection that is still empty shows that the click
    // did nothing.
    view.click(empty);
    EXPECT_FALSE(model().selectedDay().has_value());

    // At least two companies, because the count line checked below uses the plural.
    QQuickItem *busy = cellWithCount(2);
    ASSERT_TRUE(busy);
    view.click(busy);
    ASSERT_TRUE(model().selectedDay().has_value());
    const int count = busy->property("count").toInt();
    EXPECT_TRUE(ViewHarness::waitUntil([&] { return sheetOpened(); }));
    EXPECT_FALSE(view.visibleItems(u"daySheet"_s).isEmpty()
                 && !view.findObject(u"daySheet"_s)->property("opened").toBool());
    EXPECT_TRUE(view.findObject(u"daySheet"_s)->property("opened").toBool());
    EXPECT_EQ(text(u"dayCountLine"_s), QString::number(count) + u" companies declaring results"_s);
    // Ranks are compared as sorted text, so the order in which the items are found does not
    // matter. Both lists sort the same way, with 10 before 2.
    QStringList ranks;
    for (QObject *rank : view.findAll(u"companyRank"_s))
        ranks.append(rank->property("text").toString());
    ranks.sort();
    QStringList want;
    for (int i = 1; i <= count; ++i)
        want.append(QString::number(i));
    want.sort();
    EXPECT_EQ(ranks, want);
    // The day was opened from the grid and not from a search match, so no company is highlighted.
    EXPECT_TRUE(view.visibleItems(u"highlightBar"_s).isEmpty());
}

TEST_P(ResultsViews, EscapeClosesTheSheetAndClearsTheDay)
{
    world.addCompanies(60);
    ASSERT_TRUE(open());
    view.click(cellWithCount(1));
    ASSERT_TRUE(model().selectedDay().has_value());
    ASSERT_TRUE(ViewHarness::waitUntil([&] { return sheetOpened(); }));
    view.key(Qt::Key_Escape);
    // The sheet may take time to close, so this waits for it. The selected day must be gone as
    // well, not just the sheet.
    EXPECT_TRUE(ViewHarness::waitUntil([&] { return !sheetOpened(); }));
    EXPECT_FALSE(model().selectedDay().has_value());
    EXPECT_FALSE(view.findObject(u"daySheet"_s)->property("opened").toBool());
}

TEST_P(ResultsViews, TheSortPickerReordersAndNumbersFromOne)
{
    const Calendar &india = Calendar::india();
    // One shared day puts the three companies in a single cell. Their caps run Zeta, Alpha, none,
    // while their names run Alpha, Mu, Zeta, so a sort that does nothing cannot pass the second
    // check.
    const Date day = india.addingDays(india.startOfDay(world.clock->now()), 1);
    world.addCompany(u"BIG"_s, u"Zeta Big"_s, day, 9e12);
    world.addCompany(u"MID"_s, u"Alpha Mid"_s, day, 5e11);
    world.addCompany(u"NONE"_s, u"Mu None"_s, day, std::nullopt);
    ASSERT_TRUE(open());
    view.click(cellWithCount(3));
    // Waits for the three rows too, since names() reads them straight away.
    ASSERT_TRUE(ViewHarness::waitUntil([&] { return sheetOpened() && view.findAll(u"companyRank"_s).size() == 3; }));
    // Puts each name at the place its rank label gives, so the result shows the numbering and not
    // the order in which items were created. Ranks must run from 1 to 3, because the rank is used
    // as an index into a list of three.
    const auto names = [&] {
        QStringList order(3);
        for (QObject *row : view.findAll(u"companyRank"_s)) {
            const int rank = row->property("text").toString().toInt();
            auto *item = qobject_cast<QQuickItem *>(row)->parentItem();
            // The name is looked for two levels below the rank's parent, so this depends on how
            // the row nests its items.
            for (QQuickItem *child : item->childItems()) {
                for (QQuickItem *inner : child->childItems()) {
                    if (inner->objectName() == u"companyName"_s)
                        order[rank - 1] = inner->property("text").toString();
                }
            }
        }
        return order;
    };
    EXPECT_EQ(names(), (QStringList{u"Zeta Big"_s, u"Alpha Mid"_s, u"Mu None"_s}));
    view.click(view.find(u"sort_Name"_s));
    EXPECT_EQ(model().marketCapSort(), MarketCapSort::name);
    EXPECT_EQ(names(), (QStringList{u"Alpha Mid"_s, u"Mu None"_s, u"Zeta Big"_s}));
}

struct SearchCase
{
    const char *name;
    int companies; // companies named "Zenith …"
    QString query;
    int rows;
    int dividers;
    // Empty means that the footer is not shown.
    QString footer;
    bool noMatch;
    friend void PrintTo(const SearchCase &c, std::ostream *os)
    {
        *os << c.name;
    }
};

// Each case with motion on, then with reduce motion.
class SearchDropdown : public ResultsScene, public ::testing::WithParamInterface<std::tuple<SearchCase, MotionCase>>
{
protected:
    void SetUp() override
    {
        Motion::shared().setReduceMotion(std::get<1>(GetParam()).reduceMotion);
    }
};

TEST_P(SearchDropdown, ListsAtMostTwelveRows)
{
    const SearchCase &c = std::get<0>(GetParam());
    const Calendar &india = Calendar::india();
    const Date today = india.startOfDay(world.clock->now());
    // Symbols run from ZENA, so thirteen companies end at ZENM. The dates repeat over five days
    // and the caps rise in steps of 1e11, so no two are equal.
    for (int i = 0; i < c.companies; ++i)
        world.addCompany(u"ZEN"_s + QChar(u'A' + i), u"Zenith "_s + QString::number(i), india.addingDays(today, i % 5),
                         1e11 * (i + 1));
    // Does not match the query zenith, so the row counts also show that the search filters.
    world.addCompany(u"OTHER"_s, u"Other Works"_s, today, 1e9);
    ASSERT_TRUE(open());
    typeSearch(c.query);
    // A task that is not valid is accepted as well, since then there is nothing to wait for.
    ASSERT_TRUE(LoopbackServer::waitUntil(
        [&] { return !model().searchTask().isValid() || model().searchTask().isFinished(); }));
    // The dropdown follows the finished search.
    EXPECT_TRUE(ViewHarness::waitUntil([&] {
        // The model can finish before the items have caught up, so the wait is on what is visible.
        // The checks after it repeat the figures one by one, so that a failure names the one that
        // is off.
        return view.visibleItems(u"searchDropdown"_s).size() == 1 && view.visibleItems(u"searchRow"_s).size() == c.rows
               && view.visibleItems(u"noMatchText"_s).size() == (c.noMatch ? 1 : 0);
    }));
    EXPECT_EQ(view.visibleItems(u"searchDropdown"_s).size(), 1);
    EXPECT_EQ(view.visibleItems(u"searchRow"_s).size(), c.rows);
    EXPECT_EQ(view.visibleItems(u"searchDivider"_s).size(), c.dividers);
    EXPECT_EQ(text(u"searchFooter"_s), c.footer);
    EXPECT_EQ(view.visibleItems(u"searchFooter"_s).size(), c.footer.isEmpty() ? 0 : 1);
    EXPECT_EQ(view.visibleItems(u"noMatchText"_s).size(), c.noMatch ? 1 : 0);
    if (c.noMatch) {
        EXPECT_EQ(text(u"noMatchText"_s), u"No companies found for \u201C"_s + c.query + u"\u201D"_s);
    }
}

// Dividers stand between rows, so twelve rows have eleven. Thirteen matches still give twelve
// rows, and only then does the footer appear. The query without matches has spaces around it,
// which the message must keep.
INSTANTIATE_TEST_SUITE_P(Matches, SearchDropdown,
                         ::testing::Combine(::testing::Values(SearchCase{"One", 1, u"zenith"_s, 1, 0, {}, false},
                                                              SearchCase{"Twelve", 12, u"zenith"_s, 12, 11, {}, false},
                                                              SearchCase{"Thirteen", 13, u"zenith"_s, 12, 11,
                                                                         u"Showing 12 of 13 matches"_s, false},
                                                              SearchCase{"None", 3, u" qq "_s, 0, 0, {}, true}),
                                            motionCases),
                         [](const auto &info) {
                             // Joins both names, as in Thirteen_Reduced, to keep the combined
                             // tests apart.
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

TEST_P(ResultsViews, BlankSearchShowsNoDropdownButTheClearButton)
{
    world.addCompanies(10);
    ASSERT_TRUE(open());
    // Spaces alone are no query, yet the field is not empty, so there is still something to clear.
    typeSearch(u"   "_s);
    EXPECT_TRUE(view.visibleItems(u"searchDropdown"_s).isEmpty());
    EXPECT_EQ(view.visibleItems(u"clearSearchButton"_s).size(), 1);
    view.click(view.find(u"clearSearchButton"_s));
    EXPECT_EQ(model().searchQuery(), QString());
    EXPECT_TRUE(model().searchMatches().isEmpty());
    // Clearing by mouse must hand the focus back, so that typing can go on.
    EXPECT_TRUE(view.find(u"searchField"_s)->hasActiveFocus());
}

// A quick "INFY⏎" picks INFY, not the first match of "INF" still shown.
TEST_P(ResultsViews, ReturnRightAfterTypingPicksAMatchOfTheNewText)
{
    const Calendar &india = Calendar::india();
    const Date today = india.startOfDay(world.clock->now());
    // INFRA has the far larger cap and the earlier date and comes first for INF, so picking a
    // stale first match would select the wrong company and day.
    world.addCompany(u"INFRA"_s, u"Infra Builders"_s, india.addingDays(today, 3), 9e12);
    world.addCompany(u"INFY"_s, u"Infosys"_s, india.addingDays(today, 8), 1e11);
    ASSERT_TRUE(open());
    typeSearch(u"INF"_s);
    ASSERT_TRUE(LoopbackServer::waitUntil([&] { return model().searchMatches().size() == 2; }));
    EXPECT_EQ(model().searchMatches().first().symbol, u"INFRA"_s);
    // There is deliberately no wait between the last letter and Return, so the key arrives while
    // the matches of INF may still be listed.
    view.type(u"Y"_s);
    view.key(Qt::Key_Return);
    EXPECT_EQ(model().highlightedSymbol(), u"INFY"_s);
    ASSERT_TRUE(model().selectedDay().has_value());
    EXPECT_EQ(model().selectedDay()->date, india.addingDays(today, 8));
    // A pick ends the search: the field loses the focus and its text is cleared.
    EXPECT_FALSE(view.find(u"searchField"_s)->hasActiveFocus());
    EXPECT_EQ(model().searchQuery(), QString());
}

TEST_P(ResultsViews, ReturnWithoutMatchesKeepsTheFocus)
{
    world.addCompanies(10);
    ASSERT_TRUE(open());
    typeSearch(u"nothing like it"_s);
    // Nothing can be picked, so the key must neither select a day nor take the user out of the
    // field.
    view.key(Qt::Key_Return);
    EXPECT_FALSE(model().selectedDay().has_value());
    EXPECT_TRUE(view.find(u"searchField"_s)->hasActiveFocus());
}

TEST_P(ResultsViews, CtrlFFocusesTheSearchFromAnotherTextField)
{
    world.addCompanies(10);
    ASSERT_TRUE(open());
    auto *other = view.find(u"otherField"_s);
    other->forceActiveFocus();
    // This text shows that the other field really had the focus, and checked again later, that the
    // shortcut left it unchanged.
    view.type(u"ab"_s);
    EXPECT_DOUBLE_EQ(view.find(u"shortcutChip"_s)->opacity(), 0.7);
    view.key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(view.find(u"searchField"_s)->hasActiveFocus());
    EXPECT_EQ(other->property("text").toString(), u"ab"_s);
    // The chip fades out while the field has the focus (focus feedback
    // moves even under reduce motion).
    EXPECT_TRUE(ViewHarness::waitUntil([&] { return view.find(u"shortcutChip"_s)->opacity() == 0.0; }));
    EXPECT_DOUBLE_EQ(view.find(u"shortcutChip"_s)->opacity(), 0.0);
}

TEST_P(ResultsViews, TheFirstLoadDimsThePageWhileNothingIsShown)
{
    // Set before the load starts, so that it stays in progress long enough to be looked at.
    // open(false) is needed because the usual open() runs the load to its end.
    world.holdCalendar = true;
    ASSERT_TRUE(open(false));
    model().start(false);
    ASSERT_TRUE(LoopbackServer::waitUntil([&] { return model().isLoading(); }));
    EXPECT_EQ(view.visibleItems(u"loadingOverlay"_s).size(), 1);
    EXPECT_EQ(text(u"loadingText"_s), u"Fetching Tallyport\u2026"_s);
}

TEST_P(ResultsViews, TheHeaderShowsTheQuarterFigures)
{
    const Calendar &india = Calendar::india();
    const Date today = india.startOfDay(world.clock->now());
    // One company lies two days back and one two days ahead, so one counts as declared while both
    // are on the calendar.
    world.addCompany(u"PAST"_s, u"Past Co"_s, india.addingDays(today, -2), 1e10);
    world.addCompany(u"SOON"_s, u"Soon Co"_s, india.addingDays(today, 2), 1e10);
    ASSERT_TRUE(open());
    EXPECT_EQ(text(u"declaredCount"_s), u"1"_s);
    // The total comes from the test world and not from the two companies added: 1 of 503 is
    // 0.199%, shown as 0.2%.
    EXPECT_EQ(text(u"ofLine"_s), u"of 503 companies \u00B7 0.2%"_s);
    EXPECT_EQ(text(u"onCalendarChipValue"_s), u"2"_s);
    EXPECT_EQ(text(u"mainboardChipValue"_s), u"503"_s);
    EXPECT_EQ(text(u"quarterSubtitle"_s), u"Mainboard \u00B7 FY 2025-26"_s);
    EXPECT_EQ(text(u"updatedText"_s), u"Updated 11:00 am"_s);
    EXPECT_TRUE(text(u"progressNote"_s).endsWith(u"Total = NSE mainboard"_s));
    // The bar grows to its length, there at once under reduce motion.
    QQuickItem *fill = view.find(u"progressFill"_s);
    // Only the animated run may wait; under reduce motion the width has to be right at once. It is
    // the bar's minimum of 6, since so small a share would give less.
    if (!GetParam().reduceMotion) {
        EXPECT_TRUE(ViewHarness::waitUntil([&] { return fill->width() == 6.0; })) << fill->width();
    }
    EXPECT_DOUBLE_EQ(fill->width(), 6.0);
}

INSTANTIATE_TEST_SUITE_P(Motion, ResultsViews, motionCases,
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
