/*
 * A small HTTP/1.1 server for tests, run by the Qt event loop of the thread it lives in. Bytes
 * from a socket gather in its Connection until startNext can cut out a whole request, log it and
 * pick a Reply through the routes; answer then sends that at once, cut short, streamed or in timed
 * pieces. A connection serves one request at a time, and finishAnswer moves it to the next one
 * already buffered. Since nothing happens without the event loop, tests wait with waitUntil, which
 * keeps it turning.
 */
#include "loopbackserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <array>
#include <atomic>

#include <sys/socket.h>

using namespace Qt::Literals::StringLiterals;

// Entries stay in m_connections after their socket has closed, so id − 1 remains a valid index for
// timers that fire late. While current is not −1, further requests on the same socket wait in the
// buffer.
struct LoopbackServer::Connection
{
    int id = 0;
    QTcpSocket *socket = nullptr; // null once closed
    QByteArray buffer;
    int current = -1;         // request being answered, or −1
    qint64 streamedSoFar = 0; // of a streamed body being sent
};

namespace {

// A code not listed here still gets a phrase, so the status line keeps its three parts.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// The checksum gzip asks for, taken a byte at a time from a table built on first use. The register
// starts as all ones and is inverted at the end, so empty data gives 0.
quint32 crc32(const QByteArray &data)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : data)
        crc = table[(crc ^ quint8(ch)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Lowest byte first: 0x01020304 is appended as 04 03 02 01.
void appendLittleEndian(QByteArray &out, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// HTTP's "deflate" is a zlib stream: qCompress's output without its 4-byte
// length prefix.
QByteArray zlibStream(const QByteArray &data)
{
    return qCompress(data, 9).mid(4);
}

QByteArray gzipStream(const QByteArray &data)
{
    const QByteArray z = zlibStream(data);
    // The raw deflate data sits between zlib's 2-byte header and its 4-byte checksum.
    QByteArray out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
    // Six bytes fewer than the zlib stream: 2 of header and 4 of checksum. A stream of 20 bytes
    // leaves 14, starting at offset 2.
    out += z.mid(2, z.size() - 6);
    // A gzip stream ends with the checksum and then the length, both of the data before
    // compression.
    appendLittleEndian(out, crc32(data));
    appendLittleEndian(out, quint32(data.size()));
    return out;
}

// HTTP header names don't depend on case.
bool sameName(QByteArrayView a, QByteArrayView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// ---- Reply -----------------------------------------------------------------

LoopbackServer::Reply LoopbackServer::Reply::text(int status, const QByteArray &body, const QByteArray &contentType)
{
    Reply r;
    r.status = status;
    r.body = body;
    // An empty content type leaves the header out altogether.
    if (!contentType.isEmpty())
        r.headers.append({"Content-Type", contentType});
    return r;
}

LoopbackServer::Reply LoopbackServer::Reply::json(const QByteArray &body, int status)
{
    return text(status, body, "application/json");
}

LoopbackServer::Reply LoopbackServer::Reply::redirect(int status, const QByteArray &location)
{
    Reply r;
    r.status = status;
    r.headers.append({"Location", location});
    return r;
}

LoopbackServer::Reply LoopbackServer::Reply::stalled()
{
    Reply r;
    r.stall = true;
    return r;
}

LoopbackServer::Reply &LoopbackServer::Reply::header(const QByteArray &name, const QByteArray &value)
{
    // Appends and never replaces, so calling setCookie twice sends two Set-Cookie lines.
    headers.append({name, value});
    return *this;
}

LoopbackServer::Reply &LoopbackServer::Reply::setCookie(const QByteArray &cookie)
{
    return header("Set-Cookie", cookie);
}

LoopbackServer::Reply &LoopbackServer::Reply::gzip()
{
    encoding = Encoding::gzip;
    return *this;
}

LoopbackServer::Reply &LoopbackServer::Reply::deflate()
{
    encoding = Encoding::deflate;
    return *this;
}

LoopbackServer::Reply &LoopbackServer::Reply::delayed(std::chrono::milliseconds d)
{
    delay = d;
    return *this;
}

LoopbackServer::Reply &LoopbackServer::Reply::held(std::function<bool()> until)
{
    heldUntil = std::move(until);
    return *this;
}

LoopbackServer::Reply &LoopbackServer::Reply::trickle(qsizetype pieceSize, std::chrono::milliseconds interval)
{
    trickleSize = pieceSize;
    trickleInterval = interval;
    return *this;
}

LoopbackServer::Reply &LoopbackServer::Reply::cutAfterBytes(qsizetype bytes)
{
    // Counts bytes of the body, after any compression; the head is sent whole before them.
    cutAfter = bytes;
    return *this;
}

LoopbackServer::Reply &LoopbackServer::Reply::streamed(const QByteArray &piece, qint64 total)
{
    streamedPiece = piece;
    streamedBytes = total;
    // A negative total means a body without end. It has no length to announce, so it has to go out
    // in chunks.
    if (total < 0)
        chunked = true;
    return *this;
}

LoopbackServer::Reply &LoopbackServer::Reply::chunkedBody()
{
    chunked = true;
    return *this;
}

LoopbackServer::Reply &LoopbackServer::Reply::resetAfterBytes(qsizetype bytes)
{
    // A cut with one more flag: answer sends the same bytes but then resets the connection where a
    // plain cut closes it normally.
    cutAfter = bytes;
    reset = true;
    return *this;
}

// ---- Request ---------------------------------------------------------------

QByteArray LoopbackServer::Request::header(QByteArrayView name) const
{
    // The first match wins. A missing header and an empty one both give an empty value; hasHeader
    // tells them apart.
    for (const auto &h : headers)
        if (sameName(h.first, name))
            return h.second;
    return QByteArray();
}

bool LoopbackServer::Request::hasHeader(QByteArrayView name) const
{
    for (const auto &h : headers)
        if (sameName(h.first, name))
            return true;
    return false;
}

QString LoopbackServer::Request::queryValue(QStringView key) const
{
    for (const auto &q : query)
        if (q.first == key)
            return q.second;
    return QString();
}

QByteArray LoopbackServer::Request::cookie(QByteArrayView name) const
{
    for (const auto &h : headers) {
        if (!sameName(h.first, "Cookie"))
            continue;
        // "a=1; t=x=y" splits into two items, and the value of t is "x=y", since only the first
        // equals sign separates. Items with no name are passed over, and cookie names, unlike
        // header names, must match in case.
        for (const QByteArray &part : h.second.split(';')) {
            const QByteArray item = part.trimmed();
            const qsizetype eq = item.indexOf('=');
            if (eq > 0 && QByteArrayView(item).first(eq) == name)
                return item.mid(eq + 1);
        }
    }
    return QByteArray();
}

// ---- Route -----------------------------------------------------------------

LoopbackServer::Route &LoopbackServer::Route::reply(const Reply &reply)
{
    // Replies are given in the order added, and the last one repeats. A handler set with respond
    // takes precedence over them.
    m_script.append(reply);
    return *this;
}

LoopbackServer::Route &LoopbackServer::Route::respond(std::function<Reply(const Request &)> handler)
{
    m_handler = std::move(handler);
    return *this;
}

LoopbackServer::Route &LoopbackServer::Route::requireCookie(const QByteArray &name, const QByteArray &value)
{
    m_requiredCookies.append({name, value});
    return *this;
}

// ---- Server ----------------------------------------------------------------

LoopbackServer::LoopbackServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    // Port 0 lets the system pick a free port, so several servers can run side by side; port()
    // tells which one it was.
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QTcpServer::newConnection, this, &LoopbackServer::accept);
}

LoopbackServer::~LoopbackServer()
{
    for (const auto &c : m_connections) {
        if (c->socket) {
            // Aborting makes the socket report that it has disconnected. Cutting the link first
            // keeps closed() from running while the server is being torn down.
            c->socket->disconnect(this);
            c->socket->abort();
        }
    }
}

bool LoopbackServer::isListening() const
{
    return m_server->isListening();
}

quint16 LoopbackServer::port() const
{
    return m_server->serverPort();
}

QString LoopbackServer::origin() const
{
    return u"http://127.0.0.1:"_s + QString::number(port());
}

QUrl LoopbackServer::url(const QString &pathAndQuery) const
{
    return QUrl(origin() + pathAndQuery);
}

LoopbackServer::Route &LoopbackServer::on(const QByteArray &method, const QString &path)
{
    // Asking again for the same method and path gives the existing route, so replies can be added
    // to it later. Routes are held by pointer, so a returned reference stays good as the list
    // grows.
    for (const auto &r : m_routes)
        if (r->m_method == method && r->m_path == path)
            return *r;
    auto route = std::make_unique<Route>();
    route->m_method = method;
    route->m_path = path;
    m_routes.push_back(std::move(route));
    return *m_routes.back();
}

QList<LoopbackServer::Request> LoopbackServer::requests(const QByteArray &method, const QString &path) const
{
    QList<Request> out;
    for (const Request &r : m_requests)
        if (r.method == method && r.path == path)
            out.append(r);
    return out;
}

bool LoopbackServer::waitUntil(const std::function<bool()> &test, std::chrono::milliseconds limit)
{
    QElapsedTimer elapsed;
    elapsed.start();
    // The test runs before any waiting, then after each turn of about 5 ms in the event loop,
    // where the server and its clients do their work. Once the limit has passed it gets one last
    // try, so a condition met in the final turn still counts.
    while (!test()) {
        if (elapsed.elapsed() > limit.count())
            return test();
        QEventLoop loop;
        QTimer::singleShot(std::chrono::milliseconds(5), &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

bool LoopbackServer::waitForRequests(int count, std::chrono::milliseconds limit)
{
    // Counts what has arrived since the server was made, not since this call.
    return waitUntil([this, count] { return m_requests.size() >= count; }, limit);
}

quint16 LoopbackServer::closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    // Closing at once leaves nothing listening on a port that was free a moment ago.
    probe.close();
    return port;
}

QString LoopbackServer::unresolvableOrigin()
{
    // A name of its own each time: no lookup of an earlier case, pending or
    // cached, is ever shared with this one.
    static std::atomic<int> made = 0;
    QString host = u"case%1."_s.arg(++made);
    // Each label has 50 characters, within the 63 that DNS allows, but the first name made comes
    // to 6 + 6 × 51 + 7 = 319 characters, over the limit of 253 for a whole name.
    for (int i = 0; i < 6; ++i)
        host += u"unresolvable"_s.leftJustified(50, u'x') + u'.';
    return u"https://"_s + host + u"invalid"_s;
}

void LoopbackServer::accept()
{
    // One signal may stand for several waiting sockets, so the queue is emptied.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        auto connection = std::make_unique<Connection>();
        // Ids count from 1 in the order of m_connections, which is why later code looks up id − 1.
        connection->id = ++m_connectionCount;
        connection->socket = socket;
        Connection *c = connection.get();
        m_connections.push_back(std::move(connection));
        connect(socket, &QTcpSocket::readyRead, this, [this, c] { readFrom(c); });
        connect(socket, &QTcpSocket::disconnected, this, [this, c] { closed(c); });
    }
}

void LoopbackServer::readFrom(Connection *c)
{
    if (!c->socket)
        return;
    c->buffer += c->socket->readAll();
    // During an answer new bytes are only stored; finishAnswer comes back for them.
    if (c->current < 0)
        startNext(c);
}

void LoopbackServer::startNext(Connection *c)
{
    // Until the blank line after the headers and the full body are here, this returns with the
    // buffer untouched, and readFrom tries again when more arrives.
    const qsizetype headEnd = c->buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;

    const QList<QByteArray> lines = c->buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    Request r;
    r.method = requestLine.value(0);
    r.target = requestLine.value(1);
    qsizetype contentLength = 0;
    bool chunked = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Trimming also drops the carriage return left by splitting at the newline.
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        r.headers.append({name, value});
        if (sameName(name, "Content-Length"))
            contentLength = value.toLongLong();
        if (sameName(name, "Transfer-Encoding") && value.toLower().contains("chunked"))
            chunked = true;
    }
    // With the blank line at offset 60 and a Content-Length of 10, the request takes 60 + 4 + 10 =
    // 74 bytes. Only those are removed below; what follows belongs to the next request.
    const qsizetype total = headEnd + 4 + contentLength;
    if (c->buffer.size() < total)
        return; // the body is still on its way
    r.body = c->buffer.mid(headEnd + 4, contentLength);
    c->buffer.remove(0, total);

    const QUrl target = QUrl::fromEncoded(r.target);
    // Routes are compared with the decoded path without its query, so they are registered as plain
    // text.
    r.path = target.path(QUrl::FullyDecoded);
    const QUrlQuery query(target);
    r.query = query.queryItems(QUrl::FullyDecoded);
    r.arrivedAt = Clock::now();
    r.connection = c->id;
    // Logged before a reply is chosen, so stalled and refused requests count too. The index serves
    // from here on as the request's identity.
    m_requests.append(r);
    const int index = int(m_requests.size() - 1);
    c->current = index;

    // Request bodies in chunks are not needed by any client here.
    const Reply reply = chunked ? Reply::text(501, "chunked request bodies are not supported") : replyFor(r);
    // The connection stays busy with this request, so nothing after it on the same socket is
    // served.
    if (reply.stall)
        return;
    if (reply.heldUntil && !reply.heldUntil()) {
        const int id = c->id;
        // Asks again about every millisecond. The timer belongs to the socket and goes when the
        // socket does.
        auto *check = new QTimer(c->socket);
        check->setInterval(1);
        QObject::connect(check, &QTimer::timeout, c->socket, [this, id, index, reply, check] {
            if (!reply.heldUntil())
                return;
            check->stop();
            check->deleteLater();
            Connection *conn = m_connections[id - 1].get();
            // By now the client may have hung up; answer only if this request is still the one
            // being served.
            if (conn->socket && conn->current == index)
                answer(conn, index, reply);
        });
        check->start();
        return;
    }
    if (reply.delay.count() > 0) {
        const int id = c->id;
        QTimer::singleShot(reply.delay, c->socket, [this, id, index, reply] {
            Connection *conn = m_connections[id - 1].get();
            if (conn->socket && conn->current == index)
                answer(conn, index, reply);
        });
        return;
    }
    answer(c, index, reply);
}

LoopbackServer::Reply LoopbackServer::replyFor(const Request &request)
{
    for (const auto &route : m_routes) {
        if (route->m_method != request.method || route->m_path != request.path)
            continue;
        // Cookies are checked before the handler or the script, so a refused request uses up no
        // scripted reply.
        for (const auto &[name, value] : route->m_requiredCookies)
            if (request.cookie(name) != value)
                return Reply::text(403, "cookie required");
        if (route->m_handler)
            return route->m_handler(request);
        if (route->m_script.isEmpty())
            break;
        // With two scripted replies, four requests get numbers 0, 1, 1 and 1.
        const int at = std::min<int>(route->m_served, int(route->m_script.size()) - 1);
        ++route->m_served;
        return route->m_script[at];
    }
    return Reply::text(404, "no route");
}

void LoopbackServer::answer(Connection *c, int index, const Reply &reply)
{
    QByteArray body = reply.body;
    QByteArray encodingName;
    // An empty body is sent as it is, with no Content-Encoding header.
    if (!body.isEmpty() && reply.encoding == Reply::Encoding::gzip) {
        body = gzipStream(body);
        encodingName = "gzip";
    } else if (!body.isEmpty() && reply.encoding == Reply::Encoding::deflate) {
        body = zlibStream(body);
        encodingName = "deflate";
    }

    const Request &request = m_requests[index];
    // A cut at 0 bytes is still a cut: the head goes out and the connection ends.
    const bool keepAlive = !reply.cutAfter && !sameName(request.header("Connection"), "close");

    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    bool hasLength = false;
    // A Content-Length among the reply's own headers is sent as given and no second one is added,
    // so a test can announce a length of its choosing.
    for (const auto &[name, value] : reply.headers) {
        head += name + ": " + value + "\r\n";
        hasLength = hasLength || sameName(name, "Content-Length");
    }
    if (!encodingName.isEmpty())
        head += "Content-Encoding: " + encodingName + "\r\n";
    const bool streamed = !reply.streamedPiece.isEmpty();
    if (reply.chunked)
        head += "Transfer-Encoding: chunked\r\n";
    else if (!hasLength)
        head += "Content-Length: " + QByteArray::number(streamed ? reply.streamedBytes : body.size()) + "\r\n";
    if (!keepAlive)
        head += "Connection: close\r\n";
    head += "\r\n";

    if (reply.cutAfter) {
        // The server, not the client, ends this exchange.
        c->current = -1;
        c->socket->write(head + body.left(*reply.cutAfter));
        if (reply.reset) {
            // abort() discards whatever is still waiting to be written, so the bytes are pushed
            // out first.
            c->socket->flush();
            // Closing with a zero linger time sends a reset, not a FIN.
            const linger abrupt{1, 0};
            ::setsockopt(int(c->socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
            c->socket->abort();
            return;
        }
        // Unlike abort(), this lets the waiting bytes go out before it closes.
        c->socket->disconnectFromHost();
        return;
    }

    if (streamed) {
        c->socket->write(head);
        stream(c, index, reply, keepAlive);
        return;
    }

    if (reply.trickleSize > 0) {
        c->socket->write(head);
        const int id = c->id;
        auto sendFrom = std::make_shared<std::function<void(qsizetype)>>();
        *sendFrom = [this, id, index, body, keepAlive, reply, weak = std::weak_ptr(sendFrom)](qsizetype offset) {
            Connection *conn = m_connections[id - 1].get();
            if (!conn->socket || conn->current != index)
                return;
            conn->socket->write(body.mid(offset, reply.trickleSize));
            // A body of 10 bytes in pieces of 4 goes out from offsets 0, 4 and 8; the last piece
            // has 2 bytes, and 12 ≥ 10 ends the answer.
            const qsizetype next = offset + reply.trickleSize;
            if (next >= body.size()) {
                finishAnswer(conn, index, keepAlive);
                return;
            }
            if (auto self = weak.lock())
                QTimer::singleShot(reply.trickleInterval, conn->socket, [self, next] { (*self)(next); });
        };
        QTimer::singleShot(reply.trickleInterval, c->socket, [sendFrom] { (*sendFrom)(0); });
        return;
    }

    // The whole body becomes one chunk with its size in hexadecimal: 26 bytes are announced as 1a,
    // and a chunk of size 0 closes the body.
    if (reply.chunked)
        body = QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n0\r\n\r\n";
    c->socket->write(head + body);
    finishAnswer(c, index, keepAlive);
}

void LoopbackServer::stream(Connection *c, int index, const Reply &reply, bool keepAlive)
{
    // Written a little at a time, more whenever the socket has sent what it
    // held: a client that stops reading stops the server too.
    constexpr qint64 ahead = 256 * 1024;
    c->streamedSoFar = 0;
    const int id = c->id;
    // The callback has to disconnect itself, but its connection exists only after it has been
    // made; the shared handle is filled in afterwards.
    auto more = std::make_shared<QMetaObject::Connection>();
    const auto fill = [this, id, index, reply, keepAlive, more] {
        Connection *conn = m_connections[id - 1].get();
        if (!conn->socket || conn->current != index) {
            QObject::disconnect(*more);
            return;
        }
        const QByteArray &piece = reply.streamedPiece;
        while (conn->socket->bytesToWrite() < ahead) {
            const bool endless = reply.streamedBytes < 0;
            // A piece of 1000 bytes and a total of 2500 give writes of 1000, 1000 and 500. An
            // endless body always has a full piece left.
            const qint64 left = endless ? piece.size() : reply.streamedBytes - conn->streamedSoFar;
            if (left <= 0) {
                QObject::disconnect(*more);
                if (reply.chunked)
                    conn->socket->write("0\r\n\r\n");
                finishAnswer(conn, index, keepAlive);
                return;
            }
            const QByteArray data = piece.left(std::min<qint64>(left, piece.size()));
            conn->socket->write(reply.chunked ? QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n" : data);
            conn->streamedSoFar += data.size();
        }
    };
    *more = connect(c->socket, &QTcpSocket::bytesWritten, c->socket, fill);
    // The first round is started by hand, later ones by bytesWritten. It comes after the connect
    // because a short body may finish here and must be able to disconnect.
    fill();
}

void LoopbackServer::finishAnswer(Connection *c, int index, bool keepAlive)
{
    // Set before the socket is closed, so that closed() does not take a finished answer for a
    // dropped one.
    m_requests[index].answered = true;
    c->current = -1;
    if (!keepAlive) {
        c->socket->disconnectFromHost();
        return;
    }
    // The client may have sent its next request during this answer; no new readyRead would
    // announce it.
    startNext(c);
}

void LoopbackServer::closed(Connection *c)
{
    if (!c->socket)
        return;
    // Stalled, held, delayed and half-sent answers all count as dropped when the socket closes
    // under them.
    if (c->current >= 0 && !m_requests[c->current].answered)
        m_requests[c->current].droppedByClient = true;
    c->current = -1;
    // This runs inside a signal of the socket itself, so its deletion waits for the event loop.
    // The null pointer tells late callbacks that it has gone.
    c->socket->deleteLater();
    c->socket = nullptr;
}
