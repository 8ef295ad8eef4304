// The installer over a sandbox: the swap and its fallback, the rollback of a
// build that fails to start, the launch checks, the healthy mark, and what
// is started and registered afterwards.

#include "platform/userdefaults.h"
#include "support/updatesandbox.h"
#include "update/bundleseal.h"
#include "update/filetree.h"
#include "update/updateerror.h"
#include "update/updateinstaller.h"
#include "update/updatekeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The install's error as "kind(detail)", or "ok".
std::string installOutcome(const StagedUpdate &staged, const UpdateEnvironment &environment)
{
    // Only UpdateError is turned into text. Any other exception leaves the function and fails the
    // test by itself.
    try {
        UpdateInstaller::install(staged, environment);
        return "ok";
    } catch (const UpdateError &e) {
        // Kinds no test here expects are folded into "other", which still makes a comparison fail
        // with the detail visible.
        const char *kind = e.kind() == UpdateError::Kind::install  ? "install"
                           : e.kind() == UpdateError::Kind::verify ? "verify"
                                                                   : "other";
        return std::string(kind) + "(" + e.detail().toStdString() + ")";
    }
}

// A rename that fails when it is the n-th call (1-based), else renames.
std::function<bool(const QString &, const QString &)> failingRename(int failOn, int &calls)
{
    // Built with empty arguments just to borrow the real rename from it.
    const auto real = UpdateEnvironment::withSystemCalls({}, {}, {}, {}).rename;
    // Exactly one call fails. With failOn 2, call 1 renames, call 2 returns false and call 3
    // renames again, so code that undoes its first move can succeed. The counter is held by
    // reference: it must outlive the function, and must be 0 when a new run starts.
    return [real, failOn, &calls](const QString &from, const QString &to) {
        return ++calls == failOn ? false : real(from, to);
    };
}

// Every path below a folder that a test put outside the update folders
// (empty when there is none): installing must never change it.
QStringList treeOf(const QString &folder)
{
    // A missing folder gives an empty list, so tests that put nothing there compare empty with
    // empty.
    QStringList paths;
    for (const FileTree::Entry &entry : FileTree::list(folder).value_or(QList<FileTree::Entry>{}))
        paths.append(entry.path);
    return paths;
}

// Moves a part of a staged bundle to <root>/elsewhere and leaves a link to
// it in its place.
void replaceWithLink(UpdateSandbox &sandbox, const QString &path)
{
    // The part is moved, not copied, so its content stays whole and the link is the only thing
    // wrong with the bundle.
    const QString elsewhere = sandbox.root() + u"/elsewhere/"_s + QFileInfo(path).fileName();
    // The parent has to exist before the rename, which does not create folders.
    QDir().mkpath(sandbox.root() + u"/elsewhere"_s);
    QDir().rename(path, elsewhere);
    // The first argument is what the link points to, the second is the link that is made. The path
    // is free by now because the rename took the old entry away.
    QFile::link(elsewhere, path);
}

