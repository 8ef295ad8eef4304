#include "foundation/htmltext.h"

#include "foundation/regex.h"
#include "foundation/unicodetext.h"

#include <QHash>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace {

// The JSON escape of "&" that some replies leave undecoded inside their HTML.
constexpr QStringView escapedAmpersand = u"\\u0026";

const QHash<QString, QString> &named()
{
    static const QHash<QString, QString> table{
        {u"amp"_s, u"&"_s},         {u"nbsp"_s, u" "_s},        {u"quot"_s, u"\""_s},       {u"apos"_s, u"'"_s},
        {u"lt"_s, u"<"_s},          {u"gt"_s, u">"_s},          {u"rsquo"_s, u"\u2019"_s},  {u"lsquo"_s, u"\u2018"_s},
        {u"rdquo"_s, u"\u201D"_s},  {u"ldquo"_s, u"\u201C"_s},  {u"ndash"_s, u"\u2013"_s},  {u"mdash"_s, u"\u2014"_s},
        {u"hellip"_s, u"\u2026"_s}, {u"eacute"_s, u"\u00E9"_s}, {u"trade"_s, u"\u2122"_s},  {u"reg"_s, u"\u00AE"_s},
        {u"copy"_s, u"\u00A9"_s},   {u"bull"_s, u"\u2022"_s},   {u"middot"_s, u"\u00B7"_s}, {u"deg"_s, u"\u00B0"_s},
        {u"times"_s, u"\u00D7"_s},  {u"rupee"_s, u"\u20B9"_s},
    };
    return table;
}

const Regex &lineBreak()
{
    static const Regex rx(u"<br\\s*/?>", Regex::CaseInsensitive);
    return rx;
}
const Regex &whitespace()
{
    static const Regex rx(u"\\s+");
    return rx;
}
const Regex &spaceBeforePunctuation()
{
    static const Regex rx(u"\\s+([,.;:!?])(?=\\s|$)");
    return rx;
}
constexpr int blockOptions = Regex::CaseInsensitive | Regex::DotMatchesLineSeparators;

// An element read as its opening tag's lead, then its body up to the first
// closing tag: what "<p\b[^>]*>(.*?)</p>" finds, in one pass however the
// text ends. The engine would look for the closing tag from every opening one
// again, all the way to the end of a text in which none follows.
struct Element
{
    const Regex &lead;    // "<p\b": where an element may begin
    bool attributes;      // the lead is followed by "[^>]*>" before the body
    const Regex &closing; // "</p>"
};

const Element &tableElement()
{
    static const Regex lead(u"<table\\b", blockOptions);
    static const Regex closing(u"</table>", blockOptions);
    static const Element element{lead, false, closing};
    return element;
}
const Element &rowElement()
{
    static const Regex lead(u"<tr\\b", blockOptions);
    static const Regex closing(u"</tr>", blockOptions);
    static const Element element{lead, true, closing};
    return element;
}
const Element &cellElement()
{
    static const Regex lead(u"<t[hd]\\b", blockOptions);
    static const Regex closing(u"</t[hd]>", blockOptions);
    static const Element element{lead, true, closing};
    return element;
}
const Element &paragraphElement()
{
    static const Regex lead(u"<p\\b", blockOptions);
    static const Regex closing(u"</p>", blockOptions);
    static const Element element{lead, true, closing};
    return element;
}
const Element &headingElement()
{
    static const Regex lead(u"<h[1-6]\\b", blockOptions);
    static const Regex closing(u"</h[1-6]>", blockOptions);
    static const Element element{lead, true, closing};
    return element;
}

// The bodies of the element, left to right, as views into the text. The body
// of a match ends at the first closing tag after its start, so when none
// follows one opening tag, none follows any later one either.
QList<QStringView> bodies(const Element &element, QStringView text)
{
    QList<QStringView> out;
    qsizetype from = 0;
    while (from < text.size()) {
        const auto lead = element.lead.firstMatch(text, from);
        if (!lead)
            break;
        qsizetype start = lead->end();
        if (element.attributes) {
            // "[^>]*>": up to the first ">"; with none left, no later lead
            // can end its opening tag either.
            const qsizetype close = text.indexOf(u'>', start);
            if (close < 0)
                break;
            start = close + 1;
        }
        const auto closing = element.closing.firstMatch(text, start);
        if (!closing)
            break;
        out.append(text.sliced(start, closing->start() - start));
        from = closing->end();
    }
    return out;
}

// The block boundaries that firstBlock() splits at: an opening or closing
// tag of a block element, or two line breaks with nothing but white space
// between. The tags are read like an element's opening tag (see Element).
const Regex &blockTagLead()
{
    static const Regex rx(u"</?(?:p|div|ul|ol|li|h[1-6]|table|section)\\b", Regex::CaseInsensitive);
    return rx;
}
const Regex &doubleLineBreak()
{
    static const Regex rx(u"<br\\s*/?>\\s*<br\\s*/?>", Regex::CaseInsensitive);
    return rx;
}

