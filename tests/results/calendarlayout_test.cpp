/*
 * Checks the calculations behind a month calendar of company results: which meetings are shown and
 * with which market cap, the 42 cells of a month, where to jump from an empty month, the counts of
 * a quarter, and how searching and sorting rank companies. Events made by one helper feed the
 * tested functions, and small helpers turn the returned events into symbols or caps that compare
 * easily. Later tests look at EventList, which shows picked rows of a store of events, at reuse of
 * the memory of those picks, and at the keys that stand in for text comparison.
 */
#include "results/calendarlayout.h"

#include "foundation/calendar.h"
#include "foundation/unicodetext.h"
#include "support/qtprinters.h"
#include "support/testdata.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

using namespace Qt::Literals::StringLiterals;

using namespace CalendarLayout;

namespace {

using TestData::at;
using TestData::day;

// One calendar serves for building events and for calling the tested functions, so both agree on
// where a day begins.
const Calendar &ist()
{
    return Calendar::india();
}

// Builds an event whose id is the symbol, a bar and the day, as in MOV|2026-05-14; the same symbol
// on the same day therefore gets the same id. An empty name becomes the symbol plus Ltd, which
// matters to searches, as they look at names too.
CompanyResult event(const QString &symbol, Date date, qint64 periodKey = 202603,
                    std::optional<double> cap = std::nullopt, const QString &name = QString())
{
    const QString company = name.isEmpty() ? symbol + u" Ltd"_s : name;
    const Calendar::Day parts = ist().day(date);
    const QString key = QString::asprintf("%04d-%02d-%02d", parts.year, parts.month, parts.day);
    // Filled by position, so the values must follow the order of CompanyResult's fields. The
    // lower-cased copies have to agree with symbol and company, since the ranking test reads them
    // directly.
    return CompanyResult{symbol + u'|' + key,
                         symbol,
                         company,
                         date,
                         u"Financial Results"_s,
                         QString(),
                         cap,
                         periodKey,
                         std::nullopt,
                         UnicodeText::lowercased(symbol),
                         UnicodeText::lowercased(company)};
}

QStringList symbols(const QList<CompanyResult> &events)
{
    QStringList out;
    for (const auto &e : events)
        out.append(e.symbol);
    return out;
}

QStringList symbols(const EventList &events)
{
    return symbols(events.toList());
}

// Writes "-" for an absent cap, which keeps it apart from a cap of 0. QString::number gives at
// most six significant digits by default, so 5.0e12 becomes 5e+12.
QString caps(const QList<CompanyResult> &events)
{
    QStringList out;
    for (const auto &e : events)
        out.append(e.marketCap ? QString::number(*e.marketCap) : u"-"_s);
    return out.join(u' ');
}

// Goes through toList(), so the text holds the caps as shown, not those of the stored events.
QString caps(const EventList &events)
{
    return caps(events.toList());
}

} // namespace

TEST(CalendarLayoutVisible, HidesMovedMeetingsAttachesCapsAndOrdersByDayThenSymbol)
{
    // The events are out of date order and ABC has two meetings. Sorting by day and then by symbol
    // gives ABC on the 11th, OLD on the 12th, then ABC and ZED on the 14th.
    const QList<CompanyResult> raw{
        event(u"ZED"_s, day(2026, 5, 14)), event(u"ABC"_s, day(2026, 5, 14)),
        event(u"MOV"_s, day(2026, 5, 14)), event(u"OLD"_s, day(2026, 5, 12), 202603, 77.0),
        event(u"ABC"_s, day(2026, 5, 11)),
    };
    // MOV is hidden because its id is in this set. GONE matches no event and must change nothing.
    const QSet<QString> moved{u"MOV|2026-05-14"_s, u"GONE|2026-05-01"_s};
    const QHash<QString, double> capMap{{u"ABC"_s, 5.0e12}, {u"ZED"_s, 1.0}};

    const auto visible = visibleResults(raw, moved, capMap);
    EXPECT_EQ(symbols(visible), (QStringList{u"ABC"_s, u"OLD"_s, u"ABC"_s, u"ZED"_s}));
    // A symbol without a cap keeps the value its event carries.
    EXPECT_EQ(caps(visible), u"5e+12 77 5e+12 1"_s);
    // The raw list is left alone.
    EXPECT_FALSE(raw[1].marketCap.has_value());

    // Three days are left, 11, 12 and 14 May. The index has entries just for days with events, so
    // asking for 13 May, which lies between them, has to give an empty list.
    const auto index = dayIndex(visible, ist());
    EXPECT_EQ(index.size(), 3);
    EXPECT_EQ(symbols(eventsOn(visible, index, day(2026, 5, 14))), (QStringList{u"ABC"_s, u"ZED"_s}));
    EXPECT_EQ(symbols(eventsOn(visible, index, day(2026, 5, 11))), QStringList{u"ABC"_s});
    EXPECT_TRUE(eventsOn(visible, index, day(2026, 5, 13)).isEmpty());
    EXPECT_EQ(countOn(index, day(2026, 5, 14)), 2);
}

