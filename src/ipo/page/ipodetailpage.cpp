/*
 * Turns one IPO's detail record, its list row if there is one, and the present moment into
 * finished texts, colour names and flags for the cards. IPODetailPage::make drives it: it calls
 * one builder per card, sets the flags of the optional cards and appends an anchor for those that
 * can be scrolled to. The builders keep nothing between calls, so a page follows from its
 * arguments and from the rules they call. Most return their card; allotmentCard writes into the
 * page instead, because its checked addresses live beside the card. The table builders share cell
 * and headerCell, which give the tables their common look.
 */
#include "ipo/page/ipodetailpage.h"

#include "foundation/htmltext.h"
#include "ipo/feed/ipogmphistoryparser.h"
#include "ipo/feed/ipoparser.h"
#include "ipo/ipotexts.h"
#include "ipo/page/ipodetailrules.h"

#include <QStringBuilder>

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace {

// The dash stands in for a missing value. The three colour constants are names for the views to
// look up, not colour values.
const QString dash = u"—"_s;
const QString primary = u"textPrimary"_s;
const QString secondary = u"textSecondary"_s;
const QString tertiary = u"textTertiary"_s;

// Column widths of the card tables.
constexpr double gmpWidth = 56, subWidth = 52, estimateWidth = 110;
constexpr double lotsWidth = 52, sharesWidth = 72, amountWidth = 100;
constexpr double periodWidth = 92, peerWidth = 76, proceedsWidth = 76;
// At most this many days of the premium history are drawn, counted from the front of the list.
constexpr qsizetype historyLimit = 10;

// The defaults let a caller name just what differs: proceedsTable passes only a colour and gets
// regular, proportional text at the small body size.
struct CellLook
{
    QString color;
    double size = AppTheme::bodySmallSize;
    int weight = IPOTableCell::regular;
    bool mono = false;
};

// Width 0 makes the cell take the rest of the line, so the builders leave it out for the first
// column and pass it for the others. Badge and wrapping keep their defaults here; historyTable and
// peersCard change them on the returned cell.
IPOTableCell cell(const QString &text, const CellLook &look, double width = 0)
{
    return IPOTableCell{
        .text = text, .color = look.color, .size = look.size, .weight = look.weight, .mono = look.mono, .width = width};
}

// The header line every card table shares: small, semibold, quiet.
IPOTableCell headerCell(const QString &text, double width = 0)
{
    return cell(text, {tertiary, AppTheme::captionSize, IPOTableCell::semibold}, width);
}

// Tests presence, not content: an empty but present text comes back empty, without a dash.
QString orDash(const std::optional<QString> &text)
{
    return text ? *text : dash;
}

// A present zero is a count and is formatted as one; a dash means the count is unknown.
QString countText(const std::optional<qint64> &value)
{
    return value ? IPODetailRules::formatInt(*value) : dash;
}

// The chips are appended in the order they are drawn: board, symbol, status. The detail's symbol
// goes before the list row's, and with neither the symbol chip is left out.
IPOHeaderCard headerCard(const IPODetail &detail, const std::optional<IPOSummary> &summary)
{
    IPOHeaderCard card;
    card.name = detail.name;
    card.brief = detail.companyBrief;
    card.chips << IPOChip{rawValue(detail.board), secondary};
    // A present but empty symbol still gives its (empty) chip.
    if (detail.nseSymbol)
        card.chips << IPOChip{*detail.nseSymbol, secondary};
    else if (summary && summary->nseSymbol)
        card.chips << IPOChip{*summary->nseSymbol, secondary};
    // The status is the list's: the detail record has none.
    if (summary) {
        // The strip and the status chip share one colour key, so they cannot disagree. Without a
        // list row the flag stays false and there is no status chip.
        card.hasStatus = true;
        card.statusColor = IPOTexts::statusColorKey(summary->status);
        card.chips << IPOChip{rawValue(summary->status), card.statusColor};
    }
    return card;
}

// The caller passes the start of the Indian day as today, not the raw moment. The number of stages
// reached comes from the rules; the fill and the state of the steps both follow from that one
// number.
IPOTimelineCard timelineCard(const IPODetail &detail, const std::optional<IPOSummary> &summary, Date today)
{
    IPOTimelineCard card;
    card.reached = IPODetailRules::timelineReached(detail, summary, today);
    card.fill = IPODetailRules::timelineFill(card.reached);
    const std::array<std::pair<QString, QString>, 4> stages{{
        {u"Open"_s, detail.openDateText},
        {u"Close"_s, detail.closeDateText},
        {u"Allotment"_s, detail.allotmentDateText},
        {u"Listing"_s, detail.listingDateText},
    }};
    // With reached at 2, Open and Close (0 and 1) are done, Close is the current one, and
    // Allotment and Listing stay secondary. With reached at 0 the current index would be -1, so no
    // step is marked.
    for (int i = 0; i < int(stages.size()); ++i) {
        const bool done = i < card.reached;
        card.steps << IPOTimelineStep{.title = stages[size_t(i)].first,
                                      .dateText = stages[size_t(i)].second,
                                      .dateColor = done ? primary : secondary,
                                      .done = done,
                                      .current = i == card.reached - 1};
    }
    card.tiles << IPOMetricTile{u"Refunds"_s, detail.refundDateText, {}}
               << IPOMetricTile{u"Lists on"_s, detail.listingAt, {}};
    return card;
}

// Tiles are appended in reading order, and optional facts are left out rather than shown with a
// dash. The premium block below them is filled separately.
IPOIssueCard issueCard(const IPODetail &detail, const std::optional<IPOSummary> &summary)
{
    IPOIssueCard card;
    QList<IPOMetricTile> &tiles = card.tiles;
    tiles << IPOMetricTile{u"Price band"_s, detail.priceBandText, {}};
    // An en dash means a band; the market cap is then that of its top.
    tiles << IPOMetricTile{u"Market cap"_s, detail.marketCapText,
                           detail.priceBandText.contains(u'\u2013') ? u"at the upper band"_s : QString()};
    tiles << IPOMetricTile{u"Issue size"_s, detail.issueSizeText, {}};
    // A fresh issue alone gets no tile: the issue size says it all.
    if (detail.freshIssueText && detail.offerForSaleText)
        tiles << IPOMetricTile{u"Fresh issue"_s, *detail.freshIssueText, {}};
    // The label depends on the fresh issue: with both parts the two tiles stand side by side, and
    // with no fresh issue the sale is marked as the whole.
    if (detail.offerForSaleText)
        tiles << IPOMetricTile{
            detail.freshIssueText ? u"Offer for sale"_s : u"Offer for sale (all)"_s, *detail.offerForSaleText, {}};
    tiles << IPOMetricTile{u"Face value"_s, detail.faceValueText, {}};
    if (detail.lotSize)
        tiles << IPOMetricTile{u"Lot size"_s, IPODetailRules::formatInt(*detail.lotSize) % u" shares"_s, {}};
    if (detail.minApplicationShares)
        tiles << IPOMetricTile{
            u"Min. application"_s, IPODetailRules::formatInt(*detail.minApplicationShares) % u" shares"_s, {}};

    // One source for the premium's text, percentage, estimate and sign: the
    // detail when it has a premium text, else the list row. Never a mix.
    std::optional<QString> gmpText, percent, estimate;
    std::optional<double> value;
    // The premium text decides the source for the other fields too. If the detail has a text but
    // no percentage, the pill stays empty even when the list row has a percentage.
    if (detail.gmpText) {
        gmpText = detail.gmpText;
        percent = detail.gmpPercentText;
        estimate = detail.estimatedListingText;
        value = detail.gmpValue;
    } else if (summary) {
        gmpText = summary->gmpText;
        percent = summary->gmpPercentText;
        estimate = summary->estimatedListingText;
        value = summary->gmpValue;
    }
    card.gmpText = orDash(gmpText);
    if (percent)
        card.gmpPercent = IPOTexts::percentLabel(*percent);
    if (estimate)
        card.gmpEstimate = u"Est. listing "_s % *estimate;
    // The update time alone is taken field by field.
    const std::optional<QString> updated = detail.gmpUpdatedOn ? detail.gmpUpdatedOn
                                           : summary           ? summary->gmpUpdatedOn
                                                               : std::nullopt;
    if (updated)
        card.gmpUpdated = u"Updated "_s % *updated;
    card.gmpNote = detail.gmpNote;
    // The colour comes from the numeric value, not from the text, and the value may be absent even
    // when a text is shown.
    card.gmpColor = IPOTexts::signColorKey(value);
    return card;
}

// The days are drawn in the order given, without sorting, so the list must already run in the
// wanted order. The date column has no width and takes the space the other three leave.
IPOCardTable historyTable(const QList<IPOGMPDay> &history, Date now)
{
    IPOCardTable table;
    table.header.cells << headerCell(u"Date"_s) << headerCell(u"GMP"_s, gmpWidth) << headerCell(u"Sub"_s, subWidth)
                       << headerCell(u"Est. listing"_s, estimateWidth);
    table.rowPadding = 7;
    const CellLook small{secondary, AppTheme::labelSize, IPOTableCell::regular, true};
    // A history of 12 days gives 10 rows, one of 4 gives 4. The index also tells gmpBadge which
    // row is the first.
    for (qsizetype i = 0; i < std::min(history.size(), historyLimit); ++i) {
        const IPOGMPDay &day = history.at(i);
        IPOTableCell date = cell(day.date, {primary, AppTheme::bodySmallSize, IPOTableCell::regular, true});
        // Judged at every drawing: "Today" on the day of the quote, "Latest" after.
        date.badge = IPOParser::gmpBadge(day, i == 0, now).value_or(QString());
        IPOTableRow row;
        row.cells << date
                  << cell(day.gmpText, {primary, AppTheme::bodySmallSize, IPOTableCell::semibold, true}, gmpWidth)
                  << cell(orDash(day.subscriptionText), small, subWidth)
                  << cell(orDash(day.estimatedListingText), small, estimateWidth);
        // The feed's own latest mark decides the tint, not the position.
        if (day.isLatest)
            row.fill = u"progressFill"_s;
        table.rows << row;
    }
    return table;
}

// The table gets its header even with no tiers; hasTiers tells the view to show the placeholder
// instead.
IPOLotCard lotCard(const QList<IPOLotTier> &tiers)
{
    IPOLotCard card;
    card.hasTiers = !tiers.isEmpty();
    IPOCardTable &table = card.table;
    table.header.cells << headerCell(u"Segment"_s) << headerCell(u"Lots"_s, lotsWidth)
                       << headerCell(u"Shares"_s, sharesWidth) << headerCell(u"Amount"_s, amountWidth);
    const CellLook count{secondary, AppTheme::bodySmallSize, IPOTableCell::regular, true};
    for (const IPOLotTier &tier : tiers) {
        IPOTableRow row;
        row.cells << cell(tier.label, {primary, AppTheme::bodySmallSize, IPOTableCell::medium})
                  << cell(countText(tier.lots), count, lotsWidth) << cell(countText(tier.shares), count, sharesWidth)
                  << cell(tier.amountText, {primary, AppTheme::bodySmallSize, IPOTableCell::semibold, true},
                          amountWidth);
        table.rows << row;
    }
    return card;
}

// The header cells and the value cells use the same period width, which is what lines the columns
// up. The periods and the rows are read independently, so nothing here checks that their lengths
// agree.
IPOFinancialsCard financialsCard(const IPOFinancials &financials)
{
    IPOFinancialsCard card;
    card.unitText = financials.basis ? financials.unit % u" · "_s % *financials.basis : financials.unit;
    // A growth of 12 reads "+12%", 0 reads "+0%" and -3 reads "-3%" in the danger colour.
    for (const IPOGrowth &growth : financials.growth) {
        // Zero counts as growth; a fall carries its own minus sign.
        const QString sign = growth.percent >= 0 ? u"+"_s : QString();
        card.growth << IPOChip{growth.label % u' ' % sign % QString::number(growth.percent) % u'%',
                               growth.percent < 0 ? u"danger"_s : u"progressFill"_s};
    }
    if (!financials.growth.isEmpty())
        card.growthBasis = financials.growthBasis.value_or(QString());
    card.note = financials.note.value_or(QString());

    IPOCardTable &table = card.table;
    table.headerInset = 4;
    // The first header cell is blank: it holds the place above the line labels, so that the period
    // titles start at the second column.
    table.header.cells << headerCell(QString());
    for (const IPOFinancialPeriod &period : financials.periods)
        table.header.cells << headerCell(period.label, periodWidth);
    for (const IPOFinancialRow &line : financials.rows) {
        // The match is exact and case-sensitive: any other wording of the label gives an ordinary
        // line, in the secondary colour and a lighter weight.
        const bool key = line.label == u"Revenue" || line.label == u"Profit";
        const QString tone = key ? primary : secondary;
        IPOTableRow row;
        row.cells << cell(line.label,
                          {tone, AppTheme::bodySmallSize, key ? IPOTableCell::semibold : IPOTableCell::medium});
        // A row shorter than the periods is not padded: its cells stand under
        // the last period columns.
        for (const std::optional<double> &value : line.values) {
            // A missing value is not negative: its dash keeps the tone of the line. A negative
            // figure turns to the danger colour in key lines too.
            const bool negative = value && *value < 0;
            row.cells << cell(value ? IPODetailRules::formatAmount(*value) : dash,
                              {negative ? u"danger"_s : tone, AppTheme::bodySmallSize,
                               key ? IPOTableCell::semibold : IPOTableCell::regular, true},
                              periodWidth);
        }
        table.rows << row;
    }
    return card;
}

IPORatiosCard ratiosCard(const QList<IPOMetric> &ratios, const std::optional<QString> &asOf)
{
    IPORatiosCard card;
    if (asOf)
        card.asOfText = u"as of "_s % *asOf;
    for (const IPOMetric &metric : ratios)
        card.tiles << IPOMetricTile{metric.label, metric.value, metric.hint.value_or(QString())};
    return card;
}

// One whole set of figures is chosen, never a mix of the two records. The card returns early,
// without tiles, when there is no set or when none of its figures is present.
IPOSubscriptionCard subscriptionCard(const IPODetail &detail, const std::optional<IPOSummary> &summary)
{
    // The list's figures win whenever it has any.
    const std::optional<IPOSubscription> &figures =
        summary && summary->subscription ? summary->subscription : detail.subscription;
    IPOSubscriptionCard card;
    if (!figures)
        return card;
    // Set before the check for figures, so a card that shows the placeholder can still carry its
    // date.
    if (figures->asOf && !figures->asOf->isEmpty())
        card.asOfText = u"as of "_s % *figures->asOf;
    // These are tests of presence, so a figure of 0 counts as one.
    card.hasFigures = figures->qib || figures->sNII || figures->bNII || figures->nii || figures->retail
                      || figures->employee || figures->total;
    if (!card.hasFigures)
        return card;
    // Employees have no tile and do not set the scale of the bars.
    const QList<std::optional<double>> among{figures->qib, figures->sNII,   figures->bNII,
                                             figures->nii, figures->retail, figures->total};
    // Matched to the figures by index: a new category must go into both lists at the same place.
    const std::array<QString, 6> titles{u"QIB"_s, u"sNII"_s, u"bNII"_s, u"NII"_s, u"Retail"_s, u"Total"_s};
    for (qsizetype i = 0; i < among.size(); ++i) {
        // Total is recognised by standing last, so it must stay at the end of both lists to keep
        // its accent colour and emphasis.
        const bool total = i == among.size() - 1;
        card.tiles << IPOSubTile{.title = titles[size_t(i)],
                                 .valueText = IPOTexts::timesText(among.at(i)),
                                 .fraction = IPODetailRules::subFraction(among.at(i), among),
                                 .emphasize = total,
                                 .valueColor = total ? u"accent"_s : primary,
                                 .barColor = total ? u"accent"_s : u"progressFill"_s};
    }
    if (figures->applications && !figures->applications->isEmpty())
        card.applicationsText = u"Applications: "_s % *figures->applications;
    return card;
}

// The rules choose which columns of the peer table are shown and under what titles; each column's
// index then points into the cells of a row.
IPOPeersCard peersCard(const IPOTable &peers, const std::optional<QString> &note)
{
    IPOPeersCard card;
    card.note = note.value_or(QString());
    const QList<IPODetailRules::PeerColumn> columns = IPODetailRules::peerColumns(peers);
    IPOCardTable &table = card.table;
    table.headerInset = 4;
    table.header.cells << headerCell(u"Company"_s);
    for (const IPODetailRules::PeerColumn &column : columns)
        table.header.cells << headerCell(column.title, peerWidth);
    const CellLook figure{secondary, AppTheme::bodySmallSize, IPOTableCell::regular, true};
    for (qsizetype r = 0; r < peers.rows.size(); ++r) {
        const QList<QString> &cells = peers.rows.at(r);
        // The first row is the company itself.
        IPOTableCell company = cell(cells.isEmpty() ? dash : cells.first(),
                                    r == 0 ? CellLook{u"accent"_s, AppTheme::bodySmallSize, IPOTableCell::semibold}
                                           : CellLook{primary, AppTheme::bodySmallSize, IPOTableCell::medium});
        // A long name is cut at one line here, unlike the other cells, which keep the default
        // wrapping.
        company.wraps = false;
        IPOTableRow row;
        row.cells << company;
        for (const IPODetailRules::PeerColumn &column : columns) {
            // A row may be shorter than the table: a column past its end gives an empty text,
            // which is drawn as a dash just like an empty cell.
            const QString text = column.index < cells.size() ? cells.at(column.index) : QString();
            row.cells << cell(text.isEmpty() ? dash : text, figure, peerWidth);
        }
        table.rows << row;
    }
    return card;
}

IPOCardTable proceedsTable(const QList<IPOProceed> &proceeds)
{
    IPOCardTable table;
    table.hasHeader = false;
    table.baseline = true; // an amount stands level with the first line of its text
    for (const IPOProceed &proceed : proceeds) {
        // The look follows the presence of the amount, so the dash for a missing one is drawn
        // quieter than a real amount.
        const CellLook amount{proceed.amountCr ? primary : tertiary, AppTheme::bodySmallSize, IPOTableCell::semibold,
                              true};
        IPOTableRow row;
        row.cells << cell(proceed.text, {primary}) << cell(orDash(proceed.amountCr), amount, proceedsWidth);
        table.rows << row;
    }
    return table;
}

// Only web addresses (http or https with a host) are offered: a saved detail
// may hold any address at all.
std::optional<QUrl> webAddress(const WebURL &url)
{
    // The result is built from the address the check returned, not from the saved one, so what is
    // opened is what was checked.
    const std::optional<WebURL> checked = HTMLText::webURL(url.text);
    if (!checked)
        return std::nullopt;
    return checked->toUrl();
}

// Writes the texts and chips into the card, and the addresses to open into the page itself. A
// missing registrar or manager list leaves its text empty.
void allotmentCard(const IPODetail &detail, IPODetailPage &page)
{
    IPOAllotmentCard &card = page.allotment;
    if (detail.registrarName)
        card.registrarText = u"Registrar: "_s % *detail.registrarName;
    if (detail.leadManagers && !detail.leadManagers->isEmpty()) {
        const QList<QString> &names = *detail.leadManagers;
        card.leadManagersText = (names.size() >= 2 ? u"Lead managers: "_s : u"Lead manager: "_s) % names.join(u", "_s);
    }
    if (detail.allotmentURL)
        page.allotmentURL = webAddress(*detail.allotmentURL);
    // Follows the checked address, not the mere presence of one in the detail: a refused address
    // leaves the placeholder sentence.
    card.hasStatusLink = page.allotmentURL.has_value();
    if (detail.links) {
        for (const IPOLink &link : *detail.links) {
            // Chip and address are appended together or not at all, because the presenter opens a
            // link by its chip's index. If the second of three links is refused, chip 1 is the
            // third link and linkURLs at 1 is its address.
            if (const std::optional<QUrl> url = webAddress(link.url)) {
                card.links << IPOLinkChip{link.title, link.url.text};
                page.linkURLs << *url;
            }
        }
    }
}

} // namespace

