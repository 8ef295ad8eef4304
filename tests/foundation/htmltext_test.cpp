/*
 * Checks how HTMLText turns markup into plain text, links, tables and blocks. Tables of fixed
 * cases come first and pin down single rules. Then the regular expressions in Patterns serve as a
 * reference, and 20,000 random texts must give the same result both ways. The reference is not
 * wholly independent: it decodes each single reference through HTMLText::decodeEntities, and its
 * table and block readers use HTMLText::captures and HTMLText::strip, so the fixed cases are what
 * pins those down.
 */
#include "foundation/htmltext.h"
#include "foundation/regex.h"
#include "foundation/unicodetext.h"

#include <gtest/gtest.h>

#include <random>

using namespace Qt::Literals::StringLiterals;

namespace {

// One row for both the DecodeEntities and the Strip suite; the name ends up in the test's name, so
// it must be unique within its table.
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
    testing::Values(TextCase{"mixed", u"A&rsquo;s &amp; B&#8377;5 caf&eacute; &ndash; &#x20B9; &unknown;"_s,
                             u"A\u2019s & B\u20B95 caf\u00E9 \u2013 \u20B9 &unknown;"_s},
                    TextCase{"upperCaseNameFoundInLowerCase", u"&AMP;"_s, u"&"_s},
                    TextCase{"mixedCaseName", u"&Eacute;"_s, u"\u00E9"_s},
                    TextCase{"surrogateStays", u"&#xD800;"_s, u"&#xD800;"_s},
                    TextCase{"beyondUnicodeStays", u"&#1114112;"_s, u"&#1114112;"_s},
                    TextCase{"hexAmpersand", u"&#x26;"_s, u"&"_s}, TextCase{"decimalAmpersand", u"&#38;"_s, u"&"_s},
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

// Blanks left by removed tags close up before a punctuation mark only if a space or the end
// follows it: "end ." becomes "end.", while "3 .5" keeps its blank. Tags go before references are
// decoded, so an escaped tag comes out as visible text.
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
    // Surrounding whitespace is dropped and the scheme matches in either case, yet the text
    // returned keeps its own capitals.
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
        // Has to be an ASSERT: past this point a url implies a wanted value, so dereferencing
        // c.want is valid.
        ASSERT_EQ(url.has_value(), c.want.has_value()) << c.name;
        if (url) {
            EXPECT_EQ(url->text, *c.want) << c.name;
        }
    }
}

TEST(Captures, SkipsMatchesWithoutGroupOne)
{
    static const Regex rx(u"a(\\d)?");
    // The lone "a" in the middle matches but has no digit, so it adds nothing to the list, not
    // even a blank entry.
    EXPECT_EQ(HTMLText::captures(rx, u"a1 a a2"), (QStringList{u"1"_s, u"2"_s}));
}

TEST(FirstMatch, GivesEveryGroupAndBlankForUnmatched)
{
    static const Regex rx(u"(x)(y)?(z)");
    // The leftmost match wins, "xz" rather than the later "xyz". The unmatched second group still
    // takes a place, so an index in the list equals the group's number.
    EXPECT_EQ(HTMLText::firstMatch(rx, u"..xz..xyz"), (QStringList{u"xz"_s, u"x"_s, QString(), u"z"_s}));
    EXPECT_EQ(HTMLText::firstMatch(rx, u"nothing"), std::nullopt);
}

TEST(Tables, RowsAndCells)
{
    // Header and data cells are read alike and in either case of letters. The row without cells
    // must stay as an empty list, and the second table must not run into the first.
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
    // An ASSERT, since got[0] is read next.
    ASSERT_EQ(got.size(), 1);
    // The outer table stops at the inner "</table>": its "lost" row is gone.
    for (const auto &row : got[0])
        EXPECT_FALSE(row.contains(u"lost"_s));
    EXPECT_TRUE(HTMLText::tables(u"<table><tr><td>x</td></tr>"_s).isEmpty());
}

TEST(Blocks, FirstBlockParagraphsHeadings)
{
    // A block holding only blanks is passed over, and two line breaks in a row end a block just as
    // a tag does. With no text at all the result is empty.
    EXPECT_EQ(HTMLText::firstBlock(u"<div>Opening text.</div><p>Second paragraph.</p>"), u"Opening text.");
    EXPECT_EQ(HTMLText::firstBlock(u"<div><p> </p></div><br><br><span>x</span>"), u"x");
    EXPECT_EQ(HTMLText::firstBlock(u"Lead<br/> <br>Rest"), u"Lead");
    EXPECT_EQ(HTMLText::firstBlock(u"<p></p><div></div>"), QString());
    EXPECT_EQ(HTMLText::firstBlock(QString()), QString());

    EXPECT_EQ(HTMLText::paragraphs(u"<p class=a>One &amp; two</p><p> </p><P>Three</P>"),
              (QStringList{u"One & two"_s, u"Three"_s}));
    // Levels stop at six, so h7 is ignored, and the empty h3 leaves no entry.
    EXPECT_EQ(HTMLText::headings(u"<h2>About</h2><h7>no</h7><h6 id=x>Six</h6><h3></h3>"),
              (QStringList{u"About"_s, u"Six"_s}));
    EXPECT_TRUE(HTMLText::paragraphs(QString()).isEmpty());
}

