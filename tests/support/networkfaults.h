#pragma once

// The faults a user on a bad connection meets, played by the loopback server
// for the fault tables of the web clients. Each client's table names, for
// every fault, the user text it must end in; the helpers here make the fault
// happen.
//
//     NetworkFaults::prepare(service.http(), row.fault);
//     NetworkFaults::serve(server.on("GET", u"/api/rows"_s), row.fault, goodReply);
//     … point the client at NetworkFaults::origin(server, row.fault) and run it …
//
// Time-outs are cut to about a second for the faults that end by one, and
// put far out of reach for every other fault, so that no time-out can race
// the fault's own end on a busy machine; no assertion waits on a clock.

#include "support/loopbackserver.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>

class HttpClient;

enum class NetworkFault {
    neverAnswers, // accepts the request and never answers: the idle time-out
    dripsSlowly,  // a byte at a time, never idle long, but past the whole-transfer time-out
    resetMidBody, // the connection is reset half way through the body
    status401,
    status403,
    status429,
    status500,
    status502,
    status503,
    hugeBody,            // 200 MB announced with its length, where a reply of a few KB is expected
    endlessBody,         // a body in chunks that never ends
    truncatedBody,       // the reply cut in half, sent whole as far as HTTP goes
    redirectLoop,        // redirects to itself, again and again
    redirectToRefused,   // redirects to a port where nothing listens
    redirectEndlessBody, // a redirect whose own body never ends, on to the good reply: no failure
    hostNotFound,        // the source's name does not resolve
    offline,             // the name does not resolve and the machine has no network
};

// A fault and the user text it must end in.
struct FaultRow
{
    NetworkFault fault;
    QString text;
};

namespace NetworkFaults {

// The time-outs of the faults that must end by one.
inline constexpr std::chrono::milliseconds idleTimeout{1000};
inline constexpr std::chrono::milliseconds wholeTimeout{2500};
// The time-outs of every other fault, which ends on its own: far beyond the
// patience below, so that however long a name lookup or a connection takes
// on a loaded machine, the fault's own end is the only one it can have.
inline constexpr std::chrono::milliseconds relaxedTimeout{std::chrono::minutes(30)};
// How long a test waits for a fault's end before it fails: a guard against
// a hang, never a wait (a test goes on as soon as the fault has ended).
inline constexpr std::chrono::milliseconds patience{std::chrono::minutes(2)};

// The most the process may hold after a huge body has failed, over what it
// held before (the body stops at a client's limit of a few MB, and the
// memory is given back).
inline constexpr qint64 memorySlack = 4 * 1024 * 1024;

// The fault's name, for the row's trace.
const char *name(NetworkFault fault);

// The faults of the huge bodies, after which the memory must be back.
bool isHugeBody(NetworkFault fault);

// The memory the process holds, in bytes: its resident memory (from
// /proc/self/statm), or under the address sanitizer, whose freed memory stays
// resident in its quarantine, the heap in use. −1 when it cannot be read.
qint64 heldBytes();

// The client's time-outs for the fault, and the network state the fault
// needs the machine to be in (offline only for NetworkFault::offline).
void prepare(HttpClient &http, NetworkFault fault);

// The origin to reach the source at: the server's, or for the host faults
// one whose name cannot resolve.
QString origin(const LoopbackServer &server, NetworkFault fault);

// The faults of the connection itself, which end in the same user text
// whatever the source: the time-outs, the reset, the redirects that go
// nowhere, the host that cannot be found. A source's table adds the faults
// its own words describe (refusals, statuses, unreadable replies).
QList<FaultRow> connectionFaults();

// Makes the route misbehave. `goodBody` is what it answers when all is well;
// the truncated and dripped bodies are cut from it.
void serve(LoopbackServer::Route &route, NetworkFault fault, const QByteArray &goodBody);

} // namespace NetworkFaults
