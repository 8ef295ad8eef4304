#pragma once

// IPOParser: the stateless readers of the IPO data site's and the GMP site's
// replies. This header holds the members every one of those parsers shares:
// the India-time calendar and date formatters, the loose value readers and
// the money and date texts. The parsers themselves live in their own files
// of the same namespace.

#include "foundation/calendar.h"
#include "foundation/date.h"
#include "foundation/dateformat.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>

namespace IPOParser {

// All IPO day arithmetic happens in India time, on Calendar::india().

// Shared fixed-locale (en_US_POSIX) formatters in India time; made once.
const DateFormat &isoDay();                        // "yyyy-MM-dd"
const QList<const DateFormat *> &displayFormats(); // the written date forms, in the order tried
const DateFormat &timelineOut();                   // "EEE, d MMM yyyy"
const DateFormat &dayMonthOut();                   // "dd MMM"
const DateFormat &dayMonthYearOut();               // "d MMM yyyy"
const DateFormat &gmpDayIn();                      // "dd-MM-yyyy"
const DateFormat &periodIn();                      // "d MMM yyyy"
const DateFormat &monthOut();                      // "MMM"

// A new formatter with the settings above; only for making the shared ones.
std::unique_ptr<DateFormat> formatter(QStringView pattern);

// The start of a day in India time: "yyyy-MM-dd…" first, then the written forms.
std::optional<Date> isoDate(QStringView text);
inline std::optional<Date> isoDate(const QString &text)
{
    return isoDate(QStringView(text));
}
inline std::optional<Date> isoDate(const std::optional<QString> &text)
{
    return text ? isoDate(QStringView(*text)) : std::nullopt;
}
// The start of a day in India time, from a written date that may carry HTML.
std::optional<Date> displayDate(QStringView text);
inline std::optional<Date> displayDate(const QString &text)
{
    return displayDate(QStringView(text));
}
inline std::optional<Date> displayDate(const std::optional<QString> &text)
{
    return text ? displayDate(QStringView(*text)) : std::nullopt;
}

// A JSON value that holds a number or a text with "," separators; only a
// finite number comes back.
std::optional<double> number(const QJsonValue &value);
// A JSON text or number as trimmed, non-empty text ("null" counts as none).
std::optional<QString> text(const QJsonValue &value);
// The two readers every field of a detail reply goes through: text() and
// number() of the field's value (none for a missing key).
std::optional<QString> fieldText(const QJsonObject &fields, QStringView key);
std::optional<double> fieldNumber(const QJsonObject &fields, QStringView key);
// A number as the sites' texts write it: the digits of a whole number below
// 1e15 in magnitude ("2290"), else the shortest digits that read back, as
// plain decimals ("7.5", "0.0001"; NumberText::decimal).
QString numberText(double value);
// The number cut towards zero, when finite and below 1e15 in magnitude.
std::optional<qint64> whole(double value);
// A whole number written with or without "," separators or a fraction.
std::optional<qint64> wholeNumber(QStringView text);
// A financial table cell: "₹ 1,234", "(12.5)" for a negative; dashes are none.
std::optional<double> amount(QStringView text);

// No decimals for a whole value, else two: 1000 → "1000", 10.5 → "10.50".
QString plain(double value);
// Rupees with Indian digit grouping and up to two decimals: "₹1,23,456.79".
QString rupees(double value);
// Crore with Indian digit grouping and two decimals: "₹1,251.64 Cr".
QString crore(double value);
// The market capitalisation of a detail record's fields, or "—".
QString marketCap(const QJsonObject &fields);
// The list report's price column as a rupee text: "163 to 172" → "₹163 – ₹172".
QString priceBand(QStringView text);

} // namespace IPOParser
