#pragma once

#include "update/stagedupdate.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Clock;

// The one object through which the window takes part in self-updating: it
// decides when to check, runs one check at a time, publishes `phase` for the
// header's update banner, marks a start as healthy, installs a ready update
// from the banner or at quit, and carries the quit timer of update-test
// copies. Main thread only.
class UpdateModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Kind phaseKind READ phaseKind NOTIFY phaseChanged)
    Q_PROPERTY(QString stagedVersion READ stagedVersion NOTIFY phaseChanged)
    Q_PROPERTY(QString stagedNotes READ stagedNotes NOTIFY phaseChanged)
    Q_PROPERTY(QString failureText READ failureText NOTIFY phaseChanged)

public:
    enum class Kind { idle, checking, ready, installing, failed, upToDate };
    Q_ENUM(Kind)

    // The state the header shows. Equal when the case and its payload are.
    struct Phase
    {
        Kind kind = Kind::idle;
        std::optional<StagedUpdate> staged; // ready
        QString text;                       // failed

        static Phase idle() { return {}; }
        static Phase checking() { return {Kind::checking, std::nullopt, {}}; }
        static Phase ready(StagedUpdate update) { return {Kind::ready, std::move(update), {}}; }
        static Phase installing() { return {Kind::installing, std::nullopt, {}}; }
        static Phase failed(QString text) { return {Kind::failed, std::nullopt, std::move(text)}; }
        static Phase upToDate() { return {Kind::upToDate, std::nullopt, {}}; }

        friend bool operator==(const Phase &, const Phase &) = default;
    };

    // How long a phase the user asked for stays before it returns to idle.
    static constexpr std::chrono::milliseconds flashFor{6000};
    // The age of the last successful check beyond which checkIfDue() checks.
    static constexpr double checkEvery = 21600;

    struct Dependencies
    {
        // Whether this copy may update itself.
        std::function<bool()> isEnabled;
        std::shared_ptr<const Clock> clock;
        std::chrono::milliseconds flashFor = UpdateModel::flashFor;
    };

    // The program's model, made on first use on the main thread.
    static UpdateModel &shared();

    explicit UpdateModel(Dependencies dependencies, QObject *parent = nullptr);
    ~UpdateModel() override;

    const Phase &phase() const { return m_phase; }
    Kind phaseKind() const { return m_phase.kind; }
    QString stagedVersion() const { return m_phase.staged ? m_phase.staged->version : QString(); }
    QString stagedNotes() const { return m_phase.staged ? m_phase.staged->notes.value_or(QString()) : QString(); }
    QString failureText() const { return m_phase.text; }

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
    // At quit: installs a ready build without starting it; a normal quit
    // counts as a healthy run.
    void finishAtQuit();

signals:
    void phaseChanged();

private:
    void setPhase(Phase phase);
    // Shows a phase for flashFor, then idle unless it changed meanwhile.
    void flash(Phase phase);

    Dependencies m_deps;
    Phase m_phase;
    bool m_started = false;
};
