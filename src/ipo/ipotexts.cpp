#include "ipo/ipotexts.h"

#include "foundation/calendar.h"
#include "foundation/dateformat.h"
#include "foundation/numbertext.h"
#include "ipo/feed/ipoparser.h"

#include <QStringBuilder>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace IPOTexts {

const DateFormat &dayFormatter()
{
    static const DateFormat format(u"dd MMM", DateFormat::Locale::india);
    return format;
}

const DateFormat &isoDay()
{
    // Borrowed from the parser, so the menu's day ids are written with the same formatter the
    // parser uses.
    return IPOParser::isoDay();
}

const DateFormat &listingMenuFormatter()
{
    static const DateFormat format(u"EEE, dd MMM", DateFormat::Locale::india);
    return format;
}

QString dateRangeText(const IPOSummary &item)
{
    const QString open = item.openDate ? dayText(*item.openDate) : u"—"_s;
    const QString close = item.closeDate ? dayText(*item.closeDate) : u"—"_s;
    return open % u" → "_s % close;
}

QString timesText(std::optional<double> value)
{
    if (!value)
        return u"—"_s;
    const double v = *value;
    if (v == 0)
        return u"0×"_s;
    // The decimals shrink as the number grows: 250 gets none, 12.4 one and 1.25 two. They are
    // chosen before rounding, so 9.999 still gets two.
    const int decimals = v >= 100 ? 0 : (v >= 10 ? 1 : 2);
    return NumberText::fixed(v, decimals) % u'×';
}

QString dayText(Date day)
{
    return dayFormatter().format(day);
}

QString statusColorKey(IPOLifecycle status)
{
    // With no default case, a compiler can warn when a new status is left out.
    switch (status) {
    case IPOLifecycle::open: return u"progressFill"_s;
    case IPOLifecycle::upcoming: return u"accent"_s;
    case IPOLifecycle::closed: return u"todayRing"_s;
    case IPOLifecycle::listed:
    case IPOLifecycle::unknown: break;
    }
    return u"textSecondary"_s;
}

QString signColorKey(std::optional<double> value)
{
    // Zero and not-a-number tell neither gain nor loss.
    if (value && *value > 0)
        return u"progressFill"_s;
    if (value && *value < 0)
        return u"danger"_s;
    return u"textSecondary"_s;
}

QString percentLabel(const QString &percent)
{
    return percent.contains(u'%') ? percent : percent % u'%';
}

std::optional<QString> feedNote(bool gmpLoaded, bool subscriptionsLoaded)
{
    QStringList missing;
    if (!gmpLoaded)
        missing << u"GMP"_s;
    if (!subscriptionsLoaded)
        missing << u"Subscription"_s;
    if (missing.isEmpty())
        return std::nullopt;
    // With one feed missing, join() adds no "and": "GMP feed unavailable · showing earlier
    // figures".
    return missing.join(u" and "_s) % u" feed unavailable · showing earlier figures"_s;
}

ListingDayOption listingOption(Date date, int count, Date today)
{
    QString shortLabel = IPOTexts::listingMenuFormatter().format(date);
    // Only the date is cut to its day here, so today must already be the start of a day in India
    // time or the two never match. For three IPOs listing today the label reads like "Today · Fri,
    // 12 Dec (3)".
    if (Calendar::india().startOfDay(date) == today)
        shortLabel = u"Today · "_s % shortLabel;
    return ListingDayOption{
        .id = IPOTexts::isoDay().format(date),
        .date = date,
        .label = shortLabel % u" ("_s % QString::number(count) % u')',
        .shortLabel = shortLabel,
        .count = count,
    };
}

} // namespace IPOTexts
