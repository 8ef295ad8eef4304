/*
 * Runs the real built program through updates, as separate processes, against a loopback server
 * and inside a temporary folder. Copies of the built bundle get their own identifier, build
 * number, list address and public key, so the program finds the list this world signs and
 * publishes. Processes are launched with an environment that points their home, settings and data
 * into the folder. Those started by the program itself are found through /proc, and must have
 * ended before the folder goes.
 */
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
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <sys/types.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QString builtIdentifier()
{
    const auto built = BundleInfo::fromBundle(QStringLiteral(ORVANE_BUNDLE_DIR));
    // The fallback serves when the built bundle cannot be read.
    return built ? built->identifier() : u"com.local.tallyport"_s;
}

} // namespace

UpdateWorld::UpdateWorld()
    : m_key(OpenSslKey::generate())
    , m_identifier(builtIdentifier() + u".updatetest"_s)
{
    QDir().mkpath(m_dir.filePath(u"Applications"_s));
    QDir().mkpath(m_dir.filePath(u"publish"_s));
    // The order matters: makeBuild() uses the key and writes the server's address into Info.plist,
    // so both are checked before it runs.
    m_ready = m_dir.isValid() && m_key && m_server.isListening() && makeBuild(appPath(), oldBuild);
}

UpdateWorld::~UpdateWorld()
{
    // Runs before the members are destroyed, so the folder and the server are still there for
    // processes that are finishing.
    waitUntilSettled(std::chrono::seconds(30));
}

QString UpdateWorld::appPath() const
{
    // As the program sees itself: symbolic links in the path resolved.
    return QDir(QDir(m_dir.path()).canonicalPath()).filePath(u"Applications/Orvane.app"_s);
}

QString UpdateWorld::previousPath() const
{
    return QFileInfo(appPath()).path() + u"/.Orvane (previous).app"_s;
}

QString UpdateWorld::incomingPath() const
{
    return QFileInfo(appPath()).path() + u"/.Orvane (incoming).app"_s;
}

QString UpdateWorld::supportDirectory() const
{
    // Must agree with XDG_DATA_HOME in environmentWith(), or the tests would look in another
    // folder than the program.
    return QDir(QDir(m_dir.path()).canonicalPath()).filePath(u"data/"_s + m_identifier + u"/Updates"_s);
}

QString UpdateWorld::settingsPath() const
{
    // Lies in the folder given to the program as XDG_CONFIG_HOME.
    return m_dir.filePath(u"config/"_s + m_identifier + u".ini"_s);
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
    return m_server.url(u"/orvane/update.json"_s);
}

QUrl UpdateWorld::archiveURL() const
{
    return m_server.url(u"/orvane/Orvane-101.zip"_s);
}

bool UpdateWorld::makeBuild(const QString &path, qint64 build, const QList<std::pair<QString, QString>> &keys,
                            bool seal) const
{
    // Clears what an earlier build left at the path, so no old files mix with the copy.
    FileTree::remove(path);
    QDir().mkpath(QFileInfo(path).path());
    if (!FileTree::copy(QStringLiteral(ORVANE_BUNDLE_DIR), path))
        return false;
    QList<std::pair<QString, QString>> changes{
        {u"CFBundleIdentifier"_s, m_identifier},
        {u"CFBundleVersion"_s, QString::number(build)},
        {u"CFBundleShortVersionString"_s, u"1.0."_s + QString::number(build)},
        {u"OrvaneUpdateManifestURL"_s, listURL().toString()},
        {u"OrvaneUpdatePublicKey"_s, QString::fromLatin1(m_key->publicKeyDER().toBase64())},
    };
    // Changes are applied in order, so the caller's come last and win: a further CFBundleVersion
    // replaces the build number above.
    changes += keys;
    if (!TestBundle::setKeys(path, changes))
        return false;
    // Sealing follows the key changes, as the seal is to be made over the final Info.plist.
    // Without it, the copy with changed keys is already a success.
    return !seal || TestBundle::sealWithTool(path);
}

QByteArray UpdateWorld::zipOf(const QString &bundle, const std::function<void(ZipArchive &)> &extra) const
{
    ZipArchive zip;
    // Stored entries are quick to write; a sanitizer build's program may
    // grow near the 200 MiB an archive may have, and is deflated then.
    constexpr qint64 storedUpTo = 120LL * 1024 * 1024;
    // The limit is 125829120 bytes, judged by the program file alone.
    zip.setStored(QFileInfo(bundle + u"/Contents/MacOS/Orvane"_s).size() <= storedUpTo);
    if (!zip.addFolder(bundle, u"Orvane.app/"_s))
        return {};
    // Called after the bundle's own entries, so a test can add to a complete archive.
    if (extra)
        extra(zip);
    return zip.bytes();
}

