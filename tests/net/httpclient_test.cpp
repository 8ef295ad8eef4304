/*
 * Checks which addresses SourceAddress accepts and how HttpClient carries out requests, from
 * headers, redirects and cookies to time-outs, cancellation and body limits. The usual test
 * scripts replies on a LoopbackServer, drives the client's coroutine to its end with runTask, and
 * compares both the outcome and what the server saw. An HTTP error status is a result; a failed
 * transfer is a TransportError, whose kind failureKind extracts. FloodingServer has its own thread
 * because its test blocks the client inside a receiver. All clients share one cookie store, so
 * cookies can outlast the test that set them.
 */
#include "net/httpclient.h"
#include "net/sourceaddress.h"
#include "records/dataserviceerror.h"
#include "support/loopbackserver.h"
#include "support/networkfaults.h"
#include "support/taskrunner.h"

#include <gtest/gtest.h>

#include <QUrl>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using Reply = LoopbackServer::Reply;

namespace {

// The first limit bounds the time without data, the second the whole transfer. The cache is passed
// over so that each request reaches the server, on which the counts of requests rely.
HttpClient::Options quickOptions(std::chrono::milliseconds idle = 5s, std::chrono::milliseconds whole = 10s)
{
    HttpClient::Options options;
    options.requestTimeout = idle;
    options.resourceTimeout = whole;
    options.reloadIgnoringCache = true;
    return options;
}

// Sets only the address. Tests that need another method, a body or limits change the returned
// request.
HttpRequest get(const QUrl &url)
{
    HttpRequest request;
    request.url = url;
    return request;
}

// Gives nothing both for a success and for an error of another type, so comparing it with a kind
// fails in either case.
std::optional<TransportFailureKind> failureKind(const TaskOutcome<HttpResponse> &outcome)
{
    if (const auto e = outcome.errorAs<TransportError>())
        return e->kind();
    return std::nullopt;
}

// A server on its own thread that answers any request with a chunked body
// that never ends, written as fast as the socket takes it. It counts what the
// socket took, and says when the socket has been full for a while: the peer
// has stopped reading.
class FloodingServer
{
public:
    // If a step fails, the port stays 0 and no thread is started, which the destructor allows for.
    FloodingServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so the port is 0 and the system picks a free one. getsockname then writes the
        // chosen port back into the same structure.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // Bound to loopback only, so the server cannot be reached from another machine. The
        // address goes in network byte order.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) != 0
            || ::listen(m_listener, 1) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        // Started in the constructor's body, when all members exist, including the mutex and flags
        // declared after the thread.
        m_thread = std::thread([this] { serve(); });
    }

    ~FloodingServer()
    {
        // The order matters. The flag ends the sending loop, the shutdown wakes a thread still
        // waiting in accept, and the listener is closed only after the join, so the thread never
        // uses a descriptor that has been closed.
        m_stop = true;
        ::shutdown(m_listener, SHUT_RDWR);
        // There is no thread to join when the constructor gave up early.
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listener);
    }

    QUrl url() const
    {
        return QUrl(u"http://127.0.0.1:%1/flood"_s.arg(m_port));
    }
    qint64 sent() const
    {
        return m_sent;
    }
    bool stalled() const
    {
        return m_stalled;
    }
    // Blocks until the socket is found full, this much has been sent, or
    // the server has stopped.
    void waitUntilStalledOrSent(qint64 bytes)
    {
        std::unique_lock lock(m_mutex);
        // The condition is tested before sleeping and after each wake-up, so a state reached
        // earlier or a spurious wake-up does no harm. m_done is part of it so that a server which
        // has stopped cannot leave the caller blocked.
        m_changed.wait(lock, [&] { return m_stalled || m_sent >= bytes || m_done; });
    }

