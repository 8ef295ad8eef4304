// The IPOs tab in a real window (offscreen, software renderer): the real
// view model on the loopback IPO sites serving the recorded replies, or on
// the scripted feed for states the sites cannot easily give.

#include "foundation/calendar.h"
#include "ipo/ipodaytimer.h"
#include "ipo/ipomodule.h"
#include "ipo/ipoviewmodel.h"
#include "ipo/page/ipodetailpage.h"
#include "ipo/page/ipodetailpresenter.h"
#include "platform/datacache.h"
#include "ui/motion.h"
#include "ui/theme.h"
#include "ui/uimodule.h"

#include "support/iposites.h"
#include "support/ipoviewmodelharness.h"
#include "support/viewharness.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString tabUrl = u"qrc:/Orvane/Ipo/IPOTabView.qml"_s;

QQuickItem *wholePageIn(const ViewHarness &view);

// The tab over the real view model on the recorded sites.
struct SitesTab
{
    explicit SitesTab(const std::function<void(IPOFixtureSites &)> &prepare = {},
                      std::optional<QString> detailAnchor = std::nullopt)
        : clock(std::make_shared<FixedClock>(IPOFixtureSites::now()))
        , cache(std::make_shared<DataCache>(folder.path(), clock))
        , view(std::make_unique<ViewHarness>(IpoModule::prepare))
    {
        if (prepare)
            prepare(sites);
        vm = std::make_unique<IPOViewModel>(IPOViewModel::Dependencies{
            .feed = sites.feed(clock),
            .cache = cache,
            .clock = clock,
            .launchIPO = [] { return qint64(0); },
            .bundleIdentifier = u"com.example.orvane"_s,
            .detailAnchor = [detailAnchor] { return detailAnchor; },
        });
        loaded = view->load(tabUrl, {{u"model"_s, QVariant::fromValue(vm.get())}});
    }
    ~SitesTab()
    {
        // Held requests never end: the view, then the view model go, which
        // cancels them.
        view.reset();
        const QList<TaskHandle> tasks{vm->loadTask(), vm->detailTask(), vm->searchTask()};
        vm.reset();
        LoopbackServer::waitUntil(
            [&] {
                return std::all_of(tasks.cbegin(), tasks.cend(), [](const TaskHandle &t) { return t.isFinished(); });
            },
            std::chrono::seconds(2));
    }

    bool listLoaded()
    {
        return LoopbackServer::waitUntil([&] { return vm->loadTask().isFinished(); });
    }
    bool open(qint64 id)
    {
        vm->selectIPO(id);
        return LoopbackServer::waitUntil([&] { return vm->detailTask().isFinished(); });
    }
    bool shows(const QString &name) const
    {
        return !view->visibleItems(name).isEmpty();
    }
    QQuickItem *item(const QString &name) const
    {
        return view->find<QQuickItem>(name);
    }
    // The page of the detail pane once all its cards are made (they come
    // one per frame after its first).
    QQuickItem *wholePage() const
    {
        return wholePageIn(*view);
    }
    // The page of the detail pane that is not on its way out.
    QQuickItem *page() const
    {
        for (QQuickItem *page : view->visibleItems(u"detailPage"_s))
            if (page->property("enabled").toBool() && page->parentItem()->isEnabled())
                return page;
        return nullptr;
    }

    IPOFixtureSites sites;
    QTemporaryDir folder;
    std::shared_ptr<FixedClock> clock;
    std::shared_ptr<DataCache> cache;
    std::unique_ptr<IPOViewModel> vm;
    std::unique_ptr<ViewHarness> view;
    bool loaded = false;
};

struct MotionCase
{
    const char *name;
    bool reduceMotion;
};

void PrintTo(const MotionCase &c, std::ostream *out)
{
    *out << c.name;
}

// Every test runs with motion on (the user's default), then with reduce
// motion: a check of something an animation moves waits for it to settle.
class IPOTab : public ::testing::TestWithParam<MotionCase>
{
protected:
    void SetUp() override
    {
        Motion::shared().setReduceMotion(GetParam().reduceMotion);
    }
    void TearDown() override
    {
        Motion::shared().setReduceMotion(false);
    }
};

// The tests about motion itself, which set it on and off as they go.
class IPOTabMotion : public ::testing::Test
{
protected:
    void TearDown() override
    {
        Motion::shared().setReduceMotion(false);
    }
};

// The detail page in `view` once all its cards are made and drawn.
QQuickItem *wholePageIn(const ViewHarness &view)
{
    QQuickItem *found = nullptr;
    LoopbackServer::waitUntil([&] {
        for (QQuickItem *page : view.visibleItems(u"detailPage"_s))
            if (page->parentItem()->isEnabled() && page->property("settled").toBool())
                found = page;
        return found != nullptr;
    });
    return found;
}

// The objects of that name that show, top to bottom.
QStringList shownInOrder(const ViewHarness &view, const QStringList &names)
{
    QList<QQuickItem *> items;
    for (const QString &name : names)
        items << view.visibleItems(name);
    std::sort(items.begin(), items.end(),
              [](QQuickItem *a, QQuickItem *b) { return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y(); });
    QStringList out;
    for (QQuickItem *item : items)
        out << item->objectName();
    return out;
}

// The items of that name under `root`, through the item tree, in order.
QList<QQuickItem *> itemsUnder(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    if (!root)
        return found;
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name)
            found << child;
        found << itemsUnder(child, name);
    }
    return found;
}

QQuickItem *itemUnder(QQuickItem *root, const QString &name)
{
    return itemsUnder(root, name).value(0);
}

// The rows the list holds now (a pooled row waiting for reuse is not one).
QList<QQuickItem *> liveRows(const ViewHarness &view)
{
    QList<QQuickItem *> rows;
    auto *list = view.find<QQuickItem>(u"ipoList"_s);
    const int count = list ? list->property("count").toInt() : 0;
    for (int i = 0; i < count; ++i) {
        QQuickItem *row = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, i));
        if (row)
            rows << row;
    }
    return rows;
}

