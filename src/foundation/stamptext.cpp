/*
 * Formats a moment by comparing Indian day starts, using formatters built once on first use and
 * then shared.
 */
#include "foundation/stamptext.h"

#include "foundation/calendar.h"
#include "foundation/dateformat.h"

namespace StampText {

const DateFormat &clockFormatter()
{
    static const DateFormat formatter(u"h:mm a", DateFormat::Locale::india);
    return formatter;
}

const DateFormat &stampFormatter()
{
    static const DateFormat formatter(u"d MMM, h:mm a", DateFormat::Locale::india);
    return formatter;
}

QString stamp(Date moment, Date now)
{
    const Calendar &india = Calendar::india();
    // Two minutes across midnight is another day: 11:59 pm seen at 12:01 am gets the date.
    if (india.startOfDay(moment) == india.startOfDay(now))
        return clockFormatter().format(moment);
    return stampFormatter().format(moment);
}

} // namespace StampText
