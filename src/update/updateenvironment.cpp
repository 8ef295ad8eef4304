/*
 * Supplies the real system calls behind the update environment's replaceable functions. A general
 * builder fills in the bundle, folders and calls; the process-wide instance starts from it and,
 * for update-test copies only, replaces the step callback or the exchange according to environment
 * variables.
 */
#include "update/updateenvironment.h"

#include "platform/userdefaults.h"
#include "update/filetree.h"
#include "update/updateconfig.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool exchangeEntries(const QString &a, const QString &b)
{
    // Both paths must already exist, and each name then refers to what the other held, with no
    // moment at which either is missing. The encoded names are temporaries that live until the
    // call returns.
    return ::renameat2(AT_FDCWD, QFile::encodeName(a).constData(), AT_FDCWD, QFile::encodeName(b).constData(),
                       RENAME_EXCHANGE)
           == 0;
}

bool renameEntry(const QString &from, const QString &to)
{
    // A directory cannot replace a non-empty directory this way, so the target has to be cleared
    // or moved off first.
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool startDetachedProgram(const QString &program, const QStringList &arguments)
{
    // A new copy owes nothing to the terminal or pipe of the one that
    // started it (that one is about to end): like a start from the desktop,
    // it reads and writes nowhere.
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // The result tells only whether the program could be started, not how it fared afterwards.
    return process.startDetached();
}

// The names match the enumerators exactly, including case. An unset variable reads as empty and
// any unknown name gives nothing, so no step is chosen.
std::optional<InstallStep> stepNamed(const QByteArray &name)
{
    if (name == "copied")
        return InstallStep::copied;
    if (name == "swapped")
        return InstallStep::swapped;
    if (name == "setAside")
        return InstallStep::setAside;
    if (name == "placed")
        return InstallStep::placed;
    return std::nullopt;
}

} // namespace

UpdateEnvironment UpdateEnvironment::withSystemCalls(BundleInfo bundle, QString supportDirectory,
                                                     QString applicationsDirectory,
                                                     std::shared_ptr<UserDefaults> defaults)
{
    // The members for the system version test and for running a program to its end stay empty
    // here; callers must test for that and use their own default.
    UpdateEnvironment environment;
    environment.bundle = std::move(bundle);
    environment.supportDirectory = std::move(supportDirectory);
    environment.applicationsDirectory = std::move(applicationsDirectory);
    environment.defaults = std::move(defaults);
    environment.exchange = exchangeEntries;
    environment.rename = renameEntry;
    environment.copy = FileTree::copy;
    environment.startDetached = startDetachedProgram;
    // A callback that does nothing, so it can be called without a test.
    environment.reached = [](InstallStep) {};
    return environment;
}

const UpdateEnvironment &UpdateEnvironment::process()
{
    // A function-local static runs this once, on first use, even with several threads; later
    // changes to the variables have no effect.
    static const UpdateEnvironment environment = [] {
        const BundleInfo &bundle = BundleInfo::main();
        UpdateEnvironment made = withSystemCalls(bundle, UpdateConfig::supportDirectory(bundle),
                                                 QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation),
                                                 UserDefaults::standard());

        if (bundle.isUpdateTestCopy()) {
            if (const auto step = stepNamed(qgetenv("ORVANE_TEST_KILL_AT"))) {
                // The step is captured by value because the callback outlives the optional it came
                // from.
                made.reached = [stop = *step](InstallStep at) {
                    // SIGKILL cannot be caught, so no destructor or cleanup runs, as in a sudden
                    // crash at that step.
                    if (at == stop)
                        ::kill(::getpid(), SIGKILL);
                };
            }
            if (qgetenv("ORVANE_TEST_NO_EXCHANGE") == "1")
                made.exchange = [](const QString &, const QString &) { return false; };
        }
        return made;
    }();
    return environment;
}
