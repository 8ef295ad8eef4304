#pragma once

#include "foundation/taskslot.h"
#include "update/stagedupdate.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <QCoroTask>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Clock;
class Scheduler;
class UpdateService;
struct UpdateEnvironment;

// The one object through which the window takes part in self-updating: it
// decides when to check, runs one check at a time, publishes `phase` for the
// header's update banner, marks a start as healthy, installs a ready update
// from the banner or at quit, and carries the quit timer of update-test
// copies. Main thread only.
//
// The banner's restart button calls installAndRestart() alone: that call
// moves the phase from ready to installing itself (a banner that set
// `installing` first would find nothing left to install).
class UpdateModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program")

public:
    enum class Kind { idle, checking, ready, installing, failed, upToDate };
    Q_ENUM(Kind)

    // The state the header shows. Equal when the case and its payload are.
    struct Phase
    {
        Kind kind = Kind::idle;
        std::optional<StagedUpdate> staged; // ready
        QString text;                       // failed

        static Phase idle()
        {
            return {};
        }
        static Phase checking()
        {
            return {Kind::checking, std::nullopt, {}};
        }
        static Phase ready(StagedUpdate update)
        {
            return {Kind::ready, std::move(update), {}};
        }
        static Phase installing()
        {
            return {Kind::installing, std::nullopt, {}};
        }
        static Phase failed(QString text)
        {
            return {Kind::failed, std::nullopt, std::move(text)};
        }
        static Phase upToDate()
        {
            return {Kind::upToDate, std::nullopt, {}};
        }

        friend bool operator==(const Phase &, const Phase &) = default;
    };

    // How long a phase the user asked for stays before it returns to idle.
    static constexpr std::chrono::milliseconds flashFor{6000};
    // The age of the last successful check beyond which checkIfDue() checks.
    static constexpr double checkEvery = 21600;
    // How long a start must last to count as a healthy run.
    static constexpr std::chrono::milliseconds healthyAfter{10000};

    struct Dependencies
    {
        // Whether this copy may update itself.
        std::function<bool()> isEnabled;
        std::shared_ptr<const Clock> clock;
        std::chrono::milliseconds flashFor = UpdateModel::flashFor;
        // The timers (flash, healthy mark, test quit); empty: Qt's timers.
        std::shared_ptr<Scheduler> scheduler;
        // The bundle snapshot, folders, bookkeeping store and system calls of
        // updating (the program's come from its AppContext). Required.
        std::shared_ptr<const UpdateEnvironment> environment;
        // One check; empty: prepareUpdate() of the model's own UpdateService.
        std::function<QCoro::Task<std::optional<StagedUpdate>>()> prepareUpdate;
        // Installs a staged build, throwing on failure; called off the main
        // thread from the banner. Empty: UpdateInstaller::install.
        std::function<void(const StagedUpdate &)> install;
        // Starts the installed build; empty: UpdateInstaller::relaunch.
        std::function<void()> relaunch;
        // Asks the application to end through its normal road out (so that
        // finishAtQuit() runs); empty: QCoreApplication::quit().
        std::function<void()> terminate;
    };

    // The quit delay of an update-test copy from the text of
    // ORVANE_TEST_QUIT_AFTER (seconds): nothing for text that is not a
    // number, a negative, infinite or not-a-number value, or one of 2^64
    // nanoseconds or more.
    static std::optional<std::chrono::milliseconds> testQuitDelay(const QString &text);

    explicit UpdateModel(Dependencies dependencies, QObject *parent = nullptr);
    ~UpdateModel() override;

    const Phase &phase() const
    {
        return m_phase;
    }
    Kind phaseKind() const
    {
        return m_phase.kind;
    }

    // The window's first step when it is first shown; only the first call
    // does anything.
    Q_INVOKABLE void start();
    // A check; `userAsked` shows its progress and outcome.
    Q_INVOKABLE void check(bool userAsked);
    // A quiet check when the last successful one is over six hours old (or
    // lies in the future).
    Q_INVOKABLE void checkIfDue();
    // The banner's restart button: installs the ready build and relaunches.
    Q_INVOKABLE void installAndRestart();
    // At quit, on the main thread: waits for an installation from the banner
    // that is still running (ending the process between its two moves could
    // leave no app at all), stops an unpack under way (which removes what it
    // wrote), installs a ready build without starting it, and counts the run
    // as healthy. Every road out of the application calls it;
    // a second call installs nothing.
    void finishAtQuit();

signals:
    void phaseChanged();

private:
    void setPhase(Phase phase);
    // Shows a phase for flashFor, then idle unless it changed meanwhile.
    void flash(Phase phase);
    QCoro::Task<> runCheck(bool userAsked, CancellationToken token);

    Dependencies m_deps;
    std::unique_ptr<UpdateService> m_service;
    Phase m_phase;
    bool m_started = false;
    // The running check (at most one).
    TaskSlot m_check;
    bool m_checking = false;
    // The installation started from the banner.
    QFuture<std::optional<QString>> m_installation;
    bool m_finishedAtQuit = false;
};
