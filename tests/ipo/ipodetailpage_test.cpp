// The detail page as the cards draw it: which cards show, in which order, and
// the cells, texts and colours of each card, built from small records and
// from the saved detail replies.

#include "ipo/feed/ipodetailparser.h"
#include "ipo/feed/ipoparser.h"
#include "ipo/ipotexts.h"
#include "ipo/page/ipodetailpage.h"
#include "ui/theme.h"

#include "support/ipoviewmodelharness.h"
#include "support/printers.h"
#include "support/testdata.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace {

using TestData::at;
using TestData::day;
using TestData::fixture;

// Drawn at 10:30 on 15 June 2026, India time.
const Date now = at(2026, 6, 15, 10, 30);

// Builds the page through the one entry point, IPODetailPage::make, with the clock passed in. A
// test that gives no time gets 10:30 on 15 June 2026, so stages and badges that depend on the day
// don't shift with the machine's date. Leaving the summary out stands for a detail opened without
// its list row.
IPODetailPage page(const IPODetail &detail, const std::optional<IPOSummary> &summary = std::nullopt, Date when = now)
{
    return IPODetailPage::make(detail, summary, when);
}

// A table line as "text|text|…", with a cell's badge as "text[badge]".
QString texts(const IPOTableRow &row)
{
    // An empty cell still takes its place between the bars, so a lot tier without an amount reads
    // "B-HNI (Min)|—|—|" and a lost column can't pass unnoticed.
    QStringList out;
    for (const IPOTableCell &cell : row.cells)
        out << (cell.badge.isEmpty() ? cell.text : cell.text + u'[' + cell.badge + u']');
    return out.join(u'|');
}

// Body rows only; the header is compared on its own through texts(). Comparing the whole list also
// checks the number of rows and their order.
QStringList bodyTexts(const IPOCardTable &table)
{
    QStringList out;
    for (const IPOTableRow &row : table.rows)
        out << texts(row);
    return out;
}

// A line's colours as "color|color|…".
QString colors(const IPOTableRow &row)
{
    // One name per cell in cell order, so a colour that moves to the neighbouring column changes
    // the result.
    QStringList out;
    for (const IPOTableCell &cell : row.cells)
        out << cell.color;
    return out.join(u'|');
}

// The hint follows in brackets only when there is one, as in "RoNW=18.2% (FY25)". Both branches of
// the conditional are made a QString because they need one common type, also where + yields a
// string builder expression.
QStringList tileTexts(const QList<IPOMetricTile> &tiles)
{
    QStringList out;
    for (const IPOMetricTile &tile : tiles)
        out << QString(tile.label + u'=' + tile.value)
                   + (tile.hint.isEmpty() ? QString() : QString(u" (" + tile.hint + u')'));
    return out;
}

// The slash stays when a chip has no text, so an empty chip reads "/textSecondary" and can be told
// from a chip that is absent.
QStringList chipTexts(const QList<IPOChip> &chips)
{
    QStringList out;
    for (const IPOChip &chip : chips)
        out << chip.text + u'/' + chip.color;
    return out;
}

// Fills only the date, the premium text and the optional day. Badge, latest mark, subscription and
// estimate keep their defaults, and a test that needs them sets them afterwards.
IPOGMPDay gmpDay(const QString &date, const QString &gmp, std::optional<QString> isoDay = std::nullopt)
{
    IPOGMPDay row;
    row.date = date;
    row.gmpText = gmp;
    row.isoDay = std::move(isoDay);
    return row;
}

} // namespace