TEST(CalendarLayoutCells, AlwaysSixWeeksFromTheSundayOnOrBeforeThe1st)
{
    struct Row
    {
        const char *name;
        Date shown;
        Date firstCell;
        Date lastCell;
        int daysInMonth;
    };
    const Row rows[] = {
        // 1 February 2026 is a Sunday, and February 2026 has 28 days: four
        // weeks of February, then two of March.
        {"february starting on sunday", at(2026, 2, 17, 15), day(2026, 2, 1), day(2026, 3, 14), 28},
        // 1 August 2026 is a Saturday: the grid starts six days earlier.
        {"month starting on saturday", day(2026, 8, 31), day(2026, 7, 26), day(2026, 9, 5), 31},
        {"leap february", day(2028, 2, 1), day(2028, 1, 30), day(2028, 3, 11), 29},
        // Late in the evening India time is already the next day in UTC terms.
        {"instant near midnight", at(2026, 4, 30, 23, 59), day(2026, 3, 29), day(2026, 5, 9), 30},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // There are no events, and today lies in 2020, outside all of these grids, so the checks
        // are about dates and month flags alone.
        const auto cells = monthCells(row.shown, {}, day(2020, 1, 1), ist());
        // An ASSERT, because the loop below reads 42 cells by index and would run past the end of
        // a shorter list.
        ASSERT_EQ(cells.size(), 42);
        EXPECT_EQ(cells.first().date, row.firstCell);
        EXPECT_EQ(cells.last().date, row.lastCell);
        // Weekday 1 is Sunday in this calendar: the first row's first cell, 1 February 2026, is
        // one.
        EXPECT_EQ(ist().weekday(cells.first().date), 1);
        int inMonth = 0;
        for (int i = 0; i < 42; ++i) {
            // Cell i is the start of the day i days after the first cell, so no day is skipped or
            // doubled at the month's edges. For August 2026 cell 5 is 31 July and cell 6 is 1
            // August.
            EXPECT_EQ(cells[i].date, ist().startOfDay(ist().addingDays(row.firstCell, i)));
            EXPECT_EQ(cells[i].dayNumber, ist().day(cells[i].date).day);
            // The flag adds 1 or 0, so the sum is the length of the shown month. For the leap
            // February, 2 cells of January, 29 of February and 11 of March make 42.
            inMonth += cells[i].inCurrentMonth;
        }
        EXPECT_EQ(inMonth, row.daysInMonth);
    }
}