QQuickItem *rowNamed(const ViewHarness &view, const QString &name)
{
    for (QQuickItem *row : liveRows(view))
        if (row->property("name").toString() == name)
            return row;
    return nullptr;
}

} // namespace

TEST_P(IPOTab, ListBodyStates)
{
    struct Case
    {
        const char *name;
        std::function<void(IPOFixtureSites &)> sites;
        std::function<void(SitesTab &)> act;
        QString shown;
    };
    const QStringList states{u"listLoading"_s, u"listError"_s, u"listNoDay"_s, u"listNoMatch"_s, u"ipoList"_s};
    const Case cases[] = {
        {"the first load", [](IPOFixtureSites &s) { s.holdLists = true; },
         [](SitesTab &t) { LoopbackServer::waitUntil([&] { return t.vm->isLoading(); }); }, u"listLoading"_s},
        {"the first load failed", [](IPOFixtureSites &s) { s.listStatus = 503; }, [](SitesTab &t) { t.listLoaded(); },
         u"listError"_s},
        {"the list", {}, [](SitesTab &t) { t.listLoaded(); }, u"ipoList"_s},
        {"nothing matches",
         {},
         [](SitesTab &t) {
             t.listLoaded();
             t.vm->setSearchQuery(u"zzz"_s);
             LoopbackServer::waitUntil([&] { return t.vm->searchTask().isFinished(); });
         },
         u"listNoMatch"_s},
        {"nothing lists on the day",
         {},
         [](SitesTab &t) {
             t.listLoaded();
             t.vm->setListingFilterID(u"2026-12-08"_s);
             t.vm->setSearchQuery(u"zzz"_s);
             LoopbackServer::waitUntil([&] { return t.vm->searchTask().isFinished(); });
         },
         u"listNoDay"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SitesTab tab(c.sites);
        ASSERT_TRUE(tab.loaded) << tab.view->warnings().join(u'\n').toStdString();
        c.act(tab);
        // The pane settles on that one state (the one before may take a frame to go).
        EXPECT_TRUE(ViewHarness::waitUntil([&] {
            return std::all_of(states.begin(), states.end(),
                               [&](const QString &state) { return tab.shows(state) == (state == c.shown); });
        }));
        for (const QString &state : states)
            EXPECT_EQ(tab.shows(state), state == c.shown) << state.toStdString();
    }
}

TEST_P(IPOTab, ErrorStateTextsAndRetry)
{
    SitesTab tab([](IPOFixtureSites &s) { s.listStatus = 503; });
    ASSERT_TRUE(tab.listLoaded());
    ASSERT_TRUE(ViewHarness::waitUntil([&] { return !tab.view->visibleItems(u"emptyStateMessage"_s).isEmpty(); }));
    EXPECT_EQ(tab.item(u"emptyStateTitle"_s)->property("text").toString(), u"Could not load IPOs"_s);
    // Both boards' lists fail: the failure that came first is the one shown.
    const QString message = tab.view->visibleItems(u"emptyStateMessage"_s).value(0)->property("text").toString();
    EXPECT_TRUE(message == u"IPO list Mainboard: HTTP 503"_s || message == u"IPO list SME: HTTP 503"_s)
        << message.toStdString();
    // The placeholder fades in with the tab, at once under reduce motion.
    EXPECT_TRUE(ViewHarness::waitUntil([&] { return tab.shows(u"detailPlaceholder"_s); }));

    tab.sites.listStatus = 200;
    tab.view->click(tab.item(u"retryButton"_s));
    ASSERT_TRUE(tab.listLoaded());
    EXPECT_TRUE(ViewHarness::waitUntil([&] { return tab.shows(u"ipoList"_s); }));
    EXPECT_FALSE(tab.vm->items().isEmpty());
}

TEST_P(IPOTab, DetailPaneStates)
{
    struct Case
    {
        const char *name;
        std::function<void(SitesTab &)> act;
        QString shown;
    };
    const QStringList states{u"detailPlaceholder"_s, u"detailLoading"_s, u"detailError"_s, u"detailPage"_s};
    const Case cases[] = {
        {"nothing selected", [](SitesTab &) {}, u"detailPlaceholder"_s},
        {"loading with nothing saved",
         [](SitesTab &t) {
             t.sites.holdDetails = true;
             t.vm->selectIPO(IPOFixtureSites::mainboardID);
             LoopbackServer::waitUntil([&] { return t.vm->isLoadingDetail(); });
         },
         u"detailLoading"_s},
        {"failed with nothing saved",
         [](SitesTab &t) {
             t.sites.detailStatus = 503;
             t.open(IPOFixtureSites::mainboardID);
         },
         u"detailError"_s},
        {"the page", [](SitesTab &t) { t.open(IPOFixtureSites::mainboardID); }, u"detailPage"_s},
        {"cleared again",
         [](SitesTab &t) {
             t.open(IPOFixtureSites::mainboardID);
             t.vm->clearSelection();
         },
         u"detailPlaceholder"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SitesTab tab;
        ASSERT_TRUE(tab.loaded);
        ASSERT_TRUE(tab.listLoaded());
        c.act(tab);
        // The pane settles on that one state (the one before may take a frame to go).
        EXPECT_TRUE(ViewHarness::waitUntil([&] {
            return std::all_of(states.begin(), states.end(),
                               [&](const QString &state) { return tab.shows(state) == (state == c.shown); });
        }));
        for (const QString &state : states)
            EXPECT_EQ(tab.shows(state), state == c.shown) << state.toStdString();
    }
}

// What the program readies after its first frame for the first choice of an
// IPO (a page made and dropped away from the window) changes no pixel of
// the tab, leaves no page behind and keeps the focus where it was, in the
// search field or outside it; the first choice then shows its page as any.
TEST_P(IPOTab, ReadyingTheFirstChoiceShowsNothing)
{
    for (const bool inSearch : {false, true}) {
        SCOPED_TRACE(inSearch ? "focus in the search field" : "focus outside");
        SitesTab tab;
        ASSERT_TRUE(tab.loaded);
        ASSERT_TRUE(tab.listLoaded());
        if (inSearch)
            tab.item(u"searchField"_s)->forceActiveFocus();
        // The tab as it stands once its colours have settled: two frames the same.
        QImage before = tab.view->grab();
        ASSERT_TRUE(inSearch || ViewHarness::waitUntil([&] {
                        if (!tab.view->waitForFrames())
                            return false;
                        const QImage now = tab.view->grab();
                        return std::exchange(before, now) == now;
                    }));
        QQuickItem *focused = tab.view->window()->activeFocusItem();
        UiModule::prepareFirstUse(tab.view->engine(), tab.view->root());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        ASSERT_TRUE(tab.view->waitForFrames());
        EXPECT_EQ(tab.view->window()->activeFocusItem(), focused);
        EXPECT_TRUE(tab.view->findAll(u"detailPage"_s).isEmpty());
        EXPECT_TRUE(tab.shows(u"detailPlaceholder"_s));
        // The field's focus ring is still colouring in over frames that may
        // come faster than its animation steps, so the pixels are compared
        // with the focus outside.
        if (!inSearch) {
            EXPECT_TRUE(ViewHarness::looksAlike(tab.view->grab(), before));
        }

        ASSERT_TRUE(tab.open(IPOFixtureSites::mainboardID));
        QQuickItem *page = tab.wholePage();
        ASSERT_TRUE(page);
        EXPECT_EQ(tab.view->findAll(u"detailPage"_s).size(), 1);
        EXPECT_FALSE(itemsUnder(page, u"headerChip"_s).isEmpty());
        EXPECT_TRUE(tab.view->warnings().isEmpty()) << tab.view->warnings().join(u'\n').toStdString();
    }
}

TEST_P(IPOTab, ClickAndKeysSelectThroughTheViewModel)
{
    SitesTab tab;
    ASSERT_TRUE(tab.listLoaded());
    ASSERT_TRUE(ViewHarness::waitUntil([&] { return rowNamed(*tab.view, u"Matangi Rubber Ltd."_s) != nullptr; }));
    QQuickItem *row = rowNamed(*tab.view, u"Matangi Rubber Ltd."_s);
    tab.view->click(row);
    EXPECT_EQ(tab.vm->selectedID(), IPOFixtureSites::mainboardID);
    EXPECT_TRUE(row->property("selected").toBool());
    ASSERT_TRUE(LoopbackServer::waitUntil([&] { return tab.vm->detailTask().isFinished(); }));
    ASSERT_TRUE(ViewHarness::waitUntil([&] { return itemUnder(tab.page(), u"detailName"_s) != nullptr; }));
    EXPECT_EQ(itemUnder(tab.page(), u"detailName"_s)->property("text").toString(), u"Matangi Rubber Ltd."_s);

    // Down and Up go through the rows shown; Escape lets go.
    const QList<IPOSummary> rows = tab.vm->filteredItems();
    tab.view->key(Qt::Key_Down);
    EXPECT_EQ(tab.vm->selectedID(), rows[1].id);
    tab.view->key(Qt::Key_Up);
    EXPECT_EQ(tab.vm->selectedID(), rows[0].id);
    tab.view->key(Qt::Key_Escape);
    EXPECT_EQ(tab.vm->selectedID(), std::nullopt);
    // The selection moves with the snappy spring, always: it goes once it has faded.
    EXPECT_TRUE(ViewHarness::waitUntil([&] { return tab.view->visibleItems(u"selectionBar"_s).isEmpty(); }));
}

TEST_P(IPOTab, FilteringTheSelectedIPOOutKeepsItsPage)
{
    SitesTab tab;
    ASSERT_TRUE(tab.listLoaded());
    ASSERT_TRUE(tab.open(IPOFixtureSites::mainboardID));
    tab.vm->setBoardFilterText(u"SME"_s);
    // The list has taken the filter: the mainboard row has gone.
    ASSERT_TRUE(ViewHarness::waitUntil([&] { return rowNamed(*tab.view, u"Matangi Rubber Ltd."_s) == nullptr; }));
    EXPECT_TRUE(tab.shows(u"detailPage"_s));
    for (QQuickItem *row : liveRows(*tab.view))
        EXPECT_FALSE(row->property("selected").toBool()) << row->property("name").toString().toStdString();
    tab.vm->setBoardFilterText(u"Mainboard"_s);
    ASSERT_TRUE(ViewHarness::waitUntil([&] { return rowNamed(*tab.view, u"Matangi Rubber Ltd."_s) != nullptr; }));
    EXPECT_TRUE(rowNamed(*tab.view, u"Matangi Rubber Ltd."_s)->property("selected").toBool());
}

TEST_P(IPOTab, ReloadKeepsScrollAndRows)
{
    SitesTab tab;
    ASSERT_TRUE(tab.listLoaded());
    tab.vm->setBoardFilterText(u"All"_s);
    auto *list = tab.item(u"ipoList"_s);
    ASSERT_TRUE(
        ViewHarness::waitUntil([&] { return list->property("count").toInt() == int(tab.vm->filteredItems().size()); }));
    list->setProperty("contentY", 200);
    ASSERT_TRUE(ViewHarness::waitUntil(
        [&] { return rowNamed(*tab.view, u"Foodlink F&B Holdings (India) Ltd."_s) != nullptr; }));
    QQuickItem *row = rowNamed(*tab.view, u"Foodlink F&B Holdings (India) Ltd."_s);
    tab.clock->advance(600);
    tab.vm->start(true);
    ASSERT_TRUE(tab.listLoaded());
    // A few frames after the reload the list has not moved.
    ASSERT_TRUE(tab.view->waitForFrames(3));
    EXPECT_EQ(list->property("contentY").toDouble(), 200);
    EXPECT_EQ(rowNamed(*tab.view, u"Foodlink F&B Holdings (India) Ltd."_s), row)
        << "the same row item, updated in place";
}

TEST_P(IPOTab, ListingDayMenu)
{
    SitesTab tab;
    ASSERT_TRUE(tab.listLoaded());
    tab.vm->setBoardFilterText(u"All"_s);
    tab.view->click(tab.item(u"listingMenuButton"_s));
    // Opened and laid out in its place before its entries are read or clicked.
    ASSERT_TRUE(ViewHarness::waitUntil([&] {
        QObject *menu = tab.view->findObject(u"listingMenu"_s);
        const QList<QQuickItem *> entries = tab.view->visibleItems(u"listingMenuItem"_s);
        if (!menu || !menu->property("opened").toBool() || entries.size() != tab.vm->listingDayOptions().size() + 1)
            return false;
        for (qsizetype i = 1; i < entries.size(); ++i) {
            if (entries[i]->mapToScene(QPointF()).y() <= entries[i - 1]->mapToScene(QPointF()).y())
                return false; // not stacked yet
        }
        return true;
    }));
    QStringList entries;
    for (QQuickItem *entry : tab.view->visibleItems(u"listingMenuItem"_s))
        entries << entry->property("text").toString();
    EXPECT_EQ(entries.value(0), u"All dates"_s);
    EXPECT_EQ(entries.value(1), u"Today · Tue, 01 Dec (1)"_s);
    EXPECT_EQ(entries.size(), tab.vm->listingDayOptions().size() + 1);
    EXPECT_TRUE(tab.shows(u"listingMenuDivider"_s));

    QQuickItem *day = nullptr;
    for (QQuickItem *entry : tab.view->visibleItems(u"listingMenuItem"_s))
        if (entry->property("text").toString() == u"Tue, 08 Dec (1)")
            day = entry;
    ASSERT_TRUE(day);
    tab.view->click(day);
    EXPECT_TRUE(ViewHarness::waitUntil([&] { return !tab.shows(u"listingMenuItem"_s); })) << "the menu closed";
    EXPECT_EQ(tab.vm->listingFilterID(), u"2026-12-08"_s);
    EXPECT_EQ(tab.item(u"listingMenuTitle"_s)->property("text").toString(), u"Tue, 08 Dec (1)"_s);
    EXPECT_EQ(tab.item(u"headerSubtitle"_s)->property("text").toString(), u"Listing Tue, 08 Dec · 1 IPO"_s);

    tab.view->click(tab.item(u"clearListingDay"_s));
    EXPECT_EQ(tab.vm->listingFilterID(), u"all"_s);
    EXPECT_TRUE(ViewHarness::waitUntil([&] { return !tab.shows(u"clearListingDay"_s); }));
}

TEST_P(IPOTab, ListingDayMenuWithoutDays)
{
    IPOViewModelHarness h;
    IPOViewModel &vm = h.make();
    h.feed->queueList(loaded({ipo(1, u"Acme Foods"_s), ipo(2, u"Beta Steel"_s)})); // no listing days
    ViewHarness view(IpoModule::prepare);
    ASSERT_TRUE(view.load(tabUrl, {{u"model"_s, QVariant::fromValue(&vm)}}));
    ASSERT_TRUE(h.finish(vm.loadTask()));
    view.click(view.find<QQuickItem>(u"listingMenuButton"_s));
    ASSERT_TRUE(ViewHarness::waitUntil([&] {
        QObject *menu = view.findObject(u"listingMenu"_s);
        return menu && menu->property("opened").toBool();
    }));
    QStringList entries;
    for (QQuickItem *entry : view.visibleItems(u"listingMenuItem"_s))
        entries << entry->property("text").toString();
    EXPECT_EQ(entries, QStringList{u"All dates"_s});
    EXPECT_TRUE(view.visibleItems(u"listingMenuDivider"_s).isEmpty());
    view.key(Qt::Key_Escape);
}

// 48 listing days at the smallest window: the menu stays inside the window,
// scrolls, and Up, Down, Return and Escape work in it.
TEST_P(IPOTab, LongListingDayMenu)
{
    IPOViewModelHarness h;
    IPOViewModel &vm = h.make();
    QList<IPOSummary> rows;
    for (int day = 0; day < 48; ++day) {
        IPOSummary row = ipo(day + 1, u"Company %1"_s.arg(day + 1));
        row.listingDate = h.now().adding(double(day) * 86400);
        rows << row;
    }
    h.feed->queueList(loaded(rows));
    ViewHarness view(IpoModule::prepare, QSize(960, 720));
    ASSERT_TRUE(view.load(tabUrl, {{u"model"_s, QVariant::fromValue(&vm)}}));
    ASSERT_TRUE(h.finish(vm.loadTask()));
    ASSERT_EQ(vm.listingDayOptions().size(), 48);

    view.click(view.find<QQuickItem>(u"listingMenuButton"_s));
    auto *menu = view.find<QQuickItem>(u"listingMenuFlickable"_s);
    ASSERT_TRUE(LoopbackServer::waitUntil(
        [&] { return menu && ViewHarness::isShown(menu) && menu->property("contentHeight").toDouble() > 720; }));
    const QRectF box = menu->mapRectToScene(QRectF(0, 0, menu->width(), menu->height()));
    EXPECT_GE(box.top(), 0);
    EXPECT_LE(box.bottom(), 720);
    EXPECT_GT(menu->property("contentHeight").toDouble(), menu->height()) << "the days scroll";

    // Down to the last day: the menu scrolls to keep it in view; Return chooses it.
    for (int i = 0; i < 49; ++i)
        view.key(Qt::Key_Down);
    EXPECT_GT(menu->property("contentY").toDouble(), 0);
    view.key(Qt::Key_Up);
    view.key(Qt::Key_Return);
    EXPECT_EQ(vm.listingFilterID(), vm.listingDayOptions().at(46).id);
    ASSERT_TRUE(LoopbackServer::waitUntil([&] { return !ViewHarness::isShown(menu); })) << "the menu closed";

    // Escape closes it without a choice.
    view.click(view.find<QQuickItem>(u"listingMenuButton"_s));
    ASSERT_TRUE(LoopbackServer::waitUntil([&] { return ViewHarness::isShown(menu); }));
    view.key(Qt::Key_Down);
    view.key(Qt::Key_Escape);
    ASSERT_TRUE(LoopbackServer::waitUntil([&] { return !ViewHarness::isShown(menu); }));
    EXPECT_EQ(vm.listingFilterID(), vm.listingDayOptions().at(46).id);
}

TEST_P(IPOTab, BoardPicker)
{
    SitesTab tab;
    ASSERT_TRUE(tab.listLoaded());
    ASSERT_TRUE(ViewHarness::waitUntil([&] { return tab.view->visibleItems(u"boardSegment"_s).size() == 3; }));
    const QList<QQuickItem *> segments = tab.view->visibleItems(u"boardSegment"_s);
    ASSERT_EQ(segments.size(), 3);
    QQuickItem *selection = tab.item(u"boardSelection"_s);
    struct Case
    {
        int segment;
        QString board;
        QString subtitle;
    };
    const Case cases[] = {
        {1, u"SME"_s, u"SME · open & upcoming"_s},
        {2, u"All"_s, u"Mainboard & SME · open & upcoming"_s},
        {0, u"Mainboard"_s, u"Mainboard · open & upcoming"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.board.toStdString());
        tab.view->click(segments[c.segment]);
        EXPECT_EQ(tab.vm->boardFilterText(), c.board);
        EXPECT_EQ(tab.item(u"headerSubtitle"_s)->property("text").toString(), c.subtitle);
        // The selection slides under its segment; under reduce motion it
        // stands there at once.
        const auto underSegment = [&] {
            return std::abs(selection->mapToScene(QPointF()).x() - segments[c.segment]->mapToScene(QPointF()).x())
                   <= 0.5;
        };
        if (GetParam().reduceMotion) {
            EXPECT_TRUE(underSegment());
        } else {
            EXPECT_TRUE(ViewHarness::waitUntil(underSegment));
        }
        EXPECT_NEAR(selection->mapToScene(QPointF()).x(), segments[c.segment]->mapToScene(QPointF()).x(), 0.5);
        EXPECT_EQ(tab.item(u"openPill"_s)->property("value").toInt(), tab.vm->openCount());
    }
}

TEST_P(IPOTab, SearchFieldClearButtonAndCtrlF)
{
    SitesTab tab;
    ASSERT_TRUE(tab.listLoaded());
    ASSERT_TRUE(ViewHarness::waitUntil([&] { return tab.shows(u"ipoList"_s); }));
    QQuickItem *field = tab.item(u"searchField"_s);
    EXPECT_FALSE(tab.shows(u"clearSearch"_s));
    EXPECT_FALSE(field->hasActiveFocus());

    tab.view->key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(field->hasActiveFocus());
    // The border's colour moves with the snappy spring, always: it settles on the accent.
    const auto borderColor = [&] {
        return tab.item(u"searchBox"_s)->property("border").value<QObject *>()->property("color").value<QColor>();
    };
    EXPECT_TRUE(ViewHarness::waitUntil([&] { return borderColor() == AppTheme::accent.color(0.7); }));
    EXPECT_EQ(tab.item(u"searchBox"_s)->property("border").value<QObject *>()->property("color").value<QColor>(),
              AppTheme::accent.color(0.7));

    tab.view->type(u"m"_s);
    EXPECT_EQ(tab.vm->searchQuery(), u"m"_s);
    EXPECT_TRUE(tab.shows(u"clearSearch"_s)) << "shown from the first character";
    tab.view->click(tab.item(u"clearSearch"_s));
    EXPECT_EQ(tab.vm->searchQuery(), QString());
    EXPECT_EQ(field->property("text").toString(), QString());
    EXPECT_FALSE(tab.shows(u"clearSearch"_s));

    // A hidden tab has no handler: Ctrl+F leaves the focus where it is.
    tab.item(u"ipoList"_s)->forceActiveFocus();
    tab.view->root()->setVisible(false);
    EXPECT_TRUE(ViewHarness::waitUntil([&] { return tab.view->findAll(u"searchShortcut"_s).isEmpty(); }));
    tab.view->key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_FALSE(field->hasActiveFocus());
}

// The page's moment is the test's to end: its timer is held back and fired
// by hand, once before the cards are all made and once after.
TEST_P(IPOTab, LaunchAnchorScrollsAfterAMoment)
{
    struct Case
    {
        const char *anchor;
        qint64 id;
        QString card; // the card at the top afterwards; empty for no scroll
        bool early;   // the moment ends before every card is made
    };
    const Case cases[] = {
        {"peers", IPOFixtureSites::mainboardID, u"peersCard"_s, false},
        {"peers", IPOFixtureSites::mainboardID, u"peersCard"_s, true},
        {"allotment", IPOFixtureSites::mainboardID, u"allotmentCard"_s, false}, // clamped at the end
        {"allotment", IPOFixtureSites::mainboardID, u"allotmentCard"_s, true},
        {"header", IPOFixtureSites::mainboardID, QString(), false},
        {"peers", IPOFixtureSites::smeID, QString(), false}, // no peer table on that page
        {"nowhere", IPOFixtureSites::mainboardID, QString(), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.anchor) + " " + std::to_string(c.id) + (c.early ? " early" : " late"));
        SitesTab tab({}, QString::fromLatin1(c.anchor));
        auto *pane = tab.view->root()->property("detailPane").value<QObject *>();
        ASSERT_TRUE(pane);
        EXPECT_EQ(pane->property("anchorDelay").toInt(), 400);
        pane->setProperty("anchorDelay", std::numeric_limits<int>::max());
        ASSERT_TRUE(tab.listLoaded());
        const auto endTheMoment = [](QObject *timer) {
            timer->setProperty("running", false);
            QMetaObject::invokeMethod(timer, "triggered");
        };
        // The page makes one card more with each frame: the early moment
        // ends in the first frame that shows the page, however busy the
        // machine, long before the last card.
        bool endedEarly = false;
        bool settledWhenEnded = true;
        QQuickWindow *window = tab.view->root()->window();
        ASSERT_TRUE(window);
        const QMetaObject::Connection early = QObject::connect(window, &QQuickWindow::afterAnimating, window, [&] {
            QQuickItem *shown = c.early && !endedEarly ? tab.page() : nullptr;
            auto *timer = shown ? shown->findChild<QObject *>(u"anchorTimer"_s) : nullptr;
            if (!timer || !timer->property("running").toBool())
                return;
            endedEarly = true;
            settledWhenEnded = shown->property("settled").toBool();
            endTheMoment(timer);
        });
        ASSERT_TRUE(tab.open(c.id));
        QQuickItem *page = nullptr;
        ASSERT_TRUE(LoopbackServer::waitUntil([&] { return (page = tab.page()) != nullptr; }));
        auto *timer = page->findChild<QObject *>(u"anchorTimer"_s);
        ASSERT_TRUE(timer);
        auto *flick = itemUnder(page, u"detailFlickable"_s);

        if (c.early) {
            ASSERT_TRUE(LoopbackServer::waitUntil([&] { return endedEarly; }));
            EXPECT_FALSE(settledWhenEnded);
        } else {
            EXPECT_TRUE(timer->property("running").toBool());
        }
        QObject::disconnect(early);
        ASSERT_TRUE(LoopbackServer::waitUntil([&] { return page->property("settled").toBool(); }));
        if (!c.early) {
            EXPECT_EQ(flick->property("contentY").toDouble(), 0) << "nothing moves before the moment ends";
            endTheMoment(timer);
        }
        const double y = flick->property("contentY").toDouble();
        if (c.card.isEmpty()) {
            EXPECT_EQ(y, 0);
            continue;
        }
        auto *card = itemUnder(page, c.card);
        const double top = card->mapToItem(flick->property("contentItem").value<QQuickItem *>(), QPointF()).y();
        const double end = flick->property("contentHeight").toDouble() - flick->height();
        EXPECT_NEAR(y, std::min(top, end), 0.5);
        EXPECT_GT(y, 0);
    }
}

TEST_P(IPOTab, CardsOfTheRecordedPages)
{
    const QStringList cards{u"headerCard"_s,     u"datesCard"_s,    u"issueCard"_s,    u"historyCard"_s,
                            u"financialsCard"_s, u"ratiosCard"_s,   u"lotCard"_s,      u"subscriptionCard"_s,
                            u"peersCard"_s,      u"proceedsCard"_s, u"allotmentCard"_s};
    struct Case
    {
        qint64 id;
        QStringList shown;
    };
    const Case cases[] = {
        {IPOFixtureSites::mainboardID, cards},
        {IPOFixtureSites::smeID,
         {u"headerCard"_s, u"datesCard"_s, u"issueCard"_s, u"historyCard"_s, u"financialsCard"_s, u"ratiosCard"_s,
          u"lotCard"_s, u"subscriptionCard"_s, u"proceedsCard"_s, u"allotmentCard"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        SitesTab tab;
        tab.view->window()->resize(1100, 8000); // the whole page on screen
        ASSERT_TRUE(tab.listLoaded());
        ASSERT_TRUE(tab.open(c.id));
        ASSERT_TRUE(tab.wholePage());
        EXPECT_EQ(shownInOrder(*tab.view, cards), c.shown);
        // Every text of the page is plain text.
        for (QObject *text : itemsUnder(tab.page(), u"tableCellText"_s) + itemsUnder(tab.page(), u"metricValue"_s)) {
            const QVariant format = text->property("textFormat");
            if (format.isValid() && text->metaObject()->indexOfProperty("text") >= 0) {
                EXPECT_EQ(format.toInt(), 0) << text->metaObject()->className();
            }
        }
    }
}

// The smallest window the tab allows, 960 × 720, with the list at its
// widest (480): every table cell keeps its least width, every figure stands
// on one line, and nothing leaves its card.
TEST_F(IPOTabMotion, CardsHoldAtTheSmallestWindow)
{
    for (const bool reduce : {false, true}) {
        for (const qint64 id : {IPOFixtureSites::mainboardID, IPOFixtureSites::smeID}) {
            SCOPED_TRACE(std::string(reduce ? "reduce motion " : "motion ") + std::to_string(id));
            Motion::shared().setReduceMotion(reduce);
            SitesTab tab;
            tab.view->window()->resize(960, 720);
            QQuickItem *listPane = tab.item(u"listPane"_s);
            QQmlExpression widest(qmlContext(listPane), listPane, u"Basic.SplitView.preferredWidth = 480"_s);
            widest.evaluate();
            ASSERT_FALSE(widest.hasError()) << widest.error().toString().toStdString();
            ASSERT_TRUE(LoopbackServer::waitUntil([&] { return listPane->width() == 480; }));
            ASSERT_TRUE(tab.listLoaded());
            ASSERT_TRUE(tab.open(id));
            QQuickItem *page = tab.wholePage();
            ASSERT_TRUE(page);
            const QList<QQuickItem *> cells = itemsUnder(page, u"tableCellText"_s);
            ASSERT_GT(cells.size(), 20);
            for (QQuickItem *text : cells) {
                if (!ViewHarness::isShown(text) || text->property("text").toString().isEmpty())
                    continue;
                const std::string what = text->property("text").toString().toStdString();
                EXPECT_GE(text->width(), 0) << what;
                const QVariant least = text->property("minimumWidth");
                if (least.isValid()) {
                    EXPECT_GE(text->width(), least.toDouble() - 0.5) << what;
                } else {
                    EXPECT_EQ(text->property("lineCount").toInt(), 1) << what;
                    EXPECT_LE(text->property("contentWidth").toDouble(), text->width() + 0.5) << what;
                }
                QQuickItem *card = text;
                while (card && !card->objectName().endsWith(u"Card"_s))
                    card = card->parentItem();
                ASSERT_TRUE(card) << what;
                const QRectF box = text->mapRectToItem(card, QRectF(0, 0, text->width(), text->height()));
                EXPECT_GE(box.left(), 0) << what;
                EXPECT_LE(box.right(), card->width() + 0.5) << what << " in " << card->objectName().toStdString();
            }
            // The first cell of a line ends before its first figure begins.
            for (QQuickItem *line : itemsUnder(page, u"tableRow"_s)) {
                const QList<QQuickItem *> texts = itemsUnder(line, u"tableCellText"_s);
                if (texts.size() < 2 || !ViewHarness::isShown(line))
                    continue;
                const double leadEnd = texts[0]->mapRectToItem(line, QRectF(0, 0, texts[0]->width(), 1)).right();
                const double firstFigure = texts[1]->mapToItem(line, QPointF()).x();
                EXPECT_LE(leadEnd, firstFigure) << texts[0]->property("text").toString().toStdString();
            }
            // Ratio tiles keep equal columns; document chips stay inside their card.
            const QList<QQuickItem *> tiles = itemsUnder(page, u"ratioTile"_s);
            for (QQuickItem *tile : tiles)
                EXPECT_NEAR(tile->width(), tiles.first()->width(), 0.5);
            QQuickItem *allotment = itemUnder(page, u"allotmentCard"_s);
            for (QQuickItem *chip : itemsUnder(page, u"documentLink"_s))
                EXPECT_LE(chip->mapRectToItem(allotment, QRectF(0, 0, chip->width(), 1)).right(), allotment->width());
        }
    }
}

namespace {

// Records the addresses the desktop would have opened, by scheme.
class RecordingOpener : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url)
    {
        opened << url;
    }
};

} // namespace

TEST_P(IPOTab, LinksOpenOnlyAsWebAddresses)
{
    RecordingOpener opener;
    for (const QString &scheme : {u"https"_s, u"http"_s, u"file"_s, u"smb"_s})
        QDesktopServices::setUrlHandler(scheme, &opener, "open");

    IPOViewModelHarness h;
    IPOViewModel &vm = h.make();
    h.feed->queueList(loaded({ipo(1, u"Acme Foods"_s)}));
    IPODetail detail = ipoDetail(1, u"Acme Foods"_s);
    detail.allotmentURL = WebURL::from(u"https://registrar.example/status"_s);
    detail.links = QList<IPOLink>{{u"Secrets"_s, *WebURL::from(u"file:///etc/passwd"_s)},
                                  {u"Share"_s, *WebURL::from(u"smb://server/share"_s)},
                                  {u"RHP"_s, *WebURL::from(u"https://acme.example/rhp.pdf"_s)}};
    h.saveDetail(detail, h.now());
    {
        ViewHarness view(IpoModule::prepare);
        ASSERT_TRUE(view.load(tabUrl, {{u"model"_s, QVariant::fromValue(&vm)}}));
        ASSERT_TRUE(h.finish(vm.loadTask()));
        vm.selectIPO(1);
        ASSERT_TRUE(h.finish(vm.detailTask()));
        ASSERT_TRUE(wholePageIn(view));
        const QList<QQuickItem *> chips = view.visibleItems(u"documentLink"_s);
        ASSERT_EQ(chips.size(), 1) << "no chip for the file or share address";
        auto *flick = view.find<QQuickItem>(u"detailFlickable"_s);
        flick->setProperty("contentY", flick->property("contentHeight").toDouble() - flick->height());
        const auto inWindow = [&](const QQuickItem *item) {
            const QPoint centre = ViewHarness::centreOf(item);
            return centre.y() > 0 && centre.y() < view.window()->height();
        };
        ASSERT_TRUE(ViewHarness::waitUntil(
            [&] { return inWindow(chips[0]) && inWindow(view.find<QQuickItem>(u"allotmentLink"_s)); }));
        view.click(chips[0]);
        view.click(view.find<QQuickItem>(u"allotmentLink"_s));
    }
    EXPECT_EQ(opener.opened,
              (QList<QUrl>{QUrl(u"https://acme.example/rhp.pdf"_s), QUrl(u"https://registrar.example/status"_s)}));
    for (const QString &scheme : {u"https"_s, u"http"_s, u"file"_s, u"smb"_s})
        QDesktopServices::unsetUrlHandler(scheme);
}

TEST_F(IPOTabMotion, SubscriptionBarsFillWhenFirstInView)
{
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduce motion" : "motion");
        Motion::shared().setReduceMotion(reduce);
        SitesTab tab;
        ASSERT_TRUE(tab.listLoaded());
        ASSERT_TRUE(tab.open(IPOFixtureSites::mainboardID));
        QQuickItem *page = tab.wholePage();
        ASSERT_TRUE(page);
        const QList<QQuickItem *> tiles = itemsUnder(page, u"subTile"_s);
        ASSERT_EQ(tiles.size(), 6);
        for (QQuickItem *tile : tiles)
            EXPECT_FALSE(tile->property("filled").toBool()) << "below the fold: not yet";

        auto *flick = itemUnder(page, u"detailFlickable"_s);
        auto *card = itemUnder(page, u"subscriptionCard"_s);
        flick->setProperty("contentY",
                           card->mapToItem(flick->property("contentItem").value<QQuickItem *>(), QPointF()).y());
        auto *total = tiles.last();
        EXPECT_TRUE(ViewHarness::waitUntil([&] { return total->property("filled").toBool(); }));
        auto *bar = itemUnder(total, u"subBar"_s);
        const double length = bar->parentItem()->width() * total->property("figures").value<IPOSubTile>().fraction;
        ASSERT_GT(length, 10);
        if (reduce) {
            EXPECT_NEAR(bar->width(), length, 0.5) << "at its length at once";
        } else {
            EXPECT_LT(bar->width(), length - 1) << "growing";
            EXPECT_TRUE(ViewHarness::waitUntil([&] { return std::abs(bar->width() - length) < 0.5; }));
            EXPECT_NEAR(bar->width(), length, 0.5);
        }
    }
}

