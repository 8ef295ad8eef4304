#include "app/launcher.h"
#include "foundation/clock.h"
#include "platform/datacache.h"
#include "support/appprocess.h"
#include "support/loopbackserver.h"
#include "support/resultsworld.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

#include <gtest/gtest.h>

using Mode = Launcher::Decision::Mode;
using namespace Qt::Literals::StringLiterals;

namespace {

struct DispatchCase
{
    const char *name;
    QStringList arguments;
    Launcher::Decision want;
};

Launcher::Decision desktop()
{
    return {};
}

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

const QString app = QStringLiteral("/opt/Orvane.app/Contents/MacOS/Orvane");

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
    EXPECT_EQ(int(got.mode), int(c.want.mode));
    EXPECT_EQ(got.fixtures, c.want.fixtures);
    EXPECT_EQ(got.extra, c.want.extra);
    EXPECT_EQ(got.manifest, c.want.manifest);
    EXPECT_EQ(got.signature, c.want.signature);
    EXPECT_EQ(got.publicKey, c.want.publicKey);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, DispatchTable,
    ::testing::Values(
        DispatchCase{"NoArgumentsStartsTheDesktop", args({}), desktop()},
        DispatchCase{"EmptyListStartsTheDesktop", {}, desktop()},
        DispatchCase{"SelfTestLastUsesCurrentFolder", args({"--selftest"}), selfTest(u"."_qs)},
        DispatchCase{"SelfTestWithFolder", args({"--selftest", "fixtures"}), selfTest(u"fixtures"_qs)},
        DispatchCase{"SelfTestExtrasInOrder", args({"--selftest", "fixtures", "a.json", "b.json"}),
                     selfTest(u"fixtures"_qs, {u"a.json"_qs, u"b.json"_qs})},
        DispatchCase{"SelfTestTakesTheNextArgumentEvenASwitch",
                     args({"--selftest", "--verify-update", "l", "s", "k"}),
                     selfTest(u"--verify-update"_qs, {u"l"_qs, u"s"_qs, u"k"_qs})},
        DispatchCase{"SelfTestWinsOverAnEarlierVerifier", args({"--verify-update", "l", "s", "k", "--selftest"}),
                     selfTest(u"."_qs)},
        DispatchCase{"OnlyTheFirstSelfTestCounts", args({"--selftest", "one", "--selftest", "two"}),
                     selfTest(u"one"_qs, {u"--selftest"_qs, u"two"_qs})},
        DispatchCase{"ProgramPathTakesPartInTheScan", {u"--selftest"_qs, u"dir"_qs}, selfTest(u"dir"_qs)},
        DispatchCase{"VerifierWithThreeArguments", args({"--verify-update", "l", "s", "k"}),
                     verifier(u"l"_qs, u"s"_qs, u"k"_qs)},
        DispatchCase{"VerifierIgnoresAFourthArgument", args({"--verify-update", "l", "s", "k", "extra"}),
                     verifier(u"l"_qs, u"s"_qs, u"k"_qs)},
        DispatchCase{"VerifierAfterOtherArguments", args({"-v", "--verify-update", "l", "s", "k"}),
                     verifier(u"l"_qs, u"s"_qs, u"k"_qs)},
        DispatchCase{"VerifierWithTwoArgumentsIsIgnored", args({"--verify-update", "l", "s"}), desktop()},
        DispatchCase{"VerifierAlone", args({"--verify-update"}), desktop()},
        DispatchCase{"FirstVerifierTakesTheNextThreeEvenASwitch",
                     args({"--verify-update", "--verify-update", "l", "s", "k"}),
                     verifier(u"--verify-update"_qs, u"l"_qs, u"s"_qs)},
        DispatchCase{"ShortFirstVerifierHidesALaterOne", args({"x", "--verify-update", "a", "b"}), desktop()},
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
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    const QString lsan = qEnvironmentVariable("LSAN_OPTIONS");
    if (!lsan.isEmpty())
        env.insert(QStringLiteral("LSAN_OPTIONS"), lsan);

    const AppRun selftest = runApp({QStringLiteral("--selftest"), work.path()}, work.path(), env);
    ASSERT_TRUE(selftest.started);
    EXPECT_EQ(selftest.exitCode, 1); // the folder holds no fixtures
    EXPECT_TRUE(selftest.err.isEmpty()) << selftest.err.constData();

    const AppRun verify = runApp({QStringLiteral("--verify-update"), QStringLiteral("nolist"),
                                  QStringLiteral("nosig"), QStringLiteral("nokey")},
                                 work.path(), env);
    ASSERT_TRUE(verify.started);
    EXPECT_EQ(verify.exitCode, 1);

    EXPECT_EQ(filesUnder(home.path()), QStringList());
    EXPECT_EQ(filesUnder(work.path()), QStringList());
}

struct DesktopCase
{
    const char *name;
    QStringList arguments;
    const char *shownTab;
    int quitSignal = SIGTERM;
    friend void PrintTo(const DesktopCase &c, std::ostream *os) { *os << c.name; }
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
    ResultsWorld world;
    world.addCompanies(30);
    {
        DataCache warm(QDir(home.path()).filePath(u"cache/Tallyport"_s), Clock::system());
        world.writeWarmCache(warm, Clock::system()->now());
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.insert(u"HOME"_s, home.path());
    env.insert(u"XDG_CACHE_HOME"_s, QDir(home.path()).filePath(u"cache"_s));
    env.insert(u"XDG_CONFIG_HOME"_s, QDir(home.path()).filePath(u"config"_s));
    env.insert(u"XDG_DATA_HOME"_s, QDir(home.path()).filePath(u"data"_s));
    env.insert(u"QT_LOGGING_RULES"_s, u"orvane.shell.info=true"_s);
    env.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);

    QProcess app;
    app.setProcessEnvironment(env);
    app.start(appExecutable(), GetParam().arguments);
    ASSERT_TRUE(app.waitForStarted(10000));
    QByteArray err;
    const bool shown = LoopbackServer::waitUntil(
        [&] {
            err += app.readAllStandardError();
            return err.contains("window shown") || app.state() == QProcess::NotRunning;
        },
        std::chrono::seconds(60));
    ASSERT_TRUE(shown && err.contains("window shown")) << err.constData();
    const QByteArray expected = QByteArray("window shown: \"Orvane\" 1100x800, at least 960x720, on ") + GetParam().shownTab;
    EXPECT_TRUE(err.contains(expected)) << err.constData();

    ::kill(pid_t(app.processId()), GetParam().quitSignal);
    ASSERT_TRUE(app.waitForFinished(30000));
    err += app.readAllStandardError();
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_TRUE(err.contains("finishing at quit")) << err.constData();
    EXPECT_FALSE(err.contains("qrc:/")) << "QML warnings: " << err.constData();
}

INSTANTIATE_TEST_SUITE_P(
    Launch, DesktopStart,
    ::testing::Values(DesktopCase{"OnIPOsByDefault", {}, "IPOs"},
                      DesktopCase{"OnResultsByOption", {u"-OrvaneOpenTab"_s, u"results"_s}, "Results"},
                      DesktopCase{"ShortVerifierStartsTheWindow", {u"--verify-update"_s, u"only"_s, u"two"_s}, "IPOs"},
                      DesktopCase{"QuitsOnSigint", {}, "IPOs", SIGINT}),
    [](const auto &info) { return std::string(info.param.name); });
