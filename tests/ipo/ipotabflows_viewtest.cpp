// The IPOs tab used as a person uses it, one IPO after another, with motion
// on (the user's default) and with reduce motion: every page that leaves
// keeps what it was drawn with until it is gone, and the pane ends on the
// page, placeholder or view the view model asks for.

#include "ipo/feed/ipodetailparser.h"
#include "ipo/ipomodule.h"
#include "ipo/ipoviewmodel.h"
#include "ui/motion.h"

#include "support/iposites.h"
#include "support/ipoviewmodelharness.h"
#include "support/testdata.h"
#include "support/viewharness.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString tabUrl = u"qrc:/Orvane/Ipo/IPOTabView.qml"_s;
// Rounds of each flow: enough to leave a page while the one before still fades.
constexpr int rounds = 4;

// The names of a page's texts that stay still once the page is made (the
// premium and subscription figures may count up, so they are left out).
const QStringList stillTexts{u"detailName"_s, u"tableCellText"_s, u"metricLabel"_s, u"metricValue"_s,
                             u"timelineDate"_s};
// Repeated parts whose number follows the page's data.
const QStringList countedParts{u"tableRow"_s,   u"issueTile"_s,  u"ratioTile"_s,   u"subTile"_s,
                               u"growthPill"_s, u"headerChip"_s, u"documentLink"_s};

void collect(QQuickItem *item, QStringList &texts, QHash<QString, int> &counts)
{
    for (QQuickItem *child : item->childItems()) {
        const QString name = child->objectName();
        if (stillTexts.contains(name))
            texts << name + u'=' + child->property("text").toString();
        if (countedParts.contains(name))
            ++counts[name];
        collect(child, texts, counts);
    }
}

// What a page shows: its still texts in tree order and its repeated parts.
QStringList drawnOn(QQuickItem *page)
{
    QStringList texts;
    QHash<QString, int> counts;
    collect(page, texts, counts);
    for (const QString &name : countedParts)
        texts << name + u'#' + QString::number(counts.value(name));
    return texts;
}

// Four IPOs on two boards, each with a whole recorded page saved a moment
// ago: every selection brings its page from the cache, with all its cards.
struct PagesTab
{
    struct Row
    {
        qint64 id;
        QString name;
        IPOBoard board;
    };
    static inline const QList<Row> rows{{1, u"Acme Foods Ltd."_s, IPOBoard::mainboard},
                                        {2, u"Beta Steel Ltd."_s, IPOBoard::mainboard},
                                        {3, u"Delta Wires Ltd."_s, IPOBoard::mainboard},
                                        {4, u"Cobalt Tech Ltd."_s, IPOBoard::sme}};

    PagesTab()
        : h(IPOFixtureSites::now())
    {
        vm = &h.make();
        QList<IPOSummary> items;
        for (const Row &row : rows) {
            items << ipo(row.id, row.name, row.board);
            const char *file = row.board == IPOBoard::sme ? "detail_2978_sme.json" : "detail_3136_mainboard.json";
            IPODetail detail = IPOParser::parseDetail(TestData::fixture(file), {}, std::nullopt, h.now());
            detail.id = row.id;
            detail.name = row.name;
            h.saveDetail(detail, h.now());
        }
        h.feed->queueList(loaded(items));
        view = std::make_unique<ViewHarness>(IpoModule::prepare);
        ready = view->load(tabUrl, {{u"model"_s, QVariant::fromValue(vm)}}) && h.finish(vm->loadTask());
    }
    ~PagesTab()
    {
        view.reset();
        for (int call = 0; call < h.feed->detailCalls(); ++call)
            h.feed->failDetailIfOpen(call, offlineError());
        h.finish(vm->detailTask());
    }

    static QString nameOf(qint64 id)
    {
        for (const Row &row : rows)
            if (row.id == id)
                return row.name;
        return QString();
    }

