#include "foundation/regex.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace {

// ICU counts its time limit in ticks of 10,000 backtracking points. A search
// gets 200 ticks, plus one for every 625 UTF-16 units it runs over (16
// points a unit): an honest pattern, even a lazy ".*?" that saves a point
// at every unit, runs over the whole of any text however long, while a
// pattern that backtracks without end still stops, after a time that grows
// only with the text's length.
constexpr int64_t baseTicks = 200;
constexpr int64_t unitsPerTick = 625;

int32_t timeLimitFor(qsizetype units)
{
    return int32_t(std::min<int64_t>(baseTicks + int64_t(units) / unitsPerTick, INT32_MAX));
}

// Idle matchers kept per pattern: enough for the threads that share one.
constexpr size_t poolLimit = 16;

icu::UnicodeString alias(QStringView text)
{
    // A read-only alias; the caller keeps `text` alive while it is used.
    return icu::UnicodeString(false, reinterpret_cast<const char16_t *>(text.utf16()), int32_t(text.size()));
}

// One piece of a replacement template: literal text, or a group's text.
struct TemplatePart
{
    QString literal;
    int group = -1;
};

// Reads "$n" (as many digits as still name a group, like ICU) and "\x"
// (x taken literally). Nothing for a template that names a missing group.
std::optional<std::vector<TemplatePart>> parseTemplate(QStringView text, int groupCount)
{
    std::vector<TemplatePart> parts;
    QString literal;
    auto flush = [&] {
        if (!literal.isEmpty())
            parts.push_back(TemplatePart{std::exchange(literal, QString()), -1});
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\' && i + 1 < text.size()) {
            literal += text[++i];
            continue;
        }
        if (c != u'$') {
            literal += c;
            continue;
        }
        const auto digit = [&](qsizetype at) {
            return at < text.size() && text[at] >= u'0' && text[at] <= u'9' ? int(text[at].unicode() - u'0') : -1;
        };
        int group = digit(i + 1);
        if (group < 0 || group > groupCount)
            return std::nullopt;
        ++i;
        while (digit(i + 1) >= 0 && group * 10 + digit(i + 1) <= groupCount) {
            group = group * 10 + digit(i + 1);
            ++i;
        }
        flush();
        parts.push_back(TemplatePart{QString(), group});
    }
    flush();
    return parts;
}

} // namespace

struct Regex::Pool
{
    std::mutex mutex;
    std::vector<std::unique_ptr<icu::RegexMatcher>> idle;
};

// A matcher borrowed from the pattern's pool for one call, set to a text and
// a range of it. ICU matchers are not thread-safe: each call has its own.
class Regex::Session
{
public:
    Session(const Regex &regex, QStringView text, qsizetype from, qsizetype to)
        : m_regex(regex)
        , m_input(alias(text))
    {
        {
            std::lock_guard lock(regex.m_pool->mutex);
            if (!regex.m_pool->idle.empty()) {
                m_matcher = std::move(regex.m_pool->idle.back());
                regex.m_pool->idle.pop_back();
            }
        }
        UErrorCode status = U_ZERO_ERROR;
        if (!m_matcher) {
            m_matcher.reset(regex.m_pattern->matcher(status));
            if (U_FAILURE(status) || !m_matcher) {
                m_matcher.reset();
                return;
            }
        }
        // reset() also restarts the time limit's count: each call gets the
        // whole allowance for the range it searches.
        m_matcher->reset(m_input);
        const qsizetype end = to < 0 || to > text.size() ? text.size() : to;
        const qsizetype start = qBound<qsizetype>(0, from, end);
        m_matcher->setTimeLimit(timeLimitFor(end - start), status);
        m_matcher->region(int64_t(start), int64_t(end), status);
        if (U_FAILURE(status))
            m_matcher.reset();
    }

