#include "results/boardmeetingrules.h"

#include "foundation/calendar.h"
#include "foundation/numbertext.h"
#include "foundation/regex.h"
#include "foundation/textsearch.h"
#include "foundation/unicodetext.h"
#include "results/boardmeetingpatterns.h"

#include <QtGlobal>

#include <algorithm>
#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace BoardMeetingPatterns;

// The rules are defined by their patterns (see PlainBoardMeetingRules, which
// applies them step by step). Most of the patterns are literal words, and
// most descriptions are short printable ASCII, so this file reads those by
// hand and asks the regular-expression engine only where it must: the date
// shapes, the cancellation phrase, and texts outside the cases below. Every
// shortcut is one of two kinds:
// - a test that proves a pattern cannot match (no "cancel" → no
//   cancellation phrase), after which skipping the pattern changes nothing;
// - a hand matcher that finds exactly what the pattern finds, used only on
//   texts where that is certain: literal patterns on any text, and the
//   normalising patterns on printable ASCII only, where "\d", "\s" and word
//   characters have their ASCII meaning.
// Every reader goes once through its text, and a date is read from at most
// dateTextLength units, so the time grows with the length of a description
// and no faster, however long it is. (None of the patterns makes the engine
// try more than a few steps for each unit, so its step limit never cuts a
// search short, and the two kinds of reader agree at any length.)

namespace {

bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool isAsciiWordCharacter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || isAsciiDigit(c) || c == u'_';
}

// The units that "\d" or "\s" could take: outside printable ASCII anything
// may be a digit or white space (other scripts' digits, no-break spaces);
// inside it only the ASCII digits and the blank are.
bool mayBeDigit(char16_t c)
{
    return isAsciiDigit(c) || c < 0x20 || c > 0x7e;
}

bool mayBeSpace(char16_t c)
{
    return c <= 0x20 || c > 0x7e;
}

#if defined(__SSE2__)
// Of eight units from p, those whose value less `low` is `span` or less (as
// unsigned numbers): two bits of the mask for each, from the lowest.
unsigned inRange(const char16_t *p, char16_t low, char16_t span)
{
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    // Signed comparisons only: both sides are moved by half the range.
    const __m128i moved =
        _mm_xor_si128(_mm_sub_epi16(units, _mm_set1_epi16(short(low))), _mm_set1_epi16(short(0x8000)));
    const __m128i above = _mm_cmpgt_epi16(moved, _mm_set1_epi16(short(span ^ 0x8000)));
    return unsigned(_mm_movemask_epi8(above)) ^ 0xffffu;
}
#endif

// These run over every wording of a batch several times, eight units at a
// time where they can.
bool isPrintableAscii(QStringView text)
{
    const char16_t *p = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= n; i += 8)
        if (inRange(p + i, 0x20, 0x7e - 0x20) != 0xffffu)
            return false;
#endif
    for (; i < n; ++i)
        if (p[i] < 0x20 || p[i] > 0x7e)
            return false;
    return true;
}

// Where the first ASCII digit at or after `from` is; the text's size when
// there is none.
qsizetype nextAsciiDigit(QStringView text, qsizetype from)
{
    const char16_t *p = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = from;
#if defined(__SSE2__)
    for (; i + 8 <= n; i += 8)
        if (const unsigned digits = inRange(p + i, u'0', 9))
            return i + qCountTrailingZeroBits(digits) / 2;
#endif
    for (; i < n; ++i)
        if (p[i] >= u'0' && p[i] <= u'9')
            return i;
    return n;
}

// The first place after the first of two blanks in a row; -1 when there are
// none.
qsizetype secondOfTwoBlanks(QStringView text)
{
    const char16_t *p = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 1;
#if defined(__SSE2__)
    const __m128i blanks = _mm_set1_epi16(short(u' '));
    for (; i + 8 <= n; i += 8) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i - 1));
        if (const unsigned both = unsigned(
                _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(here, blanks), _mm_cmpeq_epi16(before, blanks)))))
            return i + qCountTrailingZeroBits(both) / 2;
    }
