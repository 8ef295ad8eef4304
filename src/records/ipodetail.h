/*
 * Holds the data of one IPO's detail page as plain records: IPODetail at the top, with smaller
 * records for its lists and tables. Each record names itself in typeName and lists its members in
 * fields() as pairs of a name and a member pointer, so generic code can walk it without knowing
 * the type. A new member must therefore be added to fields() too, or such code will not see it.
 * Nothing is checked or derived here beyond the id() helpers, so whoever fills a record must keep
 * related members in step.
 */
#pragma once

#include "foundation/date.h"
#include "foundation/record.h"
#include "foundation/weburl.h"
#include "records/iposummary.h"

#include <QList>
#include <QString>

#include <optional>

// One application size of an investor category.
struct IPOLotTier
{
    QString label;
    // Lots and shares are optional one by one, so either can be known without the other. Absent is
    // not the same as 0.
    std::optional<qint64> lots;
    std::optional<qint64> shares;
    QString amountText;

    // The label doubles as the identity, so two tiers with one label in the same list cannot be
    // told apart by id().
    QString id() const
    {
        return label;
    }

    static constexpr const char *typeName = "IPOLotTier";
    // Needs no object: the member pointers are constants, applied later to whichever record is at
    // hand. The name strings are independent of the C++ names, so renaming a member does not
    // change them.
    static constexpr auto fields()
    {
        using R = IPOLotTier;
        return std::make_tuple(Record::field("label", &R::label), Record::field("lots", &R::lots),
                               Record::field("shares", &R::shares), Record::field("amountText", &R::amountText));
    }
};

// The grey-market premium on one day of the premium history.
struct IPOGMPDay
{
    // A text, not a Date, so comparing two of these compares characters and not days.
    QString date;
    // A premium of 0 is a figure, while nullopt means there is none. Nothing ties this number to
    // gmpText, so set both together.
    std::optional<double> gmp;
    QString gmpText;
    std::optional<QString> subscriptionText;
    std::optional<QString> estimatedListingText;
    std::optional<QString> estProfitText;
    std::optional<QString> lastUpdated;
    // False unless set. The record does not make sure that just one day of a history carries the
    // mark.
    bool isLatest = false;
    std::optional<QString> badge;
    // Kept apart from date and not worked out from it here, so it may be absent while date is
    // filled.
    std::optional<QString> isoDay;

    QString id() const
    {
        return date;
    }

    static constexpr const char *typeName = "IPOGMPDay";
    static constexpr auto fields()
    {
        using R = IPOGMPDay;
        return std::make_tuple(Record::field("date", &R::date), Record::field("gmp", &R::gmp),
                               Record::field("gmpText", &R::gmpText),
                               Record::field("subscriptionText", &R::subscriptionText),
                               Record::field("estimatedListingText", &R::estimatedListingText),
                               Record::field("estProfitText", &R::estProfitText),
                               Record::field("lastUpdated", &R::lastUpdated), Record::field("isLatest", &R::isLatest),
                               Record::field("badge", &R::badge), Record::field("isoDay", &R::isoDay));
    }
};

// One column of the financial table.
struct IPOFinancialPeriod
{
    QString label;
    // False unless the code that fills the record sets it.
    bool isInterim = false;

    static constexpr const char *typeName = "IPOFinancialPeriod";
    static constexpr auto fields()
    {
        return std::make_tuple(Record::field("label", &IPOFinancialPeriod::label),
                               Record::field("isInterim", &IPOFinancialPeriod::isInterim));
    }
};

// One row of the financial table: one entry per column, absent where the
// source gave no readable figure.
struct IPOFinancialRow
{
    QString label;
    // The position links a figure to its column: values[i] belongs to periods[i] of the enclosing
    // IPOFinancials. A gap must stay as nullopt and not be dropped; with three periods and no
    // second figure the list is {10, nullopt, 30}, otherwise 30 would move under the second
    // heading.
    QList<std::optional<double>> values;

    QString id() const
    {
        return label;
    }

    static constexpr const char *typeName = "IPOFinancialRow";
    static constexpr auto fields()
    {
        return std::make_tuple(Record::field("label", &IPOFinancialRow::label),
                               Record::field("values", &IPOFinancialRow::values));
    }
};

