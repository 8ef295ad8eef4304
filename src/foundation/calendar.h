#pragma once

#include "foundation/date.h"

#include <QString>

#include <optional>

#include <unicode/uversion.h>
U_NAMESPACE_BEGIN
class TimeZone;
U_NAMESPACE_END

// A Gregorian calendar in one time zone whose weeks start on Sunday. Every
// "day" and "today" of the program is a day of Calendar::india(). Calendars
// are immutable and safe to use from several threads at once.
class Calendar
{
public:
    struct Day
    {
        int year = 0;
        int month = 0; // 1…12
        int day = 0;   // 1…31
        friend bool operator==(const Day &, const Day &) = default;
    };

    // "Asia/Kolkata" (the system's zone should that identifier be unknown).
    static const Calendar &india();
    static const Calendar &utc();

    explicit Calendar(const QString &zoneId);
    ~Calendar();
    Calendar(const Calendar &) = delete;
    Calendar &operator=(const Calendar &) = delete;

    QString zoneId() const
    {
        return m_zoneId;
    }

    // Offset of the zone from UTC at an instant, in seconds.
    int offsetAt(Date instant) const;

    Day day(Date instant) const;
    // 1 = Sunday … 7 = Saturday.
    int weekday(Date instant) const;
    // Seconds since the start of the instant's day.
    double timeOfDay(Date instant) const;

    Date startOfDay(Date instant) const;
    // The start of a day. Out-of-range parts roll over the way date arithmetic
    // does (month 13 is January of the next year, day 0 the last of the month
    // before); nothing comes back only for years no date can hold.
    std::optional<Date> date(int year, int month, int day) const;
    std::optional<Date> date(const Day &d) const
    {
        return date(d.year, d.month, d.day);
    }
    // Same wall-clock time, `days` days later (or earlier).
    Date addingDays(Date instant, qint64 days) const;
    // Same wall-clock time and day of month, `months` later; a day past the end
    // of the target month becomes its last day (31 January + 1 month = 28/29 February).
    Date addingMonths(Date instant, int months) const;
    // Whole days between the starts of the two instants' days (b − a).
    qint64 daysBetween(Date a, Date b) const;

    static int daysInMonth(int year, int month);

    // From this year on, India time keeps one offset (its last change was in
    // October 1945) and the date formatters' calendar is Gregorian (before
    // 15 October 1582 it is Julian): a date read by hand and made with
    // india().date() is exactly the day the formatters read. Readers that
    // skip the formatters for speed do so only from this year on.
    static constexpr int indiaSteadyFromYear = 1946;

private:
    double toLocal(Date instant) const;
    Date fromLocal(double localSeconds) const;

    QString m_zoneId;
    icu::TimeZone *m_zone = nullptr;
};