#endif
    for (; i < n; ++i)
        if (p[i] == u' ' && p[i - 1] == u' ')
            return i;
    return -1;
}

// Compared unit by unit: this runs at nearly every position of every
// description, where a call into the library's string comparison costs more
// than the comparison itself.
bool startsWithAt(QStringView text, qsizetype at, QStringView word)
{
    if (text.size() - at < word.size())
        return false;
    const QChar *here = text.data() + at;
    for (qsizetype i = 0; i < word.size(); ++i)
        if (here[i] != word[i])
            return false;
    return true;
}

struct Span
{
    qsizetype start;
    qsizetype end;
};

// --- normalise ----------------------------------------------------------

// ordinal, (\d)\s*(?:st|nd|rd|th)\b, replaced by its digit, on printable
// ASCII: a digit, blanks, a suffix, then no letter, digit or underscore.
QString withoutOrdinals(QString t)
{
    const QStringView in = t;
    const qsizetype n = in.size();
    QString out;
    qsizetype copied = 0;
    for (qsizetype i = nextAsciiDigit(in, 0); i < n; i = nextAsciiDigit(in, i + 1)) {
        qsizetype j = i + 1;
        while (j < n && in[j] == u' ')
            ++j;
        if (j + 2 > n)
            continue;
        const char16_t a = in[j].unicode();
        const char16_t b = in[j + 1].unicode();
        const bool suffix = (a == u's' && b == u't') || (a == u'n' && b == u'd') || (a == u'r' && b == u'd')
                            || (a == u't' && b == u'h');
        if (!suffix || (j + 2 < n && isAsciiWordCharacter(in[j + 2].unicode())))
            continue;
        if (copied == 0)
            out.reserve(n);
        out += in.sliced(copied, i + 1 - copied);
        copied = j + 2;
        i = j + 1;
    }
    if (copied == 0)
        return t;
    out += in.sliced(copied);
    return out;
}

// The length of "ended" or "ending" at `at`, where "end" stands; 0 for
// another word.
qsizetype endWordAt(QStringView t, qsizetype at)
{
    if (startsWithAt(t, at + 3, u"ed"))
        return 5;
    if (startsWithAt(t, at + 3, u"ing"))
        return 6;
    return 0;
}

// glued, (ended|ending)(\d), replaced by "$1 $2", on printable ASCII.
QString withGluedDigitsApart(QString t)
{
    const QStringView in = t;
    const qsizetype n = in.size();
    QString out;
    qsizetype copied = 0;
    bool changed = false;
    for (qsizetype i = TextSearch::indexOf(in, u"end"); i >= 0; i = TextSearch::indexOf(in, u"end", i + 1)) {
        const qsizetype word = endWordAt(in, i);
        if (word == 0 || i + word >= n || !isAsciiDigit(in[i + word].unicode()))
            continue;
        if (!changed)
            out.reserve(n + 8);
        changed = true;
        out += in.sliced(copied, i + word - copied);
        out += u' ';
        copied = i + word;
        i += word; // the digit itself is the match's last unit
    }
    if (!changed)
        return t;
    out += in.sliced(copied);
    return out;
}

// spaces, \s+, replaced by one blank, on printable ASCII: runs of blanks.
QString withSingleBlanks(QString t)
{
    const QStringView in = t;
    const qsizetype n = in.size();
    const qsizetype first = secondOfTwoBlanks(in);
    if (first < 0)
        return t;
    QString out;
    out.reserve(n);
    out += in.first(first);
    for (qsizetype i = first; i < n; ++i)
        if (in[i] != u' ' || in[i - 1] != u' ')
            out += in[i];
    return out;
}

// Whether ordinal could match: some suffix has, before it and past units
// that may be white space, a unit that may be a digit.
bool mayHaveOrdinal(QStringView t)
{
    for (qsizetype i = 0; i + 2 <= t.size(); ++i) {
        const char16_t a = t[i].unicode();
        const char16_t b = t[i + 1].unicode();
        if (!((a == u's' && b == u't') || (a == u'n' && b == u'd') || (a == u'r' && b == u'd')
              || (a == u't' && b == u'h')))
            continue;
        for (qsizetype j = i - 1; j >= 0; --j) {
            if (mayBeDigit(t[j].unicode()))
                return true;
            if (!mayBeSpace(t[j].unicode()))
                break;
        }
    }
    return false;
}