// The presenter builds a new page when the detail, the list row or the Indian day changes.
// Anything added here that varies within a day would therefore go stale between builds.
IPODetailPage IPODetailPage::make(const IPODetail &detail, const std::optional<IPOSummary> &summary, Date now)
{
    IPODetailPage page;
    page.id = detail.id;
    page.header = headerCard(detail, summary);
    page.timeline = timelineCard(detail, summary, Calendar::india().startOfDay(now));
    page.issue = issueCard(detail, summary);
    // The history has a flag but no anchor, like the header, timeline and issue cards above it.
    page.hasHistory = !detail.gmpHistory.isEmpty();
    if (page.hasHistory)
        page.history = historyTable(detail.gmpHistory, now);
    // Anchors are appended as the cards are decided, so the order of these blocks is the order of
    // the anchors and must match the cards from top to bottom.
    if (detail.financials) {
        page.hasFinancials = true;
        page.financials = financialsCard(*detail.financials);
        page.anchors << u"financials"_s;
    }
    // An empty list counts as no ratios: neither the card nor its anchor appears.
    if (detail.ratios && !detail.ratios->isEmpty()) {
        page.hasRatios = true;
        page.ratios = ratiosCard(*detail.ratios, detail.ratiosAsOf);
        page.anchors << u"ratios"_s;
    }
    // Lots, subscription and allotment have no presence flag: their anchors are always added, and
    // the cards show a placeholder when they have nothing to tell.
    page.lots = lotCard(detail.lotTiers);
    page.anchors << u"lots"_s;
    page.subscription = subscriptionCard(detail, summary);
    page.anchors << u"subscription"_s;
    // A peer table without rows or known columns still gets its card.
    if (detail.peers) {
        page.hasPeers = true;
        page.peers = peersCard(*detail.peers, detail.peersNote);
        page.anchors << u"peers"_s;
    }
    if (detail.proceeds && !detail.proceeds->isEmpty()) {
        page.hasProceeds = true;
        page.proceeds = proceedsTable(*detail.proceeds);
        page.anchors << u"proceeds"_s;
    }
    allotmentCard(detail, page);
    page.anchors << u"allotment"_s;
    return page;
}
