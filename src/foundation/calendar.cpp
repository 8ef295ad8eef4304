/*
 * Converts between instants and civil dates in one time zone. Methods that take an instant shift
 * it by the zone's offset to local seconds, floor those to a day number counted from 2001-01-01,
 * and work on that number; those that return a Date shift back through fromLocal. The ICU zone is
 * chosen in the constructor, read only through offsetAt and deleted in the destructor. india and
 * utc each hand out one shared instance, built on first use.
 */
#include "foundation/calendar.h"

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr double secondsPerDay = 86400.0;

// Days from 2001-01-01 to the given civil date (proleptic Gregorian), after
// Howard Hinnant's days_from_civil.
qint64 daysFromCivil(qint64 y, qint64 m, qint64 d)
{
    // The year is counted from March, so January and February belong to the year before and a leap
    // day falls at its end.
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 - 11323; // 11323 days from 1970 to 2001
}

// Inverse of daysFromCivil. Day 0 becomes 730791: era 5, day 306 of it, year 2000 counted from
// March, mp 10, hence 1 January, and the last line moves the year on to 2001.
Calendar::Day civilFromDays(qint64 z)
{
    z += 719468 + 11323;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 y = yoe + era * 400;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const qint64 d = doy - (153 * mp + 2) / 5 + 1;
    const qint64 m = mp + (mp < 10 ? 3 : -9);
    return Calendar::Day{int(y + (m <= 2)), int(m), int(d)};
}

// Years beyond this are refused: no caller needs them and they would
// overflow the arithmetic below.
constexpr qint64 yearLimit = 1000000;

qint64 floorDays(double localSeconds)
{
    // An instant no day can name (not a number, infinite, or millions of
    // years away, as a damaged stored file may hold) is held at the edge of
    // the calendar, so that day arithmetic never overflows.
    constexpr double dayLimit = double(yearLimit) * 366;
    const double days = std::floor(localSeconds / secondsPerDay);
    // NaN passes through clamp unchanged and has no defined conversion to an integer, so it is
    // caught first and becomes day 0.
    if (std::isnan(days))
        return 0;
    return qint64(std::clamp(days, -dayLimit, dayLimit));
}

} // namespace

const Calendar &Calendar::india()
{
    static const Calendar calendar(u"Asia/Kolkata"_s);
    return calendar;
}

const Calendar &Calendar::utc()
{
    static const Calendar calendar(u"UTC"_s);
    return calendar;
}

Calendar::Calendar(const QString &zoneId)
    : m_zoneId(zoneId)
{
    const icu::UnicodeString id(reinterpret_cast<const char16_t *>(zoneId.utf16()), int32_t(zoneId.size()));
    icu::TimeZone *zone = icu::TimeZone::createTimeZone(id);
    // ICU answers an unrecognised id with its unknown zone, not null. That object is owned here
    // too, so it is deleted before the system's default zone replaces it.
    if (*zone == icu::TimeZone::getUnknown()) {
        delete zone;
        zone = icu::TimeZone::createDefault();
    }
    m_zone = zone;
}

Calendar::~Calendar()
{
    delete m_zone;
}

int Calendar::offsetAt(Date instant) const
{
    UErrorCode status = U_ZERO_ERROR;
    int32_t raw = 0;
    int32_t dst = 0;
    // ICU wants milliseconds since 1970; false says the instant is UTC, not local time. Both
    // offsets come back in milliseconds.
    m_zone->getOffset(instant.unixSeconds() * 1000.0, false, raw, dst, status);
    if (U_FAILURE(status))
        return 0;
    return (raw + dst) / 1000;
}

double Calendar::toLocal(Date instant) const
{
    return instant.seconds + offsetAt(instant);
}

Date Calendar::fromLocal(double localSeconds) const
{
    // Guess with the offset at the local reading, then settle on the offset
    // of the instant found; zones without transitions settle at once.
    Date guess{localSeconds - offsetAt(Date{localSeconds})};
    const int offset = offsetAt(guess);
    return Date{localSeconds - offset};
}

Calendar::Day Calendar::day(Date instant) const
{
    return civilFromDays(floorDays(toLocal(instant)));
}

int Calendar::weekday(Date instant) const
{
    // 2001-01-01 was a Monday (2).
    const qint64 days = floorDays(toLocal(instant));
    // Adding 7 keeps the remainder positive before 2001: day -1 gives 1, Sunday, and day 0 gives
    // 2.
    return int(((days % 7) + 7 + 1) % 7) + 1;
}

double Calendar::timeOfDay(Date instant) const
{
    const double local = toLocal(instant);
    return local - double(floorDays(local)) * secondsPerDay;
}

Date Calendar::startOfDay(Date instant) const
{
    return fromLocal(double(floorDays(toLocal(instant))) * secondsPerDay);
}

std::optional<Date> Calendar::date(int year, int month, int day) const
{
    qint64 y = year;
    qint64 m = qint64(month) - 1;
    // Months outside 1 to 12 carry into the year: month 14 of 2026 is February 2027, month 0 is
    // December 2025.
    y += m >= 0 ? m / 12 : (m - 11) / 12;
    m = ((m % 12) + 12) % 12;
    if (y < -yearLimit || y > yearLimit)
        return std::nullopt;
    // The day is not range-checked but counted on from the first of the month, so 31 February 2026
    // becomes 3 March and day 0 the last day of the month before.
    const qint64 days = daysFromCivil(y, m + 1, 1) + qint64(day) - 1;
    return fromLocal(double(days) * secondsPerDay);
}

Date Calendar::addingDays(Date instant, qint64 days) const
{
    const double local = toLocal(instant);
    // Days are added to the local reading, so the clock time stays the same even when the zone's
    // offset changes in between.
    return fromLocal(local + double(days) * secondsPerDay);
}

Date Calendar::addingMonths(Date instant, int months) const
{
    const double local = toLocal(instant);
    const qint64 dayNumber = floorDays(local);
    const double time = local - double(dayNumber) * secondsPerDay;
    const Day d = civilFromDays(dayNumber);
    qint64 m = qint64(d.month) - 1 + months;
    qint64 y = d.year + (m >= 0 ? m / 12 : (m - 11) / 12);
    m = ((m % 12) + 12) % 12 + 1;
    // A day the target month lacks is cut to its last one: 31 January 2026 plus one month is 28
    // February.
    const int dom = std::min(d.day, daysInMonth(int(y), int(m)));
    return fromLocal(double(daysFromCivil(y, m, dom)) * secondsPerDay + time);
}

qint64 Calendar::daysBetween(Date a, Date b) const
{
    // Counts midnights crossed, not spans of 24 hours: 23:59 to 00:01 the next day is 1. Negative
    // when b falls on an earlier day.
    return floorDays(toLocal(b)) - floorDays(toLocal(a));
}

int Calendar::daysInMonth(int year, int month)
{
    static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    if (month == 2) {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return leap ? 29 : 28;
    }
    return lengths[month - 1];
}
