// The self-update end to end: two real sealed builds of this program, a list
// signed with a key the openssl tool makes here, the loopback server, and
// real processes of an update-test copy that quit by themselves
// (ORVANE_TEST_QUIT_AFTER). See support/updateworld.h.

#include "platform/userdefaults.h"
#include "support/updateworld.h"
#include "support/ziparchive.h"
#include "update/bundleseal.h"
#include "update/filetree.h"
#include "update/stagedupdate.h"
#include "update/updatekeys.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using Env = QList<std::pair<QString, QString>>;

namespace {

Env quitAfter(int seconds)
{
    return {{u"ORVANE_TEST_QUIT_AFTER"_s, QString::number(seconds)}};
}

std::string text(const QByteArray &bytes)
{
    return bytes.toStdString();
}

// Every world begins sealed and whole at build N; a test that ends must
// leave it whole at one of the two builds.
void expectWholeApp(const UpdateWorld &world, std::initializer_list<qint64> builds)
{
    const qint64 build = world.buildAtPath();
    EXPECT_TRUE(std::find(builds.begin(), builds.end(), build) != builds.end()) << "build at the path: " << build;
    const BundleSeal::Outcome seal = BundleSeal::verify(world.appPath());
    EXPECT_TRUE(seal.ok) << seal.problem.toStdString();
}

// Later checks show that a copy ran: each records its time when it ends.
void forgetLastCheck(const UpdateWorld &world)
{
    const auto settings = world.settings();
    settings->remove(UpdateKeys::lastCheck());
    settings->sync();
}

} // namespace

// 1. A check finds N+1, downloads and stages it; the quit installs it without
// starting it; the next start runs N+1.
TEST(SelfUpdateEndToEnd, CheckDownloadStageAndInstallAtQuit)
{
    UpdateWorld world;
    ASSERT_TRUE(world.isReady());
    world.publish(world.newBuildArchive());

    // The quit timer must leave the check time to download and stage.
    const UpdateWorld::Run run = world.start(quitAfter(20));
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0) << text(run.err);
    EXPECT_TRUE(run.err.contains("check ended: \"build 101 is ready\"")) << text(run.err);
    EXPECT_TRUE(world.processes().isEmpty()) << "an install at quit starts nothing";
    ASSERT_EQ(world.server().requests("GET", world.archiveURL().path()).size(), 1)
        << "the check did not reach the download before the quit timer";

    expectWholeApp(world, {world.newBuild});
    EXPECT_EQ(UpdateWorld::buildAt(world.previousPath()), world.oldBuild);
    EXPECT_FALSE(FileTree::exists(world.incomingPath()));
    EXPECT_FALSE(FileTree::exists(world.supportDirectory()));
    const auto settings = world.settings();
    EXPECT_EQ(settings->integer(UpdateKeys::launchBuild()), world.newBuild);
    EXPECT_EQ(settings->integer(UpdateKeys::unfinishedLaunches()), 0);
    EXPECT_TRUE(QFile::exists(world.root() + u"/data/applications/"_s + world.identifier() + u".desktop"_s));

    const UpdateWorld::Run next = world.start(quitAfter(2));
    EXPECT_EQ(next.exitCode, 0) << text(next.err);
    EXPECT_TRUE(next.err.contains("launch checks of build 101")) << text(next.err);
    EXPECT_EQ(world.buildAtPath(), world.newBuild);
    EXPECT_EQ(world.server().requests("GET", world.archiveURL().path()).size(), 1) << "N+1 offers itself nothing";
}

