// The update service against the loopback server: which lists are trusted,
// which builds are offered, and how a downloaded archive becomes a staged
// build or is refused with nothing left behind.

#include "platform/userdefaults.h"
#include "records/dataserviceerror.h"
#include "support/loopbackserver.h"
#include "support/networkfaults.h"
#include "support/opensslcli.h"
#include "support/taskrunner.h"
#include "support/updatesandbox.h"
#include "support/ziparchive.h"
#include "update/bundleseal.h"
#include "update/filetree.h"
#include "update/p256.h"
#include "update/updateerror.h"
#include "update/updatekeys.h"
#include "update/updateservice.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using Reply = LoopbackServer::Reply;

namespace {

// One published update: the running build 5 asks the loopback server, which
// offers build 6 at /updates/orvane.json (signature and archive beside it).
// A row changes what it needs, then check() runs one prepareUpdate().
struct Publication
{
    // A fresh signing key per publication means a signature made for one publication does not
    // match another's public key.
    Publication()
    {
        key = P256::SigningKey::generate();
        newBuild.build = u"6"_s;
        // The entry leaves out sha256 and size on purpose. compose() adds them from the finished
        // archive unless a row has set them first.
        mac = QJsonObject{
            {u"build"_s, 6}, {u"version"_s, u"2.0"_s}, {u"url"_s, u"Orvane-6.zip"_s}, {u"notes"_s, u"Faster start"_s}};
    }

    QUrl listURL() const
    {
        return server.url(u"/updates/orvane.json"_s);
    }

    // Builds the sandbox on first use and keeps it. The running build's Info.plist keys are fixed
    // at that moment, so manifestURL, withKey and running must be set before the first call to
    // sandbox(), supportDirectory() or check(). Later changes to them have no effect.
    UpdateSandbox &sandbox()
    {
        if (!m_sandbox) {
            // An unset manifestURL means the loopback list. A row that sets one replaces it, even
            // with a null string, because value_or looks at the optional and not at the text.
            running.keys = {{u"OrvaneUpdateManifestURL"_s, manifestURL.value_or(listURL().toString())}};
            if (withKey)
                running.keys.append(
                    {u"OrvaneUpdatePublicKey"_s, QString::fromLatin1(key->publicKey().derRepresentation().toBase64())});
            m_sandbox = std::make_unique<UpdateSandbox>(running);
        }
        return *m_sandbox;
    }

    // The archive of the new build: its bundle, plus whatever a row adds.
    QByteArray makeArchive()
    {
        // The folder is deleted when this method returns, so the archive's bytes are taken in the
        // return statement, while the bundle is still on disk.
        QTemporaryDir dir;
        const QString bundle = TestBundle::make(dir.filePath(u"Orvane.app"_s), newBuild);
        // This runs after the bundle has been made and sealed. A row that edits the bundle and
        // wants to be refused for something other than the seal has to seal it again itself.
        if (changeBundle)
            changeBundle(bundle);
        ZipArchive zip;
        zip.addFolder(bundle, u"Orvane.app/"_s);
        // Extra entries go in after the real bundle, and compose() takes the size and digest from
        // the result. Such an archive therefore matches its list and is judged by its contents.
        if (addEntries)
            addEntries(zip);
        return zip.bytes();
    }

    // Makes whatever a row left unset: archive, entry, list, signature.
    void compose()
    {
        // The order matters: the digest and size come from the archive, the list from the entry,
        // and the signature from the list. Parts that are already set are kept, so a row may call
        // compose() early, alter one part, and rely on the second call from check() to leave the
        // mismatch alone.
        if (archive.isNull())
            archive = makeArchive();
        if (!mac.contains(u"sha256"_s))
            mac[u"sha256"_s] =
                QString::fromLatin1(QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex());
        // The test is for the key and not the value, so a row's size of 0 reaches the list as it
        // is.
        if (!mac.contains(u"size"_s))
            mac[u"size"_s] = archive.size();
        // Once the list exists, further changes to mac no longer reach the server. Rows that call
        // compose() early must edit list itself.
        if (list.isNull())
            list = QJsonDocument(QJsonObject{{u"schema"_s, 1}, {u"mac"_s, mac}}).toJson();
        // The newline makes this a signature file with a line ending. Rows that sign by hand leave
        // it out, and such a signature is accepted too, as the test of the largest readable list
        // shows.
        if (signature.isNull())
            signature = key->signature(list).toBase64() + "\n";
    }

    void serve()
    {
        // A fault takes over the list's route only. The signature and archive are still served
        // normally, so a failed check can be put down to the list.
        if (listFault)
            NetworkFaults::serve(server.on("GET", u"/updates/orvane.json"_s), *listFault, list);
        else
            server.on("GET", u"/updates/orvane.json"_s).reply(listReply.value_or(Reply::json(list)));
        server.on("GET", u"/updates/orvane.json.sig"_s).reply(signatureReply.value_or(Reply::text(200, signature)));
        // The archive keeps this path whatever build the list names, so tests offering build 7 or
        // 9 still count requests for Orvane-6.zip.
        server.on("GET", u"/updates/Orvane-6.zip"_s)
            .reply(archiveReply.value_or(Reply::text(200, archive, "application/zip")));
    }

