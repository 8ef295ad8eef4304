/*
 * Tests a day by turning it into an instant and back: if 31 April were carried over to 1 May, the
 * month and day would no longer match.
 */
#include "results/noticeday.h"

#include "foundation/calendar.h"

namespace BoardMeetingRules {

bool isRealDay(const Day &day)
{
    if (day.month < 1 || day.month > 12 || day.day <= 0)
        return false;
    const Calendar &utc = Calendar::utc();
    const auto instant = utc.date(day.year, day.month, day.day);
    if (!instant)
        return false;
    const Calendar::Day back = utc.day(*instant);
    return back.year == day.year && back.month == day.month && back.day == day.day;
}

} // namespace BoardMeetingRules
