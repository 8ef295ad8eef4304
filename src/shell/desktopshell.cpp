#include "shell/desktopshell.h"

#include "ipo/ipoviewmodel.h"
#include "platform/launchoptions.h"
#include "platform/userdefaults.h"
#include "results/calendarviewmodel.h"
#include "shell/appcontext.h"
#include "shell/appcontroller.h"
#include "shell/desktopmotion.h"
#include "shell/quithook.h"
#include "shell/shellmodule.h"
#include "ui/motion.h"
#include "update/updatemodel.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

Q_DECLARE_LOGGING_CATEGORY(lcShell)

namespace DesktopShell {

namespace {

// Logs the first frame that shows the shown tab's data (saved or fetched):
// the frame after the data reached its view model. Start-up timing reads it.
void logFirstDataFrame(QQuickWindow *window, AppController *controller)
{
    auto *watch = new QObject(controller);
    const auto check = [window, controller, watch] {
        const bool shown = controller->resultsShown() ? !controller->calendar()->results().isEmpty()
                                                      : !controller->ipo()->items().isEmpty();
        if (!shown)
            return;
        QObject::disconnect(controller->calendar(), nullptr, watch, nullptr);
        QObject::disconnect(controller->ipo(), nullptr, watch, nullptr);
        QObject::connect(
            window, &QQuickWindow::frameSwapped, watch,
            [controller, watch] {
                qCDebug(lcShell, "data shown: %s", qPrintable(controller->tabText()));
                watch->deleteLater();
            },
            Qt::SingleShotConnection);
    };
    QObject::connect(controller->calendar(), &CalendarViewModel::resultsChanged, watch, check);
    QObject::connect(controller->ipo(), &IPOViewModel::itemsChanged, watch, check);
    check();
}

} // namespace

int run(QGuiApplication &app)
{
    // The shared pieces, made once; they outlive everything below.
    AppContext context;

    // Every quit road (the window, Ctrl+Q, SIGTERM, SIGINT) ends in
    // aboutToQuit, where a waiting update is installed.
    QuitHook quitHook([&updates = context.updates()] { updates.finishAtQuit(); });
    quitHook.catchTerminationSignals();

    DesktopMotion motion(Motion::shared(), context.defaults());

    // The window's view models.
    auto *controller = new AppController({
        .calendar = new CalendarViewModel(context.calendarDependencies()),
        .ipo = new IPOViewModel(context.ipoDependencies()),
        .updates = &context.updates(),
        .cache = context.cache(),
        .opensResults = LaunchOptions::opensResults(context.defaults()),
    });

    QQmlApplicationEngine engine;
    ShellModule::prepare(engine);
    engine.setInitialProperties({{QStringLiteral("controller"), QVariant::fromValue(controller)}});
    engine.load(QUrl(QString::fromLatin1(ShellModule::mainUrl)));
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window) {
        qCCritical(lcShell, "the window could not be made");
        delete controller;
        return 1;
    }
    logFirstDataFrame(window, controller);
    // The loads start once the first frame is on screen.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, controller,
        [window, controller, &motion] {
            qCDebug(lcShell, "window shown: \"%s\" (%s) %dx%d, at least %dx%d, on %s", qPrintable(window->title()),
                   qPrintable(QGuiApplication::desktopFileName()), window->width(), window->height(),
                   window->minimumWidth(), window->minimumHeight(), qPrintable(controller->tabText()));
            controller->firstAppearance();
            // The session bus is asked only once the window is up.
            motion.watchDesktop();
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