// Cards differ in what makes them appear. Financials and peers show as soon as the optional holds
// a value, even an empty one, while ratios and proceeds also need at least one entry. The day-wise
// card follows the premium history and is the one optional card that adds no anchor.
TEST(IPODetailPage, CardsShownAndTheirAnchors)
{
    struct Case
    {
        const char *name;
        // Edits the detail in place; a case sets only the fields that bring its card, and the rest
        // stays as ipoDetail made it.
        std::function<void(IPODetail &)> change;
        bool history, financials, ratios, peers, proceeds;
        QStringList anchors;
    };
    // These three anchors are there in each case. The optional ones fit around them: financials
    // and ratios come before lots, peers and proceeds between subscription and allotment.
    const QStringList always{u"lots"_s, u"subscription"_s, u"allotment"_s};
    const Case cases[] = {
        {"a bare detail: the cards that always show", [](IPODetail &) {}, false, false, false, false, false, always},
        {"a premium history brings the day-wise card, without an anchor",
         [](IPODetail &d) { d.gmpHistory << gmpDay(u"12 Jun"_s, u"₹5"_s); }, true, false, false, false, false, always},
        {"financials without periods or rows still show",
         [](IPODetail &d) { d.financials = IPOFinancials{}; },
         false,
         true,
         false,
         false,
         false,
         {u"financials"_s, u"lots"_s, u"subscription"_s, u"allotment"_s}},
        {"an empty list of ratios shows no card",
         [](IPODetail &d) {
             // The date is set together with the empty list to show that a date alone doesn't
             // bring the ratios card.
             d.ratios = QList<IPOMetric>{};
             d.ratiosAsOf = u"Mar 2026"_s;
         },
         false, false, false, false, false, always},
        {"one ratio shows the card",
         [](IPODetail &d) {
             d.ratios = QList<IPOMetric>{{u"RoNW"_s, u"12%"_s, std::nullopt}};
         },
         false,
         false,
         true,
         false,
         false,
         {u"ratios"_s, u"lots"_s, u"subscription"_s, u"allotment"_s}},
        {"a peer table with no headers or rows still shows",
         [](IPODetail &d) { d.peers = IPOTable{}; },
         false,
         false,
         false,
         true,
         false,
         {u"lots"_s, u"subscription"_s, u"peers"_s, u"allotment"_s}},
        {"an empty list of proceeds shows no card", [](IPODetail &d) { d.proceeds = QList<IPOProceed>{}; }, false,
         false, false, false, false, always},
        {"every card, in page order",
         [](IPODetail &d) {
             // Setting all five optional parts at once fixes their order relative to each other,
             // which the single-card cases can't do. Seven anchors come out, since the history has
             // none.
             d.gmpHistory << gmpDay(u"12 Jun"_s, u"₹5"_s);
             d.financials = IPOFinancials{};
             d.ratios = QList<IPOMetric>{{u"P/E"_s, u"20"_s, std::nullopt}};
             d.peers = IPOTable{};
             d.proceeds = QList<IPOProceed>{{u"Debt"_s, u"10"_s}};
         },
         true,
         true,
         true,
         true,
         true,
         {u"financials"_s, u"ratios"_s, u"lots"_s, u"subscription"_s, u"peers"_s, u"proceeds"_s, u"allotment"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new detail for each case, so nothing set by one change function leaks into the next.
        IPODetail detail = ipoDetail(7, u"Acme"_s);
        c.change(detail);
        const IPODetailPage p = page(detail);
        EXPECT_EQ(p.hasHistory, c.history);
        EXPECT_EQ(p.hasFinancials, c.financials);
        EXPECT_EQ(p.hasRatios, c.ratios);
        EXPECT_EQ(p.hasPeers, c.peers);
        EXPECT_EQ(p.hasProceeds, c.proceeds);
        EXPECT_EQ(p.anchors, c.anchors);
    }
}

// Runs saved replies through the real parser and then the page, so a change in either one shows up
// here. The small hand-built records elsewhere check the page alone.
TEST(IPODetailPage, SavedDetailReplies)
{
    // The same moment goes to the parser and to the page, so both work from one idea of today.
    const Date today = at(2026, 12, 1, 11);
    struct Case
    {
        const char *file;
        QStringList anchors;
        // The two replies cover both shapes of the issue card. The mainboard one has a price band,
        // hence the upper band hint, and splits 125.16 Cr into 99.10 fresh and 26.06 for sale. The
        // SME one has a single price, no split, and a minimum application of 1,600 shares, two
        // lots of 800.
        QStringList issue;
        int lotRows;
    };
    const Case cases[] = {
        {"detail_3136_mainboard.json",
         {u"financials"_s, u"ratios"_s, u"lots"_s, u"subscription"_s, u"peers"_s, u"proceeds"_s, u"allotment"_s},
         {u"Price band=₹163 – ₹172"_s, u"Market cap=₹492.22 Cr (at the upper band)"_s, u"Issue size=₹125.16 Cr"_s,
          u"Fresh issue=₹99.10 Cr"_s, u"Offer for sale=₹26.06 Cr"_s, u"Face value=₹10"_s, u"Lot size=87 shares"_s},
         5},
        {"detail_2978_sme.json",
         {u"financials"_s, u"ratios"_s, u"lots"_s, u"subscription"_s, u"proceeds"_s, u"allotment"_s},
         {u"Price band=₹180"_s, u"Market cap=₹198.00 Cr"_s, u"Issue size=₹54.00 Cr"_s, u"Face value=₹10"_s,
          u"Lot size=800 shares"_s, u"Min. application=1,600 shares"_s},
         5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const IPODetail detail = IPOParser::parseDetail(fixture(c.file), {}, std::nullopt, today);
        const IPODetailPage p = page(detail, std::nullopt, today);
        EXPECT_EQ(p.anchors, c.anchors);
        EXPECT_EQ(tileTexts(p.issue.tiles), c.issue);
        EXPECT_EQ(p.lots.table.rows.size(), c.lotRows);
        EXPECT_TRUE(p.allotment.hasStatusLink);
        // A chip carries its address as text, while the page holds the URLs in a list of its own.
        // The two must be equally long, or a chip's position would no longer lead to its URL.
        EXPECT_EQ(p.allotment.links.size(), p.linkURLs.size());
    }
}

// Chips come in a fixed order: board, symbol, status. The symbol is taken from the detail first
// and from the list row second, and the status chip needs a row, because the detail alone gives no
// lifecycle here.
TEST(IPODetailPage, HeaderCard)
{
    struct Case
    {
        const char *name;
        std::optional<QString> detailSymbol;
        // Says whether a list row is passed at all. When it is false, rowSymbol and status are not
        // used, so the open status in those cases must leave no trace in the chips.
        bool row;
        std::optional<QString> rowSymbol;
        IPOLifecycle status;
        bool hasStatus;
        QStringList chips;
    };
    const std::nullopt_t none = std::nullopt;
    const Case cases[] = {
        {"no list row: no strip, no status chip",
         u"ACME"_s,
         false,
         none,
         IPOLifecycle::open,
         false,
         {u"SME/textSecondary"_s, u"ACME/textSecondary"_s}},
        {"no list row and no symbol", none, false, none, IPOLifecycle::open, false, {u"SME/textSecondary"_s}},
        {"the row's symbol when the detail has none",
         none,
         true,
         u"ROWSYM"_s,
         IPOLifecycle::upcoming,
         true,
         {u"SME/textSecondary"_s, u"ROWSYM/textSecondary"_s, u"Upcoming/accent"_s}},
        {"the detail's symbol first",
         u"ACME"_s,
         true,
         u"ROWSYM"_s,
         IPOLifecycle::open,
         true,
         {u"SME/textSecondary"_s, u"ACME/textSecondary"_s, u"Open/progressFill"_s}},
        {"an empty symbol is an empty chip",
         u""_s,
         true,
         none,
         IPOLifecycle::closed,
         true,
         {u"SME/textSecondary"_s, u"/textSecondary"_s, u"Closed/todayRing"_s}},
        {"listed", none, true, none, IPOLifecycle::listed, true, {u"SME/textSecondary"_s, u"Listed/textSecondary"_s}},
        {"unknown", none, true, none, IPOLifecycle::unknown, true, {u"SME/textSecondary"_s, u"—/textSecondary"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IPODetail detail = ipoDetail(7, u"Acme Foods"_s);
        detail.board = IPOBoard::sme;
        // Absent and empty are different: an absent symbol falls back to the row or gives no chip,
        // while an empty one counts as present and gives a chip without text.
        detail.nseSymbol = c.detailSymbol;
        std::optional<IPOSummary> row;
        if (c.row) {
            row = ipo(7, u"Acme Foods"_s, IPOBoard::sme, c.status);
            row->nseSymbol = c.rowSymbol;
        }
        const IPOHeaderCard header = page(detail, row).header;
        EXPECT_EQ(header.name, u"Acme Foods"_s);
        EXPECT_EQ(header.brief, u"Acme Foods makes things."_s);
        EXPECT_EQ(header.hasStatus, c.hasStatus);
        EXPECT_EQ(chipTexts(header.chips), c.chips);
        // The status chip is the last one, so its colour must match the card's own status colour.
        // Without a row the last chip is the symbol or the board, and the comparison would mean
        // nothing.
        if (c.hasStatus)
            EXPECT_EQ(header.statusColor, header.chips.last().color);
    }
}

// The page is drawn on the allotment day itself, which checks that a stage counts as reached on
// its day and not only after it.
TEST(IPODetailPage, TimelineSteps)
{
    IPODetail detail = ipoDetail(7, u"Acme"_s);
    detail.openDateText = u"Wed, 10 Jun 2026"_s;
    detail.closeDateText = u"Fri, 12 Jun 2026"_s;
    detail.allotmentDateText = u"Mon, 15 Jun 2026"_s;
    detail.listingDateText = u"Wed, 17 Jun 2026"_s;
    // The refund date is given as text only. It becomes a tile under the timeline, not a fifth
    // step.
    detail.refundDateText = u"Tue, 16 Jun 2026"_s;
    detail.listingAt = u"BSE, NSE"_s;
    // The same four days again as Date values; the texts above are for display and are printed as
    // they stand.
    detail.openDate = day(2026, 6, 10);
    detail.closeDate = day(2026, 6, 12);
    detail.allotmentDate = day(2026, 6, 15);
    detail.listingDate = day(2026, 6, 17);

    const IPOTimelineCard timeline = page(detail).timeline;
    EXPECT_EQ(timeline.reached, 3);
    // Three of four stages are reached, so the bar covers two of the three gaps between them: (3 -
    // 1) / 3. The comparison allows for rounding, as two thirds has no exact double.
    EXPECT_DOUBLE_EQ(timeline.fill, 2.0 / 3);
    QStringList steps;
    // Done and current are separate flags. Allotment carries both, because it is reached and is
    // also the latest stage reached, while Open and Close are only done.
    for (const IPOTimelineStep &step : timeline.steps)
        steps << step.title + u'=' + step.dateText + u'/' + step.dateColor + (step.done ? u" done"_s : QString())
                     + (step.current ? u" current"_s : QString());
    EXPECT_EQ(steps,
              (QStringList{u"Open=Wed, 10 Jun 2026/textPrimary done"_s, u"Close=Fri, 12 Jun 2026/textPrimary done"_s,
                           u"Allotment=Mon, 15 Jun 2026/textPrimary done current"_s,
                           u"Listing=Wed, 17 Jun 2026/textSecondary"_s}));
    EXPECT_EQ(tileTexts(timeline.tiles), (QStringList{u"Refunds=Tue, 16 Jun 2026"_s, u"Lists on=BSE, NSE"_s}));

    // No dates and no row: nothing reached, no stage current.
    const IPOTimelineCard bare = page(ipoDetail(8, u"Bare"_s)).timeline;
    EXPECT_EQ(bare.reached, 0);
    // With nothing reached the bar stays at 0, not at the negative value that (reached - 1) / 3
    // would give.
    EXPECT_EQ(bare.fill, 0);
    for (const IPOTimelineStep &step : bare.steps) {
        EXPECT_FALSE(step.done || step.current) << step.title.toStdString();
        EXPECT_EQ(step.dateColor, u"textSecondary"_s);
    }
}

// Price band, market cap, issue size and face value are tiles in each case. The others depend on
// which optional fields hold a value, and their place in the row is part of the check.
TEST(IPODetailPage, IssueTiles)
{
    const std::nullopt_t none = std::nullopt;
    struct Case
    {
        const char *name;
        QString band;
        // The offer for sale decides this pair. With both present two tiles appear; with the offer
        // alone its label becomes "Offer for sale (all)"; with the fresh issue alone there is no
        // extra tile.
        std::optional<QString> fresh, offer;
        // Share counts use Indian grouping, the last three digits and then pairs: 1500 becomes
        // 1,500 and 150000 becomes 1,50,000.
        std::optional<qint64> lot, minimum;
        QStringList tiles;
    };
    const Case cases[] = {
        {"a band with an en dash: the market cap is at its top",
         u"₹163 – ₹172"_s,
         none,
         none,
         none,
         none,
         {u"Price band=₹163 – ₹172"_s, u"Market cap=₹500 Cr (at the upper band)"_s, u"Issue size=₹120 Cr"_s,
          u"Face value=₹10"_s}},
        {"a band written with a hyphen: no hint",
         u"₹163 - ₹172"_s,
         none,
         none,
         none,
         none,
         {u"Price band=₹163 - ₹172"_s, u"Market cap=₹500 Cr"_s, u"Issue size=₹120 Cr"_s, u"Face value=₹10"_s}},
        {"fresh issue and offer for sale",
         u"₹180"_s,
         u"₹80 Cr"_s,
         u"₹40 Cr"_s,
         none,
         none,
         {u"Price band=₹180"_s, u"Market cap=₹500 Cr"_s, u"Issue size=₹120 Cr"_s, u"Fresh issue=₹80 Cr"_s,
          u"Offer for sale=₹40 Cr"_s, u"Face value=₹10"_s}},
        {"offer for sale alone",
         u"₹180"_s,
         none,
         u"₹120 Cr"_s,
         none,
         none,
         {u"Price band=₹180"_s, u"Market cap=₹500 Cr"_s, u"Issue size=₹120 Cr"_s, u"Offer for sale (all)=₹120 Cr"_s,
          u"Face value=₹10"_s}},
        {"fresh issue alone: neither tile",
         u"₹180"_s,
         u"₹120 Cr"_s,
         none,
         none,
         none,
         {u"Price band=₹180"_s, u"Market cap=₹500 Cr"_s, u"Issue size=₹120 Cr"_s, u"Face value=₹10"_s}},
        {"lot and minimum application, grouped",
         u"₹180"_s,
         none,
         none,
         1500,
         150000,
         {u"Price band=₹180"_s, u"Market cap=₹500 Cr"_s, u"Issue size=₹120 Cr"_s, u"Face value=₹10"_s,
          u"Lot size=1,500 shares"_s, u"Min. application=1,50,000 shares"_s}},
        {"empty texts stay tiles",
         QString(),
         none,
         u""_s,
         none,
         none,
         {u"Price band="_s, u"Market cap=₹500 Cr"_s, u"Issue size=₹120 Cr"_s, u"Offer for sale (all)="_s,
          u"Face value=₹10"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IPODetail detail = ipoDetail(7, u"Acme"_s);
        // The band is plain text and the hint hangs on how it is written: an en dash marks a
        // range, a hyphen does not. An empty band still keeps its tile, and an offer that is
        // present but empty still counts as an offer.
        detail.priceBandText = c.band;
        detail.marketCapText = u"₹500 Cr"_s;
        detail.issueSizeText = u"₹120 Cr"_s;
        detail.faceValueText = u"₹10"_s;
        detail.freshIssueText = c.fresh;
        detail.offerForSaleText = c.offer;
        detail.lotSize = c.lot;
        detail.minApplicationShares = c.minimum;
        EXPECT_EQ(tileTexts(page(detail).issue.tiles), c.tiles);
    }
}

// The premium has two possible sources, the detail and the list row. If the detail has a premium
// text, its text, percentage, estimate and value are used together; if not, all four come from the
// row. They are not mixed, since a value from one and a text from the other could disagree in
// sign. The update time is chosen separately, the detail's first and then the row's.
TEST(IPODetailPage, PresentPremium)
{
    const std::nullopt_t none = std::nullopt;
    struct Premium
    {
        // One shape for both sources, so a case can put different figures in each and show which
        // one was taken. In the case without a detail text, the detail's value of -3.0 would give
        // danger; progressFill proves that the row's 9.0 was used.
        std::optional<QString> text, percent, estimate, updated;
        std::optional<double> value;
    };
    struct Case
    {
        const char *name;
        Premium detail;
        std::optional<Premium> row;
        // The colour follows the sign of the value, not the text: above zero is progressFill,
        // below zero is danger, and zero or no value is textSecondary. NaN is neither above nor
        // below zero, so it falls in with the last group.
        QString gmp, percent, estimate, updated, color;
    };
    // The percentage has no sign here on purpose: "5" must come out as "5%", while "6.5%" and
    // "(-2%)" already contain one and stay as they are.
    const Premium rowPremium{u"₹9"_s, u"5"_s, u"₹189 (5%)"_s, u"14-Jun 20:00"_s, 9.0};
    const Case cases[] = {
        {"nothing anywhere: a dash, no pill, no estimate", {}, none, u"—"_s, {}, {}, {}, u"textSecondary"_s},
        {"the detail's premium",
         {u"₹12"_s, u"6.5%"_s, u"₹192 (6.5%)"_s, u"15-Jun 09:00"_s, 12.0},
         rowPremium,
         u"₹12"_s,
         u"6.5%"_s,
         u"Est. listing ₹192 (6.5%)"_s,
         u"Updated 15-Jun 09:00"_s,
         u"progressFill"_s},
        {"no detail text: all of the row's figures, the detail's update time",
         {none, u"1%"_s, u"₹1"_s, u"15-Jun 09:00"_s, -3.0},
         rowPremium,
         u"₹9"_s,
         u"5%"_s,
         u"Est. listing ₹189 (5%)"_s,
         u"Updated 15-Jun 09:00"_s,
         u"progressFill"_s},
        {"no update time in the detail: the row's",
         {},
         rowPremium,
         u"₹9"_s,
         u"5%"_s,
         u"Est. listing ₹189 (5%)"_s,
         u"Updated 14-Jun 20:00"_s,
         u"progressFill"_s},
        {"detail text without a value: no sign, whatever the row says",
         {u"₹12"_s, none, none, none, none},
         rowPremium,
         u"₹12"_s,
         {},
         {},
         u"Updated 14-Jun 20:00"_s,
         u"textSecondary"_s},
        {"a loss", {u"-₹4"_s, u"(-2%)"_s, none, none, -4.0}, none, u"-₹4"_s, u"(-2%)"_s, {}, {}, u"danger"_s},
        {"zero", {u"₹0"_s, u"0"_s, none, none, 0.0}, none, u"₹0"_s, u"0%"_s, {}, {}, u"textSecondary"_s},
        {"not a number", {u"₹?"_s, none, none, none, std::nan("")}, none, u"₹?"_s, {}, {}, {}, u"textSecondary"_s},
        {"a row without a premium text is still the source",
         {},
         Premium{none, u"2.5"_s, none, none, 3.0},
         u"—"_s,
         u"2.5%"_s,
         {},
         {},
         u"progressFill"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IPODetail detail = ipoDetail(7, u"Acme"_s);
        detail.gmpText = c.detail.text;
        detail.gmpPercentText = c.detail.percent;
        detail.estimatedListingText = c.detail.estimate;
        detail.gmpUpdatedOn = c.detail.updated;
        detail.gmpValue = c.detail.value;
        detail.gmpNote = u"Unofficial figures."_s;
        std::optional<IPOSummary> row;
        // A case without a row and a case whose row has no premium text are different. In the
        // second the row is still the source, so the text is a dash while its percentage and
        // colour show.
        if (c.row) {
            row = ipo(7, u"Acme"_s);
            row->gmpText = c.row->text;
            row->gmpPercentText = c.row->percent;
            row->estimatedListingText = c.row->estimate;
            row->gmpUpdatedOn = c.row->updated;
            row->gmpValue = c.row->value;
        }
        const IPOIssueCard issue = page(detail, row).issue;
        EXPECT_EQ(issue.gmpText, c.gmp);
        EXPECT_EQ(issue.gmpPercent, c.percent);
        EXPECT_EQ(issue.gmpEstimate, c.estimate);
        EXPECT_EQ(issue.gmpUpdated, c.updated);
        EXPECT_EQ(issue.gmpColor, c.color);
        // The note comes from the detail in each case, also when the figures are the row's or
        // there are none.
        EXPECT_EQ(issue.gmpNote, u"Unofficial figures."_s);
    }
}

TEST(IPODetailPage, DayWisePremium)
{
    IPODetail detail = ipoDetail(7, u"Acme"_s);
    // Twelve days running back from 15 June, with premiums ₹0 to ₹11. The last two, 5 and 4 June,
    // lie beyond the limit, so the table ends with 6 June at ₹9.
    for (int i = 0; i < 12; ++i)
        detail.gmpHistory << gmpDay(u"%1 Jun"_s.arg(15 - i), u"₹%1"_s.arg(i));
    // This is the day the page is drawn, so the first row gets the Today badge. The other rows
    // have no subscription or estimate and show dashes there.
    detail.gmpHistory[0].isoDay = u"2026-06-15"_s;
    detail.gmpHistory[0].subscriptionText = u"1.2x"_s;
    detail.gmpHistory[0].estimatedListingText = u"₹190"_s;
    detail.gmpHistory[1].badge = u"Latest"_s; // never shown off the first row
    // Set on the third row, not the first, to show that the tint and the badge are independent:
    // the row with the badge stays without a fill.
    detail.gmpHistory[2].isLatest = true;

    const IPOCardTable table = page(detail).history;
    EXPECT_TRUE(table.hasHeader);
    EXPECT_EQ(texts(table.header), u"Date|GMP|Sub|Est. listing"_s);
    // Stops the test here when the count is wrong, because the lines below index up to row 9.
    ASSERT_EQ(table.rows.size(), 10) << "ten rows at most";
    EXPECT_EQ(texts(table.rows[0]), u"15 Jun[Today]|₹0|1.2x|₹190"_s);
    EXPECT_EQ(texts(table.rows[1]), u"14 Jun|₹1|—|—"_s);
    EXPECT_EQ(texts(table.rows[9]), u"6 Jun|₹9|—|—"_s);
    EXPECT_EQ(colors(table.rows[0]), u"textPrimary|textPrimary|textSecondary|textSecondary"_s);
    // The feed's latest mark tints a row, whatever its place.
    EXPECT_EQ(table.rows[0].fill, QString());
    EXPECT_EQ(table.rows[2].fill, u"progressFill"_s);
    EXPECT_EQ(table.rows[0].cells[1].width, 56);
    EXPECT_EQ(table.rows[0].cells[2].width, 52);
    EXPECT_EQ(table.rows[0].cells[3].width, 110);
}

// When the quote has a day, the badge is worked out from it at drawing time and the stored badge
// is ignored. A reply kept overnight may still say Today, and the second case shows that it then
// reads Latest. The stored badge is used only when there is no day.
TEST(IPODetailPage, PremiumBadge)
{
    const std::nullopt_t none = std::nullopt;
    struct Case
    {
        const char *name;
        std::optional<QString> isoDay;
        std::optional<QString> stored;
        // The cases at 23:59 on 15 June and 0:00 on 16 June are one minute apart and must give
        // different badges. Comparing days in another time zone would move that change away from
        // midnight in India.
        Date when;
        QString badge;
    };
    const Case cases[] = {
        {"the quote's day in India", u"2026-06-15"_s, u"Latest"_s, now, u"Today"_s},
        {"a quote of yesterday", u"2026-06-14"_s, u"Today"_s, now, u"Latest"_s},
        {"just before midnight in India", u"2026-06-15"_s, none, at(2026, 6, 15, 23, 59), u"Today"_s},
        {"just after midnight in India", u"2026-06-15"_s, none, at(2026, 6, 16, 0, 0), u"Latest"_s},
        {"no day: the stored badge", none, u"Latest"_s, now, u"Latest"_s},
        {"no day, nothing stored: no badge", none, none, now, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IPODetail detail = ipoDetail(7, u"Acme"_s);
        IPOGMPDay first = gmpDay(u"15 Jun"_s, u"₹5"_s, c.isoDay);
        first.badge = c.stored;
        detail.gmpHistory << first;
        // The history is drawn at the case's own time; the badge is the only thing that should
        // depend on it.
        const IPOCardTable table = page(detail, std::nullopt, c.when).history;
        ASSERT_EQ(table.rows.size(), 1);
        EXPECT_EQ(table.rows[0].cells[0].badge, c.badge);
    }
}

TEST(IPODetailPage, LotTable)
{
    IPODetail detail = ipoDetail(7, u"Acme"_s);
    // Checked before the tiers are set. The same detail is then filled and drawn again, which
    // works because each call builds a new page.
    EXPECT_FALSE(page(detail).lots.hasTiers) << "no tiers: the placeholder";

    // Fourteen lots of 87 would be 1,218 shares, yet the tier says 100000 and the table shows
    // 1,00,000: the count is taken from the tier and grouped, not worked out from the lots. Absent
    // lots and shares become dashes, while an empty amount stays empty.
    detail.lotTiers = {{u"Retail (Min)"_s, 1, 87, u"₹14,964"_s},
                       {u"S-HNI (Min)"_s, 14, 100000, u"₹2,09,496"_s},
                       {u"B-HNI (Min)"_s, std::nullopt, std::nullopt, QString()}};
    const IPOLotCard lots = page(detail).lots;
    EXPECT_TRUE(lots.hasTiers);
    EXPECT_EQ(texts(lots.table.header), u"Segment|Lots|Shares|Amount"_s);
    EXPECT_EQ(bodyTexts(lots.table), (QStringList{u"Retail (Min)|1|87|₹14,964"_s,
                                                  u"S-HNI (Min)|14|1,00,000|₹2,09,496"_s, u"B-HNI (Min)|—|—|"_s}));
    EXPECT_EQ(colors(lots.table.rows[0]), u"textPrimary|textSecondary|textSecondary|textPrimary"_s);
    EXPECT_EQ(lots.table.rows[0].cells[3].weight, IPOTableCell::semibold);
}

// Figures come from the list row when it has any and from the detail otherwise. A bar is measured
// against the largest figure among the tiles, not against the total: with QIB at 150, Total at 60
// fills 60 / 150 = 0.4 and Retail at 10 fills 0.0667.
TEST(IPODetailPage, Subscription)
{
    const std::nullopt_t none = std::nullopt;
    IPOSubscription spread;
    spread.qib = 150;
    spread.sNII = 20;
    spread.bNII = 40;
    spread.nii = 30;
    spread.retail = 10;
    spread.total = 60;
    spread.applications = u"4,12,345"_s;
    spread.asOf = u"15 Jun, 5 pm"_s;
    // An employee figure has no tile of its own but still counts as a figure. The card therefore
    // shows six dashes with empty bars instead of the placeholder.
    IPOSubscription employeeOnly;
    employeeOnly.employee = 3;
    // A time is no figure: the "as of" line shows, and the card still reports that it has no
    // figures.
    IPOSubscription timeOnly;
    timeOnly.asOf = u"15 Jun"_s;
    // Copied after spread is complete, so only the two texts differ. The tiles must stay the same
    // while both lines disappear, with no bare "as of" or "Applications:" left behind.
    IPOSubscription emptyTexts = spread;
    emptyTexts.asOf = u""_s;
    emptyTexts.applications = u""_s;
    // Given as the detail's figures next to a row with spread, so a wrong choice of source changes
    // the tiles. It has no time or application count either, so those lines must come from the row
    // as well.
    IPOSubscription other;
    other.total = 2;

    struct Case
    {
        const char *name;
        std::optional<IPOSubscription> detail;
        // Separates a missing row from a row whose subscription is absent; both must lead to the
        // detail's figures.
        bool row;
        std::optional<IPOSubscription> rowFigures;
        QString asOf;
        bool figures;
        QStringList tiles;
        QString applications;
    };
    const QStringList dashes{u"QIB — 0"_s, u"sNII — 0"_s, u"bNII — 0"_s, u"NII — 0"_s, u"Retail — 0"_s, u"Total — 0"_s};
    const QStringList spreadTiles{u"QIB 150× 1"_s,    u"sNII 20.0× 0.133"_s,    u"bNII 40.0× 0.267"_s,
                                  u"NII 30.0× 0.2"_s, u"Retail 10.0× 0.0667"_s, u"Total 60.0× 0.4"_s};
    const Case cases[] = {
        {"no figures anywhere", none, true, none, {}, false, {}, {}},
        {"only a time: the time, then the placeholder", timeOnly, false, none, u"as of 15 Jun"_s, false, {}, {}},
        {"only employees: six dashes", employeeOnly, false, none, {}, true, dashes, {}},
        {"the detail's figures without a row", spread, false, none, u"as of 15 Jun, 5 pm"_s, true, spreadTiles,
         u"Applications: 4,12,345"_s},
        {"the row's figures win", other, true, spread, u"as of 15 Jun, 5 pm"_s, true, spreadTiles,
         u"Applications: 4,12,345"_s},
        {"a row without figures falls back to the detail", spread, true, none, u"as of 15 Jun, 5 pm"_s, true,
         spreadTiles, u"Applications: 4,12,345"_s},
        {"empty texts give no line", emptyTexts, false, none, {}, true, spreadTiles, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IPODetail detail = ipoDetail(7, u"Acme"_s);
        detail.subscription = c.detail;
        std::optional<IPOSummary> row;
        if (c.row) {
            row = ipo(7, u"Acme"_s);
            row->subscription = c.rowFigures;
        }
        const IPOSubscriptionCard card = page(detail, row).subscription;
        EXPECT_EQ(card.asOfText, c.asOf);
        EXPECT_EQ(card.hasFigures, c.figures);
        QStringList tiles;
        for (const IPOSubTile &tile : card.tiles)
            tiles << tile.title + u' ' + tile.valueText + u' ' + QString::number(tile.fraction, 'g', 3);
        EXPECT_EQ(tiles, c.tiles);
        EXPECT_EQ(card.applicationsText, c.applications);
    }

    IPODetail detail = ipoDetail(7, u"Acme"_s);
    detail.subscription = spread;
    const QList<IPOSubTile> tiles = page(detail).subscription.tiles;
    // The loop below would pass on an empty list, so the count is settled first.
    ASSERT_EQ(tiles.size(), 6);
    for (const IPOSubTile &tile : tiles) {
        // Total is the one tile that stands out, and its emphasis, value colour and bar colour
        // must change together.
        const bool total = tile.title == u"Total";
        EXPECT_EQ(tile.emphasize, total) << tile.title.toStdString();
        EXPECT_EQ(tile.valueColor, total ? u"accent"_s : u"textPrimary"_s);
        EXPECT_EQ(tile.barColor, total ? u"accent"_s : u"progressFill"_s);
    }
}

TEST(IPODetailPage, Financials)
{
    IPOFinancials financials;
    financials.unit = u"₹ Crore"_s;
    financials.basis = u"Restated consolidated"_s;
    // The flag on the last period leaves its header text as it is.
    financials.periods = {{u"FY24"_s, false}, {u"FY25"_s, false}, {u"Sep 25"_s, true}};
    // The rows cover the number format and the choice of key rows. Values get two decimals and
    // Indian grouping, so 1234567.891 becomes 12,34,567.89, and an absent value becomes a dash.
    // Two labels differ from "Revenue" only by case or by extra words, which is enough to make
    // them ordinary rows.
    financials.rows = {
        {u"Revenue"_s, {100.5, 1234567.891, 80}},
        {u"Profit"_s, {-12.3, 0, std::nullopt}},
        {u"revenue"_s, {1, 2, 3}},
        {u"Revenue from operations"_s, {4}},
        {u"Net Worth"_s, {std::nullopt, -0.5, 1, 2}},
    };
    // Growth of zero is written "+0%" and takes the colour of a gain. This differs from the
    // premium, where zero is textSecondary.
    financials.growth = {{u"Revenue"_s, 12}, {u"PAT"_s, -4}, {u"EBITDA"_s, 0}};
    financials.growthBasis = u"FY25 over FY24"_s;
    financials.note = u"Figures restated."_s;
    IPODetail detail = ipoDetail(7, u"Acme"_s);
    detail.financials = financials;

    const IPOFinancialsCard card = page(detail).financials;
    EXPECT_EQ(card.unitText, u"₹ Crore · Restated consolidated"_s);
    EXPECT_EQ(chipTexts(card.growth),
              (QStringList{u"Revenue +12%/progressFill"_s, u"PAT -4%/danger"_s, u"EBITDA +0%/progressFill"_s}));
    EXPECT_EQ(card.growthBasis, u"FY25 over FY24"_s);
    EXPECT_EQ(card.note, u"Figures restated."_s);
    EXPECT_EQ(texts(card.table.header), u"|FY24|FY25|Sep 25"_s);
    EXPECT_EQ(bodyTexts(card.table), (QStringList{u"Revenue|100.50|12,34,567.89|80.00"_s, u"Profit|-12.30|0.00|—"_s,
                                                  u"revenue|1.00|2.00|3.00"_s, u"Revenue from operations|4.00"_s,
                                                  u"Net Worth|—|-0.50|1.00|2.00"_s}))
        << "a short row is not padded; a long one shows all its values";

    // A key row is semibold and textPrimary throughout; an ordinary row has a medium label,
    // regular values and textSecondary. On top of that, a value below zero turns danger in either
    // kind of row, and only in its own cell.
    struct Line
    {
        const char *name;
        int row;
        QString colors;
        int labelWeight;
        int valueWeight;
    };
    const Line lines[] = {
        {"a key row, a loss in danger", 0, u"textPrimary|textPrimary|textPrimary|textPrimary"_s, IPOTableCell::semibold,
         IPOTableCell::semibold},
        {"zero is no loss; absent keeps the row's colour", 1, u"textPrimary|danger|textPrimary|textPrimary"_s,
         IPOTableCell::semibold, IPOTableCell::semibold},
        {"lower case is no key row", 2, u"textSecondary|textSecondary|textSecondary|textSecondary"_s,
         IPOTableCell::medium, IPOTableCell::regular},
        {"a longer label is no key row", 3, u"textSecondary|textSecondary"_s, IPOTableCell::medium,
         IPOTableCell::regular},
        {"an absent value never in danger", 4, u"textSecondary|textSecondary|danger|textSecondary|textSecondary"_s,
         IPOTableCell::medium, IPOTableCell::regular},
    };
    for (const Line &l : lines) {
        SCOPED_TRACE(l.name);
        const IPOTableRow &row = card.table.rows[l.row];
        EXPECT_EQ(colors(row), l.colors);
        EXPECT_EQ(row.cells[0].weight, l.labelWeight);
        EXPECT_EQ(row.cells[1].weight, l.valueWeight);
        EXPECT_EQ(row.cells[1].width, 92);
    }

    // No basis, no growth (a basis alone shows nothing), nothing in the table.
    IPOFinancials bare;
    bare.unit = u"₹ Lakh"_s;
    bare.growthBasis = u"FY25 over FY24"_s;
    // Replaces the whole record, so no period, row or growth figure from the first half remains.
    detail.financials = bare;
    const IPOFinancialsCard empty = page(detail).financials;
    // Without a basis the separating dot is left out too.
    EXPECT_EQ(empty.unitText, u"₹ Lakh"_s);
    EXPECT_TRUE(empty.growth.isEmpty());
    EXPECT_EQ(empty.growthBasis, QString());
    EXPECT_EQ(texts(empty.table.header), QString()) << "only the empty first cell";
    // An empty joined text could mean no cells or one empty cell. The count settles it: the label
    // column's header is there even without periods.
    EXPECT_EQ(empty.table.header.cells.size(), 1);
    EXPECT_TRUE(empty.table.rows.isEmpty());
}

TEST(IPODetailPage, Ratios)
{
    IPODetail detail = ipoDetail(7, u"Acme"_s);
    detail.ratios = QList<IPOMetric>{{u"RoNW"_s, u"18.2%"_s, u"FY25"_s}, {u"P/E"_s, u"24.1"_s, std::nullopt}};
    // Without a date the line is empty, not a bare "as of". The date is then added and the page
    // built again for the other case.
    EXPECT_EQ(page(detail).ratios.asOfText, QString());
    detail.ratiosAsOf = u"31 Mar 2026"_s;
    const IPORatiosCard card = page(detail).ratios;
    EXPECT_EQ(card.asOfText, u"as of 31 Mar 2026"_s);
    // A ratio's period becomes the tile's hint, and a ratio without one has no brackets.
    EXPECT_EQ(tileTexts(card.tiles), (QStringList{u"RoNW=18.2% (FY25)"_s, u"P/E=24.1"_s}));
}

TEST(IPODetailPage, Peers)
{
    IPOTable table;
    // Six source columns become five, in the page's own order and with short labels. Columns are
    // found by their header, so NAV, fourth here, ends up last, and the diluted EPS is dropped in
    // favour of the basic one.
    table.headers = {u"Name"_s, u"EPS (Basic)"_s, u"EPS (Diluted)"_s, u"NAV per share"_s, u"P/E (x)"_s, u"RoNW (%)"_s};
    // The first row gives 5.1 for EPS, not the diluted 5.0. The third has an empty basic EPS and
    // shows a dash instead of falling back to its diluted 1. Short and empty rows are filled with
    // dashes, unlike in the financials table.
    table.rows = {
        {u"Acme Foods"_s, u"5.1"_s, u"5.0"_s, u"40"_s, u"33.7"_s, u"12.8"_s},
        {u"Other Foods"_s, u"2.2"_s},
        {u"Third Foods"_s, u""_s, u"1"_s, u"22"_s, u""_s, u"9"_s},
        {},
    };
    IPODetail detail = ipoDetail(7, u"Acme"_s);
    detail.peers = table;
    detail.peersNote = u"Figures for FY25"_s;
    const IPOPeersCard card = page(detail).peers;
    EXPECT_EQ(card.note, u"Figures for FY25"_s);
    EXPECT_EQ(texts(card.table.header), u"Company|EPS|P/E|RoNW %|NAV"_s);
    EXPECT_EQ(bodyTexts(card.table), (QStringList{u"Acme Foods|5.1|33.7|12.8|40"_s, u"Other Foods|2.2|—|—|—"_s,
                                                  u"Third Foods|—|—|9|22"_s, u"—|—|—|—|—"_s}));
    // The first row is the company itself, whatever it names.
    EXPECT_EQ(colors(card.table.rows[0]), u"accent|textSecondary|textSecondary|textSecondary|textSecondary"_s);
    EXPECT_EQ(colors(card.table.rows[1]), u"textPrimary|textSecondary|textSecondary|textSecondary|textSecondary"_s);
    EXPECT_FALSE(card.table.rows[0].cells[0].wraps) << "company names stay on one line";

    // A column that the source lacks is left out altogether, not shown full of dashes, and a
    // header the page doesn't use, such as Revenue, is ignored. That leaves the company column
    // alone.
    detail.peers = IPOTable{{u"Company"_s, u"Revenue"_s}, {}};
    detail.peersNote.reset();
    const IPOPeersCard bare = page(detail).peers;
    EXPECT_EQ(texts(bare.table.header), u"Company"_s);
    EXPECT_TRUE(bare.table.rows.isEmpty());
    EXPECT_EQ(bare.note, QString());
}

// This table has no header, and its first column holds sentences rather than names, so that text
// may wrap where the peers' company names may not.
TEST(IPODetailPage, Proceeds)
{
    IPODetail detail = ipoDetail(7, u"Acme"_s);
    detail.proceeds =
        QList<IPOProceed>{{u"Repayment of borrowings"_s, u"45.00"_s}, {u"General corporate purposes"_s, std::nullopt}};
    const IPOCardTable table = page(detail).proceeds;
    EXPECT_FALSE(table.hasHeader);
    EXPECT_TRUE(table.baseline);
    EXPECT_EQ(bodyTexts(table), (QStringList{u"Repayment of borrowings|45.00"_s, u"General corporate purposes|—"_s}));
    EXPECT_EQ(colors(table.rows[0]), u"textPrimary|textPrimary"_s);
    // A missing amount is a dash in a fainter colour than a real amount; the purpose beside it
    // keeps its usual colour.
    EXPECT_EQ(colors(table.rows[1]), u"textPrimary|textTertiary"_s);
    EXPECT_TRUE(table.rows[0].cells[0].wraps);
}

// The two lines treat empty input differently: an empty registrar name still gives "Registrar: ",
// while an empty list of managers gives no line. The label is singular for one manager and plural
// for more, and the names are joined without sorting.
TEST(IPODetailPage, AllotmentCard)
{
    const std::nullopt_t none = std::nullopt;
    struct Case
    {
        const char *name;
        std::optional<QString> registrar;
        std::optional<QList<QString>> managers;
        QString registrarText, managersText;
    };
    const Case cases[] = {
        {"nothing", none, none, {}, {}},
        {"an empty registrar name still gives the line", u""_s, QList<QString>{}, u"Registrar: "_s, {}},
        {"one lead manager", u"KFin Technologies"_s, QList<QString>{u"A"_s}, u"Registrar: KFin Technologies"_s,
         u"Lead manager: A"_s},
        {"two lead managers, in stored order", none, QList<QString>{u"B"_s, u"A"_s}, {}, u"Lead managers: B, A"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IPODetail detail = ipoDetail(7, u"Acme"_s);
        detail.registrarName = c.registrar;
        detail.leadManagers = c.managers;
        const IPOAllotmentCard card = page(detail).allotment;
        EXPECT_EQ(card.registrarText, c.registrarText);
        EXPECT_EQ(card.leadManagersText, c.managersText);
        // None of these cases sets an address, so neither the status link nor the chips may
        // appear, whatever names are given.
        EXPECT_FALSE(card.hasStatusLink);
        EXPECT_TRUE(card.links.isEmpty());
    }
}

TEST(IPODetailPage, OnlyWebAddressesBecomeLinks)
{
    struct Case
    {
        const char *address;
        bool shown;
    };
    const Case cases[] = {
        {"https://ipo.example/allotment?id=7", true},
        {"http://ipo.example/doc.pdf", true},
        {"HTTPS://IPO.EXAMPLE/", true},
        {"file:///etc/passwd", false},
        {"smb://server/share", false},
        {"javascript:alert(1)", false},
        {"orvane://open", false},
        {"https:///no-host", false},
        {"mailto:x@example.com", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        const std::optional<WebURL> url = WebURL::from(QString::fromUtf8(c.address));
        // Shows that storing an address filters nothing by scheme, so the choice is the page's to
        // make. If this step refused an address, the rest of the case would prove nothing about
        // the page.
        ASSERT_TRUE(url) << "a well-formed address of any scheme can be stored";
        IPODetail detail = ipoDetail(7, u"Acme"_s);
        detail.allotmentURL = url;
        // The same address is used for the allotment link and for a chip, so both paths must apply
        // the same rule. The second link is an ordinary one in each case: dropping its neighbour
        // must not remove it.
        detail.links = QList<IPOLink>{{u"RHP"_s, *url}, {u"Website"_s, *WebURL::from(u"https://acme.example"_s)}};
        const IPODetailPage p = page(detail);
        EXPECT_EQ(p.allotment.hasStatusLink, c.shown);
        // The card's flag and the page's stored URL must agree, or the card would offer a status
        // link with nothing to open.
        EXPECT_EQ(p.allotmentURL.has_value(), c.shown);
        QStringList chips;
        for (const IPOLinkChip &chip : p.allotment.links)
            chips << chip.title + u'=' + chip.address;
        QStringList expected;
        // A link that passes keeps its address as written; the upper-case one is not turned to
        // lower case.
        if (c.shown)
            expected << u"RHP="_s + QString::fromUtf8(c.address);
        expected << u"Website=https://acme.example"_s;
        EXPECT_EQ(chips, expected);
        // A dropped link has to be missing from both lists; left in one of them, it would shift
        // the chips that follow against their URLs.
        EXPECT_EQ(p.linkURLs.size(), chips.size());
    }
}

// Cards hand out colours as names, so a misspelt one would still compile. The test gathers the
// names in use, compares them with the exact expected set and then looks each one up in the theme.
TEST(IPODetailPage, EveryColourNameIsAThemeColour)
{
    // Every colour the cards and rows name, over the recorded pages and a
    // page that uses every sign and status.
    QSet<QString> names;
    const auto table = [&](const IPOCardTable &t) {
        // The header is put in front of the rows so that its cell colours are collected too. An
        // empty fill means the row has no tint and is skipped.
        for (const IPOTableRow &row : QList<IPOTableRow>{t.header} + t.rows) {
            if (!row.fill.isEmpty())
                names << row.fill;
            for (const IPOTableCell &cell : row.cells)
                names << cell.color;
        }
    };
    const auto collect = [&](const IPODetailPage &p) {
        names << p.header.statusColor << p.issue.gmpColor;
        for (const IPOChip &chip : p.header.chips + p.financials.growth)
            names << chip.color;
        for (const IPOTimelineStep &step : p.timeline.steps)
            names << step.dateColor;
        for (const IPOSubTile &tile : p.subscription.tiles)
            names << tile.valueColor << tile.barColor;
        table(p.history);
        table(p.lots.table);
        table(p.financials.table);
        table(p.peers.table);
        table(p.proceeds);
    };
    const Date today = at(2026, 12, 1, 11);
    for (const char *file : {"detail_3136_mainboard.json", "detail_2978_sme.json"}) {
        const IPODetail detail = IPOParser::parseDetail(fixture(file), {}, std::nullopt, today);
        // Two replies, five statuses and three premium values make 30 pages, so status and sign
        // colours are tried in each combination.
        for (IPOLifecycle status : {IPOLifecycle::open, IPOLifecycle::upcoming, IPOLifecycle::closed,
                                    IPOLifecycle::listed, IPOLifecycle::unknown}) {
            IPOSummary row = ipo(detail.id, detail.name, detail.board, status);
            for (double value : {-2.0, 0.0, 3.0}) {
                row.gmpValue = value;
                collect(page(detail, row, today));
                // The page uses the row's premium only when the detail has no premium text, so a
                // sign set on the row might not reach it. Asking for both keys directly makes sure
                // that each sign and status is covered whatever the replies contain.
                names << IPOTexts::signColorKey(value) << IPOTexts::statusColorKey(status);
            }
        }
    }
    // A cell may have no colour name of its own; an empty name is not something the theme could
    // look up.
    names.remove(QString());
    // The match is exact in both directions: a new colour name fails here even if the theme knows
    // it, and so does one that is no longer used.
    EXPECT_EQ(names, (QSet<QString>{u"accent"_s, u"danger"_s, u"progressFill"_s, u"textPrimary"_s, u"textSecondary"_s,
                                    u"textTertiary"_s, u"todayRing"_s}));
    // as_const keeps the loop from detaching the shared set, which a range-for over a non-const Qt
    // container may do.
    for (const QString &name : std::as_const(names))
        EXPECT_TRUE(AppTheme::named(name).has_value()) << name.toStdString();
}
