#pragma once

// The first call of an operation in a fresh process, reported apart from the
// steady state that the repeated benchmarks measure: a fresh process pays for
// its one-time set-up (patterns compiled, ICU data loaded, threads started,
// the allocator's heap grown) on that first call.
//
// Each iteration of a first-call benchmark starts this executable again with
// "--first-call=<name>" and hands it its input on standard input; that
// process runs the untimed set-up, times one call and prints the
// nanoseconds. The benchmark reports that time as the iteration's. The input
// is made by this process, so that making it warms nothing up in the child.
// The child inherits the environment, so an allocator setting
// (GLIBC_TUNABLES) or a CPU pinning applies to it as well.

#include <QByteArray>

#include <functional>

namespace FirstCall {

// Makes the child's input, in the benchmark process.
using Prepare = std::function<QByteArray()>;
// In the child: runs the untimed set-up on the input and returns the call.
using Setup = std::function<std::function<void()>(const QByteArray &input)>;

// Registers the benchmark "<name>/first_call". Call at static initialisation,
// like BENCHMARK().
bool add(const char *name, Prepare prepare, Setup setup);

// In a child started for a first call: runs it, prints the time and returns
// the exit status. Returns -1 when the arguments ask for no first call.
int runIfAsked(int argc, char **argv);

} // namespace FirstCall
