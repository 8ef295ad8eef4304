/*
 * Turns one fault value into three pieces of setup that must agree: the client's time-outs and
 * offline check (prepare), the address it is pointed at (origin) and the answers of the server's
 * route (serve). Pass the same fault to all three: offline and hostNotFound differ only in the
 * offline check, and neverAnswers ends within about a second only with the short time-outs. The
 * helpers keep no state of their own, so everything they change is in the objects passed in.
 */
#include "support/networkfaults.h"

#include "net/httpclient.h"

#include <QFile>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's count of the heap in use (its allocator interface).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using Reply = LoopbackServer::Reply;

namespace NetworkFaults {

const char *name(NetworkFault fault)
{
    switch (fault) {
    case NetworkFault::neverAnswers: return "accepts and never answers";
    case NetworkFault::dripsSlowly: return "drips a byte at a time";
    case NetworkFault::resetMidBody: return "reset in the middle of the body";
    case NetworkFault::status401: return "401";
    case NetworkFault::status403: return "403";
    case NetworkFault::status429: return "429";
    case NetworkFault::status500: return "500";
    case NetworkFault::status502: return "502";
    case NetworkFault::status503: return "503";
    case NetworkFault::hugeBody: return "200 MB body";
    case NetworkFault::endlessBody: return "endless body";
    case NetworkFault::truncatedBody: return "truncated body";
    case NetworkFault::redirectLoop: return "redirect loop";
    case NetworkFault::redirectToRefused: return "redirect to a refused address";
    case NetworkFault::redirectEndlessBody: return "redirect with an endless body";
    case NetworkFault::hostNotFound: return "host does not resolve";
    case NetworkFault::offline: return "host does not resolve, machine offline";
    }
    // Reached only by a value outside the enumeration; with no default case, the compiler can warn
    // when a new fault has no name.
    return "?";
}

// redirectEndlessBody is left out though its body has no end either: that fault goes on to the
// good reply.
bool isHugeBody(NetworkFault fault)
{
    return fault == NetworkFault::hugeBody || fault == NetworkFault::endlessBody;
}

qint64 heldBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    // "size resident shared …", in pages.
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field counts resident pages: 25000 pages of 4096 bytes come to 102400000 bytes.
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : -1;
#endif
}

QList<FaultRow> connectionFaults()
{
    return {
        {NetworkFault::neverAnswers, u"The source took too long to answer."_s},
        {NetworkFault::dripsSlowly, u"The source took too long to answer."_s},
        {NetworkFault::resetMidBody, u"No internet connection."_s},
        {NetworkFault::redirectLoop, u"Too many redirects."_s},
        {NetworkFault::redirectToRefused, u"Could not reach the source."_s},
        {NetworkFault::hostNotFound, u"Could not reach the source."_s},
        {NetworkFault::offline, u"No internet connection."_s},
    };
}

void prepare(HttpClient &http, NetworkFault fault)
{
    // Only the faults that end by a time-out get the short ones: on a busy
    // machine any other fault could otherwise end by a time-out first.
    const bool endsByTimeout = fault == NetworkFault::neverAnswers || fault == NetworkFault::dripsSlowly;
    // Both branches set both limits, so a client used for one fault after another keeps nothing of
    // the last.
    if (endsByTimeout)
        http.setTimeouts(idleTimeout, wholeTimeout);
    else
        http.setTimeouts(relaxedTimeout, relaxedTimeout);
    // The lambda holds its own bool, so it stays valid after prepare has returned.
    http.setOfflineCheck([offline = fault == NetworkFault::offline] { return offline; });
}

QString origin(const LoopbackServer &server, NetworkFault fault)
{
    if (fault == NetworkFault::hostNotFound || fault == NetworkFault::offline)
        return LoopbackServer::unresolvableOrigin();
    return server.origin();
}

