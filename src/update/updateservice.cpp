#include "update/updateservice.h"

#include "foundation/numbertext.h"
#include "foundation/unicodetext.h"
#include "update/base64.h"
#include "update/updateerror.h"
#include "update/updatelog.h"

#include <QFile>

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
        qCDebug(lcUpdate) << "update list left alone: schema" << list->schema << "with an entry here:" << bool(list->mac);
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
    for (QStringView piece : text.split(u'.', Qt::SkipEmptyParts)) {
        if (const auto value = NumberText::parseInteger(piece))
            numbers.append(*value);
    }
    return numbers;
}

bool UpdateService::versionIsAtLeast(QStringView minimum, const QList<qint64> &system)
{
    const QList<qint64> wanted = versionNumbers(minimum);
    if (wanted.isEmpty())
        return true;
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
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return versionNumbers(QString::fromUtf8(value));
    }
    return {};
}

QList<qint64> UpdateService::runningSystemVersion()
{
    for (const QString &path : {u"/etc/os-release"_s, u"/usr/lib/os-release"_s}) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            return osReleaseVersion(file.readAll());
    }
    return {};
}

bool UpdateService::systemIsAtLeast(QStringView minimum)
{
    // A system whose version cannot be read counts as version 0, so a build
    // that names a minimum is not installed on it.
    return versionIsAtLeast(minimum, runningSystemVersion());
}
