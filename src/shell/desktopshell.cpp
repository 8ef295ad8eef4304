#include "shell/desktopshell.h"

#include "ipo/ipoviewmodel.h"
#include "platform/datacache.h"
#include "platform/desktopentry.h"
#include "platform/launchoptions.h"
#include "platform/userdefaults.h"
#include "results/calendarviewmodel.h"
#include "shell/appcontext.h"
#include "shell/appcontroller.h"
#include "shell/desktopmotion.h"
#include "shell/quithook.h"
#include "shell/shellmodule.h"
#include "ui/atmospherebackground.h"
#include "ui/motion.h"
#include "ui/theme.h"
#include "ui/uimodule.h"
#include "update/updatemodel.h"

#include <QFont>
#include <QFontMetricsF>
#include <QFuture>
#include <QGuiApplication>
#include <QIcon>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcShell)

namespace DesktopShell {

namespace {

// Logs the first frame that shows the shown tab's data (saved or fetched):
// the first frame swapped with the data in its view model and the tab's
// page made. Start-up timing reads it.
void logFirstDataFrame(QQuickWindow *window, AppController *controller)
{
    auto *watch = new QObject(controller);
    QObject::connect(window, &QQuickWindow::frameSwapped, watch, [window, controller, watch] {
        const bool held = controller->resultsShown() ? !controller->calendar()->results().isEmpty()
                                                     : !controller->ipo()->items().isEmpty();
        const QObject *page = window->findChild<QObject *>(QStringLiteral("tabPage"));
        if (!held || !page || !page->property("item").value<QObject *>())
            return;
        qCDebug(lcShell, "data shown: %s", qPrintable(controller->tabText()));
        watch->deleteLater();
        QObject::disconnect(window, nullptr, watch, nullptr);
    });
}

// Sets up the fonts the first frame draws with: the font database (the
// fontconfig set-up and its scan) and the faces of the shown tab, regular and
// bold. Done while the engine's thread loads the window's QML, it is no
// longer done by the first text the window makes, after that loading.
void setUpFonts(bool resultsShown)
{
    QList<const char16_t *> families{AppTheme::fontFamily, AppTheme::monoFontFamily};
    if (resultsShown)
        families.append(AppTheme::condensedFontFamily);
    for (const char16_t *family : families) {
        QFont font(QString::fromUtf16(family));
        font.setPixelSize(AppTheme::bodySize);
        for (const bool bold : {false, true}) {
            font.setBold(bold);
            QFontMetricsF(font).height();
        }
    }
}

// Holds the engine's asynchronous incubation until the window's first frame:
// what it makes (a list's rows beyond its visible ones, made ahead of a
// scroll) is not in that frame, which would otherwise wait for it. The first
// frame hands the incubation to the window's own controller.
class FirstFrameIncubation : public QQmlIncubationController
{
public:
    static void handOver(QQmlEngine &engine, QQuickWindow *window)
    {
        QQmlIncubationController *own = window->incubationController();
        engine.setIncubationController(own);
        // The window's controller goes on by itself once the count of
        // waiting objects changes: finish a first one now.
        if (own && own->incubatingObjectCount() > 0)
            own->incubateFor(incubationSliceMs);
    }

private:
    static constexpr int incubationSliceMs = 5;
};

} // namespace

int run(QGuiApplication &app)
{
    // The shared pieces, made once; they outlive everything below.
    AppContext context;
    // The shown tab's saved copy is read on the cache's worker from now on,
    // while the window's QML loads, and taken before the first frame. The
    // other tab's first load reads its own once the window is up, so the
    // worker does not hold up the QML loading with a copy nobody shows yet.
    const bool opensResults = LaunchOptions::opensResults(context.defaults());
    QFuture<DataCache::SavedCopies> saved = context.cache()->readSavedCopies(
        CalendarViewModel::capsCacheAge, opensResults ? DataCache::Copies::calendar : DataCache::Copies::ipos);

    // Every quit road (the window, Ctrl+Q, SIGTERM, SIGINT) ends in
    // aboutToQuit, where a waiting update is installed.
    QuitHook quitHook([&updates = context.updates()] { updates.finishAtQuit(); });
    quitHook.catchTerminationSignals();

    // The window's QML loads on the engine's thread while the view models
    // are made. The incubation controller outlives the engine.
    FirstFrameIncubation firstFrameIncubation;
    QQmlApplicationEngine engine;
    engine.setIncubationController(&firstFrameIncubation);
    ShellModule::prepare(engine);
    std::unique_ptr<QObject> preloads = ShellModule::preload(engine, opensResults);
    // The application's icon, the window's (its SVG engine loads now, while
    // the QML does).
    QGuiApplication::setWindowIcon(QIcon(QString::fromUtf16(DesktopEntry::iconResource)));

    DesktopMotion motion(Motion::shared(), context.defaults());

    // The window's view models.
    auto *controller = new AppController({
        .calendar = new CalendarViewModel(context.calendarDependencies()),
        .ipo = new IPOViewModel(context.ipoDependencies()),
        .updates = &context.updates(),
        .cache = context.cache(),
        .opensResults = opensResults,
    });

    setUpFonts(opensResults);

    // The shown tab takes its copy while the engine's thread still loads the
    // QML, so the window is made with the data in its view model; its first
    // load then finds the copy held (a missing or unreadable copy leaves that
    // load to read the cache as before).
    saved.waitForFinished();
    const DataCache::SavedCopies copies = saved.takeResult();
    if (controller->resultsShown())
        controller->calendar()->takeSavedCopy(copies);
    else
        controller->ipo()->takeSavedList(copies.ipos);

    // The window's backdrop, for the size the window opens with, is painted
    // on a worker while this thread waits for the engine's thread to load the
    // QML.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        AtmosphereBackground::paintAhead(QSizeF(ShellModule::windowWidth, ShellModule::windowHeight),
                                         screen->devicePixelRatio());
    engine.setInitialProperties({{QStringLiteral("controller"), QVariant::fromValue(controller)}});
    engine.load(QUrl(QString::fromLatin1(ShellModule::mainUrl)));
    preloads.reset();
    auto *window =
        engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window) {
        qCCritical(lcShell, "the window could not be made");
        delete controller;
        return 1;
    }
    logFirstDataFrame(window, controller);
    // The loads start once the first frame is on screen.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, controller,
        [window, controller, &motion, &engine] {
            qCDebug(lcShell, "window shown: \"%s\" (%s) %dx%d, at least %dx%d, on %s", qPrintable(window->title()),
                    qPrintable(QGuiApplication::desktopFileName()), window->width(), window->height(),
                    window->minimumWidth(), window->minimumHeight(), qPrintable(controller->tabText()));
            FirstFrameIncubation::handOver(engine, window);
            controller->firstAppearance();
            // The session bus is asked only once the window is up.
            motion.watchDesktop();
            ShellModule::readyFirstUses(window, window->findChild<QQuickItem *>(QStringLiteral("tabPage")), engine);
        },
        Qt::SingleShotConnection);

    const int status = app.exec();
    quitHook.run();
    // The window goes before the models it shows.
    engine.deleteLater();
    delete window;
    delete controller;
    return status;
}

} // namespace DesktopShell