private:
    // m_done is set however serveOne() ends, even when no client came, and goes through tell() so
    // that a waiter wakes up.
    void serve()
    {
        serveOne();
        tell([&] { m_done = true; });
    }

    // Serves a single connection and then returns. The thread's own loop ends when the client
    // hangs up or m_stop is set.
    void serveOne()
    {
        // Blocks until a client connects or the destructor shuts the listener down, which makes it
        // return an error.
        const int peer = ::accept(m_listener, nullptr, nullptr);
        if (peer < 0)
            return;
        // The request is read up to the end of its head; whatever body it
        // carries is left unread.
        QByteArray head;
        // The blank line that ends the head may be split between two reads, so it is looked for in
        // all the bytes collected so far and not in the latest piece alone.
        char buffer[4096];
        while (!head.contains("\r\n\r\n")) {
            const ssize_t count = ::recv(peer, buffer, sizeof buffer, 0);
            if (count <= 0)
                break;
            head.append(buffer, count);
        }
        ::fcntl(peer, F_SETFL, ::fcntl(peer, F_GETFL) | O_NONBLOCK);
        // One chunk is its size in hex, the data and a line end: 65536 is "10000", so a chunk
        // takes 5 + 2 + 65536 + 2 = 65545 bytes. The zero-length chunk that would end the body is
        // never sent.
        const QByteArray chunk =
            QByteArray::number(qint64(64 * 1024), 16) + "\r\n" + QByteArray(64 * 1024, 'x') + "\r\n";
        // Holds what is still to be sent, first the head and then chunk after chunk. A send may
        // take only part of it, so just the bytes taken are removed and the chunk framing stays
        // intact.
        QByteArray pending = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n\r\n";
        while (!m_stop) {
            if (pending.isEmpty())
                pending = chunk;
            // Without MSG_NOSIGNAL, writing to a client that has hung up would raise SIGPIPE and
            // end the test program. With it the call fails and the loop ends.
            const ssize_t written = ::send(peer, pending.constData(), pending.size(), MSG_NOSIGNAL);
            if (written > 0) {
                // Counts each byte the socket took, including the head and the chunk framing, so
                // it runs slightly ahead of the body's own length.
                tell([&] { m_sent += written; });
                pending.remove(0, written);
                continue;
            }
            // A full socket or an interrupted call is no reason to stop and leads on to the poll.
            // Other errors mean the connection is gone.
            if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                break;
            // poll returns 0 only when the full time passed without room in the socket. Once set,
            // m_stalled stays set, even if the client reads on later. The limited wait also brings
            // the loop back to m_stop.
            pollfd wait{peer, POLLOUT, 0};
            if (::poll(&wait, 1, stallMilliseconds) == 0)
                tell([&] { m_stalled = true; });
        }
        ::close(peer);
    }

    // Changes what a waiter watches under its lock, so no wake-up is lost.
    template <typename Change>
    void tell(Change change)
    {
        {
            std::lock_guard lock(m_mutex);
            change();
        }
        // Called after the lock is released, so a woken waiter does not run straight into a mutex
        // that is still held.
        m_changed.notify_all();
    }

    // How long the socket must stay full to count as stalled, and also roughly the longest the
    // destructor waits for a blocked sender to notice m_stop.
    static constexpr int stallMilliseconds = 300;
    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    // Atomic because one thread changes these values while the other reads them without the mutex,
    // as url()'s neighbours sent() and stalled() do.
    std::atomic<bool> m_stop = false;
    std::atomic<qint64> m_sent = 0;
    std::atomic<bool> m_stalled = false;
    std::atomic<bool> m_done = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

} // namespace

