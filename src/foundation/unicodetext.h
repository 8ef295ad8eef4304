#pragma once

#include <QString>
#include <QStringView>

namespace UnicodeText {

// The Unicode default lower-case mapping, independent of any locale (so a
// Turkish or Lithuanian setting never changes a search key).
QString lowercased(QStringView text);
// The same; a text that the mapping leaves alone comes back itself, sharing
// its data.
QString lowercased(const QString &text);
// The same, written into `out`, whose room is used again when nothing else
// shares it.
void lowercaseInto(QStringView text, QString &out);

// Trims Unicode white space and line breaks from both ends.
QString trimmed(QStringView text);
// The same; a text with nothing to trim comes back itself, sharing its data.
QString trimmed(const QString &text);
// The same part of the text, as a view into it.
QStringView trimmedView(QStringView text);

// Trims Unicode space characters and tabs from both ends, but not line breaks.
QString trimmedSpaces(QStringView text);

// The number of user-perceived characters (extended grapheme clusters): "é"
// written as "e" and a combining accent is one.
qsizetype characterCount(QStringView text);

} // namespace UnicodeText
