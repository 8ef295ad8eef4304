/*
 * Runs the openssl program as a child process and hands it keys and data as files in a temporary
 * directory, which lasts as long as the last copy of the key. A failed run comes back as nothing
 * or as an empty array, so callers must check before they use the result.
 */
#include "support/opensslcli.h"

#include <QFile>
#include <QProcess>

using namespace Qt::Literals::StringLiterals;

std::optional<QByteArray> runOpenSsl(const QStringList &arguments, const QByteArray &input)
{
    QProcess process;
    process.start(u"openssl"_s, arguments);
    if (!process.waitForStarted(10000))
        return std::nullopt;
    if (!input.isEmpty())
        process.write(input);
    // Ends the child's standard input; a command that reads it to the end would otherwise wait
    // until the 30 s limit.
    process.closeWriteChannel();
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

std::optional<OpenSslKey> OpenSslKey::generate()
{
    return generate(u"prime256v1"_s);
}

std::optional<OpenSslKey> OpenSslKey::generate(const QString &curve)
{
    OpenSslKey key;
    key.m_dir = std::make_shared<QTemporaryDir>();
    if (!key.m_dir->isValid())
        return std::nullopt;
    key.m_keyPath = key.m_dir->filePath(u"key.pem"_s);
    if (!runOpenSsl({u"ecparam"_s, u"-name"_s, curve, u"-genkey"_s, u"-noout"_s, u"-out"_s, key.m_keyPath}))
        return std::nullopt;
    return key;
}

QByteArray OpenSslKey::publicKeyDER() const
{
    return runOpenSsl({u"ec"_s, u"-in"_s, m_keyPath, u"-pubout"_s, u"-outform"_s, u"DER"_s}).value_or(QByteArray());
}

QByteArray OpenSslKey::sign(const QByteArray &data) const
{
    const QString dataPath = m_dir->filePath(u"data.bin"_s);
    QFile file(dataPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return QByteArray();
    // Closing flushes what QFile still buffers, so openssl reads all the bytes.
    file.close();
    return runOpenSsl({u"dgst"_s, u"-sha256"_s, u"-sign"_s, m_keyPath, dataPath}).value_or(QByteArray());
}
