#pragma once

#include "foundation/clock.h"
#include "foundation/date.h"

#include <QObject>
#include <QTimer>

#include <memory>

// Tells when the India-time day turns, so that what a view wrote for "today"
// (time stamps, listing days, the IPO timeline, the premium's "Today" badge)
// is written again after midnight on a page left open overnight.
//
// The timer aims at the next midnight but never sleeps longer than an hour:
// a wall clock that jumps, or a machine that slept, is caught within the hour.
class IPODayTimer : public QObject
{
    Q_OBJECT
public:
    // The longest wait between two looks at the clock.
    static constexpr int longestWaitMs = 3600 * 1000;

    explicit IPODayTimer(std::shared_ptr<const Clock> clock, QObject *parent = nullptr);

    // The start of the India-time day of the last look at the clock.
    Date today() const
    {
        return m_today;
    }

    // Looks at the clock now: emits dayChanged when the day is another one.
    void check();
    // Milliseconds until the next look.
    int interval() const
    {
        return m_timer.interval();
    }

signals:
    void dayChanged();

private:
    void arm();

    std::shared_ptr<const Clock> m_clock;
    Date m_today;
    QTimer m_timer;
};