TEST_F(IPOTabMotion, NewFiguresDoNotReplayTheBars)
{
    Motion::shared().setReduceMotion(false);
    IPOViewModelHarness h;
    IPOViewModel &vm = h.make();
    IPOSummary row = ipo(1, u"Acme Foods"_s);
    row.subscription = IPOSubscription{.qib = 4.0, .retail = 2.0, .total = 3.0};
    h.feed->queueList(loaded({row}));
    h.saveDetail(ipoDetail(1, u"Acme Foods"_s), h.now());
    ViewHarness view(IpoModule::prepare, QSize(1100, 2000)); // the whole page in view
    ASSERT_TRUE(view.load(tabUrl, {{u"model"_s, QVariant::fromValue(&vm)}}));
    ASSERT_TRUE(h.finish(vm.loadTask()));
    vm.selectIPO(1);
    ASSERT_TRUE(h.finish(vm.detailTask()));
    QQuickItem *page = wholePageIn(view);
    ASSERT_TRUE(page);
    QQuickItem *qib = itemsUnder(page, u"subTile"_s).value(0);
    ASSERT_TRUE(ViewHarness::waitUntil([&] { return qib->property("filled").toBool(); }));
    QQuickItem *bar = itemUnder(qib, u"subBar"_s);
    const auto fraction = [&] { return qib->property("figures").value<IPOSubTile>().fraction; };
    const double grown = bar->parentItem()->width() * fraction();
    ASSERT_TRUE(ViewHarness::waitUntil([&] { return std::abs(bar->width() - grown) < 0.5; })) << "the bars have grown";
    const double before = bar->width();
    const double fractionBefore = fraction();

    // A reload halves QIB against the others: the same tile, its bar set at
    // once to its new length, not grown again from nothing.
    h.clock->advance(600);
    row.subscription->qib = 1.5;
    h.feed->queueList(loaded({row}));
    ASSERT_TRUE(h.finish(vm.start(true)));
    // As soon as the tile holds the new figures its bar stands at the new length.
    ASSERT_TRUE(ViewHarness::waitUntil([&] { return fraction() != fractionBefore; }));
    EXPECT_EQ(itemsUnder(page, u"subTile"_s).value(0), qib);
    EXPECT_NEAR(bar->width(), before / 2, 1);
}