    ~Session()
    {
        if (!m_matcher)
            return;
        std::lock_guard lock(m_regex.m_pool->mutex);
        if (m_regex.m_pool->idle.size() < poolLimit)
            m_regex.m_pool->idle.push_back(std::move(m_matcher));
    }

    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    icu::RegexMatcher *operator->() const
    {
        return m_matcher.get();
    }
    icu::RegexMatcher &operator*() const
    {
        return *m_matcher;
    }
    explicit operator bool() const
    {
        return bool(m_matcher);
    }

private:
    const Regex &m_regex;
    icu::UnicodeString m_input;
    std::unique_ptr<icu::RegexMatcher> m_matcher;
};

Regex::Match Regex::current(const icu::RegexMatcher &matcher)
{
    Match match;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t groups = matcher.groupCount();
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
    const Range r = range(group);
    if (!r.isValid() || r.end() > text.size())
        return {};
    return text.mid(r.start, r.length);
}

Regex::Regex(QStringView pattern, int options)
    : m_pool(std::make_unique<Pool>())
{
    uint32_t flags = 0;
    if (options & CaseInsensitive)
        flags |= UREGEX_CASE_INSENSITIVE;
    if (options & DotMatchesLineSeparators)
        flags |= UREGEX_DOTALL;
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    m_pattern.reset(icu::RegexPattern::compile(alias(pattern), flags, parseError, status));
    if (U_FAILURE(status))
        qFatal("regular expression does not compile (%s at offset %d): %s", u_errorName(status), parseError.offset,
               qPrintable(pattern.toString()));
    std::unique_ptr<icu::RegexMatcher> probe(m_pattern->matcher(status));
    if (U_FAILURE(status) || !probe)
        qFatal("regular expression cannot be used (%s): %s", u_errorName(status), qPrintable(pattern.toString()));
    m_groupCount = probe->groupCount();
}

Regex::~Regex() = default;

std::optional<Regex::Match> Regex::firstMatch(QStringView text, qsizetype from, qsizetype to) const
{
    Session matcher(*this, text, from, to);
    if (!matcher)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    if (!matcher->find(status) || U_FAILURE(status))
        return std::nullopt;
    return current(*matcher);
}

std::optional<Regex::Match> Regex::matchAt(QStringView text, qsizetype from, qsizetype to) const
{
    Session matcher(*this, text, from, to);
    if (!matcher)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    if (!matcher->lookingAt(status) || U_FAILURE(status))
        return std::nullopt;
    return current(*matcher);
}

QList<Regex::Match> Regex::allMatches(QStringView text, qsizetype from, qsizetype to) const
{
    QList<Match> matches;
    Session matcher(*this, text, from, to);
    if (!matcher)
        return matches;
    UErrorCode status = U_ZERO_ERROR;
    while (matcher->find(status) && U_SUCCESS(status))
        matches.append(current(*matcher));
    if (U_FAILURE(status))
        return {}; // ran out of time: treat the whole search as finding nothing
    return matches;
}

QString Regex::replaced(QStringView text, QStringView replacementTemplate) const
{
    const auto parts = parseTemplate(replacementTemplate, m_groupCount);
    if (!parts)
        return text.toString();
    Session matcher(*this, text, 0, -1);
    if (!matcher)
        return text.toString();

    QString out;
    qsizetype copied = 0;
    bool matched = false;
    UErrorCode status = U_ZERO_ERROR;
    while (matcher->find(status) && U_SUCCESS(status)) {
        if (!matched) {
            out.reserve(text.size());
            matched = true;
        }
        const int32_t start = matcher->start(status);
        const int32_t end = matcher->end(status);
        out += text.sliced(copied, start - copied);
        for (const TemplatePart &part : *parts) {
            if (part.group < 0) {
                out += part.literal;
                continue;
            }
            const int32_t s = matcher->start(part.group, status);
            const int32_t e = matcher->end(part.group, status);
            if (s >= 0)
                out += text.sliced(s, e - s);
        }
        copied = end;
    }
    if (U_FAILURE(status) || !matched)
        return text.toString(); // nothing matched, or ran out of time: the text stays as it was
    out += text.sliced(copied);
    return out;
}
