#pragma once

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The built program, run as its own process.
struct AppRun
{
    bool started = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    // Standard output split into lines (the final line feed ends the last one).
    QStringList lines() const;
};

QString appExecutable();

AppRun runApp(const QStringList &arguments, const QString &workingDirectory = QString(),
              const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

// The same with arguments given as raw bytes, for names that are not valid
// UTF-8 (QProcess would pass them re-encoded). A shell builds the argument
// vector from octal escapes and execs the program.
AppRun runAppWithRawArguments(const QList<QByteArray> &arguments, const QString &workingDirectory = QString());
