// Renders the window's main states to PNG files for a person to look at:
//     scripts/screens            → build/screens/*.png
// Each state runs the real QML on real view models over the loopback
// exchange, as the view tests do.
#include "foundation/calendar.h"
#include "ipo/ipoviewmodel.h"
#include "results/calendarviewmodel.h"
#include "shell/appcontroller.h"
#include "shell/headertext.h"
#include "shell/shellmodule.h"
#include "support/appworld.h"
#include "support/iposites.h"
#include "support/ipoviewmodelharness.h"
#include "support/scriptedipofeed.h"
#include "support/testdata.h"
#include "support/viewharness.h"
#include "ui/motion.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

#include <cstdio>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Set once by main before the first picture; shoot() only reads it.
QString outputFolder;
// Adds up views that did not load, pictures that could not be written and every QML warning.
// Nothing stops at the first one: the run goes on, and main turns a count above zero into exit
// status 1.
int failures = 0;

// One state: a world set up by `prepare`, the main view on it, `act` run,
// and the window saved as <name>.png.
void shoot(const QString &name, const std::function<void(AppWorld &)> &prepare, bool opensResults,
           const std::function<void(AppWorld &, ViewHarness &)> &act, QRect crop = {},
           Date now = AppWorld::defaultNow(), int settleMs = 400, QSize size = QSize(1100, 800))
{
    // The world is declared before the view, so the view is destroyed first and its QML does not
    // outlive the controller it is bound to. Each picture has its own world, and no state carries
    // over to the next.
    AppWorld world(now);
    // Must come before the controller is made: prepare sets the companies, the reply statuses and
    // the IPO source that the controller starts from.
    prepare(world);
    AppController &app = world.makeController(opensResults);
    ViewHarness view(ShellModule::prepare, size);
    // The view counts as loaded only when its tab page is there too, since act looks for items
    // inside that page.
    if (!view.load(QString::fromLatin1(ShellModule::mainViewUrl), {{u"controller"_s, QVariant::fromValue(&app)}})
        || !view.waitForLoader(u"tabPage"_s)) {
        std::fprintf(stderr, "%s: the view did not load\n", qPrintable(name));
        ++failures;
    }
    act(world, view);
    // Lets the window run on after act, so that bindings, layout and late replies reach the
    // picture. The motion states pass 200 here to catch a page on its way.
    ViewHarness::wait(settleMs);
    const QString path = QDir(outputFolder).filePath(name + u".png"_s);
    QImage image = view.grab();
    // A null rectangle keeps the whole window; the header states pass 1100 × 120 to keep the top
    // strip alone.
    if (!crop.isNull())
        image = image.copy(crop);
    if (!image.save(path)) {
        std::fprintf(stderr, "%s: could not write %s\n", qPrintable(name), qPrintable(path));
        ++failures;
    }
    for (const QString &warning : view.warnings())
        std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(warning));
    // Each warning counts as one failure, so a picture that was written can still make the run
    // fail.
    failures += int(view.warnings().size());
    view.clearWarnings();
    std::printf("%s\n", qPrintable(path));
}

// The common data of the Results pictures: 160 plain companies, 13 that match "zenith" and one
// with a name too long for a single line.
void companies(AppWorld &world)
{
    world.addCompanies(160);
    // Thirteen companies that one search finds.
    const Calendar &india = Calendar::india();
    const Date today = india.startOfDay(world.clock->now());
    // Gives ZENA to ZENM. For i = 2 that is ZENC, "Zenith Holdings 3", four days ahead with a cap
    // of 4.5e11. The remainder wraps after nine days, so i = 9 shares a day with i = 0. The
    // day-sheet pictures search for ZENC by its symbol.
    for (int i = 0; i < 13; ++i)
        world.addCompany(u"ZEN"_s + QChar(u'A' + i), u"Zenith Holdings "_s + QString::number(i + 1),
                         india.addingDays(today, 2 + i % 9), 1.5e11 * (i + 1));
    world.addCompany(u"VERYLONG"_s, u"A Company With A Remarkably Long Registered Name That Needs Two Lines Limited"_s,
                     india.addingDays(today, 6), 4.2e6);
}