    QQuickItem *row(qint64 id) const
    {
        auto *list = view->find<QQuickItem>(u"ipoList"_s);
        const int count = list->property("count").toInt();
        for (int i = 0; i < count; ++i) {
            QQuickItem *row = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, i));
            if (row && row->property("ipoId").toLongLong() == id)
                return row;
        }
        return nullptr;
    }
    // The row once the list has laid it out.
    QQuickItem *shownRow(qint64 id) const
    {
        QQuickItem *found = nullptr;
        LoopbackServer::waitUntil([&] { return (found = row(id)) != nullptr; });
        return found;
    }
    void click(qint64 id)
    {
        QQuickItem *item = shownRow(id);
        ASSERT_TRUE(item) << "no row for " << id;
        view->click(item);
    }
    void board(int segment)
    {
        view->click(view->visibleItems(u"boardSegment"_s).value(segment));
    }

    // The layers of the detail pane, live and leaving.
    QList<QQuickItem *> layers() const
    {
        QList<QQuickItem *> found;
        for (QObject *object : view->findAll(u"detailPaneLayer"_s))
            if (auto *layer = qobject_cast<QQuickItem *>(object); layer && layer->parentItem())
                found << layer;
        return found;
    }
    static QQuickItem *pageIn(QQuickItem *layer)
    {
        for (QQuickItem *child : layer->childItems())
            if (child->objectName() == u"detailPage")
                return child;
        return nullptr;
    }
    QQuickItem *livePage() const
    {
        for (QQuickItem *layer : layers())
            if (layer->isEnabled())
                return pageIn(layer);
        return nullptr;
    }

    // Remembers what the shown page draws, before an act that may send it away.
    void notePages()
    {
        for (QQuickItem *layer : layers())
            if (QQuickItem *page = pageIn(layer); page && (!drawn.contains(page) || !drawn.value(page).page))
                drawn.insert(page, {QPointer<QQuickItem>(page), drawnOn(page)});
    }
    // Every page on its way out still draws what it drew before.
    void checkOutgoing()
    {
        for (QQuickItem *layer : layers()) {
            QQuickItem *page = pageIn(layer);
            if (!page || layer->isEnabled() || !drawn.contains(page) || !drawn.value(page).page)
                continue;
            const QStringList now = drawnOn(page);
            if (now != drawn.value(page).texts && changedWhileLeaving.isEmpty())
                changedWhileLeaving =
                    u"was:\n  "_s + drawn.value(page).texts.join(u"\n  "_s) + u"\nnow:\n  "_s + now.join(u"\n  "_s);
        }
    }

    // Waits, checking the leaving pages all the while, until the pane shows
    // one layer alone: the page of `id` with all its cards made, or the
    // placeholder for 0.
    bool settlesOn(qint64 id)
    {
        const bool settled = LoopbackServer::waitUntil([&] {
            // A layer that has gone asks to be deleted; the program's own
            // loop does that on its next turn, the test's loops do it here.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            checkOutgoing();
            const QList<QQuickItem *> all = layers();
            if (all.size() != 1 || !all[0]->isEnabled() || all[0]->opacity() != 1)
                return false;
            if (id == 0)
                return !view->visibleItems(u"detailPlaceholder"_s).isEmpty();
            QQuickItem *page = pageIn(all[0]);
            return page && page->property("complete").toBool() && page->opacity() == 1 && vm->detailTask().isFinished()
                   && view->find<QQuickItem>(u"detailName"_s)->property("text").toString() == nameOf(id);
        });
        checkOutgoing();
        notePages();
        return settled;
    }

    // What the pane holds now, for a failure message.
    std::string paneState() const
    {
        QStringList out;
        for (QQuickItem *layer : layers()) {
            QQuickItem *page = pageIn(layer);
            out << u"layer %1 enabled %2 opacity %3"_s.arg(layer->property("phase").toString())
                       .arg(layer->isEnabled())
                       .arg(layer->opacity());
            if (page)
                out << u"  page complete %1 opacity %2"_s.arg(page->property("complete").toBool()).arg(page->opacity());
        }
        out << u"selected %1, detail task finished %2"_s.arg(vm->selectedID().value_or(0))
                   .arg(vm->detailTask().isFinished());
        return out.join(u'\n').toStdString();
    }

    // An act that sends the shown page away: the page, looked at right
    // after the act and on every turn of the loop until it is gone.
    void act(const std::function<void()> &what)
    {
        notePages();
        what();
        checkOutgoing();
    }

    struct Drawn
    {
        QPointer<QQuickItem> page;
        QStringList texts;
    };

    IPOViewModelHarness h;
    IPOViewModel *vm = nullptr;
    std::unique_ptr<ViewHarness> view;
    bool ready = false;
    QHash<QQuickItem *, Drawn> drawn;
    QString changedWhileLeaving;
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

class IPOTabFlows : public ::testing::TestWithParam<MotionCase>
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

#define EXPECT_SETTLES(tab, id)                                                                                        \
    do {                                                                                                               \
        ASSERT_TRUE((tab).settlesOn(id)) << "the pane never settled on " << (id) << "\n" << (tab).paneState();         \
        ASSERT_TRUE((tab).changedWhileLeaving.isEmpty()) << (tab).changedWhileLeaving.toStdString();                   \
    } while (false)

} // namespace

