#pragma once

// An in-process HTTP/1.1 server on 127.0.0.1 for the tests of the web clients:
// a real server on a real socket, so the clients under test run their whole
// network stack (cookies, redirects, content decoding, time-outs, aborts).
//
// It lives on the test's thread and answers from the same event loop that
// the client uses, so it serves while a test waits on a task (runTask in
// taskrunner.h) or spins the loop (waitUntil).
//
//     LoopbackServer server;
//     server.on("GET", u"/"_s).reply(LoopbackServer::Reply::text(200, "home").setCookie("k=v; Path=/"));
//     server.on("GET", u"/api/rows"_s)
//         .reply(LoopbackServer::Reply::text(403, "no"))
//         .reply(LoopbackServer::Reply::json("[]"));
//     auto address = SourceAddress::from(server.origin());
//     … run the client …
//     const auto calls = server.requests("GET", u"/api/rows"_s);
//     EXPECT_EQ(calls[1].cookie("k"), "v");
//
// Each route (method + path, the query not counted) holds a script of
// replies: the n-th request takes the n-th reply and the last reply repeats.
// A request no route matches gets 404. Every request is recorded.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QTcpServer;
class QTcpSocket;

class LoopbackServer : public QObject
{
public:
    using Clock = std::chrono::steady_clock;
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    // One scripted answer. The builders return the reply itself, so the
    // settings chain: Reply::json(body).gzip().delayed(100ms).
    struct Reply
    {
        enum class Encoding { identity, gzip, deflate };

        int status = 200;
        Headers headers;
        QByteArray body;
        // The body is sent compressed, with the matching Content-Encoding.
        Encoding encoding = Encoding::identity;
        // Waits this long before the first byte of the answer.
        std::chrono::milliseconds delay{0};
        // When set, the answer waits until this holds (checked on the
        // server's thread as its event loop turns), e.g. until another
        // request has been answered.
        std::function<bool()> heldUntil;
        // Never answers; the connection stays open until the client drops it.
        bool stall = false;
        // When set, the (encoded) body is sent in pieces of this size, one
        // piece per interval, after the headers.
        qsizetype trickleSize = 0;
        std::chrono::milliseconds trickleInterval{0};
        // When set, Content-Length announces the whole body but only this
        // many bytes are sent before the connection is closed.
        std::optional<qsizetype> cutAfter;
        // With cutAfter: the connection is reset (a TCP RST) instead of
        // closed in order.
        bool reset = false;
        // When set, the body is made as it goes out: this piece over and over,
        // streamedBytes in all (−1: without end), written only as fast as the
        // client takes it, so the server never holds more than a little of it.
        QByteArray streamedPiece;
        qint64 streamedBytes = 0;
        // The body is sent in chunks, with no Content-Length.
        bool chunked = false;

        static Reply text(int status, const QByteArray &body,
                          const QByteArray &contentType = QByteArrayLiteral("text/plain; charset=utf-8"));
        static Reply json(const QByteArray &body, int status = 200);
        static Reply redirect(int status, const QByteArray &location);
        static Reply stalled();

        // Adds a header line (several with the same name are all sent).
        Reply &header(const QByteArray &name, const QByteArray &value);
        // Adds a Set-Cookie line, e.g. "session=abc; Path=/".
        Reply &setCookie(const QByteArray &cookie);
        Reply &gzip();
        Reply &deflate();
        Reply &delayed(std::chrono::milliseconds delay);
        Reply &held(std::function<bool()> until);
        Reply &trickle(qsizetype pieceSize, std::chrono::milliseconds interval);
        Reply &cutAfterBytes(qsizetype bytes);
        // A body of `total` bytes (−1: endless, sent chunked) made of `piece`
        // repeated, in place of `body`.
        Reply &streamed(const QByteArray &piece, qint64 total);
        Reply &chunkedBody();
        Reply &resetAfterBytes(qsizetype bytes);
    };