// One growth figure, in whole per cent.
struct IPOGrowth
{
    QString label;
    // Holds 25 for 25 per cent, not 0.25. The type is signed, so a fall can be stored as −5, and
    // fractions must be rounded before they get here.
    qint64 percent = 0;

    QString id() const
    {
        return label;
    }

    static constexpr const char *typeName = "IPOGrowth";
    static constexpr auto fields()
    {
        return std::make_tuple(Record::field("label", &IPOGrowth::label),
                               Record::field("percent", &IPOGrowth::percent));
    }
};

// The company's financial table.
struct IPOFinancials
{
    std::optional<QString> basis;
    // Held once for the table, since the doubles in rows carry no unit of their own.
    QString unit;
    // Reordering or removing a period means doing the same to the values of every row.
    QList<IPOFinancialPeriod> periods;
    QList<IPOFinancialRow> rows;
    std::optional<QString> note;
    // An empty list stands for no growth figures, whereas the optional texts around it use
    // nullopt.
    QList<IPOGrowth> growth;
    std::optional<QString> growthBasis;

    static constexpr const char *typeName = "IPOFinancials";
    static constexpr auto fields()
    {
        using R = IPOFinancials;
        return std::make_tuple(Record::field("basis", &R::basis), Record::field("unit", &R::unit),
                               Record::field("periods", &R::periods), Record::field("rows", &R::rows),
                               Record::field("note", &R::note), Record::field("growth", &R::growth),
                               Record::field("growthBasis", &R::growthBasis));
    }
};

// One key ratio.
struct IPOMetric
{
    QString label;
    // A text for display. Sorting by it would put "10" before "9".
    QString value;
    std::optional<QString> hint;

    QString id() const
    {
        return label;
    }

    static constexpr const char *typeName = "IPOMetric";
    static constexpr auto fields()
    {
        return std::make_tuple(Record::field("label", &IPOMetric::label), Record::field("value", &IPOMetric::value),
                               Record::field("hint", &IPOMetric::hint));
    }
};

// A table of texts; rows may hold fewer or more cells than there are headings.
struct IPOTable
{
    QList<QString> headers;
    // Check a row's length before indexing it by heading: with three headings and a row of two
    // cells, row[2] is out of range.
    QList<QList<QString>> rows;

    static constexpr const char *typeName = "IPOTable";
    static constexpr auto fields()
    {
        return std::make_tuple(Record::field("headers", &IPOTable::headers), Record::field("rows", &IPOTable::rows));
    }
};

// One use of the money raised.
struct IPOProceed
{
    // Also serves as the identity, so editing the text changes what id() returns.
    QString text;
    // A text, unlike the numeric figures of the financial table, so it must be parsed before any
    // sum.
    std::optional<QString> amountCr;

    QString id() const
    {
        return text;
    }

    static constexpr const char *typeName = "IPOProceed";
    static constexpr auto fields()
    {
        return std::make_tuple(Record::field("text", &IPOProceed::text),
                               Record::field("amountCr", &IPOProceed::amountCr));
    }
};

// One titled link.
struct IPOLink
{
    QString title;
    // Not optional: an entry without an address should be left out of the list, not added with a
    // blank one.
    WebURL url;

    // Links with the same title share an id even when their addresses differ.
    QString id() const
    {
        return title;
    }

    static constexpr const char *typeName = "IPOLink";
    static constexpr auto fields()
    {
        return std::make_tuple(Record::field("title", &IPOLink::title), Record::field("url", &IPOLink::url));
    }
};

