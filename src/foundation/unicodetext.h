#pragma once

#include <QString>
#include <QStringView>

namespace UnicodeText {

// The Unicode default lower-case mapping, independent of any locale (so a
// Turkish or Lithuanian setting never changes a search key).
QString lowercased(QStringView text);

// Trims Unicode white space and line breaks from both ends.
QString trimmed(QStringView text);

// Trims Unicode space characters and tabs from both ends, but not line breaks.
QString trimmedSpaces(QStringView text);

// The number of user-perceived characters (extended grapheme clusters): "é"
// written as "e" and a combining accent is one.
qsizetype characterCount(QStringView text);

} // namespace UnicodeText