// The replacement of one entity body, or nothing when it stays as written.
std::optional<QString> replacement(QStringView body)
{
    std::optional<uint> codePoint;
    if (body.startsWith(u"#x") || body.startsWith(u"#X")) {
        bool ok = false;
        const uint value = body.mid(2).toUInt(&ok, 16);
        if (ok)
            codePoint = value;
    } else if (body.startsWith(u'#')) {
        bool ok = false;
        const uint value = body.mid(1).toUInt(&ok, 10);
        if (ok)
            codePoint = value;
    } else {
        const auto &table = named();
        auto it = table.constFind(body.toString());
        if (it == table.constEnd())
            it = table.constFind(body.toString().toLower()); // names are ASCII
        if (it == table.constEnd())
            return std::nullopt;
        return *it;
    }
    if (!codePoint || (*codePoint >= 0xD800 && *codePoint <= 0xDFFF) || *codePoint > 0x10FFFF)
        return std::nullopt;
    const char32_t c = char32_t(*codePoint);
    return QString::fromUcs4(&c, 1);
}

QStringList strippedBodies(const Element &element, QStringView html)
{
    QStringList out;
    if (html.isEmpty())
        return out;
    for (QStringView body : bodies(element, html)) {
        QString text = HTMLText::strip(body);
        if (!text.isEmpty())
            out.append(std::move(text));
    }
    return out;
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}
bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool isHexDigit(QChar c)
{
    return isAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// How many units from `at` satisfy `in`, counting up to `most` + 1: more
// than `most` means the run is too long.
template <class In>
qsizetype runOf(QStringView text, qsizetype at, qsizetype most, In in)
{
    qsizetype n = 0;
    while (n <= most && at + n < text.size() && in(text[at + n]))
        ++n;
    return n;
}

// The body of the character reference that begins with the "&" at `at`:
// "&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[a-zA-Z][a-zA-Z0-9]{1,10});" read by
// hand. A run of digits or letters can only end in the ";" when it is no
// longer than the pattern allows, so there is nothing to try twice.
std::optional<QStringView> referenceAt(QStringView text, qsizetype at)
{
    const auto ending = [&](qsizetype bodyStart, qsizetype run, qsizetype least,
                            qsizetype most) -> std::optional<QStringView> {
        const qsizetype end = bodyStart + run;
        if (run < least || run > most || end >= text.size() || text[end] != u';')
            return std::nullopt;
        return text.sliced(at + 1, end - at - 1);
    };
    const qsizetype body = at + 1;
    if (body >= text.size())
        return std::nullopt;
    if (text[body] == u'#') {
        if (const auto decimal = ending(body + 1, runOf(text, body + 1, 7, isAsciiDigit), 1, 7))
            return decimal;
        if (body + 1 < text.size() && (text[body + 1] == u'x' || text[body + 1] == u'X'))
            return ending(body + 2, runOf(text, body + 2, 6, isHexDigit), 1, 6);
        return std::nullopt;
    }
    if (!isAsciiLetter(text[body]))
        return std::nullopt;
    const auto alphanumeric = [](QChar c) { return isAsciiLetter(c) || isAsciiDigit(c); };
    return ending(body + 1, runOf(text, body + 1, 10, alphanumeric), 1, 10);
}

// The JSON escape of "&" made "&" again, in one pass.
QString withAmpersands(QStringView text)
{
    QString out;
    out.reserve(text.size());
    qsizetype done = 0;
    for (qsizetype at = text.indexOf(escapedAmpersand); at >= 0; at = text.indexOf(escapedAmpersand, done)) {
        out += text.sliced(done, at - done);
        out += u'&';
        done = at + escapedAmpersand.size();
    }
    out += text.sliced(done);
    return out;
}

// "<[^>]+>" replaced by a blank: a tag runs from a "<" to the first ">"
// after it, with at least one unit between. Read by hand: the engine would
// look for the ">" from every "<" of a text in which none follows.
QString withTagsBlank(QStringView text)
{
    QString out;
    qsizetype done = 0;
    for (qsizetype open = text.indexOf(u'<'); open >= 0 && open + 1 < text.size();
         open = text.indexOf(u'<', open + 1)) {
        if (text[open + 1] == u'>')
            continue; // "<>" is no tag; the next "<" may start one
        const qsizetype close = text.indexOf(u'>', open + 2);
        if (close < 0)
            break; // no ">" anywhere after: no tag from here on
        if (out.isNull())
            out.reserve(text.size());
        out += text.sliced(done, open - done);
        out += u' ';
        done = close + 1;
        open = close;
    }
    if (out.isNull())
        return text.toString();
    out += text.sliced(done);
    return out;
}

} // namespace

