/*
 * Follows an update list from signed bytes to an accepted entry, and tests the pieces this rests
 * on: strict base64, P-256 keys, system versions and the texts of errors. The order matters: the
 * signature is checked over the raw bytes first, then the JSON is read, then the values of the
 * entry are judged. The fixture makes two key pairs with the openssl tool once and shares them
 * between its tests. Its helpers sign a list and turn the result or the error into a short text,
 * so that tables of cases can compare plain strings.
 */
#include "support/opensslcli.h"
#include "update/base64.h"
#include "update/p256.h"
#include "update/updateerror.h"
#include "update/updateservice.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Two characters repeated 32 times give the 64 that an entry's checksum must have.
const QByteArray checksum = QByteArray("ab").repeated(32);

// Carries members that the reader has to pass over: "extra" inside the entry and a whole "android"
// block. The line feed at the end is part of the signed bytes, and one case below drops it to show
// that.
QByteArray goodList()
{
    return "{\"schema\":1,\"published\":\"2026-12-01T10:00:00Z\",\"mac\":{\"build\":7,\"version\":\"1.2.0\","
           "\"url\":\"Orvane-mac-7.zip\",\"sha256\":\""
           + checksum
           + "\",\"size\":123,\"minOS\":\"14.0\",\"notes\":\"n\",\"extra\":[1]},\"android\":{\"build\":7}}\n";
}

// Keys made once by the openssl tool for the whole file.
class UpdateVerification : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite. Making a key can fail, which leaves an empty
    // optional; SetUp() reports that for each test.
    static void SetUpTestSuite()
    {
        signer = new std::optional<OpenSslKey>(OpenSslKey::generate());
        other = new std::optional<OpenSslKey>(OpenSslKey::generate());
    }
    static void TearDownTestSuite()
    {
        delete signer;
        delete other;
    }
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so the bodies can use the keys
        // without looking again.
        ASSERT_TRUE(*signer && *other) << "the openssl tool could not make keys";
        key = P256::PublicKey::fromDER((*signer)->publicKeyDER());
        ASSERT_TRUE(key);
    }

    // The default argument is evaluated at each call, not when the class is set up, so signer
    // already points to a key by then. Passing the other key gives a well-formed signature that
    // must not fit.
    static QByteArray signed64(const QByteArray &list, const std::optional<OpenSslKey> &by = *signer)
    {
        return by->sign(list).toBase64();
    }

    // The outcome as text: "entry 7", "none", "badSignature", "badManifest(entry)"…
    std::string outcome(const QByteArray &list, const QByteArray &signature) const
    {
        // The detail is kept for a bad manifest because it tells the two stages apart: "format"
        // for JSON of the wrong shape, "entry" for values that are not acceptable. Errors of other
        // types are not caught and fail the test.
        try {
            const auto entry = UpdateService::verifiedEntry(list, signature, *key);
            return entry ? "entry " + std::to_string(entry->build) : "none";
        } catch (const UpdateError &e) {
            switch (e.kind()) {
            case UpdateError::Kind::badSignature: return "badSignature";
            case UpdateError::Kind::badManifest: return "badManifest(" + e.detail().toStdString() + ")";
            default: return "other";
            }
        }
    }

    static inline std::optional<OpenSslKey> *signer = nullptr;
    static inline std::optional<OpenSslKey> *other = nullptr;
    std::optional<P256::PublicKey> key;
};

} // namespace

TEST_F(UpdateVerification, GoodListGivesItsEntry)
{
    const QByteArray list = goodList();
    const auto entry = UpdateService::verifiedEntry(list, signed64(list), *key);
    ASSERT_TRUE(entry);
    // The expected entry is written out in full and compared as a whole, so a member that is lost
    // or swapped shows up as well.
    UpdateManifest::Entry want{7,         u"1.2.0"_s, u"Orvane-mac-7.zip"_s, QString::fromLatin1(checksum), 123,
                               u"14.0"_s, u"n"_s};
    EXPECT_EQ(*entry, want);
}