// 2. A build staged by an earlier run is installed by the launch checks of
// the next start, which relaunches; the old copy stays until the new build
// has run for ten seconds.
TEST(SelfUpdateEndToEnd, StagedBuildIsInstalledAtLaunchAndTheOldCopyKeptUntilHealthy)
{
    UpdateWorld world;
    ASSERT_TRUE(world.isReady());
    world.publish(world.newBuildArchive());

    // A run that stages N+1, then dies before its quit hook could install it.
    const qint64 pid = world.startDetached(quitAfter(600));
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(
        LoopbackServer::waitUntil([&] { return StagedUpdate::read(world.supportDirectory()).has_value(); }, 120s));
    ::kill(pid_t(pid), SIGKILL);
    ASSERT_TRUE(world.waitUntilSettled());
    EXPECT_EQ(world.buildAtPath(), world.oldBuild);
    // The relaunched copy quits by itself before it has run ten seconds.
    const UpdateWorld::Run launch = world.start(quitAfter(8));
    EXPECT_EQ(launch.exitCode, 0) << text(launch.err);
    EXPECT_TRUE(launch.err.contains("launch checks of build 100")) << text(launch.err);
    expectWholeApp(world, {world.newBuild});
    EXPECT_EQ(UpdateWorld::buildAt(world.previousPath()), world.oldBuild);
    EXPECT_TRUE(LoopbackServer::waitUntil(
        [&] { return world.settings()->integer(UpdateKeys::unfinishedLaunches()) == 1; }, 60s))
        << "the relaunched copy did not start (its launch checks count it)";
    ASSERT_TRUE(world.waitUntilSettled()) << "the relaunched copy did not quit";
    EXPECT_EQ(world.settings()->integer(UpdateKeys::unfinishedLaunches()), 0) << "the relaunched copy quit normally";
    EXPECT_TRUE(FileTree::exists(world.previousPath())) << "kept: N+1 has not run ten seconds yet";

    const UpdateWorld::Run healthy = world.start(quitAfter(12));
    EXPECT_EQ(healthy.exitCode, 0) << text(healthy.err);
    EXPECT_FALSE(FileTree::exists(world.previousPath())) << "gone once N+1 ran ten seconds";
    expectWholeApp(world, {world.newBuild});
}

// 3. N+1 never finishes starting: after three starts that end without a
// healthy run, the fourth rolls back to N, which never offers N+1 again.
TEST(SelfUpdateEndToEnd, BuildThatNeverFinishesStartingIsRolledBack)
{
    UpdateWorld world;
    ASSERT_TRUE(world.isReady());
    world.publish(world.newBuildArchive());
    ASSERT_TRUE(world.stageNewBuild());
    const UpdateWorld::Run install = world.start(quitAfter(600));
    EXPECT_EQ(install.exitCode, 0) << text(install.err);
    ASSERT_EQ(world.buildAtPath(), world.newBuild);
    // The relaunched N+1 is the first start that never finishes.
    for (qint64 count = 1; count <= 3; ++count) {
        if (count > 1) {
            ASSERT_GT(world.startDetached(quitAfter(600)), 0);
        }
        ASSERT_TRUE(LoopbackServer::waitUntil(
            [&] { return world.settings()->integer(UpdateKeys::unfinishedLaunches()) == count; }, 60s))
            << "start " << count;
        for (qint64 pid : world.processes())
            ::kill(pid_t(pid), SIGKILL);
        ASSERT_TRUE(world.waitUntilSettled());
    }
    forgetLastCheck(world);

    const UpdateWorld::Run fourth = world.start(quitAfter(600));
    EXPECT_EQ(fourth.exitCode, 0) << text(fourth.err);
    EXPECT_TRUE(fourth.err.contains("rolled back")) << text(fourth.err);
    expectWholeApp(world, {world.oldBuild});
    EXPECT_FALSE(FileTree::exists(world.previousPath()));
    EXPECT_FALSE(FileTree::exists(world.incomingPath()));
    const auto settings = world.settings();
    EXPECT_EQ(UpdateKeys::rejectedBuilds(*settings), QList<qint64>{world.newBuild});
    EXPECT_EQ(settings->integer(UpdateKeys::launchBuild()), world.newBuild) << "never cleared";

    // The relaunched N checks the list, which still offers N+1: nothing.
    EXPECT_TRUE(world.waitForCheck()) << "N's check did not end well";
    world.stopAll();
    EXPECT_FALSE(FileTree::exists(world.supportDirectory() + u"/101"_s));
    EXPECT_EQ(world.server().requests("GET", world.archiveURL().path()).size(), 0);
    expectWholeApp(world, {world.oldBuild});
}