// Hidden entries are included because the previous build's name starts with a dot, and System also
// lists broken links. Sorting by name allows a comparison with a fixed list.
QStringList siblings(const UpdateSandbox &sandbox)
{
    return QDir(sandbox.root() + u"/Applications"_s)
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Runs the install by both routes and expects the same end state; only the middle step differs.
// The sandbox starts with build 5 at the path and build 6 is staged.
TEST(UpdateInstaller, InstallPutsTheNewBuildInPlaceAndKeepsTheOld)
{
    struct Case
    {
        const char *name;
        bool exchangeWorks;
        QList<InstallStep> steps;
    };
    const QList<Case> cases{
        {"atomic exchange", true, {InstallStep::copied, InstallStep::swapped, InstallStep::placed}},
        {"two moves where the exchange fails",
         false,
         {InstallStep::copied, InstallStep::setAside, InstallStep::placed}},
    };
    // The record is written before the swap: a process ended after any
    // later step leaves the next start knowing which build it put in place.
    const QList<qint64> recordAtEachStep{0, 6, 6};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UpdateSandbox sandbox;
        // Reports failure without touching either path, which sends the install to its two
        // renames.
        if (!c.exchangeWorks)
            sandbox.exchange = [](const QString &, const QString &) { return false; };
        const StagedUpdate staged = sandbox.stage(6);
        // Planted so that the 0 expected below proves the install resets the count, rather than
        // finding it unset.
        sandbox.defaults().setInteger(UpdateKeys::unfinishedLaunches(), 2);
        UpdateEnvironment environment = sandbox.environment();
        QList<qint64> recorded;
        // The capture copies the sandbox's own callback before the assignment replaces it. Calling
        // it first keeps sandbox.reached() filled, while the second line samples the record at the
        // moment of each step.
        environment.reached = [&recorded, &sandbox, inner = environment.reached](InstallStep step) {
            inner(step);
            recorded.append(sandbox.defaults().integer(UpdateKeys::launchBuild()));
        };

        EXPECT_EQ(installOutcome(staged, environment), "ok");
        EXPECT_EQ(recorded, recordAtEachStep);
        EXPECT_EQ(UpdateSandbox::buildAt(sandbox.bundlePath()), 6);
        // The old build is kept under the hidden name, ready for a rollback.
        EXPECT_EQ(UpdateSandbox::buildAt(UpdateInstaller::previousPath(environment)), 5);
        EXPECT_TRUE(BundleSeal::verify(sandbox.bundlePath()).ok);
        // The exact list also shows that no incoming copy is left beside the app.
        EXPECT_EQ(siblings(sandbox), (QStringList{u".Orvane (previous).app"_s, u"Orvane.app"_s}));
        EXPECT_EQ(sandbox.reached(), c.steps);
        EXPECT_EQ(sandbox.defaults().integer(UpdateKeys::launchBuild()), 6);
        EXPECT_EQ(sandbox.defaults().integer(UpdateKeys::unfinishedLaunches()), 0);
        // The staged build is used up, so the next start does not find it again.
        EXPECT_FALSE(FileTree::exists(environment.supportDirectory));
        EXPECT_TRUE(sandbox.started().isEmpty()) << "installing starts nothing";
        EXPECT_TRUE(QFile::exists(sandbox.applicationsFolder() + u"/com.example.orvane.desktop"_s));
    }
}

