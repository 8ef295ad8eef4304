#pragma once

// IPOParser, the premium history's part: the GMP site's day-by-day premium
// of one IPO, read into its latest quote and up to ten rows. Best effort: a
// reply that cannot be read gives the empty history, never an error.

#include "foundation/date.h"
#include "ipo/feed/ipogmpparser.h"
#include "records/ipodetail.h"

#include <QByteArrayView>
#include <QList>

#include <optional>

namespace IPOParser {

// The live premium of one IPO: its newest quote and the rows, newest first.
struct LiveGMP
{
    std::optional<GMPHit> latest;
    QList<IPOGMPDay> history;

    friend bool operator==(const LiveGMP &, const LiveGMP &) = default;
};

// The most rows of history kept.
inline constexpr qsizetype gmpHistoryLimit = 10;

// {"ipoGmpData":[row, …]} → the live premium. `investorGainID` is copied into
// the latest quote; `today` decides the first row's badge.
LiveGMP parseGMPDetail(QByteArrayView data, std::optional<qint64> investorGainID, Date today);

// The badge of a history row drawn at `today`: "Today" or "Latest" on the
// first row only; a row without a readable day keeps the badge it was parsed with.
std::optional<QString> gmpBadge(const IPOGMPDay &row, bool isFirst, Date today);

} // namespace IPOParser
