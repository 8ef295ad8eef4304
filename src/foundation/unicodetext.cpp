/*
 * Lower-cases, trims and counts text by Unicode rules. Lower-casing tries a plain ASCII pass
 * first, eight units at a time where SSE2 is present, and turns to ICU's root-locale mapping once
 * a unit outside ASCII shows up. The trimming functions share one template that narrows a view
 * from both ends; they differ in which characters go and in whether a view, a copy or the caller's
 * own string comes back.
 */
#include "foundation/unicodetext.h"

#include <QTextBoundaryFinder>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool isLineBreak(char32_t c)
{
    return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// The space separator category takes in the no-break space but no line break, which Unicode files
// under other categories.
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
        // Half a surrogate pair cannot be judged alone, and Unicode has no white space outside the
        // basic plane, so a surrogate ends the trimming.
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

#if defined(__SSE2__)
// Eight units at once: whether all are ASCII, and which of them are capitals.
struct AsciiBlock
{
    __m128i units;
    __m128i capitals;
    bool ascii;
};

AsciiBlock asciiBlock(const char16_t *at)
{
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
    // 0xFF80 covers the bits no ASCII unit has set. A lane that is zero after the mask compares
    // equal and gives two set bits, so 0xFFFF means all eight units passed.
    const bool ascii =
        _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, _mm_set1_epi16(short(0xFF80))), _mm_setzero_si128()))
        == 0xFFFF;
    // Signed comparisons: they hold for ASCII units, the only ones that count.
    const __m128i capitals = _mm_and_si128(_mm_cmpgt_epi16(units, _mm_set1_epi16(u'A' - 1)),
                                           _mm_cmplt_epi16(units, _mm_set1_epi16(u'Z' + 1)));
    return AsciiBlock{units, capitals, ascii};
}
#endif

// Lower-cases plain ASCII into `to`, eight units at a time where it can;
// false (with `to` partly written) at the first unit outside ASCII.
bool lowerAscii(const char16_t *from, qsizetype n, char16_t *to)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= n; i += 8) {
        const AsciiBlock block = asciiBlock(from + i);
        if (!block.ascii)
            return false;
        // A capital's lane is all ones, so the mask lets 32 through there and 0 elsewhere: 'Q'
        // (0x51) becomes 'q' (0x71), '7' stays.
        const __m128i lowered = _mm_add_epi16(block.units, _mm_and_si128(block.capitals, _mm_set1_epi16(u'a' - u'A')));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + i), lowered);
    }
#endif
    for (; i < n; ++i) {
        const char16_t u = from[i];
        if (u >= 0x80)
            return false;
        to[i] = u >= u'A' && u <= u'Z' ? char16_t(u + (u'a' - u'A')) : u;
    }
    return true;
}

// True when the text is ASCII without a capital: its lower case is itself.
bool isLowerAscii(QStringView text)
{
    const char16_t *units = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= n; i += 8) {
        const AsciiBlock block = asciiBlock(units + i);
        if (!block.ascii || _mm_movemask_epi8(block.capitals))
            return false;
    }
#endif
    for (; i < n; ++i)
        if (units[i] >= 0x80 || (units[i] >= u'A' && units[i] <= u'Z'))
            return false;
    return true;
}

} // namespace

namespace UnicodeText {

QString lowercased(QStringView text)
{
    // Most texts are plain ASCII, whose lower case needs no tables.
    QString out(text.size(), Qt::Uninitialized);
    if (lowerAscii(text.utf16(), text.size(), reinterpret_cast<char16_t *>(out.data())))
        return out;
    icu::UnicodeString s(reinterpret_cast<const char16_t *>(text.utf16()), int32_t(text.size()));
    s.toLower(icu::Locale::getRoot());
    // The length comes from the result, since the mapping can change it: "İ" is one unit, its
    // lower case "i" with a combining dot is two.
    return QString(reinterpret_cast<const QChar *>(s.getBuffer()), s.length());
}

void lowercaseInto(QStringView text, QString &out)
{
    // `text` must not view `out`, which is resized and written while `text` is still being read.
    out.resize(text.size());
    if (!lowerAscii(text.utf16(), text.size(), reinterpret_cast<char16_t *>(out.data())))
        out = lowercased(text);
}

QString lowercased(const QString &text)
{
    if (isLowerAscii(text))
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
    // Trimming can only shorten, so equal sizes mean nothing was removed.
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

qsizetype characterCount(QStringView text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype count = 0;
    // The start is not reported, so each boundary found closes one character; at the end, or for
    // an empty text, the finder gives -1.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

} // namespace UnicodeText
