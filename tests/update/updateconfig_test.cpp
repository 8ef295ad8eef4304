/*
 * Checks how update settings are read from a bundle's Info.plist and when they are enough to turn
 * updating on. Most tests write a throwaway bundle folder from a list of key and value pairs, read
 * it back as a BundleInfo and hand that to one UpdateConfig function. The address test needs no
 * bundle and asks the rule directly. The test of the whole switch starts from one complete set of
 * settings and changes one thing per row, so a wrong result points at one condition. The built
 * program's own bundle is read as well, to pin down the default.
 */
#include "support/opensslcli.h"
#include "update/updateconfig.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// A bundle folder whose Info.plist holds the given string keys; a value
// starting with "<" is written as raw XML (another kind of value).
class TestBundle
{
public:
    // Values go into the XML without escaping, so a text holding "&" or a later "<" would make a
    // broken plist. The folder name is a parameter because its ending decides whether the bundle
    // counts as an app.
    explicit TestBundle(const QList<std::pair<QString, QString>> &keys, const QString &folder = u"Orvane.app"_s)
    {
        m_path = m_dir.filePath(folder);
        QDir().mkpath(m_path + u"/Contents"_s);
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
        for (const auto &[key, value] : keys) {
            xml += "<key>" + key.toUtf8() + "</key>";
            xml += value.startsWith(u'<') ? value.toUtf8() : "<string>" + value.toUtf8() + "</string>";
            xml += '\n';
        }
        xml += "</dict>\n</plist>\n";
        // The file is closed, and so flushed, when the constructor ends; info() therefore reads a
        // complete plist.
        QFile file(m_path + u"/Contents/Info.plist"_s);
        file.open(QIODevice::WriteOnly);
        file.write(xml);
    }
    // Reads the plist from disk at each call, so the folder must still be there: call it while the
    // TestBundle lives.
    BundleInfo info() const
    {
        return *BundleInfo::fromBundle(m_path);
    }

private:
    // Deletes the whole folder with the object and gives each bundle its own place, so two bundles
    // in one test cannot mix.
    QTemporaryDir m_dir;
    QString m_path;
};

// The key is made once per process and shared, since each call must give the same text. It is the
// base64 of the DER public key, or empty when no key could be generated; a test that relies on it
// has to check that first.
QString keyText()
{
    static const QString text = [] {
        const auto key = OpenSslKey::generate();
        return key ? QString::fromLatin1(key->publicKeyDER().toBase64()) : QString();
    }();
    return text;
}

// The smallest set of keys with which updates are on in an app folder. Build 5 is a plain positive
// number, and the address uses https.
QList<std::pair<QString, QString>> enabledKeys()
{
    return {{u"CFBundleIdentifier"_s, u"com.example.orvane"_s},
            {u"CFBundleVersion"_s, u"5"_s},
            {u"OrvaneUpdateManifestURL"_s, u"https://updates.example.com/orvane/update.json"_s},
            {u"OrvaneUpdatePublicKey"_s, keyText()}};
}

// Works on its own copy of the list, so the caller's stays as it was. Every pair with the key is
// dropped before the new one is appended, which keeps the plist free of duplicate keys. With
// nullopt nothing is appended: the four enabled keys become three.
QList<std::pair<QString, QString>> replaced(QList<std::pair<QString, QString>> keys, const QString &key,
                                            const std::optional<QString> &value)
{
    keys.removeIf([&](const auto &p) { return p.first == key; });
    if (value)
        keys.append({key, *value});
    return keys;
}

} // namespace

