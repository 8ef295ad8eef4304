/*
 * Checks text or a URL down to a scheme, host and port, and builds URLs back from them. Text is
 * parsed and passed to the QUrl overload, so both routes meet the same checks.
 */
#include "net/sourceaddress.h"

using namespace Qt::Literals::StringLiterals;

SourceAddress::SourceAddress(QString scheme, QString host, int port)
    : m_scheme(std::move(scheme))
    , m_host(std::move(host))
    , m_port(port)
{
}

std::optional<SourceAddress> SourceAddress::from(QStringView text)
{
    // Strict parsing makes malformed text an invalid URL, refused below, where tolerant parsing
    // would repair it.
    return from(QUrl(text.toString(), QUrl::StrictMode));
}

std::optional<SourceAddress> SourceAddress::from(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    if (!url.path().isEmpty() && url.path() != u"/")
        return std::nullopt;

    const QString scheme = url.scheme().toLower();
    const QString host = url.host(); // QUrl lower-cases host names
    if (scheme == u"http") {
        if (host != u"127.0.0.1" && host != u"localhost")
            return std::nullopt;
    } else if (scheme != u"https") {
        return std::nullopt;
    }
    return SourceAddress(scheme, host, url.port());
}

QString SourceAddress::origin() const
{
    QUrl u;
    u.setScheme(m_scheme);
    u.setHost(m_host);
    // −1 leaves the port out of the text.
    u.setPort(m_port);
    return u.toString(QUrl::FullyEncoded);
}

QUrl SourceAddress::url(const QString &path, const QUrlQuery &query) const
{
    QUrl u;
    u.setScheme(m_scheme);
    u.setHost(m_host);
    u.setPort(m_port);
    u.setPath(path);
    if (!query.isEmpty())
        u.setQuery(query);
    return u;
}
