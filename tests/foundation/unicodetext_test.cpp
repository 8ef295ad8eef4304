/*
 * Lowercasing and trimming are checked against fixed tables and against Qt's own QString::toLower.
 * Rows of one shared shape feed three parameterised fixtures, one for each function under test.
 * Two plain tests after them cover what a table can't show: results at each place of an inserted
 * unit in texts of growing length, and whether an unchanged text keeps its data block. One test
 * changes the process-wide locale and has to put it back before it ends.
 */
#include "foundation/unicodetext.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>

using namespace Qt::Literals::StringLiterals;

namespace {

struct TextRow
{
    // Becomes part of the gtest test name, so it must be unique within its suite and hold only
    // ASCII letters, digits or underscores.
    const char *name;
    QString text;
    QString expected;
};

// Found by gtest through argument-dependent lookup, so it must stay in the namespace of TextRow.
// Without it a failing row is printed as raw bytes.
void PrintTo(const TextRow &row, std::ostream *os)
{
    *os << row.name;
}

std::string rowName(const testing::TestParamInfo<TextRow> &info)
{
    return info.param.name;
}

class Lowercased : public testing::TestWithParam<TextRow>
{
};

TEST_P(Lowercased, UsesDefaultUnicodeMapping)
{
    EXPECT_EQ(UnicodeText::lowercased(GetParam().text), GetParam().expected);
}

// A capital sigma at the end of a word becomes U+03C2, not the usual U+03C3. The lone surrogate is
// joined to its neighbour with + because a hex escape takes every hex digit after it, and B would
// be read as one.
INSTANTIATE_TEST_SUITE_P(Rows, Lowercased,
                         testing::Values(TextRow{"Ascii", u"ABC Ltd. 123"_s, u"abc ltd. 123"_s},
                                         TextRow{"Latin1", u"\u00c9TAT \u00c0"_s, u"\u00e9tat \u00e0"_s},
                                         // Capital I with dot above keeps its dot as a combining mark.
                                         TextRow{"DottedCapitalI", u"\u0130STANBUL"_s, u"i\u0307stanbul"_s},
                                         TextRow{"PlainCapitalIIsNotDotless", u"INFRA"_s, u"infra"_s},
                                         TextRow{"FinalSigma", u"\u039f\u0394\u039f\u03a3"_s,
                                                 u"\u03bf\u03b4\u03bf\u03c2"_s},
                                         TextRow{"AstralCapital", u"\U00010400"_s, u"\U00010428"_s},
                                         TextRow{"LoneSurrogateKept", u"A\xd800"_s + u"B"_s, u"a\xd800"_s + u"b"_s},
                                         TextRow{"Empty", QString(), QString()}),
                         rowName);

TEST(LowercasedLocale, TurkishSettingsChangeNothing)
{
    const QLocale savedDefault;
    // Copied into a string, since a later setlocale call may overwrite the buffer the pointer
    // refers to.
    const std::string savedC = std::setlocale(LC_ALL, nullptr);
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    std::setlocale(LC_ALL, "tr_TR.UTF-8"); // may not exist; the Qt default is set either way
    EXPECT_EQ(UnicodeText::lowercased(u"INFRA \u0130"), u"infra i\u0307"_s);
    std::setlocale(LC_ALL, savedC.c_str());
    QLocale::setDefault(savedDefault);
}

class Trimmed : public testing::TestWithParam<TextRow>
{
};

TEST_P(Trimmed, DropsWhiteSpaceAndLineBreaks)
{
    EXPECT_EQ(UnicodeText::trimmed(GetParam().text), GetParam().expected);
}

// Only the ends are touched: " a \n b " keeps its inner line break. QString() equals any empty
// text, so the OnlySpace row doesn't tell null from empty.
INSTANTIATE_TEST_SUITE_P(Rows, Trimmed,
                         testing::Values(TextRow{"Blanks", u"  ABC  "_s, u"ABC"_s},
                                         TextRow{"TabsAndLineBreaks", u"\t\r\n ABC \n"_s, u"ABC"_s},
                                         TextRow{"UnicodeSpaces", u"\u00a0\u3000x y\u2028\u0085"_s, u"x y"_s},
                                         TextRow{"InnerSpaceStays", u" a \n b "_s, u"a \n b"_s},
                                         TextRow{"OnlySpace", u" \n\t "_s, QString()},
                                         TextRow{"LoneSurrogateStops", u"\xd800 "_s, u"\xd800"_s}),
                         rowName);

class TrimmedSpaces : public testing::TestWithParam<TextRow>
{
};

TEST_P(TrimmedSpaces, KeepsLineBreaks)
{
    EXPECT_EQ(UnicodeText::trimmedSpaces(GetParam().text), GetParam().expected);
}

// Trimming stops at the first line break from either end: " \nABC\r\n " loses just its outer
// blanks.
INSTANTIATE_TEST_SUITE_P(Rows, TrimmedSpaces,
                         testing::Values(TextRow{"Blanks", u"  ABC  "_s, u"ABC"_s},
                                         TextRow{"Tabs", u"\tABC\t"_s, u"ABC"_s},
                                         TextRow{"LineBreaksStay", u" \nABC\r\n "_s, u"\nABC\r\n"_s},
                                         TextRow{"UnicodeSpaces", u"\u00a0\u2009x\u3000"_s, u"x"_s},
                                         TextRow{"LineSeparatorStays", u"\u2028x"_s, u"\u2028x"_s}),
                         rowName);

} // namespace

