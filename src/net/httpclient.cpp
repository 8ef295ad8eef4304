#include "net/httpclient.h"

#include "net/netlog.h"
#include "records/dataserviceerror.h"

#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkDiskCache>
#include <QNetworkInformation>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <QCoroNetworkReply>

#include <algorithm>
#include <memory>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace Qt::Literals::StringLiterals;

void HttpRequest::setHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            h.second = value;
            return;
        }
    }
    headers.append({name, value});
}

QByteArray HttpResponse::header(QByteArrayView name) const
{
    for (const auto &h : headers)
        if (QByteArrayView(h.first).compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QByteArray();
}

namespace {

// True when the system says this machine has no network at all. Asked only
// after a failure that could also mean a bad host name, so the network
// information backend is loaded on first need, if the system has one.
bool systemHasNoNetwork()
{
    static const bool loaded = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    const QNetworkInformation *info = loaded ? QNetworkInformation::instance() : nullptr;
    return info && info->reachability() == QNetworkInformation::Reachability::Disconnected;
}

TransportFailureKind failureKind(QNetworkReply::NetworkError error, const std::function<bool()> &isOffline)
{
    const auto systemIsOffline = [&isOffline] { return isOffline ? isOffline() : systemHasNoNetwork(); };
    using E = QNetworkReply::NetworkError;
    switch (error) {
    case E::ConnectionRefusedError:
    case E::ProxyConnectionRefusedError: return TransportFailureKind::cannotConnectToHost;
    case E::RemoteHostClosedError:
    case E::ProxyConnectionClosedError: return TransportFailureKind::networkConnectionLost;
    case E::TemporaryNetworkFailureError:
        return systemIsOffline() ? TransportFailureKind::notConnectedToInternet
                                 : TransportFailureKind::networkConnectionLost;
    case E::HostNotFoundError:
        return systemIsOffline() ? TransportFailureKind::notConnectedToInternet : TransportFailureKind::cannotFindHost;
    case E::ProxyNotFoundError: return TransportFailureKind::cannotFindHost;
    case E::TimeoutError:
    case E::ProxyTimeoutError: return TransportFailureKind::timedOut;
    case E::OperationCanceledError: return TransportFailureKind::cancelled;
    case E::SslHandshakeFailedError: return TransportFailureKind::secureConnectionFailed;
    case E::NetworkSessionFailedError: return TransportFailureKind::notConnectedToInternet;
    case E::BackgroundRequestNotAllowedError: return TransportFailureKind::dataNotAllowed;
    case E::TooManyRedirectsError: return TransportFailureKind::tooManyRedirects;
    case E::InsecureRedirectError: return TransportFailureKind::redirectRefused;
    case E::ProtocolFailure: return TransportFailureKind::badServerResponse;
    case E::UnknownNetworkError:
        return systemIsOffline() ? TransportFailureKind::notConnectedToInternet : TransportFailureKind::unknown;
    default: return TransportFailureKind::unknown;
    }
}

// Errors that Qt raises for a reply that did come with a status: those are
// results for the web client to judge, not failed transfers.
bool isStatusError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return error == QNetworkReply::NoError || (code >= 201 && code <= 299)
           || error == QNetworkReply::ProtocolInvalidOperationError || (code >= 401 && code <= 499);
}

// The statuses that send a request on to another address.
bool isRedirectStatus(int code)
{
    return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}

// Where a reply sends the request on to, judged on its status and headers
// alone; empty when it is no redirect.
QByteArray redirectLocation(const QNetworkReply *reply)
{
    const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return isRedirectStatus(code) ? reply->rawHeader("Location") : QByteArray();
}

// Where a request went, for the log: no query, no user part.
QString where(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

// Hands the memory of a dropped oversized body back to the system. The C
// library keeps freed memory for later use; after a body of megabytes that
// memory would stay with the process for good.
void giveBackFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// What Qt holds of a reply before it is read.
constexpr qint64 readBufferBytes = 256 * 1024;

// Why a request stopped before its reply ended by itself.
enum class Stop { none, timedOut, cancelled, received, tooLarge, redirect };

// The time limits of one request and what stopped it, shared by its hops.
// Lives in the frame of the request's task; a stop aborts the hop that runs.
class Transfer
{
public:
    Transfer(std::chrono::milliseconds idleLimit, std::chrono::milliseconds wholeLimit, const CancellationToken &token)
    {
        m_idle.setSingleShot(true);
        m_idle.setInterval(idleLimit);
        m_whole.setSingleShot(true);
        m_whole.setInterval(wholeLimit);
        QObject::connect(&m_idle, &QTimer::timeout, &m_idle, [this] { stopWith(Stop::timedOut); });
        QObject::connect(&m_whole, &QTimer::timeout, &m_whole, [this] { stopWith(Stop::timedOut); });
        if (CancellationState *state = token.state())
            QObject::connect(state, &CancellationState::cancelled, &m_idle, [this] { stopWith(Stop::cancelled); });
        m_whole.start();
    }
    Transfer(const Transfer &) = delete;
    Transfer &operator=(const Transfer &) = delete;

    Stop stop() const
    {
        return m_stop;
    }

    // The first reason counts. The abort is queued: the task then resumes
    // from the event loop, never from inside the timer, token or signal
    // that stopped it.
    void stopWith(Stop why)
    {
        if (m_stop == Stop::none)
            m_stop = why;
        if (m_current)
            QMetaObject::invokeMethod(m_current.data(), &QNetworkReply::abort, Qt::QueuedConnection);
    }

    // A hop starts: a stop aborts its reply, and data moving on it keeps the
    // idle time-out away. A redirect stopped only the hop before.
    void begin(QNetworkReply *reply, QObject *context)
    {
        m_current = reply;
        if (m_stop == Stop::redirect)
            m_stop = Stop::none;
        auto restartIdle = [this] { m_idle.start(); };
        QObject::connect(reply, &QNetworkReply::downloadProgress, context, restartIdle);
        QObject::connect(reply, &QNetworkReply::uploadProgress, context, restartIdle);
        QObject::connect(reply, &QNetworkReply::metaDataChanged, context, restartIdle);
        m_idle.start();
    }

    void end()
    {
        m_idle.stop();
    }

private:
    QTimer m_idle;
    QTimer m_whole;
    Stop m_stop = Stop::none;
    QPointer<QNetworkReply> m_current;
};

// Takes a hop's body as it arrives, into memory or piece by piece to the
// request's receiver, and stops the transfer as soon as the body is longer
// than the request takes. A redirect is dropped at its headers.
class BodyReader
{
public:
    BodyReader(const std::function<bool(QByteArrayView)> &receiver, qint64 largest, Transfer &transfer)
        : m_receiver(receiver)
        , m_largest(largest)
        , m_transfer(transfer)
    {
    }

    void watch(QNetworkReply *reply, QObject *context)
    {
        QObject::connect(reply, &QNetworkReply::metaDataChanged, context, [this, reply] { judgeHeaders(reply); });
        QObject::connect(reply, &QNetworkReply::readyRead, context, [this, reply] { take(reply); });
    }

    // Reads what has arrived, unless the transfer already stopped.
    void take(QNetworkReply *reply)
    {
        while (m_transfer.stop() == Stop::none && reply->bytesAvailable() > 0) {
            const QByteArray piece = reply->read(std::min<qint64>(reply->bytesAvailable(), largestPiece));
            if (piece.isEmpty())
                return;
            m_count += piece.size();
            if (m_count > m_largest)
                return tooLarge();
            if (!m_receiver)
                m_body += piece;
            else if (!m_receiver(piece))
                m_transfer.stopWith(Stop::received);
        }
    }

    QByteArray takeBody()
    {
        // A body shorter than announced gives back the room it did not use.
        if (m_body.capacity() > m_body.size())
            m_body.squeeze();
        return std::exchange(m_body, QByteArray());
    }

private:
    void judgeHeaders(QNetworkReply *reply)
    {
        if (m_transfer.stop() != Stop::none)
            return;
        if (!redirectLocation(reply).isEmpty())
            return m_transfer.stopWith(Stop::redirect);
        // Announced longer than allowed: not a byte of it is read.
        bool known = false;
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && length > m_largest)
            tooLarge();
        else if (known && length > 0 && !m_receiver && m_body.isEmpty())
            // Room for all of it at once: a body grown piece by piece is
            // copied again at each step, megabytes at a time on the window's
            // thread.
            m_body.reserve(length);
    }

    void tooLarge()
    {
        m_body = QByteArray(); // given back at once, not when the task ends
        m_transfer.stopWith(Stop::tooLarge);
    }

    static constexpr qint64 largestPiece = 1024 * 1024;

    const std::function<bool(QByteArrayView)> &m_receiver;
    const qint64 m_largest;
    Transfer &m_transfer;
    qint64 m_count = 0;
    QByteArray m_body;
};

// The request sent on to where a redirect points; throws when it may not
// go there.
HttpRequest redirected(HttpRequest request, int code, const QUrl &next)
{
    const QString scheme = next.scheme().toLower();
    const bool refused = !next.isValid() || (scheme != u"https" && scheme != u"http")
                         || (scheme == u"http" && request.url.scheme().toLower() == u"https")
                         || (request.allowRedirect && !request.allowRedirect(next));
    if (refused) {
        qCDebug(lcNet).noquote() << request.method << where(request.url) << "redirect refused to" << where(next);
        throw TransportError(TransportFailureKind::redirectRefused, next.toString());
    }
    // As browsers do: 303 always, and 301/302 after a POST, go on as a GET.
    if (code == 303 || ((code == 301 || code == 302) && request.method == "POST")) {
        request.method = "GET";
        request.body.clear();
        request.headers.removeIf([](const auto &h) {
            return h.first.compare("Content-Type", Qt::CaseInsensitive) == 0
                   || h.first.compare("Content-Length", Qt::CaseInsensitive) == 0;
        });
    }
    request.url = next;
    return request;
}

struct ReplyDeleter
{
    void operator()(QNetworkReply *reply) const
    {
        // Never delete a reply inside the frame its own `finished` resumed.
        if (reply)
            reply->deleteLater();
    }
};

} // namespace

