#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

// The error of every data source (exchange, scanner, IPO feed).
class DataServiceError : public std::exception
{
public:
    enum class Kind { badStatus, decode, network, message, empty };

    // The source answered outside 200…299, or with no usable status (−1).
    static DataServiceError badStatus(int code, const QString &label);
    // The reply could not be read as the expected data.
    static DataServiceError decode(const QString &label);
    // No request was formed, or the reply was not an HTTP reply.
    static DataServiceError network(const QString &message);
    // A failure whose message is shown unchanged.
    static DataServiceError message(const QString &message);
    // The source returned no data.
    static DataServiceError empty();

    Kind kind() const
    {
        return m_kind;
    }
    int statusCode() const
    {
        return m_code;
    }
    // The source label (badStatus, decode) or the message (network, message).
    const QString &text() const
    {
        return m_text;
    }

    // The user text.
    QString errorDescription() const;
    const char *what() const noexcept override;

    friend bool operator==(const DataServiceError &a, const DataServiceError &b)
    {
        return a.m_kind == b.m_kind && a.m_code == b.m_code && a.m_text == b.m_text;
    }

private:
    DataServiceError(Kind kind, int code, const QString &text);

    Kind m_kind;
    int m_code = 0;
    QString m_text;
    QByteArray m_what;
};

// How a transfer of the HTTP client failed.
enum class TransportFailureKind {
    cancelled,
    timedOut,
    cannotFindHost,
    cannotConnectToHost,
    dnsLookupFailed,
    networkConnectionLost,
    notConnectedToInternet,
    dataNotAllowed,
    secureConnectionFailed,
    redirectRefused,
    tooManyRedirects,
    badServerResponse,
    unknown,
};

// A failed transfer, passed through the web clients unchanged.
class TransportError : public std::exception
{
public:
    explicit TransportError(TransportFailureKind kind, const QString &detail = QString());

    TransportFailureKind kind() const
    {
        return m_kind;
    }
    // Extra words from the network layer; for logs and tests, never shown.
    const QString &detail() const
    {
        return m_detail;
    }
    // A short, readable text for this kind of failure.
    QString description() const;
    const char *what() const noexcept override;

private:
    TransportFailureKind m_kind;
    QString m_detail;
    QByteArray m_what;
};

// A stored or received JSON reply that could not be decoded (the scanner
// passes this through when its reply cannot be read).
class JsonDecodeError : public std::runtime_error
{
public:
    explicit JsonDecodeError(const QString &what);
    QString description() const;
};

// Any fetch error as one short user text. Both view models use it.
QString describeError(const std::exception_ptr &error);
QString describeError(const std::exception &error);
