#include "update/updateerror.h"

UpdateError::UpdateError(Kind kind, const QString &detail)
    : m_kind(kind)
    , m_detail(detail)
{
    m_what = errorDescription().toUtf8();
}

UpdateError UpdateError::badManifest(const QString &detail)
{
    return UpdateError(Kind::badManifest, detail);
}

UpdateError UpdateError::download(const QString &detail)
{
    return UpdateError(Kind::download, detail);
}

UpdateError UpdateError::verify(const QString &detail)
{
    return UpdateError(Kind::verify, detail);
}

UpdateError UpdateError::install(const QString &detail)
{
    return UpdateError(Kind::install, detail);
}

UpdateError UpdateError::notConfigured()
{
    return UpdateError(Kind::notConfigured, QString());
}

UpdateError UpdateError::badSignature()
{
    return UpdateError(Kind::badSignature, QString());
}

QString UpdateError::errorDescription() const
{
    switch (m_kind) {
    case Kind::badManifest:
        return QStringLiteral("The update list could not be read (") + m_detail + QStringLiteral(").");
    case Kind::download:
        return QStringLiteral("The update could not be downloaded (") + m_detail + QStringLiteral(").");
    case Kind::verify:
        return QStringLiteral("The downloaded update failed a check (") + m_detail + QStringLiteral(").");
    case Kind::install:
        return QStringLiteral("The update could not be installed (") + m_detail + QStringLiteral(").");
    case Kind::notConfigured:
        return QStringLiteral("Updates are not set up in this build.");
    case Kind::badSignature:
        return QStringLiteral("The update list failed its signature check.");
    }
    return QString();
}

const char *UpdateError::what() const noexcept
{
    return m_what.constData();
}