QNetworkCookieJar *HttpClient::sharedCookieJar()
{
    // Lives as long as the process; no manager owns it.
    static QNetworkCookieJar *const jar = new QNetworkCookieJar;
    return jar;
}

namespace {

QNetworkAccessManager *makeManager(QObject *parent)
{
    auto *manager = new QNetworkAccessManager(parent);
    QNetworkCookieJar *jar = HttpClient::sharedCookieJar();
    manager->setCookieJar(jar);
    jar->setParent(nullptr); // shared: the manager must not take it along when it goes
    manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy); // followed by send()
    // Qt's own transfer time-out aborts like a cancel would; ours tell the two apart.
    manager->setTransferTimeout(0);
    return manager;
}

struct ManagerDeleter
{
    void operator()(QNetworkAccessManager *manager) const
    {
        if (manager)
            manager->deleteLater(); // after the reply it made, whose frame may still run
    }
};

} // namespace

HttpClient::HttpClient(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_manager(makeManager(this))
{
    if (m_options.cache && !m_options.reloadIgnoringCache) {
        auto *cache = new QNetworkDiskCache(m_manager);
        cache->setCacheDirectory(m_options.cache->directory);
        cache->setMaximumCacheSize(m_options.cache->diskBytes);
        m_manager->setCache(cache);
    }
}

void HttpClient::setTimeouts(std::chrono::milliseconds request, std::chrono::milliseconds resource)
{
    m_options.requestTimeout = request;
    m_options.resourceTimeout = resource;
}

HttpClient::~HttpClient()
{
    // Each running request resumes its awaiting task with `cancelled`.
    const QSet<QNetworkReply *> running = std::exchange(m_running, {});
    for (QNetworkReply *reply : running)
        reply->abort();
    // A client can go from inside a signal of one of its own replies (the
    // task that owned it ended in the continuation an abort resumed); that
    // reply is still on the stack, so the manager and its replies go later.
    m_manager->setParent(nullptr);
    m_manager->deleteLater();
}

QNetworkReply *HttpClient::start(const HttpRequest &request, QNetworkAccessManager *manager)
{
    QNetworkRequest req(request.url);
    for (const auto &[name, value] : request.headers)
        req.setRawHeader(name, value);
    req.setTransferTimeout(0);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Such a client has no cache to load from (none is made for it). Qt's
    // AlwaysNetwork would not change that, but would add "Cache-Control" and
    // "Pragma" to the request, which must carry exactly its own headers.
    if (m_options.reloadIgnoringCache)
        req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    QNetworkReply *reply = nullptr;
    if (request.method == "GET")
        reply = manager->get(req);
    else if (request.method == "POST")
        reply = manager->post(req, request.body);
    else
        reply = manager->sendCustomRequest(req, request.method, request.body);
    // Qt reads from the socket only while its buffer has room: a body that
    // is no longer read (a redirect's, one past the limit) waits in the
    // socket for the abort instead of piling up in memory.
    reply->setReadBufferSize(readBufferBytes);
    // A request that carries a body is started by Qt on its next turn of the
    // event loop, and a limit set before that never reaches the thread that
    // reads the socket: it is set again once the request is under way.
    QMetaObject::invokeMethod(
        reply, [reply] { reply->setReadBufferSize(readBufferBytes); }, Qt::QueuedConnection);
    return reply;
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request, CancellationToken token)
{
    if (token.isCancelled())
        throw TransportError(TransportFailureKind::cancelled, u"cancelled before it was sent"_s);

    std::chrono::milliseconds idleLimit = m_options.requestTimeout;
    if (request.timeout.count() > 0)
        idleLimit = std::min(idleLimit, request.timeout);
    Transfer transfer(idleLimit, m_options.resourceTimeout, token);
    const qint64 largestBody = request.largestBody > 0 ? request.largestBody : m_options.largestBody;

    QPointer<HttpClient> self(this);
    // Qt can leave a request other than a GET unsent when it goes to a host
    // whose connection carried a hop that was aborted: such a request after
    // a redirect goes on a connection of its own.
    std::unique_ptr<QNetworkAccessManager, ManagerDeleter> ownConnection;
    // Qt can leave a request unanswered when it goes on the connection whose
    // lookup of the host failed before: after such a failure the next
    // request to that host goes on a connection of its own.
    if (m_unfoundHosts.contains(request.url.host()))
        ownConnection.reset(makeManager(nullptr));
    // Redirects are followed here rather than by Qt, whose own following
    // can send a request twice on a busy connection.
    for (int redirects = 0;; ++redirects) {
        std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
            start(request, ownConnection ? ownConnection.get() : m_manager));
        m_running.insert(reply.get());
        // Every connection of this hop ends with it.
        QObject hop;
        transfer.begin(reply.get(), &hop);
        BodyReader reader(request.receiver, largestBody, transfer);
        reader.watch(reply.get(), &hop);
        // Queued: the abort must not resume this task inside the frame of
        // the request whose failure told of it.
        bool hostWasNotFound = false;
        connect(
            this, &HttpClient::hostNotFound, &hop,
            [&hostWasNotFound, r = reply.get(), host = request.url.host()](const QString &failed) {
                if (failed != host || r->isFinished())
                    return;
                hostWasNotFound = true;
                r->abort();
            },
            Qt::QueuedConnection);

        co_await reply.get();

        if (self)
            m_running.remove(reply.get());
        transfer.end();
        if (transfer.stop() == Stop::cancelled || token.isCancelled())
            throw TransportError(TransportFailureKind::cancelled);
        if (transfer.stop() == Stop::timedOut) {
            qCDebug(lcNet).noquote() << request.method << where(request.url) << "timed out";
            throw TransportError(TransportFailureKind::timedOut);
        }
        if (!self)
            throw TransportError(TransportFailureKind::cancelled);
        if (hostWasNotFound) {
            m_unfoundHosts.insert(request.url.host());
            qCDebug(lcNet).noquote() << request.method << where(request.url) << "failed: its host was not found";
            throw TransportError(failureKind(QNetworkReply::HostNotFoundError, m_isOffline),
                                 u"Host %1 not found"_s.arg(request.url.host()));
        }

        m_unfoundHosts.remove(request.url.host()); // put back below if it was not found again
        HttpResponse response;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        response.statusCode = status.isValid() ? status.toInt() : -1;
        response.url = reply->url();
        response.headers = reply->rawHeaderPairs();

        // A redirect was judged on its headers and dropped there, whatever
        // became of its body.
        const QByteArray location = redirectLocation(reply.get());
        if (!location.isEmpty()) {
            if (redirects == maxRedirects) {
                qCDebug(lcNet).noquote() << request.method << where(request.url) << "redirected too often";
                throw TransportError(TransportFailureKind::tooManyRedirects);
            }
            request =
                redirected(std::move(request), response.statusCode, response.url.resolved(QUrl::fromEncoded(location)));
            if (request.method != "GET") {
                reply.reset(); // goes before the manager that made it
                ownConnection.reset(makeManager(nullptr));
            }
            continue;
        }

        const QNetworkReply::NetworkError error = reply->error();
        if (transfer.stop() == Stop::none && error != QNetworkReply::NoError
            && !(status.isValid() && isStatusError(error))) {
            qCDebug(lcNet).noquote() << request.method << where(request.url) << "failed:" << error;
            if (error == QNetworkReply::HostNotFoundError) {
                m_unfoundHosts.insert(request.url.host());
                Q_EMIT hostNotFound(request.url.host());
            }
            throw TransportError(failureKind(error, m_isOffline), reply->errorString());
        }
        reader.take(reply.get()); // whatever came with the end of the reply
        if (transfer.stop() == Stop::tooLarge) {
            qCDebug(lcNet).noquote() << request.method << where(request.url) << "stopped: the body is longer than"
                                     << largestBody << "bytes";
            response.bodyTooLarge = true;
            giveBackFreedMemory();
            co_return response;
        }
        // The receiver had enough; the abort that followed is no failure.
        response.stoppedByReceiver = transfer.stop() == Stop::received;
        response.body = reader.takeBody();
        if (!response.isSuccess())
            qCDebug(lcNet).noquote() << request.method << where(request.url) << "answered with status"
                                     << response.statusCode;
        co_return response;
    }
}
