/*
 * Turns numbers into text and back without regard to the process locale. Formatting of doubles
 * goes through std::to_chars, except for Indian digit grouping, which ICU does. parseDouble,
 * parseDecimal and parseInteger share one pattern: bound the length, copy to ASCII, take off one
 * sign, then demand that std::from_chars consumes all the rest. Text that is refused yields
 * nullopt, and failed formatting a null QString.
 */
#include "foundation/numbertext.h"

#include <unicode/locid.h>
#include <unicode/numberformatter.h>

#include <array>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>

using namespace Qt::Literals::StringLiterals;

namespace {

QString fromChars(const char *begin, const char *end)
{
    return QString::fromLatin1(begin, end - begin);
}

// Only `text` is folded, so `word` must be given in lower case.
bool equalsIgnoringCase(std::string_view text, std::string_view word)
{
    if (text.size() != word.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != word[i])
            return false;
    }
    return true;
}

// A number that from_chars found well formed but out of range, read the way
// the C library reads it in the C locale: an infinity on overflow, zero or a
// denormal on underflow. Whether it over- or underflowed cannot be told from
// the text alone ("0.000…1" has no exponent, "1e-400" has a small one).
double outOfRange(const std::string &text)
{
    // Made once, on first use, and kept for the life of the process; with it strtod_l expects a
    // decimal point whatever locale the program has set.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return strtod_l(text.c_str(), nullptr, cLocale);
}

} // namespace

namespace NumberText {

QString fixed(double value, int decimals)
{
    if (std::isnan(value))
        return value < 0 || std::signbit(value) ? u"-nan"_s : u"nan"_s;
    if (std::isinf(value))
        return value < 0 ? u"-inf"_s : u"inf"_s;
    // The largest double has 309 digits before the point, which with a sign and the point leaves
    // room for 89 decimals. A result that does not fit gives a null string.
    std::array<char, 400> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc{})
        return QString();
    return fromChars(buffer.data(), result.ptr);
}

QString shortest(double value)
{
    std::array<char, 64> buffer{};
    // With no format given, to_chars picks the shorter of plain and exponent notation, with just
    // enough digits to read back the same double.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    if (result.ec != std::errc{})
        return QString();
    return fromChars(buffer.data(), result.ptr);
}

QString decimal(double value)
{
    if (std::isnan(value))
        return u"nan"_s;
    if (std::isinf(value))
        return value < 0 ? u"-inf"_s : u"inf"_s;
    const double magnitude = std::fabs(value);
    // Plain notation is kept from 1e-4 up to 2^53: 5 gives 5.0, while 0.00001 gives 1e-05 and 1e16
    // gives 1e+16. Zero is exempt, as the lower bound would otherwise make it exponential.
    const bool exponential = magnitude != 0 && (magnitude < 1e-4 || magnitude > 9007199254740992.0);
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      exponential ? std::chars_format::scientific : std::chars_format::fixed);
    if (result.ec != std::errc{})
        return QString();
    QString text = fromChars(buffer.data(), result.ptr);
    if (!exponential && !text.contains(u'.'))
        text += u".0"_s;
    return text;
}

QString integer(qint64 value)
{
    return QString::number(value);
}

// `strict`: decimal only (no hexadecimal form), and a number beyond the
// double range is refused instead of read as an infinity.
// The text as bytes; false when it holds anything outside ASCII, which
// cannot be part of a number.
static bool asciiOnly(QStringView text, std::string &out)
{
    out.reserve(size_t(text.size()));
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
        out.push_back(char(c.unicode()));
    }
    return true;
}

