#include "foundation/unicodetext.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace {

bool isLineBreak(char32_t c)
{
    return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isSpaceOrTab(char32_t c)
{
    return c == 0x09 || u_charType(UChar32(c)) == U_SPACE_SEPARATOR;
}

bool isWhitespaceOrLineBreak(char32_t c)
{
    return u_isUWhiteSpace(UChar32(c)) || isLineBreak(c);
}

template <typename Pred>
QStringView trimWith(QStringView text, Pred pred)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end) {
        const QChar c = text[begin];
        if (c.isSurrogate() || !pred(char32_t(c.unicode())))
            break;
        ++begin;
    }
    while (end > begin) {
        const QChar c = text[end - 1];
        if (c.isSurrogate() || !pred(char32_t(c.unicode())))
            break;
        --end;
    }
    return text.sliced(begin, end - begin);
}

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

bool hasAsciiCapital(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= u'A' && c.unicode() <= u'Z'; });
}

} // namespace

namespace UnicodeText {

QString lowercased(QStringView text)
{
    // Most texts are plain ASCII, whose lower case needs no tables.
    if (isAscii(text)) {
        QString out(text.size(), Qt::Uninitialized);
        QChar *to = out.data();
        for (QChar c : text) {
            const char16_t u = c.unicode();
            *to++ = QChar(u >= u'A' && u <= u'Z' ? char16_t(u + (u'a' - u'A')) : u);
        }
        return out;
    }
    icu::UnicodeString s(reinterpret_cast<const char16_t *>(text.utf16()), int32_t(text.size()));
    s.toLower(icu::Locale::getRoot());
    return QString(reinterpret_cast<const QChar *>(s.getBuffer()), s.length());
}

QString lowercased(const QString &text)
{
    if (isAscii(text) && !hasAsciiCapital(text))
        return text;
    return lowercased(QStringView(text));
}

QString trimmed(QStringView text)
{
    return trimWith(text, isWhitespaceOrLineBreak).toString();
}

QString trimmed(const QString &text)
{
    const QStringView kept = trimWith(text, isWhitespaceOrLineBreak);
    return kept.size() == text.size() ? text : kept.toString();
}

QStringView trimmedView(QStringView text)
{
    return trimWith(text, isWhitespaceOrLineBreak);
}

QString trimmedSpaces(QStringView text)
{
    return trimWith(text, isSpaceOrTab).toString();
}

} // namespace UnicodeText
