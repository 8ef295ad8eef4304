#pragma once

// The end-to-end world of the self-update: real copies of the built bundle
// as builds N and N+1 (an update-test identifier, Info.plist build numbers
// rewritten, sealed with the seal tool), a P-256 key made by the openssl
// tool, an update list signed with it and served with the archive by the
// loopback server, and real processes of the copies with their own home,
// settings and data folders, all inside one temporary folder.
//
//     UpdateWorld world;
//     world.publish(world.buildArchive(world.newBuild));
//     const UpdateWorld::Run run = world.start({{"ORVANE_TEST_QUIT_AFTER", "12"}});
//     world.waitUntilSettled();
//     EXPECT_EQ(world.buildAtPath(), world.newBuild);

#include "support/loopbackserver.h"
#include "support/opensslcli.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QProcess;
class UserDefaults;
class ZipArchive;

class UpdateWorld
{
public:
    UpdateWorld();
    ~UpdateWorld();
    bool isReady() const
    {
        return m_ready;
    }

    const qint64 oldBuild = 100; // N, installed at the start
    const qint64 newBuild = 101; // N+1, offered by the list

    QString root() const
    {
        return m_dir.path();
    }
    QString identifier() const
    {
        return m_identifier;
    }
    // <root>/Applications/Orvane.app: where the running copy lives.
    QString appPath() const;
    QString previousPath() const;
    QString incomingPath() const;
    QString supportDirectory() const;
    QString settingsPath() const;
    // A fresh read of the settings file the processes write.
    std::unique_ptr<UserDefaults> settings() const;

    // A copy of the built bundle at `path`, with this world's identifier,
    // the given build number and update settings, Info.plist keys changed
    // by `keys`, then sealed with the seal tool (unless `seal` is false).
    bool makeBuild(const QString &path, qint64 build, const QList<std::pair<QString, QString>> &keys = {},
                   bool seal = true) const;
    // The stored ZIP of a bundle folder, named "Orvane.app/…" inside, with
    // whatever `extra` adds after it.
    QByteArray zipOf(const QString &bundle, const std::function<void(ZipArchive &)> &extra = {}) const;
    // The archive of build N+1 (made once, then kept).
    QByteArray newBuildArchive();

    // Serves an update list offering `entry` (the "mac" object; "sha256"
    // and "size" filled from `archive` when absent), signed with the
    // world's key unless `signature` is given, and the archive beside it.
    void publish(const QByteArray &archive, QJsonObject entry = {}, std::optional<QByteArray> signature = {},
                 std::optional<QByteArray> list = {});
    // The list's and the archive's addresses.
    QUrl listURL() const;
    QUrl archiveURL() const;
    LoopbackServer &server()
    {
        return m_server;
    }
    OpenSslKey &key()
    {
        return *m_key;
    }

    // Puts build N+1 where a finished download would have put it, with
    // "staged.json" naming it.
    bool stageNewBuild();

    struct Run
    {
        bool started = false;
        bool crashed = false; // ended by a signal (SIGKILL)
        int exitCode = -1;
        QByteArray err;
    };
    // Runs the program of the bundle at appPath() to its end (the launch
    // checks may end it at once, having started another copy). `environment`
    // adds variables to the world's own.
    Run start(const QList<std::pair<QString, QString>> &environment = {},
              std::chrono::milliseconds limit = std::chrono::seconds(120));
    // The same, started and left running: several worlds run side by side,
    // and finish() collects each.
    std::unique_ptr<QProcess> launch(const QList<std::pair<QString, QString>> &environment = {}) const;
    static Run finish(QProcess &process, std::chrono::milliseconds limit = std::chrono::seconds(120));
    // Waits until the running process has written one of the texts to its
    // standard error (the update log); the text found, or empty.
    static QByteArray waitForLog(QProcess &process, const QList<QByteArray> &texts,
                                 std::chrono::milliseconds limit = std::chrono::seconds(120));
    // Waits until some copy has ended a check (it records the time).
    bool waitForCheck(std::chrono::milliseconds limit = std::chrono::seconds(120)) const;
    // Kills every process of this world by its id and waits for them.
    void stopAll();
    // Starts it and returns at once; kill(pid) or wait for it.
    qint64 startDetached(const QList<std::pair<QString, QString>> &environment = {});

    // Waits until no process of this world runs any more (a relaunched copy
    // goes through /bin/sh first, so command lines are searched, not only
    // programs); false when some still run at the limit, which are then
    // killed by their process ids.
    bool waitUntilSettled(std::chrono::milliseconds limit = std::chrono::seconds(120));
    // The ids of the processes whose command line names this world's folder.
    QList<qint64> processes() const;

    // The build number Info.plist gives at a path; -1 when there is none.
    static qint64 buildAt(const QString &bundle);
    qint64 buildAtPath() const
    {
        return buildAt(appPath());
    }

private:
    QProcessEnvironment environmentWith(const QList<std::pair<QString, QString>> &extra) const;

    QTemporaryDir m_dir;
    LoopbackServer m_server;
    std::optional<OpenSslKey> m_key;
    QString m_identifier;
    QByteArray m_newBuildArchive;
    bool m_ready = false;
};
