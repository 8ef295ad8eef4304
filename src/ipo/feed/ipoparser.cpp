/*
 * Reads the loosely typed values of the replies into dates, numbers and texts, and writes money
 * back as display text. Readers give no value for input they cannot use instead of throwing, so
 * callers can chain fallbacks. Dates go through a quick digit reader, then the ISO formatter, then
 * the written forms, and come out as the start of a day in India time. The money texts build on
 * the same number readers and fall back to a dash when there is nothing to show. The formatters
 * are the only shared state, each made once on first use.
 */
#include "ipo/feed/ipoparser.h"

#include "foundation/htmltext.h"
#include "foundation/numbertext.h"
#include "foundation/unicodetext.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// This bound lies under 2^53, so below it a double holds whole numbers exactly and the cast to
// qint64 loses nothing but a fraction.
constexpr double wholeLimit = 1e15;

std::optional<double> finiteOnly(std::optional<double> value)
{
    if (value && std::isfinite(*value))
        return value;
    return std::nullopt;
}

// "yyyy-MM-dd" in plain digits, the form nearly every reply uses, read
// without the general formatter; anything else, and any year before
// India's offset settled, is left to it.
std::optional<Date> canonicalDay(QStringView text)
{
    // A part that is not plain digits becomes -1 and fails the range tests below. The slices stay
    // in bounds because the length is checked before the first call.
    const auto digits = [&](qsizetype from, qsizetype count) {
        return NumberText::digits(text.sliced(from, count)).value_or(-1);
    };
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return std::nullopt;
    const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
    // The month is tested before daysInMonth receives it. A day such as 30 February is refused
    // here and left to the formatter.
    if (year < Calendar::indiaSteadyFromYear || month < 1 || month > 12 || day < 1
        || day > Calendar::daysInMonth(year, month))
        return std::nullopt;
    return Calendar::india().date(year, month, day);
}

} // namespace

