/*
 * Checks how launch options are read from a store whose saved values can be overlaid by
 * command-line arguments. The Store helper writes a settings file, opens UserDefaults on it and
 * then lays the arguments over it; the LaunchOptions functions read from the result. Later tests
 * call the static helpers of UserDefaults directly, for the pairing of arguments and the
 * conversion of values. Each Store has a temporary folder of its own, so no test sees the settings
 * of another or of the user.
 */
#include "platform/launchoptions.h"
#include "platform/userdefaults.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// A store in a settings file of its own, with `stored` written to the file
// first and then `arguments` laid over it.
class Store
{
public:
    explicit Store(const QStringList &arguments = {}, const QVariantMap &stored = {})
    {
        const QString path = m_tmp.path() + u"/com.example.app.conf"_s;
        {
            // The inner scope matters: QSettings writes its pending values when it is destroyed,
            // and the file has to be complete before UserDefaults opens the same path.
            QSettings file(path, QSettings::IniFormat);
            for (auto it = stored.begin(); it != stored.end(); ++it)
                file.setValue(it.key(), it.value());
        }
        m_defaults = std::make_unique<UserDefaults>(path);
        // A program path goes in front because the first argument is not read as a key. Without
        // it, the first option of a test would be lost.
        m_defaults->setLaunchArguments(QStringList{u"/opt/Orvane.app/Contents/MacOS/Orvane"_s} + arguments);
    }
    const UserDefaults &operator*() const
    {
        return *m_defaults;
    }

private:
    // Declared before the defaults so that it is destroyed after them; the folder is removed only
    // once the object using its file is gone.
    QTemporaryDir m_tmp;
    std::unique_ptr<UserDefaults> m_defaults;
};

} // namespace

TEST(LaunchOptions, OpenTabOpensResultsOnlyForThatWord)
{
    struct Case
    {
        QStringList arguments;
        bool results;
    };
    // The value is compared without regard to case but otherwise exactly, so a trailing space is
    // enough to fail. The key is stricter: it needs its own spelling and a single hyphen.
    const Case cases[] = {
        {{u"-OrvaneOpenTab"_s, u"RESULTS"_s}, true},
        {{u"-OrvaneOpenTab"_s, u"Results"_s}, true},
        {{u"-OrvaneOpenTab"_s, u"results"_s}, true},
        {{u"-OrvaneOpenTab"_s, u"result"_s}, false},
        {{u"-OrvaneOpenTab"_s, u"results "_s}, false},
        {{u"-OrvaneOpenTab"_s, u""_s}, false},
        {{u"-OrvaneOpenTab"_s, u"IPOs"_s}, false},
        {{u"-OrvaneOpenTab"_s}, false}, // no value follows
        {{u"--OrvaneOpenTab"_s, u"results"_s}, false},
        {{u"-orvaneopentab"_s, u"results"_s}, false},
        {{}, false},
    };
    // The temporary Store lives until the end of the full expression, so the reference taken from
    // it is still valid during the call. Keeping that reference for a later statement would leave
    // it dangling.
    for (const Case &c : cases)
        EXPECT_EQ(LaunchOptions::opensResults(*Store(c.arguments)), c.results) << qPrintable(c.arguments.join(u' '));
}

TEST(LaunchOptions, IntegerReadsTakeOnlyWholeNumbers)
{
    struct Case
    {
        QString value;
        qint64 read;
    };
    // The whole text has to be an integer that fits 64 bits. A sign is accepted, but a leading
    // space, a fraction or trailing letters give 0. A caller therefore cannot tell a written 0
    // from an unreadable or absent value.
    const Case cases[] = {
        {u"202603"_s, 202603},
        {u"202604"_s, 202604}, // not a quarter: the calendar decides that
        {u"0"_s, 0},
        {u"-1"_s, -1},
        {u"+7"_s, 7},
        {u"abc"_s, 0},
        {u"12abc"_s, 0},
        {u"2026.03"_s, 0},
        {u" 202603"_s, 0},
        {u""_s, 0},
        {u"99999999999999999999"_s, 0},
    };
    for (const Case &c : cases) {
        const Store store({u"-OrvaneQuarter"_s, c.value, u"-OrvaneOpenIPO"_s, c.value});
        EXPECT_EQ(LaunchOptions::quarter(*store), c.read) << qPrintable(c.value);
        EXPECT_EQ(LaunchOptions::openIPO(*store), c.read) << qPrintable(c.value);
    }
    EXPECT_EQ(LaunchOptions::quarter(*Store()), 0);
}

TEST(LaunchOptions, DetailAnchorIsReadAsText)
{
    EXPECT_EQ(LaunchOptions::detailAnchor(*Store({u"-OrvaneDetailAnchor"_s, u"financials"_s})), u"financials"_s);
    // An empty anchor is a present value and differs from an absent one, which gives an empty
    // optional.
    EXPECT_EQ(LaunchOptions::detailAnchor(*Store({u"-OrvaneDetailAnchor"_s, u""_s})), u""_s);
    EXPECT_FALSE(LaunchOptions::detailAnchor(*Store()));
}

