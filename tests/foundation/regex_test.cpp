/*
 * Pins down what the program may expect of Regex: positions, anchoring, syntax, replacement
 * templates, limits on runaway searches and use from several threads. A match holds positions
 * counted in UTF-16 units, and the text is handed in again to read a group from it. A search that
 * finds nothing, gets an unusable range or gives up reports no match, and replacing then returns
 * the text unchanged.
 */
#include "foundation/regex.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// A pair lets one expectation compare start and length together.
std::pair<qsizetype, qsizetype> span(const Regex::Range &r)
{
    return {r.start, r.length};
}

// Positions

TEST(RegexRanges, CountUtf16UnitsAcrossAstralCharactersAndRupeeSign)
{
    static const Regex price(u"\u20b9(\\d[\\d,]*)");
    // U+1F600 takes two units, so the rupee sign stands at unit 3.
    const QString text = u"\U0001F600 \u20b91,234 and \u20b95"_s;
    const auto m = price.firstMatch(text);
    ASSERT_TRUE(m);
    // The whole match is the rupee sign plus the five units of "1,234", so it starts at 3 with
    // length 6. Group 1 leaves out the sign and starts at 4 with length 5.
    EXPECT_EQ(span(m->range()), std::make_pair(qsizetype(3), qsizetype(6)));
    EXPECT_EQ(span(m->range(1)), std::make_pair(qsizetype(4), qsizetype(5)));
    // The text must be the one that was searched, since the match supplies only positions into it.
    EXPECT_EQ(m->view(text, 1), u"1,234");
    const auto all = price.allMatches(text);
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[1].captured(text, 1), u"5"_s);
}

TEST(RegexRanges, LoneSurrogatesAreOrdinaryUnits)
{
    static const Regex word(u"abc");
    static const Regex any(u".");
    // Split so that the a of "abc" is not read as a hexadecimal digit of the escape. The text has
    // five units, and the dot below matches each surrogate on its own.
    const QString text = u"\xd800"_s + u"abc\xdc00"_s;
    const auto m = word.firstMatch(text);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->start(), 1);
    EXPECT_EQ(any.allMatches(text).size(), 5);
    EXPECT_EQ(word.replaced(text, u"x"), u"\xd800x\xdc00"_s);
}

TEST(RegexRanges, GroupThatTookNoPartIsAbsent)
{
    static const Regex rx(u"(a)(b)?(c)");
    const QString text = u"xac"_s;
    const auto m = rx.firstMatch(text);
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->has(1));
    EXPECT_FALSE(m->has(2));
    // A null view, not merely an empty one, marks a group that took no part.
    EXPECT_TRUE(m->view(text, 2).isNull());
    EXPECT_FALSE(m->has(7)); // no such group
    EXPECT_EQ(rx.groupCount(), 3);
}

TEST(RegexRanges, SearchStaysInsideTheGivenRange)
{
    static const Regex digits(u"\\d+");
    const QString text = u"12 345 6789"_s;
    // The range may begin inside a number: unit 4 is the 4 of "345", so only "45" is found.
    const auto m = digits.firstMatch(text, 4, 9);
    ASSERT_TRUE(m);
    EXPECT_EQ(span(m->range()), std::make_pair(qsizetype(4), qsizetype(2)));
    // The end is exclusive. Units 1 to 7 hold "2 345 6", so the first and last numbers are cut to
    // one digit each.
    const auto all = digits.allMatches(text, 1, 8);
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(span(all[0].range()), std::make_pair(qsizetype(1), qsizetype(1)));
    EXPECT_EQ(span(all[2].range()), std::make_pair(qsizetype(7), qsizetype(1)));
    // A start beyond the text and an end before the start both mean no match.
    EXPECT_FALSE(digits.firstMatch(text, 50));
    EXPECT_FALSE(digits.firstMatch(text, 3, 2));
}

TEST(RegexAnchoring, MatchAtMustBeginAtTheStartOfTheRange)
{
    static const Regex digits(u"\\d+");
    const QString text = u"abc123"_s;
    // The digits stand further on, and matchAt does not search for them; firstMatch does, as the
    // last line shows.
    EXPECT_FALSE(digits.matchAt(text));
    const auto m = digits.matchAt(text, 3);
    ASSERT_TRUE(m);
    EXPECT_EQ(span(m->range()), std::make_pair(qsizetype(3), qsizetype(3)));
    EXPECT_TRUE(digits.firstMatch(text));
}

TEST(RegexAnchoring, CaretAndDollarMeanWholeTextOnly)
{
    static const Regex start(u"^b");
    static const Regex end(u"a$");
    // Neither anchor stops at the line break, as it would in a multiline mode.
    EXPECT_FALSE(start.contains(u"a\nb"));
    EXPECT_FALSE(end.contains(u"a\nb"));
    EXPECT_TRUE(start.contains(u"b\na"));
}

TEST(RegexMatches, AllMatchesDoNotOverlap)
{
    static const Regex pair(u"aa");
    const auto all = pair.allMatches(u"aaaaa");
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].start(), 0);
    EXPECT_EQ(all[1].start(), 2);
}

