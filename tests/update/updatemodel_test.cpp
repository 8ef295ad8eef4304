// The update model in a build whose update list is not set up.

#include "foundation/clock.h"
#include "update/updatemodel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

UpdateModel::Dependencies switchedOff()
{
    return UpdateModel::Dependencies{
        .isEnabled = [] { return false; },
        .clock = std::make_shared<FixedClock>(Date{820000000}),
        .flashFor = 30ms,
    };
}

} // namespace

TEST(UpdateModelNotSetUp, AskedCheckShowsTheTextThenIdle)
{
    UpdateModel model(switchedOff());
    QSignalSpy changes(&model, &UpdateModel::phaseChanged);
    model.check(true);
    EXPECT_EQ(model.phase(), UpdateModel::Phase::failed(u"Updates are not set up in this build."_s));
    ASSERT_TRUE(changes.wait(2000));
    EXPECT_EQ(model.phase(), UpdateModel::Phase::idle());
}

TEST(UpdateModelNotSetUp, QuietChecksShowNothing)
{
    UpdateModel model(switchedOff());
    QSignalSpy changes(&model, &UpdateModel::phaseChanged);
    model.start();
    model.checkIfDue();
    model.check(false);
    model.installAndRestart();
    model.finishAtQuit();
    EXPECT_EQ(model.phase(), UpdateModel::Phase::idle());
    EXPECT_EQ(changes.count(), 0);
}