// Everything the detail page shows about one IPO.
struct IPODetail
{
    // A stored number that is part of fields(), unlike the small records, whose id() is taken from
    // a text member.
    qint64 id = 0;
    QString name;
    QString slug;
    // A record whose board is never set counts as mainboard.
    IPOBoard board = IPOBoard::mainboard;
    std::optional<QString> nseSymbol;
    // The date texts are plain strings, so an unknown date has to be expressed within the text or
    // left empty.
    QString openDateText;
    QString closeDateText;
    QString listingDateText;
    QString allotmentDateText;
    QString refundDateText;
    // Date forms of the texts above, for comparing and sorting. Each can be absent while its text
    // is filled, so test it before use. The refund date has a text only.
    std::optional<Date> openDate;
    std::optional<Date> closeDate;
    std::optional<Date> allotmentDate;
    std::optional<Date> listingDate;
    QString priceBandText;
    QString faceValueText;
    QString issueSizeText;
    std::optional<QString> freshIssueText;
    std::optional<QString> offerForSaleText;
    std::optional<QString> offerType;
    QString marketCapText;
    QString listingAt;
    // Absent when not known, not 0; check it before multiplying or dividing by it.
    std::optional<qint64> lotSize;
    std::optional<qint64> minApplicationShares;
    // No tiers is an empty list here. The optional lists further down can also tell "not given"
    // (nullopt) from "given but empty".
    QList<IPOLotTier> lotTiers;
    QString companyBrief;
    std::optional<WebURL> allotmentURL;
    std::optional<QString> registrarName;
    std::optional<QList<QString>> leadManagers;
    std::optional<IPOSubscription> subscription;
    // The current premium, with each part optional by itself. These are not taken from the
    // isLatest entry of gmpHistory, so an update has to set both places.
    std::optional<QString> gmpText;
    std::optional<double> gmpValue;
    std::optional<QString> gmpPercentText;
    std::optional<QString> gmpUpdatedOn;
    std::optional<QString> estimatedListingText;
    QString gmpNote;
    QList<IPOGMPDay> gmpHistory;
    // Without a value there is no table at all; test it before reaching for periods or rows.
    std::optional<IPOFinancials> financials;
    std::optional<QList<IPOMetric>> ratios;
    std::optional<QString> ratiosAsOf;
    std::optional<IPOTable> peers;
    std::optional<QString> peersNote;
    std::optional<QList<IPOProceed>> proceeds;
    std::optional<QList<IPOLink>> links;

    static constexpr const char *typeName = "IPODetail";
    // Covers the members in the order they are declared. The compiler does not notice one that is
    // left out, so extend this list along with the struct.
    static constexpr auto fields()
    {
        using R = IPODetail;
        return std::make_tuple(
            Record::field("id", &R::id), Record::field("name", &R::name), Record::field("slug", &R::slug),
            Record::field("board", &R::board), Record::field("nseSymbol", &R::nseSymbol),
            Record::field("openDateText", &R::openDateText), Record::field("closeDateText", &R::closeDateText),
            Record::field("listingDateText", &R::listingDateText),
            Record::field("allotmentDateText", &R::allotmentDateText),
            Record::field("refundDateText", &R::refundDateText), Record::field("openDate", &R::openDate),
            Record::field("closeDate", &R::closeDate), Record::field("allotmentDate", &R::allotmentDate),
            Record::field("listingDate", &R::listingDate), Record::field("priceBandText", &R::priceBandText),
            Record::field("faceValueText", &R::faceValueText), Record::field("issueSizeText", &R::issueSizeText),
            Record::field("freshIssueText", &R::freshIssueText),
            Record::field("offerForSaleText", &R::offerForSaleText), Record::field("offerType", &R::offerType),
            Record::field("marketCapText", &R::marketCapText), Record::field("listingAt", &R::listingAt),
            Record::field("lotSize", &R::lotSize), Record::field("minApplicationShares", &R::minApplicationShares),
            Record::field("lotTiers", &R::lotTiers), Record::field("companyBrief", &R::companyBrief),
            Record::field("allotmentURL", &R::allotmentURL), Record::field("registrarName", &R::registrarName),
            Record::field("leadManagers", &R::leadManagers), Record::field("subscription", &R::subscription),
            Record::field("gmpText", &R::gmpText), Record::field("gmpValue", &R::gmpValue),
            Record::field("gmpPercentText", &R::gmpPercentText), Record::field("gmpUpdatedOn", &R::gmpUpdatedOn),
            Record::field("estimatedListingText", &R::estimatedListingText), Record::field("gmpNote", &R::gmpNote),
            Record::field("gmpHistory", &R::gmpHistory), Record::field("financials", &R::financials),
            Record::field("ratios", &R::ratios), Record::field("ratiosAsOf", &R::ratiosAsOf),
            Record::field("peers", &R::peers), Record::field("peersNote", &R::peersNote),
            Record::field("proceeds", &R::proceeds), Record::field("links", &R::links));
    }
};