// 4. Each attack is refused: the old build goes on starting and nothing of
// it is lost. The rows run in worlds of their own, a few side by side; each
// copy is stopped once its check has ended, which shows what it did.
namespace {

struct Attack
{
    const char *name;
    std::function<void(UpdateWorld &)> arrange;
    // The update log's "check failed:" text, or empty for a list that
    // offers nothing (the check then ends well and records its time).
    const char *failure;
    // What else must hold once the copy is stopped.
    std::function<void(UpdateWorld &)> afterwards = {};
};

void expectRefused(const QList<Attack> &cases)
{
    // Worlds run side by side, a few at a time.
    constexpr qsizetype together = 4;
    for (qsizetype first = 0; first < cases.size(); first += together) {
        std::vector<std::unique_ptr<UpdateWorld>> worlds;
        std::vector<std::unique_ptr<QProcess>> runs;
        const qsizetype end = std::min(first + together, cases.size());
        for (qsizetype i = first; i < end; ++i) {
            auto world = std::make_unique<UpdateWorld>();
            ASSERT_TRUE(world->isReady()) << cases[i].name;
            cases[i].arrange(*world);
            worlds.push_back(std::move(world));
        }
        // Started only once every world is ready: while this thread zips an
        // archive, no server of the batch answers.
        for (const auto &world : worlds)
            runs.push_back(world->launch(quitAfter(600)));
        for (qsizetype i = first; i < end; ++i) {
            const Attack &c = cases[i];
            SCOPED_TRACE(c.name);
            UpdateWorld &world = *worlds[size_t(i - first)];
            // Once its check has ended, the copy has shown what it does
            // with the attack; it is stopped there.
            QProcess &process = *runs[size_t(i - first)];
            const QByteArray ended = UpdateWorld::waitForLog(process, {"check ended", "check failed"});
            process.kill();
            const UpdateWorld::Run run = UpdateWorld::finish(process);
            world.stopAll();
            ASSERT_FALSE(ended.isEmpty()) << "the check did not end: " << text(run.err);
            const QByteArray failure(c.failure);
            if (failure.isEmpty()) {
                EXPECT_TRUE(run.err.contains("check ended: \"nothing new\"")) << text(run.err);
                EXPECT_GT(world.settings()->real(UpdateKeys::lastCheck()), 0);
            } else {
                EXPECT_TRUE(run.err.contains(QByteArray("check failed: \"" + failure + "\""))) << text(run.err);
            }
            expectWholeApp(world, {world.oldBuild});
            EXPECT_FALSE(FileTree::exists(world.previousPath()));
            EXPECT_FALSE(FileTree::exists(world.supportDirectory() + u"/101"_s));
            EXPECT_FALSE(StagedUpdate::read(world.supportDirectory()).has_value());
            EXPECT_EQ(world.settings()->integer(UpdateKeys::launchBuild()), 0);
            if (c.afterwards)
                c.afterwards(world);
        }
    }
    EXPECT_FALSE(QFile::exists(u"/tmp/orvane-e2e-escaped"_s));
}

// A copy of N+1 changed by `keys` (and `afterSeal`), zipped with `extra`.
QByteArray variant(UpdateWorld &w, qint64 build, const QList<std::pair<QString, QString>> &keys,
                   const std::function<void(const QString &)> &afterSeal = {},
                   const std::function<void(ZipArchive &)> &extra = {})
{
    const QString bundle = w.root() + u"/publish/Orvane.app"_s;
    w.makeBuild(bundle, build, keys);
    if (afterSeal)
        afterSeal(bundle);
    const QByteArray zip = w.zipOf(bundle, extra);
    FileTree::remove(bundle);
    return zip;
}

} // namespace