    // "staged 6", "none", or the error as "kind(detail)".
    std::string check()
    {
        sandbox();
        compose();
        serve();
        UpdateEnvironment environment = sandbox().environment();
        // Version 12 is met in every case, and any other minimum is met unless systemIsOld is set.
        // A list asking for 99.0 is thus passed over only by a row that also sets the flag.
        environment.systemIsAtLeast = [this](QStringView minimum) { return minimum == u"12" || !systemIsOld; };
        // Each check gets a new service, so whatever a second check() on the same publication
        // still knows was kept in the sandbox's folder or defaults, not in the service object.
        UpdateService service(environment, options);
        if (listFault)
            NetworkFaults::prepare(service.http(), *listFault);
        // The wait is bounded, so a check that hangs gives "unfinished" and fails its comparison
        // instead of blocking the whole run.
        const auto outcome = runTask(service.prepareUpdate(), NetworkFaults::patience);
        if (!outcome.finished)
            return "unfinished";
        // Success without a value means that no build was offered. That is a normal outcome and is
        // told apart from an error.
        if (outcome.ok())
            return outcome.value() ? "staged " + std::to_string(outcome.value()->build) : "none";
        if (const auto e = outcome.errorAs<UpdateError>()) {
            // Indexed by the numeric value of the error's kind, so the names must stay in the
            // enum's order. A kind added to the enum needs its name here at the same position.
            static const char *kinds[] = {"badManifest", "download",      "verify",
                                          "install",     "notConfigured", "badSignature"};
            const std::string kind = kinds[int(e->kind())];
            // The detail tells apart failures of one kind: a verify error with the detail "size"
            // reads "verify(size)", while one with no detail is the bare kind, as in
            // "badSignature".
            return e->detail().isEmpty() ? kind : kind + "(" + e->detail().toStdString() + ")";
        }
        return "other: " + outcome.errorText().toStdString();
    }