// Every failure leaves a whole app at the path, no incoming copy and the
// record as it was. A staged build that fails a check is removed (never
// anything a link in it leads to); one that fails to be put in place stays.
TEST(UpdateInstaller, FailedInstallsChangeNothingThatMatters)
{
    // A row's arrange both changes the sandbox and returns the staged record, so it can tamper
    // with the files, the system calls or the record itself. stagedStays is set only where putting
    // the build in place failed, not where the build itself was refused.
    struct Case
    {
        const char *name;
        std::function<StagedUpdate(UpdateSandbox &)> arrange;
        std::string want;
        qint64 buildAtPath;
        bool stagedStays = false;
    };
    // Shared by the rows that use failingRename, whose functions hold it by reference, so it is
    // declared before them and lives as long as the test.
    int renames = 0;
    const QList<Case> cases{
        {"staged bundle's seal broken",
         [](UpdateSandbox &s) {
             const StagedUpdate staged = s.stage(6);
             QFile file(staged.appPath + u"/Contents/MacOS/Orvane"_s);
             file.open(QIODevice::Append);
             file.write("# changed after staging\n");
             return staged;
         },
         "verify(code seal)", 5},
        {"a file of the staged bundle swapped for another",
         [](UpdateSandbox &s) {
             const StagedUpdate staged = s.stage(6);
             // The program is replaced by another file of the same bundle, so every expected path
             // still exists and only the content is wrong.
             const QString program = staged.appPath + u"/Contents/MacOS/Orvane"_s;
             QFile::remove(program);
             QFile::copy(staged.appPath + u"/Contents/Info.plist"_s, program);
             // Gives the copy an execute bit, so that it does not differ from a real program
             // merely by lacking one.
             QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
             return staged;
         },
         "verify(code seal)", 5},
        {"the staged plist changed",
         [](UpdateSandbox &s) {
             // An extra line break after the plist changes no key, only the bytes, and that alone
             // must break the seal.
             const StagedUpdate staged = s.stage(6);
             QFile plist(staged.appPath + u"/Contents/Info.plist"_s);
             plist.open(QIODevice::Append);
             plist.write("\n");
             return staged;
         },
         "verify(code seal)", 5},
        {"the staged app a link to a whole build elsewhere",
         [](UpdateSandbox &s) {
             const StagedUpdate staged = s.stage(6);
             replaceWithLink(s, staged.appPath);
             return staged;
         },
         "verify(code seal)", 5},
        {"the staged Contents a link",
         [](UpdateSandbox &s) {
             const StagedUpdate staged = s.stage(6);
             replaceWithLink(s, staged.appPath + u"/Contents"_s);
             return staged;
         },
         "verify(code seal)", 5},
        {"staged bundle of another app",
         [](UpdateSandbox &s) {
             // The outcome names the app and not the seal: this bundle is whole, and it is refused
             // for its identifier alone.
             TestBundleContents other;
             other.identifier = u"com.example.other"_s;
             return s.stage(6, other);
         },
         "verify(a different app)", 5},
        {"staged bundle of another build",
         [](UpdateSandbox &s) {
             // The bundle is staged as 7 and then relabelled 6. It has to be sealed again after
             // the change, or the seal check would refuse it before the build numbers are
             // compared.
             const StagedUpdate staged = s.stage(7);
             TestBundle::setKeys(staged.appPath, {{u"CFBundleVersion"_s, u"6"_s}});
             BundleSeal::seal(staged.appPath);
             return staged;
         },
         "verify(build number)", 5},
        {"staged record naming a bundle outside the support folder",
         [](UpdateSandbox &s) {
             // Only the returned record is changed, and the copy it names is whole, so the place
             // is all that is wrong. The copy must survive, although a refused build is normally
             // removed.
             StagedUpdate staged = s.stage(6);
             const QString elsewhere = s.root() + u"/elsewhere/Orvane.app"_s;
             QDir().mkpath(s.root() + u"/elsewhere"_s);
             FileTree::copy(staged.appPath, elsewhere);
             staged.appPath = elsewhere;
             return staged;
         },
         "verify(contents)", 5},
        {"the old build cannot be set aside",
         [&renames](UpdateSandbox &s) {
             // Without the exchange the install needs two renames: the first sets the old build
             // aside, the second puts the new one in place. Failing the first leaves nothing to
             // undo.
             s.exchange = [](const QString &, const QString &) { return false; };
             s.rename = failingRename(1, renames);
             return s.stage(6);
         },
         "install(could not set the old version aside)", 5, true},
        {"the new build cannot be put in place",
         [&renames](UpdateSandbox &s) {
             // Here the old build has already left the path when the second rename fails. Later
             // renames work again, so build 5 can be moved back, as the row expects.
             s.exchange = [](const QString &, const QString &) { return false; };
             s.rename = failingRename(2, renames);
             return s.stage(6);
         },
         "install(could not put the new version in place)", 5, true},
        {"the new build cannot be copied beside the app",
         [](UpdateSandbox &s) {
             // The copy comes before either way of swapping, so when it fails the app at the path
             // has not been touched.
             s.copy = [](const QString &, const QString &) { return false; };
             return s.stage(6);
         },
         "install(Linux did not allow writing beside the app; move Orvane to the Applications folder)", 5, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier row leaves its calls counted, and the n-th call would then be reached too
        // early or never.
        renames = 0;
        UpdateSandbox sandbox;
        const StagedUpdate staged = c.arrange(sandbox);
        // Taken after arrange, which sets the sandbox's system calls for the row.
        const UpdateEnvironment environment = sandbox.environment();
        // Also taken after arrange, so it lists what the row itself put there; the install must
        // leave exactly that.
        const QStringList elsewhere = treeOf(sandbox.root() + u"/elsewhere"_s);
        EXPECT_EQ(installOutcome(staged, environment), c.want);
        EXPECT_EQ(UpdateSandbox::buildAt(sandbox.bundlePath()), c.buildAtPath);
        EXPECT_TRUE(BundleSeal::verify(sandbox.bundlePath()).ok);
        EXPECT_FALSE(FileTree::exists(UpdateInstaller::incomingPath(environment)));
        // Nothing set the record in this sandbox, so an untouched record reads as 0.
        EXPECT_EQ(sandbox.defaults().integer(UpdateKeys::launchBuild()), 0);
        EXPECT_EQ(StagedUpdate::read(environment.supportDirectory).has_value(), c.stagedStays);
        EXPECT_EQ(FileTree::exists(environment.supportDirectory), c.stagedStays);
        EXPECT_EQ(treeOf(sandbox.root() + u"/elsewhere"_s), elsewhere) << "changed through a link";
    }
}

TEST(UpdateInstaller, InstallOutsideAnAppFolderFails)
{
    UpdateSandbox sandbox;
    // A whole, newer build is staged, so the refusal below comes from where the program runs and
    // not from the build.
    const StagedUpdate staged = sandbox.stage(6);
    UpdateEnvironment environment = sandbox.environment();
    environment.bundle = BundleInfo::compiledIn(); // a program run from the build tree
    EXPECT_EQ(installOutcome(staged, environment), "install(not running as an app)");
}

// The folder's permissions are checked with a message of their own, which names the folder instead
// of reporting a failed copy.
TEST(UpdateInstaller, InstallIntoAFolderTheUserCannotWriteFails)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write to any folder, so no folder can be made unwritable here";
    UpdateSandbox sandbox;
    const StagedUpdate staged = sandbox.stage(6);
    const UpdateEnvironment environment = sandbox.environment();
    const QString folder = sandbox.root() + u"/Applications"_s;
    // Listing and entering the folder still work; only creating, renaming or removing entries in
    // it is denied.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    const std::string outcome = installOutcome(staged, environment);
    // Restored before the expectations, and so before the sandbox cleans up, which needs to delete
    // what is in the folder. The outcome is kept in a variable for that reason.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // rfind with position 0 tests for a prefix. The rest of the message names a folder that
    // differs from run to run.
    EXPECT_EQ(outcome.rfind("install(your account cannot change the folder ", 0), 0u) << outcome;
    EXPECT_EQ(UpdateSandbox::buildAt(sandbox.bundlePath()), 5);
}

