#include "foundation/textindex.h"
#include "foundation/textsearch.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace Qt::Literals::StringLiterals;

namespace {

// A text in memory of exactly its own size, so that reading past its end
// is caught by the sanitizer build.
struct ExactText
{
    std::unique_ptr<char16_t[]> units;
    QStringView view;

    explicit ExactText(const QString &text)
        : units(new char16_t[size_t(std::max<qsizetype>(text.size(), 1))])
    {
        std::copy_n(reinterpret_cast<const char16_t *>(text.utf16()), text.size(), units.get());
        view = QStringView(units.get(), text.size());
    }
};

} // namespace

// Eight places are compared at a time: needles that fit at every place of
// texts around that width, at their ends, overlapping, or one unit short,
// are found where QStringView::indexOf finds them.
TEST(TextSearch, AgreesWithTheLibraryAtEveryPlace)
{
    const QString needles[] = {
        u"e"_s,          u"en"_s, u"end"_s, u"ended"_s, u"financial results"_s, u"aab"_s, u"\u00e9t\u00e9"_s,
        u"\U0001F600"_s, u"xx"_s};
    for (const QString &needle : needles) {
        for (int length = 0; length <= 40; ++length) {
            for (int at = 0; at <= length; ++at) {
                QString text = u"a"_s.repeated(length);
                text.insert(at, needle);
                // Also a near miss, the needle without its last unit, further on.
                text += needle.left(needle.size() - 1);
                const ExactText exact(text);
                SCOPED_TRACE(text.toStdString());
                for (qsizetype from = 0; from <= text.size(); ++from)
                    ASSERT_EQ(TextSearch::indexOf(exact.view, needle, from), exact.view.indexOf(needle, from))
                        << "from " << from;
            }
        }
    }
}

TEST(TextSearch, EdgeCases)
{
    struct Row
    {
        const char *name;
        QString text;
        QString needle;
        qsizetype from;
        qsizetype expected;
    };
    const Row rows[] = {
        {"empty needle at the start", u"abc"_s, u""_s, 0, 0},
        {"empty needle at the end", u"abc"_s, u""_s, 3, 3},
        {"start past the end", u"abc"_s, u"a"_s, 4, -1},
        {"negative start", u"abc"_s, u"a"_s, -1, -1},
        {"needle longer than the text", u"ab"_s, u"abc"_s, 0, -1},
        {"needle is the text", u"abc"_s, u"abc"_s, 0, 0},
        {"the last place only", u"aaaaaaaaaaaaaaaaab"_s, u"ab"_s, 0, 16},
        {"first and last fit, middle does not", u"axxb ayyb"_s, u"ayyb"_s, 0, 5},
        {"empty text", u""_s, u"a"_s, 0, -1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TextSearch::indexOf(row.text, row.needle, row.from), row.expected);
    }
}

// The index keeps hashes, lengths and first twelve units beside its views:
// texts that share all of those up to a point must still be told apart.
TEST(TextIndex, FindsEachTextAndNoOther)
{
    const QString texts[] = {
        u""_s,
        u"A"_s,
        u"AB"_s,
        u"AB\u0000"_s,
        u"ABCDEFGH"_s,
        u"ABCDEFGHI"_s,
        u"ABCDEFGHJ"_s,
        u"ABCDEFGHIJ"_s,
        u"abcdefgh"_s,
        u"\U0001F600"_s,
        u"TCS|2026-10-15"_s,
        u"TCS|2026-10-16"_s,
        u"ABCDEFGHIJKL"_s,
        u"ABCDEFGHIJKLM"_s,
        u"ABCDEFGHIJKLN"_s,
    };
    for (const qsizetype room : {0, 4, 100}) {
        SCOPED_TRACE("room for " + std::to_string(room));
        TextIndex index;
        index.reset(room);
        for (qsizetype i = 0; i < qsizetype(std::size(texts)); ++i)
            EXPECT_EQ(index.findOrInsert(texts[i], i), i);
        EXPECT_EQ(index.size(), qsizetype(std::size(texts)));
        for (qsizetype i = 0; i < qsizetype(std::size(texts)); ++i) {
            // Another copy of the same text, not the one put in.
            const QString copy = QString(texts[i].constData(), texts[i].size());
            EXPECT_EQ(index.find(copy), i) << i;
            EXPECT_EQ(index.findOrInsert(copy, 99), i) << i;
        }
        EXPECT_EQ(index.find(u"ABCDEFGHK"), -1);
        EXPECT_EQ(index.find(u"ABCDEFGHIJKLO"), -1);
        EXPECT_EQ(index.find(u"ABC"), -1);
        EXPECT_EQ(index.find(QStringView()), 0); // a null text is the empty one
    }
}

// Many texts, put in past the room given, against a plain hash table.
TEST(TextIndex, GrowsAndAgreesWithAHashTable)
{
    std::mt19937 random(20261219);
    QList<QString> kept;
    QHash<QString, qsizetype> expected;
    TextIndex index;
    index.reset(8);
    for (int i = 0; i < 5000; ++i) {
        QString text = u"SYM"_s + QString::number(random() % 3000);
        const qsizetype value = index.findOrInsert(text, expected.size());
        if (!expected.contains(text)) {
            expected.insert(text, expected.size());
            kept.append(text); // the index holds a view of it
        }
        ASSERT_EQ(value, expected.value(text));
    }
    EXPECT_EQ(index.size(), expected.size());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(index.find(it.key()), it.value());
    EXPECT_EQ(index.find(u"SYM3000"), -1);
}

// The batched forms give what one call at a time gives, in order, also for
// texts repeated within a batch, texts past the head and batches shorter
// than the look-ahead.
TEST(TextIndex, BatchesAgreeWithSingleCalls)
{
    std::mt19937 random(20261217);
    for (const int count : {0, 1, 5, 3000}) {
        SCOPED_TRACE("batch of " + std::to_string(count));
        QList<QString> texts;
        for (int i = 0; i < count; ++i)
            texts.append(QString(i % 3 ? u"LONGSYMBOLNAME"_s : u"S"_s) + QString::number(random() % 1000));
        TextIndex single;
        single.reset(0);
        QList<qsizetype> expected;
        for (int i = 0; i < count; ++i)
            expected.append(single.findOrInsert(texts[i], i));

        TextIndex batched;
        batched.reset(0);
        QList<qsizetype> inserted;
        batched.insertEach(
            count, [&](qsizetype i) { return QStringView(texts[i]); },
            [&](qsizetype i) {
                inserted.append(i);
                return i;
            });
        EXPECT_EQ(inserted.size(), count);
        EXPECT_EQ(batched.size(), single.size());

        QList<QString> asked = texts;
        asked.append(u"LONGSYMBOLNAME1000"_s);
        asked.append(u"S1000"_s);
        QList<qsizetype> found;
        batched.findEach(
            asked.size(), [&](qsizetype i) { return QStringView(asked[i]); },
            [&](qsizetype i, qsizetype value) {
                EXPECT_EQ(i, found.size());
                found.append(value);
            });
        ASSERT_EQ(found.size(), asked.size());
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(found[i], expected[i]) << i;
        EXPECT_EQ(found[count], -1);
        EXPECT_EQ(found[count + 1], -1);
    }
}
