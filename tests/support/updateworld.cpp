#include "support/updateworld.h"

#include "platform/bundleinfo.h"
#include "platform/userdefaults.h"
#include "support/testbundle.h"
#include "support/ziparchive.h"
#include "update/filetree.h"
#include "update/stagedupdate.h"
#include "update/updateconfig.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <sys/types.h>

namespace {

QString builtIdentifier()
{
    const auto built = BundleInfo::fromBundle(QStringLiteral(ORVANE_BUNDLE_DIR));
    return built ? built->identifier() : QStringLiteral("com.local.tallyport");
}

} // namespace

UpdateWorld::UpdateWorld() : m_key(OpenSslKey::generate()), m_identifier(builtIdentifier() + QStringLiteral(".updatetest"))
{
    QDir().mkpath(m_dir.filePath(QStringLiteral("Applications")));
    QDir().mkpath(m_dir.filePath(QStringLiteral("publish")));
    m_ready = m_dir.isValid() && m_key && m_server.isListening() && makeBuild(appPath(), oldBuild);
}

UpdateWorld::~UpdateWorld()
{
    waitUntilSettled(std::chrono::seconds(30));
}

QString UpdateWorld::appPath() const
{
    // As the program sees itself: symbolic links in the path resolved.
    return QDir(QDir(m_dir.path()).canonicalPath()).filePath(QStringLiteral("Applications/Orvane.app"));
}

QString UpdateWorld::previousPath() const
{
    return QFileInfo(appPath()).path() + QStringLiteral("/.Orvane (previous).app");
}

QString UpdateWorld::incomingPath() const
{
    return QFileInfo(appPath()).path() + QStringLiteral("/.Orvane (incoming).app");
}

QString UpdateWorld::supportDirectory() const
{
    return QDir(QDir(m_dir.path()).canonicalPath()).filePath(QStringLiteral("data/") + m_identifier + QStringLiteral("/Updates"));
}

QString UpdateWorld::settingsPath() const
{
    return m_dir.filePath(QStringLiteral("config/") + m_identifier + QStringLiteral(".ini"));
}

std::unique_ptr<UserDefaults> UpdateWorld::settings() const
{
    auto store = std::make_unique<UserDefaults>(settingsPath());
    // Qt keeps what it read of a settings file for the next store over it;
    // the processes wrote since.
    store->sync();
    return store;
}

QUrl UpdateWorld::listURL() const
{
    return m_server.url(QStringLiteral("/orvane/update.json"));
}

QUrl UpdateWorld::archiveURL() const
{
    return m_server.url(QStringLiteral("/orvane/Orvane-101.zip"));
}

bool UpdateWorld::makeBuild(const QString &path, qint64 build, const QList<std::pair<QString, QString>> &keys,
                            bool seal) const
{
    FileTree::remove(path);
    QDir().mkpath(QFileInfo(path).path());
    if (!FileTree::copy(QStringLiteral(ORVANE_BUNDLE_DIR), path))
        return false;
    QList<std::pair<QString, QString>> changes{
        {QStringLiteral("CFBundleIdentifier"), m_identifier},
        {QStringLiteral("CFBundleVersion"), QString::number(build)},
        {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0.") + QString::number(build)},
        {QStringLiteral("OrvaneUpdateManifestURL"), listURL().toString()},
        {QStringLiteral("OrvaneUpdatePublicKey"), QString::fromLatin1(m_key->publicKeyDER().toBase64())},
    };
    changes += keys;
    if (!TestBundle::setKeys(path, changes))
        return false;
    return !seal || TestBundle::sealWithTool(path);
}

QByteArray UpdateWorld::zipOf(const QString &bundle, const std::function<void(ZipArchive &)> &extra) const
{
    ZipArchive zip;
    zip.setStored(true);
    if (!zip.addFolder(bundle, QStringLiteral("Orvane.app/")))
        return {};
    if (extra)
        extra(zip);
    return zip.bytes();
}

QByteArray UpdateWorld::newBuildArchive()
{
    if (m_newBuildArchive.isEmpty()) {
        const QString bundle = m_dir.filePath(QStringLiteral("publish/Orvane.app"));
        if (makeBuild(bundle, newBuild))
            m_newBuildArchive = zipOf(bundle);
        FileTree::remove(bundle);
    }
    return m_newBuildArchive;
}

void UpdateWorld::publish(const QByteArray &archive, QJsonObject entry, std::optional<QByteArray> signature,
                          std::optional<QByteArray> list)
{
    if (!entry.contains(QStringLiteral("build")))
        entry[QStringLiteral("build")] = newBuild;
    if (!entry.contains(QStringLiteral("version")))
        entry[QStringLiteral("version")] = QString(QStringLiteral("1.0.") + QString::number(newBuild));
    if (!entry.contains(QStringLiteral("url")))
        entry[QStringLiteral("url")] = QStringLiteral("Orvane-101.zip");
    if (!entry.contains(QStringLiteral("sha256")))
        entry[QStringLiteral("sha256")] =
            QString::fromLatin1(QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex());
    if (!entry.contains(QStringLiteral("size")))
        entry[QStringLiteral("size")] = archive.size();
    if (!entry.contains(QStringLiteral("notes")))
        entry[QStringLiteral("notes")] = QStringLiteral("A steadier start.");
    const QByteArray body =
        list.value_or(QJsonDocument(QJsonObject{{QStringLiteral("schema"), 1}, {QStringLiteral("mac"), entry}}).toJson());
    const QByteArray sig = signature.value_or(m_key->sign(body).toBase64() + "\n");
    m_server.on("GET", listURL().path()).reply(LoopbackServer::Reply::json(body));
    m_server.on("GET", listURL().path() + QStringLiteral(".sig")).reply(LoopbackServer::Reply::text(200, sig));
    m_server.on("GET", archiveURL().path()).reply(LoopbackServer::Reply::text(200, archive, "application/zip"));
}

bool UpdateWorld::stageNewBuild()
{
    const QString app = supportDirectory() + QStringLiteral("/101/app/Orvane.app");
    if (!makeBuild(app, newBuild))
        return false;
    StagedUpdate staged{newBuild, QStringLiteral("1.0.101"), QStringLiteral("A steadier start."), app};
    try {
        staged.save(supportDirectory());
    } catch (...) {
        return false;
    }
    return true;
}

QProcessEnvironment UpdateWorld::environmentWith(const QList<std::pair<QString, QString>> &extra) const
{
    QProcessEnvironment env;
    const QProcessEnvironment outer = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"PATH", "LANG", "LSAN_OPTIONS", "ASAN_OPTIONS", "UBSAN_OPTIONS", "QT_QPA_PLATFORM"})
        if (outer.contains(QString::fromLatin1(name)))
            env.insert(QString::fromLatin1(name), outer.value(QString::fromLatin1(name)));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), QDir(QDir(m_dir.path()).canonicalPath()).filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
    // The update log says why a check ended: the tests read it.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("orvane.update.info=true"));
    for (const auto &[name, value] : extra)
        env.insert(name, value);
    QDir().mkpath(m_dir.filePath(QStringLiteral("runtime")));
    QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return env;
}

