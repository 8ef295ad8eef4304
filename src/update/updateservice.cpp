/*
 * Turns the configured update list into a checked, unpacked build on disk. prepareUpdate() fetches
 * the list and its signature, lets verifiedEntry() vouch for them, and drops builds this copy
 * should not take; downloadAndStage() then saves the archive and has a worker thread check and
 * unpack it. Requests go through send(), which gives failures one error type. The worker shares
 * the m_stopping flag with the service, and m_staging is the handle abandonStaging() waits on. An
 * empty result means there is nothing to offer, while failures are thrown.
 */
#include "update/updateservice.h"

#include "foundation/numbertext.h"
#include "foundation/unicodetext.h"
#include "platform/plistreader.h"
#include "platform/userdefaults.h"
#include "records/dataserviceerror.h"
#include "update/archiveunpacker.h"
#include "update/base64.h"
#include "update/bundleseal.h"
#include "update/filetree.h"
#include "update/updateconfig.h"
#include "update/updateerror.h"
#include "update/updatekeys.h"
#include "update/updatelog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtConcurrent>

#include <QCoroFuture>

#include <sys/stat.h>
#include <system_error>

using namespace Qt::Literals::StringLiterals;

namespace {

// A missing text, bad Base64 and an unusable key all end as no key, which makes prepareUpdate()
// throw notConfigured before it sends a request.
std::optional<P256::PublicKey> configuredKey(const BundleInfo &bundle)
{
    const auto text = UpdateConfig::info(u"OrvaneUpdatePublicKey"_s, bundle);
    if (!text)
        return std::nullopt;
    const auto der = Base64::decodeStrict(text->toLatin1());
    if (!der)
        return std::nullopt;
    return P256::PublicKey::fromDER(*der);
}

// Any failure of a transfer as the service's own error: its UpdateError as
// it is, a failed transfer with its user text, anything else with its words.
UpdateError asDownloadError(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const UpdateError &e) {
        return e;
    } catch (const TransportError &e) {
        return UpdateError::download(e.description());
    } catch (const std::exception &e) {
        return UpdateError::download(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return UpdateError::download(u"unknown failure"_s);
    }
}

// The outcome of the staging done off the main thread.
struct Staging
{
    // One of the two is set: the build on success, the error otherwise. stage() rethrows the error
    // once it has resumed.
    std::optional<StagedUpdate> staged;
    std::exception_ptr error;
};

// Checks and unpacks a downloaded archive and records the staged build.
// Runs on a worker thread: it only touches files.
StagedUpdate stageArchive(const UpdateManifest::Entry &entry, const QString &buildFolder,
                          const UpdateEnvironment &environment, const std::atomic<bool> &stop)
{
    const QString archive = QDir(buildFolder).filePath(u"update.zip"_s);
    const QFileInfo archiveInfo(archive);
    // The size is compared first because it costs nothing, while the digest reads the whole file.
    // A missing archive counts as -1, which no accepted entry can equal, as prepareUpdate()
    // demands at least 1.
    if ((archiveInfo.exists() ? archiveInfo.size() : -1) != entry.size)
        throw UpdateError::verify(u"size"_s);
    // The list may write its digest in capitals, hence the lower case.
    if (UpdateService::sha256(archive) != entry.sha256.toLower())
        throw UpdateError::verify(u"checksum"_s);

    const QString appFolder = QDir(buildFolder).filePath(u"app"_s);
    if (!QDir().mkpath(appFolder))
        throw std::system_error(errno, std::generic_category(), "the folder for unpacking cannot be made");
    // Unpacked into a folder of its own, so nothing from the archive can land on update.zip beside
    // it. Raising the stop flag lets abandonStaging() end a long unpack early.
    const ArchiveUnpacker::Outcome unpacked = ArchiveUnpacker::unpack(archive, appFolder, {}, &stop);
    if (!unpacked.ok) {
        qCDebug(lcUpdate) << "archive refused:" << unpacked.problem;
        throw UpdateError::verify(u"unpack"_s);
    }
    QFile::remove(archive);

    // Exactly one bundle, and a real folder: a link named "….app" could
    // point anywhere.
    const QStringList names =
        QDir(appFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Other entries beside the bundle are tolerated, but two names ending in ".app" are refused,
    // even if one is hidden, because the listing includes hidden entries.
    QStringList apps;
    for (const QString &name : names)
        if (QFileInfo(name).suffix() == u"app")
            apps.append(name);
    if (apps.size() != 1 || !FileTree::isRealDirectory(FileTree::below(appFolder, apps.first())))
        throw UpdateError::verify(u"contents"_s);
    const QString app = FileTree::below(appFolder, apps.first());
    UpdateService::validate(app, entry.build, environment.bundle);

    const StagedUpdate staged{entry.build, entry.version, entry.notes, QDir::cleanPath(app)};
    // Saved last, so the record never names a bundle that has not passed validate().
    staged.save(environment.supportDirectory);
    return staged;
}

// Removes a build folder of the support folder, never through a link.
void removeBuildFolder(const QString &supportDirectory, qint64 build)
{
    // A refusal is logged and not thrown, because this also runs while another failure is being
    // handled, and that one must stay the one reported.
    if (FileTree::removeIn(supportDirectory, QString::number(build), UpdateConfig::supportFolderOwnParts)
        == FileTree::Opened::refused)
        qCWarning(lcUpdate) << "the update folder" << supportDirectory
                            << "or the one above it is a link or not a folder; nothing in it is removed";
}

Staging stageOffThread(const UpdateManifest::Entry &entry, const QString &buildFolder,
                       const UpdateEnvironment &environment, std::shared_ptr<const std::atomic<bool>> stop)
{
    Staging staging;
    // Nothing may escape into the future: QtConcurrent would replace an exception that is not a
    // QException with QUnhandledException, and the UpdateError with its text would be lost.
    try {
        staging.staged = stageArchive(entry, buildFolder, environment, *stop);
    } catch (...) {
        staging.error = std::current_exception();
        // Removed here, not only by the caller: at quit nobody resumes it.
        removeBuildFolder(environment.supportDirectory, entry.build);
    }
    return staging;
}

// After a successful staging the support folder holds the staged record and
// the one build folder, nothing else.
void tidySupportFolder(const QString &supportDirectory, qint64 build)
{
    // For build 42 the entries "42" and "staged.json" stay, and a folder "41" from an earlier
    // staging goes.
    const auto kept = [number = QString::number(build)](const QString &name) {
        return name == number || name == u"staged.json";
    };
    if (FileTree::removeEntries(supportDirectory, kept, UpdateConfig::supportFolderOwnParts)
        == FileTree::Opened::refused)
        qCWarning(lcUpdate) << "the update folder" << supportDirectory
                            << "or the one above it is a link or not a folder; it is not tidied";
}

} // namespace

HttpClient::Options UpdateService::sessionOptions()
{
    HttpClient::Options options;
    // fetch() sets 60 s on its own requests; download() sets no timeout and relies on these
    // options.
    options.requestTimeout = std::chrono::seconds(20);
    options.resourceTimeout = std::chrono::seconds(300);
    options.reloadIgnoringCache = true;
    return options;
}

UpdateService::UpdateService(UpdateEnvironment environment, HttpClient::Options options)
    : m_environment(std::move(environment))
    , m_http(std::make_unique<HttpClient>(std::move(options)))
{
}

UpdateService::~UpdateService()
{
    abandonStaging();
}

void UpdateService::abandonStaging()
{
    // The flag goes up before the wait, or the wait would last for the whole unpack. It is never
    // lowered: after this call stage() refuses to start a worker. Waiting on a future that was
    // never started returns at once.
    m_stopping->store(true);
    m_staging.waitForFinished();
}

QUrl UpdateService::signatureURL(const QUrl &list)
{
    QUrl url = list;
    // The suffix goes on the path and not on the whole address, so a query survives:
    // "/list.json?x=1" becomes "/list.json.sig?x=1". The encoded form keeps escapes such as %2F
    // from turning into separators.
    url.setPath(list.path(QUrl::FullyEncoded) + u".sig"_s, QUrl::StrictMode);
    return url;
}

QCoro::Task<std::optional<StagedUpdate>> UpdateService::prepareUpdate()
{
    const BundleInfo &bundle = m_environment.bundle;
    const auto listURL = UpdateConfig::manifestURL(bundle);
    const auto key = configuredKey(bundle);
    if (!UpdateConfig::isEnabled(bundle) || !listURL || !key)
        throw UpdateError::notConfigured();

    const QByteArray list = co_await fetch(*listURL, u"update list"_s);
    const QByteArray signature = co_await fetch(signatureURL(*listURL), u"signature"_s);
    // Nothing in the list is used before its signature has been verified; the tests below rely on
    // that, above all the one that stores the highest build.
    const auto entry = verifiedEntry(list, signature, *key);
    if (!entry)
        co_return std::nullopt;

    const qint64 current = UpdateConfig::currentBuild(bundle);
    if (entry->build <= current)
        co_return std::nullopt;
    UserDefaults &defaults = *m_environment.defaults;
    const qint64 highest = defaults.integer(UpdateKeys::highestListedBuild());
    // If build 12 was listed before and 10 is running, a list naming 11 is ignored although 11 is
    // newer, 12 is still accepted, and 13 raises the mark to 13.
    if (entry->build < highest)
        co_return std::nullopt;
    if (entry->build > highest) {
        // Raised as soon as a genuine list names it, so that a list naming a
        // lower build is never offered again, whatever happens next.
        defaults.setInteger(UpdateKeys::highestListedBuild(), entry->build);
        defaults.sync();
    }
    // Without this a build that was rolled back would be downloaded again at the next check.
    if (UpdateKeys::rejectedBuilds(defaults).contains(entry->build))
        co_return std::nullopt;
    if (entry->minOS) {
        const bool met = m_environment.systemIsAtLeast ? m_environment.systemIsAtLeast(*entry->minOS)
                                                       : systemIsAtLeast(*entry->minOS);
        if (!met)
            co_return std::nullopt;
    }

    // The listed build is already staged, so it is not downloaded twice. If 12 is staged and the
    // list names 13, this does not match and 13 replaces it.
    if (const auto staged = StagedUpdate::read(m_environment.supportDirectory);
        staged && staged->build > current && staged->build == entry->build && FileTree::exists(staged->appPath))
        co_return staged;

    // An absolute address is judged as the list writes it; a relative one
    // lives on the list's own host.
    const QUrl written(entry->url, QUrl::StrictMode);
    const QUrl archiveURL = listURL->resolved(written);
    if (!written.isValid() || !archiveURL.isValid()
        || !UpdateConfig::isAllowed(written.isRelative() ? archiveURL.toString() : entry->url))
        throw UpdateError::badManifest(u"download address"_s);
    // Settled before any file is made, because this size becomes the limit for the body in
    // download().
    if (entry->size < 1 || entry->size > largestArchiveBytes)
        throw UpdateError::badManifest(u"size"_s);

    co_return co_await downloadAndStage(*entry, archiveURL);
}

QCoro::Task<HttpResponse> UpdateService::send(HttpRequest request)
{
    // Every hop of a redirect is held to the rule the first address met.
    request.allowRedirect = [](const QUrl &next) { return UpdateConfig::isAllowed(next.toString()); };
    HttpResponse response;
    try {
        response = co_await m_http->send(std::move(request));
    } catch (...) {
        throw asDownloadError(std::current_exception());
    }
    co_return response;
}

// The parameters are values because a coroutine can still be suspended when a caller's temporaries
// are gone. The second one names the reply in error texts, as in "signature: HTTP 404".
QCoro::Task<QByteArray> UpdateService::fetch(QUrl url, QString what)
{
    HttpRequest request;
    request.url = url;
    request.timeout = std::chrono::seconds(60);
    request.setHeader("Cache-Control", "no-cache");
    request.largestBody = largestListBytes;

    const HttpResponse response = co_await send(std::move(request));
    // The status first: a 404 page is "HTTP 404" whatever its size.
    if (!response.isSuccess())
        throw UpdateError::download(what + u": HTTP "_s + QString::number(response.statusCode));
    if (response.bodyTooLarge)
        throw UpdateError::badManifest(what + u" too large"_s);
    co_return response.body;
}

QCoro::Task<> UpdateService::download(QUrl from, QString file, qint64 expectedSize)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw UpdateError::download(out.errorString());
    qint64 received = 0;
    bool tooLong = false;
    bool writeFailed = false;