TEST(SelfUpdateEndToEnd, AttacksOnTheListAreRefusedAndTheOldBuildStillStarts)
{
    expectRefused({
        {"list signed by another key",
         [](UpdateWorld &w) {
             const auto other = OpenSslKey::generate();
             const QByteArray list =
                 "{\"schema\":1,\"mac\":{\"build\":101,\"version\":\"x\",\"url\":\"Orvane-101.zip\",\"sha256\":\""
                 + QByteArray(64, 'a') + "\",\"size\":1}}";
             w.publish(w.newBuildArchive(), {}, other->sign(list).toBase64(), list);
         },
         "The update list failed its signature check."},
        {"unsigned list",
         [](UpdateWorld &w) {
             w.server().on("GET", w.listURL().path()).reply(LoopbackServer::Reply::json("{\"schema\":1}"));
             w.server().on("GET", w.listURL().path() + u".sig"_s).reply(LoopbackServer::Reply::text(404, "no"));
         },
         "The update could not be downloaded (signature: HTTP 404)."},
        {"truncated signature",
         [](UpdateWorld &w) {
             const QByteArray list = "{\"schema\":1}";
             const QByteArray der = w.key().sign(list);
             w.publish(w.newBuildArchive(), {}, der.left(der.size() - 4).toBase64(), list);
         },
         "The update list failed its signature check."},
        {"older build",
         [](UpdateWorld &w) {
             w.publish(w.newBuildArchive(), {{u"build"_s, 99}});
         },
         ""},
        {"build below the highest listed before",
         [](UpdateWorld &w) {
             auto settings = w.settings();
             settings->setInteger(UpdateKeys::highestListedBuild(), 102);
             settings->sync();
             w.publish(w.newBuildArchive());
         },
         ""},
        {"a rejected build",
         [](UpdateWorld &w) {
             auto settings = w.settings();
             settings->setIntegerList(UpdateKeys::rejectedBuilds(), {101});
             settings->sync();
             w.publish(w.newBuildArchive());
         },
         ""},
        {"minOS above this system",
         [](UpdateWorld &w) {
             w.publish(w.newBuildArchive(), {{u"minOS"_s, u"999.0"_s}});
         },
         ""},
        {"oversize list",
         [](UpdateWorld &w) {
             QByteArray list = "{\"schema\":1}";
             list.insert(1, QByteArray(262145 - list.size(), ' '));
             w.publish(w.newBuildArchive(), {}, std::nullopt, list);
         },
         "The update list could not be read (update list too large)."},
        {"an http address to another host",
         [](UpdateWorld &w) {
             w.publish(w.newBuildArchive(), {{u"url"_s, u"http://downloads.example.com/Orvane-101.zip"_s}});
         },
         "The update list could not be read (download address)."},
    });
}

