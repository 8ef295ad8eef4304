#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The error of everything that checks, fetches, stages and installs updates.
class UpdateError : public std::exception
{
public:
    enum class Kind { badManifest, download, verify, install, notConfigured, badSignature };

    // The update list is not in the expected format; the detail says which part.
    static UpdateError badManifest(const QString &detail);
    static UpdateError download(const QString &detail);
    // A downloaded build failed one of its checks.
    static UpdateError verify(const QString &detail);
    static UpdateError install(const QString &detail);
    static UpdateError notConfigured();
    // The update list does not carry a good signature of the publisher.
    static UpdateError badSignature();

    Kind kind() const
    {
        return m_kind;
    }
    const QString &detail() const
    {
        return m_detail;
    }

    // The user text: shown by the update banner, printed by the verifier.
    QString errorDescription() const;
    const char *what() const noexcept override;

    friend bool operator==(const UpdateError &a, const UpdateError &b)
    {
        return a.m_kind == b.m_kind && a.m_detail == b.m_detail;
    }

private:
    UpdateError(Kind kind, const QString &detail);

    Kind m_kind;
    QString m_detail;
    QByteArray m_what;
};
