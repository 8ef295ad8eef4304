/*
 * Moves one phase value through checking, ready and installing, and runs the work behind it.
 * check() starts the coroutine runCheck(), which awaits prepareUpdate and turns its outcome into a
 * phase; a ready phase carries the staged build that installAndRestart() or finishAtQuit() hands
 * to the install function. m_checking keeps checks from overlapping, and m_installation lets the
 * destructor and finishAtQuit() wait for the worker thread. That worker gets copies and reports
 * back through a future, so the phase changes on the main thread alone.
 */
#include "update/updatemodel.h"

#include "foundation/clock.h"
#include "foundation/numbertext.h"
#include "foundation/scheduler.h"
#include "platform/userdefaults.h"
#include "update/updateenvironment.h"
#include "update/updateerror.h"
#include "update/updateinstaller.h"
#include "update/updatekeys.h"
#include "update/updatelog.h"
#include "update/updateservice.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// The user text of any failure of a check or an installation.
QString describe(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const UpdateError &e) {
        return e.errorDescription();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
    }
    return u"The update failed."_s;
}

} // namespace

UpdateModel::UpdateModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    Q_ASSERT(m_deps.environment);
    // The default functions hold this shared pointer themselves, so the environment stays alive
    // while one of them runs on the worker thread.
    const auto environment = m_deps.environment;
    if (!m_deps.isEnabled)
        m_deps.isEnabled = [] { return false; };
    if (!m_deps.clock)
        m_deps.clock = Clock::system();
    if (!m_deps.scheduler)
        m_deps.scheduler = Scheduler::system();
    // The model owns a service only when no check was passed in; m_service is null otherwise,
    // which finishAtQuit() has to test.
    if (!m_deps.prepareUpdate) {
        m_service = std::make_unique<UpdateService>(*environment);
        m_deps.prepareUpdate = [service = m_service.get()] { return service->prepareUpdate(); };
    }
    if (!m_deps.install)
        m_deps.install = [environment](const StagedUpdate &staged) { UpdateInstaller::install(staged, *environment); };
    if (!m_deps.relaunch)
        m_deps.relaunch = [environment] { UpdateInstaller::relaunch(*environment); };
    if (!m_deps.terminate)
        m_deps.terminate = [] { QCoreApplication::quit(); };
}

UpdateModel::~UpdateModel()
{
    // An installation must never be cut short by its model going.
    m_installation.waitForFinished();
}

std::optional<std::chrono::milliseconds> UpdateModel::testQuitDelay(const QString &text)
{
    const auto seconds = NumberText::parseDouble(text.trimmed());
    // The wait is a count of whole nanoseconds in 64 bits without sign.
    if (!seconds || !std::isfinite(*seconds) || *seconds < 0 || *seconds * 1e9 >= 18446744073709551616.0)
        return std::nullopt;
    // The range test above must come first: converting a double beyond 64 bits to an integer is
    // undefined. "1.5" gives 1500 ms, and "0.0001" is rounded up to 1 ms.
    const auto nanoseconds = quint64(*seconds * 1e9);
    // Timers count milliseconds: never quit before the time is up.
    return std::chrono::milliseconds(qint64(nanoseconds / 1000000 + (nanoseconds % 1000000 != 0 ? 1 : 0)));
}

void UpdateModel::start()
{
    if (m_started)
        return;
    m_started = true;
    const auto environment = m_deps.environment;

    // Comes before the check: with a build already waiting the phase is ready, and the quiet check
    // below returns without asking the network.
    if (const auto staged = UpdateInstaller::waitingUpdate(*environment))
        setPhase(Phase::ready(*staged));
    check(false);

    if (environment->bundle.isUpdateTestCopy()) {
        if (const auto delay = testQuitDelay(qEnvironmentVariable("ORVANE_TEST_QUIT_AFTER")))
            m_deps.scheduler->after(*delay, this, [terminate = m_deps.terminate] { terminate(); });
    }
    m_deps.scheduler->after(healthyAfter, this, [environment] { UpdateInstaller::markHealthy(true, *environment); });
}

void UpdateModel::check(bool userAsked)
{
    if (!m_deps.isEnabled()) {
        if (userAsked)
            flash(Phase::failed(UpdateError::notConfigured().errorDescription()));
        return;
    }
    // A request made during a running check is dropped, and an installation is not disturbed by
    // one.
    if (m_checking || m_phase.kind == Kind::installing)
        return;
    if (m_phase.kind == Kind::ready && !userAsked)
        return;
    if (userAsked)
        setPhase(Phase::checking());
    // Set before the start, because a check that ends without suspending could clear the flag
    // again inside the next call.
    m_checking = true;
    m_check.start([this, userAsked](CancellationToken token) { return runCheck(userAsked, token); });
}