TEST(LaunchOptions, ArgumentsOverlayTheStoredValuesForTheRun)
{
    // The quarter is stored as a number and the IPO as text. An INI file keeps both as text, so
    // the integer reads have to accept that form.
    const QVariantMap stored{{u"OrvaneOpenTab"_s, u"results"_s},
                             {u"OrvaneQuarter"_s, 202603},
                             {u"OrvaneOpenIPO"_s, u"1234"_s},
                             {u"OrvaneDetailAnchor"_s, u"lots"_s}};
    const Store fromFile({}, stored);
    EXPECT_TRUE(LaunchOptions::opensResults(*fromFile));
    EXPECT_EQ(LaunchOptions::quarter(*fromFile), 202603);
    EXPECT_EQ(LaunchOptions::openIPO(*fromFile), 1234);
    EXPECT_EQ(LaunchOptions::detailAnchor(*fromFile), u"lots"_s);

    // Only two of the four keys are overlaid. The quarter changes from 202603 to 202512, while the
    // IPO still comes from the file.
    const Store overlaid({u"-OrvaneOpenTab"_s, u"ipos"_s, u"-OrvaneQuarter"_s, u"202512"_s}, stored);
    EXPECT_FALSE(LaunchOptions::opensResults(*overlaid));
    EXPECT_EQ(LaunchOptions::quarter(*overlaid), 202512);
    EXPECT_EQ(LaunchOptions::openIPO(*overlaid), 1234);
}

TEST(LaunchOptions, PairsLeaveTheProgramsOwnSwitchesAndQtsOptionsAlone)
{
    struct Case
    {
        const char *name;
        QStringList arguments; // after the program's name
        QHash<QString, QString> pairs;
    };
    // A single hyphen and a name take the next argument as their value, even if it begins with a
    // hyphen: -OrvaneQuarter -1 gives the value -1, not a key named 1. Double-hyphen switches and
    // the plain words after them make no pairs.
    const Case cases[] = {
        {"self-test switch and its folder",
         {u"--selftest"_s, u"/fixtures"_s, u"-OrvaneOpenTab"_s, u"results"_s},
         {{u"OrvaneOpenTab"_s, u"results"_s}}},
        {"verifier switch and its three values", {u"--verify-update"_s, u"list.json"_s, u"list.sig"_s, u"QUJD"_s}, {}},
        {"Qt's options with a value",
         {u"-platform"_s, u"offscreen"_s, u"-OrvaneQuarter"_s, u"-1"_s},
         {{u"platform"_s, u"offscreen"_s}, {u"OrvaneQuarter"_s, u"-1"_s}}},
        {"a lone hyphen is no key", {u"-"_s, u"x"_s}, {}},
        {"later pairs win",
         {u"-OrvaneOpenTab"_s, u"ipos"_s, u"-OrvaneOpenTab"_s, u"results"_s},
         {{u"OrvaneOpenTab"_s, u"results"_s}}},
        {"a key at the end has no value", {u"-OrvaneOpenIPO"_s}, {}},
    };
    for (const Case &c : cases) {
        const QStringList arguments = QStringList{u"Orvane"_s} + c.arguments;
        EXPECT_EQ(UserDefaults::argumentPairs(arguments), c.pairs) << c.name;
    }
    // The program's name is never a key, even when it looks like one.
    EXPECT_TRUE(UserDefaults::argumentPairs({u"-Orvane"_s, u"x"_s}).isEmpty());
}

TEST(LaunchOptions, StoredValuesConvertLikeTheStore)
{
    struct Case
    {
        const char *name;
        QVariant value;
        qint64 integer;
        std::optional<QString> text;
    };
    // A stored double is cut towards zero, so 2.75 gives 2 and -2.75 gives -2, and one outside the
    // 64-bit range gives 0. Text is stricter: "4.5" gives 0, not 4. Lists and bytes have no text
    // form here, even when their content looks like a number.
    const Case cases[] = {
        {"absent", QVariant(), 0, std::nullopt},
        {"whole number", QVariant(qint64(202603)), 202603, u"202603"_s},
        {"int", QVariant(int(-5)), -5, u"-5"_s},
        {"fraction", QVariant(2.75), 2, u"2.75"_s},
        {"negative fraction", QVariant(-2.75), -2, u"-2.75"_s},
        {"huge double", QVariant(1e300), 0, u"1e+300"_s},
        {"not a number", QVariant(std::numeric_limits<double>::quiet_NaN()), 0, u"nan"_s},
        {"true", QVariant(true), 1, u"1"_s},
        {"text of a number", QVariant(u"42"_s), 42, u"42"_s},
        {"text of a fraction", QVariant(u"4.5"_s), 0, u"4.5"_s},
        {"other text", QVariant(u"lots"_s), 0, u"lots"_s},
        {"a list", QVariant(QStringList{u"1"_s}), 0, std::nullopt},
        {"bytes", QVariant(QByteArray("1")), 0, std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(UserDefaults::integerValue(c.value), c.integer) << c.name;
        EXPECT_EQ(UserDefaults::stringValue(c.value), c.text) << c.name;
    }
}

TEST(LaunchOptions, StoreNameFollowsTheBundleIdentifier)
{
    EXPECT_EQ(UserDefaults::storeName(u"com.example.app"_s), u"com.example.app"_s);
    EXPECT_EQ(UserDefaults::storeName(QString()), u"Tallyport"_s);
}
