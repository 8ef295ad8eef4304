#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// Runs the quit work once, whichever road the program leaves by: the window
// closed, Ctrl+Q, the menu, or SIGTERM / SIGINT. The signals are turned into
// a quit of the event loop through a self-pipe, so the work runs on the
// main thread after the loop, never inside a signal handler.
class QuitHook : public QObject
{
    Q_OBJECT
public:
    // `work` runs once, when the application is about to quit.
    explicit QuitHook(std::function<void()> work, QObject *parent = nullptr);
    ~QuitHook() override;

    // Routes SIGTERM and SIGINT into a normal quit of the application.
    // Main thread, once per process; false when the pipe cannot be made.
    bool catchTerminationSignals();

    // Runs the work now unless it has run.
    void run();

private:
    std::function<void()> m_work;
    bool m_ran = false;
    QSocketNotifier *m_notifier = nullptr;
};