TEST(SelfUpdateEndToEnd, AttacksInTheArchiveAreRefusedAndTheOldBuildStillStarts)
{
    expectRefused({
        {"tampered zip",
         [](UpdateWorld &w) {
             QByteArray zip = w.newBuildArchive();
             QJsonObject entry{
                 {u"sha256"_s, QString::fromLatin1(QCryptographicHash::hash(zip, QCryptographicHash::Sha256).toHex())}};
             zip[zip.size() / 2] = char(zip[zip.size() / 2] ^ 0x20);
             w.publish(zip, entry);
         },
         "The downloaded update failed a check (checksum)."},
        {"archive past its size",
         [](UpdateWorld &w) {
             const QByteArray zip = w.newBuildArchive();
             w.publish(zip, {{u"size"_s, zip.size() - 1000}});
         },
         "The downloaded update failed a check (size)."},
        {"an archive with ..",
         [](UpdateWorld &w) {
             w.publish(variant(w, 101, {}, {}, [](ZipArchive &z) { z.addFile(u"Orvane.app/../../escaped"_s, "x"); }));
         },
         "The downloaded update failed a check (unpack)."},
        {"an absolute path",
         [](UpdateWorld &w) {
             w.publish(variant(w, 101, {}, {}, [](ZipArchive &z) { z.addFile(u"/tmp/orvane-e2e-escaped"_s, "x"); }));
         },
         "The downloaded update failed a check (unpack)."},
        {"an escaping symlink",
         [](UpdateWorld &w) {
             w.publish(variant(w, 101, {}, {},
                               [](ZipArchive &z) { z.addSymlink(u"Orvane.app/Contents/up"_s, u"../../../.."_s); }));
         },
         "The downloaded update failed a check (unpack)."},
        {"two apps",
         [](UpdateWorld &w) {
             w.publish(variant(w, 101, {}, {},
                               [](ZipArchive &z) { z.addFile(u"Second.app/Contents/Info.plist"_s, "<plist/>"); }));
         },
         "The downloaded update failed a check (contents)."},
        {"no app",
         [](UpdateWorld &w) {
             ZipArchive zip;
             zip.addFile(u"README.txt"_s, "nothing to install");
             w.publish(zip.bytes());
         },
         "The downloaded update failed a check (contents)."},
        {"another bundle identifier",
         [](UpdateWorld &w) {
             w.publish(variant(w, 101, {{u"CFBundleIdentifier"_s, u"com.example.other.updatetest"_s}}));
         },
         "The downloaded update failed a check (a different app)."},
        {"a wrong build number", [](UpdateWorld &w) { w.publish(variant(w, 102, {})); },
         "The downloaded update failed a check (build number)."},
        {"an executable named ../x",
         [](UpdateWorld &w) {
             w.publish(variant(w, 101, {{u"CFBundleExecutable"_s, u"../x"_s}}));
         },
         "The downloaded update failed a check (no program inside)."},
        {"a broken seal",
         [](UpdateWorld &w) {
             w.publish(variant(w, 101, {}, [](const QString &bundle) {
                 QFile plist(bundle + u"/Contents/Info.plist"_s);
                 plist.open(QIODevice::Append);
                 plist.write("\n");
             }));
         },
         "The downloaded update failed a check (code seal)."},
        {"a zip bomb: 64 MiB of zeros in 64 KiB",
         [](UpdateWorld &w) {
             ZipArchive zip;
             zip.addFile(u"Orvane.app/Contents/Info.plist"_s, "<plist/>");
             zip.addFile(u"Orvane.app/Contents/zeros"_s, QByteArray(64 << 20, '\0'));
             w.publish(zip.bytes());
         },
         "The downloaded update failed a check (unpack).",
         [](UpdateWorld &w) {
             EXPECT_FALSE(FileTree::exists(w.supportDirectory() + u"/101"_s)) << "nothing of the bomb stays";
         }},
        {"the update folder a link to the user's files",
         [](UpdateWorld &w) {
             const QString elsewhere = w.root() + u"/elsewhere"_s;
             QDir().mkpath(elsewhere + u"/100"_s);
             QFile unrelated(elsewhere + u"/unrelated.txt"_s);
             unrelated.open(QIODevice::WriteOnly);
             unrelated.write("the user's");
             QDir().mkpath(QFileInfo(w.supportDirectory()).path());
             QFile::link(elsewhere, w.supportDirectory());
             w.publish(w.newBuildArchive());
         },
         "The update could not be downloaded (no place to save it).",
         [](UpdateWorld &w) {
             EXPECT_TRUE(QFile::exists(w.root() + u"/elsewhere/unrelated.txt"_s));
             EXPECT_TRUE(FileTree::isRealDirectory(w.root() + u"/elsewhere/100"_s));
             EXPECT_FALSE(FileTree::exists(w.root() + u"/elsewhere/101"_s));
             EXPECT_TRUE(w.server().requests("GET", w.archiveURL().path()).isEmpty());
         }},
        {"a redirect to a refused address",
         [](UpdateWorld &w) {
             const QByteArray zip = w.newBuildArchive();
             w.publish(zip, {{u"url"_s, u"moved.zip"_s}});
             w.server()
                 .on("GET", u"/orvane/moved.zip"_s)
                 .reply(LoopbackServer::Reply::redirect(302, "http://downloads.example.com/Orvane-101.zip"));
         },
         "The update could not be downloaded (The server redirected to an address that is not allowed.)."},
    });
}

