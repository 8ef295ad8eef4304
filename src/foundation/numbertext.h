#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Numbers written and read the same way whatever the process locale says
// (QCoreApplication sets the C library's locale from the environment, so
// printf and strtod are never used for this).
namespace NumberText {

// "%.Nf": fixed notation with `decimals` digits after the point.
QString fixed(double value, int decimals);
// The shortest text that reads back as the same number ("12", "0.1", "1e+30").
QString shortest(double value);
// The same digits in the form people write: plain decimals with a point, a
// whole number keeping ".0" ("100000.0", "0.0001", "12.5"); the exponent
// form only below 1e-4 and above 2^53 ("1e-05", "1e+30"); "nan", "inf" and
// "-inf" for the rest.
QString decimal(double value);
// Decimal digits of an integer, with a minus sign when negative.
QString integer(qint64 value);

// The C library's decimal reader in the C locale, over the whole text: an
// optional sign, digits with an optional fraction, an optional exponent, the
// hexadecimal form ("0x1p3") and the infinity and not-a-number words. Empty
// text, text with anything left over, and text that begins with white space
// are refused. Infinities and not-a-number come back as such: callers that
// need a finite number check for it.
std::optional<double> parseDouble(QStringView text);
// The same reading, strictly decimal: no hexadecimal form, and a number
// beyond the double range is refused rather than read as an infinity (the
// infinity and not-a-number words are still read).
std::optional<double> parseDecimal(QStringView text);
// A whole decimal integer with an optional leading "+" or "-" that fits 64 bits.
std::optional<qint64> parseInteger(QStringView text);
// A run of one to nine ASCII digits and nothing else, as a number (no sign,
// no other scripts' digits), for the fixed-width fields of dates.
std::optional<int> digits(QStringView text);

// Indian digit grouping (the last three digits, then groups of two:
// "1,23,45,678.9") with "." as the decimal mark, rounding half to even.
QString indianGrouped(double value, int minFractionDigits, int maxFractionDigits);

} // namespace NumberText