QByteArray UpdateWorld::newBuildArchive()
{
    // Built on first use and kept for this world, as copying, sealing and zipping are slow. A
    // failure leaves it empty, so the next call tries again.
    if (m_newBuildArchive.isEmpty()) {
        const QString bundle = m_dir.filePath(u"publish/Orvane.app"_s);
        if (makeBuild(bundle, newBuild))
            m_newBuildArchive = zipOf(bundle);
        FileTree::remove(bundle);
    }
    return m_newBuildArchive;
}

void UpdateWorld::publish(const QByteArray &archive, QJsonObject entry, std::optional<QByteArray> signature,
                          std::optional<QByteArray> list)
{
    // Here and below, a field the test has set is left alone, so it can publish a wrong hash or
    // size on purpose; the others are filled in to match the archive.
    if (!entry.contains(u"build"_s))
        entry[u"build"_s] = newBuild;
    if (!entry.contains(u"version"_s))
        entry[u"version"_s] = QString(u"1.0."_s + QString::number(newBuild));
    if (!entry.contains(u"url"_s))
        entry[u"url"_s] = u"Orvane-101.zip"_s;
    if (!entry.contains(u"sha256"_s))
        entry[u"sha256"_s] = QString::fromLatin1(QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex());
    if (!entry.contains(u"size"_s))
        entry[u"size"_s] = archive.size();
    if (!entry.contains(u"notes"_s))
        entry[u"notes"_s] = u"A steadier start."_s;
    // A list passed in is served byte for byte, and the entry is then not used.
    const QByteArray body = list.value_or(QJsonDocument(QJsonObject{{u"schema"_s, 1}, {u"mac"_s, entry}}).toJson());
    // Signs exactly the bytes that are served, including a list passed in. To get a signature that
    // does not match, a test has to pass one.
    const QByteArray sig = signature.value_or(m_key->sign(body).toBase64() + "\n");
    m_server.on("GET", listURL().path()).reply(LoopbackServer::Reply::json(body));
    m_server.on("GET", listURL().path() + u".sig"_s).reply(LoopbackServer::Reply::text(200, sig));
    // The archive is served at this path even when the entry names another address.
    m_server.on("GET", archiveURL().path()).reply(LoopbackServer::Reply::text(200, archive, "application/zip"));
}

bool UpdateWorld::stageNewBuild()
{
    // The 101 in the folder and in the version is written out, so it has to change together with
    // newBuild.
    const QString app = supportDirectory() + u"/101/app/Orvane.app"_s;
    if (!makeBuild(app, newBuild))
        return false;
    // Saved only after the bundle stands at the path the record names.
    StagedUpdate staged{newBuild, u"1.0.101"_s, u"A steadier start."_s, app};
    try {
        staged.save(supportDirectory());
    } catch (...) {
        return false;
    }
    return true;
}

QProcessEnvironment UpdateWorld::environmentWith(const QList<std::pair<QString, QString>> &extra) const
{
    // Starts empty rather than as a copy of the outer environment, so the tester's own settings
    // don't reach the program; only the names listed here pass through.
    QProcessEnvironment env;
    const QProcessEnvironment outer = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"PATH", "LANG", "LSAN_OPTIONS", "ASAN_OPTIONS", "UBSAN_OPTIONS", "QT_QPA_PLATFORM"})
        if (outer.contains(QString::fromLatin1(name)))
            env.insert(QString::fromLatin1(name), outer.value(QString::fromLatin1(name)));
    if (!env.contains(u"QT_QPA_PLATFORM"_s))
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.insert(u"HOME"_s, m_dir.filePath(u"home"_s));
    env.insert(u"XDG_CONFIG_HOME"_s, m_dir.filePath(u"config"_s));
    // Resolved like supportDirectory(), so that the program's paths and the tests' paths compare
    // equal as text.
    env.insert(u"XDG_DATA_HOME"_s, QDir(QDir(m_dir.path()).canonicalPath()).filePath(u"data"_s));
    env.insert(u"XDG_CACHE_HOME"_s, m_dir.filePath(u"cache"_s));
    env.insert(u"XDG_RUNTIME_DIR"_s, m_dir.filePath(u"runtime"_s));
    // The update log says why a check ended: the tests read it.
    env.insert(u"QT_LOGGING_RULES"_s, u"orvane.update.debug=true"_s);
    // Last, so a test can override any of the values above.
    for (const auto &[name, value] : extra)
        env.insert(name, value);
    QDir().mkpath(m_dir.filePath(u"runtime"_s));
    // Runtime folders are expected to be open to their owner alone.
    QFile::setPermissions(m_dir.filePath(u"runtime"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return env;
}

std::unique_ptr<QProcess> UpdateWorld::launch(const QList<std::pair<QString, QString>> &environment) const
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environmentWith(environment));
    process->setWorkingDirectory(m_dir.path());
    // Only standard output is dropped; standard error stays piped for waitForLog() and finish().
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(appPath() + u"/Contents/MacOS/Orvane"_s, {});
    return process;
}

