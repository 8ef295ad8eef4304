/*
 * Builds bundles in temporary folders, seals them, changes something on the disk or in the seal,
 * and checks whether verify still accepts the result. A bundle has to be complete before it is
 * sealed, because what is added later counts as a change; sealedBundle keeps that order for the
 * first test. Links that cannot be sealed are also tried against verify with a seal edited by
 * hand. The last tests run the command line tool, check the built bundle, and cover an unusual
 * file name.
 */
#include "support/testbundle.h"
#include "update/bundleseal.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Makes missing folders first and returns false when the file cannot be opened or is written
// short. An existing file is truncated, not replaced, so it keeps its mode: a case that rewrites
// the program changes its bytes but leaves it executable.
bool write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The target comes first, as in symlink itself, and is stored as given without a check, so
// dangling links and loops can be made. It fails when something already stands at the path.
bool link(const QString &target, const QString &path)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) == 0;
}

// Rewrites the seal's JSON by hand (a seal made by someone else).
void editSeal(const QString &bundle, const std::function<void(QJsonObject &)> &edit)
{
    const QString path = bundle + u"/"_s + BundleSeal::sealPath();
    QFile file(path);
    // A failed ASSERT leaves only this helper, not the test that called it, which goes on with the
    // seal unedited.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    edit(root);
    ASSERT_TRUE(write(path, QJsonDocument(root).toJson()));
}

// A sealed bundle with a nested folder, an executable, a data file and a
// link inside it, as a real build has.
QString sealedBundle(const QString &path)
{
    TestBundleContents contents;
    // Sealing is put off until the extra file and links below are in place, so that the seal
    // covers them too.
    contents.sealed = false;
    TestBundle::make(path, contents);
    write(path + u"/Contents/Resources/data/table.json"_s, "{}");
    // The two links cover both directions: this one leads down into a folder beside it, the next
    // goes up from MacOS and into Resources.
    link(u"data/table.json"_s, path + u"/Contents/Resources/current.json"_s);
    link(u"../Resources"_s, path + u"/Contents/MacOS/res"_s);
    EXPECT_TRUE(BundleSeal::seal(path).ok);
    return path;
}

} // namespace

