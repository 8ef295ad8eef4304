#include "support/opensslcli.h"

#include <QFile>
#include <QProcess>

std::optional<QByteArray> runOpenSsl(const QStringList &arguments, const QByteArray &input)
{
    QProcess process;
    process.start(QStringLiteral("openssl"), arguments);
    if (!process.waitForStarted(10000))
        return std::nullopt;
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

std::optional<OpenSslKey> OpenSslKey::generate(const QString &curve)
{
    OpenSslKey key;
    key.m_dir = std::make_shared<QTemporaryDir>();
    if (!key.m_dir->isValid())
        return std::nullopt;
    key.m_keyPath = key.m_dir->filePath(QStringLiteral("key.pem"));
    if (!runOpenSsl({QStringLiteral("ecparam"), QStringLiteral("-name"), curve, QStringLiteral("-genkey"),
                     QStringLiteral("-noout"), QStringLiteral("-out"), key.m_keyPath}))
        return std::nullopt;
    return key;
}

QByteArray OpenSslKey::publicKeyDER() const
{
    return runOpenSsl({QStringLiteral("ec"), QStringLiteral("-in"), m_keyPath, QStringLiteral("-pubout"),
                       QStringLiteral("-outform"), QStringLiteral("DER")})
        .value_or(QByteArray());
}

QByteArray OpenSslKey::sign(const QByteArray &data) const
{
    const QString dataPath = m_dir->filePath(QStringLiteral("data.bin"));
    QFile file(dataPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return QByteArray();
    file.close();
    return runOpenSsl({QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-sign"), m_keyPath,
                       dataPath})
        .value_or(QByteArray());
}
