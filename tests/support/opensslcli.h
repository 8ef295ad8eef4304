#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// Keys and signatures made by the openssl command-line tool: an
// implementation independent of the program's own, for checking it.
class OpenSslKey
{
public:
    // A fresh private key on the named curve, or nothing when openssl fails.
    static std::optional<OpenSslKey> generate(const QString &curve);
    // A P-256 ("prime256v1") key.
    static std::optional<OpenSslKey> generate();

    // The public half as DER SubjectPublicKeyInfo.
    QByteArray publicKeyDER() const;
    // The DER ECDSA signature with SHA-256 over the bytes.
    QByteArray sign(const QByteArray &data) const;

private:
    std::shared_ptr<QTemporaryDir> m_dir;
    QString m_keyPath;
};

// Runs openssl with the arguments; its standard output, or nothing on failure.
std::optional<QByteArray> runOpenSsl(const QStringList &arguments, const QByteArray &input = QByteArray());