// Whether glued could match: "ended" or "ending" before a unit that may be
// a digit.
bool mayHaveGluedDigit(QStringView t)
{
    for (qsizetype i = TextSearch::indexOf(t, u"end"); i >= 0; i = TextSearch::indexOf(t, u"end", i + 1)) {
        const qsizetype word = endWordAt(t, i);
        if (word != 0 && i + word < t.size() && mayBeDigit(t[i + word].unicode()))
            return true;
    }
    return false;
}

// Whether replacing white space by one blank could change the text.
bool mayHaveSpacesToFold(QStringView t)
{
    char16_t previous = 0;
    for (QChar c : t) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u > 0x7e || (u == u' ' && previous == u' '))
            return true;
        previous = u;
    }
    return false;
}

// --- literal patterns ---------------------------------------------------

// heldOn, (?:to be held on|scheduled (?:for|on|to be held on)|held on)[ :]{0,2}:
// the first match at or after `from`. The alternatives begin with different
// letters, so at most one fits at a position, and the separators always
// follow greedily.
std::optional<Span> findHeldOn(QStringView t, qsizetype from)
{
    const qsizetype n = t.size();
    for (qsizetype p = from; p < n; ++p) {
        qsizetype end = -1;
        switch (t[p].unicode()) {
        case u't':
            if (startsWithAt(t, p, u"to be held on"))
                end = p + 13;
            break;
        case u's':
            if (startsWithAt(t, p, u"scheduled ")) {
                if (startsWithAt(t, p + 10, u"for"))
                    end = p + 13;
                else if (startsWithAt(t, p + 10, u"on"))
                    end = p + 12;
                else if (startsWithAt(t, p + 10, u"to be held on"))
                    end = p + 23;
            }
            break;
        case u'h':
            if (startsWithAt(t, p, u"held on"))
                end = p + 7;
            break;
        default: break;
        }
        if (end < 0)
            continue;
        for (int k = 0; k < 2 && end < n && (t[end] == u' ' || t[end] == u':'); ++k)
            ++end;
        return Span{p, end};
    }
    return std::nullopt;
}

// movedWord, re-?scheduled|postponed|cancel|adjourned|deferred: where the
// first match begins, or -1.
qsizetype findMovedWord(QStringView t)
{
    for (qsizetype p = 0; p < t.size(); ++p) {
        switch (t[p].unicode()) {
        case u'r':
            if (startsWithAt(t, p, u"rescheduled") || startsWithAt(t, p, u"re-scheduled"))
                return p;
            break;
        case u'p':
            if (startsWithAt(t, p, u"postponed"))
                return p;
            break;
        case u'c':
            if (startsWithAt(t, p, u"cancel"))
                return p;
            break;
        case u'a':
            if (startsWithAt(t, p, u"adjourned"))
                return p;
            break;
        case u'd':
            if (startsWithAt(t, p, u"deferred"))
                return p;
            break;
        default: break;
        }
    }
    return -1;
}

// periodAnchor, (?:ended|ending|ends)(?: on| as on| as at)?[ :,\-]{0,3}: the
// first match at or after `from`. The words differ in their fourth letter
// and the optional words in theirs, so the first fit is the match.
std::optional<Span> findPeriodAnchor(QStringView t, qsizetype from)
{
    const qsizetype n = t.size();
    for (qsizetype p = TextSearch::indexOf(t, u"end", from); p >= 0; p = TextSearch::indexOf(t, u"end", p + 1)) {
        qsizetype end = -1;
        if (startsWithAt(t, p + 3, u"ed"))
            end = p + 5;
        else if (startsWithAt(t, p + 3, u"ing"))
            end = p + 6;
        else if (startsWithAt(t, p + 3, u"s"))
            end = p + 4;
        if (end < 0)
            continue;
        if (startsWithAt(t, end, u" on"))
            end += 3;
        else if (startsWithAt(t, end, u" as on") || startsWithAt(t, end, u" as at"))
            end += 6;
        for (int k = 0; k < 3 && end < n && (t[end] == u' ' || t[end] == u':' || t[end] == u',' || t[end] == u'-'); ++k)
            ++end;
        return Span{p, end};
    }
    return std::nullopt;
}

