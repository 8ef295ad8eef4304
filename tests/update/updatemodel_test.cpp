// The update model: when it checks, what the banner sees, and what happens
// at restart and at quit. Time moves only when a test moves the scheduler.

#include "foundation/cancellation.h"
#include "foundation/clock.h"
#include "platform/userdefaults.h"
#include "support/loopbackserver.h"
#include "support/manualscheduler.h"
#include "support/updatesandbox.h"
#include "update/filetree.h"
#include "update/updateerror.h"
#include "update/updateinstaller.h"
#include "update/updatekeys.h"
#include "update/updatemodel.h"

#include <QCoreApplication>
#include <QDir>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using Phase = UpdateModel::Phase;

namespace {

// Every fixed clock here starts at this instant. A whole number of this size is exact in a double,
// so a recorded check time can be compared with ==.
constexpr double now = 1765432100; // seconds since 1970

// Checks that end when the test says so, with the outcome it gives.
class CheckScript
{
public:
    // One check in flight, owned jointly by the list and by the coroutine that waits on it. The
    // outcome fields are read once the gate is cancelled, so they have to be filled in before
    // that.
    struct Call
    {
        CancellationSource gate;
        std::optional<StagedUpdate> staged;
        std::optional<UpdateError> error;
    };

    // Checks still waiting end with nothing, so that no task is left behind.
    ~CheckScript()
    {
        // Calls that end() has finished already have a cancelled gate and are passed over. The
        // others resume with neither a build nor an error, so they return nullopt.
        for (const auto &call : std::as_const(m_calls))
            if (!call->gate.isCancelled())
                call->gate.cancel();
    }

    std::function<QCoro::Task<std::optional<StagedUpdate>>()> prepare()
    {
        // The returned function keeps a pointer to this script, so the script must outlive the
        // model that holds the function.
        return [this] {
            auto call = std::make_shared<Call>();
            // The call is listed before run() starts it, so count() includes the check and
            // finish() can reach it even while the coroutine is suspended.
            m_calls.append(call);
            return run(call);
        };
    }
    qsizetype count() const
    {
        return m_calls.size();
    }

    // Ends the newest check. An empty value means that the check succeeded and found no build,
    // which is a different outcome from fail().
    void finish(std::optional<StagedUpdate> staged)
    {
        end(std::move(staged), std::nullopt);
    }
    void fail(const UpdateError &error)
    {
        end(std::nullopt, error);
    }

private:
    // The function is static and takes the pointer by value, so the coroutine frame holds its own
    // share of the call and never touches the script after it was started.
    static QCoro::Task<std::optional<StagedUpdate>> run(std::shared_ptr<Call> call)
    {
        // The hour is only an upper limit in real time; the manual scheduler has no hand in it.
        // Cancelling the gate ends the wait, and the code goes on to the outcome stored in the
        // call.
        co_await sleepFor(std::chrono::hours(1), call->gate.token());
        if (call->error)
            throw *call->error;
        co_return call->staged;
    }
    void end(std::optional<StagedUpdate> staged, std::optional<UpdateError> error)
    {
        // ASSERT_FALSE returns from this helper alone. The test that called it goes on, but the
        // failure is recorded and last() is not called on an empty list.
        ASSERT_FALSE(m_calls.isEmpty()) << "no check is running";
        auto call = m_calls.last();
        call->staged = std::move(staged);
        call->error = std::move(error);
        // The outcome is in place by now. Cancelling first could resume run() while both fields
        // are still empty, and a failure would look like a check that found nothing.
        call->gate.cancel();
        // Runs the events that the resumed check has posted, so a test can look at the model's
        // phase on the line after finish() or fail().
        QCoreApplication::processEvents();
    }

