#pragma once

#include "foundation/date.h"

#include <QString>

class DateFormat;

// When something was last fetched, as the tab headers and the IPO page write
// it. One rule for every view that shows such a time.
namespace StampText {

// A moment of today (India time, at `now`) as "h:mm a"; a moment of any other
// day, earlier or later, as "d MMM, h:mm a". Both in en_IN ("9:05 am").
QString stamp(Date moment, Date now);

const DateFormat &clockFormatter(); // "h:mm a", en_IN, India time
const DateFormat &stampFormatter(); // "d MMM, h:mm a", en_IN, India time

} // namespace StampText