namespace IPOParser {

// The fixed locale keeps month and weekday names independent of the device's language.
std::unique_ptr<DateFormat> formatter(QStringView pattern)
{
    return std::make_unique<DateFormat>(pattern, DateFormat::Locale::posix);
}

const DateFormat &isoDay()
{
    static const auto f = formatter(u"yyyy-MM-dd");
    return *f;
}

// The order is a priority: displayDate stops at the first form that parses, so a form placed early
// can take texts from later ones.
const QList<const DateFormat *> &displayFormats()
{
    // Owns the formatters for the rest of the run. The list below holds bare pointers to them, so
    // this array must be built first and stay unchanged.
    static const std::array<std::unique_ptr<DateFormat>, 8> owned{
        formatter(u"dd-MMM-yyyy"),      formatter(u"dd-MM-yyyy"),  formatter(u"MMMM d, yyyy"),
        formatter(u"EEE, MMM d, yyyy"), formatter(u"dd MMM yyyy"), formatter(u"EEEE, MMMM d, yyyy"),
        formatter(u"d MMM yyyy"),       formatter(u"MMM d, yyyy"),
    };
    static const QList<const DateFormat *> list = [] {
        QList<const DateFormat *> out;
        for (const auto &f : owned)
            out.append(f.get());
        return out;
    }();
    return list;
}

const DateFormat &timelineOut()
{
    static const auto f = formatter(u"EEE, d MMM yyyy");
    return *f;
}

const DateFormat &dayMonthOut()
{
    static const auto f = formatter(u"dd MMM");
    return *f;
}

const DateFormat &dayMonthYearOut()
{
    static const auto f = formatter(u"d MMM yyyy");
    return *f;
}

const DateFormat &gmpDayIn()
{
    static const auto f = formatter(u"dd-MM-yyyy");
    return *f;
}

const DateFormat &periodIn()
{
    static const auto f = formatter(u"d MMM yyyy");
    return *f;
}

const DateFormat &monthOut()
{
    static const auto f = formatter(u"MMM");
    return *f;
}

std::optional<Date> isoDate(QStringView text)
{
    const QString trimmed = UnicodeText::trimmed(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    // Only the first ten characters are read, so a time after the day is ignored:
    // "2026-03-05T10:00" gives 5 March.
    if (trimmed.size() >= 10) {
        const QStringView head = QStringView(trimmed).first(10);
        if (const auto day = canonicalDay(head))
            return day;
        if (const auto day = isoDay().parse(head))
            return Calendar::india().startOfDay(*day);
    }
    // Passes the whole text, not the ten-character head, since written dates can be longer.
    return displayDate(trimmed);
}

std::optional<Date> displayDate(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    // Tags go before parsing; a cell with nothing but markup ends as no date.
    const QString stripped = HTMLText::strip(text);
    if (stripped.isEmpty())
        return std::nullopt;
    for (const DateFormat *f : displayFormats())
        if (const auto day = f->parse(stripped))
            return Calendar::india().startOfDay(*day);
    return std::nullopt;
}

std::optional<double> number(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String: {
        QString s = value.toString();
        // Comma positions are not checked, so "1,23,456.5" and "123,456.5" both give 123456.5.
        s.remove(u',');
        return finiteOnly(NumberText::parseDouble(UnicodeText::trimmedSpaces(s)));
    }
    case QJsonValue::Double: return finiteOnly(value.toDouble());
    case QJsonValue::Bool: return value.toBool() ? 1.0 : 0.0;
    // Null, arrays, objects and the undefined value of a missing key all end here.
    default: return std::nullopt;
    }
}

std::optional<QString> text(const QJsonValue &value)
{
    QString out;
    switch (value.type()) {
    case QJsonValue::String: out = UnicodeText::trimmed(value.toString()); break;
    // A JSON 2290.0 becomes "2290", without a trailing fraction.
    case QJsonValue::Double: out = numberText(value.toDouble()); break;
    case QJsonValue::Bool: out = value.toBool() ? u"1"_s : u"0"_s; break;
    default: return std::nullopt;
    }
    if (out.isEmpty() || out == u"null")
        return std::nullopt;
    return out;
}

std::optional<QString> fieldText(const QJsonObject &fields, QStringView key)
{
    return text(fields.value(key));
}

std::optional<double> fieldNumber(const QJsonObject &fields, QStringView key)
{
    return number(fields.value(key));
}

QString numberText(double value)
{
    // The finite and size tests come before the cast, because casting a double outside qint64's
    // range is undefined.
    if (std::isfinite(value) && std::abs(value) < wholeLimit && value == std::trunc(value))
        return NumberText::integer(qint64(value));
    return NumberText::decimal(value);
}

std::optional<qint64> whole(double value)
{
    if (!std::isfinite(value) || std::abs(value) >= wholeLimit)
        return std::nullopt;
    // Cuts instead of rounding: 12.9 gives 12 and -12.9 gives -12.
    return qint64(std::trunc(value));
}

std::optional<qint64> wholeNumber(QStringView text)
{
    QString s = text.toString();
    s.remove(u',');
    s = UnicodeText::trimmedSpaces(s);
    // The integer reader goes first so that long numbers avoid double, which cannot hold every
    // whole number past 2^53. The limit in whole() applies to the second path alone.
    if (const auto integer = NumberText::parseInteger(s))
        return integer;
    const auto x = NumberText::parseDouble(s);
    if (!x)
        return std::nullopt;
    return whole(*x);
}

std::optional<double> amount(QStringView text)
{
    QString s = text.toString();
    s.remove(u',');
    s.remove(u'\u20B9');
    // Trimmed after the rupee sign is gone, because a space may follow it: "₹ 1,234" leaves "
    // 1234".
    s = UnicodeText::trimmedSpaces(s);
    if (s.isEmpty() || s == u"-" || s == u"--" || s == u"\u2014")
        return std::nullopt;
    // Brackets mean a negative. Commas and rupee signs are already out, so "(₹1,250)" becomes
    // "-1250".
    if (s.startsWith(u'(') && s.endsWith(u')') && s.size() >= 2)
        s = u'-' + s.mid(1, s.size() - 2);
    return finiteOnly(NumberText::parseDouble(s));
}

QString plain(double value)
{
    return NumberText::fixed(value, value == std::round(value) ? 0 : 2);
}

QString rupees(double value)
{
    // Formatting the magnitude lets the minus stand before the rupee sign: -1234.5 gives
    // "-₹1,234.5".
    const double magnitude = std::abs(value);
    QString digits = NumberText::indianGrouped(magnitude, 0, 2);
    // When grouping yields no text, ungrouped digits with two decimals are used, so the sign does
    // not stand alone.
    if (digits.isEmpty())
        digits = NumberText::fixed(magnitude, 2);
    return (value < 0 ? u"-\u20B9"_s : u"\u20B9"_s) + digits;
}

QString crore(double value)
{
    QString digits = NumberText::indianGrouped(value, 2, 2);
    if (digits.isEmpty())
        digits = NumberText::fixed(value, 2);
    return u"\u20B9"_s + digits + u" Cr"_s;
}

QString marketCap(const QJsonObject &fields)
{
    // A price of zero or less counts as missing, so an upper price of 0 lets the final price in.
    std::optional<double> price;
    if (const auto upper = number(fields.value(u"issue_price_upper")); upper && *upper > 0)
        price = upper;
    else if (const auto final = number(fields.value(u"issue_price_final")); final && *final > 0)
        price = final;
    if (price) {
        // Rupees divided by ten million give crore: a price of 100 and 50,000,000 shares make
        // 5,000,000,000, shown as "₹500.00 Cr".
        if (const auto shares = number(fields.value(u"total_shareholding_post_issue")); shares && *shares > 0) {
            // Absurd figures can overflow: that is no market cap, not an infinite one.
            if (const double cap = *price * *shares / 10'000'000.0; std::isfinite(cap))
                return crore(cap);
        }
    }
    // Also reached when a price was found but the share count is unusable or the product
    // overflows.
    if (const auto cap = number(fields.value(u"market_cap")); cap && *cap > 0)
        return crore(*cap); // this field already counts crore
    return u"\u2014"_s;
}

QString priceBand(QStringView text)
{
    const QString trimmed = UnicodeText::trimmedSpaces(text);
    if (trimmed.isEmpty())
        return u"\u2014"_s;
    // A text that already carries a rupee sign is taken as finished and just trimmed.
    if (trimmed.contains(u'\u20B9'))
        return trimmed;
    // Lower-cased so that "163 TO 172" splits too. The pieces are views into this string, so it
    // must outlive them.
    const QString lower = UnicodeText::lowercased(trimmed);
    const QList<QStringView> pieces = QStringView(lower).split(u"to");
    if (pieces.size() == 2) {
        const auto low = number(QJsonValue(UnicodeText::trimmedSpaces(pieces[0])));
        const auto high = number(QJsonValue(UnicodeText::trimmedSpaces(pieces[1])));
        // Both halves must be numbers; otherwise the original text is used below, in its own case.
        if (low && high)
            return u"\u20B9"_s + plain(*low) + u" \u2013 \u20B9"_s + plain(*high);
    }
    // "1,050.5" gives "₹1050.50": the separators are dropped and not put back.
    if (const auto single = number(QJsonValue(trimmed)))
        return u"\u20B9"_s + plain(*single);
    return u"\u20B9"_s + trimmed;
}

} // namespace IPOParser
