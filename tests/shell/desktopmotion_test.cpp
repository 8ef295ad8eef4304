/*
 * Checks how a yes or no, stored in settings or given as a launch argument, decides reduced
 * motion. Each case sets up its value, reads it back through DesktopMotion::userChoice, then
 * builds a DesktopMotion over a Motion and looks at whether that changed it.
 */
#include "platform/userdefaults.h"
#include "shell/desktopmotion.h"
#include "ui/motion.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct ChoiceCase
{
    // Becomes the test's name suffix too, so it must be unique and hold only letters, digits or
    // underscores.
    const char *name;
    QVariant stored;  // in the settings file; invalid for none
    QString argument; // "-ReduceMotion <this>" for this run; empty for none
    std::optional<bool> choice;
    friend void PrintTo(const ChoiceCase &c, std::ostream *os)
    {
        *os << c.name;
    }
};

class ReduceMotionDefault : public ::testing::TestWithParam<ChoiceCase>
{
};

// The user's own choice stands over the desktop's; only a clear yes or no
// counts as one.
TEST_P(ReduceMotionDefault, ReadsAClearChoiceOnly)
{
    const ChoiceCase &c = GetParam();
    QTemporaryDir folder;
    const QString path = folder.filePath(u"settings.conf"_s);
    if (c.stored.isValid()) {
        // The end of this block destroys the QSettings, which writes the file out before
        // UserDefaults opens the same path.
        QSettings file(path, QSettings::IniFormat);
        file.setValue(u"ReduceMotion"_s, c.stored);
    }
    UserDefaults defaults(path);
    if (!c.argument.isEmpty())
        defaults.setLaunchArguments({u"Orvane"_s, u"-ReduceMotion"_s, c.argument});
    EXPECT_EQ(DesktopMotion::userChoice(defaults), c.choice);

    Motion motion;
    // Starts at the opposite of the expected choice, so a DesktopMotion that did nothing would be
    // caught; with no choice it starts at true.
    motion.setReduceMotion(!c.choice.value_or(false));
    DesktopMotion source(motion, defaults);
    if (c.choice)
        EXPECT_EQ(motion.reduceMotion(), *c.choice);
    else
        EXPECT_EQ(motion.reduceMotion(), true); // left as it was
}

// ArgumentZero stores true but passes 0 and expects false: the launch argument wins over the file.
INSTANTIATE_TEST_SUITE_P(Values, ReduceMotionDefault,
                         ::testing::Values(ChoiceCase{"Unset", {}, {}, std::nullopt},
                                           ChoiceCase{"StoredTrue", true, {}, true},
                                           ChoiceCase{"StoredFalse", false, {}, false},
                                           ChoiceCase{"ArgumentYes", {}, u"YES"_s, true},
                                           ChoiceCase{"ArgumentZero", true, u"0"_s, false},
                                           ChoiceCase{"Unclear", u"sometimes"_s, {}, std::nullopt}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
