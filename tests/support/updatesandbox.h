#pragma once

#include "support/testbundle.h"
#include "update/stagedupdate.h"
#include "update/updateenvironment.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <utility>

class UserDefaults;

// One test's world of updating, all inside a temporary folder: the running
// bundle (<root>/Applications/Orvane.app), the support folder, the folder
// of desktop entries and the settings file. Programs the installer would
// start are recorded, not started.
class UpdateSandbox
{
public:
    explicit UpdateSandbox(const TestBundleContents &running = {});

    QString root() const
    {
        return m_dir.path();
    }
    QString bundlePath() const;
    QString applicationsFolder() const;

    // The environment of a process started now: its snapshot is the bundle
    // that stands at the path at this moment.
    UpdateEnvironment environment() const;
    // The settings store, shared with every environment made here.
    UserDefaults &defaults() const
    {
        return *m_defaults;
    }

    // A bundle of the given build unpacked where a download would put it,
    // with "staged.json" naming it.
    StagedUpdate stage(qint64 build, TestBundleContents contents = {});
    // The support folder of every environment made here.
    QString supportDirectory() const;

    // What the installer asked to start, one line per call: program and arguments joined by " | ".
    QStringList started() const
    {
        return *m_started;
    }
    QList<InstallStep> reached() const
    {
        return *m_reached;
    }

    // Steers the system calls of every later environment.
    std::function<bool(const QString &, const QString &)> exchange;
    std::function<bool(const QString &, const QString &)> rename;
    std::function<bool(const QString &, const QString &)> copy;

    // The build number Info.plist gives at a path; -1 when there is nothing.
    static qint64 buildAt(const QString &bundle);

private:
    QTemporaryDir m_dir;
    std::shared_ptr<UserDefaults> m_defaults;
    std::shared_ptr<QStringList> m_started = std::make_shared<QStringList>();
    std::shared_ptr<QList<InstallStep>> m_reached = std::make_shared<QList<InstallStep>>();
    TestBundleContents m_running;
};
