#include "app/launcher.h"

#include "app/selftest.h"
#include "app/updatetool.h"
#include "platform/bundleinfo.h"
#include "platform/desktopentry.h"
#include "platform/localfile.h"
#include "platform/userdefaults.h"
#include "shell/desktopshell.h"
#include "update/updateinstaller.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickStyle>

using namespace Qt::Literals::StringLiterals;

namespace Launcher {

namespace {

const QString selfTestSwitch = u"--selftest"_s;
const QString verifySwitch = u"--verify-update"_s;

int runSelfTest(int &argc, char **argv, const Decision &decision)
{
    QCoreApplication app(argc, argv);
    // A relative folder is opened against the folder the program was started in.
    return SelfTest::run(decision.fixtures, decision.extra) ? 0 : 1;
}

int runVerifier(int &argc, char **argv, const Decision &decision)
{
    QCoreApplication app(argc, argv);
    return UpdateTool::verify(decision.manifest, decision.signature, decision.publicKey) ? 0 : 1;
}

// The installer's checks before any window: they may install a staged
// build, roll back one that keeps failing, and start the new copy (true:
// this process must end now).
bool runLaunchChecks()
{
    return UpdateInstaller::launchChecks();
}

int runDesktop(int &argc, char **argv, const QStringList &arguments)
{
    // "-Key value" pairs on the command line stand over the stored options
    // for this run only.
    UserDefaults::standard()->setLaunchArguments(arguments);
    if (runLaunchChecks())
        return 0;
    QQuickStyle::setStyle(u"Basic"_s);
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationDisplayName(u"Orvane"_s);
    // The desktop ties the window to its entry ("<bundle identifier>.desktop",
    // desktop/): on Wayland by the application id, which names the entry; on
    // X11 by the window's class (the application name), which the entry's
    // StartupWMClass names.
    QGuiApplication::setApplicationName(QString::fromUtf16(DesktopEntry::windowClass));
    QGuiApplication::setDesktopFileName(BundleInfo::main().identifier());
    // The window's icon is set by the shell once the window's QML loads.
    return DesktopShell::run(app);
}

} // namespace

Decision decide(const QStringList &arguments)
{
    const qsizetype n = arguments.size();
    Decision decision;

    // "--selftest" wins wherever it stands, so the whole list is walked for
    // it before the verifier switch is looked for.
    for (qsizetype i = 0; i < n; ++i) {
        if (arguments[i] != selfTestSwitch)
            continue;
        decision.mode = Decision::Mode::selfTest;
        decision.fixtures = i + 1 < n ? arguments[i + 1] : u"."_s;
        if (i + 2 < n)
            decision.extra = arguments.mid(i + 2);
        return decision;
    }

    for (qsizetype j = 0; j < n; ++j) {
        if (arguments[j] != verifySwitch)
            continue;
        // Only the first one counts: with fewer than three arguments after it
        // the switch is ignored and no later one is looked at.
        if (j + 3 < n) {
            decision.mode = Decision::Mode::verifyUpdate;
            decision.manifest = arguments[j + 1];
            decision.signature = arguments[j + 2];
            decision.publicKey = arguments[j + 3];
        }
        break;
    }
    return decision;
}

QStringList arguments(int argc, char **argv)
{
    QStringList list;
    list.reserve(argc);
    for (int i = 0; i < argc; ++i)
        list.append(LocalFile::decodeName(QByteArray(argv[i])));
    return list;
}

int main(int argc, char **argv)
{
    const QStringList given = arguments(argc, argv);
    const Decision decision = decide(given);
    switch (decision.mode) {
    case Decision::Mode::selfTest: return runSelfTest(argc, argv, decision);
    case Decision::Mode::verifyUpdate: return runVerifier(argc, argv, decision);
    case Decision::Mode::desktop: break;
    }
    return runDesktop(argc, argv, given);
}

} // namespace Launcher
