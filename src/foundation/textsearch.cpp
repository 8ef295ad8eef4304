#include "foundation/textsearch.h"

#include <QtAlgorithms>

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace TextSearch {

qsizetype indexOf(QStringView text, QStringView needle, qsizetype from)
{
    const qsizetype n = text.size();
    const qsizetype m = needle.size();
    if (from < 0 || from > n)
        return -1;
    if (m == 0)
        return from;
    if (m > n - from)
        return -1;
    const char16_t *h = text.utf16();
    const char16_t *p = needle.utf16();
    const char16_t first = p[0];
    const char16_t last = p[m - 1];
    // The units between the first and the last, once those two fit.
    const auto middleFits = [&](qsizetype at) { return m <= 2 || std::equal(p + 1, p + m - 1, h + at + 1); };

    qsizetype i = from;
#if defined(__SSE2__)
    // Eight places at a time: where the first unit and the last unit of the
    // needle both fit, then the units between. No load reaches past the text.
    const __m128i firsts = _mm_set1_epi16(short(first));
    const __m128i lasts = _mm_set1_epi16(short(last));
    for (; i + m - 1 + 8 <= n; i += 8) {
        const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + i));
        const __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + i + m - 1));
        unsigned mask =
            unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(heads, firsts), _mm_cmpeq_epi16(tails, lasts))));
        while (mask) {
            const int byte = qCountTrailingZeroBits(mask); // two bits per place
            const qsizetype at = i + byte / 2;
            if (middleFits(at))
                return at;
            mask &= ~(3u << byte);
        }
    }
#endif
    for (; i + m <= n; ++i)
        if (h[i] == first && h[i + m - 1] == last && middleFits(i))
            return i;
    return -1;
}

} // namespace TextSearch