// quarterWord, \bquarter. The engine decides when a "quarter" follows a unit
// outside ASCII (marks and format characters count specially there).
bool hasQuarterWord(QStringView d)
{
    for (qsizetype p = TextSearch::indexOf(d, u"quarter"); p >= 0; p = TextSearch::indexOf(d, u"quarter", p + 1)) {
        if (p == 0)
            return true;
        const char16_t before = d[p - 1].unicode();
        if (before >= 0x80)
            return quarterWord().contains(d);
        if (!isAsciiWordCharacter(before))
            return true;
    }
    return false;
}

// True when the text holds a word that movedWord() could match. Both ways
// of finding a moved day need one (the cancellation phrase begins with
// "cancel"), and most notices have none.
bool mayMentionMove(QStringView t)
{
    // In one pass: no two of the words begin with the same two letters.
    static constexpr QStringView words[] = {u"scheduled", u"postponed", u"cancel", u"adjourned", u"deferred"};
    const auto wordAt = [t](qsizetype at) {
        return std::any_of(std::begin(words), std::end(words),
                           [t, at](QStringView word) { return startsWithAt(t, at, word); });
    };
    const char16_t *p = t.utf16();
    const qsizetype n = t.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    // Eight places at a time: where a word's first two letters stand.
    for (; i + 9 <= n; i += 8) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i + 1));
        __m128i starts = _mm_setzero_si128();
        for (const QStringView word : words)
            starts =
                _mm_or_si128(starts, _mm_and_si128(_mm_cmpeq_epi16(here, _mm_set1_epi16(short(word[0].unicode()))),
                                                   _mm_cmpeq_epi16(next, _mm_set1_epi16(short(word[1].unicode())))));
        unsigned mask = unsigned(_mm_movemask_epi8(starts));
        while (mask) {
            const int byte = qCountTrailingZeroBits(mask); // two bits per place
            if (wordAt(i + byte / 2))
                return true;
            mask &= ~(3u << byte);
        }
    }
#endif
    for (; i < n; ++i)
        if (wordAt(i))
            return true;
    return false;
}

// --- date shapes -------------------------------------------------------

// The weekday and date patterns, matched by hand at the start of printable
// ASCII text. Each tries its repetitions in the engine's order (the longest
// run first, "day of " before going without, the alternatives from the left)
// and stops at the first fit, which is therefore the engine's match; what is
// captured then goes through the same checks as the engine's captures.

using Day = BoardMeetingRules::Day;

bool isLowerLetter(char16_t c)
{
    return c >= u'a' && c <= u'z';
}

// How many units from `at` satisfy `in`, counting up to `most`.
template <class In>
qsizetype runOf(QStringView t, qsizetype at, qsizetype most, In in)
{
    qsizetype n = 0;
    while (n < most && at + n < t.size() && in(t[at + n].unicode()))
        ++n;
    return n;
}

bool digitsAt(QStringView t, qsizetype at, qsizetype count)
{
    return runOf(t, at, count, isAsciiDigit) == count;
}

std::optional<Day> readDay(QStringView day, QStringView month, QStringView year)
{
    const auto m = monthNumber(month);
    const auto d = dayOfMonth(day);
    const auto y = NumberText::digits(year);
    if (!m || !d || !y)
        return std::nullopt;
    return Day{*y, *m, *d};
}

// weekday: where it ends at the start of the text, or 0.
qsizetype weekdayEnd(QStringView t)
{
    static constexpr QStringView forms[] = {
        u"monday", u"tuesday", u"wednesday", u"thursday", u"friday", u"saturday", u"sunday",
        u"mon",    u"tue",     u"wed",       u"thu",      u"fri",    u"sat",      u"sun",
    };
    const auto separator = [](char16_t c) { return c == u' ' || c == u',' || c == u'.'; };
    for (const QStringView form : forms) {
        if (!startsWithAt(t, 0, form))
            continue;
        const qsizetype separators = runOf(t, form.size(), 3, separator);
        if (separators == 0)
            continue;
        const qsizetype end = form.size() + separators;
        return startsWithAt(t, end, u"the ") ? end + 4 : end;
    }
    return 0;
}