TEST(SourceAddress, AcceptsHttpsAnywhereAndHttpOnlyOnLoopback)
{
    struct Case
    {
        const char16_t *text;
        bool accepted;
    } cases[] = {
        {u"https://www.example.com", true},   {u"https://www.example.com/", true},
        {u"https://example.com:8443", true},  {u"http://127.0.0.1:8080", true},
        {u"http://localhost:9", true},        {u"http://LOCALHOST", true},
        {u"http://example.com", false},       {u"http://10.0.0.1", false},
        {u"http://127.0.0.2", false},         {u"ftp://127.0.0.1", false},
        {u"https://example.com/path", false}, {u"https://example.com/?q=1", false},
        {u"https://user@example.com", false}, {u"https://example.com#top", false},
        {u"www.example.com", false},          {u"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SourceAddress::from(QStringView(c.text)).has_value(), c.accepted)
            << QString::fromUtf16(c.text).toStdString();
}

TEST(SourceAddress, BuildsOriginAndAddresses)
{
    const auto plain = SourceAddress::from(u"https://Example.COM/");
    ASSERT_TRUE(plain);
    // The origin has its host in lower case and no trailing slash, so a path can be appended
    // without doubling the slash.
    EXPECT_EQ(plain->origin(), u"https://example.com"_s);
    EXPECT_EQ(plain->url(u"/"_s).toString(), u"https://example.com/"_s);

    const auto local = SourceAddress::from(u"http://127.0.0.1:4567");
    ASSERT_TRUE(local);
    EXPECT_EQ(local->origin(), u"http://127.0.0.1:4567"_s);
    QUrlQuery query;
    query.addQueryItem(u"b"_s, u"2"_s);
    query.addQueryItem(u"a"_s, u"1 & 3"_s);
    // The items stay in the order they were added, b before a. The ampersand inside the value
    // becomes %26, since a bare one would split "1 & 3" into two items.
    EXPECT_EQ(local->url(u"/x"_s, query).toEncoded(), "http://127.0.0.1:4567/x?b=2&a=1%20%26%203");
}

// Header names match regardless of case, so "user-agent" replaces "User-Agent" instead of being
// sent as a second header.
TEST(HttpClient, SendsHeadersWithLaterValuesReplacingEarlierOnes)
{
    LoopbackServer server;
    server.on("GET", u"/h"_s).reply(Reply::text(200, "hello").header("X-Answer", "42"));
    HttpClient client(quickOptions());

    HttpRequest request = get(server.url(u"/h"_s));
    request.setHeader("User-Agent", "first");
    request.setHeader("Accept", "text/plain");
    request.setHeader("user-agent", "second");
    const auto outcome = runTask(client.send(request));

    ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
    EXPECT_EQ(outcome.value().statusCode, 200);
    EXPECT_EQ(outcome.value().body, "hello");
    EXPECT_EQ(outcome.value().header("x-answer"), "42");
    const LoopbackServer::Request &seen = server.requests().first();
    EXPECT_EQ(seen.header("User-Agent"), "second");
    EXPECT_EQ(seen.header("Accept"), "text/plain");
}

TEST(HttpClient, PostsItsBody)
{
    LoopbackServer server;
    server.on("POST", u"/p"_s).reply(Reply::json(R"({"ok":true})"));
    HttpClient client(quickOptions());

    HttpRequest request = get(server.url(u"/p"_s));
    request.method = "POST";
    request.body = R"({"a":1})";
    request.setHeader("Content-Type", "application/json");
    const auto outcome = runTask(client.send(request));

    ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
    EXPECT_EQ(outcome.value().body, R"({"ok":true})");
    EXPECT_EQ(server.requests().first().body, R"({"a":1})");
    EXPECT_EQ(server.requests().first().header("Content-Type"), "application/json");
}

// QNetworkReply reports statuses from 400 up as errors. The client must hand them back as ordinary
// responses, so that callers can judge the status and read the body. Only isSuccess() tells them
// from a good reply.
TEST(HttpClient, ErrorStatusesAreResultsWithTheirBodies)
{
    LoopbackServer server;
    HttpClient client(quickOptions());
    for (const int status : {400, 401, 403, 404, 429, 500, 503}) {
        const QString path = u"/status/"_s + QString::number(status);
        server.on("GET", path).reply(Reply::text(status, "body " + QByteArray::number(status)));
        const auto outcome = runTask(client.send(get(server.url(path))));
        ASSERT_TRUE(outcome.ok()) << status << ": " << outcome.errorText().toStdString();
        EXPECT_EQ(outcome.value().statusCode, status);
        EXPECT_EQ(outcome.value().body, "body " + QByteArray::number(status));
        EXPECT_FALSE(outcome.value().isSuccess());
    }
}

// The caller gets the decoded bytes. The 19-byte text repeated 50 times makes 950 bytes,
// repetitive enough that the compressed form looks nothing like it.
TEST(HttpClient, DecodesCompressedBodies)
{
    const QByteArray body = QByteArray("[{\"symbol\":\"ABC\"}],").repeated(50);
    LoopbackServer server;
    server.on("GET", u"/gzip"_s).reply(Reply::json(body).gzip());
    server.on("GET", u"/deflate"_s).reply(Reply::json(body).deflate());
    HttpClient client(quickOptions());
    for (const QString &path : {u"/gzip"_s, u"/deflate"_s}) {
        const auto outcome = runTask(client.send(get(server.url(path))));
        ASSERT_TRUE(outcome.ok()) << path.toStdString() << ": " << outcome.errorText().toStdString();
        EXPECT_EQ(outcome.value().body, body) << path.toStdString();
    }
}

// The first hop gives a relative address and the second a full one, so both forms have to be
// resolved. The cookie set by the first redirect itself must already be in the store for the last
// request, which demands it.
TEST(HttpClient, FollowsRedirects)
{
    LoopbackServer server;
    server.on("GET", u"/old"_s).reply(Reply::redirect(302, "/middle").setCookie("hop=1; Path=/"));
    server.on("GET", u"/middle"_s).reply(Reply::redirect(301, server.url(u"/new"_s).toEncoded()));
    server.on("GET", u"/new"_s).requireCookie("hop", "1").reply(Reply::text(200, "arrived"));
    HttpClient client(quickOptions());

    HttpRequest request = get(server.url(u"/old"_s));
    request.setHeader("User-Agent", "kept");
    const auto outcome = runTask(client.send(request));
    ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
    EXPECT_EQ(outcome.value().statusCode, 200);
    EXPECT_EQ(outcome.value().body, "arrived");
    EXPECT_EQ(outcome.value().url.path(), u"/new"_s);
    ASSERT_EQ(server.requests().size(), 3);
    EXPECT_EQ(server.requests().last().header("User-Agent"), "kept");
}

// As browsers do: a POST sent on by 301, 302 or 303 goes on as a GET without
// its body; 307 and 308 keep the method and the body.
TEST(HttpClient, PostRedirectedGoesOnAsGetExceptWith307And308)
{
    struct Case
    {
        int status;
        QByteArray method; // of the request that follows
    };
    const Case cases[] = {{301, "GET"}, {302, "GET"}, {303, "GET"}, {307, "POST"}, {308, "POST"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        LoopbackServer server;
        server.on("POST", u"/form"_s).reply(Reply::redirect(c.status, "/done"));
        // The target is registered only for the expected method, so a request sent on with the
        // wrong one would not get the "done" reply.
        server.on(c.method, u"/done"_s).reply(Reply::text(200, "done"));
        HttpClient client(quickOptions());

        HttpRequest request = get(server.url(u"/form"_s));
        request.method = "POST";
        request.body = "a=1";
        request.setHeader("Content-Type", "application/x-www-form-urlencoded");
        const auto outcome = runTask(client.send(request));
        ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
        EXPECT_EQ(outcome.value().body, "done");
        ASSERT_EQ(server.requests().size(), 2);
        const LoopbackServer::Request &next = server.requests().last();
        EXPECT_EQ(next.method, c.method);
        const bool asGet = c.method == "GET";
        EXPECT_EQ(next.body, asGet ? QByteArray() : QByteArray("a=1"));
        // The content type describes the body, so it has to go when the body is dropped and stay
        // when it is kept.
        EXPECT_EQ(next.hasHeader("Content-Type"), !asGet);
    }
}

TEST(HttpClient, RedirectsThatCannotBeFollowedFail)
{
    LoopbackServer server;
    server.on("GET", u"/loop"_s).reply(Reply::redirect(302, "/loop"));
    // A redirect may not lead from the web to a local file, so this one is refused for its scheme,
    // without any count of hops.
    server.on("GET", u"/file"_s).reply(Reply::redirect(302, "file:///etc/passwd"));
    HttpClient client(quickOptions());

    const auto loop = runTask(client.send(get(server.url(u"/loop"_s))));
    EXPECT_EQ(failureKind(loop), TransportFailureKind::tooManyRedirects);
    // The first request plus maxRedirects followed hops reach the server. The redirect in the last
    // of those replies is the one that fails.
    EXPECT_EQ(server.requests().size(), HttpClient::maxRedirects + 1);

    const auto file = runTask(client.send(get(server.url(u"/file"_s))));
    EXPECT_EQ(failureKind(file), TransportFailureKind::redirectRefused);
}

// The cookie has a name of its own because the store is shared with the other tests, so a leftover
// from one of them cannot satisfy this check.
TEST(HttpClient, CookiesLiveInOneStoreSharedByEveryClient)
{
    LoopbackServer server;
    server.on("GET", u"/"_s).reply(Reply::text(200, "home").setCookie("shared-test=abc123; Path=/"));
    server.on("GET", u"/api"_s).requireCookie("shared-test", "abc123").reply(Reply::json("[]"));
    auto first = std::make_unique<HttpClient>(quickOptions());
    HttpClient second(quickOptions());

    ASSERT_TRUE(runTask(first->send(get(server.url(u"/"_s)))).ok());
    first.reset(); // the store outlives the client that filled it
    const auto outcome = runTask(second.send(get(server.url(u"/api"_s))));
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.value().statusCode, 200);
    EXPECT_EQ(server.requests().last().cookie("shared-test"), "abc123");
}

TEST(HttpClient, CarriesSeveralRequestsAtOnce)
{
    LoopbackServer server;
    server.on("GET", u"/slow"_s).reply(Reply::text(200, "slow").delayed(150ms));
    server.on("GET", u"/fast"_s).reply(Reply::text(200, "fast"));
    HttpClient client(quickOptions());

    // QCoro tasks start running when they are created, so both requests are under way before the
    // first is awaited.
    auto slow = client.send(get(server.url(u"/slow"_s)));
    auto fast = client.send(get(server.url(u"/fast"_s)));
    const auto fastOutcome = runTask(std::move(fast));
    const auto slowOutcome = runTask(std::move(slow));
    ASSERT_TRUE(fastOutcome.ok());
    ASSERT_TRUE(slowOutcome.ok());
    EXPECT_EQ(fastOutcome.value().body, "fast");
    EXPECT_EQ(slowOutcome.value().body, "slow");
}

// Only the 200 ms limit on silence can end this request, as the limit on the whole transfer is 5
// s.
TEST(HttpClient, StalledServerTimesOutWithTheTimeOutText)
{
    LoopbackServer server;
    server.on("GET", u"/stall"_s).reply(Reply::stalled());
    HttpClient client(quickOptions(200ms, 5s));

    const auto outcome = runTask(client.send(get(server.url(u"/stall"_s))));
    EXPECT_EQ(failureKind(outcome), TransportFailureKind::timedOut);
    EXPECT_EQ(outcome.errorText(), u"The source took too long to answer."_s);
    // The server learns of the closed connection a little after the client has its outcome, so
    // this waits for it instead of checking at once.
    EXPECT_TRUE(LoopbackServer::waitUntil([&] { return server.requests().first().droppedByClient; }));
}

TEST(HttpClient, RequestsOwnTimeOutShortensTheIdleLimit)
{
    LoopbackServer server;
    server.on("GET", u"/stall"_s).reply(Reply::stalled());
    HttpClient client(quickOptions(20s, 30s));

    HttpRequest request = get(server.url(u"/stall"_s));
    request.timeout = 200ms;
    // The client's own limit is 20 s and runTask gives up after 5 s, so the test fails promptly if
    // the request's shorter limit is ignored.
    const auto outcome = runTask(client.send(request), 5s);
    EXPECT_EQ(failureKind(outcome), TransportFailureKind::timedOut);
}

// A body that keeps arriving resets the idle time-out, but not the limit
// on the whole transfer.
TEST(HttpClient, IdleTimeOutRestartsWithDataButTheWholeTransferIsBounded)
{
    // 80 bytes, sent 10 at a time every 100 ms, which makes eight pieces.
    const QByteArray body = QByteArray("0123456789").repeated(8);
    LoopbackServer server;
    server.on("GET", u"/drip"_s).reply(Reply::text(200, body).trickle(10, 100ms)); // about 800 ms

    // The pauses of 100 ms stay below the 500 ms idle limit, while the transfer as a whole takes
    // longer than that. It succeeds only if each piece restarts the idle timer.
    HttpClient patient(quickOptions(500ms, 10s));
    const auto ok = runTask(patient.send(get(server.url(u"/drip"_s))));
    ASSERT_TRUE(ok.ok()) << ok.errorText().toStdString();
    EXPECT_EQ(ok.value().body, body);

    // The idle limit is the same as before and never runs out, so the 300 ms on the whole transfer
    // must be what stops it.
    HttpClient hurried(quickOptions(500ms, 300ms));
    const auto late = runTask(hurried.send(get(server.url(u"/drip"_s))));
    EXPECT_EQ(failureKind(late), TransportFailureKind::timedOut);
}

TEST(HttpClient, ClosedPortCannotBeReached)
{
    HttpClient client(quickOptions());
    const QUrl url(u"http://127.0.0.1:"_s + QString::number(LoopbackServer::closedPort()) + u"/"_s);
    const auto outcome = runTask(client.send(get(url)));
    // A refused connection has a kind of its own but shares its text with a host that was not
    // found, so the kind is checked as well.
    EXPECT_EQ(failureKind(outcome), TransportFailureKind::cannotConnectToHost);
    EXPECT_EQ(outcome.errorText(), u"Could not reach the source."_s);
}

// The connection closes after 500 of 2000 bytes. The cut-off body must surface as a failure and
// not as a short but successful response.
TEST(HttpClient, ConnectionClosedMidBodyIsALostConnection)
{
    LoopbackServer server;
    server.on("GET", u"/cut"_s).reply(Reply::text(200, QByteArray(2000, 'x')).cutAfterBytes(500));
    HttpClient client(quickOptions());
    const auto outcome = runTask(client.send(get(server.url(u"/cut"_s))));
    EXPECT_EQ(failureKind(outcome), TransportFailureKind::networkConnectionLost);
    EXPECT_EQ(outcome.errorText(), u"No internet connection."_s);
}

TEST(HttpClient, CancellationAbortsTheTransfer)
{
    LoopbackServer server;
    server.on("GET", u"/stall"_s).reply(Reply::stalled());
    HttpClient client(quickOptions());
    CancellationSource source;

    auto task = client.send(get(server.url(u"/stall"_s)), source.token());
    // Cancelling only after the request has arrived makes sure a running transfer is stopped, as
    // opposed to one that had not begun.
    ASSERT_TRUE(server.waitForRequests(1));
    source.cancel();
    const auto outcome = runTask(std::move(task));

    EXPECT_EQ(failureKind(outcome), TransportFailureKind::cancelled);
    EXPECT_TRUE(LoopbackServer::waitUntil([&] { return server.requests().first().droppedByClient; }));
}

TEST(HttpClient, FiredTokenSendsNothing)
{
    LoopbackServer server;
    server.on("GET", u"/"_s).reply(Reply::text(200, "x"));
    HttpClient client(quickOptions());
    CancellationSource source;
    source.cancel();

    const auto outcome = runTask(client.send(get(server.url(u"/"_s)), source.token()));
    EXPECT_EQ(failureKind(outcome), TransportFailureKind::cancelled);
    // The condition is never true, so this simply lets 100 ms pass in which a stray connection
    // could turn up.
    LoopbackServer::waitUntil([] { return false; }, 100ms);
    // Connections are counted, not requests, since even opening one would be too much for a token
    // that had fired beforehand.
    EXPECT_EQ(server.connectionCount(), 0);
}

TEST(HttpClient, RequestStillRunningWhenItsClientGoesEndsAsCancelled)
{
    LoopbackServer server;
    server.on("GET", u"/stall"_s).reply(Reply::stalled());
    auto client = std::make_unique<HttpClient>(quickOptions());

    auto task = client->send(get(server.url(u"/stall"_s)));
    ASSERT_TRUE(server.waitForRequests(1));
    client.reset();
    // A request forgotten by its departing client would leave its awaiter suspended for good. The
    // 5 s limit turns that into a failed check.
    const auto outcome = runTask(std::move(task), 5s);
    EXPECT_EQ(failureKind(outcome), TransportFailureKind::cancelled);
}

// The task that owns the client may end, and let the client go, inside the
// very abort that stopped its request: the reply still on the stack must
// outlive that. (The sanitizer run fills freed memory, so Qt's own code
// touching a freed reply fails there rather than passing by luck.)
TEST(HttpClient, OwnerLettingTheClientGoFromTheStoppedRequestsContinuation)
{
    enum class How { cancelled, timedOut };
    for (const How how : {How::cancelled, How::timedOut}) {
        SCOPED_TRACE(how == How::cancelled ? "cancelled" : "timed out");
        LoopbackServer server;
        server.on("GET", u"/stall"_s).reply(Reply::stalled());
        auto client = how == How::cancelled ? std::make_shared<HttpClient>(quickOptions())
                                            : std::make_shared<HttpClient>(quickOptions(100ms, 10s));
        CancellationSource source;
        const QUrl url = server.url(u"/stall"_s);
        // The frame holds the only reference once the test lets go of its own.
        auto owner = [](std::shared_ptr<HttpClient> c, QUrl u, CancellationToken t) -> QCoro::Task<bool> {
            // The lambda captures nothing and takes all it needs as parameters. Those are copied
            // into the coroutine's frame, while captures would belong to the lambda object and
            // could vanish before the coroutine ends.
            try {
                co_await c->send(get(u), t);
            } catch (const TransportError &) {
                // This drops the last reference, so the client is destroyed while the call that
                // stopped its request is still further up the stack.
                c.reset();
                co_return true;
            }
            co_return false;
        };
        auto task = owner(client, url, source.token());
        // Becomes null when the client is destroyed, which later proves that the coroutine's reset
        // really was the last release.
        QPointer<HttpClient> watch(client.get());
        client.reset();
        // A time-out may come before the request reaches a busy server.
        if (how == How::cancelled) {
            ASSERT_TRUE(server.waitForRequests(1));
            source.cancel();
        }
        const auto outcome = runTask(std::move(task), 5s);
        ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
        EXPECT_TRUE(outcome.value());
        EXPECT_TRUE(watch.isNull());
        LoopbackServer::waitUntil([] { return false; }, 50ms); // whatever was left for later runs now
    }
}

TEST(HttpClient, ReceiverTakesTheBodyPieceByPieceAndNeverARedirectsBody)
{
    LoopbackServer server;
    const QByteArray body = QByteArray("0123456789").repeated(4000);
    server.on("GET", u"/hop"_s).reply(Reply::redirect(302, "/body").header("X", "y"));
    // Five pieces, far enough apart to arrive one by one on a busy machine.
    server.on("GET", u"/body"_s).reply(Reply::text(200, body).trickle(8192, 50ms));
    HttpClient client(quickOptions());

    QByteArray received;
    int pieces = 0;
    HttpRequest request = get(server.url(u"/hop"_s));
    request.receiver = [&](QByteArrayView piece) {
        received += piece;
        ++pieces;
        return true;
    };
    const auto outcome = runTask(client.send(request));
    ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
    EXPECT_EQ(outcome.value().statusCode, 200);
    EXPECT_FALSE(outcome.value().stoppedByReceiver);
    // What goes to a receiver is not also collected, so the response's own body stays empty.
    EXPECT_TRUE(outcome.value().body.isEmpty());
    EXPECT_EQ(received, body);
    // Five pieces are sent, 4 × 8192 bytes and a last one of 7232. Some may be delivered together,
    // so the test asks only for more than one.
    EXPECT_GT(pieces, 1);
}

// A receiver that has had enough stops the transfer where it is: the rest of
// the body is never read, and the status still comes back to be judged.
TEST(HttpClient, ReceiverStopsTheTransferAndTheStatusStaysReadable)
{
    struct Case
    {
        const char *name;
        int status;
    };
    const Case cases[] = {{"success", 200}, {"not found", 404}, {"server error", 500}};
    for (const Case &c : cases) {
        LoopbackServer server;
        // 4 MiB in pieces of 64 KiB makes 64 pieces, about 3.2 s at 50 ms each.
        const QByteArray body(4 * 1024 * 1024, 'x');
        // Sent over seconds: the receiver has had enough long before the end.
        server.on("GET", u"/big"_s).reply(Reply::text(c.status, body).trickle(65536, 50ms));
        HttpClient client(quickOptions());

        qint64 count = 0;
        HttpRequest request = get(server.url(u"/big"_s));
        request.receiver = [&](QByteArrayView piece) {
            count += piece.size();
            // The piece that takes the count past 100000 is still received, and then the answer is
            // false. With whole 65536-byte pieces that is the second one, at 131072.
            return count <= 100000;
        };
        const auto outcome = runTask(client.send(request));
        ASSERT_TRUE(outcome.ok()) << c.name << ": " << outcome.errorText().toStdString();
        EXPECT_EQ(outcome.value().statusCode, c.status) << c.name;
        EXPECT_TRUE(outcome.value().stoppedByReceiver) << c.name;
        EXPECT_LT(count, body.size()) << c.name;
        ASSERT_TRUE(LoopbackServer::waitUntil([&] { return server.requests().value(0).droppedByClient; })) << c.name;
    }
}

// The rule is asked before each hop is sent, with the address already resolved to a full one. The
// first answer is yes and the second no, so a rule consulted only for the first redirect would not
// pass.
TEST(HttpClient, EveryRedirectHopIsPutToTheRequestsRule)
{
    LoopbackServer server;
    server.on("GET", u"/start"_s).reply(Reply::redirect(302, "/second"));
    server.on("GET", u"/second"_s).reply(Reply::redirect(302, "http://localhost:1/elsewhere"));
    HttpClient client(quickOptions());

    QList<QUrl> asked;
    HttpRequest request = get(server.url(u"/start"_s));
    request.allowRedirect = [&](const QUrl &next) {
        asked.append(next);
        // Host names are compared as text, so localhost is refused here although it usually means
        // the same machine.
        return next.host() == u"127.0.0.1";
    };
    const auto outcome = runTask(client.send(request));
    EXPECT_EQ(failureKind(outcome), TransportFailureKind::redirectRefused);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0], server.url(u"/second"_s));
    EXPECT_EQ(asked[1].host(), u"localhost"_s);
    EXPECT_EQ(server.requests().size(), 2) << "the refused hop is never sent";
}