    HttpRequest request;
    request.url = from;
    request.largestBody = expectedSize;
    // Written to the file as it comes, and stopped as soon as it is longer
    // than the list says.
    request.receiver = [&](QByteArrayView piece) {
        received += piece.size();
        if (received > expectedSize) {
            tooLong = true;
            return false;
        }
        if (out.write(piece.data(), piece.size()) != piece.size()) {
            writeFailed = true;
            return false;
        }
        return true;
    };

    const HttpResponse response = co_await send(std::move(request));
    // The status is judged before the length, so an error page is reported by its HTTP code and
    // not as a wrong size.
    if (!response.isSuccess())
        throw UpdateError::download(u"HTTP "_s + QString::number(response.statusCode));
    // QFile buffers its writes, so a full disk may show only at the flush.
    if (writeFailed || !out.flush())
        throw UpdateError::download(out.errorString());
    out.close();
    // A body that is too short passes here; stageArchive() catches it by comparing the file's
    // size.
    if (tooLong || response.bodyTooLarge)
        throw UpdateError::verify(u"size"_s);
}

QCoro::Task<StagedUpdate> UpdateService::downloadAndStage(UpdateManifest::Entry entry, QUrl from)
{
    const QString support = m_environment.supportDirectory;
    const QString buildFolder = QDir(support).filePath(QString::number(entry.build));
    // The support folder and the one above it are this program's: a link
    // there would take the download, and the tidying after it, elsewhere.
    for (const QString &own : {QFileInfo(support).path(), support}) {
        if (FileTree::exists(own) && !FileTree::isRealDirectory(own)) {
            qCWarning(lcUpdate) << "the update folder" << own << "is a link or not a folder; nothing is downloaded";
            throw UpdateError::download(u"no place to save it"_s);
        }
    }
    // Clears what an earlier attempt at the same build may have left, so old files cannot mix with
    // the new ones.
    removeBuildFolder(support, entry.build);
    if (!QDir().mkpath(buildFolder))
        throw UpdateError::download(u"no place to save it"_s);

    // From here on a failure leaves no part of the build folder behind.
    std::optional<StagedUpdate> staged;
    std::exception_ptr failure;
    try {
        staged = co_await stage(entry, from, buildFolder);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The worker removes the folder after its own failures; this also covers those before it
        // started, such as a broken download or a failed rename.
        removeBuildFolder(support, entry.build);
        std::rethrow_exception(failure);
    }
    // Waits until staged.json names the new build. Tidying earlier would delete a previously
    // staged build while the record still pointed to it.
    tidySupportFolder(m_environment.supportDirectory, entry.build);
    co_return *staged;
}