TEST(UpdateAddresses, HttpsAnywherePlainHttpOnlyToThisMachine)
{
    struct Case
    {
        const char *address;
        bool allowed;
    };
    const QList<Case> cases{
        {"https://example.com/update.json", true},
        {"https://example.com:8443/x", true},
        {"HTTPS://EXAMPLE.COM/update.json", true},
        {"http://127.0.0.1:8765/update.json", true},
        {"http://127.0.0.1/update.json", true},
        {"http://localhost:9/u", true},
        {"http://LOCALHOST/u", true},
        {"HTTP://127.0.0.1/u", true},
        {"http://example.com/update.json", false},
        {"http://127.0.0.2/update.json", false},
        {"http://localhost.example.com/u", false},
        {"http://[::1]/u", false},
        // The host as written, not as QUrl reads it.
        {"http://127.1/u", false},
        {"http://2130706433/u", false},
        {"http://0x7f.0.0.1/u", false},
        {"http://0177.0.0.1/u", false},
        {"http://%6c%6fcalhost/u", false},
        {"http://user@127.0.0.1:8/u", true},
        {"http://127.0.0.1?x=1", true},
        {"file:///tmp/update.json", false},
        {"ftp://example.com/x", false},
        {"https:///nohost", false},
        {"example.com/update.json", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UpdateConfig::isAllowed(QString::fromUtf8(c.address)), c.allowed) << c.address;
}

// A blank text counts as missing, so callers have one case to handle instead of two. A value of
// another plist type is not converted to text.
TEST(UpdateConfig, InfoKeysAreTrimmedTexts)
{
    const TestBundle bundle(
        {{u"Text"_s, u"  value \n"_s}, {u"Blank"_s, u" \t\n"_s}, {u"Number"_s, u"<integer>5</integer>"_s}});
    const BundleInfo info = bundle.info();
    EXPECT_EQ(UpdateConfig::info(u"Text"_s, info), std::optional(u"value"_s));
    EXPECT_EQ(UpdateConfig::info(u"Blank"_s, info), std::nullopt);
    EXPECT_EQ(UpdateConfig::info(u"Number"_s, info), std::nullopt);
    EXPECT_EQ(UpdateConfig::info(u"Missing"_s, info), std::nullopt);
}

// The whole trimmed text must be a number, otherwise the result is 0: "12abc" does not become 12.
// Signs are read, so a negative build comes through as it is.
TEST(UpdateConfig, BuildNumber)
{
    struct Case
    {
        std::optional<QString> text;
        qint64 want;
    };
    const QList<Case> cases{
        {u"42"_s, 42},   {u" 42 "_s, 42}, {u"+7"_s, 7},      {u"-3"_s, -3},
        {u"1.2.3"_s, 0}, {u""_s, 0},      {std::nullopt, 0}, {u"<integer>9</integer>"_s, 0},
        {u"12abc"_s, 0},
    };
    for (const Case &c : cases) {
        // With no text the bundle gets no keys at all, which is a missing version rather than an
        // empty one.
        const TestBundle bundle(c.text ? QList<std::pair<QString, QString>>{{u"CFBundleVersion"_s, *c.text}}
                                       : QList<std::pair<QString, QString>>{});
        EXPECT_EQ(UpdateConfig::currentBuild(bundle.info()), c.want) << c.text.value_or(u"(none)"_s).toStdString();
    }
}

// The text is trimmed before the address rule is applied, so line breaks around it do no harm,
// while a space inside the host does.
TEST(UpdateConfig, ManifestAddressMustBeAllowed)
{
    struct Case
    {
        const char *text;
        bool present;
    };
    const QList<Case> cases{
        {"https://updates.example.com/u.json", true},
        {"  https://updates.example.com/u.json\n", true},
        {"http://127.0.0.1:8765/u.json", true},
        {"http://updates.example.com/u.json", false},
        {"file:///tmp/u.json", false},
        {"https://exa mple.com/u", false},
        {"", false},
    };
    for (const Case &c : cases) {
        const TestBundle bundle({{u"OrvaneUpdateManifestURL"_s, QString::fromUtf8(c.text)}});
        EXPECT_EQ(UpdateConfig::manifestURL(bundle.info()).has_value(), c.present) << c.text;
    }
}

TEST(UpdateConfig, EnabledOnlyWhenEverythingIsInPlace)
{
    // With an empty key the first rows would fail, and the rows expecting false would pass without
    // testing their own condition.
    ASSERT_FALSE(keyText().isEmpty());
    // A well-formed key, encoded just like the accepted one, so its row can only be refused for
    // the curve.
    const auto p384 = OpenSslKey::generate(u"secp384r1"_s);
    ASSERT_TRUE(p384);
    struct Case
    {
        const char *name;
        QList<std::pair<QString, QString>> keys;
        QString folder;
        bool want;
    };
    const QString app = u"Orvane.app"_s;
    const QList<Case> cases{
        {"everything set", enabledKeys(), app, true},
        {"key with line breaks around it",
         replaced(enabledKeys(), u"OrvaneUpdatePublicKey"_s, u"\n"_s + keyText() + u"\n"_s), app, true},
        {"not an app folder", enabledKeys(), u"Orvane.bundle"_s, false},
        {"build 0", replaced(enabledKeys(), u"CFBundleVersion"_s, u"0"_s), app, false},
        {"dotted build", replaced(enabledKeys(), u"CFBundleVersion"_s, u"1.0"_s), app, false},
        {"no identifier", replaced(enabledKeys(), u"CFBundleIdentifier"_s, std::nullopt), app, false},
        {"empty identifier", replaced(enabledKeys(), u"CFBundleIdentifier"_s, u""_s), app, false},
        {"no list address", replaced(enabledKeys(), u"OrvaneUpdateManifestURL"_s, std::nullopt), app, false},
        {"plain http list address", replaced(enabledKeys(), u"OrvaneUpdateManifestURL"_s, u"http://example.com/u"_s),
         app, false},
        {"no key", replaced(enabledKeys(), u"OrvaneUpdatePublicKey"_s, std::nullopt), app, false},
        {"empty key", replaced(enabledKeys(), u"OrvaneUpdatePublicKey"_s, u""_s), app, false},
        {"key not base64", replaced(enabledKeys(), u"OrvaneUpdatePublicKey"_s, u"not-a-key"_s), app, false},
        {"key on another curve",
         replaced(enabledKeys(), u"OrvaneUpdatePublicKey"_s, QString::fromLatin1(p384->publicKeyDER().toBase64())), app,
         false},
    };
    for (const Case &c : cases) {
        const TestBundle bundle(c.keys, c.folder);
        EXPECT_EQ(UpdateConfig::isEnabled(bundle.info()), c.want) << c.name;
    }
}

TEST(UpdateConfig, BuiltProgramHasUpdatesOffByDefault)
{
    // No address or key is built in: a build without both settings never updates.
    const auto bundle = BundleInfo::fromBundle(QStringLiteral(ORVANE_BUNDLE_DIR));
    // Stops here when the bundle cannot be read, since the next line dereferences the result.
    ASSERT_TRUE(bundle);
    EXPECT_FALSE(UpdateConfig::isEnabled(*bundle));
}

// The identifier keeps the update folders of different apps apart; without one the name falls back
// to "Orvane". The base is asked from the same standard location, so the test holds for any user's
// home.
TEST(UpdateConfig, SupportFolderIsNamedAfterTheIdentifier)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const TestBundle named({{u"CFBundleIdentifier"_s, u"com.example.orvane"_s}});
    const TestBundle unnamed({});
    EXPECT_EQ(UpdateConfig::supportDirectory(named.info()), base + u"/com.example.orvane/Updates"_s);
    EXPECT_EQ(UpdateConfig::supportDirectory(unnamed.info()), base + u"/Orvane/Updates"_s);
}
