/*
 * Checks how BundleInfo turns the path of an executable into the facts of its bundle's Info.plist,
 * and when it gives the values compiled into the program instead. The fixture lays out a
 * throw-away X.app folder with an executable but no plist, so a test that wants one writes it
 * before asking BundleInfo. The fallback tests share expectCompiledIn, which compares with the
 * macros of buildconfig.h. The last tests cover how an update-test copy is told by the end of its
 * identifier.
 */
#include "buildconfig.h"
#include "platform/bundleinfo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// CFBundleVersion is text here and Count an integer, so both kinds of value are read. Two tests
// edit this by replacing "<string>42</string>"; that text must stay, or their edits change
// nothing.
const QByteArray goodPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>CFBundleIdentifier</key><string>com.example.orvane.updatetest</string>
    <key>CFBundleVersion</key><string>42</string>
    <key>CFBundleShortVersionString</key><string>2.1.0</string>
    <key>CFBundleExecutable</key><string>Orvane</string>
    <key>OrvaneUpdateManifestURL</key><string>https://updates.example.com/list.json</string>
    <key>Count</key><integer>3</integer>
</dict>
</plist>
)";

// A folder laid out as X.app/Contents/{Info.plist, MacOS/Orvane}.
class Bundle : public testing::Test
{
protected:
    // A failed ASSERT here, or in writeFile called from here, keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(u"X.app/Contents/MacOS"_s));
        writeFile(executable(), "#!/bin/sh\n");
    }

    QString bundle() const
    {
        return m_dir.filePath(u"X.app"_s);
    }
    QString executable() const
    {
        return bundle() + u"/Contents/MacOS/Orvane"_s;
    }
    void writePlist(const QByteArray &bytes)
    {
        writeFile(bundle() + u"/Contents/Info.plist"_s, bytes);
    }

    // The ASSERT ends this helper, not the test that called it. The file is closed when the helper
    // returns, so the bytes are on disk before BundleInfo reads them.
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir m_dir;
};

// The two empty paths matter as much as the values: they show that no bundle was accepted, even if
// a plist held the same values as the macros.
void expectCompiledIn(const BundleInfo &info)
{
    EXPECT_EQ(info.identifier(), QStringLiteral(ORVANE_COMPILED_BUNDLE_IDENTIFIER));
    // The macro is text; toLongLong gives 0 for text that is no number.
    EXPECT_EQ(info.buildNumber(), QByteArray(ORVANE_COMPILED_BUILD_NUMBER).toLongLong());
    EXPECT_EQ(info.shortVersion(), QStringLiteral(ORVANE_COMPILED_SHORT_VERSION));
    EXPECT_TRUE(info.bundlePath().isEmpty());
    EXPECT_TRUE(info.pathExtension().isEmpty());
}

TEST_F(Bundle, ReadsInfoPlistBesideTheExecutable)
{
    writePlist(goodPlist);
    const BundleInfo info = BundleInfo::forExecutable(executable());
    EXPECT_EQ(info.identifier(), u"com.example.orvane.updatetest"_s);
    EXPECT_EQ(info.buildNumber(), 42);
    EXPECT_EQ(info.shortVersion(), u"2.1.0"_s);
    EXPECT_EQ(info.executableName(), u"Orvane"_s);
    EXPECT_EQ(info.infoString(u"OrvaneUpdateManifestURL"_s), u"https://updates.example.com/list.json"_s);
    // QVariant compares integers of different widths by value, so this fixes the value 3 and not
    // the stored type.
    EXPECT_EQ(info.info(u"Count"_s), QVariant(qint64(3)));
    EXPECT_TRUE(info.infoString(u"Count"_s).isEmpty()); // not text
    EXPECT_FALSE(info.info(u"Missing"_s).isValid());
    EXPECT_EQ(info.bundlePath(), QDir::cleanPath(bundle()));
    EXPECT_EQ(info.pathExtension(), u"app"_s);
}

