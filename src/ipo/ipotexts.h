#pragma once

#include "foundation/date.h"
#include "ipo/list/listingdayoption.h"
#include "records/iposummary.h"

#include <QString>

#include <optional>

class DateFormat;

// The short texts of the IPO views, shared by the view model, its parts,
// its list presenter and the list model: dates in India time, subscription multiples.
namespace IPOTexts {

// "dd MMM → dd MMM" from the open and close days, "—" for a missing one.
QString dateRangeText(const IPOSummary &item);
// A subscription multiple: "—", "0×", "250×", "12.4×", "1.25×".
QString timesText(std::optional<double> value);
// A day as "dd MMM".
QString dayText(Date day);

// The theme colour of a status: its badge, the header's strip and chip.
QString statusColorKey(IPOLifecycle status);
// The theme colour of a premium's sign: gain, loss, or nothing to tell.
QString signColorKey(std::optional<double> value);
// A premium's percentage as shown: "%" appended when the text has none.
QString percentLabel(const QString &percent);

// The list's note on failed side feeds: "GMP and Subscription feed
// unavailable · showing earlier figures"; nothing when both were read.
std::optional<QString> feedNote(bool gmpLoaded, bool subscriptionsLoaded);
// An entry of the listing-day menu: "EEE, dd MMM" (with "Today · " in front
// on `today`) and its count.
ListingDayOption listingOption(Date date, int count, Date today);

// The date formatters of the IPO views, all in India time (the time of the
// last fetch is written by StampText).
const DateFormat &dayFormatter();         // "dd MMM", en_IN
const DateFormat &isoDay();               // "yyyy-MM-dd", en_US_POSIX
const DateFormat &listingMenuFormatter(); // "EEE, dd MMM", en_IN

} // namespace IPOTexts
