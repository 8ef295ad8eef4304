#include "update/updateinstaller.h"

#include "platform/atomicfile.h"
#include "platform/desktopentry.h"
#include "platform/plistreader.h"
#include "platform/userdefaults.h"
#include "update/filetree.h"
#include "update/updateconfig.h"
#include "update/updateerror.h"
#include "update/updatekeys.h"
#include "update/updatelog.h"
#include "update/updateservice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace UpdateInstaller {

namespace {

// Three starts in a row that ended within ten seconds without a normal quit.
constexpr qint64 failedStartsBeforeRollback = 3;

QString runningPath(const UpdateEnvironment &environment)
{
    return environment.bundle.bundlePath();
}

QString parentOf(const UpdateEnvironment &environment)
{
    return QFileInfo(runningPath(environment)).path();
}

bool move(const UpdateEnvironment &environment, const QString &from, const QString &to)
{
    return environment.rename(from, to);
}

void reach(const UpdateEnvironment &environment, InstallStep step)
{
    if (environment.reached)
        environment.reached(step);
}

} // namespace

QString incomingPath(const UpdateEnvironment &environment)
{
    return QDir(parentOf(environment)).filePath(u".Orvane (incoming).app"_s);
}

QString previousPath(const UpdateEnvironment &environment)
{
    return QDir(parentOf(environment)).filePath(u".Orvane (previous).app"_s);
}

void install(const StagedUpdate &staged, const UpdateEnvironment &environment)
{
    const QString running = runningPath(environment);
    if (environment.bundle.pathExtension() != u"app")
        throw UpdateError::install(u"not running as an app"_s);
    if (::access(QFile::encodeName(parentOf(environment)).constData(), W_OK) != 0)
        throw UpdateError::install(u"your account cannot change the folder Orvane is in; keep the app in a folder you "
                                   u"own, such as Applications in your home folder"_s);
    // "staged.json" is the user's to write: only the bundle a download put in
    // the support folder is installed, and only after it is checked again.
    // A staged build that fails a check never passes one later: it goes, so
    // that the next check downloads the build afresh.
    try {
        if (!staged.liesWhereStagingPutsIt(environment.supportDirectory))
            throw UpdateError::verify(u"contents"_s);
        UpdateService::validate(staged.appPath, staged.build, environment.bundle);
    } catch (const UpdateError &error) {
        qCDebug(lcUpdate) << "the staged build failed its checks and is removed:" << error.what();
        clearStaged(environment);
        throw;
    }

    const QString incoming = incomingPath(environment);
    const QString previous = previousPath(environment);
    FileTree::remove(incoming);
    if (!environment.copy(staged.appPath, incoming)) {
        FileTree::remove(incoming);
        throw UpdateError::install(
            u"Linux did not allow writing beside the app; move Orvane to the Applications folder"_s);
    }
    reach(environment, InstallStep::copied);
    FileTree::remove(previous);

    // The record first: whatever ends this process from here on, the next
    // start knows which build was put in place and keeps the old one as its
    // fallback. A failed installation puts the record back as it was.
    UserDefaults &defaults = *environment.defaults;
    const qint64 launchBuildBefore = defaults.integer(UpdateKeys::launchBuild());
    const qint64 unfinishedBefore = defaults.integer(UpdateKeys::unfinishedLaunches());
    const auto restoreRecord = [&] {
        defaults.setInteger(UpdateKeys::launchBuild(), launchBuildBefore);
        defaults.setInteger(UpdateKeys::unfinishedLaunches(), unfinishedBefore);
        defaults.sync();
    };
    defaults.setInteger(UpdateKeys::launchBuild(), staged.build);
    defaults.setInteger(UpdateKeys::unfinishedLaunches(), 0);
    defaults.sync();

    if (environment.exchange(incoming, running)) {
        reach(environment, InstallStep::swapped);
        if (!move(environment, incoming, previous))
            FileTree::remove(incoming);
    } else {
        qCDebug(lcUpdate) << "no atomic exchange here; moving the old build aside first";
        if (!move(environment, running, previous)) {
            FileTree::remove(incoming);
            restoreRecord();
            throw UpdateError::install(u"could not set the old version aside"_s);
        }
        reach(environment, InstallStep::setAside);
        if (!move(environment, incoming, running)) {
            move(environment, previous, running);
            FileTree::remove(incoming);
            restoreRecord();
            throw UpdateError::install(u"could not put the new version in place"_s);
        }
    }
    reach(environment, InstallStep::placed);
    clearStaged(environment);
    registerBundle(environment);
}

