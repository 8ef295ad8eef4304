/*
 * Runs the built program as a child process and returns its exit code and both output streams. One
 * way in passes ordinary strings, the other raw bytes by way of a shell, and both end in the same
 * bounded wait.
 */
#include "support/appprocess.h"

#include <QProcess>

using namespace Qt::Literals::StringLiterals;

// Removes one final line feed only: "a\n\n" gives "a" and an empty line, while empty output or a
// lone line feed gives no lines.
QStringList AppRun::lines() const
{
    QString text = QString::fromUtf8(out);
    if (text.endsWith(u'\n'))
        text.chop(1);
    if (text.isEmpty())
        return {};
    return text.split(u'\n');
}

namespace {

// Waits for a started process (two minutes at most) and collects its output.
AppRun waitFor(QProcess &process)
{
    AppRun run;
    if (!process.waitForStarted(10000))
        return run;
    // Closes the child's standard input, so that a program reading it sees the end instead of
    // waiting for the timeout.
    process.closeWriteChannel();
    run.started = true;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
    }
    // A crashed or killed process has no exit code of its own and reports -1. Output it wrote
    // before is still collected.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

} // namespace

QString appExecutable()
{
    return QStringLiteral(ORVANE_BUNDLE_DIR "/Contents/MacOS/Orvane");
}

AppRun runApp(const QStringList &arguments, const QString &workingDirectory, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(appExecutable(), arguments);
    return waitFor(process);
}

AppRun runAppWithRawArguments(const QList<QByteArray> &arguments, const QString &workingDirectory)
{
    // Every byte as \ooo inside printf's format, so that no byte needs quoting.
    QString script = u"exec \"$0\""_s;
    for (const QByteArray &argument : arguments) {
        script += u" \"$(printf '"_s;
        // Three octal digits per byte: 0xE9 is 233 and becomes \351. Without the uchar cast a
        // negative char would widen to a huge number.
        for (const char c : argument)
            script += u"\\%1"_s.arg(uint(uchar(c)), 3, 8, QChar(u'0'));
        script += u"')\""_s;
    }
    QProcess process;
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    // The argument after the script becomes $0, the program to exec. As exec replaces the shell,
    // the exit code and a kill concern the program itself.
    process.start(u"/bin/sh"_s, {u"-c"_s, script, appExecutable()});
    return waitFor(process);
}
