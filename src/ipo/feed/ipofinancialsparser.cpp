// The company's financial table, out of the "financial" fragment of the
// detail reply: a heading, one table of figures per reporting period, a unit
// row, and paragraphs that may hold a note and a growth sentence.

#include "ipo/feed/ipofinancialsparser.h"

#include "foundation/htmltext.h"
#include "foundation/numbertext.h"
#include "foundation/regex.h"
#include "foundation/unicodetext.h"
#include "ipo/feed/ipoparser.h"

#include <QSet>

#include <array>
#include <cmath>
#include <map>

using namespace Qt::Literals::StringLiterals;

namespace {

// A row matches only when its whole lower-cased first cell equals tableLabel, so the labels here
// must be in lower case. A longer variant of a label is kept as an extra row.
struct KnownRow
{
    QStringView tableLabel; // lower-cased, as the table writes it
    QStringView label;      // as the record names it
};

// The order here is the order of these rows in the result. growthFrom() looks its rows up by the
// labels "Revenue" and "Profit", so a change to either must be made in both places.
constexpr std::array<KnownRow, 7> knownRows{{
    {u"total income", u"Revenue"},
    {u"ebitda", u"EBITDA"},
    {u"profit after tax", u"Profit"},
    {u"net worth", u"Net worth"},
    {u"reserves and surplus", u"Reserves"},
    {u"total borrowing", u"Borrowings"},
    {u"assets", u"Total assets"},
}};

// Used when the table has no "amount in" row, or when nothing follows those words.
const QString defaultUnit = u"\u20B9 Crore"_s;

// A percentage rounded half away from zero, when it fits a whole number.
std::optional<qint64> wholePercent(double value)
{
    // Rounding comes first, so 12.5 gives 13 and -12.5 gives -13. The check then turns away
    // infinity, NaN and sizes that might not survive the cast to qint64.
    const double rounded = std::round(value);
    if (!std::isfinite(rounded) || std::fabs(rounded) >= 1e15)
        return std::nullopt;
    return qint64(rounded);
}

QString twoDigitYear(int year)
{
    // The second modulo keeps the result within 0 to 99 even for a negative year. 2005 leaves 5,
    // which is padded to "05".
    return NumberText::integer(((year % 100) + 100) % 100).rightJustified(2, u'0');
}

// The month in which the fiscal year closes: the most frequent month of the
// header's days; on a tie, the one seen furthest right.
std::optional<int> annualMonth(const QList<std::optional<Calendar::Day>> &days)
{
    std::map<int, std::pair<int, qsizetype>> seen; // month → (count, last column)
    for (qsizetype i = 0; i < days.size(); ++i) {
        if (!days[i])
            continue;
        auto &entry = seen[days[i]->month];
        ++entry.first;
        entry.second = i;
    }
    std::optional<int> best;
    std::pair<int, qsizetype> bestKey{0, -1};
    for (const auto &[month, key] : seen) {
        // Pairs compare by count first, then by last column. Headings closing in December, March,
        // March give (1, 0) and (2, 2), so March wins. Two months cannot share a last column, so
        // keys never tie and the map's order does not matter.
        if (key > bestKey) {
            best = month;
            bestKey = key;
        }
    }
    return best;
}

// Each label takes its percentage from the growth sentence when that can be read, otherwise from
// the table's two columns. A label with neither is left out, so the list may be empty. `current`
// and `previous` are column indexes into each row's values.
QList<IPOGrowth> growthFrom(const QStringList &paragraphs, const QList<IPOFinancialRow> &rows, qsizetype current,
                            qsizetype previous)
{
    // Groups 1 and 2 are the verb and percentage of revenue, 3 and 4 those of profit. The entries
    // below refer to these positions, so a new group must not shift them.
    static const Regex growthSentence(
        u"revenue (increased|decreased|rose|dropped|declined|grew|fell) by ([\\d.,]+)% and profit after tax "
        u"\\(PAT\\) (increased|decreased|rose|dropped|declined|grew|fell) by ([\\d.,]+)%",
        Regex::CaseInsensitive);

    std::optional<QStringList> sentence;
    for (const QString &p : paragraphs) {
        if ((sentence = HTMLText::firstMatch(growthSentence, p)))
            break;
    }

    struct Entry
    {
        QString label;
        int verbGroup, percentGroup;
    };
    const Entry entries[] = {{u"Revenue"_s, 1, 2}, {u"Profit"_s, 3, 4}};
    static const QSet<QString> falling{u"decreased"_s, u"dropped"_s, u"declined"_s, u"fell"_s};

    QList<IPOGrowth> growth;
    for (const Entry &e : entries) {
        if (sentence) {
            QString digits = sentence->value(e.percentGroup);
            digits.remove(u',');
            if (const auto read = NumberText::parseDouble(digits)) {
                double percent = *read;
                // The pattern ignores case but the set does not, hence the lower-casing. "Declined
                // by 12.4%" becomes -12.4 and is stored as -12.
                if (falling.contains(UnicodeText::lowercased(sentence->value(e.verbGroup))))
                    percent = -percent;
                if (const auto whole = wholePercent(percent)) {
                    growth.append(IPOGrowth{e.label, *whole});
                    continue;
                }
            }
        }
        const auto row =
            std::find_if(rows.cbegin(), rows.cend(), [&](const IPOFinancialRow &r) { return r.label == e.label; });
        if (row == rows.cend())
            continue;
        const auto now = row->values.value(current);
        const auto before = row->values.value(previous);
        // A missing figure or a zero base allows no percentage, so the label is skipped.
        if (!now || !before || *before == 0)
            continue;
        // Dividing by the size of the earlier figure keeps the sign right when that figure is a
        // loss: from -50 to 25 is 75 / 50, a growth of 150.
        if (const auto whole = wholePercent((*now - *before) / std::fabs(*before) * 100))
            growth.append(IPOGrowth{e.label, *whole});
    }
    return growth;
}

} // namespace