// dayMonthYear, (\d{1,2})[ \-./,]{0,3}(?:day of )?([a-z]{3,9})[ \-./,']{0,3}(\d{4}).
std::optional<Day> dayMonthYearByHand(QStringView t)
{
    const auto before = [](char16_t c) { return c == u' ' || c == u'-' || c == u'.' || c == u'/' || c == u','; };
    const auto after = [&before](char16_t c) { return before(c) || c == u'\''; };
    for (qsizetype digits = 2; digits >= 1; --digits) {
        if (!digitsAt(t, 0, digits))
            continue;
        for (qsizetype gap = runOf(t, digits, 3, before); gap >= 0; --gap) {
            for (const bool dayOf : {true, false}) {
                qsizetype word = digits + gap;
                if (dayOf) {
                    if (!startsWithAt(t, word, u"day of "))
                        continue;
                    word += 7;
                }
                for (qsizetype letters = runOf(t, word, 9, isLowerLetter); letters >= 3; --letters) {
                    const qsizetype end = word + letters;
                    for (qsizetype gap2 = runOf(t, end, 3, after); gap2 >= 0; --gap2)
                        if (digitsAt(t, end + gap2, 4))
                            return readDay(t.first(digits), t.sliced(word, letters), t.sliced(end + gap2, 4));
                }
            }
        }
    }
    return std::nullopt;
}

// monthDayYear, ([a-z]{3,9})[ .]{0,2}(\d{1,2})[ ,]{0,3}(\d{4}).
std::optional<Day> monthDayYearByHand(QStringView t)
{
    const auto before = [](char16_t c) { return c == u' ' || c == u'.'; };
    const auto after = [](char16_t c) { return c == u' ' || c == u','; };
    for (qsizetype letters = runOf(t, 0, 9, isLowerLetter); letters >= 3; --letters) {
        for (qsizetype gap = runOf(t, letters, 2, before); gap >= 0; --gap) {
            const qsizetype day = letters + gap;
            for (qsizetype digits = 2; digits >= 1; --digits) {
                if (!digitsAt(t, day, digits))
                    continue;
                const qsizetype end = day + digits;
                for (qsizetype gap2 = runOf(t, end, 3, after); gap2 >= 0; --gap2)
                    if (digitsAt(t, end + gap2, 4))
                        return readDay(t.sliced(day, digits), t.first(letters), t.sliced(end + gap2, 4));
            }
        }
    }
    return std::nullopt;
}

// numeric, (\d{1,2})[./-](\d{1,2})[./-](\d{4}).
std::optional<Day> numericByHand(QStringView t)
{
    const auto separator = [&t](qsizetype at) {
        return at < t.size() && (t[at] == u'.' || t[at] == u'/' || t[at] == u'-');
    };
    for (qsizetype first = 2; first >= 1; --first) {
        if (!digitsAt(t, 0, first) || !separator(first))
            continue;
        const qsizetype month = first + 1;
        for (qsizetype second = 2; second >= 1; --second) {
            if (!digitsAt(t, month, second) || !separator(month + second) || !digitsAt(t, month + second + 1, 4))
                continue;
            const auto day = dayOfMonth(t.first(first));
            const auto m = NumberText::digits(t.sliced(month, second));
            const auto year = NumberText::digits(t.sliced(month + second + 1, 4));
            if (!day || !m || *m < 1 || *m > 12 || !year)
                return std::nullopt;
            return Day{*year, *m, *day};
        }
    }
    return std::nullopt;
}