    // Asking for the path also builds the sandbox if it does not exist yet, which fixes the
    // running build's keys.
    QString supportDirectory()
    {
        return sandbox().environment().supportDirectory;
    }
    QStringList supportEntries()
    {
        // Hidden entries are included so that a leftover dot file would show up, and sorting by
        // name lets a test compare the list directly.
        return QDir(supportDirectory()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    LoopbackServer server;
    std::optional<P256::SigningKey> key;
    TestBundleContents running;
    std::optional<QString> manifestURL;
    bool withKey = true;
    TestBundleContents newBuild;
    std::function<void(const QString &bundle)> changeBundle;
    std::function<void(ZipArchive &)> addEntries;
    // A null array here, or in list and signature below, asks compose() to make that part.
    QByteArray archive;
    QJsonObject mac;
    QByteArray list;
    QByteArray signature;
    // These replace what is sent without changing what compose() derives. A reply that carries the
    // real archive must therefore be built from the stored archive, so that the bytes match the
    // digest in the list.
    std::optional<Reply> listReply, signatureReply, archiveReply;
    // The list's route plays a fault of the shared fault table instead.
    std::optional<NetworkFault> listFault;
    bool systemIsOld = false;
    // Handed to the service by check(), so a row can shorten a timeout before the service is made.
    HttpClient::Options options = UpdateService::sessionOptions();

private:
    std::unique_ptr<UpdateSandbox> m_sandbox;
};

// Gives a well-formed signature over the right bytes, made with a key the running build does not
// hold. Only the identity of the signer is wrong.
QByteArray signedBy(const QByteArray &list)
{
    const auto other = P256::SigningKey::generate();
    return other->signature(list).toBase64();
}

// A list of exactly `size` bytes: the JSON padded with spaces inside.
QByteArray paddedList(const QJsonObject &mac, qsizetype size)
{
    QByteArray list = QJsonDocument(QJsonObject{{u"schema"_s, 1}, {u"mac"_s, mac}}).toJson(QJsonDocument::Compact);
    // The spaces go just after the opening brace, where JSON allows blanks, so the list still
    // parses to the same content. The requested size must not be less than the compact length, or
    // the count of spaces would be negative.
    list.insert(1, QByteArray(size - list.size(), ' '));
    return list;
}

} // namespace

// Follows one good update through to disk: the folder's entries, the record read back, the seal of
// the unpacked bundle and the remembered build number. The exact listings matter because a
// forgotten archive or working folder would appear in them.
TEST(UpdateStaging, AGoodBuildIsStagedAndNothingElseIsLeft)
{
    Publication p;
    ASSERT_EQ(p.check(), "staged 6");
    EXPECT_EQ(p.supportEntries(), (QStringList{u"6"_s, u"staged.json"_s}));
    EXPECT_EQ(
        QDir(p.supportDirectory() + u"/6/app"_s).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{u"Orvane.app"_s});
    EXPECT_EQ(QDir(p.supportDirectory() + u"/6"_s).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{u"app"_s});
    // Read from the folder and not taken from the service's answer, so this covers what a later
    // start of the program would find.
    const auto staged = StagedUpdate::read(p.supportDirectory());
    ASSERT_TRUE(staged);
    EXPECT_EQ(*staged, (StagedUpdate{6, u"2.0"_s, u"Faster start"_s, p.supportDirectory() + u"/6/app/Orvane.app"_s}));
    EXPECT_TRUE(BundleSeal::verify(staged->appPath).ok);
    EXPECT_EQ(p.sandbox().defaults().integer(UpdateKeys::highestListedBuild()), 6);

    const auto requests = p.server.requests("GET", u"/updates/orvane.json"_s);
    ASSERT_EQ(requests.size(), 1);
    // In HTTP this header tells caches on the way to ask the origin server again before answering,
    // so an old stored list is not taken for the current one.
    EXPECT_EQ(requests[0].header("Cache-Control"), "no-cache");
    // value(0) gives an empty request when there was none, so a missing request fails the
    // comparison without indexing past the end.
    EXPECT_EQ(p.server.requests("GET", u"/updates/orvane.json.sig"_s).value(0).header("Cache-Control"), "no-cache");
}

// Each row: what the publication (or the network) does, and the outcome.
// A refused build leaves no build folder behind.
TEST(UpdateStaging, ListsBuildsAndArchivesThatAreRefused)
{
    struct Case
    {
        const char *name;
        std::function<void(Publication &)> arrange;
        // The exact text check() must return. Some rows expect "staged 6": they mark the accepted
        // side of a rule whose refused side stands nearby.
        std::string want;
    };
    const QList<Case> cases{
        // The list and its signature.
        {"list not found", [](Publication &p) { p.listReply = Reply::text(404, "no"); },
         "download(update list: HTTP 404)"},
        {"list server error", [](Publication &p) { p.listReply = Reply::text(500, "down"); },
         "download(update list: HTTP 500)"},
        {"unsigned list", [](Publication &p) { p.signatureReply = Reply::text(404, "no"); },
         "download(signature: HTTP 404)"},
        {"signature server error", [](Publication &p) { p.signatureReply = Reply::text(500, "x"); },
         "download(signature: HTTP 500)"},
        {"list signed by another key",
         [](Publication &p) {
             // The list has to exist before it can be signed. The compose() inside check() then
             // finds both parts set and keeps the foreign signature.
             p.compose();
             p.signature = signedBy(p.list);
         },
         "badSignature"},
        {"list changed after signing",
         [](Publication &p) {
             p.compose();
             p.signature = p.key->signature(p.list).toBase64();
             // Changed after signing and to the same length, so the list still parses and only the
             // signature can reveal the edit.
             p.list.replace("2.0", "2.1");
         },
         "badSignature"},
        {"truncated signature",
         [](Publication &p) {
             p.compose();
             const QByteArray der = p.key->signature(p.list);
             // Three bytes are cut from the DER form before encoding. The text is still proper
             // Base64, but the signature it decodes to is incomplete.
             p.signature = der.left(der.size() - 3).toBase64();
         },
         "badSignature"},
        {"list of 262,145 bytes",
         [](Publication &p) {
             p.compose();
             // One byte more than 256 KiB (262,144), the size another test shows being accepted.
             // compose() has filled in mac by now, so the padded list carries a true digest and
             // size.
             p.list = paddedList(p.mac, 262145);
             // Signed again because compose() signed the shorter list. With a good signature, only
             // the length is left to refuse.
             p.signature = p.key->signature(p.list).toBase64();
         },
         "badManifest(update list too large)"},
        {"a 404 page past the limit is still a 404",
         [](Publication &p) { p.listReply = Reply::text(404, QByteArray(300000, 'x')); },
         "download(update list: HTTP 404)"},
        {"signature past the limit",
         [](Publication &p) { p.signatureReply = Reply::text(200, QByteArray(262145, 'A')); },
         "badManifest(signature too large)"},
        // Which builds are offered.
        {"the running build", [](Publication &p) { p.mac[u"build"_s] = 5; }, "none"},
        {"an older build (downgrade)", [](Publication &p) { p.mac[u"build"_s] = 4; }, "none"},
        {"below the highest build listed before",
         [](Publication &p) { p.sandbox().defaults().setInteger(UpdateKeys::highestListedBuild(), 7); }, "none"},
        {"a rejected build",
         [](Publication &p) {
             p.sandbox().defaults().setIntegerList(UpdateKeys::rejectedBuilds(), {3, 6});
         },
         "none"},
        {"a newer system needed",
         [](Publication &p) {
             p.mac[u"minOS"_s] = u"99.0"_s;
             p.systemIsOld = true;
         },
         "none"},
        {"a system this one meets", [](Publication &p) { p.mac[u"minOS"_s] = u"12"_s; }, "staged 6"},
        {"archive address on plain http to another host",
         [](Publication &p) { p.mac[u"url"_s] = u"http://downloads.example.com/Orvane-6.zip"_s; },
         "badManifest(download address)"},
        {"archive address naming this machine another way",
         [](Publication &p) {
             p.mac[u"url"_s] =
                 QString(u"http://2130706433:"_s + QString::number(p.server.port()) + u"/updates/Orvane-6.zip"_s);
         },
         "badManifest(download address)"},
        {"archive address on another host, relative to the scheme",
         [](Publication &p) { p.mac[u"url"_s] = u"//downloads.example.com/Orvane-6.zip"_s; },
         "badManifest(download address)"},
        {"archive address absolute on this machine",
         [](Publication &p) { p.mac[u"url"_s] = p.server.url(u"/updates/Orvane-6.zip"_s).toString(); }, "staged 6"},
        {"archive address not an address", [](Publication &p) { p.mac[u"url"_s] = u"http://[x"_s; },
         "badManifest(download address)"},
        {"size 0", [](Publication &p) { p.mac[u"size"_s] = 0; }, "badManifest(size)"},
        {"size past 200 MiB", [](Publication &p) { p.mac[u"size"_s] = 209715201; }, "badManifest(size)"},
        // The archive.
        {"archive not found", [](Publication &p) { p.archiveReply = Reply::text(404, "no"); }, "download(HTTP 404)"},
        {"archive one byte short",
         [](Publication &p) {
             p.archive = p.makeArchive();
             // The list promises one byte more than is sent. The digest is still that of the real
             // archive, so the length alone is wrong.
             p.mac[u"size"_s] = p.archive.size() + 1;
         },
         "verify(size)"},
        {"archive past its size",
         [](Publication &p) {
             p.archive = p.makeArchive();
             p.mac[u"size"_s] = p.archive.size() - 1;
         },
         "verify(size)"},
        {"tampered archive",
         [](Publication &p) {
             p.archive = p.makeArchive();
             // The digest is recorded before the byte is changed. Left to compose(), it would be
             // taken from the altered archive and would match.
             p.mac[u"sha256"_s] =
                 QString::fromLatin1(QCryptographicHash::hash(p.archive, QCryptographicHash::Sha256).toHex());
             // Flipping one bit in the middle keeps the length, so the size check passes and the
             // digest decides.
             p.archive[p.archive.size() / 2] = char(p.archive[p.archive.size() / 2] ^ 1);
         },
         "verify(checksum)"},
        {"digest in upper case",
         [](Publication &p) {
             p.archive = p.makeArchive();
             p.mac[u"sha256"_s] =
                 QString::fromLatin1(QCryptographicHash::hash(p.archive, QCryptographicHash::Sha256).toHex().toUpper());
         },
         "staged 6"},
        {"an entry with ..",
         [](Publication &p) { p.addEntries = [](ZipArchive &z) { z.addFile(u"Orvane.app/../escaped"_s, "x"); }; },
         "verify(unpack)"},
        {"an absolute entry",
         [](Publication &p) { p.addEntries = [](ZipArchive &z) { z.addFile(u"/tmp/orvane-staging-escaped"_s, "x"); }; },
         "verify(unpack)"},
        {"an escaping link",
         [](Publication &p) {
             // The link lies in Orvane.app/Contents. Its four steps up lead to Orvane.app, to the
             // folder being unpacked into, and then two levels above that.
             p.addEntries = [](ZipArchive &z) { z.addSymlink(u"Orvane.app/Contents/up"_s, u"../../../.."_s); };
         },
         "verify(unpack)"},
        {"two apps",
         [](Publication &p) {
             p.addEntries = [](ZipArchive &z) { z.addFile(u"Other.app/Contents/Info.plist"_s, "<plist/>"); };
         },
         "verify(contents)"},
        {"a zip bomb: 16 MiB of zeros in a few KiB",
         [](Publication &p) {
             p.addEntries = [](ZipArchive &z) {
                 // 16 << 20 is 16,777,216 bytes. The list's size describes the small compressed
                 // archive and is correct, so the refusal comes from unpacking and not from the
                 // download.
                 z.addFile(u"Orvane.app/Contents/zeros"_s, QByteArray(16 << 20, '\0'));
             };
         },
         "verify(unpack)"},
        {"no app",
         [](Publication &p) {
             ZipArchive zip;
             zip.addFile(u"README"_s, "nothing here");
             p.archive = zip.bytes();
         },
         "verify(contents)"},
        {"the app a link",
         [](Publication &p) {
             ZipArchive zip;
             zip.addDirectory(u"real/"_s);
             // The link stays inside the archive, so unpacking has no reason to refuse it. The
             // refusal is for the app not being a real folder.
             zip.addSymlink(u"Orvane.app"_s, u"real"_s);
             p.archive = zip.bytes();
         },
         "verify(contents)"},
        {"no Info.plist",
         [](Publication &p) {
             p.changeBundle = [](const QString &b) {
                 QFile::remove(b + u"/Contents/Info.plist"_s);
                 // Sealed again so that the seal fits the changed bundle and the missing
                 // Info.plist is the one thing wrong.
                 BundleSeal::seal(b);
             };
         },
         "verify(Info.plist)"},
        {"another bundle identifier", [](Publication &p) { p.newBuild.identifier = u"com.example.other"_s; },
         "verify(a different app)"},
        {"a wrong build number", [](Publication &p) { p.newBuild.build = u"7"_s; }, "verify(build number)"},
        {"an executable named ../x", [](Publication &p) { p.newBuild.executable = u"../x"_s; },
         "verify(no program inside)"},
        {"a program that cannot run",
         [](Publication &p) {
             p.changeBundle = [](const QString &b) {
                 // Leaves the owner read and write rights but no right to execute, so the program
                 // is present and cannot be started.
                 QFile::setPermissions(b + u"/Contents/MacOS/Orvane"_s, QFile::ReadOwner | QFile::WriteOwner);
                 BundleSeal::seal(b);
             };
         },
         "verify(no program inside)"},
        {"a broken seal",
         [](Publication &p) {
             p.changeBundle = [](const QString &b) {
                 // There is no new seal after this edit, so the contents no longer match the old
                 // one. The file closes at the end of the lambda, which writes the added line out
                 // before the folder is zipped.
                 QFile file(b + u"/Contents/MacOS/Orvane"_s);
                 file.open(QIODevice::Append);
                 file.write("# added after sealing\n");
             };
         },
         "verify(code seal)"},
        {"no seal", [](Publication &p) { p.newBuild.sealed = false; }, "verify(code seal)"},
        // Redirects, each hop held to the address rule.
        {"list redirected to a refused address",
         [](Publication &p) { p.listReply = Reply::redirect(302, "http://updates.example.com/orvane.json"); },
         "download(The server redirected to an address that is not allowed.)"},
        {"archive redirected to a refused address",
         [](Publication &p) { p.archiveReply = Reply::redirect(302, "http://downloads.example.com/Orvane-6.zip"); },
         "download(The server redirected to an address that is not allowed.)"},
        {"archive redirected on this machine",
         [](Publication &p) {
             // Stored first so that the bytes on the mirror are the very ones compose() takes the
             // digest of.
             p.archive = p.makeArchive();
             p.archiveReply = Reply::redirect(302, "/mirror/Orvane-6.zip");
             p.server.on("GET", u"/mirror/Orvane-6.zip"_s).reply(Reply::text(200, p.archive));
         },
         "staged 6"},
        // A hop's body is never read: an endless one neither hangs the
        // check nor fills the memory.
        {"list redirected with an endless body",
         [](Publication &p) {
             p.compose();
             p.listReply = Reply::redirect(302, "/mirror/orvane.json").streamed(QByteArray(65536, 'r'), -1);
             // The mirror has the list but no signature beside it. To end in "staged 6", the
             // signature must be fetched from beside the original address and not the redirected
             // one.
             p.server.on("GET", u"/mirror/orvane.json"_s).reply(Reply::json(p.list));
         },
         "staged 6"},
        {"archive redirected with an endless body",
         [](Publication &p) {
             p.archive = p.makeArchive();
             p.archiveReply = Reply::redirect(302, "/mirror/Orvane-6.zip").streamed(QByteArray(65536, 'r'), -1);
             p.server.on("GET", u"/mirror/Orvane-6.zip"_s).reply(Reply::text(200, p.archive));
         },
         "staged 6"},
        {"list redirected in a loop",
         [](Publication &p) { p.listReply = Reply::redirect(302, "/updates/orvane.json"); },
         "download(Too many redirects.)"},
        // Network faults.
        {"list server stalls",
         [](Publication &p) {
             p.listReply = Reply::stalled();
             // Shortened so that the row ends in a fraction of a second and well within the
             // patience of check().
             p.options.requestTimeout = 300ms;
         },
         "download(The request timed out.)"},
        {"archive connection reset",
         [](Publication &p) {
             p.archive = p.makeArchive();
             // The connection is cut after 100 bytes, well before the end of the archive, so this
             // must be reported as a lost connection and not as a wrong size.
             p.archiveReply = Reply::text(200, p.archive).cutAfterBytes(100);
         },
         "download(The network connection was lost.)"},
        {"nobody listening",
         [](Publication &p) {
             // A port with no listener makes the connection itself fail. The address is still an
             // allowed one, otherwise the outcome would be "notConfigured".
             p.manifestURL = u"http://127.0.0.1:"_s + QString::number(LoopbackServer::closedPort()) + u"/u.json"_s;
         },
         "download(Could not connect to the server.)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row has its own server, key and sandbox, so a remembered or rejected build from one
        // row cannot sway the next.
        Publication p;
        c.arrange(p);
        EXPECT_EQ(p.check(), c.want);
        // This also covers the rows that expect "none": an offer that is passed over must leave as
        // little behind as one that is refused.
        if (c.want != "staged 6") {
            EXPECT_FALSE(FileTree::exists(p.supportDirectory() + u"/6"_s));
            EXPECT_FALSE(StagedUpdate::read(p.supportDirectory()).has_value());
        }
        // Where the absolute entry would land if its path were obeyed. It lies outside the
        // sandbox, so it needs a check of its own.
        EXPECT_FALSE(QFile::exists(u"/tmp/orvane-staging-escaped"_s));
    }
}

// The update folder and the application's folder above it are this
// program's own: a link at either, planted to reach elsewhere, refuses the
// download, and nothing where it leads is written or removed.
TEST(UpdateStaging, TheUpdateFolderIsNeverFollowedThroughALink)
{
    for (const bool linkAbove : {false, true}) {
        SCOPED_TRACE(linkAbove ? "the application's folder a link" : "the update folder a link");
        Publication p;
        const QString support = p.supportDirectory();
        // Planting at the parent makes the update folder resolve to elsewhere/Updates, while
        // planting at the folder itself makes it resolve to elsewhere. That is why the files and
        // folders below are laid out at both depths.
        const QString planted = linkAbove ? QFileInfo(support).path() : support;
        const QString elsewhere = p.sandbox().root() + u"/elsewhere"_s;
        // Folders named like builds are what a cleanup of old builds would pick, so they show
        // whether it reached through the link.
        QDir().mkpath(elsewhere + u"/5"_s);
        QDir().mkpath(elsewhere + u"/Updates/5"_s);
        for (const QString &file : {u"/unrelated.txt"_s, u"/Updates/unrelated.txt"_s}) {
            QFile unrelated(elsewhere + file);
            ASSERT_TRUE(unrelated.open(QIODevice::WriteOnly));
            unrelated.write("the user's");
        }
        // The link's parent has to exist, and the link's own place must still be free. Asking for
        // the support path earlier gave only its name, and the assertion below would catch a
        // folder already there.
        QDir().mkpath(QFileInfo(planted).path());
        ASSERT_TRUE(QFile::link(elsewhere, planted));

        EXPECT_EQ(p.check(), "download(no place to save it)");
        for (const QString &kept : {u"/unrelated.txt"_s, u"/5"_s, u"/Updates/unrelated.txt"_s, u"/Updates/5"_s})
            EXPECT_TRUE(FileTree::exists(elsewhere + kept)) << kept.toStdString();
        EXPECT_FALSE(FileTree::exists(elsewhere + u"/6"_s));
        EXPECT_FALSE(FileTree::exists(elsewhere + u"/Updates/6"_s));
        // The folder is refused before the archive is requested, so no bytes arrive that would
        // need a place.
        EXPECT_TRUE(p.server.requests("GET", u"/updates/Orvane-6.zip"_s).isEmpty());
    }
}

// The update list's rows of the network-fault tables: each fault of a bad
// connection on the list's address ends the check with its own user text,
// and nothing is staged.
TEST(UpdateStaging, NetworkFaultsOnTheListEndTheCheckWithTheirTexts)
{
    const auto download = [](const QString &detail) -> QString {
        return u"The update could not be downloaded ("_s + detail + u")."_s;
    };
    // A truncated body ends in the signature text, since the part that arrived is not what was
    // signed. The redirectToRefused row fails on connecting, unlike the earlier rows whose
    // redirect target breaks the address rule.
    const QList<FaultRow> rows{
        {NetworkFault::neverAnswers, download(u"The request timed out."_s)},
        {NetworkFault::dripsSlowly, download(u"The request timed out."_s)},
        {NetworkFault::resetMidBody, download(u"The network connection was lost."_s)},
        {NetworkFault::status401, download(u"update list: HTTP 401"_s)},
        {NetworkFault::status403, download(u"update list: HTTP 403"_s)},
        {NetworkFault::status429, download(u"update list: HTTP 429"_s)},
        {NetworkFault::status500, download(u"update list: HTTP 500"_s)},
        {NetworkFault::status502, download(u"update list: HTTP 502"_s)},
        {NetworkFault::status503, download(u"update list: HTTP 503"_s)},
        {NetworkFault::hugeBody, u"The update list could not be read (update list too large)."_s},
        {NetworkFault::endlessBody, u"The update list could not be read (update list too large)."_s},
        {NetworkFault::truncatedBody, u"The update list failed its signature check."_s},
        {NetworkFault::redirectLoop, download(u"Too many redirects."_s)},
        {NetworkFault::redirectToRefused, download(u"Could not connect to the server."_s)},
        {NetworkFault::hostNotFound, download(u"A server with the specified hostname could not be found."_s)},
        {NetworkFault::offline, download(u"The Internet connection appears to be offline."_s)},
    };
    for (const FaultRow &row : rows) {
        SCOPED_TRACE(NetworkFaults::name(row.fault));
        Publication p;
        p.listFault = row.fault;
        // Some faults depend on the address and not on the reply, so the origin comes from the
        // fault table. It must be set before sandbox() writes it into the running build.
        p.manifestURL = NetworkFaults::origin(p.server, row.fault) + u"/updates/orvane.json"_s;
        p.sandbox();
        p.compose();
        p.serve();
        UpdateEnvironment environment = p.sandbox().environment();
        // The steps of check() are repeated by hand because this test needs the error's user text
        // and a memory reading around the run. The service keeps its default options here.
        UpdateService service(environment);
        NetworkFaults::prepare(service.http(), row.fault);
        // Taken just before the run, so that only growth during the check counts. A negative
        // reading skips the memory comparison below.
        const qint64 heldBefore = NetworkFaults::heldBytes();
        const auto outcome = runTask(service.prepareUpdate(), NetworkFaults::patience);
        // The service's own time limits must end the check before the test's patience does, or a
        // silent server would hang the user's check as well.
        ASSERT_TRUE(outcome.finished);
        if (NetworkFaults::isHugeBody(row.fault) && heldBefore >= 0) {
            EXPECT_LT(NetworkFaults::heldBytes() - heldBefore, NetworkFaults::memorySlack);
        }
        const auto error = outcome.errorAs<UpdateError>();
        ASSERT_TRUE(error) << outcome.errorText().toStdString();
        EXPECT_EQ(error->errorDescription(), row.text);
        EXPECT_FALSE(FileTree::exists(p.supportDirectory() + u"/6"_s));
        EXPECT_TRUE(p.server.requests("GET", u"/updates/Orvane-6.zip"_s).isEmpty());
    }
}

// The accepted side of the limit: exactly 262,144 bytes is read, and the row with one byte more is
// refused.
TEST(UpdateStaging, ListsUpToTheLimitAreRead)
{
    Publication p;
    p.compose();
    p.list = paddedList(p.mac, 262144);
    p.signature = p.key->signature(p.list).toBase64();
    EXPECT_EQ(p.check(), "staged 6");
}

// Past a limit the transfer stops: the rest of an oversized body is never read.
// The bodies are sent over seconds, so the stop comes long before their end.
TEST(UpdateStaging, OversizedBodiesAreNotReadToTheirEnd)
{
    Publication list;
    // 8 MiB in pieces of 65,536 bytes is 128 pieces, and at 20 ms apart they take about 2.5
    // seconds. The blanks are not a signed list, so the answer also shows that the length is
    // judged before the signature.
    list.listReply = Reply::json(QByteArray(8 * 1024 * 1024, ' ')).trickle(65536, 20ms);
    EXPECT_EQ(list.check(), "badManifest(update list too large)");
    // The server may notice the closed connection a little after the check returns, so the test
    // waits for it.
    ASSERT_TRUE(LoopbackServer::waitUntil(
        [&] { return list.server.requests("GET", u"/updates/orvane.json"_s).value(0).droppedByClient; }));

    Publication archive;
    archive.archive = archive.makeArchive();
    archive.mac[u"size"_s] = archive.archive.size();
    // The body starts with the complete, correct archive, and the surplus follows. Stopping at the
    // promised length and accepting would be wrong: the extra bytes must be noticed and the
    // download refused.
    archive.archiveReply = Reply::text(200, archive.archive + QByteArray(8 * 1024 * 1024, 'x')).trickle(65536, 20ms);
    EXPECT_EQ(archive.check(), "verify(size)");
    ASSERT_TRUE(LoopbackServer::waitUntil(
        [&] { return archive.server.requests("GET", u"/updates/Orvane-6.zip"_s).value(0).droppedByClient; }));
}

// The list says 9 while the bundle inside is still build 6, so verification fails after the signed
// list has been accepted. The number is kept all the same, which stops an older list from being
// offered afterwards.
TEST(UpdateStaging, AHigherListedBuildIsRememberedEvenWhenItFails)
{
    Publication p;
    p.mac[u"build"_s] = 9;
    EXPECT_EQ(p.check(), "verify(build number)");
    EXPECT_EQ(p.sandbox().defaults().integer(UpdateKeys::highestListedBuild()), 9);

    Publication later;
    // A new publication has its own defaults, so the remembered number is put in by hand.
    later.sandbox().defaults().setInteger(UpdateKeys::highestListedBuild(), 9);
    EXPECT_EQ(later.check(), "none") << "build 8 after 9 was listed";
}

TEST(UpdateStaging, AStagedBuildIsGivenAgainWithoutDownloading)
{
    Publication p;
    ASSERT_EQ(p.check(), "staged 6");
    ASSERT_EQ(p.server.requests("GET", u"/updates/Orvane-6.zip"_s).size(), 1);
    // The first check remembered build 6 as the highest listed, and build 6 is still offered here,
    // so only lower numbers are passed over. The unchanged request count shows that the answer
    // came from disk.
    EXPECT_EQ(p.check(), "staged 6");
    EXPECT_EQ(p.server.requests("GET", u"/updates/Orvane-6.zip"_s).size(), 1);

    // Its bundle gone: downloaded again.
    FileTree::remove(p.supportDirectory() + u"/6/app/Orvane.app"_s);
    // staged.json still names build 6, but the record alone is not enough: the bundle it points to
    // must exist as well.
    EXPECT_EQ(p.check(), "staged 6");
    EXPECT_EQ(p.server.requests("GET", u"/updates/Orvane-6.zip"_s).size(), 2);
}

TEST(UpdateStaging, AFailedDownloadLeavesTheEarlierStagedBuild)
{
    Publication p;
    // Staged directly by the sandbox, so the earlier build is in place without a download and
    // without any request in the server's log.
    const StagedUpdate earlier = p.sandbox().stage(6);
    p.mac[u"build"_s] = 7;
    p.newBuild.build = u"7"_s;
    p.archiveReply = Reply::text(500, "down");
    EXPECT_EQ(p.check(), "download(HTTP 500)");
    // The old record and its bundle may be replaced only once the new build is ready, so a failure
    // on the way must leave both usable.
    EXPECT_EQ(StagedUpdate::read(p.supportDirectory()), earlier);
    EXPECT_TRUE(BundleSeal::verify(earlier.appPath).ok);
}

// A missing address, a refused address or a missing key each turn updating off before anything is
// sent. The empty request log proves this, where the error alone would not.
TEST(UpdateStaging, UpdatingSwitchedOffAsksNothing)
{
    struct Case
    {
        const char *name;
        std::function<void(Publication &)> arrange;
    };
    const QList<Case> cases{
        {"no list address", [](Publication &p) { p.manifestURL = QString(); }},
        {"a refused list address", [](Publication &p) { p.manifestURL = u"http://updates.example.com/orvane.json"_s; }},
        {"no key", [](Publication &p) { p.withKey = false; }},
    };
    for (const Case &c : cases) {
        Publication p;
        c.arrange(p);
        EXPECT_EQ(p.check(), "notConfigured") << c.name;
        EXPECT_TRUE(p.server.requests().isEmpty()) << c.name;
    }
}

// The suffix belongs to the path, so it goes before any query or fragment:
// update.json?channel=beta#x becomes update.json.sig?channel=beta#x. Appending it to the whole
// text would put it in the fragment, which is not sent to a server.
TEST(UpdateStaging, SignatureAddressKeepsQueryAndFragment)
{
    struct Case
    {
        const char *list;
        const char *signature;
    };
    const QList<Case> cases{
        {"https://u.example.com/orvane/update.json", "https://u.example.com/orvane/update.json.sig"},
        {"https://u.example.com/update.json?channel=beta#x", "https://u.example.com/update.json.sig?channel=beta#x"},
        {"https://u.example.com/a%20b.json", "https://u.example.com/a%20b.json.sig"},
    };
    // Compared in fully encoded form, so that an escape such as %20 has to survive unchanged.
    for (const Case &c : cases)
        EXPECT_EQ(UpdateService::signatureURL(QUrl(QString::fromUtf8(c.list))).toString(QUrl::FullyEncoded),
                  QString::fromUtf8(c.signature));
}

// A certificate the system does not trust ends the check; it is never waved through.
TEST(UpdateStaging, CertificateErrorsAreNeverIgnored)
{
    QTemporaryDir dir;
    const QString keyPath = dir.filePath(u"key.pem"_s);
    const QString certPath = dir.filePath(u"cert.pem"_s);
    ASSERT_TRUE(
        runOpenSsl({u"req"_s, u"-x509"_s, u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s, u"ec_paramgen_curve:prime256v1"_s,
                    u"-nodes"_s, u"-keyout"_s, keyPath, u"-out"_s, certPath, u"-days"_s, u"2"_s, u"-subj"_s,
                    u"/CN=127.0.0.1"_s, u"-addext"_s, u"subjectAltName=IP:127.0.0.1"_s}));
    QFile keyFile(keyPath), certFile(certPath);
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly) && certFile.open(QIODevice::ReadOnly));
    // A copy of the default settings, given only to the server. The default itself is not changed,
    // so the client's idea of trusted certificates stays as it was.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(certFile.readAll()));
    tls.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Ec));
    QSslServer server;
    server.setSslConfiguration(tls);
    // No port is given, so the system picks a free one, which is read back for the address below.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));

    Publication p;
    // An https address passes the address rule, so the check gets as far as the handshake and
    // fails there, not with "notConfigured".
    p.manifestURL = u"https://127.0.0.1:"_s + QString::number(server.serverPort()) + u"/updates/orvane.json"_s;
    EXPECT_EQ(p.check(), "download(A secure connection to the server could not be made.)");
}
