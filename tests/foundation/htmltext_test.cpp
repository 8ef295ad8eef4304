#include "foundation/htmltext.h"
#include "foundation/regex.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct TextCase
{
    const char *name;
    QString input;
    QString want;
};

void PrintTo(const TextCase &c, std::ostream *os)
{
    *os << c.name;
}

class DecodeEntities : public testing::TestWithParam<TextCase>
{
};

TEST_P(DecodeEntities, Decodes)
{
    EXPECT_EQ(HTMLText::decodeEntities(GetParam().input), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeEntities,
    testing::Values(
        TextCase{"mixed", u"A&rsquo;s &amp; B&#8377;5 caf&eacute; &ndash; &#x20B9; &unknown;"_s,
                 u"A\u2019s & B\u20B95 caf\u00E9 \u2013 \u20B9 &unknown;"_s},
        TextCase{"upperCaseNameFoundInLowerCase", u"&AMP;"_s, u"&"_s},
        TextCase{"mixedCaseName", u"&Eacute;"_s, u"\u00E9"_s},
        TextCase{"surrogateStays", u"&#xD800;"_s, u"&#xD800;"_s},
        TextCase{"beyondUnicodeStays", u"&#1114112;"_s, u"&#1114112;"_s},
        TextCase{"hexAmpersand", u"&#x26;"_s, u"&"_s},
        TextCase{"decimalAmpersand", u"&#38;"_s, u"&"_s},
        TextCase{"nameTooLong", u"&abcdefghijklm;"_s, u"&abcdefghijklm;"_s},
        TextCase{"eightDecimalDigits", u"&#00000038;"_s, u"&#00000038;"_s},
        TextCase{"nbspIsPlainSpace", u"a&nbsp;b"_s, u"a b"_s},
        TextCase{"oneScanOnly", u"&amp;lt;"_s, u"&lt;"_s},
        TextCase{"jsonEscapedAmpersand", u"Tata \\u0026 Sons \\u0026amp;"_s, u"Tata & Sons &"_s},
        TextCase{"nothingToDo", u"plain <b>text</b> \u0001 \\n"_s, u"plain <b>text</b> \u0001 \\n"_s},
        TextCase{"astralCodePoint", u"&#x1F600;"_s, QString::fromUcs4(U"\U0001F600")}),
    [](const auto &info) { return std::string(info.param.name); });

class Strip : public testing::TestWithParam<TextCase>
{
};

TEST_P(Strip, Strips)
{
    EXPECT_EQ(HTMLText::strip(GetParam().input), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Strip,
    testing::Values(TextCase{"entitiesAndBreak", u"<p>Tata&nbsp;&amp; Sons<br/>Ltd.</p>"_s, u"Tata & Sons Ltd."_s},
                    TextCase{"blankBeforePunctuationClosed", u"on <b>June 23, 2004</b>, the <i>company</i>."_s,
                             u"on June 23, 2004, the company."_s},
                    TextCase{"markNotFollowedBySpaceKeepsBlank", u"3 .5"_s, u"3 .5"_s},
                    TextCase{"markAtEnd", u"end ."_s, u"end."_s},
                    TextCase{"escapedTagSurvivesAsText", u"&lt;b&gt;bold&lt;/b&gt;"_s, u"<b>bold</b>"_s},
                    TextCase{"noBreakSpaceAndRuns", u"  a\u00A0\u00A0b \n\t c  "_s, u"a b c"_s},
                    TextCase{"upperCaseBreak", u"a<BR >b"_s, u"a b"_s},
                    TextCase{"onlyTags", u"<div><span></span></div>"_s, QString()}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(WebURL, AcceptsOnlyHttpLinksWithAHost)
{
    struct Case
    {
        const char *name;
        std::optional<QString> input;
        std::optional<QString> want;
    };
    const Case cases[] = {
        {"https", u"https://example.com/a?b=1"_s, u"https://example.com/a?b=1"_s},
        {"upperCaseSchemeAndSpaces", u"  HTTP://Example.com/x \n"_s, u"HTTP://Example.com/x"_s},
        {"javascript", u"javascript:alert(1)"_s, std::nullopt},
        {"file", u"file:///etc/passwd"_s, std::nullopt},
        {"noHost", u"https:///path"_s, std::nullopt},
        {"noScheme", u"example.com/x"_s, std::nullopt},
        {"blank", u"   "_s, std::nullopt},
        {"none", std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        const auto url = HTMLText::webURL(c.input);
        ASSERT_EQ(url.has_value(), c.want.has_value()) << c.name;
        if (url) {
            EXPECT_EQ(url->text, *c.want) << c.name;
        }
    }
}

TEST(Captures, SkipsMatchesWithoutGroupOne)
{
    static const Regex rx(u"a(\\d)?");
    EXPECT_EQ(HTMLText::captures(rx, u"a1 a a2"), (QStringList{u"1"_s, u"2"_s}));
}

TEST(FirstMatch, GivesEveryGroupAndBlankForUnmatched)
{
    static const Regex rx(u"(x)(y)?(z)");
    EXPECT_EQ(HTMLText::firstMatch(rx, u"..xz..xyz"), (QStringList{u"xz"_s, u"x"_s, QString(), u"z"_s}));
    EXPECT_EQ(HTMLText::firstMatch(rx, u"nothing"), std::nullopt);
}

TEST(Tables, RowsAndCells)
{
    const QString html = u"<table class=\"t\"><tr><th>Lot</th><TD>1&nbsp;x</td></tr>"
                         "<tr></tr><tr><td> <b>2</b> </td></tr></table>"
                         "<table><tr><td>second</td></tr></table>"_s;
    const QList<HTMLText::Table> want{
        {{u"Lot"_s, u"1 x"_s}, {}, {u"2"_s}},
        {{u"second"_s}},
    };
    EXPECT_EQ(HTMLText::tables(html), want);
    EXPECT_TRUE(HTMLText::tables(QString()).isEmpty());
}

TEST(Tables, NestedTableEndsAtFirstCloseAndUnclosedTableIsLost)
{
    const QString nested = u"<table><tr><td>a</td></tr><tr><td><table><tr><td>in</td></tr></table>"
                           "</td></tr><tr><td>lost</td></tr></table>"_s;
    const auto got = HTMLText::tables(nested);
    ASSERT_EQ(got.size(), 1);
    // The outer table stops at the inner "</table>": its "lost" row is gone.
    for (const auto &row : got[0])
        EXPECT_FALSE(row.contains(u"lost"_s));
    EXPECT_TRUE(HTMLText::tables(u"<table><tr><td>x</td></tr>"_s).isEmpty());
}

TEST(Blocks, FirstBlockParagraphsHeadings)
{
    EXPECT_EQ(HTMLText::firstBlock(u"<div>Opening text.</div><p>Second paragraph.</p>"), u"Opening text.");
    EXPECT_EQ(HTMLText::firstBlock(u"<div><p> </p></div><br><br><span>x</span>"), u"x");
    EXPECT_EQ(HTMLText::firstBlock(u"Lead<br/> <br>Rest"), u"Lead");
    EXPECT_EQ(HTMLText::firstBlock(u"<p></p><div></div>"), QString());
    EXPECT_EQ(HTMLText::firstBlock(QString()), QString());

    EXPECT_EQ(HTMLText::paragraphs(u"<p class=a>One &amp; two</p><p> </p><P>Three</P>"),
              (QStringList{u"One & two"_s, u"Three"_s}));
    EXPECT_EQ(HTMLText::headings(u"<h2>About</h2><h7>no</h7><h6 id=x>Six</h6><h3></h3>"),
              (QStringList{u"About"_s, u"Six"_s}));
    EXPECT_TRUE(HTMLText::paragraphs(QString()).isEmpty());
}

} // namespace