TEST_P(IPOTabFlows, ClickOneIPOAfterAnother)
{
    PagesTab tab;
    ASSERT_TRUE(tab.ready);
    tab.act([&] { tab.click(1); });
    EXPECT_SETTLES(tab, 1);
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        const qint64 next = round % 2 == 0 ? 2 : 1;
        tab.act([&] { tab.click(next); });
        EXPECT_EQ(tab.vm->selectedID(), next);
        EXPECT_SETTLES(tab, next);
    }
}

TEST_P(IPOTabFlows, DownAndUpThroughTheList)
{
    PagesTab tab;
    ASSERT_TRUE(tab.ready);
    const QList<qint64> ids = idsOf(tab.vm->filteredItems());
    ASSERT_EQ(ids.size(), 3);
    tab.act([&] { tab.click(ids[0]); });
    EXPECT_SETTLES(tab, ids[0]);
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        tab.act([&] { tab.view->key(Qt::Key_Down); });
        EXPECT_SETTLES(tab, ids[1]);
        tab.act([&] { tab.view->key(Qt::Key_Down); });
        EXPECT_SETTLES(tab, ids[2]);
        tab.act([&] { tab.view->key(Qt::Key_Up); });
        tab.act([&] { tab.view->key(Qt::Key_Up); }); // the next step while the page before fades
        EXPECT_SETTLES(tab, ids[0]);
    }
}

TEST_P(IPOTabFlows, ReclickThenEscape)
{
    PagesTab tab;
    ASSERT_TRUE(tab.ready);
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        tab.act([&] { tab.click(1); });
        EXPECT_SETTLES(tab, 1);
        tab.act([&] { tab.click(1); });
        EXPECT_FALSE(tab.vm->isLoadingDetail()) << "a click on the selected row selects nothing new";
        EXPECT_EQ(tab.h.feed->detailCalls(), 0);
        tab.act([&] { tab.view->key(Qt::Key_Escape); });
        EXPECT_EQ(tab.vm->selectedID(), std::nullopt);
        EXPECT_SETTLES(tab, 0);
    }
}

TEST_P(IPOTabFlows, SwitchBoardWithAPageShown)
{
    PagesTab tab;
    ASSERT_TRUE(tab.ready);
    tab.act([&] { tab.click(1); });
    EXPECT_SETTLES(tab, 1);
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        tab.act([&] { tab.board(1); }); // SME: the page stays
        EXPECT_SETTLES(tab, round % 2 == 0 ? 1 : 2);
        tab.act([&] { tab.click(4); });
        EXPECT_SETTLES(tab, 4);
        tab.act([&] { tab.board(0); }); // Mainboard
        EXPECT_SETTLES(tab, 4);
        const qint64 next = round % 2 == 0 ? 2 : 1;
        tab.act([&] { tab.click(next); });
        EXPECT_SETTLES(tab, next);
    }
}

TEST_P(IPOTabFlows, FilterTheSelectedIPOOutAndBack)
{
    PagesTab tab;
    ASSERT_TRUE(tab.ready);
    tab.act([&] { tab.click(2); });
    EXPECT_SETTLES(tab, 2);
    QQuickItem *page = tab.livePage();
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        tab.act([&] { tab.vm->setSearchQuery(u"acme"_s); });
        ASSERT_TRUE(tab.h.finish(tab.vm->searchTask()));
        EXPECT_EQ(idsOf(tab.vm->filteredItems()), QList<qint64>{1});
        EXPECT_SETTLES(tab, 2);
        tab.act([&] { tab.vm->setSearchQuery(QString()); });
        ASSERT_TRUE(tab.h.finish(tab.vm->searchTask()));
        ASSERT_TRUE(tab.shownRow(2));
        EXPECT_TRUE(tab.shownRow(2)->property("selected").toBool());
        EXPECT_SETTLES(tab, 2);
        EXPECT_EQ(tab.livePage(), page) << "filtering leaves the page where it is";
    }
}

TEST_P(IPOTabFlows, ClearTheSelection)
{
    PagesTab tab;
    ASSERT_TRUE(tab.ready);
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        const qint64 id = round % 2 == 0 ? 1 : 3;
        tab.act([&] { tab.click(id); });
        EXPECT_SETTLES(tab, id);
        tab.act([&] { tab.vm->clearSelection(); });
        EXPECT_SETTLES(tab, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Motion, IPOTabFlows, ::testing::Values(MotionCase{"On", false}, MotionCase{"Reduced", true}),
                         [](const auto &info) { return std::string(info.param.name); });