QCoro::Task<StagedUpdate> UpdateService::stage(UpdateManifest::Entry entry, QUrl from, QString buildFolder)
{
    // The archive has a temporary name while it is being written, so update.zip stands for a
    // transfer that ran to its end.
    const QString partial = QDir(buildFolder).filePath(u"update.zip.download"_s);
    co_await download(from, partial, entry.size);
    if (!QFile::rename(partial, QDir(buildFolder).filePath(u"update.zip"_s)))
        throw UpdateError::download(u"the download could not be moved into place"_s);

    // Digest, unpacking and the bundle checks read the whole build: they run
    // off the main thread. (The future is named first: GCC 12 destroys some
    // temporaries of a co_await expression twice.)
    if (m_stopping->load())
        throw UpdateError::download(u"stopped"_s);
    // The worker gets copies of its arguments and a share of the flag, so it does not depend on
    // the service object staying alive.
    QFuture<Staging> work = QtConcurrent::run(stageOffThread, entry, buildFolder, m_environment,
                                              std::shared_ptr<const std::atomic<bool>>(m_stopping));
    m_staging = QFuture<void>(work);
    const Staging result = co_await work;
    if (result.error)
        std::rethrow_exception(result.error);
    co_return *result.staged;
}

QString UpdateService::sha256(const QString &path)
{
    const auto digest = FileTree::sha256(path);
    // An unreadable file throws, so callers never compare an empty digest.
    if (!digest)
        throw UpdateError::verify(u"unreadable"_s);
    return *digest;
}

