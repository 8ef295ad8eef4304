/*
 * Keeps one single-shot timer going from look to look: check compares the India-time day with the
 * stored one, and arm chooses the next wait.
 */
#include "ipo/ipodaytimer.h"

#include "foundation/calendar.h"

#include <algorithm>
#include <cmath>

IPODayTimer::IPODayTimer(std::shared_ptr<const Clock> clock, QObject *parent)
    : QObject(parent)
    , m_clock(std::move(clock))
    , m_today(Calendar::india().startOfDay(m_clock->now()))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &IPODayTimer::check);
    arm();
}

void IPODayTimer::check()
{
    const Date today = Calendar::india().startOfDay(m_clock->now());
    const bool changed = today != m_today;
    m_today = today;
    // Day and timer are both renewed before the signal, so a slot already sees the new today().
    arm();
    if (changed)
        emit dayChanged();
}

void IPODayTimer::arm()
{
    const Calendar &ist = Calendar::india();
    const Date now = m_clock->now();
    const Date midnight = ist.startOfDay(ist.addingDays(ist.startOfDay(now), 1));
    // A little past midnight, so the clock reads the new day when it fires.
    const double ms = std::ceil(midnight.since(now) * 1000.0) + 50;
    // One second before midnight gives 1050 ms; four hours before gives the one-hour cap.
    m_timer.start(int(std::clamp(ms, 50.0, double(longestWaitMs))));
}
