/*
 * Checks how the program picks its mode from the command line and how it behaves once started. A
 * table feeds argument lists to Launcher::decide and compares the whole decision, without starting
 * a process. The other two tests run the real executable with its home and XDG folders moved into
 * a temporary folder: one for the command-line modes, which must leave no files, and one for the
 * desktop window, followed through its log on standard error from opening to quitting.
 */
#include "app/launcher.h"
#include "foundation/clock.h"
#include "platform/bundleinfo.h"
#include "platform/datacache.h"
#include "shell/shellmodule.h"
#include "support/appprocess.h"
#include "support/appworld.h"
#include "support/loopbackserver.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

using Mode = Launcher::Decision::Mode;

namespace {

struct DispatchCase
{
    // Becomes the last part of the test's name, so it must be unique within the table and hold
    // only characters GoogleTest accepts there.
    const char *name;
    QStringList arguments;
    Launcher::Decision want;
};

// A default Decision is the desktop start, so a switch that is ignored must leave every compared
// field at its default.
Launcher::Decision desktop()
{
    return {};
}

// The verifier's fields stay at their defaults and are compared as well, so a self-test decision
// that also picked up a list or key would fail.
Launcher::Decision selfTest(const QString &folder, const QStringList &extra = {})
{
    Launcher::Decision d;
    d.mode = Mode::selfTest;
    d.fixtures = folder;
    d.extra = extra;
    return d;
}

Launcher::Decision verifier(const QString &list, const QString &signature, const QString &key)
{
    Launcher::Decision d;
    d.mode = Mode::verifyUpdate;
    d.manifest = list;
    d.signature = signature;
    d.publicKey = key;
    return d;
}

const QString app = u"/opt/Orvane.app/Contents/MacOS/Orvane"_s;

// Puts the program path first, as in a real argument list. args({}) therefore holds one element,
// unlike the truly empty list that the table also tries.
QStringList args(std::initializer_list<const char *> rest)
{
    QStringList list{app};
    for (const char *a : rest)
        list.append(QString::fromUtf8(a));
    return list;
}

} // namespace

class DispatchTable : public ::testing::TestWithParam<DispatchCase>
{
};

TEST_P(DispatchTable, Decides)
{
    const DispatchCase &c = GetParam();
    const Launcher::Decision got = Launcher::decide(c.arguments);
    // Compared as int so that a failure prints the two modes as plain numbers.
    EXPECT_EQ(int(got.mode), int(c.want.mode));
    EXPECT_EQ(got.fixtures, c.want.fixtures);
    EXPECT_EQ(got.extra, c.want.extra);
    EXPECT_EQ(got.manifest, c.want.manifest);
    EXPECT_EQ(got.signature, c.want.signature);
    EXPECT_EQ(got.publicKey, c.want.publicKey);
}