namespace IPOParser {

// Gives nothing when the fragment is absent, holds no table, or its first table has no usable row.
// Only that first table is read; unit, growth, basis and note are optional additions to it.
std::optional<IPOFinancials> financials(const std::optional<QString> &html)
{
    if (!html)
        return std::nullopt;
    const auto tables = HTMLText::tables(*html);
    if (tables.isEmpty())
        return std::nullopt;
    const auto &table = tables.first();
    // The header needs a label cell and at least one period, and at least one row must follow it.
    if (table.size() < 2 || table.first().size() < 2)
        return std::nullopt;

    // Columns: full fiscal years and interim periods, named by their closing day.
    const QStringList periodTexts = table.first().mid(1);
    QList<std::optional<Calendar::Day>> days;
    for (const QString &text : periodTexts) {
        // An unreadable heading still adds an empty day, so `days` and `periodTexts` keep the same
        // indexes.
        if (const auto day = periodIn().parse(text))
            days.append(Calendar::india().day(*day));
        else
            days.append(std::nullopt);
    }
    const auto annual = annualMonth(days);

    IPOFinancials result;
    for (qsizetype i = 0; i < periodTexts.size(); ++i) {
        const auto &day = days[i];
        if (!day || !annual) {
            result.periods.append(IPOFinancialPeriod{periodTexts[i], false});
        } else if (day->month == *annual) {
            result.periods.append(IPOFinancialPeriod{u"FY"_s + twoDigitYear(day->year), false});
        } else {
            // Months since the last fiscal close; adding 12 keeps the difference positive across
            // the turn of the year. With a March close, December gives 9 and January gives (1 - 3
            // + 12) % 12 = 10. Zero cannot occur, as the annual month was handled above.
            const int months = (day->month - *annual + 12) % 12;
            const auto monthName = monthOut().format(*Calendar::india().date(*day));
            result.periods.append(IPOFinancialPeriod{
                NumberText::integer(months) + u"M "_s + monthName + u' ' + twoDigitYear(day->year), true});
        }
    }
    const qsizetype periodCount = result.periods.size();

    // Rows: the well-known ones by their fixed names, the rest as written.
    std::array<std::optional<QList<std::optional<double>>>, knownRows.size()> known;
    QList<IPOFinancialRow> extra;
    std::optional<QString> unit;
    for (qsizetype r = 1; r < table.size(); ++r) {
        const QStringList &cells = table[r];
        if (cells.isEmpty())
            continue;
        const QString lower = UnicodeText::lowercased(cells.first());
        if (cells.size() == 1) {
            // A row with a single cell carries no figures: it is either the unit row or skipped.
            // The 9 below is the length of "amount in", so "Amount in ₹ Lakh" leaves "₹ Lakh".
            if (lower.startsWith(u"amount in"))
                unit = UnicodeText::trimmedSpaces(QStringView(cells.first()).mid(9));
            continue;
        }
        if (cells.first().isEmpty())
            continue;
        QList<std::optional<double>> values;
        values.reserve(periodCount);
        // Cells beyond the last period are dropped and short rows are padded below, so each row
        // has exactly one value per period and shares its column index.
        for (qsizetype c = 1; c < cells.size() && values.size() < periodCount; ++c)
            values.append(amount(cells[c]));
        while (values.size() < periodCount)
            values.append(std::nullopt);

        const auto match = std::find_if(knownRows.cbegin(), knownRows.cend(),
                                        [&](const KnownRow &k) { return k.tableLabel == lower; });
        // A well-known row that occurs twice keeps the later values, while other rows are appended
        // each time they occur.
        if (match != knownRows.cend())
            known[std::size_t(match - knownRows.cbegin())] = values;
        else
            extra.append(IPOFinancialRow{cells.first(), values});
    }
    // Well-known rows go first in their fixed order, whatever their order in the table; the rest
    // follow as the table lists them.
    for (std::size_t k = 0; k < knownRows.size(); ++k)
        if (known[k])
            result.rows.append(IPOFinancialRow{knownRows[k].label.toString(), *known[k]});
    result.rows.append(extra);
    if (result.rows.isEmpty())
        return std::nullopt;

    result.unit = unit && !unit->isEmpty() ? *unit : defaultUnit;

    // Growth between the first two full fiscal years (normally the latest two).
    QList<qsizetype> fullYears;
    // Interim columns are passed over: for a nine-month period followed by FY24 and FY23, the
    // indexes are 1 and 2. The first one found is treated as the current year, so the result
    // relies on the table's newest-first order.
    for (qsizetype i = 0; i < periodCount && fullYears.size() < 2; ++i)
        if (!result.periods[i].isInterim)
            fullYears.append(i);
    const QStringList paragraphs = HTMLText::paragraphs(*html);
    if (fullYears.size() == 2) {
        result.growth = growthFrom(paragraphs, result.rows, fullYears[0], fullYears[1]);
        // The basis, such as "FY24 vs FY23", is set only when there is a growth figure for it to
        // explain.
        if (!result.growth.isEmpty())
            result.growthBasis = result.periods[fullYears[0]].label + u" vs "_s + result.periods[fullYears[1]].label;
    }

    static const Regex bracketed(u"\\(([^)]+)\\)");
    const QStringList headings = HTMLText::headings(*html);
    // The text inside the first heading's brackets. With no heading, value(0) is an empty string,
    // which cannot match, and the basis stays unset.
    if (const auto match = HTMLText::firstMatch(bracketed, headings.value(0)))
        result.basis = match->value(1);

    // Removes the word, an optional colon and an optional dash, so "Note: - Figures are restated"
    // leaves "Figures are restated".
    static const Regex notePrefix(u"^[Nn]ote\\s*:?\\s*-?\\s*");
    for (const QString &p : paragraphs) {
        if (!UnicodeText::lowercased(p).startsWith(u"note"))
            continue;
        const QString rest = notePrefix.replaced(p, u"");
        if (!rest.isEmpty())
            result.note = rest;
        // Only the first paragraph that starts with "note" counts, even when nothing is left after
        // its prefix.
        break;
    }
    return result;
}

} // namespace IPOParser
