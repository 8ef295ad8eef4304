/*
 * Builds the texts, figures and colours of the Results views from the arguments alone; the only
 * things kept between calls are two date formatters. Market caps arrive in rupees and are turned
 * into crore before a unit is picked. percent() feeds the progress line, the bar width and the
 * glow; it can exceed 100, which the bar caps and the label shows as it is.
 */
#include "results/resultstext.h"

#include "foundation/dateformat.h"
#include "foundation/numbertext.h"
#include "ui/theme.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace ResultsText {

namespace {

constexpr double crore = 10'000'000;

QString rupees(double value, int decimals, QStringView suffix)
{
    return u"\u20B9"_s + NumberText::fixed(value, decimals) + suffix;
}

// Takes crore, not rupees, and expects at least 1,000, which both callers check. 250,000 crore
// becomes "₹2.50 L Cr" and 45,600 crore becomes "₹45.6k Cr".
QString largeCap(double x)
{
    if (x >= 100'000)
        return rupees(x / 100'000, 2, u" L Cr");
    return rupees(x / 1'000, 1, u"k Cr");
}

} // namespace

QString mcapLabel(std::optional<double> value)
{
    if (!value)
        return u"\u2014"_s;
    const double x = *value / crore;
    return x >= 1'000 ? largeCap(x) : rupees(x, 1, u" Cr");
}

QString formatMCap(std::optional<double> value)
{
    if (!value)
        return u"\u2014"_s;
    const double x = *value / crore;
    if (x >= 1'000)
        return largeCap(x);
    // The second decimal keeps small companies from reading as zero: 400,000 rupees is 0.04 crore,
    // shown as "₹0.04 Cr" where mcapLabel gives "₹0.0 Cr".
    return rupees(x, x >= 1 ? 1 : 2, u" Cr");
}

QString countText(qint64 n)
{
    return NumberText::indianGrouped(double(n), 0, 0);
}

double percent(qint64 declared, qint64 total)
{
    return total > 0 ? double(declared) / double(total) * 100.0 : 0.0;
}

QString percentLabel(double p)
{
    // Exactly 0 skips this branch, so it reads "0%" and not "0.0%".
    if (p > 0 && p < 10)
        return NumberText::fixed(p, 1) + u'%';
    // Rounding down keeps 99.6 at "99%", so "100%" does not appear before the share has reached
    // it.
    return NumberText::integer(qint64(std::floor(p))) + u'%';
}

double barWidth(qint64 declared, qint64 total, double trackWidth)
{
    const double fraction = std::min(percent(declared, total) / 100.0, 1.0);
    if (total <= 0 || fraction <= 0)
        return 0;
    // On a track of 200, 1 of 1,000 would fill 0.2 and is raised to 6. The outer minimum matters
    // for a track narrower than 6: one of 4 is filled to 4.
    return std::min(trackWidth, std::max(6.0, trackWidth * fraction));
}

double glowOpacity(qint64 declared, qint64 total)
{
    return total > 0 && percent(declared, total) > 0 ? 0.45 : 0.0;
}

QString ofLine(qint64 declared, qint64 total)
{
    return u"of "_s + countText(total) + u" companies \u00B7 "_s + percentLabel(percent(declared, total));
}

QString progressNote(bool hasMainboard)
{
    return hasMainboard
               ? u"Declared = board-meeting date \u2264 today (selected quarter) \u00B7 Total = NSE mainboard"_s
               : u"Declared = board-meeting date \u2264 today (selected quarter) \u00B7 Total is an estimate"_s;
}

QString quarterSubtitle(const QString &fiscalLabel)
{
    return u"Mainboard \u00B7 "_s + fiscalLabel;
}

QString countUnit(qint64 count)
{
    return count == 1 ? u"company"_s : u"companies"_s;
}

QString cellTooltip(qint64 count)
{
    if (count < 1)
        return u"No results scheduled"_s;
    return NumberText::integer(count) + u" companies \u2014 click to view"_s;
}

QColor cellFill(bool inCurrentMonth, bool hovering, qint64 count)
{
    // Tested before hovering, so a day outside the month stays dim under the pointer.
    if (!inCurrentMonth)
        return AppTheme::background.color(0.35);
    if (hovering)
        return AppTheme::surfaceHover.color();
    return count < 1 ? AppTheme::surfaceElevated.color(0.42) : AppTheme::surfaceElevated.color();
}

QColor cellStroke(bool hovering, qint64 count)
{
    // A day without results keeps the plain border even while hovered; only the fill reacts.
    if (count < 1)
        return AppTheme::border.color();
    return AppTheme::accent.color(hovering ? 0.35 : 0.16);
}

QColor cellBar(bool hovering)
{
    return AppTheme::accent.color(hovering ? 0.95 : 0.75);
}

QColor dayNumberColor(bool isToday, bool inCurrentMonth)
{
    // Today wins over the month test, so it keeps its ring colour in a neighbouring month's grid
    // too.
    if (isToday)
        return AppTheme::todayRing.color();
    return inCurrentMonth ? AppTheme::textPrimary.color() : AppTheme::textSecondary.color();
}

QString dayTitle(Date day)
{
    // Built on the first call and reused; C++ makes this initialisation safe across threads.
    static const DateFormat formatter(u"EEEE, d MMMM yyyy", DateFormat::Locale::india);
    return formatter.format(day);
}

QString dayCountLine(qint64 count)
{
    return NumberText::integer(count) + u' ' + countUnit(count) + u" declaring results"_s;
}

QString searchDate(Date day)
{
    static const DateFormat formatter(u"EEE, d MMM yyyy", DateFormat::Locale::india);
    return formatter.format(day);
}

std::optional<QString> searchFooter(qint64 matches)
{
    // At exactly the limit no row is left out, so there is nothing to tell.
    if (matches <= searchListLimit)
        return std::nullopt;
    return u"Showing "_s + NumberText::integer(searchListLimit) + u" of "_s + NumberText::integer(matches)
           + u" matches"_s;
}

QString noMatchText(const QString &query)
{
    return u"No companies found for \u201C"_s + query + u"\u201D"_s;
}

} // namespace ResultsText