TEST_F(Bundle, BuildNumberMayBeAnInteger)
{
    QByteArray plist = goodPlist;
    plist.replace("<string>42</string>", "<integer>43</integer>");
    writePlist(plist);
    EXPECT_EQ(BundleInfo::forExecutable(executable()).buildNumber(), 43);
}

TEST_F(Bundle, BuildNumberThatIsNoNumberReadsZero)
{
    QByteArray plist = goodPlist;
    // The leading digit is not taken: "4.2b" must give 0, not 4.
    plist.replace("<string>42</string>", "<string>4.2b</string>");
    writePlist(plist);
    EXPECT_EQ(BundleInfo::forExecutable(executable()).buildNumber(), 0);
}

TEST_F(Bundle, UnreadablePlistGivesCompiledInValues)
{
    // Cut off after a key. forExecutable hides the failure behind the compiled-in values, while
    // fromBundle reports it by an empty result.
    writePlist("<plist><dict><key>CFBundleIdentifier</key>");
    expectCompiledIn(BundleInfo::forExecutable(executable()));
    EXPECT_FALSE(BundleInfo::fromBundle(bundle()));
}

TEST_F(Bundle, PlistThatIsNoDictionaryGivesCompiledInValues)
{
    // Well-formed, but with an array where the dictionary belongs.
    writePlist("<plist><array/></plist>");
    expectCompiledIn(BundleInfo::forExecutable(executable()));
}

TEST_F(Bundle, MissingPlistGivesCompiledInValues)
{
    expectCompiledIn(BundleInfo::forExecutable(executable()));
}

TEST_F(Bundle, ExecutableOutsideMacOsFolderGivesCompiledInValues)
{
    writePlist(goodPlist);
    // A good plist lies in the bundle, so falling back here comes from the path asked about, not
    // from the plist.
    expectCompiledIn(BundleInfo::forExecutable(bundle() + u"/Contents/Orvane"_s));
    expectCompiledIn(BundleInfo::forExecutable(m_dir.filePath(u"Orvane"_s)));
}

TEST_F(Bundle, FolderWithoutAppSuffixGivesCompiledInValues)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(u"Plain/Contents/MacOS"_s));
    writeFile(m_dir.filePath(u"Plain/Contents/Info.plist"_s), goodPlist);
    expectCompiledIn(BundleInfo::forExecutable(m_dir.filePath(u"Plain/Contents/MacOS/Orvane"_s)));
}

TEST(BundleInfoFallback, EmptyPathGivesCompiledInValues)
{
    expectCompiledIn(BundleInfo::forExecutable(QString()));
}

TEST(BundleInfoFallback, TestProgramRunsOutsideABundle)
{
    // The test executable lives in build/<preset>/tests, not in an .app folder.
    expectCompiledIn(BundleInfo::main());
}

} // namespace

TEST(BundleInfoUpdateTest, OnlyAnIdentifierEndingInTheSuffixIsATestCopy)
{
    struct Row
    {
        const char *name;
        QString identifier;
        bool testCopy;
    };
    // The suffix counts with its dot, at the very end and in its exact case; a single blank after
    // it is enough to miss.
    const Row rows[] = {
        {"suffix", u"com.example.orvane.updatetest"_s, true},
        {"suffix alone", u".updatetest"_s, true},
        {"suffix inside", u"com.updatetest.orvane"_s, false},
        {"without the dot", u"com.example.orvaneupdatetest"_s, false},
        {"other case", u"com.example.orvane.UpdateTest"_s, false},
        {"trailing blank", u"com.example.orvane.updatetest "_s, false},
        {"empty", QString(), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(BundleInfo::isUpdateTestIdentifier(row.identifier), row.testCopy);
    }
}

TEST_F(Bundle, ATestCopyIsKnownByItsPlistIdentifier)
{
    writePlist(goodPlist);
    EXPECT_TRUE(BundleInfo::forExecutable(executable()).isUpdateTestCopy());
    // Holds as long as the compiled-in identifier does not itself end in the suffix.
    EXPECT_FALSE(BundleInfo::compiledIn().isUpdateTestCopy());
}