int UpdateService::run(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(tool, arguments);
    // Blocks the calling thread without a time limit. A tool that cannot start or that crashes
    // gives -1; otherwise its own exit code is returned.
    if (!process.waitForStarted(-1))
        return -1;
    process.waitForFinished(-1);
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QString UpdateService::programPath(const QString &app)
{
    const auto plist = PlistReader::readFile(QDir(app).filePath(u"Contents/Info.plist"_s));
    if (!plist || plist->typeId() != QMetaType::QVariantMap)
        return QString();
    const QVariant name = plist->toMap().value(u"CFBundleExecutable"_s);
    if (name.typeId() != QMetaType::QString)
        return QString();
    const QString text = name.toString();
    // The name must be a single path component: "../x" or ".." would lead out of Contents/MacOS.
    if (text.isEmpty() || text.contains(u'/') || text == u"." || text == u"..")
        return QString();
    const QString path = QDir(app).filePath(u"Contents/MacOS/"_s + text);
    struct stat info;
    // lstat() does not follow links, so a link in the program's place is refused even when it
    // points to a regular file.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return QString();
    return path;
}

void UpdateService::validate(const QString &app, qint64 expectedBuild, const BundleInfo &running)
{
    // The checks run from cheap to costly, and the first to fail throws with a word that names it.
    // They change nothing, so a bundle can be validated again just before it is installed.
    const auto plist = PlistReader::readFile(QDir(app).filePath(u"Contents/Info.plist"_s));
    if (!plist || plist->typeId() != QMetaType::QVariantMap)
        throw UpdateError::verify(u"Info.plist"_s);
    const QVariantMap info = plist->toMap();

    const QVariant identifier = info.value(u"CFBundleIdentifier"_s);
    if (identifier.typeId() != QMetaType::QString || identifier.toString() != running.identifier())
        throw UpdateError::verify(u"a different app"_s);

    const QVariant build = info.value(u"CFBundleVersion"_s);
    // The value must be a string: "42" matches an expected 42, a plist integer 42 does not. Text
    // that is no number parses to nothing and so matches no build.
    if (build.typeId() != QMetaType::QString
        || NumberText::parseInteger(build.toString().trimmed()) != std::optional<qint64>(expectedBuild))
        throw UpdateError::verify(u"build number"_s);

    const QString program = programPath(app);
    if (program.isEmpty()
        || !(QFileInfo(program).permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther)))
        throw UpdateError::verify(u"no program inside"_s);

    // Comes last, after the property list and the program have proved usable.
    const BundleSeal::Outcome seal = BundleSeal::verify(app);
    if (!seal.ok) {
        qCDebug(lcUpdate) << "seal broken:" << seal.problem;
        throw UpdateError::verify(u"code seal"_s);
    }
}

