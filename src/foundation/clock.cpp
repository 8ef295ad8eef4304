/*
 * Supplies the machine's current UTC time, to the millisecond.
 */
#include "foundation/clock.h"

namespace {

class SystemClock final : public Clock
{
public:
    Date now() const override
    {
        return Date::fromDateTime(QDateTime::currentDateTimeUtc());
    }
};

} // namespace

std::shared_ptr<const Clock> Clock::system()
{
    // Built on the first call; concurrent first callers wait.
    static const auto clock = std::make_shared<const SystemClock>();
    return clock;
}