TEST_F(UpdateVerification, SignatureIsCheckedOverTheUnchangedBytes)
{
    const QByteArray list = goodList();
    const QByteArray signature = signed64(list);
    struct Case
    {
        const char *name;
        QByteArray list;
        QByteArray signature;
        std::string want;
    };
    QByteArray flipped = list;
    // Flips the lowest bit of the middle byte. The length stays the same, so only the content can
    // make the signature fail.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 1);
    // The zero byte is added before the encoding, so the base64 is correct and the refusal has to
    // come from reading the DER signature.
    QByteArray derPlusByte = (*signer)->sign(list) + '\0';
    // White space is dropped around the signature text but not inside it, and never from the list,
    // whose bytes count exactly. The list "schema: 1" would be a badManifest if it were read, so
    // badSignature shows that reading had not begun.
    const QList<Case> cases{
        {"one byte changed", flipped, signature, "badSignature"},
        {"trailing line feed dropped", list.chopped(1), signature, "badSignature"},
        {"white space added", " " + list, signature, "badSignature"},
        {"another key", list, signed64(list, *other), "badSignature"},
        {"empty signature", list, QByteArray(), "badSignature"},
        {"not base64", list, "not a signature", "badSignature"},
        {"base64 of no DER signature", list, QByteArray("hello world!").toBase64(), "badSignature"},
        {"DER signature with a byte after it", list, derPlusByte.toBase64(), "badSignature"},
        {"line break inside", list, signature.left(8) + '\n' + signature.mid(8), "badSignature"},
        {"not UTF-8", list, QByteArray("\xff\xfe") + signature, "badSignature"},
        // Nothing of a list is read before its signature holds.
        {"unreadable list, wrong signature", "schema: 1", signature, "badSignature"},
        {"trailing line break accepted", list, signature + "\n", "entry 7"},
        {"white space around accepted", list, " \t\r\n" + signature + "\r\n\n", "entry 7"},
        {"Unicode white space around accepted", list, "\u00a0\u2028" + signature + "\u3000\u2009", "entry 7"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(outcome(c.list, c.signature), c.want) << c.name;
}

TEST_F(UpdateVerification, GenuineListsAreReadByTheFormat)
{
    struct Case
    {
        const char *name;
        QByteArray list;
        std::string want;
    };
    // Left open on purpose: a case can add optional members before it closes the entry and the
    // list with "}}".
    const QByteArray mac =
        "\"mac\":{\"build\":9,\"version\":\"9\",\"url\":\"x\",\"sha256\":\"" + checksum + "\",\"size\":1";
    // A missing member or a wrong type gives "format", while a short checksum or build 0 gives
    // "entry". Another schema number gives none, but only after the types were found right: schema
    // 2 with a number for mac is still an error. The checksum is counted in characters as a reader
    // sees them: 63 plus an "e" with a combining accent is 64, though it has 65 code points.
    const QList<Case> cases{
        {"schema 2 with a good entry", "{\"schema\":2," + mac + "}}", "none"},
        {"no mac key", "{\"schema\":1,\"android\":{\"build\":9}}", "none"},
        {"mac null", "{\"schema\":1,\"mac\":null}", "none"},
        {"optional members null", "{\"schema\":1," + mac + ",\"minOS\":null,\"notes\":null}}", "entry 9"},
        {"short checksum",
         "{\"schema\":1,\"mac\":{\"build\":9,\"version\":\"9\",\"url\":\"x\",\"sha256\":\"abc\",\"size\":1}}",
         "badManifest(entry)"},
        {"checksum of 64 characters, one of them written with two code points",
         "{\"schema\":1,\"mac\":{\"build\":9,\"version\":\"9\",\"url\":\"x\",\"sha256\":\"" + checksum.left(63)
             + "e\u0301\",\"size\":1}}",
         "entry 9"},
        {"checksum of 65 code units but 64 characters",
         "{\"schema\":1,\"mac\":{\"build\":9,\"version\":\"9\",\"url\":\"x\",\"sha256\":\"" + checksum.left(63)
             + "\U0001F600\",\"size\":1}}",
         "entry 9"},
        {"checksum not hexadecimal is only counted",
         "{\"schema\":1,\"mac\":{\"build\":9,\"version\":\"9\",\"url\":\"x\",\"sha256\":\""
             + QByteArray("zz").repeated(32) + "\",\"size\":1}}",
         "entry 9"},
        {"build 0",
         "{\"schema\":1,\"mac\":{\"build\":0,\"version\":\"9\",\"url\":\"x\",\"sha256\":\"" + checksum
             + "\",\"size\":1}}",
         "badManifest(entry)"},
        {"not JSON", "schema: 1", "badManifest(format)"},
        {"top level array", "[{\"schema\":1}]", "badManifest(format)"},
        {"no schema", QByteArray("{" + mac + "}}"), "badManifest(format)"},
        {"schema with a fraction", "{\"schema\":1.5}", "badManifest(format)"},
        {"size as text",
         "{\"schema\":1,\"mac\":{\"build\":9,\"version\":\"9\",\"url\":\"x\",\"sha256\":\"" + checksum
             + "\",\"size\":\"1\"}}",
         "badManifest(format)"},
        {"entry without url",
         "{\"schema\":1,\"mac\":{\"build\":9,\"version\":\"9\",\"sha256\":\"" + checksum + "\",\"size\":1}}",
         "badManifest(format)"},
        {"notes as a number", "{\"schema\":1," + mac + ",\"notes\":5}}", "badManifest(format)"},
        {"mac as a text", "{\"schema\":1,\"mac\":\"x\"}", "badManifest(format)"},
        {"schema 2 that is not in the format", "{\"schema\":2,\"mac\":5}", "badManifest(format)"},
    };
    // Each list is signed as it stands, so the signature holds and the format alone decides the
    // outcome.
    for (const Case &c : cases)
        EXPECT_EQ(outcome(c.list, signed64(c.list)), c.want) << c.name;
}

TEST(P256Keys, OnlyWholeP256PublicKeysAreRead)
{
    const auto p256 = OpenSslKey::generate();
    // A correct key from another curve, so the refusal is about the curve and not about damaged
    // DER.
    const auto p384 = OpenSslKey::generate(u"secp384r1"_s);
    ASSERT_TRUE(p256 && p384);
    const QByteArray der = p256->publicKeyDER();
    EXPECT_TRUE(P256::PublicKey::fromDER(der));
    EXPECT_FALSE(P256::PublicKey::fromDER(p384->publicKeyDER())) << "another curve";
    EXPECT_FALSE(P256::PublicKey::fromDER(QByteArray(der + '\0'))) << "a byte after the key";
    EXPECT_FALSE(P256::PublicKey::fromDER(der.chopped(1))) << "cut short";
    EXPECT_FALSE(P256::PublicKey::fromDER(QByteArray())) << "nothing";
    // Reading a key and writing it out again must give the same bytes, which shows that nothing
    // was changed or dropped on the way.
    EXPECT_EQ(P256::PublicKey::fromDER(der)->derRepresentation(), der);
}

TEST(P256Keys, OwnSignaturesVerifyWithTheOpenSslTool)
{
    // The self-test signs with keys of its own making; the independent tool
    // must accept what they sign.
    const auto key = P256::SigningKey::generate();
    ASSERT_TRUE(key);
    const QByteArray data = "update list bytes";
    QTemporaryDir dir;
    const QString pub = dir.filePath(u"pub.der"_s), sig = dir.filePath(u"sig.der"_s), msg = dir.filePath(u"msg"_s);
    for (const auto &[path, bytes] : {std::pair{pub, key->publicKey().derRepresentation()},
                                      std::pair{sig, key->signature(data)}, std::pair{msg, data}}) {
        // The file object lives for one pass of the loop and closes at its end, so the bytes are
        // on disk before the tool opens the three files.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const auto verdict =
        runOpenSsl({u"dgst"_s, u"-sha256"_s, u"-verify"_s, pub, u"-keyform"_s, u"DER"_s, u"-signature"_s, sig, msg});
    ASSERT_TRUE(verdict);
    // The tool ends its answer with a line break, which is trimmed before the comparison.
    EXPECT_EQ(verdict->trimmed(), QByteArray("Verified OK"));
}

TEST(Base64Strict, AcceptsOnlyStandardPaddedText)
{
    struct Case
    {
        const char *text;
        // Nothing means that the text was refused. An empty text is not refused: it decodes to an
        // empty array.
        std::optional<QByteArray> want;
    };
    // Why the last digit before the padding matters: in "QQ==" the two digits are 010000 010000,
    // of which the first eight bits are 01000001, an "A", and the four left over are zero. In
    // "QR==" the left-over bits are 0001, so the same "A" would have a second spelling, and it is
    // refused. The URL alphabet and any white space are refused too.
    const QList<Case> cases{
        {"", QByteArray()},
        {"QQ==", QByteArray("A")},
        {"QUI=", QByteArray("AB")},
        {"QUJD", QByteArray("ABC")},
        {"+/+/", QByteArray("\xfb\xff\xbf")},
        {"QQ", std::nullopt},
        {"QQ=", std::nullopt},
        {"Q===", std::nullopt},
        {"====", std::nullopt},
        {"QQ==QQ==", std::nullopt},
        {"Q=Q=", std::nullopt},
        {"QU I=", std::nullopt},
        {" QUI=", std::nullopt},
        {"-_-_", std::nullopt},
        {"QUJD\n", std::nullopt},
        // Padding bits that are not zero: not the canonical text.
        {"AB==", std::nullopt},
        {"QR==", std::nullopt},
        {"QUJ=", std::nullopt},
        {"AA==", QByteArray(1, '\0')},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Base64::decodeStrict(QByteArray(c.text)), c.want) << c.text;
}

TEST(MinimumSystem, ComparesDottedVersions)
{
    struct Case
    {
        const char *minimum;
        QList<qint64> system;
        bool want;
    };
    // The first three numbers are compared from left to right, and missing ones count as 0, so
    // 12.0 is met by 12. Parts that are not numbers are skipped and do not hold a place: "12..5"
    // means 12.5, which 12.4 does not meet, though 12.0.5 would have been met. A minimum without
    // any number asks for nothing.
    const QList<Case> cases{
        {"12", {12}, true},
        {"12.0", {12}, true},
        {"12.1", {12}, false},
        {"12.0.1", {12, 0, 0}, false},
        {"11.9", {12}, true},
        {"13", {12, 5}, false},
        {"99.0", {12}, false},
        {"", {12}, true},
        {"abc", {12}, true},
        {"...", {}, true},
        {"12..4", {12, 4}, true},
        {"12..5", {12, 4}, false},
        {"12.x.5", {12, 4}, false}, // "x" is skipped: 12.5 is wanted
        {"12.x.3", {12, 4}, true},
        {"12.0.0.9", {12}, true}, // a fourth number is ignored
        {"1", {}, false},         // an unknown system counts as 0
        {"0", {}, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UpdateService::versionIsAtLeast(QString::fromUtf8(c.minimum), c.system), c.want)
            << c.minimum << " on " << c.system.size() << " numbers";
}

TEST(MinimumSystem, ReadsTheOsReleaseVersion)
{
    struct Case
    {
        const char *text;
        QList<qint64> want;
    };
    // The value may stand in double quotes, in single quotes or in none. Each part is read as a
    // decimal number, so "24.04" gives 24 and 4. Without a VERSION_ID line the list is empty, and
    // VERSION_CODENAME is not taken for one.
    const QList<Case> cases{
        {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nVERSION_ID=\"12\"\nID=debian\n", {12}},
        {"NAME=Ubuntu\nVERSION_ID=\"24.04\"\n", {24, 4}},
        {"VERSION_ID=3.19.1\n", {3, 19, 1}},
        {"VERSION_ID='7'\n", {7}},
        {"ID=debian\nVERSION_CODENAME=trixie\n", {}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UpdateService::osReleaseVersion(c.text), c.want) << c.text;
}

TEST(MinimumSystem, RunningSystemMeetsItsOwnVersion)
{
    const QList<qint64> running = UpdateService::runningSystemVersion();
    // Has to stop the test here, because first() must not be called on an empty list.
    ASSERT_FALSE(running.isEmpty()) << "no VERSION_ID in os-release";
    // Only the first number is asked for, so later parts of the running version can only exceed
    // the minimum. One more than that number is out of reach whatever follows it.
    EXPECT_TRUE(UpdateService::systemIsAtLeast(QString::number(running.first())));
    EXPECT_FALSE(UpdateService::systemIsAtLeast(QString::number(running.first() + 1)));
}

TEST(UpdateErrorTexts, EachCaseHasItsUserText)
{
    // The first four kinds put their detail in brackets after the sentence; the last two take no
    // detail, and their text is fixed.
    const QList<std::pair<UpdateError, QString>> cases{
        {UpdateError::badManifest(u"format"_s), u"The update list could not be read (format)."_s},
        {UpdateError::download(u"size"_s), u"The update could not be downloaded (size)."_s},
        {UpdateError::verify(u"checksum"_s), u"The downloaded update failed a check (checksum)."_s},
        {UpdateError::install(u"swap"_s), u"The update could not be installed (swap)."_s},
        {UpdateError::notConfigured(), u"Updates are not set up in this build."_s},
        {UpdateError::badSignature(), u"The update list failed its signature check."_s},
    };
    for (const auto &[error, text] : cases) {
        EXPECT_EQ(error.errorDescription(), text);
        // what() has to give the same text in UTF-8, so a handler that uses only that shows the
        // user nothing different.
        EXPECT_STREQ(error.what(), text.toUtf8().constData());
    }
}
