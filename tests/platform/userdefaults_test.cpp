/*
 * Checks how UserDefaults keeps typed values across runs. One test writes through a store, syncs,
 * destroys it and reads the same temporary file through a second store. The other hands QVariant
 * values straight to the static readers that turn raw values into integer lists and reals,
 * including the text forms a stored number may take.
 */
#include "platform/userdefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

// What a later run reads back: a fresh store over the file the first one wrote.
std::unique_ptr<UserDefaults> reopened(const QString &path)
{
    return std::make_unique<UserDefaults>(path);
}

} // namespace

// The update bookkeeping goes through the INI file between runs, where every
// value turns into text: each kind of value must read back as it was written.
TEST(UserDefaultsFile, WrittenValuesReadBackInTheNextRun)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"com.example.app.conf"_s);
    {
        UserDefaults store(path);
        store.setInteger(u"update.launchBuild"_s, 42);
        store.setInteger(u"update.unfinishedLaunches"_s, 0);
        store.setReal(u"update.lastCheck"_s, 1765432100.25);
        store.setIntegerList(u"none"_s, {});
        store.setIntegerList(u"one"_s, {7});
        store.setIntegerList(u"three"_s, {3, 7, 12});
        store.setIntegerList(u"negative"_s, {-1});
        store.setInteger(u"gone"_s, 5);
        store.remove(u"gone"_s);
        ASSERT_TRUE(store.sync());
    }
    // The writing store was destroyed at the end of its block, so the two stores never hold the
    // path at the same time.
    const auto store = reopened(path);
    EXPECT_EQ(store->integer(u"update.launchBuild"_s), 42);
    EXPECT_EQ(store->integer(u"update.unfinishedLaunches"_s), 0);
    EXPECT_EQ(store->real(u"update.lastCheck"_s), 1765432100.25);
    // The fallback of -99 differs from an empty list, so a key that reads as absent fails here
    // instead of passing for a stored empty list.
    EXPECT_EQ(store->integerList(u"none"_s).value_or(QList<qint64>{-99}), QList<qint64>{});
    EXPECT_EQ(store->integerList(u"one"_s), QList<qint64>{7});
    EXPECT_EQ(store->integerList(u"three"_s), (QList<qint64>{3, 7, 12}));
    EXPECT_EQ(store->integerList(u"negative"_s), QList<qint64>{-1});
    EXPECT_FALSE(store->object(u"gone"_s).isValid());
    EXPECT_EQ(store->real(u"missing"_s), 0);
}

// Each value goes through both readers, and an empty optional means refused, not zero. One bad
// entry refuses a whole list. A lone "9" gives both the list {9} and the real 9.0, while 2.5 is a
// real but not a list. NaN, infinity and true give neither.
TEST(UserDefaultsFile, ListsAndRealsAreReadStrictly)
{
    struct Case
    {
        const char *name;
        QVariant value;
        std::optional<QList<qint64>> list;
        std::optional<double> real;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"absent", QVariant(), std::nullopt, std::nullopt},
        {"list of numbers", QVariantList{qint64(1), 2}, QList<qint64>{1, 2}, std::nullopt},
        {"list of number texts", QStringList{u"4"_s, u" 5 "_s}, QList<qint64>{4, 5}, std::nullopt},
        {"list with a word", QStringList{u"4"_s, u"x"_s}, std::nullopt, std::nullopt},
        {"list with a fraction", QVariantList{1.5}, std::nullopt, std::nullopt},
        {"list with a fraction text", QStringList{u"1.5"_s}, std::nullopt, std::nullopt},
        {"lone number text", QVariant(u"9"_s), QList<qint64>{9}, 9.0},
        {"lone word", QVariant(u"nine"_s), std::nullopt, std::nullopt},
        {"number", QVariant(qint64(3)), QList<qint64>{3}, 3.0},
        {"fraction", QVariant(2.5), std::nullopt, 2.5},
        {"fraction text", QVariant(u"1765432100.5"_s), std::nullopt, 1765432100.5},
        {"exponent text", QVariant(u"1.5e+09"_s), std::nullopt, 1.5e9},
        {"not a number", QVariant(nan), std::nullopt, std::nullopt},
        {"infinity text", QVariant(u"inf"_s), std::nullopt, std::nullopt},
        {"true", QVariant(true), std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(UserDefaults::integerListValue(c.value), c.list) << c.name;
        EXPECT_EQ(UserDefaults::realValue(c.value), c.real) << c.name;
    }
}