TEST(CalendarLayoutCells, CountsTodayAndNeighbouringMonthsCarryTheirOwnCounts)
{
    const QList<CompanyResult> events{
        event(u"AAA"_s, day(2026, 7, 31)), // shown in August's first row
        event(u"BBB"_s, day(2026, 8, 10)),
        event(u"CCC"_s, day(2026, 8, 10)),
        event(u"DDD"_s, day(2026, 9, 2)),
    };
    const auto index = dayIndex(events, ist());
    // Today is passed as 22:30 and not as the start of a day, so it has to be matched to its cell
    // by calendar day.
    const auto cells = monthCells(day(2026, 8, 1), index, at(2026, 8, 10, 22, 30), ist());
    ASSERT_EQ(cells.size(), 42);
    for (const CalendarCell &cell : cells) {
        const Calendar::Day d = ist().day(cell.date);
        const bool isToday = d == Calendar::Day{2026, 8, 10};
        EXPECT_EQ(cell.isToday, isToday) << d.month << "/" << d.day;
        // The grid runs from 26 July to 5 September, so 31 July and 2 September are in it and keep
        // their single events although they lie outside August.
        qint64 expected = 0;
        if (d == Calendar::Day{2026, 7, 31} || d == Calendar::Day{2026, 9, 2})
            expected = 1;
        if (isToday)
            expected = 2;
        EXPECT_EQ(cell.count, expected) << d.month << "/" << d.day;
        EXPECT_EQ(cell.inCurrentMonth, d.month == 8);
    }
}