// The self-test switch is looked for first, in the whole list including the program path. It takes
// the next argument as its folder, or "." when it is last, and the rest as extras. Without it, the
// first verifier switch counts if at least three arguments follow: "--verify-update
// --verify-update l s k" gives the second switch as list, l as signature and s as key, and k is
// dropped. With only two after it, the desktop starts.
INSTANTIATE_TEST_SUITE_P(
    Arguments, DispatchTable,
    ::testing::Values(
        DispatchCase{"NoArgumentsStartsTheDesktop", args({}), desktop()},
        DispatchCase{"EmptyListStartsTheDesktop", {}, desktop()},
        DispatchCase{"SelfTestLastUsesCurrentFolder", args({"--selftest"}), selfTest(u"."_s)},
        DispatchCase{"SelfTestWithFolder", args({"--selftest", "fixtures"}), selfTest(u"fixtures"_s)},
        DispatchCase{"SelfTestExtrasInOrder", args({"--selftest", "fixtures", "a.json", "b.json"}),
                     selfTest(u"fixtures"_s, {u"a.json"_s, u"b.json"_s})},
        DispatchCase{"SelfTestTakesTheNextArgumentEvenASwitch", args({"--selftest", "--verify-update", "l", "s", "k"}),
                     selfTest(u"--verify-update"_s, {u"l"_s, u"s"_s, u"k"_s})},
        DispatchCase{"SelfTestWinsOverAnEarlierVerifier", args({"--verify-update", "l", "s", "k", "--selftest"}),
                     selfTest(u"."_s)},
        DispatchCase{"OnlyTheFirstSelfTestCounts", args({"--selftest", "one", "--selftest", "two"}),
                     selfTest(u"one"_s, {u"--selftest"_s, u"two"_s})},
        DispatchCase{"ProgramPathTakesPartInTheScan", {u"--selftest"_s, u"dir"_s}, selfTest(u"dir"_s)},
        DispatchCase{"VerifierWithThreeArguments", args({"--verify-update", "l", "s", "k"}),
                     verifier(u"l"_s, u"s"_s, u"k"_s)},
        DispatchCase{"VerifierIgnoresAFourthArgument", args({"--verify-update", "l", "s", "k", "extra"}),
                     verifier(u"l"_s, u"s"_s, u"k"_s)},
        DispatchCase{"VerifierAfterOtherArguments", args({"-v", "--verify-update", "l", "s", "k"}),
                     verifier(u"l"_s, u"s"_s, u"k"_s)},
        DispatchCase{"VerifierWithTwoArgumentsIsIgnored", args({"--verify-update", "l", "s"}), desktop()},
        DispatchCase{"VerifierAlone", args({"--verify-update"}), desktop()},
        DispatchCase{"FirstVerifierTakesTheNextThreeEvenASwitch",
                     args({"--verify-update", "--verify-update", "l", "s", "k"}),
                     verifier(u"--verify-update"_s, u"l"_s, u"s"_s)},
        DispatchCase{"ShortFirstVerifierHidesALaterOne", args({"x", "--verify-update", "a", "b"}), desktop()},
        // "Three arguments after it" counts every later argument: a first
        // switch with two of its own, then a second with three, has five
        // after it, so the verifier runs with the second switch as its key.
        DispatchCase{"FirstVerifierCountsTheArgumentsOfALaterOne",
                     args({"--verify-update", "a", "b", "--verify-update", "l", "s", "k"}),
                     verifier(u"a"_s, u"b"_s, u"--verify-update"_s)},
        DispatchCase{"UpperCaseIsNoSwitch", args({"--SELFTEST", "x"}), desktop()},
        DispatchCase{"GluedValueIsNoSwitch", args({"--selftest=fixtures"}), desktop()},
        DispatchCase{"SingleDashIsNoSwitch", args({"-selftest", "x", "-verify-update", "l", "s", "k"}), desktop()},
        DispatchCase{"VerifierGluedValueIsNoSwitch", args({"--verify-update=l", "s", "k", "x"}), desktop()}),
    [](const ::testing::TestParamInfo<DispatchCase> &info) { return std::string(info.param.name); });

namespace {

// Every file under a folder, as paths relative to it.
QStringList filesUnder(const QString &folder)
{
    QStringList files;
    // Hidden files are included because settings and caches often start with a dot. Folders are
    // not listed, so an empty one left behind does not count.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    return files;
}

} // namespace

// The command-line modes need no display and leave nothing behind: no
// settings file, no cache, nothing in the user's folders.
TEST(LauncherProcess, CommandLineModesWriteNothing)
{
    QTemporaryDir home;
    QTemporaryDir work;
    ASSERT_TRUE(home.isValid() && work.isValid());
    // Starts empty instead of copying the test's own environment, so no display variable reaches
    // the program; what it needs is added one by one.
    QProcessEnvironment env;
    env.insert(u"HOME"_s, home.path());
    env.insert(u"PATH"_s, qEnvironmentVariable("PATH"));
    env.insert(u"XDG_CONFIG_HOME"_s, home.filePath(u"config"_s));
    env.insert(u"XDG_CACHE_HOME"_s, home.filePath(u"cache"_s));
    env.insert(u"XDG_DATA_HOME"_s, home.filePath(u"data"_s));
    // Passed on so that a build with the leak sanitizer keeps the options of the test run.
    const QString lsan = qEnvironmentVariable("LSAN_OPTIONS");
    if (!lsan.isEmpty())
        env.insert(u"LSAN_OPTIONS"_s, lsan);

    // The empty work folder serves as both fixtures folder and current folder, so a file written
    // to either place is found below.
    const AppRun selftest = runApp({u"--selftest"_s, work.path()}, work.path(), env);
    ASSERT_TRUE(selftest.started);
    EXPECT_EQ(selftest.exitCode, 1); // the folder holds no fixtures
    EXPECT_TRUE(selftest.err.isEmpty()) << selftest.err.constData();

    // Three arguments follow the switch, which is enough to enter the verifier; none of the named
    // files exists, so it must end with status 1.
    const AppRun verify = runApp({u"--verify-update"_s, u"nolist"_s, u"nosig"_s, u"nokey"_s}, work.path(), env);
    ASSERT_TRUE(verify.started);
    EXPECT_EQ(verify.exitCode, 1);

    // Looked at after both runs, so it covers both modes. Comparing lists instead of counts makes
    // a failure print the stray paths.
    EXPECT_EQ(filesUnder(home.path()), QStringList());
    EXPECT_EQ(filesUnder(work.path()), QStringList());
}

