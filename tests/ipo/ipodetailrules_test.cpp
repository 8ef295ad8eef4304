// The rules of the detail page, as tables: where the timeline stands, the
// subscription bars, the peer columns, the number texts and the ratio grid.

#include "ipo/page/ipodetailrules.h"

#include "support/printers.h"
#include "support/testdata.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

using TestData::day;

// Today in the tables below: 15 June 2026.
const Date today = day(2026, 6, 15);

// The offset is added to the day of the month, so -6 gives 9 June and 6 gives 21 June; offsets
// from -14 to 15 stay inside the month. An absent offset stays absent, which marks a missing date.
std::optional<Date> daysFromToday(std::optional<int> offset)
{
    if (!offset)
        return std::nullopt;
    return day(2026, 6, 15 + *offset);
}

} // namespace

// The latest stage reached wins, from 0 up to 4 (listed). Opening, allotment and listing count
// from their own day, closing only from the day after: a close at offset 0 gives 1, at -1 it gives
// 2. An allotment day alone moves nothing.
TEST(IPODetailRules, TimelineReached)
{
    // Days as offsets from today (negative: past); nullopt: no such day.
    struct Dates
    {
        std::optional<int> open, close, allotment, listing;
    };
    struct Case
    {
        const char *name;
        Dates detail;
        std::optional<Dates> row; // the list row's dates (no allotment day there)
        // Looked at only when the case has a row; none then becomes unknown.
        std::optional<IPOLifecycle> status;
        int reached;
    };
    const std::nullopt_t none = std::nullopt;
    // In the second column none means no list row at all, while Dates{} is a row that exists but
    // has no dates, so that its status can decide.
    const Case cases[] = {
        {"nothing at all", {}, none, none, 0},
        {"opens tomorrow", {1, 3, 4, 6}, none, none, 0},
        {"opens today", {0, 2, 3, 5}, none, none, 1},
        {"closes today: not closed yet", {-2, 0, none, none}, none, none, 1},
        {"closed yesterday, no open day", {none, -1, none, none}, none, none, 2},
        {"allotment today, listing tomorrow", {-5, -2, 0, 1}, none, none, 3},
        {"listing today", {-6, -3, -1, 0}, none, none, 4},
        {"a later stage wins over an open day ahead", {2, none, -1, 3}, none, none, 3},
        {"listing past but close ahead: listing wins", {none, 2, none, -1}, none, none, 4},
        {"dates from the list row", {}, Dates{-3, -1, none, 2}, IPOLifecycle::closed, 2},
        {"the detail's dates first", {1, none, none, none}, Dates{-3, -1, none, none}, IPOLifecycle::closed, 2},
        {"status open, no dates", {none, none, none, none}, Dates{}, IPOLifecycle::open, 1},
        {"status upcoming, no dates", {}, Dates{}, IPOLifecycle::upcoming, 0},
        {"status closed, allotment day ignored", {none, none, -1, none}, Dates{}, IPOLifecycle::closed, 2},
        {"status listed, no dates", {}, Dates{}, IPOLifecycle::listed, 4},
        {"status unknown, no dates", {}, Dates{}, IPOLifecycle::unknown, 0},
        {"no row and only an allotment day", {none, none, -3, none}, none, none, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IPODetail detail;
        detail.openDate = daysFromToday(c.detail.open);
        detail.closeDate = daysFromToday(c.detail.close);
        detail.allotmentDate = daysFromToday(c.detail.allotment);
        detail.listingDate = daysFromToday(c.detail.listing);
        std::optional<IPOSummary> row;
        if (c.row) {
            row = IPOSummary{};
            row->openDate = daysFromToday(c.row->open);
            row->closeDate = daysFromToday(c.row->close);
            row->listingDate = daysFromToday(c.row->listing);
            row->status = c.status.value_or(IPOLifecycle::unknown);
        }
        EXPECT_EQ(IPODetailRules::timelineReached(detail, row, today), c.reached);
    }
}

TEST(IPODetailRules, TimelineFill)
{
    // The steps are uneven: stages 1 and 2 add a sixth each, 3 and 4 a third each. Stages outside
    // 0 to 4 are held at the ends, so -1 gives 0 and 7 gives 1.
    const std::pair<int, double> cases[] = {{-1, 0}, {0, 0}, {1, 1.0 / 6}, {2, 1.0 / 3}, {3, 2.0 / 3}, {4, 1}, {7, 1}};
    for (const auto &[reached, fill] : cases)
        EXPECT_DOUBLE_EQ(IPODetailRules::timelineFill(reached), fill) << reached;
}

// A bar is its value divided by the largest multiple in the set, kept between 0 and 1. The divisor
// is at least 0.01, so 0.005 gives 0.5; with no multiple above 0 it is 1, so 0.25 stays 0.25 and 3
// is cut to 1.
TEST(IPODetailRules, SubFraction)
{
    using Set = QList<std::optional<double>>;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::nullopt_t none = std::nullopt;
    // The last entry is the total. The scale comes from the largest entry, so the total's bar is
    // 60 / 150 = 0.4.
    const Set spread{150, 20, 40, 30, 10, 60};
    struct Case
    {
        const char *name;
        std::optional<double> value;
        Set among;
        double fraction;
    };
    const Case cases[] = {
        {"the largest fills its bar (not Total)", 150, spread, 1},
        {"others in proportion", 20, spread, 20.0 / 150},
        {"total", 60, spread, 0.4},
        {"retail", 10, spread, 10.0 / 150},
        {"absent value", none, spread, 0},
        {"negative value", -5, spread, 0},
        {"not a number", nan, spread, 0},
        {"every multiple 0: denominator 1", 0, Set{0, 0, 0, 0, 0, 0}, 0},
        {"a tiny reference is raised to 0.01", 0.005, Set{none, none, none, none, 0.005, none}, 0.5},
        {"no reference at all: over 1, capped", 3, Set{none, none}, 1},
        {"no reference, a fraction of 1", 0.25, Set{}, 0.25},
        {"not-a-number and negatives set no scale", 2, Set{nan, -10, 4}, 0.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(IPODetailRules::subFraction(c.value, c.among), c.fraction);
    }
}

// The result follows a fixed order of titles, not that of the headers, and each index points back
// into the headers: in the first case NAV sits at 3, before P/E at 4, yet comes out last. A title
// takes the first header that matches, and one header may serve two titles.
TEST(IPODetailRules, PeerColumns)
{
    using Columns = QList<IPODetailRules::PeerColumn>;
    struct Case
    {
        const char *name;
        QList<QString> headers;
        Columns columns;
    };
    const Case cases[] = {
        {"the usual headers, in needle order",
         {u"Name"_s, u"EPS (Basic)"_s, u"EPS (Diluted)"_s, u"NAV per share"_s, u"P/E (x)"_s, u"RoNW (%)"_s},
         {{u"EPS"_s, 1}, {u"P/E"_s, 4}, {u"RoNW %"_s, 5}, {u"NAV"_s, 3}}},
        {"no known header", {u"Company"_s, u"Revenue"_s}, {}},
        {"p/e and p/bv each find their own", {u"Company"_s, u"P/E"_s, u"P/BV"_s}, {{u"P/E"_s, 1}, {u"P/BV"_s, 2}}},
        {"one header chosen twice", {u"Company"_s, u"NAV & P/BV"_s}, {{u"NAV"_s, 1}, {u"P/BV"_s, 1}}},
        {"case ignored", {u"Company"_s, u"EPS (BASIC)"_s}, {{u"EPS"_s, 1}}},
        {"the exact sequence needed", {u"Company"_s, u"Basic EPS"_s}, {}},
        {"the first header that matches", {u"P/E 2024"_s, u"P/E 2025"_s}, {{u"P/E"_s, 0}}},
        {"no headers", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IPODetailRules::peerColumns(IPOTable{c.headers, {}}), c.columns);
    }
}

TEST(IPODetailRules, FormatAmountHalfToEven)
{
    // 0.125 and 0.375 are exact in binary, so they are true ties. Grouping has to follow rounding,
    // as 999.999 becomes 1,000.00 and gains a comma, and -0.0 must lose its sign.
    const std::pair<double, QString> cases[] = {
        {0, u"0.00"_s},
        {-0.0, u"0.00"_s},
        {123456.5, u"1,23,456.50"_s},
        {0.125, u"0.12"_s}, // a half goes to the even neighbour
        {0.375, u"0.38"_s},
        {2.5, u"2.50"_s},
        {1234567.891, u"12,34,567.89"_s},
        {-4321.005, u"-4,321.00"_s},
        {-4321.015, u"-4,321.02"_s},
        {999.999, u"1,000.00"_s},
        {100000, u"1,00,000.00"_s},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(IPODetailRules::formatAmount(value), text) << value;
}

TEST(IPODetailRules, FormatInt)
{
    // The last three digits form one group and the digits before them go in pairs, as in
    // 1,23,45,678; the sign stays outside the grouping.
    const std::pair<qint64, QString> cases[] = {
        {0, u"0"_s},
        {999, u"999"_s},
        {1500, u"1,500"_s},
        {100000, u"1,00,000"_s},
        {150000, u"1,50,000"_s},
        {12345678, u"1,23,45,678"_s},
        {-7200, u"-7,200"_s},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(IPODetailRules::formatInt(value), text) << value;
}

TEST(IPODetailRules, RatioColumns)
{
    // The steps fit floor((width + 10) / 160) with a minimum of 1: 309 gives 319 / 160, so 1, and
    // 310 gives 320 / 160, so 2. NaN has to be caught apart, since converting it to an int is
    // undefined.
    const std::pair<double, int> cases[] = {
        {0, 1},   {149, 1}, {150, 1}, {309, 1}, {310, 2},
        {469, 2}, {470, 3}, {629, 3}, {630, 4}, {std::numeric_limits<double>::quiet_NaN(), 1},
    };
    for (const auto &[width, columns] : cases)
        EXPECT_EQ(IPODetailRules::ratioColumns(width), columns) << width;
}

namespace IPODetailRules {
// GoogleTest finds this printer through the namespace of its argument, so it has to sit in
// IPODetailRules. A column in a failure message then reads like NAV@3.
void PrintTo(const PeerColumn &column, std::ostream *out)
{
    *out << column.title.toStdString() << '@' << column.index;
}
} // namespace IPODetailRules
