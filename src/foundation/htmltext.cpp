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
        {u"amp"_s, u"&"_s},         {u"nbsp"_s, u" "_s},        {u"quot"_s, u"\""_s},
        {u"apos"_s, u"'"_s},        {u"lt"_s, u"<"_s},          {u"gt"_s, u">"_s},
        {u"rsquo"_s, u"\u2019"_s},  {u"lsquo"_s, u"\u2018"_s},  {u"rdquo"_s, u"\u201D"_s},
        {u"ldquo"_s, u"\u201C"_s},  {u"ndash"_s, u"\u2013"_s},  {u"mdash"_s, u"\u2014"_s},
        {u"hellip"_s, u"\u2026"_s}, {u"eacute"_s, u"\u00E9"_s}, {u"trade"_s, u"\u2122"_s},
        {u"reg"_s, u"\u00AE"_s},    {u"copy"_s, u"\u00A9"_s},   {u"bull"_s, u"\u2022"_s},
        {u"middot"_s, u"\u00B7"_s}, {u"deg"_s, u"\u00B0"_s},    {u"times"_s, u"\u00D7"_s},
        {u"rupee"_s, u"\u20B9"_s},
    };
    return table;
}

const Regex &entity()
{
    static const Regex rx(u"&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[a-zA-Z][a-zA-Z0-9]{1,10});");
    return rx;
}
const Regex &lineBreak()
{
    static const Regex rx(u"<br\\s*/?>", Regex::CaseInsensitive);
    return rx;
}
const Regex &tag()
{
    static const Regex rx(u"<[^>]+>");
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
const Regex &tableRx()
{
    static const Regex rx(u"<table\\b(.*?)</table>", blockOptions);
    return rx;
}
const Regex &rowRx()
{
    static const Regex rx(u"<tr\\b[^>]*>(.*?)</tr>", blockOptions);
    return rx;
}
const Regex &cellRx()
{
    static const Regex rx(u"<t[hd]\\b[^>]*>(.*?)</t[hd]>", blockOptions);
    return rx;
}
const Regex &paragraphRx()
{
    static const Regex rx(u"<p\\b[^>]*>(.*?)</p>", blockOptions);
    return rx;
}
const Regex &headingRx()
{
    static const Regex rx(u"<h[1-6]\\b[^>]*>(.*?)</h[1-6]>", blockOptions);
    return rx;
}
const Regex &blockBoundary()
{
    static const Regex rx(u"</?(?:p|div|ul|ol|li|h[1-6]|table|section)\\b[^>]*>|<br\\s*/?>\\s*<br\\s*/?>",
                          Regex::CaseInsensitive);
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

QStringList strippedCaptures(const Regex &pattern, QStringView html)
{
    QStringList out;
    if (html.isEmpty())
        return out;
    for (const QString &capture : HTMLText::captures(pattern, html)) {
        QString text = HTMLText::strip(capture);
        if (!text.isEmpty())
            out.append(std::move(text));
    }
    return out;
}

} // namespace

namespace HTMLText {

QString decodeEntities(QStringView text)
{
    if (!text.contains(u'&') && !text.contains(escapedAmpersand))
        return text.toString();
    QString source = text.toString();
    source.replace(escapedAmpersand.toString(), u"&"_s);
    const QList<Regex::Match> matches = entity().allMatches(source);
    if (matches.isEmpty())
        return source;
    // Matches do not overlap, so one forward pass gives what replacing them
    // from the last to the first would.
    QString out;
    out.reserve(source.size());
    qsizetype done = 0;
    for (const Regex::Match &m : matches) {
        out += QStringView(source).mid(done, m.start() - done);
        const std::optional<QString> with = replacement(m.view(source, 1));
        out += with ? QStringView(*with) : m.view(source);
        done = m.end();
    }
    out += QStringView(source).mid(done);
    return out;
}

QString strip(QStringView html)
{
    QString text = lineBreak().replaced(html, u" ");
    text = tag().replaced(text, u" ");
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
    for (const QString &table : captures(tableRx(), html)) {
        Table rows;
        for (const QString &row : captures(rowRx(), table)) {
            QStringList cells;
            for (const QString &cell : captures(cellRx(), row))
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
    const QString marked = blockBoundary().replaced(html, u"\u0001");
    for (QStringView piece : QStringView(marked).split(QChar(0x0001), Qt::SkipEmptyParts)) {
        QString text = strip(piece);
        if (!text.isEmpty())
            return text;
    }
    return QString();
}

QStringList paragraphs(QStringView html)
{
    return strippedCaptures(paragraphRx(), html);
}

QStringList headings(QStringView html)
{
    return strippedCaptures(headingRx(), html);
}

} // namespace HTMLText