// Takes the harness without using it, so that it can be handed to shoot() directly as the act.
void calendarLoaded(AppWorld &world, ViewHarness &)
{
    world.loadCalendar();
}

// Loads first, because the matches come from the loaded calendar, then types into the real field,
// which must hold the focus to receive the keys. The wait gives the matches time to appear before
// a caller sends Return.
void search(AppWorld &world, ViewHarness &view, const QString &text)
{
    world.loadCalendar();
    view.find(u"searchField"_s)->forceActiveFocus();
    view.type(text);
    ViewHarness::wait(300);
}

// Companies that make the quarter header show `declared` of the total.
void quarterFigures(AppWorld &world, int past, int future, bool withMainboard)
{
    // Past companies go on the 30 days before today and future ones on the 30 days after, none on
    // today itself. The remainder wraps: i = 0 and i = 30 both land on yesterday. They have no
    // market cap.
    const Calendar &india = Calendar::india();
    const Date today = india.startOfDay(world.clock->now());
    for (int i = 0; i < past; ++i)
        world.addCompany(u"FILL"_s + QString::number(i), u"Filler "_s + QString::number(i),
                         india.addingDays(today, -1 - i % 30), std::nullopt);
    for (int i = 0; i < future; ++i)
        world.addCompany(u"NEXT"_s + QString::number(i), u"Upcoming "_s + QString::number(i),
                         india.addingDays(today, 1 + i % 30), std::nullopt);
    // Makes the equity list fail with 404, so the header has to do without a mainboard list. It
    // must be set before the load, as prepare is.
    if (!withMainboard)
        world.mainboardStatus = 404;
}

// ---- The IPOs tab, on the recorded replies of the IPO sites ----

// One IPO state: the sites as `prepare` sets them, the window on the IPOs
// tab, `act` run on the view model, the window saved.
void shootIPO(const QString &name, const std::function<void(IPOFixtureSites &)> &prepare,
              const std::function<void(IPOFixtureSites &, IPOViewModel &, ViewHarness &)> &act, int settleMs = 400,
              QSize size = QSize(1100, 800))
{
    // Lives through the whole shoot() call, which runs both lambdas before it returns; that is why
    // they can hold the sites by reference. The sites are prepared first, and the feed is then
    // made on the world's own clock.
    IPOFixtureSites sites;
    prepare(sites);
    // False opens the window on the IPOs tab. The time is that of the recorded replies, so their
    // dates keep the same distance from today at every run.
    shoot(
        name, [&](AppWorld &world) { world.ipoSource = sites.feed(world.clock); }, false,
        [&](AppWorld &world, ViewHarness &view) { act(sites, world.ipo(), view); }, QRect(), IPOFixtureSites::now(),
        settleMs, size);
}

// For states that need the sites just as recorded.
void noChange(IPOFixtureSites &) { }

// Loads the list and waits for it. The result is true only if the load finished and left at least
// one row, and the rows are not looked at before the load has ended.
bool listed(IPOViewModel &vm)
{
    return AppWorld::finish(vm.start(false)) && !vm.items().isEmpty();
}

// The selection comes first, because it is what starts the detail task; asking for the task
// earlier would give the wait nothing of this page.
void opened(IPOViewModel &vm, qint64 id)
{
    vm.selectIPO(id);
    AppWorld::finish(vm.detailTask());
}

// Waits until the detail page has made all its cards (one per frame).
void wholePage(ViewHarness &view)
{
    // Looks only at visible pages and ends as soon as one of them reports itself settled.
    LoopbackServer::waitUntil([&] {
        for (QQuickItem *page : view.visibleItems(u"detailPage"_s))
            if (page->property("settled").toBool())
                return true;
        return false;
    });
}

