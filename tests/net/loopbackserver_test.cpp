// The test server itself, spoken to over a bare socket, so that a fault in
// it cannot hide behind the HTTP client it is meant to test.

#include "support/loopbackserver.h"

#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using Reply = LoopbackServer::Reply;

namespace {

// Sends raw bytes and reads until `replies` complete replies have come (by
// Content-Length) or the server closes.
QByteArray exchange(LoopbackServer &server, const QByteArray &raw, int replies = 1)
{
    // Each call opens a connection of its own, so requests that must share one connection have to
    // be passed together in `raw`.
    QTcpSocket socket;
    socket.connectToHost(u"127.0.0.1"_s, server.port());
    if (!socket.waitForConnected(5000))
        return "no connection";
    socket.write(raw);
    QByteArray got;
    // Rescans `got` from the start on each call, stepping from reply to reply: a head ending at
    // `end` with a 5-byte body puts the next search at `end + 9`. That way a blank line inside a
    // body is not taken for the end of a head.
    auto complete = [&] {
        int seen = 0;
        qsizetype at = 0;
        while (true) {
            const qsizetype end = got.indexOf("\r\n\r\n", at);
            if (end < 0)
                return false;
            const QByteArray head = got.mid(at, end - at).toLower();
            const qsizetype lengthAt = head.indexOf("content-length: ");
            // 16 is the length of "content-length: ", and the head was lowercased so that any
            // spelling of the name matches. A reply without the header counts as having no body
            // and is complete at its blank line.
            const qsizetype length = lengthAt < 0 ? 0 : head.mid(lengthAt + 16).split('\r').first().toLongLong();
            if (got.size() < end + 4 + length)
                return false;
            at = end + 4 + length;
            if (++seen == replies)
                return true;
        }
    };
    // Reading comes before the state check, so bytes already received are kept when the server
    // closes. The result of the wait is ignored: callers get whatever arrived, even if that is
    // less than `replies` replies.
    LoopbackServer::waitUntil([&] {
        got += socket.readAll();
        return complete() || socket.state() != QAbstractSocket::ConnectedState;
    });
    return got;
}

} // namespace

TEST(LoopbackServer, ScriptRunsInOrderAndItsLastReplyRepeats)
{
    LoopbackServer server;
    ASSERT_TRUE(server.isListening());
    server.on("GET", u"/a"_s).reply(Reply::text(403, "first")).reply(Reply::text(200, "second"));

    const QByteArray get = "GET /a HTTP/1.1\r\nHost: x\r\n\r\n";
    // All three requests go out in one write, before any reply has been read. The third finds the
    // two-step script used up and gets "second" again.
    const QByteArray got = exchange(server, get + get + get, 3);
    const qsizetype first = got.indexOf("HTTP/1.1 403 Forbidden");
    const qsizetype second = got.indexOf("HTTP/1.1 200 OK", first);
    // Starting at `second + 1` keeps the search from finding the same status line again.
    const qsizetype third = got.indexOf("HTTP/1.1 200 OK", second + 1);
    EXPECT_GE(first, 0) << got.constData();
    EXPECT_GT(second, first);
    EXPECT_GT(third, second);
    EXPECT_TRUE(got.endsWith("second"));
    // Three requests over one kept-alive connection.
    EXPECT_EQ(server.requests().size(), 3);
    EXPECT_EQ(server.connectionCount(), 1);
}

TEST(LoopbackServer, UnknownRouteAndOtherMethodGet404)
{
    LoopbackServer server;
    server.on("GET", u"/a"_s).reply(Reply::text(200, "a"));
    // The path has a script, but only for GET, so the method alone causes this 404.
    EXPECT_TRUE(exchange(server, "POST /a HTTP/1.1\r\nContent-Length: 0\r\n\r\n").startsWith("HTTP/1.1 404"));
    EXPECT_TRUE(exchange(server, "GET /b HTTP/1.1\r\n\r\n").startsWith("HTTP/1.1 404"));
}

TEST(LoopbackServer, RecordsEveryPartOfARequest)
{
    LoopbackServer server;
    server.on("POST", u"/p q"_s).reply(Reply::json("{}"));
    const auto before = LoopbackServer::Clock::now();
    // The reply is dropped, as only the server's record matters here. `%2F` in a value checks that
    // decoding does not disturb the query, and the mixed header case checks that lookup ignores
    // case.
    exchange(server, "POST /p%20q?z=1&a=b%2Fc&z=2 HTTP/1.1\r\nX-One: 1\r\ncookie: k=v; other=w\r\n"
                     "Content-Length: 5\r\n\r\nhello");

    ASSERT_EQ(server.requests().size(), 1);
    const LoopbackServer::Request &r = server.requests().first();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/p%20q?z=1&a=b%2Fc&z=2");
    EXPECT_EQ(r.path, u"/p q"_s);
    // A list of pairs rather than a map: the repeated `z` must keep both values, in the order
    // sent.
    const QList<std::pair<QString, QString>> query{{u"z"_s, u"1"_s}, {u"a"_s, u"b/c"_s}, {u"z"_s, u"2"_s}};
    EXPECT_EQ(r.query, query);
    EXPECT_EQ(r.queryValue(u"a"), u"b/c"_s);
    EXPECT_EQ(r.header("x-one"), "1");
    EXPECT_EQ(r.cookie("other"), "w");
    // A missing cookie is null, which tells it apart from one sent with an empty value.
    EXPECT_TRUE(r.cookie("missing").isNull());
    EXPECT_EQ(r.body, "hello");
    EXPECT_GE(r.arrivedAt, before);
    EXPECT_TRUE(r.answered);
    EXPECT_EQ(server.requests("POST", u"/p q"_s).size(), 1);
}

