#pragma once

#include "update/stagedupdate.h"
#include "update/updateenvironment.h"

#include <QString>

#include <optional>

// Puts a staged build in the place of the running bundle, keeps the replaced
// build hidden beside it, and at every start decides whether a build that
// keeps failing to start goes back to the previous one, and whether a staged
// build waits to be installed.
//
// Beside the running bundle (in the folder that holds it):
// - ".Orvane (incoming).app": the new build while it is put in place (after
//   a swap, briefly the old one; during a rollback, the failing one);
// - ".Orvane (previous).app": the build the last installation replaced,
//   kept until the installed build has run healthily.
//
// Every operation takes the environment of the running program unless a
// test gives its own.
namespace UpdateInstaller {

// Installs the staged build over the running bundle; does not start it.
// Throws UpdateError: install with a detail, or the verify failures of
// UpdateService::validate (the staged bundle is checked again first; one
// that fails is removed with the rest of the support folder). The record of
// the installation is written before the swap.
void install(const StagedUpdate &staged, const UpdateEnvironment &environment = UpdateEnvironment::process());

// The checks of a start, before any window: removes an incoming copy and a
// staged build that is not newer, which an ended installation left, rolls a
// build back after three unfinished starts, tidies a leftover previous
// build, installs a staged build newer than the running one. True when it has started another copy
// of the application and this process must end now (with status 0). Runs on
// the main thread; a QCoreApplication is not needed. Never throws.
bool launchChecks(const UpdateEnvironment &environment = UpdateEnvironment::process());

// The running build started well: the count of unfinished starts goes back
// to 0 and, when asked and the running build is the one last installed, the
// previous build is deleted.
void markHealthy(bool removePrevious, const UpdateEnvironment &environment = UpdateEnvironment::process());

// Starts a new copy of the running bundle 0.7 s from now, with the program
// its Info.plist names at that moment; returns at once and never fails.
void relaunch(const UpdateEnvironment &environment = UpdateEnvironment::process());

// Deletes the whole support folder; when it, or the folder above it, is a
// link, nothing is deleted.
void clearStaged(const UpdateEnvironment &environment = UpdateEnvironment::process());

// The staged update that waits: "staged.json" names a build newer than the
// running one whose bundle still exists.
std::optional<StagedUpdate> waitingUpdate(const UpdateEnvironment &environment = UpdateEnvironment::process());

// The hidden siblings of the running bundle.
QString incomingPath(const UpdateEnvironment &environment);
QString previousPath(const UpdateEnvironment &environment);

// Writes the desktop entry of the installed bundle
// (<applications>/<bundle identifier>.desktop, Exec pointing into the
// bundle) and lets the desktop database know. Failures are ignored.
void registerBundle(const UpdateEnvironment &environment);

// An Exec value that starts exactly this program, however its path is
// written (spaces, quotes, "$", "%", back-slashes).
QString desktopExec(const QString &program);

} // namespace UpdateInstaller
