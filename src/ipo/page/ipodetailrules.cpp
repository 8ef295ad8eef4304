/*
 * Turns the raw dates, figures and table headers of an IPO into what its detail page draws: a
 * timeline stage and its fill, bar lengths, peer columns, number texts and a tile count. The
 * functions keep no state, so they can be called in any order and the same input gives the same
 * result. The stage from timelineReached is the number timelineFill takes; the others stand alone.
 */
#include "ipo/page/ipodetailrules.h"

#include "foundation/numbertext.h"
#include "foundation/unicodetext.h"

#include <algorithm>
#include <array>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace IPODetailRules {

int timelineReached(const IPODetail &detail, const std::optional<IPOSummary> &summary, Date today)
{
    // Each day falls back by itself, so the opening day can come from the detail and the closing
    // day from the list row.
    const auto pick = [&](const std::optional<Date> &own, std::optional<Date> IPOSummary::*fallback) {
        if (own)
            return own;
        return summary ? (*summary).*fallback : std::nullopt;
    };
    const std::optional<Date> open = pick(detail.openDate, &IPOSummary::openDate);
    const std::optional<Date> close = pick(detail.closeDate, &IPOSummary::closeDate);
    const std::optional<Date> listing = pick(detail.listingDate, &IPOSummary::listingDate);
    const std::optional<Date> allotment = detail.allotmentDate; // the list has none

    // An allotment day alone does not count here: the status then decides, and it never gives
    // stage 3.
    if (!open && !close && !listing) {
        if (!summary)
            return 0;
        switch (summary->status) {
        case IPOLifecycle::open: return 1;
        case IPOLifecycle::closed: return 2;
        case IPOLifecycle::listed: return 4;
        case IPOLifecycle::upcoming:
        case IPOLifecycle::unknown: break;
        }
        return 0;
    }

    // Each test that holds replaces the result, so a later stage wins even
    // over dates that disagree with it. Closing counts from the day after.
    int reached = 0;
    if (open && *open <= today)
        reached = 1;
    if (close && *close < today)
        reached = 2;
    if (allotment && *allotment <= today)
        reached = 3;
    if (listing && *listing <= today)
        reached = 4;
    return reached;
}

double timelineFill(int reached)
{
    // The track runs from the first node to the last; one stage reached fills
    // half-way to the second node.
    if (reached <= 0)
        return 0;
    // The four nodes stand a third of the track apart, so half-way to the second is 1/6, while
    // stages 2 and 3 end exactly on their nodes at 1/3 and 2/3.
    if (reached == 1)
        return 1.0 / 6.0;
    if (reached == 2)
        return 1.0 / 3.0;
    if (reached == 3)
        return 2.0 / 3.0;
    return 1;
}

double subFraction(std::optional<double> value, const QList<std::optional<double>> &among)
{
    std::optional<double> reference;
    for (const std::optional<double> &candidate : among) {
        if (candidate && *candidate > 0) // not-a-number fails the test too
            reference = reference ? std::max(*reference, *candidate) : *candidate;
    }
    // A missing, negative or not-a-number multiple draws an empty bar. With 3 among 1.5, 3 and 12
    // the bar is 3 / 12 = 0.25; a value above the whole set is cut to 1.
    const double numerator = value && *value >= 0 ? *value : 0;
    const double denominator = reference ? std::max(*reference, 0.01) : 1;
    return std::min(numerator / denominator, 1.0);
}

QList<PeerColumn> peerColumns(const IPOTable &table)
{
    struct Needle
    {
        QStringView needle;
        QStringView title;
    };
    static constexpr std::array needles{
        Needle{u"eps (basic)", u"EPS"}, Needle{u"p/e", u"P/E"},   Needle{u"ronw", u"RoNW %"},
        Needle{u"nav", u"NAV"},         Needle{u"p/bv", u"P/BV"},
    };
    // One entry per header in table order, so a position here is also the index into the table's
    // headers.
    QList<QString> lowered;
    lowered.reserve(table.headers.size());
    for (const QString &header : table.headers)
        lowered << UnicodeText::lowercased(header);

    QList<PeerColumn> columns;
    for (const Needle &n : needles) {
        for (qsizetype i = 0; i < lowered.size(); ++i) {
            // The first header that contains the text wins, and a column without a match is left
            // out.
            if (lowered.at(i).contains(n.needle)) {
                columns << PeerColumn{n.title.toString(), i};
                break;
            }
        }
    }
    return columns;
}

QString formatAmount(double value)
{
    // Zero has no sign: a negative zero is written as zero.
    if (value == 0)
        value = 0;
    QString text = NumberText::indianGrouped(value, 2, 2);
    return text.isEmpty() ? NumberText::fixed(value, 2) : text;
}

QString formatInt(qint64 value)
{
    QString text = NumberText::indianGrouped(double(value), 0, 0);
    return text.isEmpty() ? NumberText::integer(value) : text;
}

int ratioColumns(double width)
{
    constexpr double tile = 150;
    constexpr double gap = 10;
    // Written as a negation so that a not-a-number width also ends here, before the conversion to
    // int. Further down, 310 gives 320 / 160 = 2 tiles and 309 still gives 1.
    if (!(width >= tile))
        return 1;
    // n tiles need n × 150 + (n − 1) × 10.
    return std::max(1, int(std::floor((width + gap) / (tile + gap))));
}

} // namespace IPODetailRules
