/*
 * Builds update errors through one named constructor per kind and words the message each shows.
 * The text is composed once during construction and kept as UTF-8, so the standard exception
 * interface can hand out a pointer to it without allocating.
 */
#include "update/updateerror.h"

using namespace Qt::Literals::StringLiterals;

UpdateError::UpdateError(Kind kind, const QString &detail)
    : m_kind(kind)
    , m_detail(detail)
{
    // The description reads the kind and detail, so both must be set before this runs.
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
    // This kind has a fixed message, so its detail is empty and two such errors compare equal.
    return UpdateError(Kind::notConfigured, QString());
}

UpdateError UpdateError::badSignature()
{
    return UpdateError(Kind::badSignature, QString());
}

QString UpdateError::errorDescription() const
{
    // Four kinds put the detail in parentheses: a download error with "timeout" ends in "could not
    // be downloaded (timeout).".
    switch (m_kind) {
    case Kind::badManifest: return u"The update list could not be read ("_s + m_detail + u")."_s;
    case Kind::download: return u"The update could not be downloaded ("_s + m_detail + u")."_s;
    case Kind::verify: return u"The downloaded update failed a check ("_s + m_detail + u")."_s;
    case Kind::install: return u"The update could not be installed ("_s + m_detail + u")."_s;
    case Kind::notConfigured: return u"Updates are not set up in this build."_s;
    case Kind::badSignature: return u"The update list failed its signature check."_s;
    }
    // Reached only if the kind holds a value outside the enumeration.
    return QString();
}

const char *UpdateError::what() const noexcept
{
    // The pointer belongs to this object and is valid only while it lives unchanged.
    return m_what.constData();
}