// The page scrolled to `share` of the way down.
void scrolled(ViewHarness &view, double share)
{
    // The cards add to the content height as they are made, so a position worked out earlier would
    // fall short of the share asked for.
    wholePage(view);
    auto *page = view.find<QQuickItem>(u"detailFlickable"_s);
    if (!page)
        return;
    // The range is what lies beyond the visible part: content of 3000 in a height of 800 leaves
    // 2200, and a share of 0.25 scrolls to 550. Content shorter than the pane gives a negative
    // range, which the max below turns into 0.
    const double range = page->property("contentHeight").toDouble() - page->height();
    page->setProperty("contentY", std::max(0.0, range * share));
}

// The list pane at its widest.
void widestList(ViewHarness &view)
{
    QQuickItem *pane = view.find<QQuickItem>(u"listPane"_s);
    if (!pane)
        return;
    // The preferred width is an attached property of SplitView, not one of the pane's own, so
    // setProperty with a plain name does not reach it. The expression runs in the pane's QML
    // context, where the name Basic is known.
    QQmlExpression widest(qmlContext(pane), pane, u"Basic.SplitView.preferredWidth = 480"_s);
    widest.evaluate();
    // The split view applies the new width at its next layout, so the wait is for the width
    // itself.
    LoopbackServer::waitUntil([&] { return pane->width() == 480; });
}