TEST(RegexMatches, EmptyMatchesAdvance)
{
    static const Regex maybe(u"x*");
    // There is an empty match before each of the three letters and one at the end of the text.
    // After an empty match the search has to move on, or it would find the same one for ever.
    EXPECT_EQ(maybe.allMatches(u"abc").size(), 4);
    EXPECT_EQ(maybe.replaced(u"abc", u"-"), u"-a-b-c-"_s);
}

// Syntax the program's patterns rely on.

struct SyntaxRow
{
    const char *name;
    QString pattern;
    int options;
    QString text;
    QString firstMatch; // empty: no match
};

void PrintTo(const SyntaxRow &row, std::ostream *os)
{
    *os << row.name;
}

class RegexSyntax : public testing::TestWithParam<SyntaxRow>
{
};

TEST_P(RegexSyntax, FindsExpectedText)
{
    const SyntaxRow &row = GetParam();
    const Regex rx(row.pattern, row.options);
    const auto m = rx.firstMatch(row.text);
    // An empty expectation means no match, so a row cannot expect a match of zero length.
    if (row.firstMatch.isEmpty()) {
        EXPECT_FALSE(m);
        return;
    }
    ASSERT_TRUE(m);
    EXPECT_EQ(m->captured(row.text), row.firstMatch);
}

// The classes follow Unicode: \d takes Arabic-Indic digits, \w accented letters and \s the
// no-break space. Text found by \d is therefore not always a number that NumberText would read.
// \d{2,3} passes over the single 1 and takes 123 out of 12345.
INSTANTIATE_TEST_SUITE_P(
    Rows, RegexSyntax,
    testing::Values(
        SyntaxRow{"CaseSensitiveByDefault", u"held on"_s, Regex::NoOptions, u"HELD ON"_s, QString()},
        SyntaxRow{"CaseInsensitive", u"held on"_s, Regex::CaseInsensitive, u"To be HELD On"_s, u"HELD On"_s},
        SyntaxRow{"DotStopsAtLineBreak", u"<p>(.*)</p>"_s, Regex::CaseInsensitive, u"<P>a\nb</P>"_s, QString()},
        SyntaxRow{"DotAllCrossesLineBreak", u"<p>(.*)</p>"_s, Regex::CaseInsensitive | Regex::DotMatchesLineSeparators,
                  u"<P>a\nb</P>"_s, u"<P>a\nb</P>"_s},
        SyntaxRow{"LazyRepetition", u"a.*?b"_s, Regex::NoOptions, u"aXbYb"_s, u"aXb"_s},
        SyntaxRow{"GreedyRepetition", u"a.*b"_s, Regex::NoOptions, u"aXbYb"_s, u"aXbYb"_s},
        SyntaxRow{"CountedRepetition", u"\\d{2,3}"_s, Regex::NoOptions, u"1 12345"_s, u"123"_s},
        SyntaxRow{"PositiveLookAhead", u"\\d+(?=%)"_s, Regex::NoOptions, u"12 x 34%"_s, u"34"_s},
        SyntaxRow{"NegatedClassWithRange", u"[^a-z ]+"_s, Regex::NoOptions, u"abc DEF"_s, u"DEF"_s},
        SyntaxRow{"EscapedMetacharacters", u"\\$\\(1\\.5\\)"_s, Regex::NoOptions, u"x$(1.5)"_s, u"$(1.5)"_s},
        SyntaxRow{"UnicodeDigit", u"\\d+"_s, Regex::NoOptions, u"x\u0663\u0664"_s, u"\u0663\u0664"_s},
        SyntaxRow{"UnicodeWordAndBoundary", u"\\b\\w+\\b"_s, Regex::NoOptions, u" \u00e9t\u00e9 "_s,
                  u"\u00e9t\u00e9"_s},
        SyntaxRow{"UnicodeSpace", u"a\\sb"_s, Regex::NoOptions, u"a\u00a0b"_s, u"a\u00a0b"_s},
        SyntaxRow{"NonCapturingAlternation", u"(?:st|nd)\\b"_s, Regex::NoOptions, u"2nd"_s, u"nd"_s}),
    [](const auto &info) { return std::string(info.param.name); });

// Replacement templates

struct ReplaceRow
{
    const char *name;
    QString pattern;
    QString text;
    QString replacement;
    QString expected;
};

void PrintTo(const ReplaceRow &row, std::ostream *os)
{
    *os << row.name;
}

class RegexReplace : public testing::TestWithParam<ReplaceRow>
{
};

TEST_P(RegexReplace, ExpandsTemplate)
{
    const ReplaceRow &row = GetParam();
    EXPECT_EQ(Regex(row.pattern).replaced(row.text, row.replacement), row.expected);
}

