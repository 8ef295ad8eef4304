/*
 * Brings ordinary quits and termination signals to a single run of the stored work. A signal
 * writes to a pipe, the notifier on its read end wakes the event loop and asks for a quit, and
 * aboutToQuit then calls run().
 */
#include "shell/quithook.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

Q_DECLARE_LOGGING_CATEGORY(lcShell)

namespace {

int signalPipe[2] = {-1, -1};

extern "C" void onTerminationSignal(int signal)
{
    const char byte = char(signal);
    // Only async-signal-safe work here: one byte into the pipe.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

QuitHook::QuitHook(std::function<void()> work, QObject *parent)
    : QObject(parent)
    , m_work(std::move(work))
{
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &QuitHook::run);
}

QuitHook::~QuitHook() = default;

void QuitHook::run()
{
    if (m_ran)
        return;
    // Set before the work starts, so a call back into run() from inside it returns at once.
    m_ran = true;
    qCDebug(lcShell, "finishing at quit");
    if (m_work)
        m_work();
}

bool QuitHook::catchTerminationSignals()
{
    if (signalPipe[0] >= 0)
        return true;
    // Non-blocking, so the handler can't stall on a full pipe and the drain loop below ends once
    // the pipe is empty.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    m_notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [] {
        char byte = 0;
        while (::read(signalPipe[0], &byte, 1) > 0) { }
        QCoreApplication::quit();
    });
    // Installed last, when the pipe and its notifier are ready for a first byte.
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    return true;
}
