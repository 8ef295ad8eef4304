#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <memory>
#include <optional>

#include <unicode/uversion.h>
U_NAMESPACE_BEGIN
class RegexPattern;
class RegexMatcher;
U_NAMESPACE_END

// A compiled ICU regular expression. Positions and lengths count UTF-16 code
// units, like QString indices. A Regex is immutable once built and may be used
// from several threads at once; the usual shape is a function-local static, so
// the pattern is compiled once, on first use:
//
//     static const Regex spaces(u"\\s+");
//
// A pattern that does not compile is a programming error and stops the
// process. Every match runs under a time limit that grows with the length of
// the searched range, so hostile text cannot hang it while an honest search
// always reaches the end of any text: a match that runs out of time counts
// as no match.
class Regex
{
public:
    enum Option {
        NoOptions = 0,
        CaseInsensitive = 0x1,
        DotMatchesLineSeparators = 0x2,
    };

    struct Range
    {
        qsizetype start = -1;
        qsizetype length = 0;
        bool isValid() const
        {
            return start >= 0;
        }
        qsizetype end() const
        {
            return start + length;
        }
    };

    class Match
    {
    public:
        // The whole match is group 0. A group that took no part is invalid.
        Range range(int group = 0) const;
        bool has(int group) const
        {
            return range(group).isValid();
        }
        qsizetype start() const
        {
            return range(0).start;
        }
        qsizetype end() const
        {
            return range(0).end();
        }
        // The text of a group, or an empty view when it took no part.
        QStringView view(QStringView text, int group = 0) const;
        QString captured(QStringView text, int group = 0) const
        {
            return view(text, group).toString();
        }

    private:
        friend class Regex;
        QVarLengthArray<Range, 6> m_groups;
    };

    explicit Regex(QStringView pattern, int options = NoOptions);
    ~Regex();
    Regex(const Regex &) = delete;
    Regex &operator=(const Regex &) = delete;

    // The first match that lies within [from, to) of the text (to < 0: the end).
    std::optional<Match> firstMatch(QStringView text, qsizetype from = 0, qsizetype to = -1) const;
    // A match that must begin exactly at `from`.
    std::optional<Match> matchAt(QStringView text, qsizetype from = 0, qsizetype to = -1) const;
    // Every match, left to right, not overlapping.
    QList<Match> allMatches(QStringView text, qsizetype from = 0, qsizetype to = -1) const;
    bool contains(QStringView text) const
    {
        return firstMatch(text).has_value();
    }
    // Every match replaced by the template, where "$1", "$2"… stand for groups.
    QString replaced(QStringView text, QStringView replacementTemplate) const;

    int groupCount() const
    {
        return m_groupCount;
    }

private:
    class Session;
    struct Pool;

    static Match current(const icu::RegexMatcher &matcher);

    std::unique_ptr<icu::RegexPattern> m_pattern;
    // Matchers are costly to build; finished ones wait here for the next call.
    std::unique_ptr<Pool> m_pool;
    int m_groupCount = 0;
};
