/*
 * Builds the errors a fetch can throw and turns them into text for the user. DataServiceError and
 * TransportError work out their text in the constructor and keep it as UTF-8 bytes, so what() only
 * hands out a pointer and cannot fail. describeError() chooses the wording by the error's dynamic
 * type; its exception_ptr form rethrows the error to get at the object and then calls the other
 * form.
 */
#include "records/dataserviceerror.h"

using namespace Qt::Literals::StringLiterals;

DataServiceError::DataServiceError(Kind kind, int code, const QString &text)
    : m_kind(kind)
    , m_code(code)
    , m_text(text)
{
    // Must run after the members are set, because errorDescription() reads all three.
    m_what = errorDescription().toUtf8();
}

DataServiceError DataServiceError::badStatus(int code, const QString &label)
{
    // Only this factory passes on a status code. The others use 0, which operator== compares as
    // well.
    return DataServiceError(Kind::badStatus, code, label);
}

DataServiceError DataServiceError::decode(const QString &label)
{
    return DataServiceError(Kind::decode, 0, label);
}

DataServiceError DataServiceError::network(const QString &message)
{
    return DataServiceError(Kind::network, 0, message);
}

DataServiceError DataServiceError::message(const QString &message)
{
    return DataServiceError(Kind::message, 0, message);
}

DataServiceError DataServiceError::empty()
{
    return DataServiceError(Kind::empty, 0, QString());
}

QString DataServiceError::errorDescription() const
{
    // With the label "Feed", status 429 gives "Feed: access refused for now (HTTP 429). Try again
    // in a minute." and status 500 gives "Feed: HTTP 500".
    switch (m_kind) {
    case Kind::badStatus: {
        const QString label = m_text.isEmpty() ? u"The server"_s : m_text;
        if (m_code == 401 || m_code == 403 || m_code == 429)
            return label + u": access refused for now (HTTP "_s + QString::number(m_code)
                   + u"). Try again in a minute."_s;
        return label + u": HTTP "_s + QString::number(m_code);
    }
    case Kind::decode: return u"Unexpected data from the source ("_s + m_text + u')';
    case Kind::network:
    case Kind::message: return m_text;
    case Kind::empty: return u"No data returned"_s;
    }
    return QString();
}

const char *DataServiceError::what() const noexcept
{
    // The pointer is valid only as long as this error object lives.
    return m_what.constData();
}

TransportError::TransportError(TransportFailureKind kind, const QString &detail)
    : m_kind(kind)
    , m_detail(detail)
{
    // The detail is left out of what(), which carries the same text as description().
    m_what = description().toUtf8();
}

QString TransportError::description() const
{
    // There is no default case, so a compiler can warn when a new kind has no text. The unknown
    // kind falls through to the general sentence.
    switch (m_kind) {
    case TransportFailureKind::cancelled: return u"The request was cancelled."_s;
    case TransportFailureKind::timedOut: return u"The request timed out."_s;
    case TransportFailureKind::cannotFindHost: return u"A server with the specified hostname could not be found."_s;
    case TransportFailureKind::cannotConnectToHost: return u"Could not connect to the server."_s;
    case TransportFailureKind::dnsLookupFailed: return u"The server's name could not be looked up."_s;
    case TransportFailureKind::networkConnectionLost: return u"The network connection was lost."_s;
    case TransportFailureKind::notConnectedToInternet: return u"The Internet connection appears to be offline."_s;
    case TransportFailureKind::dataNotAllowed: return u"Data is not allowed on this connection."_s;
    case TransportFailureKind::secureConnectionFailed: return u"A secure connection to the server could not be made."_s;
    case TransportFailureKind::redirectRefused: return u"The server redirected to an address that is not allowed."_s;
    case TransportFailureKind::tooManyRedirects: return u"Too many redirects."_s;
    case TransportFailureKind::badServerResponse: return u"The server sent a reply that could not be read."_s;
    case TransportFailureKind::unknown: break;
    }
    return u"The request failed."_s;
}

const char *TransportError::what() const noexcept
{
    return m_what.constData();
}

// The given text is reachable through what() alone; description() returns a fixed sentence
// whatever it says.
JsonDecodeError::JsonDecodeError(const QString &what)
    : std::runtime_error(what.toStdString())
{
}

QString JsonDecodeError::description() const
{
    return u"The data couldn't be read because it isn't in the correct format."_s;
}

QString describeError(const std::exception &error)
{
    // The casts use pointers, so a type that does not match gives null instead of throwing. They
    // have to come before the what() fallback at the end.
    if (const auto *transport = dynamic_cast<const TransportError *>(&error)) {
        switch (transport->kind()) {
        case TransportFailureKind::notConnectedToInternet:
        case TransportFailureKind::networkConnectionLost:
        case TransportFailureKind::dataNotAllowed: return u"No internet connection."_s;
        case TransportFailureKind::timedOut: return u"The source took too long to answer."_s;
        case TransportFailureKind::cannotFindHost:
        case TransportFailureKind::cannotConnectToHost:
        case TransportFailureKind::dnsLookupFailed: return u"Could not reach the source."_s;
        // Other kinds, such as cancelled or tooManyRedirects, keep their own sentence.
        default: return transport->description();
        }
    }
    if (const auto *data = dynamic_cast<const DataServiceError *>(&error))
        return data->errorDescription();
    if (const auto *json = dynamic_cast<const JsonDecodeError *>(&error))
        return json->description();
    return QString::fromUtf8(error.what());
}

QString describeError(const std::exception_ptr &error)
{
    // Rethrowing a null pointer is not allowed, so no error gives an empty text.
    if (!error)
        return QString();
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        // Caught by reference, which keeps the dynamic type that the casts in the other overload
        // depend on.
        return describeError(e);
    } catch (...) {
        // Reached when the thrown object does not derive from std::exception.
        return u"Something went wrong."_s;
    }
}