// monthYear, ([a-z]{3,9})[ ,']{1,3}(\d{4}); the day is 0.
std::optional<Day> monthYearByHand(QStringView t)
{
    const auto separator = [](char16_t c) { return c == u' ' || c == u',' || c == u'\''; };
    for (qsizetype letters = runOf(t, 0, 9, isLowerLetter); letters >= 3; --letters) {
        for (qsizetype gap = runOf(t, letters, 3, separator); gap >= 1; --gap) {
            if (!digitsAt(t, letters + gap, 4))
                continue;
            const auto month = monthNumber(t.first(letters));
            const auto year = NumberText::digits(t.sliced(letters + gap, 4));
            if (!month || !year)
                return std::nullopt;
            return Day{*year, *month, 0};
        }
    }
    return std::nullopt;
}

// No weekday or date shape reaches further than this into a text.
constexpr qsizetype dateShapeReach = 64;

// Whether weekday could match at the start: all its forms begin with one of
// these.
bool startsWithWeekdayKey(QStringView t)
{
    static constexpr QStringView keys[] = {u"mon", u"tue", u"wed", u"thu", u"fri", u"sat", u"sun"};
    if (t.size() < 3)
        return false;
    const QStringView head = t.first(3);
    for (const QStringView key : keys)
        if (head == key)
            return true;
    return false;
}

// normalise() past its first step, on a text already in lower case.
QString normaliseLowerCase(QString t)
{
    if (isPrintableAscii(t))
        return withSingleBlanks(withGluedDigitsApart(withoutOrdinals(std::move(t))));
    if (mayHaveOrdinal(t))
        t = ordinal().replaced(t, u"$1");
    if (mayHaveGluedDigit(t))
        t = glued().replaced(t, u"$1 $2");
    if (mayHaveSpacesToFold(t))
        t = spaces().replaced(t, u" ");
    return t;
}

// Callers of the single rules often ask all three about one description in
// a row (movedFrom, isResult, periodKey): each thread remembers the last one
// with its forms. Long texts are not remembered.
constexpr qsizetype rememberedLength = 4096;

template <class Ask>
auto askNotice(QStringView description, Ask ask)
{
    if (description.size() > rememberedLength) {
        BoardMeetingRules::Notice notice(description);
        return ask(notice);
    }
    struct Remembered
    {
        QString input;
        std::optional<BoardMeetingRules::Notice> notice;
    };
    thread_local Remembered last;
    if (!last.notice || description != last.input) {
        last.input = description.toString();
        last.notice.emplace(last.input);
    }
    return ask(*last.notice);
}

} // namespace