TEST(CalendarLayoutJump, MovesOnlyWhenTheShownMonthHasNoEvent)
{
    // Late morning, while the event of this day is dated at the day's start. Today has to be
    // compared by day, or the meeting on 10 May would count as past.
    const Date now = at(2026, 5, 10, 11);
    const QList<CompanyResult> aprilAndJune{event(u"APR"_s, day(2026, 4, 20)), event(u"JUN"_s, day(2026, 6, 3)),
                                            event(u"JUL"_s, day(2026, 7, 1))};
    const QList<CompanyResult> pastOnly{event(u"JAN"_s, day(2026, 1, 20)), event(u"MAR"_s, day(2026, 3, 9))};
    const QList<CompanyResult> todayToo{event(u"APR"_s, day(2026, 4, 20)), event(u"TDY"_s, day(2026, 5, 10))};
    const QList<CompanyResult> aprilFirst{event(u"APR"_s, day(2026, 4, 1)), event(u"TDY"_s, day(2026, 5, 10))};
    const QList<CompanyResult> juneFirst{event(u"MAR"_s, day(2026, 3, 31)), event(u"JUN"_s, day(2026, 6, 1))};

    struct Row
    {
        const char *name;
        const QList<CompanyResult> *events;
        Date shown;
        std::optional<Date> target;
    };
    const QList<CompanyResult> none;
    // An event inside the shown month gives nullopt. Otherwise the target is the first event from
    // today on, or the last past one if none follows: from an empty May, events in April, June and
    // July lead to 3 June, while events in January and March lead back to 9 March. A month
    // includes its first instant and excludes that of the next, so 1 April keeps April shown but 1
    // June does not keep May.
    const Row rows[] = {
        {"shown month has a long-past event: stays", &aprilAndJune, day(2026, 4, 2), std::nullopt},
        {"empty shown month: first event from today on", &aprilAndJune, day(2026, 5, 31), day(2026, 6, 3)},
        {"only past events: the last one", &pastOnly, day(2026, 5, 1), day(2026, 3, 9)},
        {"an event today counts as upcoming", &todayToo, day(2026, 8, 1), day(2026, 5, 10)},
        {"no events: stays", &none, day(2026, 5, 1), std::nullopt},
        {"an event at the first instant of the shown month: stays", &aprilFirst, day(2026, 4, 1), std::nullopt},
        {"an event on the 1st of the next month: moves", &juneFirst, day(2026, 5, 10), day(2026, 6, 1)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(monthJumpTarget(*row.events, row.shown, now, ist()), row.target);
    }
}

TEST(CalendarLayoutQuarter, CountsSymbolsOnceWithOtherPeriodKeysAndTheMainboardFilter)
{
    const Date now = at(2026, 5, 10, 9);
    // One meeting that reports two quarters: its own key is March 2026 and the other December
    // 2025, so it has to be counted for both.
    auto both = event(u"BOTH"_s, day(2026, 5, 4), 202603);
    both.otherPeriodKeys = QList<qint64>{202512};
    const QList<CompanyResult> events{
        both,
        event(u"TDY"_s, day(2026, 5, 10), 202603),   // today: declared
        event(u"TDY"_s, day(2026, 5, 20), 202603),   // same symbol again: counted once
        event(u"LATER"_s, day(2026, 5, 11), 202603), // scheduled, not declared yet
        event(u"SME"_s, day(2026, 5, 1), 202603),    // not on the mainboard list
        event(u"DEC"_s, day(2026, 2, 1), 202512),
    };

    struct Row
    {
        const char *name;
        qint64 key;
        QSet<QString> mainboard;
        // Symbols with a meeting for the quarter today or earlier.
        qint64 declared;
        // The size of the mainboard list, which includes IDLE although it has no event, or the
        // estimate when the list is empty.
        qint64 total;
        // Symbols with a meeting for the quarter on whatever day; the declared ones are among
        // them.
        qint64 scheduled;
    };
    const QSet<QString> board{u"BOTH"_s, u"TDY"_s, u"LATER"_s, u"DEC"_s, u"IDLE"_s};
    // For March 2026 with the list, BOTH, TDY and LATER are scheduled and SME is left out; LATER
    // meets on 11 May, after today, so 2 are declared. Without a list SME joins in, which gives 3
    // declared and 4 scheduled. For December 2025, DEC and the other key of BOTH make 2.
    const Row rows[] = {
        {"march quarter with a mainboard list", 202603, board, 2, 5, 3},
        {"march quarter without a list counts every symbol", 202603, {}, 3, estimatedMainboardCount, 4},
        {"other period keys count for the december quarter", 202512, board, 2, 5, 2},
        {"a quarter nobody reports", 202606, board, 0, 5, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto stats = quarterStats(events, row.key, row.mainboard, now, ist());
        EXPECT_EQ(stats.progress.declared, row.declared);
        EXPECT_EQ(stats.progress.totalMainboard, row.total);
        EXPECT_EQ(stats.scheduled, row.scheduled);
    }
}

TEST(CalendarLayoutSearch, RanksExactThenPrefixThenLaterDateThenCapThenSymbol)
{
    // Caps and input order pull against the ranking. XABC has the largest cap of the hits but
    // matches only inside its symbol, so it stays behind ZZZ, which has no cap but whose name
    // begins with abc. QQQ stands before PPP here and has to come out after it. The query's outer
    // white space and its capitals make no difference.
    const QList<CompanyResult> results{
        event(u"XABC"_s, day(2026, 5, 1), 202603, 9e15, u"Giant Corp"_s),
        event(u"ABCD"_s, day(2026, 5, 2), 202603, 1.0, u"Small Corp"_s),
        event(u"ABC"_s, day(2026, 5, 3), 202603, 2.0, u"Plain Corp"_s),
        event(u"QQQ"_s, day(2026, 5, 4), 202603, std::nullopt, u"The abc Works"_s),
        event(u"PPP"_s, day(2026, 5, 5), 202603, std::nullopt, u"Other abc Works"_s),
        event(u"MIDABC"_s, day(2026, 5, 6), 202603, 5e12, u"Mid Corp"_s),
        event(u"ZZZ"_s, day(2026, 5, 7), 202603, std::nullopt, u"abcline"_s),
        event(u"NONE"_s, day(2026, 5, 8), 202603, 1e15, u"Unrelated"_s),
    };
    // Exact symbol; then prefixes (by cap, absent last); then the rest by cap,
    // absent caps last and ordered by symbol.
    EXPECT_EQ(symbols(searchMatches(results, u"  ABC \n"_s)),
              (QStringList{u"ABC"_s, u"ABCD"_s, u"ZZZ"_s, u"XABC"_s, u"MIDABC"_s, u"PPP"_s, u"QQQ"_s}));
}

TEST(CalendarLayoutSearch, TwoMeetingsOfOneCompanyLaterFirstAndBlankTextFindsNothing)
{
    const QList<CompanyResult> results{
        event(u"INFY"_s, day(2026, 4, 16), 202603, 6e12),
        event(u"INFOX"_s, day(2026, 4, 20), 202603, 7e12),
        event(u"INFY"_s, day(2026, 7, 16), 202606, 6e12),
    };
    const auto hits = searchMatches(results, u"inf"_s);
    ASSERT_EQ(hits.size(), 3);
    // INFOX leads through its cap of 7e12 although INFY has a later meeting in July: dates are
    // compared only between meetings of one symbol.
    EXPECT_EQ(hits[0].id, u"INFOX|2026-04-20"_s);
    EXPECT_EQ(hits[1].id, u"INFY|2026-07-16"_s);
    EXPECT_EQ(hits[2].id, u"INFY|2026-04-16"_s);

    // Trimmed, this query is empty, and an empty text is contained in every text, so without a
    // case of its own it would match all events.
    EXPECT_TRUE(searchMatches(results, u" \t \n"_s).isEmpty());
    EXPECT_FALSE(hasSearchText(u" \t \n"_s));
    EXPECT_TRUE(hasSearchText(u" x "_s));
}

TEST(CalendarLayoutSort, AbsentCapsGoLastInBothDirectionsAndTiesGoByName)
{
    // The name "bravo" is in lower case and by code unit would come after "Echo". FIVEB still
    // precedes FIVE where their caps tie at 5, so names are compared without regard to case.
    const QList<CompanyResult> day14{
        event(u"NOCAP"_s, day(2026, 5, 14), 202603, std::nullopt, u"Alpha"_s),
        event(u"FIVE"_s, day(2026, 5, 14), 202603, 5.0, u"Echo"_s),
        event(u"NINE"_s, day(2026, 5, 14), 202603, 9.0, u"Delta"_s),
        event(u"FIVEB"_s, day(2026, 5, 14), 202603, 5.0, u"bravo"_s),
    };
    struct Row
    {
        MarketCapSort sort;
        QStringList order;
    };
    // The ascending order is not the descending one reversed: NOCAP stays at the end of both, and
    // the tied pair keeps its name order in both.
    const Row rows[] = {
        {MarketCapSort::descending, {u"NINE"_s, u"FIVEB"_s, u"FIVE"_s, u"NOCAP"_s}},
        {MarketCapSort::ascending, {u"FIVEB"_s, u"FIVE"_s, u"NINE"_s, u"NOCAP"_s}},
        {MarketCapSort::name, {u"NOCAP"_s, u"FIVEB"_s, u"NINE"_s, u"FIVE"_s}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(rawValue(row.sort).toStdString());
        EXPECT_EQ(symbols(sortCompanies(day14, row.sort)), row.order);
    }
    // The input is not changed.
    EXPECT_EQ(day14[0].symbol, u"NOCAP"_s);
}

TEST(CalendarLayoutText, ComparesByScalarValue)
{
    // U+1F600 (a surrogate pair) sorts after U+FF21 by scalar value, though
    // its first UTF-16 unit is smaller.
    EXPECT_GT(compareScalars(u"\U0001F600"_s, u"\uFF21"_s), 0);
    // The first difference decides, and a text that is the beginning of another sorts before it.
    EXPECT_LT(compareScalars(u"ABC"_s, u"ABD"_s), 0);
    EXPECT_LT(compareScalars(u"AB"_s, u"ABC"_s), 0);
    EXPECT_EQ(compareScalars(u"M&M"_s, u"M&M"_s), 0);
}

// Lists pick rows of the events they were made from and shown caps; equal
// lists show equal events, whichever store they pick from.
TEST(CalendarLayoutEventList, EqualWhenTheShownEventsAreEqual)
{
    const QList<CompanyResult> store{event(u"AAA"_s, day(2026, 5, 1)), event(u"BBB"_s, day(2026, 5, 2), 202603, 5.0)};
    QList<CompanyResult> copy;
    for (const CompanyResult &e : store) // the same events in texts of their own
        copy.append(*Json::decode<CompanyResult>(*Json::encode(e)));
    using Pick = EventList::Pick;
    struct Row
    {
        const char *name;
        EventList a;
        EventList b;
        bool equal;
    };
    const EventList whole(store);
    // A Pick holds a row of the store, whether a cap is shown, and that cap. False means that no
    // cap is shown even if the event has one: BBB carries 5.0, yet picking it with false differs
    // from picking it with 5.0. A list made from a store alone shows the events' own caps, so BBB
    // taken out of the copy equals BBB picked with 5.0.
    const Row rows[] = {
        {"a copy", whole, whole, true},
        {"the same events of another store", whole, EventList(copy), true},
        {"a cap shown instead of the event's own", EventList(store, {Pick{0, false, 0}, Pick{1, true, 5.0}}),
         EventList(store, {Pick{0, false, 0}, Pick{1, false, 0}}), false},
        {"another cap", EventList(store, {Pick{1, true, 5.0}}), EventList(store, {Pick{1, true, 6.0}}), false},
        {"the shown cap equal to the event's own", EventList(store, {Pick{1, true, 5.0}}), EventList(copy).mid(1, 1),
         true},
        {"another order", EventList(store, {Pick{0, false, 0}, Pick{1, true, 5.0}}),
         EventList(store, {Pick{1, true, 5.0}, Pick{0, false, 0}}), false},
        {"one event fewer", whole, whole.mid(0, 1), false},
        {"both empty, of different stores", EventList(store, {}), EventList(copy, {}), true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Equality is asked in both directions and then compared with the events written out in
        // full, so a shortcut in the list comparison cannot give an answer of its own.
        EXPECT_EQ(row.a == row.b, row.equal);
        EXPECT_EQ(row.b == row.a, row.equal);
        EXPECT_EQ(sameEvents(row.a.toList(), row.b.toList()), row.equal);
    }
    // The shown event carries the shown cap; the stored one keeps its own.
    const EventList capped(store, {Pick{0, true, 7.0}});
    EXPECT_EQ(capped.at(0).marketCap, 7.0);
    EXPECT_FALSE(capped.event(0).marketCap);
}

// A rebuild writes its picks into the room of a list it no longer needs;
// a list still held elsewhere (by a list model, a caller) keeps its events.
TEST(CalendarLayoutEventList, RoomIsUsedAgainOnlyWhenNothingHoldsIt)
{
    const QList<CompanyResult> first{event(u"AAA"_s, day(2026, 5, 1)), event(u"BBB"_s, day(2026, 5, 2)),
                                     event(u"CCC"_s, day(2026, 5, 3))};
    const QList<CompanyResult> second{event(u"XXX"_s, day(2026, 6, 1)), event(u"YYY"_s, day(2026, 6, 2))};
    const QList<CompanyResult> longer{event(u"L1"_s, day(2026, 7, 1)), event(u"L2"_s, day(2026, 7, 2)),
                                      event(u"L3"_s, day(2026, 7, 3)), event(u"L4"_s, day(2026, 7, 4)),
                                      event(u"L5"_s, day(2026, 7, 5))};
    const QHash<QString, double> capMap{{u"BBB"_s, 2.0}, {u"YYY"_s, 9.0}};
    struct Row
    {
        const char *name;
        const QList<CompanyResult> *next;
        bool heldElsewhere;
    };
    const Row rows[] = {
        {"fewer events, room free", &second, false},
        {"fewer events, room held", &second, true},
        {"more events than the room, free", &longer, false},
        {"more events than the room, held", &longer, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The order of these steps matters: the list is built, perhaps copied, the address of its
        // picks is noted, and last the picks are taken for the rebuild. A copy made after that
        // would no longer hold the room at the moment it is taken.
        EventList shown = visibleResults(first, {}, capMap);
        // The copy is a second holder of the room; an empty list here leaves shown as the only
        // one.
        const EventList held = row.heldElsewhere ? shown : EventList();
        // constData() does not detach, so this is the address of the buffer in use and not of a
        // fresh copy.
        const auto *room = shown.picks().constData();
        const EventList rebuilt = visibleResults(*row.next, {}, capMap, shown.takePicks());
        EXPECT_EQ(symbols(rebuilt), symbols(*row.next));
        if (row.next == &second) {
            // XXX has no entry in capMap and YYY has 9, so nothing of the old picks, such as the 2
            // of BBB, may remain in a reused room.
            EXPECT_EQ(caps(rebuilt), u"- 9"_s);
        }
        if (row.heldElsewhere) {
            EXPECT_EQ(symbols(held), (QStringList{u"AAA"_s, u"BBB"_s, u"CCC"_s}));
            EXPECT_EQ(caps(held), u"- 2 -"_s);
            // held is still alive, so its memory cannot have been handed out again; a different
            // address means that the rebuild wrote somewhere else.
            EXPECT_NE(rebuilt.picks().constData(), room);
        } else if (row.next->size() <= first.size()) {
            // Two events fit into the room of three. For five events nothing is asked about the
            // address, since growing a buffer may move it.
            EXPECT_EQ(rebuilt.picks().constData(), room);
        }

        // The search writes its hits the same way.
        const EventList hits = searchMatches(rebuilt, u"y"_s);
        const EventList heldHits = row.heldElsewhere ? hits : EventList();
        // again is a copy of hits, so hits still holds the picks when again gives its own away.
        // The search that finds nothing must not empty hits, which the last check of the loop
        // confirms.
        EventList again = hits;
        const EventList none = searchMatches(rebuilt, u"zzz"_s, again.takePicks());
        EXPECT_TRUE(none.isEmpty());
        if (row.heldElsewhere) {
            EXPECT_EQ(heldHits.size(), hits.size());
        }
        // Of the second list only YYY contains a y. The longer list has symbols L1 to L5 and names
        // such as L1 Ltd, so it has no hit.
        EXPECT_EQ(symbols(hits), row.next == &second ? QStringList{u"YYY"_s} : QStringList{});
    }
}

// The hits are ranked by keys made once per hit; on many made-up events
// (symbols that share their first twelve units, caps that tie, a company
// on several days) the order is the one the ranking rules give.
TEST(CalendarLayoutSearch, RankingByKeysAgreesWithTheRules)
{
    // The seed is fixed, so a failing order can be produced again.
    std::mt19937 random(20261220);
    // A digit from 0 to 3 is added to each head, so ABCDEFGHIJKL0 and ABCDEFGHIJKL1 first differ
    // in their thirteenth unit. The heads that begin with U+1F600 and U+FF21 sort one way by
    // scalar value and the other way by UTF-16 unit.
    const QString heads[] = {u"AB"_s,          u"ABCDEFGH"_s, u"ABCDEFGHI"_s,    u"ABCDEFGHJ"_s, u"ABCDEFGHIJKL"_s,
                             u"ABCDEFGHIJK"_s, u"ABD"_s,      u"\U0001F600AB"_s, u"\uFF21AB"_s,  u"XAB"_s};
    // 0.0 and -0.0 compare equal, and so do an absent cap and -1.0, because the rules below read
    // an absent cap as -1. Between different symbols such ties are settled by the symbol.
    const std::optional<double> capsOf[] = {std::nullopt, 0.0, -0.0, 5.0, 5.0, 7e12, -1.0};
    // One cap per symbol. The rules compare dates within a symbol but caps between symbols; if A
    // had caps of 1 and 3 and B had 2, A's two events could each be placed before the other, and
    // std::stable_sort needs a consistent order.
    QHash<QString, std::optional<double>> capOfSymbol;
    QList<CompanyResult> events;
    for (int i = 0; i < 400; ++i) {
        const QString symbol = heads[random() % std::size(heads)] + QString::number(random() % 4);
        if (!capOfSymbol.contains(symbol))
            capOfSymbol.insert(symbol, capsOf[random() % std::size(capsOf)]);
        const QString name = (random() % 3 ? u"Some "_s : u"ab "_s) + symbol;
        // Days stop at 28, so the date exists whichever month is drawn.
        events.append(event(symbol, day(2026, 1 + int(random() % 12), 1 + int(random() % 28)), 202603,
                            capOfSymbol.value(symbol), name));
    }
    // "ab" is found in all 400 events. Only "abd0" can equal a symbol, because each symbol ends in
    // a digit. No symbol or name begins with "b", so its hits share the last tier and are ranked
    // by date, cap and symbol alone.
    for (const QString &query : {u"ab"_s, u"abcdefgh"_s, u"abd0"_s, u"b"_s}) {
        SCOPED_TRACE(query.toStdString());
        QList<CompanyResult> expected;
        for (const CompanyResult &e : events)
            if (e.symbolLower.contains(query) || e.nameLower.contains(query))
                expected.append(e);
        // 0 is the exact symbol, 1 a symbol or name that begins with the query, 2 a match further
        // inside. A name equal to the query would still be tier 1, as only the symbol can be
        // exact.
        const auto tier = [&query](const CompanyResult &e) {
            return e.symbolLower == query                                               ? 0
                   : (e.symbolLower.startsWith(query) || e.nameLower.startsWith(query)) ? 1
                                                                                        : 2;
        };
        std::stable_sort(expected.begin(), expected.end(), [&](const CompanyResult &a, const CompanyResult &b) {
            if (tier(a) != tier(b))
                return tier(a) < tier(b);
            if (a.symbol == b.symbol)
                return a.resultDate > b.resultDate;
            const double x = a.marketCap.value_or(-1.0);
            const double y = b.marketCap.value_or(-1.0);
            if (x != y)
                return x > y;
            return compareScalars(a.symbol, b.symbol) < 0;
        });
        const EventList hits = searchMatches(EventList(events), query);
        QStringList got;
        for (qsizetype i = 0; i < hits.size(); ++i)
            got.append(hits.event(i).id);
        QStringList want;
        for (const CompanyResult &e : expected)
            want.append(e.id);
        // An id is symbol and day, so two events of one symbol on one day share it, and either
        // order of such a pair is accepted.
        EXPECT_EQ(got, want);
    }
}

TEST(CalendarLayoutText, ScalarKeysOrderAsTheTextsDo)
{
    // Many texts lie around lengths of 8 and 12 units, and a surrogate pair straddles each: after
    // ABCDEFG it fills units 8 and 9. A trailing U+0000 belongs to the text, since _s keeps the
    // literal's length, so "A" with and without it need different keys; padding short texts with
    // zeros alone would make the two equal.
    const QString texts[] = {u""_s,
                             u"A"_s,
                             u"A\u0000"_s,
                             u"AB"_s,
                             u"ABCDEFGH"_s,
                             u"ABCDEFGH\u0000"_s,
                             u"ABCDEFGHA"_s,
                             u"ABCDEFGHB"_s,
                             u"ABCDEFGHAB"_s,
                             u"ABCDEFGI"_s,
                             u"\uE000"_s,
                             u"\U0001F600"_s,
                             u"\uFFFF"_s,
                             u"\uFF21"_s,
                             u"a"_s,
                             u"ABCDEFG\U0001F600"_s,
                             u"ABCDEFGHIJKL"_s,
                             u"ABCDEFGHIJKL\u0000"_s,
                             u"ABCDEFGHIJKLA"_s,
                             u"ABCDEFGHIJKLB"_s,
                             u"ABCDEFGHIJKLAB"_s,
                             u"ABCDEFGHIJK\U0001F600"_s};
    // All 22 * 22 = 484 ordered pairs are tried, so each comparison is made in both directions and
    // each text also meets itself.
    for (const QString &a : texts) {
        for (const QString &b : texts) {
            const int expected = compareScalars(a, b);
            const int got = compare(ScalarKey::of(a), ScalarKey::of(b));
            // Only the sign and zero are compared, so the two functions may return numbers of
            // different size. Keys may be equal only where the whole texts are, even when these
            // differ first in their last unit.
            EXPECT_EQ(got < 0, expected < 0) << a.toStdString() << " / " << b.toStdString();
            EXPECT_EQ(got == 0, expected == 0) << a.toStdString() << " / " << b.toStdString();
        }
    }
}