TEST(LoopbackServer, RequiredCookieRefusesWithoutTakingFromTheScript)
{
    LoopbackServer server;
    server.on("GET", u"/c"_s).requireCookie("session", "s1").reply(Reply::text(200, "in"));
    EXPECT_TRUE(exchange(server, "GET /c HTTP/1.1\r\n\r\n").startsWith("HTTP/1.1 403"));
    EXPECT_TRUE(exchange(server, "GET /c HTTP/1.1\r\nCookie: session=s2\r\n\r\n").startsWith("HTTP/1.1 403"));
    EXPECT_TRUE(exchange(server, "GET /c HTTP/1.1\r\nCookie: session=s1\r\n\r\n").startsWith("HTTP/1.1 200"));
}

TEST(LoopbackServer, CompressedBodiesAreRealGzipAndZlibStreams)
{
    const QByteArray body = QByteArray("a body that compresses, ").repeated(20);
    LoopbackServer server;
    server.on("GET", u"/z"_s).reply(Reply::text(200, body).deflate());
    server.on("GET", u"/g"_s).reply(Reply::text(200, body).gzip());

    const QByteArray z = exchange(server, "GET /z HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(z.contains("Content-Encoding: deflate"));
    const QByteArray zBody = z.mid(z.indexOf("\r\n\r\n") + 4);
    // qUncompress wants zlib data behind a 4-byte big-endian length.
    QByteArray framed(4, '\0');
    // The body is 24 * 20 = 480 bytes, 0x01E0, so these two bytes become 0x01 and 0xE0. The upper
    // two stay zero, which holds for bodies up to 65535 bytes.
    framed[2] = char((body.size() >> 8) & 0xFF);
    framed[3] = char(body.size() & 0xFF);
    EXPECT_EQ(qUncompress(framed + zBody), body);

    const QByteArray g = exchange(server, "GET /g HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(g.contains("Content-Encoding: gzip"));
    const QByteArray gBody = g.mid(g.indexOf("\r\n\r\n") + 4);
    // The gzip magic number followed by method 8, deflate. `qUncompress` does not read the gzip
    // wrapper, so this stream is checked by its header and size only.
    EXPECT_TRUE(gBody.startsWith("\x1f\x8b\x08"));
    EXPECT_LT(gBody.size(), body.size());
}

TEST(LoopbackServer, CutReplyClosesAfterPartOfTheBody)
{
    LoopbackServer server;
    server.on("GET", u"/cut"_s).reply(Reply::text(200, "0123456789").cutAfterBytes(4));
    // Only 4 of the 10 announced bytes come, so `exchange` never sees a complete reply and relies
    // on the server closing.
    const QByteArray got = exchange(server, "GET /cut HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(got.contains("Content-Length: 10"));
    EXPECT_TRUE(got.endsWith("\r\n\r\n0123"));
    // Here the server ended the connection, which must not be recorded as the client leaving.
    EXPECT_FALSE(server.requests().first().droppedByClient);
}

TEST(LoopbackServer, StalledReplyNoticesTheClientLeaving)
{
    LoopbackServer server;
    server.on("GET", u"/s"_s).reply(Reply::stalled());
    {
        QTcpSocket socket;
        socket.connectToHost(u"127.0.0.1"_s, server.port());
        ASSERT_TRUE(socket.waitForConnected(5000));
        socket.write("GET /s HTTP/1.1\r\n\r\n");
        // The request must be on record before the abort; `first()` below also needs a non-empty
        // list.
        ASSERT_TRUE(server.waitForRequests(1));
        EXPECT_FALSE(server.requests().first().droppedByClient);
        socket.abort();
    }
    // The server learns of the disconnect only some time after `abort()`, so the flag has to be
    // waited for.
    EXPECT_TRUE(LoopbackServer::waitUntil([&] { return server.requests().first().droppedByClient; }));
    EXPECT_FALSE(server.requests().first().answered);
}

TEST(LoopbackServer, ClosedPortRefusesConnections)
{
    QTcpSocket socket;
    socket.connectToHost(u"127.0.0.1"_s, LoopbackServer::closedPort());
    EXPECT_FALSE(socket.waitForConnected(5000));
    // A timeout would also make `waitForConnected` return false; the error code shows that the
    // connection was actually refused.
    EXPECT_EQ(socket.error(), QAbstractSocket::ConnectionRefusedError);
}