// 5. A kill -9 at each step of an installation at start. With the atomic
// exchange an app stands at the path after every step and starts (the old
// build or the new). With the two moves forced, a kill between them leaves
// no app at the path but the old build whole as the previous copy: moving
// ".Orvane (previous).app" back to "Orvane.app" brings it back, and its next
// start installs the staged build again. The install record is written
// before the swap, so a kill after it leaves the record of the new build
// (and the old one as its fallback); the next start removes the incoming
// copy and the staged build that are left.
TEST(SelfUpdateEndToEnd, KillDuringAnInstallLeavesAnAppThatStarts)
{
    struct Case
    {
        const char *step;
        bool twoMoves;
        qint64 buildAfterKill;    // -1: nothing at the path
        qint64 recordAfterKill;   // "update.launchBuild"
        qint64 previousAfterKill; // -1: no previous copy
    };
    const QList<Case> cases{
        {"copied", false, 100, 0, -1},    {"swapped", false, 101, 101, -1}, {"placed", false, 101, 101, 100},
        {"setAside", true, -1, 101, 100}, {"placed", true, 101, 101, 100},
    };
    // The rows run side by side: each in its own world.
    std::vector<std::unique_ptr<UpdateWorld>> worlds;
    std::vector<std::unique_ptr<QProcess>> runs;
    for (const Case &c : cases) {
        auto world = std::make_unique<UpdateWorld>();
        ASSERT_TRUE(world->isReady());
        world->publish(world->newBuildArchive());
        ASSERT_TRUE(world->stageNewBuild());
        Env env{{u"ORVANE_TEST_KILL_AT"_s, QString::fromLatin1(c.step)}};
        if (c.twoMoves)
            env.append({u"ORVANE_TEST_NO_EXCHANGE"_s, u"1"_s});
        runs.push_back(world->launch(env));
        worlds.push_back(std::move(world));
    }
    for (size_t i = 0; i < worlds.size(); ++i) {
        const Case &c = cases[qsizetype(i)];
        SCOPED_TRACE(std::string(c.step) + (c.twoMoves ? " (two moves)" : " (exchange)"));
        UpdateWorld &world = *worlds[i];
        const UpdateWorld::Run killed = UpdateWorld::finish(*runs[i]);
        EXPECT_TRUE(killed.crashed) << "not killed at " << c.step << ": " << text(killed.err);
        EXPECT_TRUE(world.processes().isEmpty());
        EXPECT_EQ(world.settings()->integer(UpdateKeys::launchBuild()), c.recordAfterKill);
        EXPECT_EQ(UpdateWorld::buildAt(world.previousPath()), c.previousAfterKill);
        if (c.buildAfterKill < 0) {
            EXPECT_FALSE(FileTree::exists(world.appPath()));
            EXPECT_EQ(UpdateWorld::buildAt(world.previousPath()), world.oldBuild);
            EXPECT_TRUE(BundleSeal::verify(world.previousPath()).ok) << "the old build is whole";
            // What the user does: put the previous copy back.
            EXPECT_TRUE(QDir().rename(world.previousPath(), world.appPath()));
        } else {
            expectWholeApp(world, {c.buildAfterKill});
        }
        forgetLastCheck(world);
    }
    for (size_t i = 0; i < worlds.size(); ++i)
        runs[i] = worlds[i]->launch(quitAfter(600));
    for (size_t i = 0; i < worlds.size(); ++i) {
        const Case &c = cases[qsizetype(i)];
        SCOPED_TRACE(std::string(c.step) + (c.twoMoves ? " (two moves)" : " (exchange)"));
        UpdateWorld &world = *worlds[i];
        // The copy that starts (or the one it relaunches) ends a check.
        EXPECT_TRUE(world.waitForCheck()) << "no copy ran its check after the kill";
        world.stopAll();
        UpdateWorld::finish(*runs[i]);
        expectWholeApp(world, {world.oldBuild, world.newBuild});
        EXPECT_EQ(world.buildAtPath(), world.newBuild) << "the staged build is in place after the next start";
        EXPECT_FALSE(FileTree::exists(world.incomingPath())) << "an incoming copy left behind";
        EXPECT_FALSE(FileTree::exists(world.supportDirectory() + u"/101"_s)) << "a staged build left behind";
        EXPECT_FALSE(StagedUpdate::read(world.supportDirectory()).has_value());
    }
}