TEST(BundleSeal, EveryChangeAfterSealingBreaksIt)
{
    struct Case
    {
        const char *name;
        std::function<void(const QString &bundle)> change;
        // What verify should answer after the change.
        bool intact;
    };
    // An empty folder leaves the bundle intact because the seal goes by files and links. A file
    // added breaks it wherever it stands, even in the seal's own folder.
    const QList<Case> cases{
        {"untouched", [](const QString &) {}, true},
        {"an empty folder added", [](const QString &b) { QDir().mkpath(b + u"/Contents/Empty"_s); }, true},
        {"a file's content changed",
         [](const QString &b) { write(b + u"/Contents/Resources/data/table.json"_s, "{ }"); }, false},
        {"the program changed", [](const QString &b) { write(b + u"/Contents/MacOS/Orvane"_s, "#!/bin/sh\nexit 1\n"); },
         false},
        {"a file removed", [](const QString &b) { QFile::remove(b + u"/Contents/Resources/data/table.json"_s); },
         false},
        {"a file added", [](const QString &b) { write(b + u"/Contents/extra.txt"_s, "x"); }, false},
        {"a file added beside the seal", [](const QString &b) { write(b + u"/Contents/_CodeSignature/more"_s, "x"); },
         false},
        {"a file made executable",
         [](const QString &b) { ::chmod(QFile::encodeName(b + u"/Contents/Info.plist"_s).constData(), 0755); }, false},
        {"the program no longer executable",
         [](const QString &b) { ::chmod(QFile::encodeName(b + u"/Contents/MacOS/Orvane"_s).constData(), 0644); },
         false},
        {"a link pointed elsewhere",
         [](const QString &b) {
             const QString l = b + u"/Contents/Resources/current.json"_s;
             // The old link has to go first, since symlink does not replace a name that exists.
             // The new target also lies inside the bundle, so only a comparison with the recorded
             // target can reveal the change.
             QFile::remove(l);
             link(u"data"_s, l);
         },
         false},
        {"a link removed", [](const QString &b) { QFile::remove(b + u"/Contents/MacOS/res"_s); }, false},
        {"a link replaced by the file it named",
         [](const QString &b) {
             const QString l = b + u"/Contents/Resources/current.json"_s;
             // Without this, write would follow the link and rewrite table.json. With it, the path
             // reads as the same two bytes as before, and only the kind of entry differs.
             QFile::remove(l);
             write(l, "{}");
         },
         false},
        {"a file replaced by a link to the same bytes",
         [](const QString &b) {
             write(b + u"/Contents/Resources/copy.json"_s, "{}");
             const QString f = b + u"/Contents/Resources/data/table.json"_s;
             QFile::remove(f);
             // The link stands in Resources/data, so its target is the copy made above, and
             // reading through it gives the bytes that were sealed.
             link(u"../copy.json"_s, f);
         },
         false},
        {"a pipe added",
         [](const QString &b) { ::mkfifo(QFile::encodeName(b + u"/Contents/pipe"_s).constData(), 0644); }, false},
        {"the seal removed", [](const QString &b) { QFile::remove(b + u"/"_s + BundleSeal::sealPath()); }, false},
        {"the seal not JSON", [](const QString &b) { write(b + u"/"_s + BundleSeal::sealPath(), "seal"); }, false},
        {"the seal of another format",
         [](const QString &b) { editSeal(b, [](QJsonObject &root) { root[u"format"_s] = 2; }); }, false},
        {"a digest in the seal not hexadecimal",
         [](const QString &b) {
             editSeal(b, [](QJsonObject &root) {
                 QJsonObject files = root[u"files"_s].toObject();
                 // The value has 64 characters, as long as a SHA-256 digest in hexadecimal, so a
                 // check of the length alone would accept it.
                 files[u"Contents/Info.plist"_s] =
                     QJsonObject{{u"sha256"_s, QString(64, u'z')}, {u"executable"_s, false}};
                 // toObject returned a copy, so the edited object has to be put back into the
                 // root.
                 root[u"files"_s] = files;
             });
         },
         false},
        {"the seal a link to a good copy",
         [](const QString &b) {
             const QString seal = b + u"/"_s + BundleSeal::sealPath();
             // The good seal moves up into Contents and a link takes its place, so reading the
             // path still gives the right JSON. Verify must refuse the link itself.
             QFile::rename(seal, b + u"/Contents/seal-copy"_s);
             link(u"../seal-copy"_s, seal);
         },
         false},
        // The seal is only integrity: a changed bundle sealed again is whole,
        // whoever sealed it (trust comes from the signed list's checksum).
        {"changed and sealed again",
         [](const QString &b) {
             write(b + u"/Contents/extra.txt"_s, "x");
             BundleSeal::seal(b);
         },
         true},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        // Each case starts from a fresh bundle, so changes do not add up.
        const QString bundle = sealedBundle(dir.filePath(u"Orvane.app"_s));
        c.change(bundle);
        const BundleSeal::Outcome outcome = BundleSeal::verify(bundle);
        EXPECT_EQ(outcome.ok, c.intact) << c.name << ": " << outcome.problem.toStdString();
    }
}