void ipoStates()
{
    // A window tall enough for every status of the list.
    shootIPO(
        u"ipo-list"_s, noChange,
        [](IPOFixtureSites &, IPOViewModel &vm, ViewHarness &view) {
            // List, then filter, then page: the filter at All shows both boards, and the detail
            // task starts once the rows are there.
            listed(vm);
            vm.setBoardFilterText(u"All"_s);
            opened(vm, IPOFixtureSites::mainboardID);
            // Hovers over one named row to show its highlight. The name must match the recorded
            // reply; with no match the picture simply has no hovered row.
            for (QObject *row : view.findAll(u"ipoRow"_s)) {
                if (row->property("name").toString() == u"Mahanadi Coalfields Ltd.")
                    view.hover(qobject_cast<QQuickItem *>(row));
            }
        },
        400, QSize(1100, 1700));
    shootIPO(u"ipo-header-day-offline-note"_s, noChange, [](IPOFixtureSites &sites, IPOViewModel &vm, ViewHarness &) {
        // A complete list has to be loaded before the two failing fetches, so that there are rows
        // to keep on screen under the note and the offline mark. The day filter is set last, over
        // what is left.
        listed(vm);
        sites.gmpStatus = 503; // a fetch without the premium feed: the note
        AppWorld::finish(vm.start(true));
        sites.listStatus = 503; // then one that fails: offline
        AppWorld::finish(vm.start(true));
        vm.setListingFilterID(u"2026-12-08"_s);
    });
    shootIPO(u"ipo-listing-menu"_s, noChange, [](IPOFixtureSites &, IPOViewModel &vm, ViewHarness &view) {
        listed(vm);
        vm.setBoardFilterText(u"All"_s);
        view.click(view.find<QQuickItem>(u"listingMenuButton"_s));
    });
    for (const auto &[board, id] :
         {std::pair{u"mainboard"_s, IPOFixtureSites::mainboardID}, std::pair{u"sme"_s, IPOFixtureSites::smeID}}) {
        const QList<double> shares{0, 0.25, 0.5, 0.75, 1};
        // Five pictures for each board, numbered from 1 at the top to 5 at the end:
        // ipo-detail-sme-3 is the page scrolled halfway.
        for (qsizetype i = 0; i < shares.size(); ++i) {
            // Both the id and the share are copied into the lambda, and the share is that of this
            // round.
            shootIPO(u"ipo-detail-%1-%2"_s.arg(board).arg(i + 1), noChange,
                     [id, share = shares[i]](IPOFixtureSites &, IPOViewModel &vm, ViewHarness &view) {
                         listed(vm);
                         vm.setBoardFilterText(u"All"_s);
                         opened(vm, id);
                         scrolled(view, share);
                     });
        }
    }
    shootIPO(u"ipo-no-match"_s, noChange, [](IPOFixtureSites &, IPOViewModel &vm, ViewHarness &view) {
        listed(vm);
        view.find(u"searchField"_s)->forceActiveFocus();
        view.type(u"zzz"_s);
        ViewHarness::wait(300);
    });
    // Day and text are set on the view model itself, not through the field. The search runs as a
    // task, so it is waited for before the picture is taken.
    shootIPO(u"ipo-no-day"_s, noChange, [](IPOFixtureSites &, IPOViewModel &vm, ViewHarness &) {
        listed(vm);
        vm.setListingFilterID(u"2026-12-08"_s);
        vm.setSearchQuery(u"zzz"_s);
        AppWorld::finish(vm.searchTask());
    });
    // The lists are held from the start, so the loading state lasts as long as the picture needs.
    // The act waits for that state and not for the end of the load, which does not come.
    shootIPO(
        u"ipo-loading"_s, [](IPOFixtureSites &sites) { sites.holdLists = true; },
        [](IPOFixtureSites &, IPOViewModel &vm, ViewHarness &) {
            LoopbackServer::waitUntil([&] { return vm.isLoading(); });
        });
    // The very first load fails, so there are no earlier rows and the error has the list to
    // itself.
    shootIPO(
        u"ipo-load-error"_s, [](IPOFixtureSites &sites) { sites.listStatus = 503; },
        [](IPOFixtureSites &, IPOViewModel &vm, ViewHarness &) { AppWorld::finish(vm.start(false)); });
    // The details are held back only after the list is in. Here opened() would not do: it waits
    // for the end of the detail task, and this picture is of the time before that.
    shootIPO(u"ipo-detail-loading"_s, noChange, [](IPOFixtureSites &sites, IPOViewModel &vm, ViewHarness &) {
        listed(vm);
        sites.holdDetails = true;
        vm.selectIPO(IPOFixtureSites::mainboardID);
        LoopbackServer::waitUntil([&] { return vm.isLoadingDetail(); });
    });
    // The list loads well and only then does the detail reply turn to 503, so the error belongs to
    // the page beside a full list.
    shootIPO(u"ipo-detail-error"_s, noChange, [](IPOFixtureSites &sites, IPOViewModel &vm, ViewHarness &) {
        listed(vm);
        sites.detailStatus = 503;
        opened(vm, IPOFixtureSites::mainboardID);
    });
    // The smallest window, 960 × 720, with the list at its widest: both
    // recorded pages from top to bottom.
    for (const auto &[board, id] :
         {std::pair{u"mainboard"_s, IPOFixtureSites::mainboardID}, std::pair{u"sme"_s, IPOFixtureSites::smeID}}) {
        const QList<double> shares{0, 0.33, 0.66, 1};
        for (qsizetype i = 0; i < shares.size(); ++i) {
            shootIPO(
                u"ipo-small-%1-%2"_s.arg(board).arg(i + 1), noChange,
                [id, share = shares[i]](IPOFixtureSites &, IPOViewModel &vm, ViewHarness &view) {
                    // Widened before the page is opened: the pane takes its width from the detail
                    // side, where text wraps anew and the height changes, and scrolled() must
                    // measure the final height.
                    widestList(view);
                    listed(vm);
                    vm.setBoardFilterText(u"All"_s);
                    opened(vm, id);
                    scrolled(view, share);
                },
                400, QSize(960, 720));
        }
    }
    // A listing-day menu of 48 days in the smallest window: it scrolls.
    {
        // A scripted feed in place of the recorded sites, so that the number of listing days can
        // be chosen freely.
        auto feed = std::make_shared<ScriptedIPOFeed>();
        QList<IPOSummary> rows;
        // One company for each day, ids 1 to 48, listing from today to 47 days ahead. The dates
        // are all different, so each row makes its own menu entry.
        for (int day = 0; day < 48; ++day) {
            IPOSummary row = ipo(day + 1, u"Company %1 Ltd."_s.arg(day + 1));
            row.listingDate = IPOFixtureSites::now().adding(double(day) * 86400);
            rows << row;
        }
        // Queued before the window opens, as the reply to its first list request.
        feed->queueList(loaded(rows));
        shoot(
            u"ipo-small-listing-menu-long"_s, [&](AppWorld &world) { world.ipoSource = feed; }, false,
            [](AppWorld &world, ViewHarness &view) {
                widestList(view);
                listed(world.ipo());
                view.click(view.find<QQuickItem>(u"listingMenuButton"_s));
                // Thirty steps down take the selection past the entries that fit in a window 720
                // high, so the menu has to scroll to follow it.
                for (int i = 0; i < 30; ++i)
                    view.key(Qt::Key_Down);
            },
            QRect(), IPOFixtureSites::now(), 400, QSize(960, 720));
    }
    // With motion: a page a fifth of a second after it was asked for, then
    // the same moment under reduce motion.
    for (const bool reduce : {false, true}) {
        // Only the opening of the page may move: the list loads while reduce motion is still on,
        // and the setting changes just before the page is asked for. The 200 at the end is the
        // settle time, a fifth of a second.
        shootIPO(
            reduce ? u"ipo-motion-reduced"_s : u"ipo-motion"_s, noChange,
            [reduce](IPOFixtureSites &, IPOViewModel &vm, ViewHarness &) {
                listed(vm);
                Motion::shared().setReduceMotion(reduce);
                opened(vm, IPOFixtureSites::mainboardID);
            },
            200);
        // The setting is shared by the whole program, so it goes back on after each round;
        // otherwise pictures taken later could be caught halfway through an animation.
        Motion::shared().setReduceMotion(true);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // The platform must be chosen before the application object exists. A value already in the
    // environment wins, so the states can also be run in real windows.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Software drawing needs no graphics card. The choice has to be made before the first Quick
    // window is created, and the style below before any QML with controls is loaded.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QQuickStyle::setStyle(u"Basic"_s);
    QGuiApplication app(argc, argv);
    // The folder comes from the first argument, or is build/screens under the working directory.
    // mkpath also makes missing parents and is content if the folder exists.
    outputFolder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"build/screens"_s;
    QDir().mkpath(outputFolder);
    // Still pictures: nothing mid-animation.
    Motion::shared().setReduceMotion(true);

    shoot(u"month"_s, companies, true, calendarLoaded);
    // The symbol ZENC fits one company alone, so Return acts on that match and opens the sheet of
    // its day.
    shoot(u"day-sheet-highlighted"_s, companies, true, [](AppWorld &world, ViewHarness &view) {
        search(world, view, u"ZENC"_s);
        view.key(Qt::Key_Return);
    });
    shoot(u"search-13-matches"_s, companies, true,
          [](AppWorld &world, ViewHarness &view) { search(world, view, u"zenith"_s); });
    // The smallest window: the search rows, the footer line and the day
    // sheet's corners at 960 × 720.
    const QSize smallest(960, 720);
    shoot(
        u"month-960"_s, companies, true,
        [](AppWorld &world, ViewHarness &view) {
            world.loadCalendar();
            // Scrolled to the end: the footer line under the grid.
            for (QQuickItem *item : view.find(u"resultsPage"_s)->findChildren<QQuickItem *>()) {
                // Picks the page's scrolling area by its height, as smaller flickables may sit
                // inside the page. Content of 1000 in a view of 720 goes to 280, the last position
                // that still fills the view.
                if (item->inherits("QQuickFlickable") && item->property("contentHeight").toDouble() > 720)
                    item->setProperty("contentY", item->property("contentHeight").toDouble() - item->height());
            }
        },
        QRect(), AppWorld::defaultNow(), 400, smallest);
    shoot(
        u"search-13-matches-960"_s, companies, true,
        [](AppWorld &world, ViewHarness &view) { search(world, view, u"zenith"_s); }, QRect(), AppWorld::defaultNow(),
        400, smallest);
    shoot(
        u"day-sheet-960"_s, companies, true,
        [](AppWorld &world, ViewHarness &view) {
            search(world, view, u"ZENC"_s);
            view.key(Qt::Key_Return);
        },
        QRect(), AppWorld::defaultNow(), 400, smallest);
    shoot(u"search-no-match"_s, companies, true,
          [](AppWorld &world, ViewHarness &view) { search(world, view, u" qqq "_s); });
    // The reply is held, so the load is started by hand and only its beginning is waited for;
    // loadCalendar() in its place would wait for the end.
    shoot(
        u"loading"_s, [](AppWorld &world) { world.holdCalendar = true; }, true,
        [](AppWorld &world, ViewHarness &) {
            world.calendar().start(false);
            LoopbackServer::waitUntil([&] { return world.calendar().isLoading(); });
        });
    shoot(
        u"load-failure"_s, [](AppWorld &world) { world.calendarStatus = 503; }, true, calendarLoaded);
    shoot(u"quarter-picker-open"_s, companies, true, [](AppWorld &world, ViewHarness &view) {
        world.loadCalendar();
        view.click(view.find(u"quarterPicker"_s));
    });
    shoot(u"primary-menu"_s, companies, true, [](AppWorld &world, ViewHarness &view) {
        world.loadCalendar();
        view.click(view.find(u"menuButton"_s));
    });

    const QList<std::pair<QString, UpdateModel::Phase>> phases{
        {u"idle"_s, UpdateModel::Phase::idle()},
        {u"checking"_s, UpdateModel::Phase::checking()},
        {u"ready"_s, UpdateModel::Phase::ready(StagedUpdate{42, u"1.5.0"_s, u"Faster month grid"_s, {}})},
        {u"installing"_s, UpdateModel::Phase::installing()},
        {u"failed"_s, UpdateModel::Phase::failed(u"Updates are not set up in this build."_s)},
        {u"up-to-date"_s, UpdateModel::Phase::upToDate()},
    };
    // One picture for each phase of an update, cropped to the header. The phase is turned into the
    // header's status text for a program at version 1.4.2.
    for (const auto &[name, phase] : phases) {
        shoot(
            u"header-"_s + name, companies, true,
            [phase](AppWorld &world, ViewHarness &view) {
                world.loadCalendar();
                const HeaderText::UpdateStatus status = HeaderText::updateStatus(phase, u"1.4.2"_s);
                // Written straight to the item, over whatever the controller gave it, so that no
                // update has to be checked for, fetched or installed to show these states.
                view.find(u"updateStatus"_s)->setProperty("info", QVariant::fromValue(status));
                // Only some phases show a button; those are pictured with the pointer over it, and
                // for the rest there is no such item to look for.
                if (status.isButton)
                    view.hover(view.find(u"updateButton"_s));
            },
            QRect(0, 0, 1100, 120));
    }

    // With no past companies nothing is declared yet: the 20 companies all lie ahead, and the
    // figure is at its lowest.
    shoot(
        u"quarter-0.0"_s, [](AppWorld &world) { quarterFigures(world, 0, 20, true); }, true, calendarLoaded);
    shoot(
        u"quarter-7.5"_s, [](AppWorld &world) { quarterFigures(world, 39, 19, true); }, true, calendarLoaded);
    // The high end of the figure: 2875 past companies, about 96 on each of the 30 days, with none
    // ahead and no equity list.
    shoot(
        u"quarter-125"_s, [](AppWorld &world) { quarterFigures(world, 2875, 0, false); }, true, calendarLoaded);

    // Comes last, as its motion states switch the shared setting; they leave reduce motion on when
    // they end.
    ipoStates();

    // Any failure gives status 1, so the calling script can tell a bad run without reading the
    // output.
    return failures == 0 ? 0 : 1;
}