// The ASCII lower case is made eight units at a time: a capital or a unit
// outside ASCII at every place of texts around that width must come out as
// the tables have it.
TEST(LowercasedBlocks, CapitalsAndOtherScriptsAtEveryPlace)
{
    struct Insert
    {
        const char *name;
        // A text and not a single unit, because U+10400 takes two UTF-16 units.
        QString unit;
    };
    const Insert inserts[] = {
        {"capital", u"Q"_s},          {"first capital", u"A"_s},
        {"last capital", u"Z"_s},     {"after Z", u"["_s},
        {"before A", u"@"_s},         {"latin capital", u"\u00C9"_s},
        {"dotted I", u"\u0130"_s},    {"pair above U+FFFF", u"\U00010400"_s},
        {"kelvin sign", u"\u212A"_s},
    };
    for (const Insert &insert : inserts) {
        for (int length = 0; length <= 20; ++length) {
            for (int at = 0; at <= length; ++at) {
                QString text = u"abcdefghijklmnopqrstuvwxyz"_s.left(length);
                text.insert(at, insert.unit);
                SCOPED_TRACE(std::string(insert.name) + " at " + std::to_string(at) + " of " + std::to_string(length));
                // Qt's own mapping is the default one for these units.
                EXPECT_EQ(UnicodeText::lowercased(QStringView(text)), text.toLower());
                // Its 32 units outlast the longest result, 20 letters and a pair, so units left
                // over from the old content would show.
                QString into = u"some earlier text that is longer"_s;
                UnicodeText::lowercaseInto(text, into);
                EXPECT_EQ(into, text.toLower());
            }
        }
    }
}

// A text that needs no change comes back sharing its data; one that does
// comes back changed.
TEST(TextsThatNeedNothing, ComeBackThemselves)
{
    struct Row
    {
        const char *name;
        QString text;
        bool trimmedShares;
        bool lowercasedShares;
    };
    // "café" is already in lower case, yet its row expects a new string: a unit outside ASCII is
    // enough to give up sharing.
    const Row rows[] = {
        {"plain lower case", u"tata motors"_s, true, true}, {"capitals", u"Tata Motors"_s, true, false},
        {"blank at the end", u"tata "_s, false, true},      {"line break at the start", u"\ntata"_s, false, true},
        {"outside ASCII", u"caf\u00e9"_s, true, false},     {"empty", u""_s, true, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Texts of the heap, as read ones are (literals share nothing).
        const QString text(row.text.constData(), row.text.size());
        const QString trimmed = UnicodeText::trimmed(text);
        EXPECT_EQ(trimmed, UnicodeText::trimmed(QStringView(text)));
        EXPECT_EQ(UnicodeText::trimmedView(text), QStringView(trimmed));
        const QString lowered = UnicodeText::lowercased(text);
        EXPECT_EQ(lowered, UnicodeText::lowercased(QStringView(text)));
        // An empty text may have no data block of its own, so sharing tells nothing about it.
        if (!text.isEmpty()) {
            EXPECT_EQ(trimmed.isSharedWith(text), row.trimmedShares);
            EXPECT_EQ(lowered.isSharedWith(text), row.lowercasedShares);
        }
    }
}
