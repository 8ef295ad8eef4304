#pragma once

#include "foundation/weburl.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

class Regex;

// Plain text out of the HTML fragments that the IPO sites put inside their
// JSON fields. There is no HTML parser: a few fixed patterns do all the work.
// Every function is pure and safe to call from several threads at once.
namespace HTMLText {

// Named, decimal and hexadecimal character references replaced, in one pass
// (a replacement is never scanned again). Unknown names stay as written.
QString decodeEntities(QStringView text);

// One line of plain text: tags and line breaks become blanks, entities are
// decoded, runs of white space shrink to one blank, no blank is left before
// a punctuation mark, and the ends are trimmed.
QString strip(QStringView html);

// Only http and https addresses with a host; anything else gives nothing.
std::optional<WebURL> webURL(QStringView text);
inline std::optional<WebURL> webURL(const QString &text)
{
    return webURL(QStringView(text));
}
inline std::optional<WebURL> webURL(const std::optional<QString> &text)
{
    return text ? webURL(QStringView(*text)) : std::nullopt;
}

// Group 1 of every match that has it, left to right.
QStringList captures(const Regex &pattern, QStringView text);

// Every group of the first match, the whole match first; a group that took no
// part gives "".
std::optional<QStringList> firstMatch(const Regex &pattern, QStringView text);

// Tables → rows → stripped cell texts (th and td alike, in document order).
using Table = QList<QStringList>;
QList<Table> tables(QStringView html);

// The first non-empty block of text between block-level tags or double line
// breaks, stripped; "" when there is none.
QString firstBlock(QStringView html);

// Stripped texts of the non-empty paragraphs / headings h1…h6.
QStringList paragraphs(QStringView html);
QStringList headings(QStringView html);

} // namespace HTMLText
