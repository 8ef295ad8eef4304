#include "records/dataserviceerror.h"

DataServiceError::DataServiceError(Kind kind, int code, const QString &text)
    : m_kind(kind)
    , m_code(code)
    , m_text(text)
{
    m_what = errorDescription().toUtf8();
}

DataServiceError DataServiceError::badStatus(int code, const QString &label)
{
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
    switch (m_kind) {
    case Kind::badStatus: {
        const QString label = m_text.isEmpty() ? QStringLiteral("The server") : m_text;
        if (m_code == 401 || m_code == 403 || m_code == 429)
            return label + QStringLiteral(": access refused for now (HTTP ") + QString::number(m_code)
                   + QStringLiteral("). Try again in a minute.");
        return label + QStringLiteral(": HTTP ") + QString::number(m_code);
    }
    case Kind::decode:
        return QStringLiteral("Unexpected data from the source (") + m_text + QLatin1Char(')');
    case Kind::network:
    case Kind::message:
        return m_text;
    case Kind::empty:
        return QStringLiteral("No data returned");
    }
    return QString();
}

const char *DataServiceError::what() const noexcept
{
    return m_what.constData();
}

TransportError::TransportError(TransportFailureKind kind, const QString &detail)
    : m_kind(kind)
    , m_detail(detail)
{
    m_what = description().toUtf8();
}

QString TransportError::description() const
{
    switch (m_kind) {
    case TransportFailureKind::cancelled:
        return QStringLiteral("The request was cancelled.");
    case TransportFailureKind::timedOut:
        return QStringLiteral("The request timed out.");
    case TransportFailureKind::cannotFindHost:
        return QStringLiteral("A server with the specified hostname could not be found.");
    case TransportFailureKind::cannotConnectToHost:
        return QStringLiteral("Could not connect to the server.");
    case TransportFailureKind::dnsLookupFailed:
        return QStringLiteral("The server's name could not be looked up.");
    case TransportFailureKind::networkConnectionLost:
        return QStringLiteral("The network connection was lost.");
    case TransportFailureKind::notConnectedToInternet:
        return QStringLiteral("The Internet connection appears to be offline.");
    case TransportFailureKind::dataNotAllowed:
        return QStringLiteral("Data is not allowed on this connection.");
    case TransportFailureKind::secureConnectionFailed:
        return QStringLiteral("A secure connection to the server could not be made.");
    case TransportFailureKind::redirectRefused:
        return QStringLiteral("The server redirected to an address that is not allowed.");
    case TransportFailureKind::tooManyRedirects:
        return QStringLiteral("Too many redirects.");
    case TransportFailureKind::badServerResponse:
        return QStringLiteral("The server sent a reply that could not be read.");
    case TransportFailureKind::unknown:
        break;
    }
    return QStringLiteral("The request failed.");
}

const char *TransportError::what() const noexcept
{
    return m_what.constData();
}

JsonDecodeError::JsonDecodeError(const QString &what)
    : std::runtime_error(what.toStdString())
{
}

QString JsonDecodeError::description() const
{
    return QStringLiteral("The data couldn't be read because it isn't in the correct format.");
}

QString describeError(const std::exception &error)
{
    if (const auto *transport = dynamic_cast<const TransportError *>(&error)) {
        switch (transport->kind()) {
        case TransportFailureKind::notConnectedToInternet:
        case TransportFailureKind::networkConnectionLost:
        case TransportFailureKind::dataNotAllowed:
            return QStringLiteral("No internet connection.");
        case TransportFailureKind::timedOut:
            return QStringLiteral("The source took too long to answer.");
        case TransportFailureKind::cannotFindHost:
        case TransportFailureKind::cannotConnectToHost:
        case TransportFailureKind::dnsLookupFailed:
            return QStringLiteral("Could not reach the source.");
        default:
            return transport->description();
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
    if (!error)
        return QString();
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return describeError(e);
    } catch (...) {
        return QStringLiteral("Something went wrong.");
    }
}
