#pragma once

#include "foundation/date.h"

#include <QColor>
#include <QString>

#include <optional>

// Every text, number format and colour rule of the Results tab's views,
// worked out here so the QML only draws.
namespace ResultsText {

// Market cap in the search bar's rows: "—", "₹%.2f L Cr", "₹%.1fk Cr" or
// "₹%.1f Cr" (one decimal also below one crore).
QString mcapLabel(std::optional<double> rupees);
// Market cap in the day sheet: as mcapLabel, but "₹%.2f Cr" below one crore.
QString formatMCap(std::optional<double> rupees);

// A count with Indian digit grouping ("1,23,456").
QString countText(qint64 n);

// The share declared, in percent (0 without a total; not clamped).
double percent(qint64 declared, qint64 total);
// "7.5%" below 10 (above 0), else the whole percent rounded down ("99%").
QString percentLabel(double p);
// The filled width of a progress track W wide: 0 for nothing, never
// narrower than 6 for any share, never wider than the track.
double barWidth(qint64 declared, qint64 total, double trackWidth);
// The glow under the filled bar: 0.45 with a share, else 0.
double glowOpacity(qint64 declared, qint64 total);
// "of 2,134 companies · 37%"
QString ofLine(qint64 declared, qint64 total);
QString progressNote(bool hasMainboard);
// "Mainboard · FY 2025-26"
QString quarterSubtitle(const QString &fiscalLabel);

// A day cell: "company"/"companies" under the count, and its help text.
QString countUnit(qint64 count);
QString cellTooltip(qint64 count);
// A day cell's colours: its fill, outline, bottom bar and day number.
QColor cellFill(bool inCurrentMonth, bool hovering, qint64 count);
QColor cellStroke(bool hovering, qint64 count);
QColor cellBar(bool hovering);
QColor dayNumberColor(bool isToday, bool inCurrentMonth);

// The day sheet: "Thursday, 14 August 2025" (en_IN, India time) and
// "14 companies declaring results".
QString dayTitle(Date day);
QString dayCountLine(qint64 count);
// A search row's date: "Fri, 7 Nov 2025".
QString searchDate(Date day);
// "Showing 12 of 13 matches" from 13 matches on; nothing below.
std::optional<QString> searchFooter(qint64 matches);
// "No companies found for “…”" with the text exactly as typed.
QString noMatchText(const QString &query);

inline constexpr int searchListLimit = 12;

} // namespace ResultsText
