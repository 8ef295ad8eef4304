#pragma once

#include "foundation/date.h"

#include <memory>

// The one source of "now" in the program. Everything that asks for the time
// takes a clock, so tests can pin it next to a quarter, month or day edge.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual Date now() const = 0;

    // The wall clock of the machine, shared by the whole process.
    static std::shared_ptr<const Clock> system();
};

// A clock that stands still until it is moved; for tests and the self-test.
class FixedClock final : public Clock
{
public:
    explicit FixedClock(Date now)
        : m_now(now)
    {
    }
    Date now() const override
    {
        return m_now;
    }
    void set(Date now)
    {
        m_now = now;
    }
    void advance(double seconds)
    {
        m_now = m_now.adding(seconds);
    }

private:
    Date m_now;
};
