/*
 * Checks how a fresh fetch of result events is joined to the events already held, through two
 * tables of cases. The first gives joinWindow the held events, how far back they reach and the day
 * of the last fetch, then compares the merged ids in order and the day the merged list reaches
 * back to. The second puts an older fetch ahead of the held events with prependOlder. Both draw on
 * the same constant events, placed on and just before the two boundary days, so a boundary that
 * shifts by one day fails a row.
 */
#include "results/eventmerge.h"

#include "foundation/dateformat.h"
#include "support/qtprinters.h"
#include "support/testdata.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::Literals::StringLiterals;
using TestData::day;

namespace {

QString dayKey(Date date)
{
    // The constants below call this during static initialisation; a local static is built at the
    // first call, so the format is ready by then.
    static const DateFormat format(u"yyyy-MM-dd");
    return format.format(date);
}

CompanyResult event(const QString &symbol, Date date)
{
    CompanyResult result;
    result.id = symbol + u'|' + dayKey(date);
    result.symbol = symbol;
    result.name = symbol + u" Limited"_s;
    result.resultDate = date;
    return result;
}

// "SYM|yyyy-MM-dd" of each event, in order.
QStringList ids(const QList<CompanyResult> &events)
{
    QStringList out;
    for (const CompanyResult &e : events)
        out.append(e.id);
    return out;
}

// A window that starts on 30 January 2026 and keeps nothing before 5 March 2025.
const Date windowStart = day(2026, 1, 30);
const Date keepFloor = day(2025, 3, 5);

// The pairs sit on either side of a boundary: 4 and 5 March 2025 around keepFloor, 29 and 30
// January 2026 around windowStart.
const CompanyResult beforeFloor = event(u"OLD"_s, day(2025, 3, 4));
const CompanyResult onFloor = event(u"FLR"_s, day(2025, 3, 5));
const CompanyResult beforeWindow = event(u"BEF"_s, day(2026, 1, 29));
const CompanyResult onWindowStart = event(u"WIN"_s, day(2026, 1, 30));
const CompanyResult insideWindow = event(u"INS"_s, day(2026, 4, 2));
const CompanyResult fetchedA = event(u"NEWA"_s, day(2026, 2, 3));
const CompanyResult fetchedB = event(u"NEWB"_s, day(2026, 5, 20));

} // namespace

TEST(EventMerge, JoinsAFetchedWindowWithTheHeldEvents)
{
    struct Row
    {
        const char *name;
        QList<CompanyResult> held;
        // Without a value there is no known coverage, and the merged list counts as loaded from
        // the window's start.
        std::optional<Date> loadedFrom;
        // A day before the window's start makes the fetch replace everything held; the start day
        // itself, a later day or no value merges.
        std::optional<Date> lastFetchDay;
        QList<CompanyResult> fetched;
        QStringList events;
        Date loadedFromAfter;
    };
    const QList<CompanyResult> fetched{fetchedA, fetchedB};
    // Deliberately out of date order: BEF stands before FLR, so the expected BEF, FLR shows that
    // held events keep their order and are not sorted. INS and WIN fall in the window and OLD is
    // below the floor, so those three go.
    const QList<CompanyResult> everyKind{insideWindow, beforeFloor, beforeWindow, onWindowStart, onFloor};
    const Date lastWeek = day(2026, 5, 3);
    // The expected coverage of a merge is the earlier of the held coverage and the window's start,
    // but not before the floor: 1 March 2026 becomes 30 January 2026, 1 December 2025 stays, and 1
    // December 2024 becomes 5 March 2025.
    const Row rows[] = {
        {"first fetch: nothing held", {}, std::nullopt, std::nullopt, fetched, ids(fetched), windowStart},
        {"held days of the window come from the fetch; earlier ones stay in their order, from the floor on",
         everyKind,
         keepFloor,
         lastWeek,
         fetched,
         {beforeWindow.id, onFloor.id, fetchedA.id, fetchedB.id},
         keepFloor},
        {"no fetch time yet merges all the same",
         {beforeWindow},
         day(2025, 12, 1),
         std::nullopt,
         fetched,
         {beforeWindow.id, fetchedA.id, fetchedB.id},
         day(2025, 12, 1)},
        {"coverage from the window's start when none is held",
         {beforeWindow},
         std::nullopt,
         lastWeek,
         fetched,
         {beforeWindow.id, fetchedA.id, fetchedB.id},
         windowStart},
        {"coverage later than the window's start moves back to it",
         {insideWindow},
         day(2026, 3, 1),
         lastWeek,
         fetched,
         ids(fetched),
         windowStart},
        {"coverage before the floor is raised to it",
         {beforeWindow},
         day(2024, 12, 1),
         lastWeek,
         fetched,
         {beforeWindow.id, fetchedA.id, fetchedB.id},
         keepFloor},
        {"last fetch on the window's first day still merges",
         {beforeWindow},
         day(2025, 12, 1),
         windowStart,
         fetched,
         {beforeWindow.id, fetchedA.id, fetchedB.id},
         day(2025, 12, 1)},
        {"last fetch the day before the window replaces everything", everyKind, keepFloor, day(2026, 1, 29), fetched,
         ids(fetched), windowStart},
        {"an empty fetch empties the window's days",
         {beforeWindow, insideWindow},
         day(2025, 12, 1),
         lastWeek,
         {},
         {beforeWindow.id},
         day(2025, 12, 1)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const EventMerge::Merged merged =
            EventMerge::joinWindow(row.held, row.loadedFrom, row.lastFetchDay, row.fetched, windowStart, keepFloor);
        EXPECT_EQ(ids(merged.events), row.events);
        // Compared as day texts, so only the day counts and a failure prints it readably.
        EXPECT_EQ(dayKey(merged.loadedFrom), dayKey(row.loadedFromAfter));
    }
}

TEST(EventMerge, PutsOlderEventsAheadOfTheHeldOnes)
{
    // Held events before this day are dropped even when the older fetch lacks them: FLR of 5 March
    // 2025 goes, while WIN, on the day itself, stays.
    const Date previousStart = day(2026, 1, 30);
    struct Row
    {
        const char *name;
        QList<CompanyResult> older;
        QList<CompanyResult> held;
        QStringList events;
    };
    const Row rows[] = {
        {"older first, then the held in their order",
         {beforeFloor, beforeWindow},
         {insideWindow, onWindowStart},
         {beforeFloor.id, beforeWindow.id, insideWindow.id, onWindowStart.id}},
        {"held events before the previous start give way to the older fetch",
         {beforeWindow},
         {onFloor, onWindowStart},
         {beforeWindow.id, onWindowStart.id}},
        {"nothing older found", {}, {insideWindow}, {insideWindow.id}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ids(EventMerge::prependOlder(row.older, row.held, previousStart)), row.events);
    }
}
