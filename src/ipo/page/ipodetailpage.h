#pragma once

// The IPO detail page as its cards draw it: every text written, every colour
// named (a theme colour's name), every card's presence decided. Built in one
// go from a detail, its list row and the moment of drawing; the views only
// lay the cells out.
//
// The small types below are value types that QML reads field by field.

#include "foundation/date.h"
#include "records/ipodetail.h"
#include "records/iposummary.h"
#include "ui/theme.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

// A label with its colour: the header's chips, the growth pills.
struct IPOChip
{
    Q_GADGET
    QML_VALUE_TYPE(ipoChip)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString color MEMBER color)
public:
    QString text;
    QString color;
    friend bool operator==(const IPOChip &, const IPOChip &) = default;
};

// A label-and-value tile; `hint` is empty when there is none.
struct IPOMetricTile
{
    Q_GADGET
    QML_VALUE_TYPE(ipoMetricTile)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString value MEMBER value)
    Q_PROPERTY(QString hint MEMBER hint)
public:
    QString label;
    QString value;
    QString hint;
    friend bool operator==(const IPOMetricTile &, const IPOMetricTile &) = default;
};

// One text of a card table with its look. A cell of width 0 takes the rest
// of the line and stands at its leading edge; the others are as wide as
// given and stand at their trailing edge.
struct IPOTableCell
{
    Q_GADGET
    QML_VALUE_TYPE(ipoTableCell)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString color MEMBER color)
    Q_PROPERTY(double size MEMBER size)
    Q_PROPERTY(int weight MEMBER weight)
    Q_PROPERTY(bool mono MEMBER mono)
    Q_PROPERTY(double width MEMBER width)
    Q_PROPERTY(bool wraps MEMBER wraps)
    Q_PROPERTY(QString badge MEMBER badge)
public:
    // Font weights, as QML's Font names them.
    static constexpr int regular = 400, medium = 500, semibold = 600, bold = 700;

    QString text;
    QString color;
    double size = AppTheme::bodySmallSize;
    int weight = regular;
    bool mono = false;
    double width = 0;
    bool wraps = true; // else one line, cut at its end
    QString badge;     // a small pill after the text; empty for none
    friend bool operator==(const IPOTableCell &, const IPOTableCell &) = default;
};

// One line of a card table; `fill` names its background colour, empty for none.
struct IPOTableRow
{
    Q_GADGET
    QML_VALUE_TYPE(ipoTableRow)
    Q_PROPERTY(QList<IPOTableCell> cells MEMBER cells)
    Q_PROPERTY(QString fill MEMBER fill)
public:
    QList<IPOTableCell> cells;
    QString fill;
    friend bool operator==(const IPOTableRow &, const IPOTableRow &) = default;
};

// The one table look of the detail cards: an optional header line, then body
// lines with a divider between consecutive ones.
struct IPOCardTable
{
    Q_GADGET
    QML_VALUE_TYPE(ipoCardTable)
    Q_PROPERTY(bool hasHeader MEMBER hasHeader)
    Q_PROPERTY(IPOTableRow header MEMBER header)
    Q_PROPERTY(double headerInset MEMBER headerInset)
    Q_PROPERTY(QList<IPOTableRow> rows MEMBER rows)
    Q_PROPERTY(double rowPadding MEMBER rowPadding)
    Q_PROPERTY(bool baseline MEMBER baseline)
public:
    bool hasHeader = true;
    IPOTableRow header;
    double headerInset = 0; // left and right padding of the header line
    QList<IPOTableRow> rows;
    double rowPadding = 8; // above and below each body line
    bool baseline = false; // cells stand on the first text line, not centred
    friend bool operator==(const IPOCardTable &, const IPOCardTable &) = default;
};

struct IPOHeaderCard
{
    Q_GADGET
    QML_VALUE_TYPE(ipoHeaderCard)
    Q_PROPERTY(bool hasStatus MEMBER hasStatus)
    Q_PROPERTY(QString statusColor MEMBER statusColor)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QList<IPOChip> chips MEMBER chips)
    Q_PROPERTY(QString brief MEMBER brief)