    QList<std::shared_ptr<Call>> m_calls;
};

// A model over a sandbox, with its clock, timers and checks in the test's hands.
struct ModelRig
{
    // With enabled false the model acts as in a build without updates set up. The second argument
    // describes the bundle that the sandbox presents as the running one.
    explicit ModelRig(bool enabled = true, const TestBundleContents &running = {})
        : sandbox(running)
    {
        // The environment is made before the model because the model receives this pointer in its
        // dependencies. Tests use the same object to work out paths.
        environment = std::make_shared<UpdateEnvironment>(sandbox.environment());
        model = std::make_unique<UpdateModel>(UpdateModel::Dependencies{
            .isEnabled = [enabled] { return enabled; },
            .clock = clock,
            .flashFor = UpdateModel::flashFor,
            .scheduler = scheduler,
            .environment = environment,
            .prepareUpdate = checks.prepare(),
            .install =
                [this](const StagedUpdate &staged) {
                    installedOnMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
                    // The attempt is recorded before the possible throw, so an installation that
                    // fails counts as one too. The quit test depends on this when it expects one
                    // entry for the failing build.
                    installed.append(staged);
                    if (installFailure)
                        throw *installFailure;
                },
            .relaunch = [this] { ++relaunches; },
            .terminate = [this] { ++terminations; },
        });
    }
    // Reads the stored time back from the sandbox's settings, so it shows what the model has
    // written there and not what it holds in memory.
    double lastCheck() const
    {
        return sandbox.defaults().real(UpdateKeys::lastCheck());
    }

    UpdateSandbox sandbox;
    std::shared_ptr<UpdateEnvironment> environment;
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(Date::fromUnixSeconds(now));
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    CheckScript checks;
    QList<StagedUpdate> installed;
    // Atomic because the install callback writes it on a worker thread after installAndRestart(),
    // while the test reads it on the main thread.
    std::atomic<bool> installedOnMainThread = false;
    std::optional<UpdateError> installFailure;
    int relaunches = 0;
    int terminations = 0;
    // Declared last and so destroyed first: the model's callbacks refer to the script, the lists
    // and the counters above, which must still exist while it goes away.
    std::unique_ptr<UpdateModel> model;
};

// Makes a record only; no bundle is created at its path. Two calls with the same build give equal
// values, so an expected phase can be written without keeping the record that was passed to
// finish().
StagedUpdate staged(qint64 build)
{
    return StagedUpdate{build, u"2.0"_s, u"Faster start"_s, u"/x/"_s + QString::number(build) + u"/app/Orvane.app"_s};
}

} // namespace

// Only a check the user asked for shows the text. It stays for six seconds: at 5999 ms the phase
// is still failed, and one more millisecond makes it idle.
TEST(UpdateModelNotSetUp, AskedCheckShowsTheTextThenIdle)
{
    ModelRig rig(false);
    rig.model->check(true);
    EXPECT_EQ(rig.model->phase(), Phase::failed(u"Updates are not set up in this build."_s));
    rig.scheduler->advance(5999ms);
    EXPECT_EQ(rig.model->phase().kind, UpdateModel::Kind::failed);
    rig.scheduler->advance(1ms);
    EXPECT_EQ(rig.model->phase(), Phase::idle());
}

TEST(UpdateModelNotSetUp, QuietChecksShowNothing)
{
    ModelRig rig(false);
    // The spy catches a phase that changes and changes back, which comparing the final phase with
    // idle would miss.
    QSignalSpy changes(rig.model.get(), &UpdateModel::phaseChanged);
    rig.model->start();
    rig.model->checkIfDue();
    rig.model->check(false);
    rig.model->installAndRestart();
    rig.model->finishAtQuit();
    EXPECT_EQ(rig.model->phase(), Phase::idle());
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(rig.checks.count(), 0);
}

