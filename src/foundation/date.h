#pragma once

#include <QDateTime>

#include <compare>
#include <cstddef>

// A point in time, held as seconds since 2001-01-01 00:00:00 UTC: the form in
// which every stored file of the program writes its dates.
struct Date
{
    // Seconds from 1970-01-01 to 2001-01-01.
    static constexpr double unixEpochOffset = 978307200.0;

    double seconds = 0;

    // Instants further than this from 2001 (some 950,000 years either way)
    // are no day that the calendar, the date formatters and QDateTime can
    // all hold: a stored date beyond it is damage, not data.
    static constexpr double limit = 3e13;

    static constexpr Date fromUnixSeconds(double unix)
    {
        return Date{unix - unixEpochOffset};
    }
    constexpr double unixSeconds() const
    {
        return seconds + unixEpochOffset;
    }

    static Date fromDateTime(const QDateTime &dt)
    {
        return fromUnixSeconds(double(dt.toMSecsSinceEpoch()) / 1000.0);
    }
    // Within ±limit (which also leaves out not-a-number).
    constexpr bool isRepresentable() const
    {
        return seconds >= -limit && seconds <= limit;
    }

    // An invalid QDateTime for an instant that is not representable.
    QDateTime toDateTime() const
    {
        if (!isRepresentable())
            return QDateTime();
        return QDateTime::fromMSecsSinceEpoch(qint64(unixSeconds() * 1000.0), Qt::UTC);
    }

    constexpr Date adding(double s) const
    {
        return Date{seconds + s};
    }
    // Seconds from `other` to this date (positive when this one is later).
    constexpr double since(Date other) const
    {
        return seconds - other.seconds;
    }

    friend constexpr bool operator==(Date a, Date b)
    {
        return a.seconds == b.seconds;
    }
    friend constexpr auto operator<=>(Date a, Date b)
    {
        return a.seconds <=> b.seconds;
    }
};
