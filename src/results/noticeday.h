#pragma once

// The day a board-meeting notice names, shared by the fast and the plain
// notice readers and by the patterns both read with.
namespace BoardMeetingRules {

// A loosely read calendar day; `day` is 0 when the text named only a month
// and a year. Nothing is validated when it is made.
struct Day
{
    int year = 0;
    int month = 0;
    int day = 0;
    friend bool operator==(const Day &, const Day &) = default;
};

// True when the day exists in the Gregorian calendar.
bool isRealDay(const Day &day);

} // namespace BoardMeetingRules
