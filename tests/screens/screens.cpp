// Renders the window's main states to PNG files for a person to look at:
//     scripts/screens            → build/screens/*.png
// Each state runs the real QML on real view models over the loopback
// exchange, as the view tests do.
#include "foundation/calendar.h"
#include "results/calendarviewmodel.h"
#include "shell/appcontroller.h"
#include "shell/headertext.h"
#include "shell/shellmodule.h"
#include "ipo/ipolistparser.h"
#include "support/ipoviewmodelharness.h"
#include "support/resultsworld.h"
#include "support/testdata.h"
#include "support/viewharness.h"
#include "ui/motion.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

#include <cstdio>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

QString outputFolder;
int failures = 0;

// One state: a world set up by `prepare`, the main view on it, `act` run,
// and the window saved as <name>.png.
void shoot(const QString &name, const std::function<void(ResultsWorld &)> &prepare, bool opensResults,
           const std::function<void(ResultsWorld &, ViewHarness &)> &act, QRect crop = {})
{
    ResultsWorld world;
    prepare(world);
    AppController &app = world.makeController(opensResults);
    ViewHarness view(ShellModule::prepare);
    if (!view.load(QString::fromLatin1(ShellModule::mainViewUrl), {{u"controller"_s, QVariant::fromValue(&app)}})
        || !view.waitForLoader(u"tabPage"_s)) {
        std::fprintf(stderr, "%s: the view did not load\n", qPrintable(name));
        ++failures;
    }
    act(world, view);
    ViewHarness::wait(400);
    const QString path = QDir(outputFolder).filePath(name + u".png"_s);
    QImage image = view.grab();
    if (!crop.isNull())
        image = image.copy(crop);
    if (!image.save(path)) {
        std::fprintf(stderr, "%s: could not write %s\n", qPrintable(name), qPrintable(path));
        ++failures;
    }
    for (const QString &warning : view.warnings())
        std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(warning));
    failures += int(view.warnings().size());
    view.clearWarnings();
    std::printf("%s\n", qPrintable(path));
}

void companies(ResultsWorld &world)
{
    world.addCompanies(160);
    // Thirteen companies that one search finds.
    const Calendar &india = Calendar::india();
    const Date today = india.startOfDay(world.clock->now());
    for (int i = 0; i < 13; ++i)
        world.addCompany(u"ZEN"_s + QChar(u'A' + i), u"Zenith Holdings "_s + QString::number(i + 1),
                         india.addingDays(today, 2 + i % 9), 1.5e11 * (i + 1));
    world.addCompany(u"VERYLONG"_s,
                     u"A Company With A Remarkably Long Registered Name That Needs Two Lines Limited"_s,
                     india.addingDays(today, 6), 4.2e6);
}

void calendarLoaded(ResultsWorld &world, ViewHarness &)
{
    world.loadCalendar();
}

void search(ResultsWorld &world, ViewHarness &view, const QString &text)
{
    world.loadCalendar();
    view.find(u"searchField"_s)->forceActiveFocus();
    view.type(text);
    ViewHarness::wait(300);
}

// Companies that make the quarter header show `declared` of the total.
void quarterFigures(ResultsWorld &world, int past, int future, bool withMainboard)
{
    const Calendar &india = Calendar::india();
    const Date today = india.startOfDay(world.clock->now());
    for (int i = 0; i < past; ++i)
        world.addCompany(u"FILL"_s + QString::number(i), u"Filler "_s + QString::number(i), india.addingDays(today, -1 - i % 30),
                         std::nullopt);
    for (int i = 0; i < future; ++i)
        world.addCompany(u"NEXT"_s + QString::number(i), u"Upcoming "_s + QString::number(i),
                         india.addingDays(today, 1 + i % 30), std::nullopt);
    if (!withMainboard)
        world.mainboardStatus = 404;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QQuickStyle::setStyle(u"Basic"_s);
    QGuiApplication app(argc, argv);
    outputFolder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"build/screens"_s;
    QDir().mkpath(outputFolder);
    // Still pictures: nothing mid-animation.
    Motion::shared().setReduceMotion(true);

    shoot(u"month"_s, companies, true, calendarLoaded);
    shoot(u"day-sheet-highlighted"_s, companies, true, [](ResultsWorld &world, ViewHarness &view) {
        search(world, view, u"ZENC"_s);
        view.key(Qt::Key_Return);
    });
    shoot(u"search-13-matches"_s, companies, true,
          [](ResultsWorld &world, ViewHarness &view) { search(world, view, u"zenith"_s); });
    shoot(u"search-no-match"_s, companies, true,
          [](ResultsWorld &world, ViewHarness &view) { search(world, view, u" qqq "_s); });
    shoot(u"loading"_s, [](ResultsWorld &world) { world.holdCalendar = true; }, true,
          [](ResultsWorld &world, ViewHarness &) {
              world.calendar().start(false);
              LoopbackServer::waitUntil([&] { return world.calendar().isLoading(); });
          });
    shoot(u"load-failure"_s, [](ResultsWorld &world) { world.calendarStatus = 503; }, true, calendarLoaded);
    shoot(u"ipos-tab-stand-in"_s, companies, false, [](ResultsWorld &world, ViewHarness &) {
        const Date today = Calendar::india().startOfDay(world.clock->now());
        world.ipoFeed->queueList(
            loaded(IPOParser::parseList(TestData::fixture("list_82_mainboard.json"), IPOBoard::mainboard, today)));
        ResultsWorld::finish(world.ipo().start(false));
    });
    shoot(u"quarter-picker-open"_s, companies, true, [](ResultsWorld &world, ViewHarness &view) {
        world.loadCalendar();
        view.click(view.find(u"quarterPicker"_s));
    });
    shoot(u"primary-menu"_s, companies, true, [](ResultsWorld &world, ViewHarness &view) {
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
    for (const auto &[name, phase] : phases) {
        shoot(u"header-"_s + name, companies, true, [phase](ResultsWorld &world, ViewHarness &view) {
            world.loadCalendar();
            const HeaderText::UpdateStatus status = HeaderText::updateStatus(phase, u"1.4.2"_s);
            view.find(u"updateStatus"_s)->setProperty("info", QVariant::fromValue(status));
            if (status.isButton)
                view.hover(view.find(u"updateButton"_s));
        }, QRect(0, 0, 1100, 120));
    }

    shoot(u"quarter-0.0"_s, [](ResultsWorld &world) { quarterFigures(world, 0, 20, true); }, true, calendarLoaded);
    shoot(u"quarter-7.5"_s, [](ResultsWorld &world) { quarterFigures(world, 39, 19, true); }, true, calendarLoaded);
    shoot(u"quarter-125"_s, [](ResultsWorld &world) { quarterFigures(world, 2875, 0, false); }, true, calendarLoaded);

    return failures == 0 ? 0 : 1;
}
