#pragma once

#include "net/httpclient.h"
#include "update/p256.h"
#include "update/stagedupdate.h"
#include "update/updateenvironment.h"
#include "update/updatemanifest.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUrl>

#include <QCoroTask>

#include <atomic>
#include <memory>
#include <optional>

// The update client: is there a newer, genuine build for this copy, and if
// so, is it downloaded, checked and staged? It fetches the signed update list
// and its signature, decides whether the listed build is to be offered,
// downloads the archive into the support folder (streamed, never held
// whole), checks size, digest, unpacking, the one bundle inside, its
// identity, build number, program and seal, and records it in "staged.json".
//
// What decides whether a fetched update list can be trusted, and the checks
// the installer repeats, are static members usable without a client.
class UpdateService
{
public:
    // The list and its signature are read up to this many bytes.
    static constexpr qint64 largestListBytes = 262144;
    // Archives larger than this are never offered.
    static constexpr qint64 largestArchiveBytes = 200LL * 1024 * 1024;

    // The client's own HTTP session: nothing cached, 20 s without data and
    // 300 s in all for a transfer.
    static HttpClient::Options sessionOptions();

    explicit UpdateService(UpdateEnvironment environment = UpdateEnvironment::process(),
                           HttpClient::Options options = sessionOptions());
    ~UpdateService();
    UpdateService(const UpdateService &) = delete;
    UpdateService &operator=(const UpdateService &) = delete;

    // At quit: an unpack under way stops and removes what it wrote; waits
    // until it has. Later stagings are refused.
    void abandonStaging();

    // The service's HTTP session (tests shorten its time-outs).
    HttpClient &http()
    {
        return *m_http;
    }

    // The staged update to offer, or nothing when there is none. Throws
    // UpdateError (see updateerror.h for the user texts); a folder that
    // cannot be made for unpacking throws the system's own error.
    QCoro::Task<std::optional<StagedUpdate>> prepareUpdate();

    // The signature's address: the list's with ".sig" added to the last
    // part of its path (query and fragment kept).
    static QUrl signatureURL(const QUrl &list);

    // The SHA-256 of a file as 64 lower-case hexadecimal digits, read in
    // 1 MiB pieces. Throws UpdateError::verify("unreadable").
    static QString sha256(const QString &path);
    // Runs a program with its output thrown away and waits for its end: the
    // exit status, or -1 when it cannot be started or does not end normally.
    static int run(const QString &tool, const QStringList &arguments);
    // Checks an application bundle: Info.plist a dictionary, the running
    // program's identifier, the expected build, one plain program name naming
    // an executable file in Contents/MacOS, and an intact seal. Throws
    // UpdateError::verify with "Info.plist", "a different app", "build
    // number", "no program inside" or "code seal".
    static void validate(const QString &app, qint64 expectedBuild, const BundleInfo &running = BundleInfo::main());
    // The program a bundle's Info.plist names, when the name is one plain
    // file name of a regular file in Contents/MacOS; else empty.
    static QString programPath(const QString &app);
    // The entry for this platform of a genuine list that this program
    // understands; nothing for a genuine list of another schema or without
    // an entry. Throws UpdateError: badSignature when the signature text is
    // not strict base64 of one DER P-256 signature by `key` over the
    // unchanged list bytes (checked before any byte of the list is read);
    // badManifest("format") for a list not in the expected form;
    // badManifest("entry") for an entry whose build is below 1 or whose
    // checksum is not 64 characters long.
    static std::optional<UpdateManifest::Entry> verifiedEntry(QByteArrayView manifest, QByteArrayView signature,
                                                              const P256::PublicKey &key);

    // Whether the running system's version is at least the dotted version in
    // the text. On Linux the system version is VERSION_ID of os-release
    // (Debian 12 is 12). A text without any number is always met.
    static bool systemIsAtLeast(QStringView minimum);

    // The comparison behind systemIsAtLeast, against a given system version
    // (major, minor, patch; missing parts are 0).
    static bool versionIsAtLeast(QStringView minimum, const QList<qint64> &system);
    // The running system's version numbers; empty when they cannot be read.
    static QList<qint64> runningSystemVersion();
    // The version numbers of an os-release text (its VERSION_ID).
    static QList<qint64> osReleaseVersion(const QByteArray &osRelease);
    // The decimal numbers of a dotted text: empty pieces and pieces that are
    // not numbers are dropped.
    static QList<qint64> versionNumbers(QStringView text);

private:
    // A request of the service: redirects held to the address rule, a failed
    // transfer thrown as UpdateError::download with its user text.
    QCoro::Task<HttpResponse> send(HttpRequest request);
    QCoro::Task<QByteArray> fetch(QUrl url, QString what);
    QCoro::Task<StagedUpdate> downloadAndStage(UpdateManifest::Entry entry, QUrl from);
    QCoro::Task<StagedUpdate> stage(UpdateManifest::Entry entry, QUrl from, QString buildFolder);
    QCoro::Task<> download(QUrl from, QString file, qint64 expectedSize);

    UpdateEnvironment m_environment;
    std::unique_ptr<HttpClient> m_http;
    std::shared_ptr<std::atomic<bool>> m_stopping = std::make_shared<std::atomic<bool>>(false);
    // The checks and the unpack of the latest download, off the main thread.
    QFuture<void> m_staging;
};