UpdateWorld::Run UpdateWorld::finish(QProcess &process, std::chrono::milliseconds limit)
{
    Run run;
    // A process may have ended long before it is collected.
    if (process.state() == QProcess::Starting)
        process.waitForStarted(10000);
    // The run goes back as it was constructed, without the started mark.
    if (process.error() == QProcess::FailedToStart)
        return run;
    run.started = true;
    // The loopback server answers from this thread's event loop.
    if (!LoopbackServer::waitUntil([&] { return process.state() == QProcess::NotRunning; }, limit)) {
        // A process killed at the limit ends by a signal, so it is reported below as crashed with
        // exit code -1.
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
    // peek() looks at the current read channel, which is standard output by default.
    process.setReadChannel(QProcess::StandardError);
    QByteArray found;
    LoopbackServer::waitUntil(
        [&] {
            // Peeked, not read: finish() still collects the whole log.
            const QByteArray log = process.peek(16 * 1024 * 1024);
            // When the log holds several of the texts, the last of them in the list is the one
            // returned, whatever their order in the log.
            for (const QByteArray &text : texts)
                if (log.contains(text))
                    found = text;
            // Stops when the process ends too, as no more log can come; the result is empty if no
            // text was seen.
            return !found.isEmpty() || process.state() == QProcess::NotRunning;
        },
        limit);
    return found;
}

bool UpdateWorld::waitForCheck(std::chrono::milliseconds limit) const
{
    // Opens the settings anew on each poll, since another process writes the time. A missing value
    // must read as not above 0 for the wait to work.
    return LoopbackServer::waitUntil([&] { return settings()->real(u"update.lastCheck"_s) > 0; }, limit);
}

void UpdateWorld::stopAll()
{
    // Covers processes the program started itself, not just those launched from here.
    for (qint64 pid : processes())
        ::kill(pid_t(pid), SIGKILL);
    waitUntilSettled(std::chrono::seconds(30));
}

UpdateWorld::Run UpdateWorld::start(const QList<std::pair<QString, QString>> &environment,
                                    std::chrono::milliseconds limit)
{
    const auto process = launch(environment);
    // The process object lives in this function until finish() has collected it.
    return finish(*process, limit);
}

qint64 UpdateWorld::startDetached(const QList<std::pair<QString, QString>> &environment)
{
    QProcess process;
    process.setProcessEnvironment(environmentWith(environment));
    process.setWorkingDirectory(m_dir.path());
    process.setProgram(appPath() + u"/Contents/MacOS/Orvane"_s);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    // 0 stands for a failed start. The process is not tied to the QProcess object and runs on
    // after this returns.
    return process.startDetached(&pid) ? pid : 0;
}

QList<qint64> UpdateWorld::processes() const
{
    // The bundle path is launched in its resolved form, so the marker has to be resolved as well
    // to be found in a command line.
    const QByteArray marker = QFile::encodeName(QDir(m_dir.path()).canonicalPath());
    QList<qint64> found;
    const QStringList entries = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        // /proc holds other folders besides the numbered ones. The test's own process is left out,
        // or settling could wait for itself and stopAll() could kill it.
        if (!number || pid == QCoreApplication::applicationPid())
            continue;
        QFile cmdline(u"/proc/"_s + entry + u"/cmdline"_s);
        // A process that ended since the listing fails to open and is skipped; one that has ended
        // but is not yet collected has an empty command line and does not match.
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(marker))
            found.append(pid);
    }
    return found;
}

bool UpdateWorld::waitUntilSettled(std::chrono::milliseconds limit)
{
    if (LoopbackServer::waitUntil([&] { return processes().isEmpty(); }, limit))
        return true;
    // Past the limit the rest are killed, but the answer stays false, so a test can tell this from
    // a normal end. It does not wait for the killed ones to go.
    for (qint64 pid : processes())
        ::kill(pid_t(pid), SIGKILL);
    return false;
}

qint64 UpdateWorld::buildAt(const QString &bundle)
{
    const auto info = BundleInfo::fromBundle(bundle);
    // -1 means no bundle could be read at the path.
    return info ? UpdateConfig::currentBuild(*info) : -1;
}