    // One request as the server read it.
    struct Request
    {
        QByteArray method;
        QByteArray target;                        // path and query as sent (percent-encoded)
        QString path;                             // decoded
        QList<std::pair<QString, QString>> query; // decoded, in the order sent
        Headers headers;                          // as sent, in order
        QByteArray body;
        Clock::time_point arrivedAt;  // when the whole request had been read
        int connection = 0;           // 1 for the first connection, 2 for the next…
        bool answered = false;        // the whole reply went out
        bool droppedByClient = false; // the client closed before the reply was complete

        // The first value of a header, matched in any letter case; empty when absent.
        QByteArray header(QByteArrayView name) const;
        bool hasHeader(QByteArrayView name) const;
        // The first value of a query item; a null string when absent.
        QString queryValue(QStringView key) const;
        // The value of a cookie the request carried; a null array when absent.
        QByteArray cookie(QByteArrayView name) const;
    };

    class Route
    {
    public:
        // Appends a reply to this route's script.
        Route &reply(const Reply &reply);
        // A request without this cookie is answered 403 "cookie required",
        // without taking a reply from the script.
        Route &requireCookie(const QByteArray &name, const QByteArray &value);
        // Answers every request with what the handler makes of it, in place
        // of the script (a server whose answer depends on the query).
        Route &respond(std::function<Reply(const Request &)> handler);

    private:
        friend class LoopbackServer;
        QByteArray m_method;
        QString m_path;
        QList<Reply> m_script;
        int m_served = 0;
        QList<std::pair<QByteArray, QByteArray>> m_requiredCookies;
        std::function<Reply(const Request &)> m_handler;
    };

    // Starts listening on 127.0.0.1 at a free port.
    explicit LoopbackServer(QObject *parent = nullptr);
    ~LoopbackServer() override;

    bool isListening() const;
    quint16 port() const;
    // "http://127.0.0.1:<port>"
    QString origin() const;
    // The origin followed by a path (and query), e.g. url(u"/a?b=c"_s).
    QUrl url(const QString &pathAndQuery) const;

    // The route for a method and a path; the same one on every call.
    Route &on(const QByteArray &method, const QString &path);

    // Every request so far, in arrival order.
    const QList<Request> &requests() const
    {
        return m_requests;
    }
    QList<Request> requests(const QByteArray &method, const QString &path) const;
    // Connections the server has accepted so far.
    int connectionCount() const
    {
        return m_connectionCount;
    }

    // Runs the event loop until the test holds, or the time is up; returns
    // whether it holds. The default limit is generous: a busy machine only
    // makes a test slower, never wrong.
    static bool waitUntil(const std::function<bool()> &test,
                          std::chrono::milliseconds limit = std::chrono::seconds(60));
    bool waitForRequests(int count, std::chrono::milliseconds limit = std::chrono::seconds(60));

    // A port on 127.0.0.1 on which nothing listens (it was free a moment ago).
    static quint16 closedPort();
    // An https origin whose host name cannot resolve, and is refused by the
    // C library before any query leaves the machine: the name is longer
    // than the 255 bytes DNS allows, though every label is short enough for
    // a URL. (A plain name under .invalid would still be asked of the
    // machine's name server.)
    static QString unresolvableOrigin();

private:
    struct Connection;

    void accept();
    void readFrom(Connection *connection);
    void startNext(Connection *connection);
    void answer(Connection *connection, int requestIndex, const Reply &reply);
    void finishAnswer(Connection *connection, int requestIndex, bool keepAlive);
    void stream(Connection *connection, int requestIndex, const Reply &reply, bool keepAlive);
    void closed(Connection *connection);
    Reply replyFor(const Request &request);

    QTcpServer *m_server = nullptr;
    std::vector<std::unique_ptr<Route>> m_routes;
    std::vector<std::unique_ptr<Connection>> m_connections;
    QList<Request> m_requests;
    int m_connectionCount = 0;
};