// The helpers read tags and character references in one pass by hand; these
// are the patterns they stand for, applied as the engine applies them. Both
// must give the same on every text.
namespace Patterns {

// The dot has to match line breaks as well, or a cell or paragraph spread over several lines would
// be missed.
constexpr int blockOptions = Regex::CaseInsensitive | Regex::DotMatchesLineSeparators;

QString decodeEntities(QStringView text)
{
    // The limits decide what stays as text: at most seven decimal digits, six hex digits, or a
    // name of two to eleven characters starting with a letter.
    static const Regex entity(u"&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[a-zA-Z][a-zA-Z0-9]{1,10});");
    QString source = text.toString();
    // Must come before matching, so that an ampersand written as a JSON escape can begin a
    // reference.
    source.replace(u"\\u0026"_s, u"&"_s);
    QString out;
    // End of the part already copied. Each round adds the plain text between the previous match
    // and this one, then the decoded reference.
    qsizetype done = 0;
    for (const Regex::Match &m : entity.allMatches(source)) {
        out += QStringView(source).mid(done, m.start() - done);
        // One reference alone: what it is replaced by is not the point here.
        out += HTMLText::decodeEntities(m.view(source));
        done = m.end();
    }
    // The tail after the last match, or the whole text if there was none.
    out += QStringView(source).mid(done);
    return out;
}

QString strip(QStringView html)
{
    static const Regex lineBreak(u"<br\\s*/?>", Regex::CaseInsensitive);
    // At least one character is needed between the brackets, so "<>" stays as text, and so does a
    // "<" with no ">" after it.
    static const Regex tag(u"<[^>]+>");
    static const Regex whitespace(u"\\s+");
    static const Regex spaceBeforePunctuation(u"\\s+([,.;:!?])(?=\\s|$)");
    QString text = lineBreak.replaced(html, u" ");
    // A blank rather than nothing, so that words on either side of a tag do not run together.
    text = tag.replaced(text, u" ");
    // Only after the tags are gone; decoded earlier, "&lt;b&gt;" would be removed as a tag.
    text = decodeEntities(text);
    text.replace(QChar(0x00A0), u' ');
    text = whitespace.replaced(text, u" ");
    // The lookahead consumes nothing, so the space after the mark survives: "a , b" becomes "a,
    // b".
    text = spaceBeforePunctuation.replaced(text, u"$1");
    // Comes last because a tag at either end has left a blank there.
    return UnicodeText::trimmed(text);
}

QList<HTMLText::Table> tables(QStringView html)
{
    // The lazy group ends at the first closing tag, so a nested table cuts its outer one short.
    // The word boundary keeps "<tablex>" out. The group also holds the rest of the opening tag,
    // which does no harm as only rows are looked for in it.
    static const Regex table(u"<table\\b(.*?)</table>", blockOptions);
    static const Regex row(u"<tr\\b[^>]*>(.*?)</tr>", blockOptions);
    // Opening and closing names need not agree, so "<td>x</th>" counts as a cell.
    static const Regex cell(u"<t[hd]\\b[^>]*>(.*?)</t[hd]>", blockOptions);
    QList<HTMLText::Table> out;
    for (const QString &t : HTMLText::captures(table, html)) {
        HTMLText::Table rows;
        for (const QString &r : HTMLText::captures(row, t)) {
            QStringList cells;
            for (const QString &c : HTMLText::captures(cell, r))
                cells.append(HTMLText::strip(c));
            // Added even when no cell was found, so a row keeps its place in the table.
            rows.append(cells);
        }
        out.append(rows);
    }
    return out;
}

QString firstBlock(QStringView html)
{
    // Opening and closing tags both count as boundaries, so text between two blocks forms a piece
    // of its own. A single line break does not divide.
    static const Regex boundary(u"</?(?:p|div|ul|ol|li|h[1-6]|table|section)\\b[^>]*>|<br\\s*/?>\\s*<br\\s*/?>",
                                Regex::CaseInsensitive);
    // U+0001 marks the cuts. One already present in the text divides it too, and the random pieces
    // below include that character.
    const QString marked = boundary.replaced(html, u"\u0001");
    for (QStringView piece : QStringView(marked).split(QChar(0x0001), Qt::SkipEmptyParts))
        if (QString text = HTMLText::strip(piece); !text.isEmpty())
            return text;
    return QString();
}

// Expects the wanted content in group one of the pattern. Entries with no text left after
// stripping are dropped, so the result can be shorter than the number of matches.
QStringList stripped(const Regex &pattern, QStringView html)
{
    QStringList out;
    for (const QString &capture : HTMLText::captures(pattern, html))
        if (QString text = HTMLText::strip(capture); !text.isEmpty())
            out.append(text);
    return out;
}

QStringList paragraphs(QStringView html)
{
    // The word boundary rejects "<pre>" and also "<p_", because an underscore counts as a word
    // character.
    static const Regex paragraph(u"<p\\b[^>]*>(.*?)</p>", blockOptions);
    return stripped(paragraph, html);
}

QStringList headings(QStringView html)
{
    // The two levels are not compared, so "<h1>x</h2>" is read as a heading.
    static const Regex heading(u"<h[1-6]\\b[^>]*>(.*?)</h[1-6]>", blockOptions);
    return stripped(heading, html);
}

} // namespace Patterns