struct DesktopCase
{
    const char *name;
    QStringList arguments;
    const char *shownTab;
    // SIGTERM unless a case names another signal.
    int quitSignal = SIGTERM;
    // Without this, GoogleTest would print the case as raw bytes.
    friend void PrintTo(const DesktopCase &c, std::ostream *os)
    {
        *os << c.name;
    }
};

class DesktopStart : public ::testing::TestWithParam<DesktopCase>
{
};

// The real program in a window (offscreen) on a warm cache, so it fetches
// nothing: the window's title, size and first tab, then a clean quit by
// SIGTERM or SIGINT that runs the quit hook.
TEST_P(DesktopStart, OpensTheWindowAndQuitsCleanlyOnASignal)
{
    QTemporaryDir home;
    AppWorld world;
    world.addCompanies(30);
    {
        // The inner scope destroys the test's cache object before the program opens the same
        // folder, which lies under the XDG_CACHE_HOME set below. Entries are stamped with the
        // present time of the system clock so that they are still fresh at the start.
        DataCache warm(QDir(home.path()).filePath(u"cache/Tallyport"_s), Clock::system());
        world.writeWarmCache(warm, Clock::system()->now());
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.insert(u"HOME"_s, home.path());
    env.insert(u"XDG_CACHE_HOME"_s, QDir(home.path()).filePath(u"cache"_s));
    env.insert(u"XDG_CONFIG_HOME"_s, QDir(home.path()).filePath(u"config"_s));
    env.insert(u"XDG_DATA_HOME"_s, QDir(home.path()).filePath(u"data"_s));
    // Turns on the debug messages of the shell, which the test waits for and reads.
    env.insert(u"QT_LOGGING_RULES"_s, u"orvane.shell.debug=true"_s);
    // The session bus address of whoever runs the tests is not handed to the program.
    env.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);

    QProcess app;
    app.setProcessEnvironment(env);
    app.start(appExecutable(), GetParam().arguments);
    ASSERT_TRUE(app.waitForStarted(10000));
    QByteArray err;
    // Output is gathered over many reads because the message may arrive in pieces. The wait also
    // ends when the program does, so an early crash fails at once and not after 60 s; that is why
    // the text is checked again afterwards.
    const bool shown = LoopbackServer::waitUntil(
        [&] {
            err += app.readAllStandardError();
            return err.contains("window shown") || app.state() == QProcess::NotRunning;
        },
        std::chrono::seconds(60));
    ASSERT_TRUE(shown && err.contains("window shown")) << err.constData();
    // The application id is the name of the desktop entry the installer
    // writes; the size is the one the backdrop is painted ahead for.
    const QByteArray expected = "window shown: \"Orvane\" (" + BundleInfo::compiledIn().identifier().toUtf8() + ") "
                                + QByteArray::number(ShellModule::windowWidth) + "x"
                                + QByteArray::number(ShellModule::windowHeight) + ", at least 960x720, on "
                                + GetParam().shownTab;
    EXPECT_TRUE(err.contains(expected)) << err.constData();

    ::kill(pid_t(app.processId()), GetParam().quitSignal);
    ASSERT_TRUE(app.waitForFinished(30000));
    // Fetches what was written between the last poll and the end, including the message of the
    // quit hook.
    err += app.readAllStandardError();
    // A process killed by the signal itself would count as a crash exit, so a normal exit shows
    // that the program handled the signal.
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_TRUE(err.contains("finishing at quit")) << err.constData();
    // QML warnings name their source by its resource address, so this text anywhere in the output
    // means one was printed.
    EXPECT_FALSE(err.contains("qrc:/")) << "QML warnings: " << err.constData();
}

// The short verifier case has only two arguments after its switch, so it must open the window on
// the default tab, as the table above decides for such a list.
INSTANTIATE_TEST_SUITE_P(
    Launch, DesktopStart,
    ::testing::Values(DesktopCase{"OnIPOsByDefault", {}, "IPOs"},
                      DesktopCase{"OnResultsByOption", {u"-OrvaneOpenTab"_s, u"results"_s}, "Results"},
                      DesktopCase{"ShortVerifierStartsTheWindow", {u"--verify-update"_s, u"only"_s, u"two"_s}, "IPOs"},
                      DesktopCase{"QuitsOnSigint", {}, "IPOs", SIGINT}),
    [](const auto &info) { return std::string(info.param.name); });
