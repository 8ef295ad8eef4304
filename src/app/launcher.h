#pragma once

#include <QString>
#include <QStringList>

// The process entry: decides, before any Qt application object exists,
// whether this run is one of the two command-line modes or the desktop
// application, and runs it.
namespace Launcher {

struct Decision
{
    enum class Mode { desktop, selfTest, verifyUpdate };

    Mode mode = Mode::desktop;
    // selfTest: the fixtures folder as given ("." when none) and the extra paths.
    QString fixtures;
    QStringList extra;
    // verifyUpdate: the list path, the signature path and the key text.
    QString manifest;
    QString signature;
    QString publicKey;

    friend bool operator==(const Decision &, const Decision &) = default;
};

// The dispatch over the whole argument list, element 0 (the program path)
// included. A switch matches only as the whole, case-sensitive argument.
// "--selftest" anywhere wins; otherwise only the first "--verify-update" is
// looked at, and with fewer than three arguments after it the run is a
// desktop start.
Decision decide(const QStringList &arguments);

// The raw argument vector as texts, for decide(). Each argument is decoded
// as a file name is (LocalFile::decodeName), so that a path whose bytes are
// not UTF-8 still opens.
QStringList arguments(int argc, char **argv);

// Runs the process: the exit status of the command-line mode, or of the
// desktop application.
int main(int argc, char **argv);

} // namespace Launcher