bool launchChecks(const UpdateEnvironment &environment)
{
    const qint64 current = UpdateConfig::currentBuild(environment.bundle);
    if (environment.bundle.pathExtension() != u"app" || current <= 0)
        return false;
    qCDebug(lcUpdate) << "launch checks of build" << current;
    UserDefaults &defaults = *environment.defaults;
    const QString running = runningPath(environment);
    const QString incoming = incomingPath(environment);
    const QString previous = previousPath(environment);

    // What an installation or a rollback ended before its end left behind:
    // an incoming copy is never needed by a start, and a staged build that
    // is not newer than the running one will never be installed.
    if (FileTree::exists(incoming)) {
        qCDebug(lcUpdate) << "removing an incoming copy left behind";
        FileTree::remove(incoming);
    }
    if (const auto staged = StagedUpdate::read(environment.supportDirectory); staged && staged->build <= current) {
        qCDebug(lcUpdate) << "removing staged build" << staged->build << "that is not newer";
        clearStaged(environment);
    }

    if (defaults.integer(UpdateKeys::launchBuild()) == current) {
        const qint64 unfinished = defaults.integer(UpdateKeys::unfinishedLaunches());
        if (unfinished >= failedStartsBeforeRollback && FileTree::exists(previous)) {
            FileTree::remove(incoming);
            if (move(environment, running, incoming)) {
                if (move(environment, previous, running)) {
                    QList<qint64> rejected = UpdateKeys::rejectedBuilds(defaults);
                    rejected.append(current);
                    std::sort(rejected.begin(), rejected.end());
                    rejected.erase(std::unique(rejected.begin(), rejected.end()), rejected.end());
                    defaults.setIntegerList(UpdateKeys::rejectedBuilds(), rejected);
                    defaults.setInteger(UpdateKeys::unfinishedLaunches(), 0);
                    defaults.sync();
                    FileTree::remove(incoming);
                    qCDebug(lcUpdate) << "build" << current << "kept failing to start; rolled back";
                    relaunch(environment);
                    return true;
                }
                move(environment, incoming, running);
            }
        }
        defaults.setInteger(UpdateKeys::unfinishedLaunches(), unfinished + 1);
        defaults.sync();
    } else if (FileTree::exists(previous)) {
        // The installed build no longer runs (another copy was put in place):
        // its fallback has no purpose left.
        FileTree::remove(previous);
    }

    if (const auto staged = waitingUpdate(environment)) {
        try {
            install(*staged, environment);
        } catch (const std::exception &error) {
            qCDebug(lcUpdate) << "the staged build could not be installed at start:" << error.what();
            return false;
        }
        relaunch(environment);
        return true;
    }
    return false;
}

void markHealthy(bool removePrevious, const UpdateEnvironment &environment)
{
    UserDefaults &defaults = *environment.defaults;
    defaults.setInteger(UpdateKeys::unfinishedLaunches(), 0);
    defaults.sync();
    // The build number of the start, not of the bundle now at the path: after
    // a swap from the banner the previous build is the new one's fallback.
    if (removePrevious && defaults.integer(UpdateKeys::launchBuild()) == UpdateConfig::currentBuild(environment.bundle))
        FileTree::remove(previousPath(environment));
}

void relaunch(const UpdateEnvironment &environment)
{
    const QString program = UpdateService::programPath(runningPath(environment));
    if (program.isEmpty())
        return;
    // The path goes in as the shell's $0, never into the command text.
    environment.startDetached(u"/bin/sh"_s, {u"-c"_s, u"sleep 0.7; exec \"$0\""_s, program});
}

void clearStaged(const UpdateEnvironment &environment)
{
    if (FileTree::removeFolder(environment.supportDirectory, UpdateConfig::supportFolderOwnParts)
        == FileTree::Opened::refused)
        qCWarning(lcUpdate) << "the update folder" << environment.supportDirectory
                            << "or the one above it is a link or not a folder; it is left alone";
}

std::optional<StagedUpdate> waitingUpdate(const UpdateEnvironment &environment)
{
    const auto staged = StagedUpdate::read(environment.supportDirectory);
    if (!staged || staged->build <= UpdateConfig::currentBuild(environment.bundle)
        || !FileTree::exists(staged->appPath))
        return std::nullopt;
    return staged;
}

QString desktopExec(const QString &program)
{
    return DesktopEntry::execValue(program);
}

void registerBundle(const UpdateEnvironment &environment)
{
    const QString identifier = environment.bundle.identifier();
    const QString program = UpdateService::programPath(runningPath(environment));
    if (environment.applicationsDirectory.isEmpty() || identifier.isEmpty() || identifier.contains(u'/')
        || identifier.startsWith(u'.') || program.isEmpty())
        return;
    const QString folder = environment.applicationsDirectory;
    if (!QDir().mkpath(folder))
        return;
    // The same entry the install rules put in place (desktop/).
    const QByteArray entry = DesktopEntry::text(identifier, program);
    if (!AtomicFile::write(FileTree::below(folder, DesktopEntry::fileName(identifier)), entry))
        return;
    const QString database = QStandardPaths::findExecutable(u"update-desktop-database"_s);
    if (!database.isEmpty())
        environment.run ? environment.run(database, {folder}) : UpdateService::run(database, {folder});
}

} // namespace UpdateInstaller
