/*
 * Runs the built program as a child process on a list file, a signature file and a base64 public
 * key, then compares its output and exit status with what is expected. Small builders make the
 * list JSON, and a table of cases says how to damage one input or name another file in its place.
 * For a case with no raw signature the order matters: the list is signed first, then tampered
 * with, then written, so the signature covers the undamaged bytes. A folder given as both files
 * has its own test.
 */
#include "support/appprocess.h"
#include "support/opensslcli.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

// The "--verify-update" command of the built program, with lists, keys and
// signatures made by the openssl tool.
namespace {

// Sixteen hex digits repeated four times give 64, the length of a SHA-256 in hex.
const QByteArray checksum = QByteArray("0123456789abcdef").repeated(4);

// Both arguments are pasted in as raw JSON. `mac` must therefore be empty or begin with its own
// comma, and `schema` "2" becomes a number, not a string.
QByteArray listWith(const QByteArray &mac, const QByteArray &schema = "1")
{
    return "{\"schema\":" + schema + ",\"published\":\"2026-12-01T10:00:00Z\"" + mac + ",\"android\":{\"build\":3}}\n";
}

// The build, version and size here come back in the expected success line, so change them
// together.
QByteArray goodEntry()
{
    return ",\"mac\":{\"build\":7,\"version\":\"1.2.0\",\"url\":\"Orvane-7.zip\",\"sha256\":\"" + checksum
           + "\",\"size\":123,\"minOS\":\"12\",\"notes\":\"Faster start.\"}";
}

// The defaults describe a properly signed list in ordinary files that the command still refuses
// with exit status 1. A successful case has to set `wantExit` to 0.
struct Case
{
    const char *name;
    QByteArray list;
    // Signs `list` (after `tamper`) unless a raw signature file is given.
    enum class Signer { good, other, none } signer = Signer::good;
    // An empty array differs from no value: it writes an empty signature file, while no value has
    // the list signed.
    std::optional<QByteArray> rawSignature;
    // Changes only the copy written to disk. The signature is made from `list` as it stands.
    std::function<QByteArray(QByteArray)> tamper;
    std::function<QString(const QString &)> key; // from the good key's base64
    bool listMissing = false;
    bool signatureMissing = false;
    QString wantLine;
    int wantExit = 1;
    // Named instead of the written list file: a pipe, a device, a huge file…
    std::function<QString(const QString &dir)> listInstead;
    // The two files are written under names whose bytes are not UTF-8.
    bool rawNames = false;
};

// A pipe that no one writes to: reading it would wait for ever.
QString fifoIn(const QString &dir)
{
    const QString path = dir + u"/pipe"_s;
    // EXPECT, because ASSERT returns without a value and cannot be used in a function that returns
    // one.
    EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    return path;
}

// A sparse file one byte larger than any file the command reads.
QString hugeFileIn(const QString &dir)
{
    const QString path = dir + u"/huge.json"_s;
    QFile f(path);
    // Growing the file with resize sets its length to 67108865 bytes without writing that much
    // data.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(64 * 1024 * 1024 + 1));
    return path;
}

// Takes the path as bytes and uses the system calls, since a name that is not UTF-8 would not
// survive a trip through QString.
void writeRaw(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    // Comparing with the full length makes a short write fail too.
    EXPECT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fd);
}

} // namespace

