/*
 * Turns one list report reply into IPO records and settles the lifecycle status of each. parseList
 * decodes the reply and hands its rows to listRow, which drops a row it cannot identify, fills the
 * record from the visible and the "~" columns and then asks listStatus for the status.
 * judgedByDays holds the date rules shared by fresh rows and by rejudged, and each side adds its
 * own fallback for days that settle nothing. Nothing is kept between calls except the patterns,
 * built on first use.
 */
#include "ipo/feed/ipolistparser.h"

#include "foundation/htmltext.h"
#include "foundation/numbertext.h"
#include "foundation/regex.h"
#include "foundation/unicodetext.h"
#include "ipo/feed/chrreportresponse.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Tested from the latest stage back, since an IPO past its listing day has normally closed too.
// The comparisons are strict: with a close on the 5th and a listing on the 10th, the result is
// closed from the 6th through the 10th and listed from the 11th.
std::optional<IPOLifecycle> judgedByDays(const IPOSummary &item, Date today)
{
    if (item.listingDate && *item.listingDate < today)
        return IPOLifecycle::listed;
    if (item.closeDate && *item.closeDate < today)
        return IPOLifecycle::closed;
    // Needs both days, and both count as open.
    if (item.openDate && item.closeDate && *item.openDate <= today && *item.closeDate >= today)
        return IPOLifecycle::open;
    return std::nullopt;
}

IPOLifecycle listStatus(const IPOSummary &item, const std::optional<QString> &highlight, Date today)
{
    // Days outrank the row colour: a row still painted green the day after its close is closed.
    if (const auto status = judgedByDays(item, today))
        return *status;
    // The site paints open issues green, also those whose days it lacks.
    if (highlight && UnicodeText::lowercased(*highlight).contains(u"green"))
        return IPOLifecycle::open;
    if (item.openDate && *item.openDate > today)
        return IPOLifecycle::upcoming;
    if (!item.closeDate)
        return IPOLifecycle::unknown;
    // Reached with a close day of today or later and no open day; the checks above have taken the
    // other cases.
    return IPOLifecycle::upcoming;
}

std::optional<IPOSummary> listRow(const CHRReportRow &row, IPOBoard board, Date today)
{
    using namespace IPOParser;
    const QString company = row.string(u"Company").value_or(QString());

    QString name;
    if (const auto link = HTMLText::firstMatch(linkText(), company))
        name = HTMLText::strip(link->at(1));
    // Without link text the cell's plain text is the name. Tags are stripped first so that the
    // status letters stand at the very end, where the pattern looks: "Acme CT" becomes "Acme".
    if (name.isEmpty())
        name = UnicodeText::trimmed(trailingStatusLetters().replaced(HTMLText::strip(company), u""));
    if (name.isEmpty())
        return std::nullopt;

    std::optional<qint64> id;
    if (const auto path = HTMLText::firstMatch(ipoLink(), company))
        id = NumberText::parseInteger(path->at(1));
    // The link's number wins; the id column helps when there is no link or its digits do not
    // parse.
    if (!id) {
        if (const auto text = row.string(u"~id"))
            id = NumberText::parseInteger(*text);
    }
    if (!id)
        return std::nullopt;

    const std::optional<QString> slug = row.string(u"~URLRewrite_Folder_Name");
    if (!slug || slug->isEmpty())
        return std::nullopt;

    IPOSummary item;
    item.id = *id;
    item.name = name;
    item.slug = *slug;
    item.board = board;

    // The planned day stands in whenever the first column gives no readable date, not just when it
    // is missing.
    item.openDate = isoDate(row.string(u"~Issue_Open_Date"));
    if (!item.openDate)
        item.openDate = isoDate(row.string(u"~issue_open_date_plan"));
    item.closeDate = isoDate(row.string(u"~IssueCloseDate"));
    if (!item.closeDate)
        item.closeDate = displayDate(row.string(u"Closing Date"));
    item.listingDate = isoDate(row.string(u"~ListingDate"));
    if (!item.listingDate)
        item.listingDate = displayDate(row.string(u"Listing Date"));

    item.issueSizeCr = row.number(u"Total Issue Amount (Incl.Firm reservations) (Rs.cr.)");
    if (!item.issueSizeCr)
        item.issueSizeCr = row.number(u"Issue Amount (Rs.cr.)");

    item.priceText = priceBand(row.string(u"Issue Price (Rs.)").value_or(QString()));

    const std::optional<QString> listingAt = row.string(u"Listing at");
    item.listingAt = listingAt ? *listingAt : rawValue(board);

    if (auto symbol = row.string(u"~nse_symbol"); symbol && !symbol->isEmpty())
        item.nseSymbol = std::move(*symbol);

    // Must follow the three dates, because listStatus reads them from the item.
    item.status = listStatus(item, row.string(u"~Highlight_Row"), today);
    item.deriveSearchKeys();
    return item;
}

} // namespace

namespace IPOParser {

const Regex &linkText()
{
    // The lazy group ends at the first closing tag, and the dot spans line breaks, so a link text
    // wrapped over lines is still found.
    static const Regex rx(u"<a\\b[^>]*>(.*?)</a>", Regex::CaseInsensitive | Regex::DotMatchesLineSeparators);
    return rx;
}

const Regex &ipoLink()
{
    static const Regex rx(u"/ipo/[^/]+/(\\d+)/?", Regex::CaseInsensitive);
    return rx;
}

const Regex &trailingStatusLetters()
{
    // White space is required before the letters, so a one-word name made of them stays whole.
    static const Regex rx(u"\\s+[OPCT]+$");
    return rx;
}

QList<IPOSummary> parseList(QByteArrayView bytes, IPOBoard board, Date today)
{
    const CHRReportResponse response = CHRReportResponse::decode(bytes);
    QList<IPOSummary> items;
    // A decoded reply without a table gives an empty list, not an error.
    if (!response.reportTableData)
        return items;
    items.reserve(response.reportTableData->size());
    for (const CHRReportRow &row : *response.reportTableData)
        if (auto item = listRow(row, board, today))
            items.append(std::move(*item));
    return items;
}

QList<IPOSummary> rejudged(const QList<IPOSummary> &items, Date today)
{
    QList<IPOSummary> out;
    out.reserve(items.size());
    for (const IPOSummary &item : items) {
        if (!item.openDate && !item.closeDate && !item.listingDate) {
            out.append(item);
            continue;
        }
        std::optional<IPOLifecycle> status = judgedByDays(item, today);
        // Runs when judgedByDays found nothing, so a close day still ahead means the open day is
        // missing or ahead too. An item with just a past open day fails both tests and keeps its
        // status.
        if (!status && ((item.openDate && *item.openDate > today) || (item.closeDate && *item.closeDate >= today)))
            status = IPOLifecycle::upcoming;
        if (!status || *status == item.status)
            out.append(item);
        else
            out.append(item.with(*status));
    }
    return out;
}

} // namespace IPOParser