using namespace Qt::Literals::StringLiterals;

std::optional<UpdateManifest::Entry> UpdateService::verifiedEntry(QByteArrayView manifest, QByteArrayView signature,
                                                                  const P256::PublicKey &key)
{
    // Bytes that are not UTF-8 read as empty text, which then fails below.
    // White space is Unicode's, as for the key: a no-break space counts.
    QByteArray signatureText;
    if (QByteArrayView(signature).isValidUtf8())
        signatureText = UnicodeText::trimmed(QString::fromUtf8(signature)).toUtf8();
    const auto signatureDER = Base64::decodeStrict(signatureText);
    // The signature covers the bytes exactly as they were received, so it is checked before
    // decoding; a list that was parsed and written out again would no longer match.
    if (!signatureDER || !P256::isSignatureDER(*signatureDER) || !key.isValidSignature(*signatureDER, manifest)) {
        qCDebug(lcUpdate) << "update list refused: its signature does not verify";
        throw UpdateError::badSignature();
    }

    const auto list = Json::decode<UpdateManifest>(manifest);
    if (!list) {
        qCDebug(lcUpdate) << "update list refused: not in the expected form";
        throw UpdateError::badManifest(u"format"_s);
    }
    // A newer list format is left alone, and a list without a build for this
    // platform offers nothing: neither is an error.
    if (list->schema != 1 || !list->mac) {
        qCDebug(lcUpdate) << "update list left alone: schema" << list->schema
                          << "with an entry here:" << bool(list->mac);
        return std::nullopt;
    }
    const UpdateManifest::Entry &entry = *list->mac;
    // The digest's length in characters as a reader counts them.
    if (entry.build < 1 || UnicodeText::characterCount(entry.sha256) != 64) {
        qCDebug(lcUpdate) << "update list refused: its entry is not usable";
        throw UpdateError::badManifest(u"entry"_s);
    }
    return entry;
}

