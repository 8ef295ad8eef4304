#include "support/appprocess.h"

#include <QProcess>

QStringList AppRun::lines() const
{
    QString text = QString::fromUtf8(out);
    if (text.endsWith(u'\n'))
        text.chop(1);
    if (text.isEmpty())
        return {};
    return text.split(u'\n');
}

QString appExecutable()
{
    return QStringLiteral(ORVANE_BUNDLE_DIR "/Contents/MacOS/Orvane");
}

AppRun runApp(const QStringList &arguments, const QString &workingDirectory, const QProcessEnvironment &environment)
{
    AppRun run;
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(appExecutable(), arguments);
    if (!process.waitForStarted(10000))
        return run;
    process.closeWriteChannel();
    run.started = true;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}