std::unique_ptr<QProcess> UpdateWorld::launch(const QList<std::pair<QString, QString>> &environment) const
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environmentWith(environment));
    process->setWorkingDirectory(m_dir.path());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(appPath() + QStringLiteral("/Contents/MacOS/Orvane"), {});
    return process;
}

UpdateWorld::Run UpdateWorld::finish(QProcess &process, std::chrono::milliseconds limit)
{
    Run run;
    // A process may have ended long before it is collected.
    if (process.state() == QProcess::Starting)
        process.waitForStarted(10000);
    if (process.error() == QProcess::FailedToStart)
        return run;
    run.started = true;
    // The loopback server answers from this thread's event loop.
    if (!LoopbackServer::waitUntil([&] { return process.state() == QProcess::NotRunning; }, limit)) {
        process.kill();
        process.waitForFinished();
    }
    run.crashed = process.exitStatus() == QProcess::CrashExit;
    run.exitCode = run.crashed ? -1 : process.exitCode();
    run.err = process.readAllStandardError();
    return run;
}

QByteArray UpdateWorld::waitForLog(QProcess &process, const QList<QByteArray> &texts, std::chrono::milliseconds limit)
{
    process.setReadChannel(QProcess::StandardError);
    QByteArray found;
    LoopbackServer::waitUntil(
        [&] {
            // Peeked, not read: finish() still collects the whole log.
            const QByteArray log = process.peek(16 * 1024 * 1024);
            for (const QByteArray &text : texts)
                if (log.contains(text))
                    found = text;
            return !found.isEmpty() || process.state() == QProcess::NotRunning;
        },
        limit);
    return found;
}

bool UpdateWorld::waitForCheck(std::chrono::milliseconds limit) const
{
    return LoopbackServer::waitUntil([&] { return settings()->real(QStringLiteral("update.lastCheck")) > 0; }, limit);
}

void UpdateWorld::stopAll()
{
    for (qint64 pid : processes())
        ::kill(pid_t(pid), SIGKILL);
    waitUntilSettled(std::chrono::seconds(30));
}

UpdateWorld::Run UpdateWorld::start(const QList<std::pair<QString, QString>> &environment,
                                    std::chrono::milliseconds limit)
{
    const auto process = launch(environment);
    return finish(*process, limit);
}

qint64 UpdateWorld::startDetached(const QList<std::pair<QString, QString>> &environment)
{
    QProcess process;
    process.setProcessEnvironment(environmentWith(environment));
    process.setWorkingDirectory(m_dir.path());
    process.setProgram(appPath() + QStringLiteral("/Contents/MacOS/Orvane"));
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    return process.startDetached(&pid) ? pid : 0;
}

QList<qint64> UpdateWorld::processes() const
{
    const QByteArray marker = QFile::encodeName(QDir(m_dir.path()).canonicalPath());
    QList<qint64> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || pid == QCoreApplication::applicationPid())
            continue;
        QFile cmdline(QStringLiteral("/proc/") + entry + QStringLiteral("/cmdline"));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(marker))
            found.append(pid);
    }
    return found;
}

bool UpdateWorld::waitUntilSettled(std::chrono::milliseconds limit)
{
    if (LoopbackServer::waitUntil([&] { return processes().isEmpty(); }, limit))
        return true;
    for (qint64 pid : processes())
        ::kill(pid_t(pid), SIGKILL);
    return false;
}

qint64 UpdateWorld::buildAt(const QString &bundle)
{
    const auto info = BundleInfo::fromBundle(bundle);
    return info ? UpdateConfig::currentBuild(*info) : -1;
}
