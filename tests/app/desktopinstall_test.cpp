/*
 * Installs the build once into a temporary prefix, then checks the installed tree for its bundle
 * and launcher, desktop entry, icons and metainfo. SetUpTestSuite runs the install and keeps its
 * outcome in static fields; when it failed, SetUp ends each test before its body and prints the
 * install's output. No test builds on the result of another, so their order does not matter.
 * Expected file names come from the bundle in the build tree, not from the installed copy under
 * test.
 */
#include "platform/bundleinfo.h"
#include "platform/desktopentry.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

// `cmake --install` of this build tree into a fresh prefix, as a user
// installs under ~/.local: the sealed bundle, the launcher, and the desktop
// entry, icons and metainfo in their XDG places, accepted by the validators.
namespace {

struct ToolRun
{
    // Stays -1 when the program cannot start, runs out of time or crashes, so a check against 0
    // fails in each of these cases.
    int exitCode = -1;
    QByteArray output;
};

// Both output streams are merged so that a failed check can print everything the program said. A
// failed start or a run over 120 s gives the default result, without any output.
ToolRun run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAll()};
}

// An unreadable file reads as empty, so a missing file shows up as a mismatch against expected
// bytes that are not empty.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class DesktopInstall : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        // A failure here returns before the install runs; s_install then keeps its -1 and SetUp
        // fails every test.
        ASSERT_TRUE(s_dir->isValid());
        // A prefix an Exec value must quote and escape.
        s_prefix = s_dir->filePath(u"my 100% home/.local"_s);
        // The empty u"" in front of a macro joins with its narrow literal into one UTF-16 literal,
        // which the _s suffix needs.
        s_install =
            run(u"" ORVANE_CMAKE_COMMAND ""_s, {u"--install"_s, u"" ORVANE_BUILD_DIR ""_s, u"--prefix"_s, s_prefix});
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir also removes the installed tree.
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override
    {
        ASSERT_EQ(s_install.exitCode, 0) << s_install.output.constData();
    }

    static QString under(const QString &relative)
    {
        return s_prefix + u'/' + relative;
    }
    static QString identifier()
    {
        return BundleInfo::fromBundle(u"" ORVANE_BUNDLE_DIR ""_s)->identifier();
    }
    static QString bundle()
    {
        return under(u"" ORVANE_INSTALL_LIBDIR ""_s) + u"/Orvane.app"_s;
    }
    static QString entryPath()
    {
        return under(u"share/applications/"_s) + DesktopEntry::fileName(identifier());
    }
    static QString metainfoPath()
    {
        return under(u"share/metainfo/"_s) + identifier() + u".metainfo.xml"_s;
    }

    static inline QTemporaryDir *s_dir = nullptr;
    static inline QString s_prefix;
    static inline ToolRun s_install;
};

TEST_F(DesktopInstall, PutsTheSealedBundleAndALauncherThatStartsIt)
{
    // The property list must arrive byte for byte; the seal is then verified on the installed
    // copy, not on the build tree's.
    EXPECT_EQ(contents(bundle() + u"/Contents/Info.plist"_s), contents(u"" ORVANE_BUNDLE_DIR "/Contents/Info.plist"_s));
    const ToolRun seal = run(u"" ORVANE_SEAL_TOOL ""_s, {u"verify"_s, bundle()});
    EXPECT_EQ(seal.exitCode, 0) << seal.output.constData();

    // The launcher runs the bundle's program: its self-test says so.
    const QString launcher = under(u"" ORVANE_INSTALL_BINDIR "/orvane"_s);
    ASSERT_TRUE(QFileInfo(launcher).isExecutable());
    const ToolRun selfTest = run(launcher, {u"--selftest"_s, u"" ORVANE_FIXTURES_DIR ""_s});
    EXPECT_EQ(selfTest.exitCode, 0) << selfTest.output.constData();
    EXPECT_TRUE(selfTest.output.contains(" checks passed, 0 failed")) << selfTest.output.constData();
}

TEST_F(DesktopInstall, EntryIsTheOneTheUpdaterWrites)
{
    // The path is the installed one, so the blank and the percent sign of the prefix pass through
    // the quoting on both sides. The expected text comes from DesktopEntry itself: this proves
    // agreement, while the validators judge the format.
    const QString program = bundle() + u"/Contents/MacOS/"_s + BundleInfo::fromBundle(bundle())->executableName();
    EXPECT_EQ(contents(entryPath()), DesktopEntry::text(identifier(), program));
}

TEST_F(DesktopInstall, IconInEverySizeOfTheTheme)
{
    const QString hicolor = under(u"share/icons/hicolor/"_s);
    EXPECT_EQ(contents(hicolor + u"scalable/apps/"_s + identifier() + u".svg"_s),
              contents(QString::fromUtf16(DesktopEntry::iconResource)));
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        const QString folder = QString::number(size) + u'x' + QString::number(size);
        const QByteArray png = contents(hicolor + folder + u"/apps/"_s + identifier() + u".png"_s);
        // The PNG header's width and height, big-endian, at bytes 16 and 20.
        ASSERT_GE(png.size(), 24) << folder.toStdString();
        EXPECT_TRUE(png.startsWith("\x89PNG")) << folder.toStdString();
        // Reads four bytes, highest first: 0, 0, 1, 0 gives 256. The quint8 casts matter for 128,
        // whose last byte 0x80 would be sign-extended where char is signed. The last byte read is
        // 23, hence the minimum of 24 above.
        auto at = [&](int offset) {
            return (quint32(quint8(png[offset])) << 24) | (quint32(quint8(png[offset + 1])) << 16)
                   | (quint32(quint8(png[offset + 2])) << 8) | quint32(quint8(png[offset + 3]));
        };
        EXPECT_EQ(at(16), quint32(size)) << folder.toStdString();
        EXPECT_EQ(at(20), quint32(size)) << folder.toStdString();
    }
}

TEST_F(DesktopInstall, EntryAndMetainfoPassTheValidators)
{
    const QString desktopValidator = QStandardPaths::findExecutable(u"desktop-file-validate"_s);
    const QString appstream = QStandardPaths::findExecutable(u"appstreamcli"_s);
    if (desktopValidator.isEmpty() || appstream.isEmpty())
        GTEST_SKIP() << "desktop-file-validate or appstreamcli is not installed (scripts/setup installs them)";
    const ToolRun entry = run(desktopValidator, {entryPath()});
    EXPECT_EQ(entry.exitCode, 0) << entry.output.constData();
    // Silence is required too, so a remark printed along with status 0 still fails.
    EXPECT_TRUE(entry.output.isEmpty()) << entry.output.constData();
    const ToolRun metainfo = run(appstream, {u"validate"_s, u"--no-net"_s, u"--no-color"_s, metainfoPath()});
    EXPECT_EQ(metainfo.exitCode, 0) << metainfo.output.constData();
    // The closing tag is left out because only the link from the metainfo to the entry's file name
    // matters here.
    const QByteArray launchable = "<launchable type=\"desktop-id\">" + DesktopEntry::fileName(identifier()).toUtf8();
    EXPECT_TRUE(contents(metainfoPath()).contains(launchable));
}

} // namespace
