// The sections of the detail page that come from free text and small HTML
// tables: the company brief, the key ratios, the peer comparison and the use
// of the proceeds.

#include "ipo/feed/ipobrief.h"

#include "foundation/htmltext.h"
#include "foundation/regex.h"
#include "foundation/unicodetext.h"
#include "ipo/feed/ipoparser.h"

#include <QSet>

#include <unicode/brkiter.h>
#include <unicode/uchar.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// The text cut into user-perceived characters (grapheme clusters).
class Characters
{
public:
    // Collects the offsets where characters begin, plus the end of the text. Character i then runs
    // from bound i to bound i + 1, and an empty text has the single bound 0 and a count of 0. Only
    // a reference to the text is kept, so the string must outlive this object.
    explicit Characters(const QString &text)
        : m_text(text)
    {
        m_bounds.reserve(text.size() + 1);
        icu::BreakIterator *it = iterator();
        if (!it) {
            // No break iterator: fall back to code points.
            for (qsizetype i = 0; i < text.size(); ++i)
                if (!(text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()))
                    m_bounds.append(i);
            m_bounds.append(text.size());
            return;
        }
        // The alias reads the string's own units without copying them, so ICU's offsets are valid
        // in the QString as they stand.
        const icu::UnicodeString alias(false, reinterpret_cast<const char16_t *>(text.utf16()), int32_t(text.size()));
        it->setText(alias);
        for (int32_t b = it->first(); b != icu::BreakIterator::DONE; b = it->next())
            m_bounds.append(b);
        // Drop the iterator's hold on the aliased text before it goes away.
        it->setText(icu::UnicodeString());
        if (m_bounds.isEmpty())
            m_bounds.append(0);
    }

    qsizetype count() const
    {
        return m_bounds.size() - 1;
    }
    QStringView at(qsizetype i) const
    {
        return QStringView(m_text).sliced(m_bounds[i], m_bounds[i + 1] - m_bounds[i]);
    }
    // The first `n` characters.
    QStringView first(qsizetype n) const
    {
        return QStringView(m_text).first(m_bounds[n]);
    }

    // The first code point decides for the whole cluster, so "\r\n", which is one character,
    // counts as white space.
    bool isWhitespace(qsizetype i) const
    {
        return u_isUWhiteSpace(UChar32(at(i).toUcs4().value(0)));
    }

private:
    static icu::BreakIterator *iterator()
    {
        // One iterator per thread: they keep state while they walk a text.
        thread_local std::unique_ptr<icu::BreakIterator> it = [] {
            UErrorCode status = U_ZERO_ERROR;
            std::unique_ptr<icu::BreakIterator> made(
                icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
            // A failed creation is kept as null for the rest of the thread, and the constructor
            // then works by code points.
            return U_SUCCESS(status) ? std::move(made) : nullptr;
        }();
        return it.get();
    }

    const QString &m_text;
    QList<qsizetype> m_bounds;
};

// A letter that is upper case in its own right ("A", "É" however it is
// composed); digits and punctuation are not.
bool isUppercase(QStringView character)
{
    const QList<uint> scalars = character.toUcs4();
    if (scalars.size() == 1 && u_hasBinaryProperty(UChar32(scalars[0]), UCHAR_UPPERCASE))
        return true;
    // An "É" made of two code points gets past the test above. Upper-casing leaves it alone and
    // lower-casing changes it, so it counts; "5" is changed by neither and does not.
    const QString self = character.toString();
    if (self.toUpper() != self)
        return false;
    const bool singleCased = scalars.size() == 1 && u_hasBinaryProperty(UChar32(scalars[0]), UCHAR_CASED);
    return singleCased || self.toLower() != self;
}

// Words whose full stop does not end a sentence, in lower case and without that stop, because the
// lookup lower-cases the word and leaves the stop out.
const QSet<QString> &abbreviations()
{
    static const QSet<QString> words{u"ltd"_s, u"pvt"_s, u"co"_s, u"rs"_s, u"no"_s,  u"inc"_s, u"dr"_s,  u"st"_s,
                                     u"mr"_s,  u"mrs"_s, u"ms"_s, u"vs"_s, u"etc"_s, u"viz"_s, u"m/s"_s, u"corp"_s};
    return words;
}

// A full stop ends a sentence at the end of the text or before a space and a capital, unless the
// word before it is an initial, has a stop inside or is a known abbreviation. In "Acme Pvt. Ltd.
// It sells" neither stop counts.
bool isSentenceEnd(const Characters &chars, qsizetype i)
{
    if (chars.at(i) != u".")
        return false;
    const qsizetype n = chars.count();
    if (i + 1 < n) {
        if (chars.at(i + 1) != u" ")
            return false;
        if (i + 2 < n && !isUppercase(chars.at(i + 2)))
            return false;
    }
    qsizetype wordStart = i;
    while (wordStart > 0 && !chars.isWhitespace(wordStart - 1))
        --wordStart;
    // One character before the stop is taken as an initial, as in "A. Kumar".
    if (i - wordStart == 1)
        return false;
    QString word;
    for (qsizetype k = wordStart; k < i; ++k)
        word += chars.at(k);
    // Catches forms such as "U.S.", whose last stop is part of the word.
    if (word.contains(u'.'))
        return false;
    return !abbreviations().contains(UnicodeText::lowercased(word));
}

// Before and after the issue as one text: "17.6× → 19.18×".
std::optional<QString> pair(const std::optional<QString> &before, const std::optional<QString> &after,
                            QStringView prefix, QStringView suffix)
{
    if (!before && !after)
        return std::nullopt;
    // A single value is shown without an arrow, whichever side it is from, and so are two equal
    // texts.
    if (!before)
        return prefix + *after + suffix;
    if (after && *after != *before)
        return prefix + *before + suffix + u" \u2192 "_s + prefix + *after + suffix;
    return prefix + *before + suffix;
}

} // namespace

