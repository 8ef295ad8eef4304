#include "update/updatemodel.h"

#include "foundation/clock.h"
#include "update/updateconfig.h"

#include <QCoreApplication>
#include <QPointer>

using namespace Qt::Literals::StringLiterals;

UpdateModel &UpdateModel::shared()
{
    static UpdateModel *model = new UpdateModel(Dependencies{
        .isEnabled = [] { return UpdateConfig::isEnabled(); },
        .clock = Clock::system(),
    });
    return *model;
}

UpdateModel::UpdateModel(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
    if (!m_deps.isEnabled)
        m_deps.isEnabled = [] { return false; };
    if (!m_deps.clock)
        m_deps.clock = Clock::system();
}

UpdateModel::~UpdateModel() = default;

void UpdateModel::start()
{
    if (m_started)
        return;
    m_started = true;
    check(false);
}

void UpdateModel::check(bool userAsked)
{
    if (!m_deps.isEnabled()) {
        if (userAsked)
            flash(Phase::failed(u"Updates are not set up in this build."_s));
        return;
    }
    // Checking against a configured list is not built yet.
}

void UpdateModel::checkIfDue()
{
    check(false);
}

void UpdateModel::installAndRestart()
{
    if (m_phase.kind != Kind::ready)
        return;
}

void UpdateModel::finishAtQuit()
{
}

void UpdateModel::setPhase(Phase phase)
{
    if (m_phase == phase)
        return;
    m_phase = std::move(phase);
    emit phaseChanged();
}

void UpdateModel::flash(Phase phase)
{
    setPhase(phase);
    QPointer<UpdateModel> self(this);
    QTimer::singleShot(m_deps.flashFor, this, [self, phase] {
        if (self && self->m_phase == phase)
            self->setPhase(Phase::idle());
    });
}
