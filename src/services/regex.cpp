/*
 * Compiles a pattern once and runs it over UTF-16 text, reporting hits as offsets and lengths in
 * code units. Each search builds its own Matcher, which borrows the text, limits the time and
 * narrows the region; current() then copies the hit's group positions into a Match. Those
 * positions count from the start of the whole text, not of the region. A search that fails gives
 * no match, and a replacement that fails gives the text back unchanged.
 */
#include "services/regex.h"

#include <QtGlobal>

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace {

// ICU counts the limit in its own steps, roughly a millisecond each: long
// enough for any honest notice, short enough that a pathological text
// cannot stall the caller.
constexpr int32_t matchTimeLimit = 200;

// The false argument says the text has no terminating null, which a view does not promise, so ICU
// relies on the length alone.
icu::UnicodeString alias(QStringView text)
{
    // A read-only alias; the caller keeps `text` alive while it is used.
    return icu::UnicodeString(false, reinterpret_cast<const char16_t *>(text.utf16()),
                              int32_t(text.size()));
}

QString toQString(const icu::UnicodeString &s)
{
    // Copies the characters, so the result outlives the ICU string.
    return QString(reinterpret_cast<const QChar *>(s.getBuffer()), s.length());
}

// ICU's matcher refers to its input instead of copying it, so both live here together. `input` is
// declared first and therefore destroyed last, after the matcher that points at it. `m` is null
// when setting up failed, and callers test that before searching.
struct Matcher
{
    icu::UnicodeString input;
    std::unique_ptr<icu::RegexMatcher> m;

    Matcher(const icu::RegexPattern &pattern, QStringView text, qsizetype from, qsizetype to)
        : input(alias(text))
    {
        UErrorCode status = U_ZERO_ERROR;
        m.reset(pattern.matcher(input, status));
        if (U_FAILURE(status)) {
            m.reset();
            return;
        }
        m->setTimeLimit(matchTimeLimit, status);
        // A negative or too large `to` means the end of the text, and `from` is then clamped into
        // 0..end. With 10 characters, from 12 and to 8 give end 8 and start 8, an empty region.
        const qsizetype end = to < 0 || to > text.size() ? text.size() : to;
        const qsizetype start = qBound<qsizetype>(0, from, end);
        // ICU calls do nothing once the status holds a failure, so the check below also covers
        // setTimeLimit. By default ^ and $ match at the region's edges.
        m->region(int64_t(start), int64_t(end), status);
        if (U_FAILURE(status))
            m.reset();
    }

};

} // namespace

Regex::Match Regex::current(const icu::RegexMatcher &matcher)
{
    Match match;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t groups = matcher.groupCount();
    // Group 0 is the whole match, so two groups give three ranges. A group that took no part
    // starts at -1 and gets an empty Range, which keeps the later indexes in place. A start of 4
    // and an end of 9 become {4, 5}.
    for (int32_t g = 0; g <= groups; ++g) {
        const int32_t s = matcher.start(g, status);
        const int32_t e = matcher.end(g, status);
        if (U_FAILURE(status) || s < 0)
            match.m_groups.push_back(Range{});
        else
            match.m_groups.push_back(Range{s, e - s});
    }
    return match;
}

Regex::Range Regex::Match::range(int group) const
{
    if (group < 0 || group >= m_groups.size())
        return Range{};
    return m_groups[group];
}

QStringView Regex::Match::view(QStringView text, int group) const
{
    // Pass the text that was searched: a range reaching past the end of a shorter one gives an
    // empty view.
    const Range r = range(group);
    if (!r.isValid() || r.end() > text.size())
        return {};
    return text.mid(r.start, r.length);
}

Regex::Regex(QStringView pattern, int options)
{
    uint32_t flags = 0;
    if (options & CaseInsensitive)
        flags |= UREGEX_CASE_INSENSITIVE;
    if (options & DotMatchesLineSeparators)
        flags |= UREGEX_DOTALL;
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    m_pattern.reset(icu::RegexPattern::compile(alias(pattern), flags, parseError, status));
    // qFatal ends the program, so the other methods can use m_pattern without a null check.
    if (U_FAILURE(status))
        qFatal("regular expression does not compile (%s at offset %d): %s", u_errorName(status),
               parseError.offset, qPrintable(pattern.toString()));
}

Regex::~Regex() = default;

int Regex::groupCount() const
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(m_pattern->matcher(status));
    return m ? m->groupCount() : 0;
}

std::optional<Regex::Match> Regex::firstMatch(QStringView text, qsizetype from, qsizetype to) const
{
    Matcher matcher(*m_pattern, text, from, to);
    if (!matcher.m)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    if (!matcher.m->find(status) || U_FAILURE(status))
        return std::nullopt;
    return current(*matcher.m);
}

std::optional<Regex::Match> Regex::matchAt(QStringView text, qsizetype from, qsizetype to) const
{
    Matcher matcher(*m_pattern, text, from, to);
    if (!matcher.m)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // lookingAt must match at the region's start but need not reach its end, while find in
    // firstMatch scans forward.
    if (!matcher.m->lookingAt(status) || U_FAILURE(status))
        return std::nullopt;
    return current(*matcher.m);
}

QList<Regex::Match> Regex::allMatches(QStringView text, qsizetype from, qsizetype to) const
{
    QList<Match> matches;
    Matcher matcher(*m_pattern, text, from, to);
    if (!matcher.m)
        return matches;
    UErrorCode status = U_ZERO_ERROR;
    // Each find goes on after the previous hit, so the matches are in text order and do not
    // overlap.
    while (matcher.m->find(status) && U_SUCCESS(status))
        matches.append(current(*matcher.m));
    if (U_FAILURE(status))
        return {}; // ran out of time: treat the whole search as finding nothing
    return matches;
}

QString Regex::replaced(QStringView text, QStringView replacementTemplate) const
{
    Matcher matcher(*m_pattern, text, 0, -1);
    if (!matcher.m)
        return text.toString();
    UErrorCode status = U_ZERO_ERROR;
    // The template uses ICU's syntax: $1 is a group and a backslash escapes. "$2-$1" over the
    // groups a and b gives "b-a".
    const icu::UnicodeString result = matcher.m->replaceAll(alias(replacementTemplate), status);
    if (U_FAILURE(status))
        return text.toString();
    return toQString(result);
}