namespace {

// A piece of an HTML page, sent over and over for the huge bodies.
QByteArray hugePage()
{
    // The line is 68 bytes long, so a piece has 69632 bytes and the 200 MB body takes about 2900
    // of them.
    return QByteArray("<p>The page you asked for has moved. Please use the menu above.</p>\n").repeated(1024);
}

} // namespace

// Gives the route either a scripted reply, which repeats however often the client retries, or a
// handler where the answer depends on the request. Use a fresh route for each fault: replies are
// appended, so those of an earlier call would be served first.
void serve(LoopbackServer::Route &route, NetworkFault fault, const QByteArray &goodBody)
{
    const auto status = [&route](int code, const QByteArray &reason) { route.reply(Reply::text(code, reason)); };
    switch (fault) {
    case NetworkFault::neverAnswers: route.reply(Reply::stalled()); return;
    case NetworkFault::dripsSlowly: {
        // Enough bytes to outlast the whole-transfer time-out many times over.
        QByteArray body = goodBody;
        // Trailing spaces leave JSON valid. At a byte per 100 ms, 200 bytes take about 20 s
        // against a whole time-out of 2.5 s, while each gap stays under the idle time-out of 1 s.
        while (body.size() < 200)
            body += ' ';
        route.reply(Reply::json(body).trickle(1, 100ms));
        return;
    }
    case NetworkFault::resetMidBody:
        // With a good body of 300 bytes, 4396 are announced and the reset comes after 150, so even
        // the good part never arrives whole.
        route.reply(Reply::json(goodBody + QByteArray(4096, ' ')).resetAfterBytes(goodBody.size() / 2));
        return;
    case NetworkFault::status401: return status(401, "Unauthorized");
    case NetworkFault::status403: return status(403, "Forbidden");
    case NetworkFault::status429: return status(429, "Too Many Requests");
    case NetworkFault::status500: return status(500, "Internal Server Error");
    case NetworkFault::status502: return status(502, "Bad Gateway");
    case NetworkFault::status503: return status(503, "Service Unavailable");
    case NetworkFault::hugeBody:
        route.reply(Reply::text(200, {}, "text/html").streamed(hugePage(), 200LL * 1000 * 1000));
        return;
    case NetworkFault::endlessBody: route.reply(Reply::text(200, {}, "text/html").streamed(hugePage(), -1)); return;
    // The body is cut before the reply is built, so its length fits the half: the transfer
    // succeeds and only reading the content can fail.
    case NetworkFault::truncatedBody: route.reply(Reply::json(goodBody.left(goodBody.size() / 2))); return;
    case NetworkFault::redirectLoop:
        // 307 keeps the method, so a POST loops as surely as a GET.
        route.respond([](const LoopbackServer::Request &request) { return Reply::redirect(307, request.target); });
        return;
    case NetworkFault::redirectToRefused:
        // The port is chosen once, while the route is set up, and every request is sent to that
        // same port.
        route.reply(
            Reply::redirect(302, "http://127.0.0.1:" + QByteArray::number(LoopbackServer::closedPort()) + "/moved"));
        return;
    case NetworkFault::redirectEndlessBody:
        // The redirect's body never ends; the address it names answers well.
        route.respond([goodBody](const LoopbackServer::Request &request) {
            if (!request.queryValue(u"moved"_s).isNull())
                return Reply::json(goodBody);
            // "/api/rows?a=1" becomes "/api/rows?a=1&moved=1". Routes ignore the query, so the
            // second request comes to this handler too and takes the branch above.
            const QByteArray next = request.target + (request.target.contains('?') ? "&moved=1" : "?moved=1");
            // 307 keeps the method, so a POST goes on as one.
            return Reply::redirect(307, next).streamed(hugePage(), -1);
        });
        return;
    case NetworkFault::hostNotFound:
    case NetworkFault::offline:
        // Nothing reaches the server; it answers well should anything try.
        route.reply(Reply::json(goodBody));
        return;
    }
}

} // namespace NetworkFaults