namespace {

// A body far past any limit, sent as fast as the client takes it.
Reply hugeReply(int status, bool announced)
{
    // 16 bytes repeated 4096 times gives pieces of 64 KiB.
    const QByteArray piece = QByteArray("0123456789abcdef").repeated(4096);
    // A length of 200,000,000 is announced up front. With -1 there is no announced length and the
    // body comes in chunks without end.
    return Reply::text(status, {}).streamed(piece, announced ? 200LL * 1000 * 1000 : -1);
}

} // namespace

// The measure the memory checks below rest on sees a body the size of the
// ones they send while it is held, and sees it go (resident memory in the
// plain build, the heap in use under the sanitizer).
TEST(HttpClient, HeldBytesSeeABodyHeldAndLetGo)
{
    constexpr qsizetype size = 64 * 1024 * 1024;
    const qint64 before = NetworkFaults::heldBytes();
    ASSERT_GE(before, 0);
    // Filling the array writes to all of its memory. Pages that were merely reserved would not
    // count as resident, and the measure would miss them.
    auto body = std::make_unique<QByteArray>(size, 'x');
    EXPECT_GT(NetworkFaults::heldBytes() - before, size - NetworkFaults::memorySlack);
    body.reset();
    EXPECT_LT(NetworkFaults::heldBytes() - before, NetworkFaults::memorySlack);
}