TEST_F(IPOTabMotion, PageFadesInUnlessMotionIsReduced)
{
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduce motion" : "motion");
        Motion::shared().setReduceMotion(reduce);
        SitesTab tab;
        ASSERT_TRUE(tab.listLoaded());
        // The page and the layer that holds it, as they are the moment the
        // pane has made them, before any frame: whether they start
        // transparent is up to the motion setting alone, however slow the
        // machine is to draw the frames that follow (a frame's animation time
        // follows the wall clock once frames come late).
        auto *pane = tab.view->root()->property("detailPane").value<QObject *>();
        ASSERT_TRUE(pane);
        auto *presenter = qobject_cast<IPODetailPresenter *>(pane->property("presenter").value<QObject *>());
        ASSERT_TRUE(presenter);
        std::optional<qreal> pageAtFirst;
        std::optional<qreal> layerAtFirst;
        // Connected after the pane's own handler, so it runs once the pane
        // has made the new layer.
        QObject::connect(presenter, &IPODetailPresenter::phaseChanged, tab.view->window(), [&] {
            auto *layer = pane->property("current").value<QQuickItem *>();
            auto *made = layer ? layer->findChild<QQuickItem *>(u"detailPage"_s) : nullptr;
            if (made && !pageAtFirst) {
                pageAtFirst = made->opacity();
                layerAtFirst = layer->opacity();
            }
        });
        ASSERT_TRUE(tab.open(IPOFixtureSites::mainboardID));
        QQuickItem *page = nullptr;
        ASSERT_TRUE(LoopbackServer::waitUntil([&] { return (page = tab.page()) != nullptr; }));
        ASSERT_TRUE(pageAtFirst && layerAtFirst);
        auto *fill = itemUnder(page, u"timelineFill"_s);
        if (reduce) {
            EXPECT_EQ(*pageAtFirst, 1);
            EXPECT_EQ(*layerAtFirst, 1);
            EXPECT_EQ(page->opacity(), 1);
            EXPECT_GT(fill->width(), 0) << "the timeline is drawn at its length";
        } else {
            EXPECT_EQ(*pageAtFirst, 0);
            EXPECT_EQ(*layerAtFirst, 0);
            // It comes in over the following frames.
            EXPECT_TRUE(ViewHarness::waitUntil([&] { return page->opacity() == 1; }));
            EXPECT_GT(fill->width(), 0);
        }
    }
}

TEST_P(IPOTab, BadgeMovesOnAfterIndianMidnight)
{
    SitesTab tab;
    ASSERT_TRUE(tab.listLoaded());
    ASSERT_TRUE(tab.open(IPOFixtureSites::mainboardID));
    ASSERT_TRUE(tab.wholePage());
    const auto badge = [&] {
        for (QQuickItem *item : tab.view->visibleItems(u"tableBadge"_s))
            return item->property("text").toString();
        return QString();
    };
    EXPECT_EQ(badge(), u"Today"_s);
    tab.clock->set(Calendar::india().date(2026, 12, 2)->adding(60));
    tab.vm->dayTimer()->check();
    EXPECT_TRUE(LoopbackServer::waitUntil([&] { return badge() == u"Latest"; })) << badge().toStdString();
    EXPECT_EQ(tab.view->find<QQuickItem>(u"listStamp"_s)->property("text").toString(), u"1 Dec, 11:00 am"_s);
}

INSTANTIATE_TEST_SUITE_P(Motion, IPOTab, ::testing::Values(MotionCase{"On", false}, MotionCase{"Reduced", true}),
                         [](const auto &info) { return std::string(info.param.name); });

#include "ipotab_viewtest.moc"
