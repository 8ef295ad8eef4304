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
    static const bool loaded =
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    const QNetworkInformation *info = loaded ? QNetworkInformation::instance() : nullptr;
    return info && info->reachability() == QNetworkInformation::Reachability::Disconnected;
}

TransportFailureKind failureKind(QNetworkReply::NetworkError error, const std::function<bool()> &isOffline)
{
    const auto systemIsOffline = [&isOffline] { return isOffline ? isOffline() : systemHasNoNetwork(); };
    using E = QNetworkReply::NetworkError;
    switch (error) {
    case E::ConnectionRefusedError:
    case E::ProxyConnectionRefusedError:
        return TransportFailureKind::cannotConnectToHost;
    case E::RemoteHostClosedError:
    case E::ProxyConnectionClosedError:
        return TransportFailureKind::networkConnectionLost;
    case E::TemporaryNetworkFailureError:
        return systemIsOffline() ? TransportFailureKind::notConnectedToInternet
                                 : TransportFailureKind::networkConnectionLost;
    case E::HostNotFoundError:
        return systemIsOffline() ? TransportFailureKind::notConnectedToInternet
                                 : TransportFailureKind::cannotFindHost;
    case E::ProxyNotFoundError:
        return TransportFailureKind::cannotFindHost;
    case E::TimeoutError:
    case E::ProxyTimeoutError:
        return TransportFailureKind::timedOut;
    case E::OperationCanceledError:
        return TransportFailureKind::cancelled;
    case E::SslHandshakeFailedError:
        return TransportFailureKind::secureConnectionFailed;
    case E::NetworkSessionFailedError:
        return TransportFailureKind::notConnectedToInternet;
    case E::BackgroundRequestNotAllowedError:
        return TransportFailureKind::dataNotAllowed;
    case E::TooManyRedirectsError:
        return TransportFailureKind::tooManyRedirects;
    case E::InsecureRedirectError:
        return TransportFailureKind::redirectRefused;
    case E::ProtocolFailure:
        return TransportFailureKind::badServerResponse;
    case E::UnknownNetworkError:
        return systemIsOffline() ? TransportFailureKind::notConnectedToInternet
                                 : TransportFailureKind::unknown;
    default:
        return TransportFailureKind::unknown;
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

bool isRedirect(QNetworkReply *reply)
{
    const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool redirectStatus = code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
    return redirectStatus && reply->hasRawHeader("Location") && !reply->rawHeader("Location").isEmpty();
}

// Where a request went, for the log: no query, no user part.
QString where(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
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

HttpClient::HttpClient(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_manager(new QNetworkAccessManager(this))
{
    QNetworkCookieJar *jar = sharedCookieJar();
    m_manager->setCookieJar(jar);
    jar->setParent(nullptr); // shared: the manager must not take it along when it goes
    m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy); // followed by send()
    // Qt's own transfer time-out aborts like a cancel would; ours tell the two apart.
    m_manager->setTransferTimeout(0);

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

QNetworkReply *HttpClient::start(const HttpRequest &request)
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
    if (request.method == "GET")
        return m_manager->get(req);
    if (request.method == "POST")
        return m_manager->post(req, request.body);
    return m_manager->sendCustomRequest(req, request.method, request.body);
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request, CancellationToken token)
{
    if (token.isCancelled())
        throw TransportError(TransportFailureKind::cancelled, u"cancelled before it was sent"_s);

    enum class Stop { none, timedOut, cancelled, received };
    Stop stop = Stop::none;
    QPointer<QNetworkReply> current;
    // The abort is queued: the task then resumes from the event loop, never
    // from inside the timer or the token that stopped it.
    auto stopWith = [&stop, &current](Stop why) {
        if (stop == Stop::none)
            stop = why;
        if (current)
            QMetaObject::invokeMethod(current.data(), &QNetworkReply::abort, Qt::QueuedConnection);
    };

    // Both timers live in this frame: every connection made with one of them
    // as context ends with the frame.
    std::chrono::milliseconds idleLimit = m_options.requestTimeout;
    if (request.timeout.count() > 0)
        idleLimit = std::min(idleLimit, request.timeout);
    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(idleLimit);
    QTimer whole;
    whole.setSingleShot(true);
    whole.setInterval(m_options.resourceTimeout);
    connect(&idle, &QTimer::timeout, &idle, [&stopWith] { stopWith(Stop::timedOut); });
    connect(&whole, &QTimer::timeout, &whole, [&stopWith] { stopWith(Stop::timedOut); });
    if (CancellationState *state = token.state())
        connect(state, &CancellationState::cancelled, &idle, [&stopWith] { stopWith(Stop::cancelled); });
    whole.start();

    QPointer<HttpClient> self(this);
    // Redirects are followed here rather than by Qt, whose own following
    // can send a request twice on a busy connection.
    for (int redirects = 0;; ++redirects) {
        std::unique_ptr<QNetworkReply, ReplyDeleter> reply(start(request));
        current = reply.get();
        m_running.insert(reply.get());
        auto restartIdle = [&idle] { idle.start(); };
        connect(reply.get(), &QNetworkReply::downloadProgress, &idle, restartIdle);
        connect(reply.get(), &QNetworkReply::uploadProgress, &idle, restartIdle);
        connect(reply.get(), &QNetworkReply::metaDataChanged, &idle, restartIdle);
        // Hands what has arrived to the receiver, unless this reply is a
        // redirect (its body is dropped as it always was).
        QNetworkReply *const hop = reply.get();
        auto deliver = [&request, &stop, &stopWith, hop] {
            if (!request.receiver || stop != Stop::none || isRedirect(hop))
                return;
            while (hop->bytesAvailable() > 0) {
                const QByteArray piece = hop->read(hop->bytesAvailable());
                if (piece.isEmpty())
                    return;
                if (!request.receiver(piece)) {
                    stopWith(Stop::received);
                    return;
                }
            }
        };
        if (request.receiver)
            connect(hop, &QNetworkReply::readyRead, &idle, deliver);
        idle.start();

        co_await reply.get();

        if (self)
            m_running.remove(reply.get());
        idle.stop();
        if (stop == Stop::cancelled || token.isCancelled())
            throw TransportError(TransportFailureKind::cancelled);
        if (stop == Stop::timedOut) {
            qCDebug(lcNet).noquote() << request.method << where(request.url) << "timed out";
            throw TransportError(TransportFailureKind::timedOut);
        }
        if (!self)
            throw TransportError(TransportFailureKind::cancelled);

        const QNetworkReply::NetworkError error = reply->error();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        HttpResponse response;
        response.statusCode = status.isValid() ? status.toInt() : -1;
        response.url = reply->url();
        response.headers = reply->rawHeaderPairs();
        if (stop == Stop::received) {
            // The receiver had enough; the abort that followed is no failure.
            response.stoppedByReceiver = true;
            co_return response;
        }
        if (error != QNetworkReply::NoError && !(status.isValid() && isStatusError(error))) {
            qCDebug(lcNet).noquote() << request.method << where(request.url) << "failed:" << error;
            throw TransportError(failureKind(error, m_isOffline), reply->errorString());
        }

        if (request.receiver) {
            deliver(); // whatever came with the end of the reply
            response.stoppedByReceiver = stop == Stop::received;
        } else {
            response.body = reply->readAll();
        }

        const int code = response.statusCode;
        const QByteArray location = response.header("Location");
        const bool isRedirect = code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
        if (!isRedirect || location.isEmpty()) {
            if (code < 200 || code > 299)
                qCDebug(lcNet).noquote() << request.method << where(request.url) << "answered with status" << code;
            co_return response;
        }

        if (redirects == maxRedirects) {
            qCDebug(lcNet).noquote() << request.method << where(request.url) << "redirected too often";
            throw TransportError(TransportFailureKind::tooManyRedirects);
        }
        const QUrl next = response.url.resolved(QUrl::fromEncoded(location));
        const QString scheme = next.scheme().toLower();
        const bool refused = !next.isValid() || (scheme != u"https" && scheme != u"http")
                             || (scheme == u"http" && request.url.scheme().toLower() == u"https");
        if (refused) {
            qCDebug(lcNet).noquote() << request.method << where(request.url) << "redirect refused to" << where(next);
            throw TransportError(TransportFailureKind::redirectRefused, next.toString());
        }
        if (request.allowRedirect && !request.allowRedirect(next)) {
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
    }
}