namespace IPOParser {

// Lengths here are in characters, not UTF-16 units, so a cut never splits an accent from its
// letter.
QString brief(QStringView text, qsizetype limit)
{
    const QString trimmed = UnicodeText::trimmed(text);
    const Characters chars(trimmed);
    const qsizetype n = chars.count();
    if (n <= limit)
        return trimmed;

    qsizetype lastEnd = -1;
    // The scan runs on to the limit, so the last sentence end wins.
    for (qsizetype i = 0; i < limit && i < n; ++i)
        if (isSentenceEnd(chars, i))
            lastEnd = i;
    // A sentence end among the first 40 characters would leave too little text, so the word cut
    // below is used instead.
    if (lastEnd >= 40)
        return chars.first(lastEnd + 1).toString();

    // The search starts at the limit itself: a blank there means the words before it are whole.
    qsizetype cut = 0;
    for (qsizetype p = std::min(limit, n - 1); p >= 1; --p) {
        if (chars.isWhitespace(p)) {
            cut = p;
            break;
        }
    }
    // A blank in the first half would throw away too much. With a limit of 200 and the last blank
    // at 60, the cut goes to 200, even inside a word.
    if (cut < limit / 2)
        cut = limit;
    // Blanks before the cut are dropped so the ellipsis touches the last word; it comes on top of
    // the limit, so the result can be limit + 1 characters long.
    return UnicodeText::trimmedSpaces(chars.first(cut)) + u"\u2026"_s;
}

std::optional<QList<IPOMetric>> ratios(const QJsonObject &fields)
{
    const auto s = [&](QStringView key) { return fieldText(fields, key); };
    const QString beforeAfter = u"before \u2192 after the issue"_s;
    QList<IPOMetric> metrics;

    // The arrow shows that both values were present and different; only then does the metric carry
    // the note explaining it.
    const auto addPair = [&](const QString &label, const std::optional<QString> &value) {
        if (value)
            metrics.append(
                IPOMetric{label, *value, value->contains(u'\u2192') ? std::optional(beforeAfter) : std::nullopt});
    };
    const auto add = [&](const QString &label, const std::optional<QString> &value) {
        if (value)
            metrics.append(IPOMetric{label, *value, std::nullopt});
    };

    addPair(u"P/E"_s, pair(s(u"pe_ratio"), s(u"post_pe_ratio"), u"", u"\u00D7"));
    addPair(u"EPS"_s, pair(s(u"kpi_eps"), s(u"kpi_eps_post"), u"\u20B9", u""));
    // RoNW is shown only in place of a missing ROE, never beside it.
    if (const auto roe = s(u"kpi_roe"))
        add(u"ROE"_s, roe);
    else
        add(u"RoNW"_s, s(u"kpi_ronw"));
    add(u"ROCE"_s, s(u"kpi_roce"));
    add(u"Debt / equity"_s, s(u"kpi_debt_equity"));
    add(u"PAT margin"_s, s(u"kpi_pat_margin"));
    add(u"EBITDA margin"_s, s(u"kpi_ebitda"));
    add(u"Price / book"_s, s(u"price_to_book_value"));
    // The rupee sign needs a value to stand before, so a missing NAV is caught here and not in the
    // helper.
    if (const auto nav = s(u"nav"))
        add(u"NAV"_s, u"\u20B9"_s + *nav);
    addPair(u"Promoter holding"_s,
            pair(s(u"promoter_shareholding_pre_issue"), s(u"promoter_shareholding_post_issue"), u"", u""));

    if (metrics.isEmpty())
        return std::nullopt;
    return metrics;
}

std::optional<IPOTable> peerTable(const std::optional<QString> &html)
{
    if (!html)
        return std::nullopt;
    const auto tables = HTMLText::tables(*html);
    if (tables.isEmpty())
        return std::nullopt;
    const auto &rows = tables.first();
    // A usable table needs a header of two or more columns and at least one row below it.
    if (rows.size() < 2 || rows.first().size() < 2)
        return std::nullopt;
    IPOTable table;
    table.headers = rows.first();
    // Rows of another width, such as a remark in one wide cell, are dropped, so each kept row can
    // be read by header position. Rows without a first cell go too.
    for (qsizetype i = 1; i < rows.size(); ++i)
        if (rows[i].size() == table.headers.size() && !rows[i].first().isEmpty())
            table.rows.append(rows[i]);
    if (table.rows.isEmpty())
        return std::nullopt;
    return table;
}

std::optional<QString> peerNote(const std::optional<QString> &html)
{
    // The text in the brackets must be 4 to 40 characters long. Case is ignored in the match, but
    // the result begins with "As on" however the source writes it.
    static const Regex asOnNote(u"\\(As on ([^)]{4,40})\\)", Regex::CaseInsensitive);
    // Tags are stripped first, so markup inside the brackets does not get between the words of the
    // pattern.
    const QString plain = HTMLText::strip(html.value_or(QString()));
    const auto match = HTMLText::firstMatch(asOnNote, plain);
    if (!match)
        return std::nullopt;
    return u"As on "_s + match->value(1);
}

std::optional<QList<IPOProceed>> proceeds(const std::optional<QString> &html)
{
    if (!html)
        return std::nullopt;
    const auto tables = HTMLText::tables(*html);
    if (tables.isEmpty() || tables.first().size() < 2)
        return std::nullopt;
    const auto &rows = tables.first();
    QList<IPOProceed> uses;
    QSet<QString> objects; // the uses' texts, to keep the first of each
    // Row 0 is taken as the heading. In the others the use is in the second cell and the amount in
    // the third; the first is not read.
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QStringList &cells = rows[i];
        if (cells.size() < 2)
            continue;
        const QString &object = cells[1];
        // A total is the sum of the uses, not one of them.
        if (object.isEmpty() || UnicodeText::lowercased(object) == u"total")
            continue;
        // Repeats are matched by exact text, and the amount of a later one is ignored.
        if (objects.contains(object))
            continue;
        objects.insert(object);
        std::optional<QString> amount;
        // A use without an amount is still listed.
        if (cells.size() > 2 && !cells[2].isEmpty())
            amount = cells[2];
        uses.append(IPOProceed{object, amount});
    }
    if (uses.isEmpty())
        return std::nullopt;
    return uses;
}

} // namespace IPOParser
