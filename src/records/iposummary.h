/*
 * Holds one row of the IPO list as plain data, with the board, status and subscription types it is
 * built from. Each enum has a table giving two texts per value, and each struct lists its members
 * by name in fields(), so generic code can walk them. The search keys are stored, not computed on
 * reading, so they must be derived again after the name or symbol changes.
 */
#pragma once

#include "foundation/date.h"
#include "foundation/record.h"

#include <QString>

#include <optional>

// The board an IPO lists on.
enum class IPOBoard { mainboard, sme };

template <>
struct EnumTraits<IPOBoard>
{
    static constexpr const char *typeName = "IPOBoard";
    // Each entry gives the enumerator, a UTF-16 text and a narrow text, which may differ: sme has
    // "SME" in the first and "sme" in the second.
    static constexpr std::array cases{
        EnumCase<IPOBoard>{IPOBoard::mainboard, u"Mainboard", "mainboard"},
        EnumCase<IPOBoard>{IPOBoard::sme, u"SME", "sme"},
    };
};

// The size is fixed at 2, so a board added to the enum must be added here by hand; forgetting it
// still compiles.
inline constexpr std::array<IPOBoard, 2> allIPOBoards{IPOBoard::mainboard, IPOBoard::sme};

// The status of an IPO on a given day.
enum class IPOLifecycle { open, upcoming, closed, listed, unknown };

template <>
struct EnumTraits<IPOLifecycle>
{
    static constexpr const char *typeName = "IPOLifecycle";
    // unknown has a dash as its UTF-16 text but the word "unknown" as its narrow one, so the two
    // texts can't stand in for each other.
    static constexpr std::array cases{
        EnumCase<IPOLifecycle>{IPOLifecycle::open, u"Open", "open"},
        EnumCase<IPOLifecycle>{IPOLifecycle::upcoming, u"Upcoming", "upcoming"},
        EnumCase<IPOLifecycle>{IPOLifecycle::closed, u"Closed", "closed"},
        EnumCase<IPOLifecycle>{IPOLifecycle::listed, u"Listed", "listed"},
        EnumCase<IPOLifecycle>{IPOLifecycle::unknown, u"\u2014", "unknown"},
    };
};

// How many times each investor category subscribed; plain multiples.
struct IPOSubscription
{
    // An empty optional is distinct from 0.0, so a missing figure isn't read as no subscription.
    std::optional<double> qib;
    std::optional<double> sNII;
    std::optional<double> bNII;
    std::optional<double> nii;
    std::optional<double> retail;
    std::optional<double> employee;
    std::optional<double> total;
    std::optional<QString> applications;
    std::optional<QString> asOf;

    static constexpr const char *typeName = "IPOSubscription";
    // Pairs each member with its name through a member pointer; a member left out here would still
    // exist but stay invisible to code that walks the tuple.
    static constexpr auto fields()
    {
        using R = IPOSubscription;
        return std::make_tuple(Record::field("qib", &R::qib), Record::field("sNII", &R::sNII),
                               Record::field("bNII", &R::bNII), Record::field("nii", &R::nii),
                               Record::field("retail", &R::retail), Record::field("employee", &R::employee),
                               Record::field("total", &R::total), Record::field("applications", &R::applications),
                               Record::field("asOf", &R::asOf));
    }
};

// One row of the IPO list.
struct IPOSummary
{
    qint64 id = 0;
    QString name;
    QString slug;
    IPOBoard board = IPOBoard::mainboard;
    std::optional<Date> openDate;
    std::optional<Date> closeDate;
    std::optional<Date> listingDate;
    QString priceText;
    std::optional<double> issueSizeCr;
    QString listingAt;
    // When this is empty, deriveSearchKeys() leaves symbolLower empty too.
    std::optional<QString> nseSymbol;
    IPOLifecycle status = IPOLifecycle::unknown;
    // Filled in by the merge of the side feeds.
    std::optional<QString> gmpText;
    std::optional<double> gmpValue;
    std::optional<QString> gmpPercentText;
    std::optional<QString> gmpUpdatedOn;
    std::optional<QString> estimatedListingText;
    std::optional<qint64> investorGainId;
    std::optional<IPOSubscription> subscription;
    // Search keys, derived when a row is made (see deriveSearchKeys).
    QString nameLower;
    QString symbolLower;

    // Sets nameLower and symbolLower from name and nseSymbol.
    void deriveSearchKeys();

    // A copy with another status, and the search keys derived again.
    IPOSummary with(IPOLifecycle newStatus) const;

    static constexpr const char *typeName = "IPOSummary";
    // The derived keys are listed beside their sources, so code that walks these fields sees stale
    // keys if deriveSearchKeys() hasn't run since a change.
    static constexpr auto fields()
    {
        using R = IPOSummary;
        return std::make_tuple(
            Record::field("id", &R::id), Record::field("name", &R::name), Record::field("slug", &R::slug),
            Record::field("board", &R::board), Record::field("openDate", &R::openDate),
            Record::field("closeDate", &R::closeDate), Record::field("listingDate", &R::listingDate),
            Record::field("priceText", &R::priceText), Record::field("issueSizeCr", &R::issueSizeCr),
            Record::field("listingAt", &R::listingAt), Record::field("nseSymbol", &R::nseSymbol),
            Record::field("status", &R::status), Record::field("gmpText", &R::gmpText),
            Record::field("gmpValue", &R::gmpValue), Record::field("gmpPercentText", &R::gmpPercentText),
            Record::field("gmpUpdatedOn", &R::gmpUpdatedOn),
            Record::field("estimatedListingText", &R::estimatedListingText),
            Record::field("investorGainId", &R::investorGainId), Record::field("subscription", &R::subscription),
            Record::field("nameLower", &R::nameLower), Record::field("symbolLower", &R::symbolLower));
    }
};