// A body longer than the request takes is stopped as soon as it passes the
// limit, whether its length was announced or it comes in chunks without end;
// the status stays readable, nothing of the body is kept, and the memory it
// took is given back.
TEST(HttpClient, BodyPastTheLargestIsStoppedAndItsMemoryGivenBack)
{
    struct Case
    {
        const char *name;
        int status;
        bool announced;
        bool receiver;
    };
    const Case cases[] = {
        {"200 MB announced", 200, true, false},
        {"endless, in chunks", 200, false, false},
        {"endless error page", 500, false, false},
        {"endless, to a receiver", 200, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        server.on("GET", u"/small"_s).reply(Reply::text(200, QByteArray(1000, 'x')));
        server.on("GET", u"/huge"_s).reply(hugeReply(c.status, c.announced));
        HttpClient client(quickOptions());
        // The client has been used once, so that what it keeps for good is
        // not counted against the huge body.
        ASSERT_TRUE(runTask(client.send(get(server.url(u"/small"_s)))).ok());

        // A negative value means that held memory cannot be measured here, in which case the
        // comparison further down is skipped.
        const qint64 heldBefore = NetworkFaults::heldBytes();
        qint64 received = 0;
        HttpRequest request = get(server.url(u"/huge"_s));
        request.largestBody = 4 * 1024 * 1024;
        if (c.receiver)
            request.receiver = [&received](QByteArrayView piece) {
                received += piece.size();
                return true;
            };
        const auto outcome = runTask(client.send(request));
        ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
        EXPECT_EQ(outcome.value().statusCode, c.status);
        EXPECT_TRUE(outcome.value().bodyTooLarge);
        // The receiver in the last case keeps answering true, so the stop has to come from the
        // limit and be reported as that alone.
        EXPECT_FALSE(outcome.value().stoppedByReceiver);
        EXPECT_TRUE(outcome.value().body.isEmpty());
        // The receiver is given no more than the limit of 4 MiB, even though the arriving data
        // goes past it.
        EXPECT_LE(received, request.largestBody);
        if (heldBefore >= 0) {
            EXPECT_LT(NetworkFaults::heldBytes() - heldBefore, NetworkFaults::memorySlack);
        }
        // Looked up by path because the request for /small came to the same server first.
        EXPECT_TRUE(LoopbackServer::waitUntil([&] { return server.requests("GET", u"/huge"_s)[0].droppedByClient; }));
    }
}

// While the program is busy elsewhere, the reply is not read ahead of it: Qt
// takes no more from the socket than its read buffer holds, and the server
// finds the socket full. Qt starts a request that carries a body later than
// one without, which must not lose the limit.
TEST(HttpClient, BodyIsNotReadAheadOfABusyProgramWhateverTheMethod)
{
    // Far more than a read buffer and the socket's own buffers together.
    constexpr qint64 tooMuch = 64LL * 1024 * 1024;
    for (const QByteArray &method : {QByteArray("GET"), QByteArray("POST"), QByteArray("PUT")}) {
        SCOPED_TRACE(method.toStdString());
        FloodingServer server;
        // The receiver below holds up the client's thread for a while. Limits this long keep the
        // wait from ending as a time-out.
        HttpClient client(quickOptions(30s, 60s));
        HttpRequest request = get(server.url());
        request.method = method;
        if (method != "GET")
            request.body = R"({"range":[0,5000]})";
        // Makes only the first piece trigger the wait. While it lasts, the client's event loop
        // stands still, just as in a program busy with other work.
        bool busy = false;
        request.receiver = [&](QByteArrayView) {
            if (!busy) {
                busy = true;
                // Busy: nothing more is taken from the reply until the server
                // finds the socket full, or has sent far too much.
                server.waitUntilStalledOrSent(2 * tooMuch);
            }
            // One piece is enough. Stopping here closes the connection, which also ends the
            // server's sending loop.
            return false;
        };
        const auto outcome = runTask(client.send(request));
        ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
        EXPECT_TRUE(outcome.value().stoppedByReceiver);
        EXPECT_TRUE(server.stalled());
        // The wait ends at the latest after 128 MiB. A client that reads ahead would get there
        // without a stall and fail both checks, instead of blocking the test forever.
        EXPECT_LT(server.sent(), tooMuch);
    }
}

TEST(HttpClient, BodyUpToTheLargestIsRead)
{
    const QByteArray body(100000, 'x');
    LoopbackServer server;
    server.on("GET", u"/length"_s).reply(Reply::text(200, body));
    server.on("GET", u"/chunks"_s).reply(Reply::text(200, body).chunkedBody());
    server.on("GET", u"/gzip"_s).reply(Reply::text(200, body).gzip());
    HttpClient client(quickOptions());
    for (const QString &path : {u"/length"_s, u"/chunks"_s, u"/gzip"_s}) {
        SCOPED_TRACE(path.toStdString());
        HttpRequest request = get(server.url(path));
        // The limit is inclusive: 100000 bytes pass with a limit of 100000, and the same body is
        // too large for 99999.
        request.largestBody = body.size();
        const auto exact = runTask(client.send(request));
        ASSERT_TRUE(exact.ok()) << exact.errorText().toStdString();
        EXPECT_FALSE(exact.value().bodyTooLarge);
        EXPECT_EQ(exact.value().body, body);

        // In the gzip case the compressed data is far shorter than this limit, so a refusal shows
        // that the decoded bytes are what counts.
        request.largestBody = body.size() - 1;
        const auto over = runTask(client.send(request));
        ASSERT_TRUE(over.ok()) << over.errorText().toStdString();
        EXPECT_TRUE(over.value().bodyTooLarge);
        EXPECT_TRUE(over.value().body.isEmpty());
    }
}

// A redirect is judged on its status and Location: its body, however long,
// is never read, and the request goes on to where it points.
TEST(HttpClient, RedirectsBodyIsNeverRead)
{
    for (const bool receiver : {false, true}) {
        SCOPED_TRACE(receiver ? "to a receiver" : "into memory");
        LoopbackServer server;
        server.on("GET", u"/hop"_s).reply(Reply::redirect(302, "/there").streamed(QByteArray(65536, 'r'), -1));
        server.on("GET", u"/there"_s).reply(Reply::text(200, "arrived"));
        HttpClient client(quickOptions());

        QByteArray received;
        HttpRequest request = get(server.url(u"/hop"_s));
        // The redirect's body has no end, so reading it would pass this limit and set
        // bodyTooLarge, or hand the receiver bytes that do not belong to it.
        request.largestBody = 1024 * 1024;
        if (receiver)
            request.receiver = [&received](QByteArrayView piece) {
                received += piece;
                return true;
            };
        const auto outcome = runTask(client.send(request));
        ASSERT_TRUE(outcome.ok()) << outcome.errorText().toStdString();
        EXPECT_EQ(outcome.value().statusCode, 200);
        EXPECT_FALSE(outcome.value().bodyTooLarge);
        EXPECT_EQ(receiver ? received : outcome.value().body, "arrived");
        // The client must also let go of the first connection, as the server would otherwise go on
        // sending the endless body.
        EXPECT_TRUE(LoopbackServer::waitUntil([&] { return server.requests("GET", u"/hop"_s)[0].droppedByClient; }));
    }
}

TEST(HttpClient, EveryRequestToAHostThatIsNotFoundEndsWithThatFailure)
{
    // Qt answers only some of the requests that wait on one failed lookup;
    // with time-outs this long, any it forgets would never end in time.
    HttpClient client(quickOptions(30min, 30min));
    // Pinned to a fixed answer so that the kind of failure does not depend on whether the test
    // machine has a network connection.
    client.setOfflineCheck([] { return false; });
    const QString origin = LoopbackServer::unresolvableOrigin();

    for (int round = 0; round < 3; ++round) {
        // Ten requests are started before the first is awaited, so that they wait on the same
        // lookup. Further rounds repeat this with a client whose lookup has failed before.
        std::vector<QCoro::Task<HttpResponse>> tasks;
        for (int i = 0; i < 10; ++i)
            tasks.push_back(client.send(get(QUrl(origin + u"/list/%1"_s.arg(i)))));
        for (auto &task : tasks) {
            SCOPED_TRACE(round);
            const auto outcome = runTask(std::move(task), 2min);
            // Checked first, because a request that was forgotten never finishes, which is a
            // different fault from ending with the wrong error.
            ASSERT_TRUE(outcome.finished);
            const auto failure = outcome.errorAs<TransportError>();
            ASSERT_TRUE(failure.has_value());
            EXPECT_EQ(failure->kind(), TransportFailureKind::cannotFindHost) << failure->detail().toStdString();
        }
    }
}
