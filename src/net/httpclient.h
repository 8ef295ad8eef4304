#pragma once

#include "foundation/cancellation.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

class QNetworkAccessManager;
class QNetworkCookieJar;
class QNetworkReply;

// One request of a web client.
struct HttpRequest
{
    QUrl url;
    QByteArray method = QByteArrayLiteral("GET"); // GET or POST
    QByteArray body;                              // sent with POST
    // The longest the request may sit idle waiting for data.
    std::chrono::milliseconds timeout{60000};
    QList<std::pair<QByteArray, QByteArray>> headers;
    // The longest body this request takes, in bytes as decoded; 0 takes the
    // client's (Options::largestBody). The body is read as it arrives and
    // the transfer stops as soon as it is longer (or says it will be):
    // HttpResponse::bodyTooLarge then says so.
    qint64 largestBody = 0;
    // When set, the body is handed over piece by piece as it arrives instead
    // of being kept in HttpResponse::body; returning false stops the
    // transfer at once (HttpResponse::stoppedByReceiver then says so). A
    // redirect's body never reaches it. Downloads into a file are written
    // with it. The largest body still holds: no piece past it is handed over.
    std::function<bool(QByteArrayView piece)> receiver;
    // When set, asked before each redirect is followed with the address it
    // leads to; false ends the request with `redirectRefused`.
    std::function<bool(const QUrl &next)> allowRedirect;

    // Sets a header field; a later value for the same name (in any letter
    // case) replaces the earlier one.
    void setHeader(const QByteArray &name, const QByteArray &value);
};

// What came back: a reply with a status is a result whatever the status; the
// web client decides what a 4xx or 5xx means.
struct HttpResponse
{
    // The HTTP status, or −1 when the reply was not an HTTP reply.
    int statusCode = -1;
    // The body, already decoded from any transfer or content encoding.
    QByteArray body;
    // The address that answered, after any redirects.
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    // The request's receiver stopped the transfer; the status is still read.
    bool stoppedByReceiver = false;
    // The body was longer than the request takes: the transfer was stopped
    // there and none of the body is kept. The status is still read, so a
    // client judges it first as it would any other reply.
    bool bodyTooLarge = false;

    bool isSuccess() const
    {
        return statusCode >= 200 && statusCode <= 299;
    }
    // The first value of a header field, matched in any letter case.
    QByteArray header(QByteArrayView name) const;
};

// The HTTP client object of one web client, made when the web client is made
// and kept for its life. It carries any number of requests at once.
//
// Failures are thrown as TransportError (models/dataserviceerror.h):
// - the time-outs are our own and end a request with `timedOut`, never with
//   `cancelled`: the idle time-out (the shorter of the client's request
//   time-out and the request's own) restarts whenever data moves; the
//   resource time-out bounds the whole transfer, redirects included, so a
//   source that trickles a byte now and then still ends in `timedOut`;
// - a body is never held past the largest the request takes (see
//   HttpRequest::largestBody), whatever the reply announces or leaves out;
// - a request whose token fires is aborted at once and ends with
//   `cancelled`; a request whose token has already fired is not sent;
// - redirects are followed (up to maxRedirects), never from HTTPS down to
//   HTTP, and each hop only when the request's allowRedirect agrees;
//   cookies set on the way are kept; a hop is judged on its headers and
//   dropped there, its body never read; 303, and 301/302 after a POST, go
//   on as a GET;
// - certificate errors are never ignored: such a request fails with
//   `secureConnectionFailed`;
// - gzip and deflate bodies come back decoded.
//
// Every client shares the one cookie store of the process, held in memory:
// cookies a source sets come back on later requests of any client to it.
class HttpClient : public QObject
{
    Q_OBJECT
public:
    // A URL cache on disk. Qt has no memory tier of its own in front of it;
    // the operating system's file cache plays that part.
    struct ResponseCache
    {
        qint64 diskBytes = 0;
        QString directory;
    };

    struct Options
    {
        std::chrono::milliseconds requestTimeout{60000};
        std::chrono::milliseconds resourceTimeout{7 * 24 * 3600 * 1000LL};
        // The longest body a request takes unless it says otherwise. Each
        // web client states its own: a few times the largest real reply of
        // its source.
        qint64 largestBody = 16 * 1024 * 1024;
        // Always go to the network, never answer from a cache.
        bool reloadIgnoringCache = false;
        std::optional<ResponseCache> cache;
    };

    explicit HttpClient(Options options, QObject *parent = nullptr);
    // Aborts every request still running; each ends with `cancelled`.
    ~HttpClient() override;

    const Options &options() const
    {
        return m_options;
    }

    // Replaces both time-outs for the requests sent from now on (tests make
    // them short).
    void setTimeouts(std::chrono::milliseconds request, std::chrono::milliseconds resource);
    // Says whether the machine has no network at all, which turns a host
    // that cannot be found into "not connected". The system's network
    // information answers by default; tests pin the answer.
    void setOfflineCheck(std::function<bool()> isOffline)
    {
        m_isOffline = std::move(isOffline);
    }

    QCoro::Task<HttpResponse> send(HttpRequest request, CancellationToken token = {});

    // The cookie store shared by every client of the process.
    static QNetworkCookieJar *sharedCookieJar();

    // Redirects followed for one request before it fails.
    static constexpr int maxRedirects = 16;

Q_SIGNALS:
    // A lookup of `host` failed. Qt leaves the other requests to that host
    // that were waiting on the same lookup without an answer until their
    // time-out; each of them ends at once with the same failure instead.
    void hostNotFound(const QString &host);

private:
    QNetworkReply *start(const HttpRequest &request, QNetworkAccessManager *manager);

    Options m_options;
    std::function<bool()> m_isOffline;
    QNetworkAccessManager *m_manager = nullptr;
    QSet<QNetworkReply *> m_running;
    // Hosts whose last lookup failed.
    QSet<QString> m_unfoundHosts;
};