// Links must lead to something inside the bundle, judged on the disk: a link
// through a link to the bundle's own folder cannot climb out by "..".
TEST(BundleSeal, LinksMustLeadInsideTheBundle)
{
    struct Case
    {
        const char *name;
        QList<std::pair<QString, QString>> links; // path inside Contents → target
        bool sealable;
    };
    // Targets are read from Contents, where the links are made: "../Contents/Info.plist" goes up
    // to Orvane.app and back, while "../../outside" reaches the folder that holds the bundle. In
    // the last case root is Orvane.app, so "root/../x" is the file x beside the bundle, although
    // as text it folds to Contents/x.
    const QList<Case> cases{
        {"relative inside", {{u"a"_s, u"MacOS/Orvane"_s}}, true},
        {"to a folder", {{u"a"_s, u"MacOS"_s}}, true},
        {"through another link", {{u"a"_s, u"MacOS"_s}, {u"b"_s, u"a/Orvane"_s}}, true},
        {"up to the bundle folder and back", {{u"a"_s, u"../Contents/Info.plist"_s}}, true},
        {"absolute", {{u"a"_s, u"/etc/passwd"_s}}, false},
        {"absolute back into the bundle itself", {{u"a"_s, u"/tmp"_s}}, false},
        {"above the bundle", {{u"a"_s, u"../../outside"_s}}, false},
        {"dangling", {{u"a"_s, u"nothing-here"_s}}, false},
        {"a loop", {{u"a"_s, u"b"_s}, {u"b"_s, u"a"_s}}, false},
        {"through a file", {{u"a"_s, u"Info.plist/x"_s}}, false},
        {"dot-dot after a link to the root", {{u"root"_s, u".."_s}, {u"a"_s, u"root/../x"_s}}, false},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString bundle = dir.filePath(u"Orvane.app"_s);
        TestBundleContents contents;
        contents.sealed = false;
        TestBundle::make(bundle, contents);
        // These two files exist, so the links that reach them are refused for leading outside and
        // not for dangling.
        write(dir.filePath(u"x"_s), "outside");
        write(dir.filePath(u"outside"_s), "outside");
        for (const auto &[path, target] : c.links)
            ASSERT_TRUE(link(target, bundle + u"/Contents/"_s + path)) << c.name;
        const BundleSeal::Outcome sealed = BundleSeal::seal(bundle);
        EXPECT_EQ(sealed.ok, c.sealable) << c.name << ": " << sealed.problem.toStdString();
        if (sealed.ok)
            continue;

        // A seal that lists the bad links anyway (written by hand) does not
        // make the bundle whole.
        for (const auto &l : c.links)
            QFile::remove(bundle + u"/Contents/"_s + l.first);
        // With the links gone the bundle can be sealed, which gives a well-formed seal to edit.
        ASSERT_TRUE(BundleSeal::seal(bundle).ok) << c.name;
        // The links return unchanged, and the seal is then edited to list the same targets. Disk
        // and seal agree, so only the rule about where links may lead is left to refuse the
        // bundle.
        for (const auto &[path, target] : c.links)
            link(target, bundle + u"/Contents/"_s + path);
        editSeal(bundle, [&](QJsonObject &root) {
            QJsonObject links = root[u"links"_s].toObject();
            for (const auto &[path, target] : c.links)
                links[u"Contents/"_s + path] = target;
            root[u"links"_s] = links;
        });
        EXPECT_FALSE(BundleSeal::verify(bundle).ok) << c.name;
    }
}

TEST(BundleSeal, ToolSealsAndChecksWithTheSameRules)
{
    QTemporaryDir dir;
    TestBundleContents contents;
    contents.sealed = false;
    const QString bundle = TestBundle::make(dir.filePath(u"Orvane.app"_s), contents);
    const auto tool = [&](const QString &verb) {
        QProcess process;
        process.start(QStringLiteral(ORVANE_SEAL_TOOL), {verb, bundle});
        process.waitForFinished(60000);
        // Read only after the wait above, since the exit code has a meaning only once the process
        // has ended.
        return process.exitCode();
    };
    // The tool is expected to exit with 0 when a verb succeeds and with 1 when the bundle is not
    // whole. The verb inspect, tried last, gives 2, which keeps a wrong call apart from a broken
    // seal.
    EXPECT_EQ(tool(u"verify"_s), 1) << "not sealed yet";
    EXPECT_EQ(tool(u"seal"_s), 0);
    EXPECT_EQ(tool(u"verify"_s), 0);
    // Here the library reads a seal the tool wrote, so the two have to agree on its format.
    EXPECT_TRUE(BundleSeal::verify(bundle).ok);
    write(bundle + u"/Contents/extra"_s, "x");
    EXPECT_EQ(tool(u"verify"_s), 1);
    EXPECT_EQ(tool(u"inspect"_s), 2);
}

TEST(BundleSeal, TheBuiltBundleIsSealed)
{
    // The folder is set when the test is compiled. Nothing is made or sealed here, so the bundle
    // has to be built before the test runs.
    const BundleSeal::Outcome outcome = BundleSeal::verify(QStringLiteral(ORVANE_BUNDLE_DIR));
    EXPECT_TRUE(outcome.ok) << outcome.problem.toStdString();
}

// Names are taken as the disk holds them: one that begins with ":" (which
// Qt would read as a resource path) is sealed and checked like any other.
TEST(BundleSeal, NamesThatLookLikeResourcePathsAreSealedToo)
{
    QTemporaryDir dir;
    TestBundleContents contents;
    contents.sealed = false;
    const QString bundle = TestBundle::make(dir.filePath(u"Orvane.app"_s), contents);
    write(bundle + u"/Contents/:colon"_s, "first");
    ASSERT_TRUE(BundleSeal::seal(bundle).ok);
    EXPECT_TRUE(BundleSeal::verify(bundle).ok);
    write(bundle + u"/Contents/:colon"_s, "second");
    // This is the check that counts: if sealing and checking both skipped the name, the verify
    // above would still pass, and only the changed content would show it.
    EXPECT_FALSE(BundleSeal::verify(bundle).ok);
}
