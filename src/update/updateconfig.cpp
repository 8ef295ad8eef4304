/*
 * Turns the bundle's information keys into update settings and decides whether updating is
 * possible at all. Each text value passes through one trimming lookup, so missing, blank and
 * non-text values look the same to the callers. The list address must also pass the address rule,
 * which compares the host as typed with the host names allowed for plain http.
 */
#include "update/updateconfig.h"

#include "foundation/numbertext.h"
#include "update/base64.h"
#include "update/p256.h"

#include <QDir>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace UpdateConfig {

std::optional<QString> info(const QString &key, const BundleInfo &bundle)
{
    const QVariant value = bundle.info(key);
    // The type is checked before conversion, because QVariant would turn a number or a boolean
    // into text.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

qint64 currentBuild(const BundleInfo &bundle)
{
    const auto text = info(u"CFBundleVersion"_s, bundle);
    if (!text)
        return 0;
    // Unparsable text becomes 0, which the enabling check treats as no build.
    return NumberText::parseInteger(*text).value_or(0);
}

namespace {

// The host of an address as it is written, before QUrl reads it: QUrl turns
// "127.1", "2130706433" and "0x7f.0.0.1" into "127.0.0.1". Empty when the
// address has no "//" authority.
QStringView writtenHost(QStringView address)
{
    const qsizetype colon = address.indexOf(u':');
    if (colon < 0 || !address.sliced(colon + 1).startsWith(u"//"))
        return {};
    QStringView authority = address.sliced(colon + 3);
    for (qsizetype i = 0; i < authority.size(); ++i) {
        if (authority[i] == u'/' || authority[i] == u'?' || authority[i] == u'#') {
            authority.truncate(i);
            break;
        }
    }
    // The last "@" counts, so the host is what follows every user-info part.
    if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0)
        authority = authority.sliced(at + 1);
    // An IPv6 host has colons of its own, so it is cut at the bracket: "[::1]:80" gives "[::1]".
    if (authority.startsWith(u'[')) {
        const qsizetype close = authority.indexOf(u']');
        return close < 0 ? authority : authority.first(close + 1);
    }
    const qsizetype port = authority.indexOf(u':');
    return port < 0 ? authority : authority.first(port);
}

} // namespace

bool isAllowed(const QString &address)
{
    // Both readings are needed: QUrl settles validity and scheme, while the written host is used
    // only for the http case.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    const QString host = url.host().toLower();
    if (scheme.isEmpty() || host.isEmpty())
        return false;
    if (scheme == u"https")
        return true;
    if (scheme == u"http") {
        // Judged as written: any other spelling of this machine is refused.
        const QString written = writtenHost(address).toString().toLower();
        return written == u"127.0.0.1" || written == u"localhost";
    }
    return false;
}

std::optional<QUrl> manifestURL(const BundleInfo &bundle)
{
    const auto text = info(u"OrvaneUpdateManifestURL"_s, bundle);
    if (!text)
        return std::nullopt;
    if (!isAllowed(*text))
        return std::nullopt;
    return QUrl(*text, QUrl::StrictMode);
}

bool isEnabled(const BundleInfo &bundle)
{
    if (bundle.pathExtension() != u"app")
        return false;
    // A missing, unreadable, zero or negative build number ends here, since no newer build could
    // be told from it.
    if (currentBuild(bundle) <= 0)
        return false;
    if (bundle.identifier().isEmpty())
        return false;
    if (!manifestURL(bundle))
        return false;
    const auto keyText = info(u"OrvaneUpdatePublicKey"_s, bundle);
    if (!keyText)
        return false;
    // The key is parsed in full, so a text that is valid base64 but no P-256 key leaves updates
    // disabled.
    const auto der = Base64::decodeStrict(keyText->toLatin1());
    return der && P256::PublicKey::fromDER(*der).has_value();
}

QString supportDirectory(const BundleInfo &bundle)
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Without a data location the folder falls under the temporary directory, so the path is never
    // built on an empty base.
    if (base.isEmpty())
        base = QDir::tempPath();
    const QString identifier = bundle.identifier();
    const QString name = identifier.isEmpty() ? u"Orvane"_s : identifier;
    return QDir(base).filePath(name + u"/Updates"_s);
}

} // namespace UpdateConfig