// A start of the build last installed counts; the fourth start after three
// unfinished ones puts the previous build back.
TEST(UpdateInstaller, LaunchChecksCountStartsAndRollBack)
{
    // The fields before "Expected" are the state found at a start, the others what launchChecks
    // must leave. quits is its return value: true tells the caller to end because another build
    // has been started.
    struct Case
    {
        const char *name;
        qint64 launchBuild;
        qint64 unfinished;
        bool previousExists;
        QList<qint64> rejectedBefore;
        // Expected:
        bool quits;
        qint64 unfinishedAfter;
        qint64 buildAtPath;
        bool previousAfter;
        QList<qint64> rejectedAfter;
    };
    // The sandbox runs build 5, so launchBuild 5 means the installed build is starting. With 2
    // unfinished starts the count goes to 3 and the app runs; with 3 the previous build 4 returns,
    // the count goes to 0 and 5 is rejected. Adding 5 to {9, 2, 5} gives {2, 5, 9}. Without a
    // previous build the count simply goes on to 4. With launchBuild 9 the count is left alone.
    const QList<Case> cases{
        {"first start of the installed build", 5, 0, true, {}, false, 1, 5, true, {}},
        {"third start", 5, 2, true, {}, false, 3, 5, true, {}},
        {"fourth start rolls back", 5, 3, true, {}, true, 0, 4, false, {5}},
        {"rolled back builds stay sorted without repeats", 5, 7, true, {9, 2, 5}, true, 0, 4, false, {2, 5, 9}},
        {"no previous build to go back to", 5, 3, false, {}, false, 4, 5, false, {}},
        {"another build runs: the leftover previous build goes", 9, 3, true, {}, false, 3, 5, false, {}},
        {"nothing ever installed", 0, 0, false, {}, false, 0, 5, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UpdateSandbox sandbox;
        UserDefaults &defaults = sandbox.defaults();
        // For 0 the key stays unset, as it is on a machine where nothing was ever installed.
        if (c.launchBuild)
            defaults.setInteger(UpdateKeys::launchBuild(), c.launchBuild);
        defaults.setInteger(UpdateKeys::unfinishedLaunches(), c.unfinished);
        if (!c.rejectedBefore.isEmpty())
            defaults.setIntegerList(UpdateKeys::rejectedBuilds(), c.rejectedBefore);
        const UpdateEnvironment environment = sandbox.environment();
        if (c.previousExists) {
            // Build 4 differs from the running 5, so the build found at the path tells whether the
            // rollback took place. The environment is needed first, as it determines the path.
            TestBundleContents old;
            old.build = u"4"_s;
            TestBundle::make(UpdateInstaller::previousPath(environment), old);
        }

        EXPECT_EQ(UpdateInstaller::launchChecks(environment), c.quits);
        EXPECT_EQ(defaults.integer(UpdateKeys::unfinishedLaunches()), c.unfinishedAfter);
        EXPECT_EQ(UpdateSandbox::buildAt(sandbox.bundlePath()), c.buildAtPath);
        EXPECT_EQ(FileTree::exists(UpdateInstaller::previousPath(environment)), c.previousAfter);
        EXPECT_FALSE(FileTree::exists(UpdateInstaller::incomingPath(environment)));
        EXPECT_EQ(UpdateKeys::rejectedBuilds(defaults), c.rejectedAfter);
        // A rollback has to start the build it put back, since the caller quits; a normal start
        // must not start a second copy.
        EXPECT_EQ(sandbox.started().size(), c.quits ? 1 : 0);
        EXPECT_EQ(defaults.integer(UpdateKeys::launchBuild()), c.launchBuild) << "never cleared";
    }
}

// A rollback takes two renames, and either may fail. In both cases build 5 must be back at its
// path and build 4 still kept. The start is counted, 3 becoming 4, but the count is not reset and
// 5 is not rejected, so a later start can try again.
TEST(UpdateInstaller, AbandonedRollbackLeavesTheAppInPlace)
{
    for (const int failOn : {1, 2}) {
        SCOPED_TRACE(failOn == 1 ? "moving the failing build away fails" : "moving the previous build back fails");
        UpdateSandbox sandbox;
        int renames = 0;
        sandbox.rename = failingRename(failOn, renames);
        sandbox.defaults().setInteger(UpdateKeys::launchBuild(), 5);
        sandbox.defaults().setInteger(UpdateKeys::unfinishedLaunches(), 3);
        const UpdateEnvironment environment = sandbox.environment();
        TestBundleContents old;
        old.build = u"4"_s;
        TestBundle::make(UpdateInstaller::previousPath(environment), old);

        // False lets the running app carry on: nothing was put back, so there is nothing to quit
        // for.
        EXPECT_FALSE(UpdateInstaller::launchChecks(environment));
        EXPECT_EQ(UpdateSandbox::buildAt(sandbox.bundlePath()), 5);
        EXPECT_EQ(UpdateSandbox::buildAt(UpdateInstaller::previousPath(environment)), 4);
        EXPECT_EQ(sandbox.defaults().integer(UpdateKeys::unfinishedLaunches()), 4);
        EXPECT_TRUE(UpdateKeys::rejectedBuilds(sandbox.defaults()).isEmpty());
    }
}

// The sandbox runs build 5, so 6 is installed while 5 and 4 are not. A record that cannot be used
// leaves the folder as it is, whereas a readable record with a refused bundle has the folder
// removed.
TEST(UpdateInstaller, LaunchChecksInstallOnlyANewerStagedBuild)
{
    struct Case
    {
        const char *name;
        std::function<void(UpdateSandbox &)> arrange;
        bool quits;
        qint64 buildAtPath;
        // Whether the update folder is still there afterwards: a staged
        // build that is not newer, or that fails its checks, is removed.
        bool supportStays;
    };
    const QList<Case> cases{
        {"newer build staged", [](UpdateSandbox &s) { s.stage(6); }, true, 6, false},
        {"same build staged", [](UpdateSandbox &s) { s.stage(5); }, false, 5, false},
        {"older build staged", [](UpdateSandbox &s) { s.stage(4); }, false, 5, false},
        {"staged bundle gone", [](UpdateSandbox &s) { FileTree::remove(s.stage(6).appPath); }, false, 5, true},
        {"staged bundle changed",
         [](UpdateSandbox &s) { QFile::remove(s.stage(6).appPath + u"/Contents/Info.plist"_s); }, false, 5, false},
        {"staged app a link to a whole build elsewhere",
         [](UpdateSandbox &s) { replaceWithLink(s, s.stage(6).appPath); }, false, 5, false},
        {"staged Contents a link", [](UpdateSandbox &s) { replaceWithLink(s, s.stage(6).appPath + u"/Contents"_s); },
         false, 5, false},
        {"an incoming copy left behind by an ended installation",
         [](UpdateSandbox &s) {
             // Nothing is staged here, only the copy beside the app exists. Build 6 is newer than
             // 5 and must still be cleared away, not installed.
             TestBundleContents left;
             left.build = u"6"_s;
             TestBundle::make(UpdateInstaller::incomingPath(s.environment()), left);
         },
         false, 5, false},
        {"the folder above the update folder a link: installed, then nothing removed through it",
         [](UpdateSandbox &s) {
             // Staging comes first, so the record's bundle path now runs through the link. The
             // install still succeeds, but clearing the folder would delete through that link, so
             // it stays.
             s.stage(6);
             replaceWithLink(s, QFileInfo(s.supportDirectory()).path());
         },
         true, 6, true},
        {"staged record not JSON",
         [](UpdateSandbox &s) {
             // Opening with WriteOnly truncates the file, so the unfinished JSON is all that is
             // left of the record.
             s.stage(6);
             QFile file(StagedUpdate::filePath(s.environment().supportDirectory));
             file.open(QIODevice::WriteOnly);
             file.write("{\"build\":6");
         },
         false, 5, true},
        {"staged record without its bundle path",
         [](UpdateSandbox &s) {
             // This is valid JSON, but without the path there is no bundle to check or install.
             s.stage(6);
             QFile file(StagedUpdate::filePath(s.environment().supportDirectory));
             file.open(QIODevice::WriteOnly);
             file.write("{\"build\":6,\"version\":\"2.0\"}");
         },
         false, 5, true},
        {"nothing staged", [](UpdateSandbox &) {}, false, 5, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UpdateSandbox sandbox;
        c.arrange(sandbox);
        const UpdateEnvironment environment = sandbox.environment();
        const QStringList elsewhere = treeOf(sandbox.root() + u"/elsewhere"_s);
        EXPECT_EQ(UpdateInstaller::launchChecks(environment), c.quits);
        EXPECT_EQ(UpdateSandbox::buildAt(sandbox.bundlePath()), c.buildAtPath);
        // After an install the new build is started once, because the caller is told to quit.
        EXPECT_EQ(sandbox.started().size(), c.quits ? 1 : 0);
        EXPECT_EQ(FileTree::exists(environment.supportDirectory), c.supportStays);
        EXPECT_FALSE(FileTree::exists(UpdateInstaller::incomingPath(environment)));
        EXPECT_EQ(treeOf(sandbox.root() + u"/elsewhere"_s), elsewhere) << "changed through a link";
        // A start that was not installed over counts as one unfinished start
        // only when its build is the one last installed: none here.
        EXPECT_EQ(sandbox.defaults().integer(UpdateKeys::unfinishedLaunches()), 0);
    }
}

// Build 6 is staged in both sandboxes, so a start that skipped these conditions would install it.
TEST(UpdateInstaller, LaunchChecksDoNothingOutsideAnAppOrWithoutABuild)
{
    UpdateSandbox sandbox;
    sandbox.stage(6);
    UpdateEnvironment outside = sandbox.environment();
    outside.bundle = BundleInfo::compiledIn();
    EXPECT_FALSE(UpdateInstaller::launchChecks(outside));

    TestBundleContents noBuild;
    // A dotted version is not a whole number and reads as build 0, which leaves nothing to compare
    // the staged build with.
    noBuild.build = u"1.0"_s;
    UpdateSandbox dotted(noBuild);
    dotted.stage(6);
    EXPECT_FALSE(UpdateInstaller::launchChecks(dotted.environment()));
    for (const UpdateSandbox *s : {&sandbox, &dotted}) {
        // The 0 for the second sandbox is its own dotted version read back, which shows that build
        // 6 did not replace it.
        EXPECT_EQ(UpdateSandbox::buildAt(s->bundlePath()), s == &sandbox ? 5 : 0);
        EXPECT_TRUE(s->started().isEmpty());
    }
}

// The healthy mark counts the build that started, not the one that stands
// at the path now: after a swap from the banner, the old process must not
// take the new build's fallback away.
TEST(UpdateInstaller, HealthyMarkRemovesThePreviousBuildOnlyForTheInstalledBuild)
{
    // launchBuild is the build last installed, and the sandbox's environment stands for a process
    // of build 5. The previous build goes only when the two match and removal is asked for.
    struct Case
    {
        const char *name;
        qint64 launchBuild;
        bool removePrevious;
        bool previousAfter;
    };
    const QList<Case> cases{
        {"installed build, asked to remove", 5, true, false},
        {"installed build, not asked", 5, false, true},
        {"another build was installed since this start", 6, true, true},
    };
    for (const Case &c : cases) {
        UpdateSandbox sandbox;
        const UpdateEnvironment environment = sandbox.environment();
        // Only its presence matters here, so the default contents will do.
        TestBundle::make(UpdateInstaller::previousPath(environment));
        sandbox.defaults().setInteger(UpdateKeys::launchBuild(), c.launchBuild);
        // The count is cleared in every row, including the one where the previous build has to
        // stay.
        sandbox.defaults().setInteger(UpdateKeys::unfinishedLaunches(), 2);
        UpdateInstaller::markHealthy(c.removePrevious, environment);
        EXPECT_EQ(sandbox.defaults().integer(UpdateKeys::unfinishedLaunches()), 0) << c.name;
        EXPECT_EQ(FileTree::exists(UpdateInstaller::previousPath(environment)), c.previousAfter) << c.name;
    }

    UpdateSandbox swapped;
    // Taken before the install, so it still describes build 5, just as a running process would
    // after being swapped out.
    const UpdateEnvironment startedAsFive = swapped.environment();
    // The install sets launchBuild to 6. The mark below then compares 5 with 6 and keeps the
    // previous build, although removal is asked for.
    UpdateInstaller::install(swapped.stage(6), startedAsFive);
    UpdateInstaller::markHealthy(true, startedAsFive);
    EXPECT_TRUE(FileTree::exists(UpdateInstaller::previousPath(startedAsFive)));
}

// The executable name comes from the bundle's plist, so it must be a single name that exists in
// its MacOS folder. Spaces are fine; a path, a dot dot or an empty name starts nothing.
TEST(UpdateInstaller, RelaunchStartsOnlyAPlainProgramOfTheBundle)
{
    struct Case
    {
        const char *name;
        QString executable;
        bool starts;
    };
    const QList<Case> cases{
        {"plain name", u"Orvane"_s, true}, {"another plain name", u"Orvane Beta"_s, true},
        {"a path", u"../x"_s, false},      {"dot dot", u".."_s, false},
        {"empty", QString(), false},       {"names nothing", u"Missing"_s, false},
    };
    for (const Case &c : cases) {
        TestBundleContents contents;
        contents.executable = c.executable;
        UpdateSandbox sandbox(contents);
        // The bundle is made with a program of that name, so the file is removed to leave a plist
        // that names nothing.
        if (c.executable == u"Missing")
            QFile::remove(sandbox.bundlePath() + u"/Contents/MacOS/Missing"_s);
        UpdateInstaller::relaunch(sandbox.environment());
        EXPECT_EQ(sandbox.started().size(), c.starts ? 1 : 0) << c.name;
        if (c.starts) {
            // The sandbox notes a start as the program and its arguments joined by " | ". The
            // shell takes the first argument after the command text as $0, so exec replaces the
            // shell with that path after the 0.7 second pause.
            EXPECT_EQ(sandbox.started().value(0), u"/bin/sh | -c | sleep 0.7; exec \"$0\" | "_s + sandbox.bundlePath()
                                                      + u"/Contents/MacOS/"_s + c.executable)
                << c.name;
        }
    }
}

// The real shell, with a bundle path that would run commands if it were
// ever pasted into the command text.
TEST(UpdateInstaller, RelaunchPassesThePathAsAnArgument)
{
    QTemporaryDir dir;
    // Quotes, a command substitution in both notations and a semicolon, all legal in a folder
    // name, would each act as shell syntax inside the command text.
    const QString folder = dir.filePath(u"a \"b\" $(touch injected) `touch injected2`; c"_s);
    const QString marker = dir.filePath(u"started"_s);
    TestBundleContents contents;
    // The program's only work is to leave the marker, which proves that the exact path was run.
    // The marker's own path sits in single quotes in this script.
    contents.program = "#!/bin/sh\necho started > '" + QFile::encodeName(marker) + "'\n";
    const QString bundle = TestBundle::make(folder + u"/Orvane.app"_s, contents);
    // Unlike the sandbox, this uses the real system calls, so relaunch starts an actual shell.
    UpdateEnvironment environment = UpdateEnvironment::withSystemCalls(*BundleInfo::fromBundle(bundle), {}, {}, {});
    UpdateInstaller::relaunch(environment);
    // The program runs in another process after a pause, so the marker is polled for, up to 20
    // seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(marker); }, 20000));
    // touch creates its file in the working directory of the shell, which is why more than one
    // folder is looked at.
    EXPECT_FALSE(QFile::exists(u"injected"_s));
    EXPECT_FALSE(QFile::exists(dir.filePath(u"injected"_s)));
    EXPECT_FALSE(QFile::exists(folder + u"/injected2"_s));
}

TEST(UpdateInstaller, DesktopEntryStartsExactlyTheBundlesProgram)
{
    struct Case
    {
        const char *path;
        const char *exec;
    };
    // Two layers of escaping apply. Inside the quotes a dollar sign, backtick, double quote or
    // backslash gets a backslash before it; then every backslash is doubled for the entry file. A
    // dollar sign thus ends up behind two backslashes, and one backslash becomes four. A percent
    // sign is doubled, since a single one starts a field code. Spaces need only the quotes.
    const QList<Case> cases{
        {"/home/a/Applications/Orvane.app/Contents/MacOS/Orvane",
         "\"/home/a/Applications/Orvane.app/Contents/MacOS/Orvane\""},
        {"/home/a/My Apps/Orvane.app/Contents/MacOS/Orvane", "\"/home/a/My Apps/Orvane.app/Contents/MacOS/Orvane\""},
        {"/x/$HOME/`id`/\"q\"/Orvane", "\"/x/\\\\$HOME/\\\\`id\\\\`/\\\\\"q\\\\\"/Orvane\""},
        {"/x/100%/Orvane", "\"/x/100%%/Orvane\""},
        {"/x/back\\slash/Orvane", "\"/x/back\\\\\\\\slash/Orvane\""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UpdateInstaller::desktopExec(QString::fromUtf8(c.path)), QString::fromUtf8(c.exec)) << c.path;

    // Looked up after the string checks, so those run even where the tool is absent and the rest
    // is skipped.
    const QString validator = QStandardPaths::findExecutable(u"desktop-file-validate"_s);
    if (validator.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed (scripts/setup installs it)";
    QTemporaryDir dir;
    // Puts a space, a dollar sign, quotes and a percent sign in one real path, so the written
    // entry needs each kind of escaping at once.
    const QString bundle = TestBundle::make(dir.filePath(u"My $Apps \"x\" 100%/Orvane.app"_s));
    UpdateEnvironment environment =
        UpdateEnvironment::withSystemCalls(*BundleInfo::fromBundle(bundle), {}, dir.filePath(u"applications"_s), {});
    // Reports success without running anything, so registering does not start commands on the
    // machine that runs the tests.
    environment.run = [](const QString &, const QStringList &) { return 0; };
    // The applications folder is only named above and not created by this test; the entry must
    // exist in it afterwards.
    UpdateInstaller::registerBundle(environment);
    const QString entry = dir.filePath(u"applications/com.example.orvane.desktop"_s);
    ASSERT_TRUE(QFile::exists(entry));
    QProcess check;
    check.start(validator, {entry});
    // Also false when the tool cannot be started, so the exit code is read only after a finished
    // run.
    ASSERT_TRUE(check.waitForFinished(30000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().constData()
                                   << check.readAllStandardError().constData();
}