public:
    bool hasStatus = false; // the status strip, from the list row
    QString statusColor;
    QString name;
    QList<IPOChip> chips; // board, symbol, status
    QString brief;
    friend bool operator==(const IPOHeaderCard &, const IPOHeaderCard &) = default;
};

struct IPOTimelineStep
{
    Q_GADGET
    QML_VALUE_TYPE(ipoTimelineStep)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString dateText MEMBER dateText)
    Q_PROPERTY(QString dateColor MEMBER dateColor)
    Q_PROPERTY(bool done MEMBER done)
    Q_PROPERTY(bool current MEMBER current)
public:
    QString title;
    QString dateText;
    QString dateColor;
    bool done = false;    // reached
    bool current = false; // the last stage reached
    friend bool operator==(const IPOTimelineStep &, const IPOTimelineStep &) = default;
};

struct IPOTimelineCard
{
    Q_GADGET
    QML_VALUE_TYPE(ipoTimelineCard)
    Q_PROPERTY(int reached MEMBER reached)
    Q_PROPERTY(double fill MEMBER fill)
    Q_PROPERTY(QList<IPOTimelineStep> steps MEMBER steps)
    Q_PROPERTY(QList<IPOMetricTile> tiles MEMBER tiles)
public:
    int reached = 0;
    double fill = 0; // the share of the track filled once drawn in
    QList<IPOTimelineStep> steps;
    QList<IPOMetricTile> tiles; // refunds, exchanges
    friend bool operator==(const IPOTimelineCard &, const IPOTimelineCard &) = default;
};

// The issue facts and the present premium, side by side.
struct IPOIssueCard
{
    Q_GADGET
    QML_VALUE_TYPE(ipoIssueCard)
    Q_PROPERTY(QList<IPOMetricTile> tiles MEMBER tiles)
    Q_PROPERTY(QString gmpText MEMBER gmpText)
    Q_PROPERTY(QString gmpPercent MEMBER gmpPercent)
    Q_PROPERTY(QString gmpEstimate MEMBER gmpEstimate)
    Q_PROPERTY(QString gmpUpdated MEMBER gmpUpdated)
    Q_PROPERTY(QString gmpNote MEMBER gmpNote)
    Q_PROPERTY(QString gmpColor MEMBER gmpColor)
public:
    QList<IPOMetricTile> tiles;
    QString gmpText;     // "—" without a premium
    QString gmpPercent;  // the pill; empty for none
    QString gmpEstimate; // "Est. listing …"; empty for none
    QString gmpUpdated;  // "Updated …"; empty for none
    QString gmpNote;
    QString gmpColor; // the premium's sign: the pill and the card's glow
    friend bool operator==(const IPOIssueCard &, const IPOIssueCard &) = default;
};

struct IPOFinancialsCard
{
    Q_GADGET
    QML_VALUE_TYPE(ipoFinancialsCard)
    Q_PROPERTY(QString unitText MEMBER unitText)
    Q_PROPERTY(QList<IPOChip> growth MEMBER growth)
    Q_PROPERTY(QString growthBasis MEMBER growthBasis)
    Q_PROPERTY(IPOCardTable table MEMBER table)
    Q_PROPERTY(QString note MEMBER note)
public:
    QString unitText; // unit · basis
    QList<IPOChip> growth;
    QString growthBasis;
    IPOCardTable table;
    QString note;
    friend bool operator==(const IPOFinancialsCard &, const IPOFinancialsCard &) = default;
};

struct IPORatiosCard
{
    Q_GADGET
    QML_VALUE_TYPE(ipoRatiosCard)
    Q_PROPERTY(QString asOfText MEMBER asOfText)
    Q_PROPERTY(QList<IPOMetricTile> tiles MEMBER tiles)
public:
    QString asOfText; // "as of …"; empty for none
    QList<IPOMetricTile> tiles;
    friend bool operator==(const IPORatiosCard &, const IPORatiosCard &) = default;
};

struct IPOLotCard
{
    Q_GADGET
    QML_VALUE_TYPE(ipoLotCard)
    Q_PROPERTY(bool hasTiers MEMBER hasTiers)
    Q_PROPERTY(IPOCardTable table MEMBER table)
public:
    bool hasTiers = false; // else the placeholder line
    IPOCardTable table;
    friend bool operator==(const IPOLotCard &, const IPOLotCard &) = default;
};