// 6. A staged build that fails its checks, at a start or at the quit that
// would install it (a file swapped, the plist changed, a link at the app or
// at Contents), is removed: the next check downloads the build afresh, and
// the quit after it installs that one. Nothing a link leads to is touched.
TEST(SelfUpdateEndToEnd, StagedBuildThatFailsItsChecksIsRemovedAndDownloadedAfresh)
{
    struct Case
    {
        const char *name;
        bool atQuit; // staged by the running copy, damaged before it quits
        std::function<void(UpdateWorld &, const QString &app)> damage;
        // What a link now stands for, moved to <root>/elsewhere.
        const char *linked = nullptr;
    };
    const auto linkInPlaceOf = [](UpdateWorld &w, const QString &path) {
        const QString elsewhere = w.root() + u"/elsewhere"_s;
        QDir().mkpath(elsewhere);
        QDir().rename(path, elsewhere + u"/"_s + QFileInfo(path).fileName());
        QFile::link(elsewhere + u"/"_s + QFileInfo(path).fileName(), path);
    };
    const QList<Case> cases{
        {"a file swapped, at start", false,
         [](UpdateWorld &, const QString &app) {
             const QString program = app + u"/Contents/MacOS/Orvane"_s;
             QFile::remove(program);
             QFile::copy(u"/bin/true"_s, program);
         }},
        {"the plist changed, at start", false,
         [](UpdateWorld &, const QString &app) {
             QFile plist(app + u"/Contents/Info.plist"_s);
             plist.open(QIODevice::Append);
             plist.write("\n");
         }},
        {"a link at the app, at start", false,
         [linkInPlaceOf](UpdateWorld &w, const QString &app) { linkInPlaceOf(w, app); }, "Orvane.app"},
        {"a link at Contents, at start", false,
         [linkInPlaceOf](UpdateWorld &w, const QString &app) { linkInPlaceOf(w, app + u"/Contents"_s); }, "Contents"},
        {"the plist changed, at quit", true,
         [](UpdateWorld &, const QString &app) {
             QFile plist(app + u"/Contents/Info.plist"_s);
             plist.open(QIODevice::Append);
             plist.write("\n");
         }},
    };
    // A copy that runs until its check has ended, then quits normally
    // (SIGTERM), which installs a ready build.
    const auto runUntilChecked = [](UpdateWorld &world, QProcess &process,
                                    const std::function<void()> &beforeQuit = {}) {
        const QByteArray ended = UpdateWorld::waitForLog(process, {"check ended", "check failed"});
        if (beforeQuit)
            beforeQuit();
        process.terminate();
        const UpdateWorld::Run run = UpdateWorld::finish(process);
        EXPECT_FALSE(ended.isEmpty()) << "the check did not end: " << text(run.err);
        EXPECT_EQ(run.exitCode, 0) << text(run.err);
        world.waitUntilSettled();
        return run;
    };

    std::vector<std::unique_ptr<UpdateWorld>> worlds;
    std::vector<std::unique_ptr<QProcess>> runs;
    for (const Case &c : cases) {
        auto world = std::make_unique<UpdateWorld>();
        ASSERT_TRUE(world->isReady());
        world->publish(world->newBuildArchive());
        if (!c.atQuit) {
            ASSERT_TRUE(world->stageNewBuild());
            c.damage(*world, world->supportDirectory() + u"/101/app/Orvane.app"_s);
        }
        worlds.push_back(std::move(world));
    }
    // Started only once every world is ready: while this thread zips an
    // archive, no server answers.
    for (const auto &world : worlds)
        runs.push_back(world->launch(quitAfter(600)));
    for (size_t i = 0; i < worlds.size(); ++i) {
        const Case &c = cases[qsizetype(i)];
        SCOPED_TRACE(c.name);
        UpdateWorld &world = *worlds[i];
        const QString staged = world.supportDirectory() + u"/101/app/Orvane.app"_s;
        if (c.atQuit) {
            // The first copy downloads and stages N+1; it is damaged before
            // the quit that would install it.
            const UpdateWorld::Run first = runUntilChecked(world, *runs[i], [&] { c.damage(world, staged); });
            EXPECT_TRUE(first.err.contains("check ended: \"build 101 is ready\"")) << text(first.err);
            EXPECT_EQ(world.buildAtPath(), world.oldBuild);
            EXPECT_FALSE(StagedUpdate::read(world.supportDirectory()).has_value()) << "the damaged build stayed";
            forgetLastCheck(world);
            runs[i] = world.launch(quitAfter(600));
        }
        const UpdateWorld::Run run = runUntilChecked(world, *runs[i]);
        EXPECT_TRUE(run.err.contains("check ended: \"build 101 is ready\"")) << text(run.err);
        EXPECT_EQ(world.server().requests("GET", world.archiveURL().path()).size(), c.atQuit ? 2 : 1)
            << "the build was not downloaded afresh";
        expectWholeApp(world, {world.newBuild});
        EXPECT_FALSE(FileTree::exists(world.supportDirectory()));
        if (c.linked) {
            EXPECT_TRUE(FileTree::isRealDirectory(world.root() + u"/elsewhere/"_s + QString::fromUtf8(c.linked)))
                << "removed through a link";
        }
    }
}