// Texts stitched at random from the pieces of tags, references and blocks,
// so that most hold a near miss: a tag never closed, a reference one digit
// too long, a tag name that runs on.
TEST(HTMLTextAgreement, TextsStitchedFromMarkupAgreeWithThePatterns)
{
    // Several pieces sit right at a limit: a name of eleven letters beside one of twelve, a number
    // of seven digits beside one of eight. Others are halves that a neighbour may complete, such
    // as "&nbsp" followed by ";" or "<br" followed by ">".
    const QString pieces[] = {
        u"<"_s,
        u">"_s,
        u"<>"_s,
        u"<b>"_s,
        u"</b>"_s,
        u"<br>"_s,
        u"<BR/>"_s,
        u"<br  />"_s,
        u"<br"_s,
        u" "_s,
        u"  "_s,
        u"\n"_s,
        u"\u00a0"_s,
        u"\u2003"_s,
        u"&"_s,
        u"&amp;"_s,
        u"&AMP;"_s,
        u"&#x41;"_s,
        u"&#X4g;"_s,
        u"&#38;"_s,
        u"&#12345678;"_s,
        u"&#1234567"_s,
        u"&abcdefghijk;"_s,
        u"&abcdefghijkl;"_s,
        u"&nbsp"_s,
        u";"_s,
        u"#"_s,
        u"x"_s,
        u"1"_s,
        u"\\u0026"_s,
        u"\\u002"_s,
        u"<table"_s,
        u"<table>"_s,
        u"</table>"_s,
        u"<TABLE class=t>"_s,
        u"<tablex>"_s,
        u"<tr>"_s,
        u"<tr "_s,
        u"</tr>"_s,
        u"<td>"_s,
        u"<th class=a>"_s,
        u"</td>"_s,
        u"</TH>"_s,
        u"<p>"_s,
        u"<p "_s,
        u"<P>"_s,
        u"</p>"_s,
        u"<pre>"_s,
        u"<p_"_s,
        u"<h1>"_s,
        u"</h1>"_s,
        u"<h7>"_s,
        u"<div>"_s,
        u"</div>"_s,
        u"<section>"_s,
        u"<li>"_s,
        u","_s,
        u"."_s,
        u"a"_s,
        u"\u0001"_s,
        u"\u00e9"_s,
        u"\u0301"_s,
        u"</"_s,
        u"/"_s,
    };
    const int count = int(std::size(pieces));
    // The standard fixes this generator's output, and plain remainders are used instead of a
    // library distribution, so the texts are the same on every platform.
    std::mt19937 random(20261217);
    for (int round = 0; round < 20000; ++round) {
        QString html;
        // Between 1 and 30 pieces.
        const int length = 1 + int(random() % 30);
        for (int i = 0; i < length; ++i)
            html += pieces[random() % unsigned(count)];
        // Adds the text to the message of any failure below, which is enough to repeat the case by
        // itself.
        SCOPED_TRACE("html: " + html.toStdString());
        EXPECT_EQ(HTMLText::decodeEntities(html), Patterns::decodeEntities(html));
        EXPECT_EQ(HTMLText::strip(html), Patterns::strip(html));
        EXPECT_EQ(HTMLText::tables(html), Patterns::tables(html));
        EXPECT_EQ(HTMLText::firstBlock(html), Patterns::firstBlock(html));
        EXPECT_EQ(HTMLText::paragraphs(html), Patterns::paragraphs(html));
        EXPECT_EQ(HTMLText::headings(html), Patterns::headings(html));
        if (::testing::Test::HasFailure())
            return; // one text that shows the difference is enough
    }
}

} // namespace