struct IPOSubTile
{
    Q_GADGET
    QML_VALUE_TYPE(ipoSubTile)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString valueText MEMBER valueText)
    Q_PROPERTY(double fraction MEMBER fraction)
    Q_PROPERTY(bool emphasize MEMBER emphasize)
    Q_PROPERTY(QString valueColor MEMBER valueColor)
    Q_PROPERTY(QString barColor MEMBER barColor)
public:
    QString title;
    QString valueText;
    double fraction = 0; // the bar's share of the tile, 0 to 1
    bool emphasize = false;
    QString valueColor;
    QString barColor;
    friend bool operator==(const IPOSubTile &, const IPOSubTile &) = default;
};

struct IPOSubscriptionCard
{
    Q_GADGET
    QML_VALUE_TYPE(ipoSubscriptionCard)
    Q_PROPERTY(QString asOfText MEMBER asOfText)
    Q_PROPERTY(bool hasFigures MEMBER hasFigures)
    Q_PROPERTY(QList<IPOSubTile> tiles MEMBER tiles)
    Q_PROPERTY(QString applicationsText MEMBER applicationsText)
public:
    QString asOfText;        // "as of …"; empty for none
    bool hasFigures = false; // else the placeholder
    QList<IPOSubTile> tiles;
    QString applicationsText; // empty for none
    friend bool operator==(const IPOSubscriptionCard &, const IPOSubscriptionCard &) = default;
};

struct IPOPeersCard
{
    Q_GADGET
    QML_VALUE_TYPE(ipoPeersCard)
    Q_PROPERTY(QString note MEMBER note)
    Q_PROPERTY(IPOCardTable table MEMBER table)
public:
    QString note;
    IPOCardTable table;
    friend bool operator==(const IPOPeersCard &, const IPOPeersCard &) = default;
};

// A document link; `address` is its full text, for the help text.
struct IPOLinkChip
{
    Q_GADGET
    QML_VALUE_TYPE(ipoLinkChip)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString address MEMBER address)
public:
    QString title;
    QString address;
    friend bool operator==(const IPOLinkChip &, const IPOLinkChip &) = default;
};

struct IPOAllotmentCard
{
    Q_GADGET
    QML_VALUE_TYPE(ipoAllotmentCard)
    Q_PROPERTY(QString registrarText MEMBER registrarText)
    Q_PROPERTY(QString leadManagersText MEMBER leadManagersText)
    Q_PROPERTY(bool hasStatusLink MEMBER hasStatusLink)
    Q_PROPERTY(QList<IPOLinkChip> links MEMBER links)
public:
    QString registrarText;      // empty for none
    QString leadManagersText;   // empty for none
    bool hasStatusLink = false; // else the placeholder sentence
    QList<IPOLinkChip> links;
    friend bool operator==(const IPOAllotmentCard &, const IPOAllotmentCard &) = default;
};

// The whole page. The optional cards are shown when their flag is set.
struct IPODetailPage
{
    qint64 id = 0;
    IPOHeaderCard header;
    IPOTimelineCard timeline;
    IPOIssueCard issue;
    bool hasHistory = false;
    IPOCardTable history;
    bool hasFinancials = false;
    IPOFinancialsCard financials;
    bool hasRatios = false;
    IPORatiosCard ratios;
    IPOLotCard lots;
    IPOSubscriptionCard subscription;
    bool hasPeers = false;
    IPOPeersCard peers;
    bool hasProceeds = false;
    IPOCardTable proceeds;
    IPOAllotmentCard allotment;
    // The web addresses behind the allotment link and the chips, checked.
    std::optional<QUrl> allotmentURL;
    QList<QUrl> linkURLs;
    // The scroll anchors of the cards shown, top to bottom.
    QStringList anchors;

    // The page of `detail`, with the list row of the same IPO when the list
    // holds it, drawn at the moment `now`.
    static IPODetailPage make(const IPODetail &detail, const std::optional<IPOSummary> &summary, Date now);

    friend bool operator==(const IPODetailPage &, const IPODetailPage &) = default;
};