// One check from a given phase, asked for or not, and how it ends.
TEST(UpdateModel, CheckOutcomesByPhaseAndAsker)
{
    enum class From { idle, ready, upToDate, failed };
    enum class Ends { staged, nothing, failure };
    struct Case
    {
        const char *name;
        From from;
        bool userAsked;
        Ends ends;
        bool checks; // whether a check runs at all
        // The phase seen between the start of the check and its end. An asked check shows
        // checking, while a quiet one leaves the starting phase in view.
        Phase whileRunning;
        Phase after;
        Phase sixSecondsLater;
        // True when the check ended without an error, whether or not it found a build. A failed
        // check leaves the time alone, so it does not put off the next one.
        bool recordsTheTime;
    };
    const UpdateError failure = UpdateError::download(u"update list: HTTP 500"_s);
    const Phase failedText = Phase::failed(failure.errorDescription());
    // The set-up stages build 6 and the check under test finds build 7, so a phase left over from
    // the set-up cannot pass for the new result.
    const Phase readyOld = Phase::ready(staged(6));
    const Phase readyNew = Phase::ready(staged(7));
    // An asked check gives up the ready build: starting from build 6 and finding nothing, the
    // phase goes through checking and upToDate to idle, and does not return to ready. A quiet
    // check does not run in that state, so it cannot take a waiting build away.
    const QList<Case> cases{
        {"quiet check finds a build", From::idle, false, Ends::staged, true, Phase::idle(), readyNew, readyNew, true},
        {"quiet check finds nothing", From::idle, false, Ends::nothing, true, Phase::idle(), Phase::idle(),
         Phase::idle(), true},
        {"quiet check fails unseen", From::idle, false, Ends::failure, true, Phase::idle(), Phase::idle(),
         Phase::idle(), false},
        {"asked check finds a build", From::idle, true, Ends::staged, true, Phase::checking(), readyNew, readyNew,
         true},
        {"asked check finds nothing", From::idle, true, Ends::nothing, true, Phase::checking(), Phase::upToDate(),
         Phase::idle(), true},
        {"asked check fails", From::idle, true, Ends::failure, true, Phase::checking(), failedText, Phase::idle(),
         false},
        {"quiet check while ready does not run", From::ready, false, Ends::nothing, false, readyOld, readyOld, readyOld,
         false},
        {"asked check while ready finds nothing", From::ready, true, Ends::nothing, true, Phase::checking(),
         Phase::upToDate(), Phase::idle(), true},
        {"asked check while ready finds the build again", From::ready, true, Ends::staged, true, Phase::checking(),
         readyNew, readyNew, true},
        {"quiet check leaves up to date alone", From::upToDate, false, Ends::nothing, true, Phase::upToDate(),
         Phase::upToDate(), Phase::idle(), true},
        {"quiet check leaves a failure alone", From::failed, false, Ends::failure, true, failedText, failedText,
         Phase::idle(), false},
        {"quiet check after a failure finds a build", From::failed, false, Ends::staged, true, failedText, readyNew,
         readyNew, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ModelRig rig;
        // Bring the model to its starting phase.
        switch (c.from) {
        case From::idle: break;
        case From::ready:
            rig.model->check(false);
            rig.checks.finish(staged(6));
            break;
        case From::upToDate:
            rig.model->check(true);
            rig.checks.finish(std::nullopt);
            break;
        case From::failed:
            rig.model->check(true);
            rig.checks.fail(failure);
            break;
        }
        // The set-up may have recorded a successful check at the same fixed time. Without this
        // removal, the comparison with now would hold even when the check under test recorded
        // nothing.
        rig.sandbox.defaults().remove(UpdateKeys::lastCheck());
        // Three of the four starting phases need a check of their own, so only the increase from
        // here on belongs to the case.
        const qsizetype before = rig.checks.count();
        rig.scheduler->advance(3s); // half-way through any flash of the set-up

        rig.model->check(c.userAsked);
        EXPECT_EQ(rig.checks.count() - before, c.checks ? 1 : 0);
        EXPECT_EQ(rig.model->phase(), c.whileRunning);
        // When no check ran, the last call in the script is the one the set-up has finished, and
        // ending it again would prove nothing.
        if (c.checks) {
            if (c.ends == Ends::staged)
                rig.checks.finish(staged(7));
            else if (c.ends == Ends::nothing)
                rig.checks.finish(std::nullopt);
            else
                rig.checks.fail(failure);
        }
        EXPECT_EQ(rig.model->phase(), c.after);
        EXPECT_EQ(rig.lastCheck() == now, c.recordsTheTime);
        // A flash from the set-up has three seconds left and one that began just now has six, so
        // this step ends both. Ready has no such timer and must still be there.
        rig.scheduler->advance(6s);
        EXPECT_EQ(rig.model->phase(), c.sixSecondsLater);
    }
}

// Four requests in a row lead to one check, and the asked one among them does not turn the running
// quiet check into a visible one. While an installation runs, even an asked check is dropped.
TEST(UpdateModel, OneCheckAtATimeAndNoneWhileInstalling)
{
    ModelRig rig;
    rig.model->check(false);
    rig.model->check(false);
    rig.model->check(true); // the menu while a quiet check runs: nothing visible
    rig.model->checkIfDue();
    EXPECT_EQ(rig.checks.count(), 1);
    EXPECT_EQ(rig.model->phase(), Phase::idle());
    rig.checks.fail(UpdateError::download(u"x"_s));
    rig.model->checkIfDue(); // after a failure, the next activation checks again
    EXPECT_EQ(rig.checks.count(), 2);
    rig.checks.finish(staged(7));

    rig.model->installAndRestart();
    EXPECT_EQ(rig.model->phase(), Phase::installing());
    rig.model->check(true);
    rig.model->check(false);
    EXPECT_EQ(rig.checks.count(), 2);
    // The installation may still be running on its own thread. The quit hook waits for it, so the
    // rig is not destroyed while the install callback uses its members.
    rig.model->finishAtQuit();
}

TEST(UpdateModel, DueChecksFollowTheAgeOfTheLastGoodCheck)
{
    struct Case
    {
        const char *name;
        std::optional<double> lastCheck;
        bool checks;
    };
    // The limit is exclusive: an age of 21600 seconds is not yet due, 21601 is. A time ahead of
    // the clock counts as due, or a clock that was set back would hold off checks until it caught
    // up.
    const QList<Case> cases{
        {"never checked", std::nullopt, true},
        {"a minute ago", now - 60, false},
        {"exactly six hours ago", now - 21600, false},
        {"a second more than six hours ago", now - 21601, true},
        {"in the future", now + 10, true},
    };
    for (const Case &c : cases) {
        ModelRig rig;
        // For the first case the key stays unset, which is not the same as a stored time of zero.
        if (c.lastCheck)
            rig.sandbox.defaults().setReal(UpdateKeys::lastCheck(), *c.lastCheck);
        rig.model->checkIfDue();
        EXPECT_EQ(rig.checks.count(), c.checks ? 1 : 0) << c.name;
    }

    // A check that succeeds holds off the next due check for six hours.
    ModelRig rig;
    rig.model->checkIfDue();
    rig.checks.finish(std::nullopt);
    // Only the clock moves here, not the scheduler: whether a check is due depends on the stored
    // time and the clock. The check was recorded at now, so this is an age of exactly six hours.
    rig.clock->advance(21600);
    rig.model->checkIfDue();
    EXPECT_EQ(rig.checks.count(), 1);
    rig.clock->advance(1);
    rig.model->checkIfDue();
    EXPECT_EQ(rig.checks.count(), 2);
}

// The first flash begins at 0 s and would end at 6 s. The second check puts the model in ready at
// 2 s, and the advance to 12 s passes the old deadline. The timer must then see that its phase is
// gone and leave the new one alone.
TEST(UpdateModel, AnOldFlashDoesNotEndANewerPhase)
{
    ModelRig rig;
    rig.model->check(true);
    rig.checks.finish(std::nullopt);
    EXPECT_EQ(rig.model->phase(), Phase::upToDate());
    rig.scheduler->advance(2s);
    rig.model->check(true);
    rig.checks.finish(staged(7));
    rig.scheduler->advance(10s);
    EXPECT_EQ(rig.model->phase(), Phase::ready(staged(7)));
}

// start() looks for a build staged in an earlier run before it thinks of checking. A second
// start() must change nothing.
TEST(UpdateModel, StartShowsAWaitingBuildAtOnceThenChecksOnce)
{
    ModelRig rig;
    const StagedUpdate waiting = rig.sandbox.stage(6);
    QSignalSpy changes(rig.model.get(), &UpdateModel::phaseChanged);
    rig.model->start();
    rig.model->start();
    EXPECT_EQ(rig.model->phase(), Phase::ready(waiting)) << "before the first check ends";
    EXPECT_EQ(rig.checks.count(), 0) << "a quiet check does not run while a build is ready";

    struct Case
    {
        const char *name;
        std::function<void(UpdateSandbox &)> arrange;
    };
    // Each of these leftovers must be passed over, and the model then does what it does with no
    // build waiting: it stays idle and runs its first check. The running bundle is build 5, so a
    // staged 5 is not newer.
    const QList<Case> ignored{
        {"not newer than the running build", [](UpdateSandbox &s) { s.stage(5); }},
        {"its bundle is gone", [](UpdateSandbox &s) { FileTree::remove(s.stage(6).appPath); }},
        {"its bundle lies outside the support folder",
         [](UpdateSandbox &s) {
             StagedUpdate elsewhere = s.stage(6);
             elsewhere.appPath = s.bundlePath();
             // Writes the changed record into the support folder, where start() reads it. The
             // bundle it names does exist, so only its place can be the reason for ignoring it.
             elsewhere.save(s.environment().supportDirectory);
         }},
    };
    for (const Case &c : ignored) {
        ModelRig other;
        c.arrange(other.sandbox);
        other.model->start();
        EXPECT_EQ(other.model->phase(), Phase::idle()) << c.name;
        EXPECT_EQ(other.checks.count(), 1) << c.name;
    }
}

// Being healthy means two things at once: the count of unfinished launches goes back to zero, and
// the previous bundle kept as a fallback is removed. Neither may happen a millisecond early, since
// a run that dies before then still needs both.
TEST(UpdateModel, TenSecondsAfterStartTheRunCountsAsHealthy)
{
    ModelRig rig;
    UserDefaults &defaults = rig.sandbox.defaults();
    // The launch build has to match the running bundle, which is 5, for the mark to apply to this
    // run.
    defaults.setInteger(UpdateKeys::launchBuild(), 5);
    defaults.setInteger(UpdateKeys::unfinishedLaunches(), 2);
    const QString previous = UpdateInstaller::previousPath(*rig.environment);
    TestBundle::make(previous);

    rig.model->start();
    rig.scheduler->advance(9999ms);
    EXPECT_EQ(defaults.integer(UpdateKeys::unfinishedLaunches()), 2);
    EXPECT_TRUE(FileTree::exists(previous));
    rig.scheduler->advance(1ms);
    EXPECT_EQ(defaults.integer(UpdateKeys::unfinishedLaunches()), 0);
    EXPECT_FALSE(FileTree::exists(previous));
}

TEST(UpdateModel, TestQuitDelayIsReadFromTheVariable)
{
    struct Case
    {
        const char *text;
        std::optional<std::chrono::milliseconds> delay;
    };
    // The text is a number of seconds, and white space around it is dropped. A tiny positive value
    // such as 1e-9 becomes 1 ms and not 0, while a plain 0 is allowed. Negative, infinite and
    // unreadable values give nothing, and so does 2e10, which lies above the accepted range.
    const QList<Case> cases{
        {"5", 5000ms},
        {"0.25", 250ms},
        {" 2 ", 2000ms},
        {"0", 0ms},
        {"1e-9", 1ms},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"-1", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1e10", 10000000000000ms},
        {"2e10", std::nullopt},
        {"18446744073", 18446744073000ms},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UpdateModel::testQuitDelay(QString::fromUtf8(c.text)), c.delay) << c.text;
}

TEST(UpdateModel, OnlyUpdateTestCopiesQuitByThemselves)
{
    struct Case
    {
        const char *name;
        QString identifier;
        std::optional<QByteArray> variable;
        bool quits;
    };
    // Both conditions are needed: the identifier of the test copy and a readable number in the
    // variable. The last case has the number but the ordinary identifier, and must keep running.
    const QList<Case> cases{
        {"test copy, five seconds", u"com.example.orvane.updatetest"_s, "5", true},
        {"test copy, no variable", u"com.example.orvane.updatetest"_s, std::nullopt, false},
        {"test copy, not a number", u"com.example.orvane.updatetest"_s, "soon", false},
        {"another identifier", u"com.example.orvane"_s, "5", false},
    };
    // The variable belongs to the whole process, so its value is kept here and put back at the end
    // for the tests that follow.
    const QByteArray saved = qgetenv("ORVANE_TEST_QUIT_AFTER");
    // The loop uses EXPECT and not ASSERT, because a failed ASSERT would return from the test
    // before the variable is restored.
    for (const Case &c : cases) {
        if (c.variable)
            qputenv("ORVANE_TEST_QUIT_AFTER", *c.variable);
        else
            qunsetenv("ORVANE_TEST_QUIT_AFTER");
        TestBundleContents running;
        running.identifier = c.identifier;
        ModelRig rig(true, running);
        rig.model->start();
        // Five seconds in the variable means 5000 ms on the scheduler: nothing at 4999 ms, one
        // termination at 5000 ms.
        rig.scheduler->advance(4999ms);
        EXPECT_EQ(rig.terminations, 0) << c.name;
        rig.scheduler->advance(1ms);
        EXPECT_EQ(rig.terminations, c.quits ? 1 : 0) << c.name;
    }
    // A null array means that the variable was not set, while an empty one means that it was set
    // to nothing. Testing isEmpty() would mix up the two.
    if (saved.isNull())
        qunsetenv("ORVANE_TEST_QUIT_AFTER");
    else
        qputenv("ORVANE_TEST_QUIT_AFTER", saved);
}

// The banner calls installAndRestart() alone: the model moves from ready to
// installing itself, installs off the main thread, then relaunches and quits.
TEST(UpdateModel, RestartInstallsOffTheMainThreadThenQuits)
{
    ModelRig rig;
    rig.model->installAndRestart();
    EXPECT_TRUE(rig.installed.isEmpty()) << "nothing is ready";

    rig.model->check(false);
    rig.checks.finish(staged(7));
    QSignalSpy changes(rig.model.get(), &UpdateModel::phaseChanged);
    rig.model->installAndRestart();
    // The phase changes within the call, before the installation has ended, so a second press
    // already finds the model busy.
    EXPECT_EQ(rig.model->phase(), Phase::installing());
    // Terminating is the last step, after the installation and the relaunch, so once it is counted
    // the values read below are final.
    ASSERT_TRUE(LoopbackServer::waitUntil([&] { return rig.terminations == 1; }));
    EXPECT_EQ(rig.installed, QList<StagedUpdate>{staged(7)});
    EXPECT_FALSE(rig.installedOnMainThread);
    EXPECT_EQ(rig.relaunches, 1);
    EXPECT_EQ(rig.model->phase(), Phase::installing());

    // The quit hook then finds nothing more to install.
    rig.model->finishAtQuit();
    EXPECT_EQ(rig.installed.size(), 1);
}

// A failed check flashes its text for six seconds, but this failure has no timer and is still
// shown after an hour. The error is thrown on the worker thread and has to arrive as a phase. The
// app goes on running, with no relaunch and no quit.
TEST(UpdateModel, AFailedRestartShowsItsTextUntilTheNextChange)
{
    ModelRig rig;
    rig.installFailure = UpdateError::install(u"could not set the old version aside"_s);
    rig.model->check(false);
    rig.checks.finish(staged(7));
    rig.model->installAndRestart();
    const Phase failed = Phase::failed(u"The update could not be installed (could not set the old version aside)."_s);
    ASSERT_TRUE(LoopbackServer::waitUntil([&] { return rig.model->phase() == failed; }));
    rig.scheduler->advance(1h);
    EXPECT_EQ(rig.model->phase(), failed);
    EXPECT_EQ(rig.relaunches, 0);
    EXPECT_EQ(rig.terminations, 0);
}

TEST(UpdateModel, QuitInstallsAReadyBuildAndCountsTheRunAsHealthy)
{
    struct Case
    {
        const char *name;
        std::optional<StagedUpdate> ready;
        std::optional<UpdateError> failure;
    };
    const QList<Case> cases{
        {"nothing ready", std::nullopt, std::nullopt},
        {"a build ready", staged(7), std::nullopt},
        {"a build ready that fails to install", staged(7), UpdateError::verify(u"code seal"_s)},
    };
    for (const Case &c : cases) {
        ModelRig rig;
        rig.installFailure = c.failure;
        // Starts at 2, so that the zero expected below can only come from the quit hook and not
        // from an untouched setting.
        rig.sandbox.defaults().setInteger(UpdateKeys::unfinishedLaunches(), 2);
        if (c.ready) {
            rig.model->check(false);
            rig.checks.finish(*c.ready);
        }
        rig.model->finishAtQuit();
        // The second call must not try again, even when the first installation failed; the list
        // still holds one attempt.
        rig.model->finishAtQuit(); // a second road out
        EXPECT_EQ(rig.installed.size(), c.ready ? 1 : 0) << c.name;
        if (c.ready) {
            // At quit the installation runs within the call itself, unlike the banner's, so the
            // hook has finished the work when it returns.
            EXPECT_TRUE(rig.installedOnMainThread) << c.name;
        }
        EXPECT_EQ(rig.relaunches, 0) << c.name;
        // A new object reads the file from disk. The rig's own settings object could show a zero
        // that has not been written yet.
        EXPECT_EQ(UserDefaults(rig.sandbox.root() + u"/config/orvane.conf"_s).integer(UpdateKeys::unfinishedLaunches()),
                  0)
            << c.name << ": written to the file before the process ends";
    }
}

// Ending the process while the banner's installation runs could cut it
// between its two moves and leave no app at all: the quit hook waits.
TEST(UpdateModel, QuitWaitsForTheInstallationFromTheBanner)
{
    // The rig only lends its parts here. A second model is built from them because the install
    // callback has to block, which the rig's own does not.
    ModelRig rig;
    QSemaphore go;
    std::atomic<bool> finished = false;
    UpdateModel::Dependencies dependencies{
        .isEnabled = [] { return true; },
        .clock = rig.clock,
        .flashFor = UpdateModel::flashFor,
        .scheduler = rig.scheduler,
        .environment = rig.environment,
        .prepareUpdate = rig.checks.prepare(),
        .install =
            [&](const StagedUpdate &) {
                // Holds the worker in the middle of its installation until the releasing thread
                // lets it go.
                go.acquire();
                finished = true;
            },
        .relaunch = [] {},
        .terminate = [] {},
    };
    UpdateModel model(dependencies);
    model.check(false);
    rig.checks.finish(staged(7));
    model.installAndRestart();
    // finishAtQuit() blocks the main thread, so the release has to come from another one. The 200
    // ms give the hook time to begin waiting; a hook that did not wait would return while finished
    // is still false.
    std::thread releaser([&] {
        std::this_thread::sleep_for(200ms);
        go.release();
    });
    model.finishAtQuit();
    EXPECT_TRUE(finished) << "the quit hook returned while the installation still ran";
    releaser.join();
}

// The model with the real installer: the restart button puts the staged
// build in place and asks for a relaunch of it.
TEST(UpdateModel, RestartWithTheRealInstaller)
{
    UpdateSandbox sandbox;
    const StagedUpdate waiting = sandbox.stage(6);
    auto environment = std::make_shared<UpdateEnvironment>(sandbox.environment());
    auto scheduler = std::make_shared<ManualScheduler>();
    CheckScript checks;
    int terminations = 0;
    // Neither install nor relaunch is given, so the model uses its real ones against the sandbox.
    // Terminate is replaced, or the test process itself would end.
    UpdateModel model(UpdateModel::Dependencies{
        .isEnabled = [] { return true; },
        .clock = std::make_shared<FixedClock>(Date::fromUnixSeconds(now)),
        .flashFor = UpdateModel::flashFor,
        .scheduler = scheduler,
        .environment = environment,
        .prepareUpdate = checks.prepare(),
        .terminate = [&] { ++terminations; },
    });
    model.start();
    ASSERT_EQ(model.phase(), Phase::ready(waiting));
    model.installAndRestart();
    ASSERT_TRUE(LoopbackServer::waitUntil([&] { return terminations == 1; }));
    // The swap has two sides: build 6 now lies where the running bundle was, and build 5 was moved
    // to the previous path and not deleted.
    EXPECT_EQ(UpdateSandbox::buildAt(sandbox.bundlePath()), 6);
    EXPECT_EQ(UpdateSandbox::buildAt(UpdateInstaller::previousPath(*environment)), 5);
    ASSERT_EQ(sandbox.started().size(), 1);
    // The shell receives the program's path as $0 and not as part of its script, so the path needs
    // no quoting of its own. The path is that of the old bundle, which now holds build 6.
    EXPECT_EQ(sandbox.started().first(),
              u"/bin/sh | -c | sleep 0.7; exec \"$0\" | "_s + sandbox.bundlePath() + u"/Contents/MacOS/Orvane"_s);

    // Ten seconds into the old process's life its healthy mark must not take
    // the new build's fallback away: it still counts as build 5.
    scheduler->advance(10s);
    EXPECT_TRUE(FileTree::exists(UpdateInstaller::previousPath(*environment)));
    model.finishAtQuit();
}
