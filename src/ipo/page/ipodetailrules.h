#pragma once

#include "foundation/date.h"
#include "records/ipodetail.h"
#include "records/iposummary.h"

#include <QList>
#include <QString>

#include <optional>

// The small rules of the IPO detail page: where the timeline stands, how long
// a subscription bar is, which peer columns are shown, how amounts and counts
// are written and how many ratio tiles fit in a line. Pure functions.
namespace IPODetailRules {

// How many of the four stages (open, close, allotment, listing) are reached on
// `today` (the start of an India-time day): 0 to 4. Dates come from the detail,
// else from the list row; with no open, close or listing day the list row's
// status decides.
int timelineReached(const IPODetail &detail, const std::optional<IPOSummary> &summary, Date today);
// The share of the timeline's track that is filled for `reached` stages.
double timelineFill(int reached);

// The length of a subscription bar, 0 to 1: the multiple against the largest
// positive multiple of the set (never below 0.01).
double subFraction(std::optional<double> value, const QList<std::optional<double>> &among);

// A ratio column of the peer table: its title and the header it reads.
struct PeerColumn
{
    QString title;
    qsizetype index = 0;

    friend bool operator==(const PeerColumn &, const PeerColumn &) = default;
};
// Up to five known columns, in a fixed order, found by their header texts.
QList<PeerColumn> peerColumns(const IPOTable &table);

// A financial amount: Indian grouping, exactly two decimals, half to even.
QString formatAmount(double value);
// A whole number with Indian grouping: 1,50,000.
QString formatInt(qint64 value);

// Ratio tiles at least 150 wide, 10 apart, in a line `width` wide: at least one.
int ratioColumns(double width);

} // namespace IPODetailRules
