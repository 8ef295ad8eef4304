#pragma once

#include "platform/bundleinfo.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <memory>

class UserDefaults;

// The steps of an installation at which a test may stop the process (see
// UpdateEnvironment::reached).
enum class InstallStep {
    copied,   // the new build stands beside the app as the incoming copy
    swapped,  // the exchange put the new build in place
    setAside, // two-move fallback: the old build moved away, the new one not yet in place
    placed,   // the new build is in place; the staged files are not removed yet
};

// Everything the update service and the installer touch outside themselves:
// the running bundle as it was at start, the folders they write, the
// bookkeeping store, and the few system calls a test must be able to steer.
// UpdateEnvironment::process() is the running program's; tests build their
// own over temporary folders.
struct UpdateEnvironment
{
    // The running bundle, taken once at start: its path (symbolic links
    // resolved) and its Info.plist. After a swap the bundle at that path is
    // another build, and this snapshot still says which one runs.
    BundleInfo bundle;
    // The update support folder: "staged.json" and one folder per download.
    QString supportDirectory;
    // Where the desktop entry of an installed bundle is written.
    QString applicationsDirectory;
    // The settings store that holds the update bookkeeping.
    std::shared_ptr<UserDefaults> defaults;

    // Whether the running system is at least the dotted version given;
    // empty: UpdateService::systemIsAtLeast.
    std::function<bool(QStringView minimum)> systemIsAtLeast;
    // Exchanges two directory entries in one step; false when that fails or
    // the file system cannot (the installer then moves twice).
    std::function<bool(const QString &a, const QString &b)> exchange;
    // Renames a directory entry; false when that fails.
    std::function<bool(const QString &from, const QString &to)> rename;
    // Copies a bundle to a path where nothing stands yet (FileTree::copy);
    // false when that fails.
    std::function<bool(const QString &from, const QString &to)> copy;
    // Starts a program and does not wait for it; false when it cannot start.
    std::function<bool(const QString &program, const QStringList &arguments)> startDetached;
    // Runs a program to its end: its exit status, or -1 when it cannot
    // start; empty: UpdateService::run.
    std::function<int(const QString &program, const QStringList &arguments)> run;
    // Told as an installation passes each step (nothing by default).
    std::function<void(InstallStep step)> reached;

    // The running program's environment, made on first use.
    //
    // In update-test copies (bundle identifier ending in ".updatetest")
    // two variables serve the end-to-end tests: ORVANE_TEST_KILL_AT names a
    // step ("copied", "swapped", "setAside", "placed") at which the process
    // kills itself with SIGKILL, and ORVANE_TEST_NO_EXCHANGE=1 makes the
    // exchange fail so that the two moves are taken. Other copies ignore both.
    static const UpdateEnvironment &process();

    // The system calls of the running program, over the given bundle and
    // folders; process() and the tests start from it.
    static UpdateEnvironment withSystemCalls(BundleInfo bundle, QString supportDirectory, QString applicationsDirectory,
                                             std::shared_ptr<UserDefaults> defaults);
};