static std::optional<double> readNumber(QStringView text, bool strict)
{
    if (text.isEmpty() || text.size() > 4096)
        return std::nullopt;
    std::string latin;
    if (!asciiOnly(text, latin))
        return std::nullopt;
    std::string_view s(latin);
    bool negative = false;
    // from_chars takes no leading plus, so the sign is removed here and applied at the end. A
    // second sign has to be refused further down, because from_chars would accept a minus.
    if (s.front() == '+' || s.front() == '-') {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty())
        return std::nullopt;

    double value = 0;
    if (equalsIgnoringCase(s, "inf") || equalsIgnoringCase(s, "infinity")) {
        value = std::numeric_limits<double>::infinity();
    } else if (equalsIgnoringCase(s, "nan")) {
        value = std::numeric_limits<double>::quiet_NaN();
    } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        if (strict)
            return std::nullopt;
        s.remove_prefix(2);
        if (s.empty() || s.front() == '+' || s.front() == '-')
            return std::nullopt;
        const auto result = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::hex);
        if (result.ptr != s.data() + s.size())
            return std::nullopt;
        if (result.ec == std::errc::result_out_of_range) {
            // Takes `latin`, not `s`: strtod_l needs the 0x prefix to see hexadecimal, and the
            // sign is still in it, so the result must not be negated again.
            const double edge = outOfRange(latin);
            if (strict && std::isinf(edge))
                return std::nullopt;
            return edge;
        }
        if (result.ec != std::errc{})
            return std::nullopt;
    } else {
        if (s.front() == '+' || s.front() == '-')
            return std::nullopt;
        const auto result = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
        // Stopping short means trailing characters: 12a ends at the a. Text with no number at all
        // is caught here too, as the pointer then stays at the start.
        if (result.ptr != s.data() + s.size())
            return std::nullopt;
        if (result.ec == std::errc::result_out_of_range) {
            // The sign is already included here: -1e400 gives minus infinity, or nothing when
            // strict, while 1e-400 gives zero in both modes.
            const double edge = outOfRange(latin);
            if (strict && std::isinf(edge))
                return std::nullopt;
            return edge;
        }
        if (result.ec != std::errc{}) {
            return std::nullopt;
        }
    }
    return negative ? -value : value;
}

std::optional<double> parseDouble(QStringView text)
{
    return readNumber(text, false);
}

std::optional<double> parseDecimal(QStringView text)
{
    return readNumber(text, true);
}

std::optional<int> digits(QStringView text)
{
    // Nine digits reach 999999999 at most, which fits an int, so the sum below cannot overflow.
    // Leading zeros count towards the nine.
    if (text.isEmpty() || text.size() > 9)
        return std::nullopt;
    int value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

std::optional<qint64> parseInteger(QStringView text)
{
    if (text.isEmpty() || text.size() > 64)
        return std::nullopt;
    std::string latin;
    if (!asciiOnly(text, latin))
        return std::nullopt;
    std::string_view s(latin);
    bool negative = false;
    if (s.front() == '+' || s.front() == '-') {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || s.front() == '+' || s.front() == '-')
        return std::nullopt;
    // Read the magnitude as unsigned so that the most negative value fits.
    quint64 magnitude = 0;
    const auto result = std::from_chars(s.data(), s.data() + s.size(), magnitude, 10);
    if (result.ec != std::errc{} || result.ptr != s.data() + s.size())
        return std::nullopt;
    if (negative) {
        // The negative side reaches one further: a magnitude of 9223372036854775808 is accepted
        // here but refused below for a positive number. The subtraction is done unsigned, where it
        // wraps to the right bit pattern; negating a qint64 would overflow.
        if (magnitude > quint64(std::numeric_limits<qint64>::max()) + 1)
            return std::nullopt;
        return qint64(0 - magnitude);
    }
    if (magnitude > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return qint64(magnitude);
}

// Groups in the en_IN manner: 1234567.5 with exactly two fraction digits gives 12,34,567.50. Ties
// go to the even digit, so 0.125 gives 0.12.
QString indianGrouped(double value, int minFractionDigits, int maxFractionDigits)
{
    using namespace icu::number;
    // LocalizedNumberFormatter is immutable and thread-safe; the small cache
    // keeps one per fraction setting in use.
    static std::mutex mutex;
    static std::array<std::unique_ptr<LocalizedNumberFormatter>, 8 * 8> cache;
    // Both limits land in 0 to 7 with hi never below lo, so lo * 8 + hi stays within the 64 slots:
    // 2 and 2 use slot 18, while 3 and 1 become 3 and 3, slot 27.
    const int lo = std::clamp(minFractionDigits, 0, 7);
    const int hi = std::clamp(maxFractionDigits, lo, 7);
    LocalizedNumberFormatter *formatter = nullptr;
    {
        std::lock_guard lock(mutex);
        auto &slot = cache[size_t(lo * 8 + hi)];
        if (!slot)
            slot = std::make_unique<LocalizedNumberFormatter>(NumberFormatter::with()
                                                                  .precision(Precision::minMaxFraction(lo, hi))
                                                                  .roundingMode(UNUM_ROUND_HALFEVEN)
                                                                  .locale(icu::Locale("en_IN")));
        // A filled slot is never replaced, so the pointer stays valid after the lock is released
        // and formatting itself needs no lock.
        formatter = slot.get();
    }
    UErrorCode status = U_ZERO_ERROR;
    const FormattedNumber formatted = formatter->formatDouble(value, status);
    if (U_FAILURE(status))
        return QString();
    const icu::UnicodeString text = formatted.toString(status);
    if (U_FAILURE(status))
        return QString();
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

} // namespace NumberText