QList<qint64> UpdateService::versionNumbers(QStringView text)
{
    QList<qint64> numbers;
    // Pieces that are not whole numbers are skipped and not read as 0: "14.0" gives 14 and 0,
    // "12.x.3" gives 12 and 3.
    for (QStringView piece : text.split(u'.', Qt::SkipEmptyParts)) {
        if (const auto value = NumberText::parseInteger(piece))
            numbers.append(*value);
    }
    return numbers;
}

bool UpdateService::versionIsAtLeast(QStringView minimum, const QList<qint64> &system)
{
    const QList<qint64> wanted = versionNumbers(minimum);
    // A minimum without any number sets no limit.
    if (wanted.isEmpty())
        return true;
    // Missing parts count as 0 and the first difference decides. "12" on 12.4 compares 12 with 12,
    // then 0 with 4, and is met; "14.1" on 14 fails at 1 against 0. Parts after the third are not
    // compared.
    for (int i = 0; i < 3; ++i) {
        const qint64 want = i < wanted.size() ? wanted[i] : 0;
        const qint64 have = i < system.size() ? system[i] : 0;
        if (have != want)
            return have > want;
    }
    return true;
}

QList<qint64> UpdateService::osReleaseVersion(const QByteArray &osRelease)
{
    for (QByteArray line : osRelease.split('\n')) {
        line = line.trimmed();
        if (!line.startsWith("VERSION_ID="))
            continue;
        QByteArray value = line.mid(int(qstrlen("VERSION_ID="))).trimmed();
        // The length test keeps a lone quote from counting as both ends of a pair.
        // VERSION_ID="24.10" loses its quotes and gives 24 and 10.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return versionNumbers(QString::fromUtf8(value));
    }
    return {};
}

QList<qint64> UpdateService::runningSystemVersion()
{
    // The first file that opens decides, even if it holds no version; the second is a fallback for
    // when the first cannot be opened.
    for (const QString &path : {u"/etc/os-release"_s, u"/usr/lib/os-release"_s}) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            return osReleaseVersion(file.readAll());
    }
    return {};
}

// prepareUpdate() uses this when the environment brings no test of its own.
bool UpdateService::systemIsAtLeast(QStringView minimum)
{
    // A system whose version cannot be read counts as version 0, so a build
    // that names a minimum is not installed on it.
    return versionIsAtLeast(minimum, runningSystemVersion());
}