// $0 is the whole match and a backslash makes the dollar literal. With a single group, $10 means
// group 1 followed by a 0. A group that exists but took no part expands to nothing, while a group
// the pattern lacks leaves the entire text as it was, even where the pattern matches.
INSTANTIATE_TEST_SUITE_P(
    Rows, RegexReplace,
    testing::Values(
        ReplaceRow{"FirstGroup", u"(\\d)\\s*(?:st|nd|rd|th)\\b"_s, u"12th and 1 st"_s, u"$1"_s, u"12 and 1"_s},
        ReplaceRow{"TwoGroups", u"(ended|ending)(\\d)"_s, u"ended30 ending1"_s, u"$1 $2"_s, u"ended 30 ending 1"_s},
        ReplaceRow{"OneBlank", u"\\s+"_s, u" a \t\n b "_s, u" "_s, u" a b "_s},
        ReplaceRow{"ControlCharacter", u"<br\\s*/?>"_s, u"a<br/>b<br>"_s, u"\u0001"_s, u"a\u0001b\u0001"_s},
        ReplaceRow{"EmptyTemplateDeletes", u"<[^>]+>"_s, u"<b>bold</b>"_s, QString(), u"bold"_s},
        ReplaceRow{"NoMatchKeepsText", u"z"_s, u"abc"_s, u"$0"_s, u"abc"_s},
        ReplaceRow{"WholeMatch", u"b+"_s, u"abbc"_s, u"[$0]"_s, u"a[bb]c"_s},
        ReplaceRow{"GroupThatTookNoPartIsEmpty", u"a(x)?b"_s, u"ab axb"_s, u"<$1>"_s, u"<> <x>"_s},
        ReplaceRow{"DigitAfterLastGroupIsLiteral", u"(a)"_s, u"a"_s, u"$10"_s, u"a0"_s},
        ReplaceRow{"EscapedDollar", u"a"_s, u"a"_s, u"\\$1"_s, u"$1"_s},
        ReplaceRow{"MissingGroupLeavesTextAlone", u"a"_s, u"abc"_s, u"$2"_s, u"abc"_s},
        ReplaceRow{"AstralTextAroundMatches", u"b"_s, u"\U0001F600b\U0001F600"_s, u"-"_s, u"\U0001F600-\U0001F600"_s}),
    [](const auto &info) { return std::string(info.param.name); });

// Hostile input

TEST(RegexTimeLimit, CatastrophicBacktrackingGivesUp)
{
    // A run of a's can be split between the two nested repetitions in exponentially many ways, and
    // without a b each of them fails. For 64 letters that is already about 2 to the power 63 ways.
    static const Regex nested(u"(a+)+b");
    // Short, and long enough for a larger allowance: both stop.
    for (const qsizetype size : {qsizetype(64), qsizetype(100000)}) {
        const QString hostile(size, u'a');
        // Giving up looks the same as finding nothing, so a caller cannot tell the two apart from
        // these results.
        EXPECT_FALSE(nested.firstMatch(hostile)) << size;
        EXPECT_FALSE(nested.matchAt(hostile)) << size;
        EXPECT_TRUE(nested.allMatches(hostile).isEmpty()) << size;
        EXPECT_EQ(nested.replaced(hostile, u"x"), hostile) << size;
    }
    // The pattern still works on honest text afterwards.
    EXPECT_TRUE(nested.contains(u"aab"));
}

TEST(RegexTimeLimit, LongHonestTextIsSearchedToTheEnd)
{
    static const Regex digits(u"\\d+");
    // Eight units repeated 50000 times make 400000 units with one number in each repeat. Many
    // cheap matches in one call must not add up to a search that gives up.
    const QString text = u"word 12 "_s.repeated(50000);
    EXPECT_EQ(digits.allMatches(text).size(), 50000);
    EXPECT_EQ(digits.replaced(text, u"#").count(u'#'), 50000);

    // A lazy match saves a backtracking point at every unit: a table of
    // 4 MB is still found whole, as one of 1.6 MB always was.
    static const Regex table(u"<table\\b(.*?)</table>", Regex::CaseInsensitive | Regex::DotMatchesLineSeparators);
    for (const qsizetype size : {qsizetype(1600000), qsizetype(4000000)}) {
        const QString html = u"<p>before</p><table>"_s + QString(size, u'x') + u"</table><p>after</p>"_s;
        const auto match = table.firstMatch(html);
        ASSERT_TRUE(match) << size;
        EXPECT_EQ(match->range(1).length, size + 1); // from the ">" of the opening tag
        EXPECT_EQ(table.allMatches(html).size(), 1) << size;
    }
}

TEST(RegexThreads, OnePatternServesManyThreadsAtOnce)
{
    static const Regex rx(u"(\\d{1,2})-([a-z]{3})-(\\d{4})");
    // Each thread counts in its own element, so no lock is needed. The vector has its full size
    // before the first thread starts and does not move while they run.
    std::vector<int> failures(8, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < failures.size(); ++t) {
        // t is copied because the loop goes on changing it. The rest is taken by reference and
        // outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                const QString text =
                    u"on "_s + QString::number(int(t) + 1) + u"-oct-20"_s + QString::number(10 + i % 90);
                const auto m = rx.firstMatch(text);
                if (!m || m->captured(text, 1) != QString::number(int(t) + 1)
                    || rx.replaced(text, u"$3") != u"on 20"_s + QString::number(10 + i % 90))
                    ++failures[t];
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    // Checked only after all threads have ended, when the counters are final.
    EXPECT_EQ(failures, std::vector<int>(failures.size(), 0));
}

} // namespace
