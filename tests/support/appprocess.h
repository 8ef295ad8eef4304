#pragma once

#include <QByteArray>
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