namespace BoardMeetingRules {

QString normalise(QStringView text)
{
    return normaliseLowerCase(UnicodeText::lowercased(text));
}

std::optional<Day> looseDate(QStringView text)
{
    // By hand where "\d" and the letters mean what they do in ASCII.
    const bool byHand = isPrintableAscii(text.first(std::min(text.size(), dateShapeReach)));
    QStringView rest = text;
    if (startsWithWeekdayKey(rest)) {
        if (byHand)
            rest = rest.sliced(weekdayEnd(rest));
        else if (const auto w = weekday().matchAt(rest))
            rest = rest.sliced(w->end());
    }

    // The day-first shapes capture their first unit as the day, which reads
    // as a number only when it is an ASCII digit; the month-first shapes
    // capture the first three letters as the month key.
    const bool digitFirst = !rest.isEmpty() && isAsciiDigit(rest.front().unicode());
    const bool monthFirst = monthNumber(rest).has_value();

    if (digitFirst)
        if (const auto d = byHand ? dayMonthYearByHand(rest) : dayMonthYearAt(rest))
            return d;
    if (monthFirst)
        if (const auto d = byHand ? monthDayYearByHand(rest) : monthDayYearAt(rest))
            return d;
    if (digitFirst)
        if (const auto d = byHand ? numericByHand(rest) : numericAt(rest))
            return d;
    if (monthFirst)
        return byHand ? monthYearByHand(rest) : monthYearAt(rest);
    return std::nullopt;
}

std::optional<Day> movedFrom(QStringView description)
{
    return askNotice(description, [](Notice &notice) { return notice.movedFrom(); });
}

bool isResult(QStringView purpose, QStringView description)
{
    return askNotice(description, [purpose](Notice &notice) { return notice.isResult(purpose); });
}

std::optional<int> periodKey(QStringView description)
{
    return askNotice(description, [](Notice &notice) { return notice.periodKey(); });
}

void Notice::reset(QStringView description)
{
    m_description = description;
    // Let go of the normalised form first: it may share the lower case's
    // data, which is then written over in place.
    m_normalised.clear();
    m_hasLowerCase = false;
    m_hasNormalised = false;
}

const QString &Notice::lowerCase()
{
    if (!m_hasLowerCase) {
        UnicodeText::lowercaseInto(m_description, m_lowerCase);
        m_hasLowerCase = true;
    }
    return m_lowerCase;
}

const QString &Notice::normalised()
{
    if (!m_hasNormalised) {
        m_normalised = normaliseLowerCase(lowerCase());
        m_hasNormalised = true;
    }
    return m_normalised;
}

std::optional<Day> Notice::movedFrom()
{
    // Normalising only drops ordinal suffixes and folds or adds blanks
    // between words, so it never makes a moved word: a lower-case text
    // without one needs no normalising.
    if (!mayMentionMove(lowerCase()))
        return std::nullopt;
    const QStringView t = normalised();

    for (auto held = findHeldOn(t, 0); held; held = findHeldOn(t, held->end)) {
        const qsizetype e = held->end;
        const QStringView dateText = cut(t, e, dateTextLength);
        if (dateText.isEmpty())
            continue;
        const auto d = looseDate(dateText);
        if (!d || d->day == 0)
            continue;
        const QStringView window = cut(t, e, movedWindowLength);
        const qsizetype moved = findMovedWord(window);
        if (moved < 0)
            continue;
        const auto nextHeld = findHeldOn(window, 0);
        if (!nextHeld || moved < nextHeld->start)
            return isRealDay(*d) ? d : std::nullopt;
        // Another meeting day comes before the moved word: that word belongs
        // to a later date.
    }

    // The cancellation phrase holds "cancel" and, after it, "board meeting".
    const qsizetype cancel = TextSearch::indexOf(t, u"cancel");
    if (cancel < 0 || TextSearch::indexOf(t, u"board meeting", cancel) < 0)
        return std::nullopt;
    return cancelledDay(t, looseDate);
}

std::optional<bool> purposeSaysResult(QStringView purpose)
{
    const QString p = UnicodeText::lowercased(purpose);
    if (TextSearch::contains(p, u"financial results"))
        return true;
    if (TextSearch::contains(p, u"reschedul"))
        return false;
    return std::nullopt;
}

bool Notice::isResult(QStringView purpose)
{
    if (const std::optional<bool> said = purposeSaysResult(purpose))
        return *said;
    return describesResults();
}

bool Notice::describesResults()
{
    const QString &d = lowerCase();
    if (!TextSearch::contains(d, u"financial results"))
        return false;
    return hasQuarterWord(d) && findMovedWord(d) < 0;
}

std::optional<int> Notice::periodKey()
{
    const QStringView t = normalised();
    for (auto anchor = findPeriodAnchor(t, 0); anchor; anchor = findPeriodAnchor(t, anchor->end)) {
        const QStringView dateText = cut(t, anchor->end, dateTextLength);
        if (dateText.isEmpty())
            continue;
        const auto d = looseDate(dateText);
        if (d && d->year >= 2000 && d->year <= 2100)
            return d->year * 100 + d->month;
    }
    return std::nullopt;
}

qint64 fallbackKey(qint64 year, qint64 month, qint64 day)
{
    struct QuarterEnd
    {
        qint64 month;
        qint64 day;
    };
    static constexpr std::array<QuarterEnd, 4> ends{{{12, 31}, {9, 30}, {6, 30}, {3, 31}}};
    // Modular arithmetic: the arguments are not validated, and a wild year
    // must not overflow.
    const auto key = [](qint64 y, qint64 m) { return qint64(quint64(y) * 100u + quint64(m)); };
    for (const QuarterEnd &end : ends)
        if (end.month < month || (end.month == month && end.day < day))
            return key(year, end.month);
    return key(qint64(quint64(year) - 1u), 12);
}

int compilePatterns()
{
    return compileAll();
}

} // namespace BoardMeetingRules
