#pragma once

#include <QString>
#include <QStringView>
#include <QUrl>
#include <QUrlQuery>

#include <optional>

// Where a web source lives: scheme, host and port, nothing else. Every web
// client takes its sources' addresses as values of this type, so the hosts
// are settings rather than constants buried in the clients.
//
// Only HTTPS is accepted, except plain HTTP on this machine's own loopback
// names (127.0.0.1, localhost), which is how a client is pointed at a local
// server; a source on the open network is never read in the clear.
class SourceAddress
{
public:
    // Nothing unless the text is "scheme://host[:port]" (a lone "/" path is
    // allowed) with an accepted scheme for that host, and no user, path,
    // query or fragment.
    static std::optional<SourceAddress> from(QStringView text);
    static std::optional<SourceAddress> from(const QString &text)
    {
        return from(QStringView(text));
    }
    static std::optional<SourceAddress> from(const QUrl &url);

    QString scheme() const
    {
        return m_scheme;
    }
    QString host() const
    {
        return m_host;
    }
    // −1 when the scheme's default port is used.
    int port() const
    {
        return m_port;
    }

    // "https://host[:port]": scheme and host only, no path, no trailing slash.
    QString origin() const;
    // The address of a path on this host ("/" for the home page), with the
    // query items in the order given.
    QUrl url(const QString &path, const QUrlQuery &query = QUrlQuery()) const;

    friend bool operator==(const SourceAddress &, const SourceAddress &) = default;

private:
    SourceAddress(QString scheme, QString host, int port);

    QString m_scheme;
    QString m_host;
    int m_port = -1;
};