QCoro::Task<> UpdateModel::runCheck(bool userAsked, CancellationToken token)
{
    // The model may be destroyed while the check is awaited, so no member is touched after the
    // wait until this pointer has been tested.
    QPointer<UpdateModel> self(this);
    std::optional<StagedUpdate> staged;
    std::exception_ptr failure;
    try {
        staged = co_await m_deps.prepareUpdate();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || token.isCancelled())
        co_return;
    m_checking = false;

    if (failure) {
        qCDebug(lcUpdate) << "check failed:" << describe(failure);
        if (userAsked)
            flash(Phase::failed(describe(failure)));
        else if (m_phase.kind == Kind::checking)
            setPhase(Phase::idle());
        co_return;
    }

    UserDefaults &defaults = *m_deps.environment->defaults;
    // Reached by "nothing new" as well as by a ready build. A failed check leaves the old time, so
    // checkIfDue() still finds a check due.
    defaults.setReal(UpdateKeys::lastCheck(), m_deps.clock->now().unixSeconds());
    defaults.sync();
    qCDebug(lcUpdate) << "check ended:" << (staged ? u"build %1 is ready"_s.arg(staged->build) : u"nothing new"_s);
    // An installation under way keeps its phase; the time of the check is recorded all the same.
    if (m_phase.kind == Kind::installing)
        co_return;
    if (staged)
        setPhase(Phase::ready(*staged));
    else if (userAsked)
        flash(Phase::upToDate());
    else if (m_phase.kind == Kind::checking)
        setPhase(Phase::idle());
}

void UpdateModel::checkIfDue()
{
    const double last = m_deps.environment->defaults->real(UpdateKeys::lastCheck());
    const double age = m_deps.clock->now().unixSeconds() - last;
    // A negative age means the clock was set back. Without that test a time stored an hour ahead
    // would hold checks off for seven hours instead of six.
    if (age > checkEvery || age < 0)
        check(false);
}

void UpdateModel::installAndRestart()
{
    if (m_phase.kind != Kind::ready)
        return;
    // Copied first, since the installing phase that follows carries no staged build.
    const StagedUpdate staged = *m_phase.staged;
    setPhase(Phase::installing());

    // The copy and its checks read the whole build: off the main thread.
    m_installation =
        QtConcurrent::run([install = m_deps.install, relaunch = m_deps.relaunch, staged]() -> std::optional<QString> {
            try {
                install(staged);
            } catch (...) {
                return describe(std::current_exception());
            }
            relaunch();
            return std::nullopt;
        });
    auto *watcher = new QFutureWatcher<std::optional<QString>>(this);
    // Connected before setFuture(), so that an installation which ends quickly is still reported.
    connect(watcher, &QFutureWatcher<std::optional<QString>>::finished, this, [this, watcher] {
        watcher->deleteLater();
        if (const std::optional<QString> failure = watcher->result())
            setPhase(Phase::failed(*failure));
        else
            m_deps.terminate();
    });
    watcher->setFuture(m_installation);
}

void UpdateModel::finishAtQuit()
{
    // The watcher's signal has not been handled when this wait ends, so the phase is still
    // installing and the build is not installed a second time below.
    m_installation.waitForFinished();
    // A download being unpacked now would be left half written.
    if (m_service)
        m_service->abandonStaging();
    // Several roads out may each call it; the build goes in once.
    const bool first = !std::exchange(m_finishedAtQuit, true);
    if (first && m_phase.kind == Kind::ready && m_phase.staged) {
        try {
            m_deps.install(*m_phase.staged);
        } catch (const std::exception &error) {
            // A build that failed its checks is gone; otherwise the staged
            // files stay and the next start installs them.
            qCDebug(lcUpdate) << "install at quit failed:" << error.what();
        }
    }
    UserDefaults &defaults = *m_deps.environment->defaults;
    // A normal quit clears the count even before healthyAfter has passed, so short sessions do not
    // add up to a rollback.
    defaults.setInteger(UpdateKeys::unfinishedLaunches(), 0);
    defaults.sync();
}

void UpdateModel::setPhase(Phase phase)
{
    // An equal phase emits nothing, which spares the banner a needless update.
    if (m_phase == phase)
        return;
    m_phase = std::move(phase);
    emit phaseChanged();
}

void UpdateModel::flash(Phase phase)
{
    setPhase(phase);
    QPointer<UpdateModel> self(this);
    // The timer compares the whole phase, so a ready build that arrives while a message is showing
    // is not wiped out by it.
    m_deps.scheduler->after(m_deps.flashFor, this, [self, phase] {
        if (self && self->m_phase == phase)
            self->setPhase(Phase::idle());
    });
}