TEST(VerifyUpdateCommand, PrintsOneLineAndItsExitStatus)
{
    const auto good = OpenSslKey::generate();
    const auto other = OpenSslKey::generate();
    const auto p384 = OpenSslKey::generate(u"secp384r1"_s);
    // The keys are dereferenced below, so a failed generation has to end the test here.
    ASSERT_TRUE(good && other && p384);
    const QString goodKey = QString::fromLatin1(good->publicKeyDER().toBase64());
    const QString p384Key = QString::fromLatin1(p384->publicKeyDER().toBase64());

    // A damaged signature text counts as a failed check, but a key that cannot be decoded or used
    // gives the "could not read" line instead.
    const QString signatureFailed = u"update check: The update list failed its signature check."_s;
    const QString couldNotRead = u"update check: could not read the list, the signature or the key"_s;
    const QString noMacBuild = u"update check: signature good, but no Mac build in the list"_s;
    const QString goodLine = u"update check: signature good \u00b7 Mac build 7 (1.2.0) \u00b7 123 bytes"_s;

    // XOR with 1 always changes the byte and keeps the length, so the content alone differs from
    // what was signed. The array must not be empty.
    auto flipMiddle = [](QByteArray b) {
        b[b.size() / 2] = char(b[b.size() / 2] ^ 1);
        return b;
    };
    // Designated initialisers must follow the order of the fields in Case. Schema 2 and a missing
    // mac entry both carry a good signature, yet still expect exit status 1.
    const QList<Case> cases{
        {.name = "good list", .list = listWith(goodEntry()), .wantLine = goodLine, .wantExit = 0},
        {.name = "key and signature with trailing line breaks",
         .list = listWith(goodEntry()),
         .rawSignature = std::nullopt,
         .key = [](const QString &k) -> QString { return k + u"\n"_s; },
         .wantLine = goodLine,
         .wantExit = 0},
        {.name = "one byte flipped after signing",
         .list = listWith(goodEntry()),
         .tamper = flipMiddle,
         .wantLine = signatureFailed},
        {.name = "signed by another key",
         .list = listWith(goodEntry()),
         .signer = Case::Signer::other,
         .wantLine = signatureFailed},
        {.name = "signature not base64",
         .list = listWith(goodEntry()),
         .rawSignature = "not a signature",
         .wantLine = signatureFailed},
        {.name = "empty signature file",
         .list = listWith(goodEntry()),
         .rawSignature = "",
         .wantLine = signatureFailed},
        {.name = "schema 2", .list = listWith(goodEntry(), "2"), .wantLine = noMacBuild},
        {.name = "no mac entry", .list = listWith(""), .wantLine = noMacBuild},
        {.name = "short sha256",
         .list = listWith(QByteArray(goodEntry()).replace(checksum, "abc")),
         .wantLine = u"update check: The update list could not be read (entry)."_s},
        {.name = "size as text",
         .list = listWith(QByteArray(goodEntry()).replace("123", "\"123\"")),
         .wantLine = u"update check: The update list could not be read (format)."_s},
        {.name = "list file missing", .list = listWith(goodEntry()), .listMissing = true, .wantLine = couldNotRead},
        {.name = "signature file missing",
         .list = listWith(goodEntry()),
         .signatureMissing = true,
         .wantLine = couldNotRead},
        {.name = "key not base64",
         .list = listWith(goodEntry()),
         .key = [](const QString &) { return u"not a key!"_s; },
         .wantLine = couldNotRead},
        {.name = "key base64 of no key",
         .list = listWith(goodEntry()),
         .key = [](const QString &) { return QString::fromLatin1(QByteArray("no key here").toBase64()); },
         .wantLine = couldNotRead},
        {.name = "key on another curve",
         .list = listWith(goodEntry()),
         .key = [&](const QString &) { return p384Key; },
         .wantLine = couldNotRead},
        {.name = "list is a pipe no one writes to",
         .list = listWith(goodEntry()),
         .wantLine = couldNotRead,
         .listInstead = fifoIn},
        {.name = "list is an endless device",
         .list = listWith(goodEntry()),
         .wantLine = couldNotRead,
         .listInstead = [](const QString &) { return u"/dev/zero"_s; }},
        {.name = "list larger than any list",
         .list = listWith(goodEntry()),
         .wantLine = couldNotRead,
         .listInstead = hugeFileIn},
        {.name = "file names that are not UTF-8",
         .list = listWith(goodEntry()),
         .wantLine = goodLine,
         .wantExit = 0,
         .rawNames = true},
    };

    for (const Case &c : cases) {
        // A new folder for every case, removed at the end of the pass, so no file is left over for
        // a "missing" case to find.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString listPath = dir.filePath(u"update.json"_s);
        const QString signaturePath = dir.filePath(u"update.json.sig"_s);
        QByteArray signature;
        if (c.rawSignature)
            signature = *c.rawSignature;
        else
            signature = (c.signer == Case::Signer::other ? *other : *good).sign(c.list).toBase64() + "\n";
        const QByteArray served = c.tamper ? c.tamper(c.list) : c.list;
        // The inner scope closes the file, which flushes it before the program starts.
        if (!c.listMissing) {
            QFile f(listPath);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(served);
        }
        if (!c.signatureMissing) {
            QFile f(signaturePath);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(signature);
        }
        const QString key = c.key ? c.key(goodKey) : goodKey;

        AppRun run;
        // The bytes ff and fe never occur in UTF-8, and e9 would need continuation bytes where a
        // dot follows. The names go to the program as raw arguments so that they arrive unchanged.
        if (c.rawNames) {
            const QByteArray folder = QFile::encodeName(dir.path());
            const QByteArray rawList = folder + "/update-\xff\xfe.json";
            const QByteArray rawSignature = folder + "/update-\xe9.json.sig";
            writeRaw(rawList, served);
            writeRaw(rawSignature, signature);
            run = runAppWithRawArguments({"--verify-update", rawList, rawSignature, key.toLatin1()});
        } else {
            // A replacement for the list is made only now, in the same folder. The signature and
            // key stay good, so the list path alone causes the refusal.
            run = runApp(
                {u"--verify-update"_s, c.listInstead ? c.listInstead(dir.path()) : listPath, signaturePath, key});
        }
        // Ends the whole test, not just this case, and shows which executable was tried.
        ASSERT_TRUE(run.started) << appExecutable().toStdString();
        // Comparing the whole list of lines also catches extra output before or after the expected
        // line.
        EXPECT_EQ(run.lines(), QStringList{c.wantLine}) << c.name;
        EXPECT_TRUE(run.out.endsWith('\n')) << c.name;
        EXPECT_EQ(run.exitCode, c.wantExit) << c.name;
    }
}

// A folder exists and has a valid path, but has no bytes to read as a file. It must give the same
// line as a missing file.
TEST(VerifyUpdateCommand, AFolderIsNoListFile)
{
    const auto good = OpenSslKey::generate();
    ASSERT_TRUE(good);
    QTemporaryDir dir;
    const AppRun run =
        runApp({u"--verify-update"_s, dir.path(), dir.path(), QString::fromLatin1(good->publicKeyDER().toBase64())});
    EXPECT_EQ(run.lines(), QStringList{u"update check: could not read the list, the signature or the key"_s});
    EXPECT_EQ(run.exitCode, 1);
}