namespace HTMLText {

QString decodeEntities(QStringView text)
{
    if (!text.contains(u'&') && !text.contains(escapedAmpersand))
        return text.toString();
    const QString source = withAmpersands(text);
    const QStringView in = source;
    // References do not overlap: a match ends at its ";", and the search goes
    // on after it, so one forward pass replaces them all.
    QString out;
    qsizetype done = 0;
    for (qsizetype at = in.indexOf(u'&'); at >= 0; at = in.indexOf(u'&', at + 1)) {
        const std::optional<QStringView> body = referenceAt(in, at);
        if (!body)
            continue;
        if (out.isNull())
            out.reserve(in.size());
        out += in.sliced(done, at - done);
        const std::optional<QString> with = replacement(*body);
        const qsizetype end = at + body->size() + 2;
        out += with ? QStringView(*with) : in.sliced(at, end - at);
        done = end;
        at = end - 1;
    }
    if (out.isNull())
        return source;
    out += in.sliced(done);
    return out;
}

QString strip(QStringView html)
{
    QString text = lineBreak().replaced(html, u" ");
    text = withTagsBlank(text);
    text = decodeEntities(text);
    text.replace(QChar(0x00A0), u' ');
    text = whitespace().replaced(text, u" ");
    text = spaceBeforePunctuation().replaced(text, u"$1");
    return UnicodeText::trimmed(text);
}

std::optional<WebURL> webURL(QStringView text)
{
    const QString trimmed = UnicodeText::trimmed(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != u"https" && scheme != u"http")
        return std::nullopt;
    if (url.host().isEmpty())
        return std::nullopt;
    return WebURL{trimmed};
}

QStringList captures(const Regex &pattern, QStringView text)
{
    QStringList out;
    for (const Regex::Match &m : pattern.allMatches(text))
        if (m.has(1))
            out.append(m.captured(text, 1));
    return out;
}

std::optional<QStringList> firstMatch(const Regex &pattern, QStringView text)
{
    const std::optional<Regex::Match> m = pattern.firstMatch(text);
    if (!m)
        return std::nullopt;
    QStringList groups;
    const int count = pattern.groupCount();
    for (int g = 0; g <= count; ++g)
        groups.append(m->captured(text, g));
    return groups;
}

QList<Table> tables(QStringView html)
{
    QList<Table> out;
    if (html.isEmpty())
        return out;
    for (QStringView table : bodies(tableElement(), html)) {
        Table rows;
        for (QStringView row : bodies(rowElement(), table)) {
            QStringList cells;
            for (QStringView cell : bodies(cellElement(), row))
                cells.append(strip(cell));
            rows.append(std::move(cells));
        }
        out.append(std::move(rows));
    }
    return out;
}

QString firstBlock(QStringView html)
{
    if (html.isEmpty())
        return QString();
    // The text between one boundary and the next, left to right; the first
    // part that strips to something is the block. A U+0001 in the text has
    // always counted as a boundary too.
    const auto firstText = [](QStringView piece) {
        for (QStringView part : piece.split(QChar(0x0001), Qt::SkipEmptyParts))
            if (QString text = strip(part); !text.isEmpty())
                return text;
        return QString();
    };
    qsizetype from = 0;
    std::optional<Regex::Range> doubleBreak; // the next one at or after `from`
    bool doubleBreakKnown = false;
    bool tagsLeft = true; // false once no ">" is left to end a tag
    while (true) {
        if (!doubleBreakKnown || (doubleBreak && doubleBreak->start < from)) {
            const auto found = doubleLineBreak().firstMatch(html, from);
            doubleBreak = found ? std::optional(found->range()) : std::nullopt;
            doubleBreakKnown = true;
        }
        std::optional<Regex::Range> boundary;
        if (tagsLeft) {
            // No position begins both a block tag and a line break ("<b"
            // against "<p", "</"…): the leftmost boundary is the match.
            const auto lead = blockTagLead().firstMatch(html, from, doubleBreak ? doubleBreak->start : -1);
            if (lead) {
                const qsizetype close = html.indexOf(u'>', lead->end());
                if (close >= 0)
                    boundary = Regex::Range{lead->start(), close + 1 - lead->start()};
                else
                    tagsLeft = false; // and no line break follows either
            }
        }
        if (!boundary)
            boundary = doubleBreak;
        if (!boundary)
            return firstText(html.sliced(from));
        if (QString text = firstText(html.sliced(from, boundary->start - from)); !text.isEmpty())
            return text;
        from = boundary->end();
    }
}

QStringList paragraphs(QStringView html)
{
    return strippedBodies(paragraphElement(), html);
}

QStringList headings(QStringView html)
{
    return strippedBodies(headingElement(), html);
}

} // namespace HTMLText
