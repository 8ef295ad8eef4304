#include "results/calendarlayout.h"

#include "foundation/calendar.h"
#include "foundation/unicodetext.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

namespace CalendarLayout {

int compareScalars(QStringView a, QStringView b)
{
    // Moves U+E000…U+FFFF below the surrogates, so that a pair (a scalar
    // above U+FFFF) sorts after every single unit.
    const auto rank = [](char16_t u) -> char16_t {
        if (u >= 0xE000)
            return char16_t(u - 0x800);
        if (u >= 0xD800)
            return char16_t(u + 0x2000);
        return u;
    };
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t *x = a.utf16();
    const char16_t *y = b.utf16();
    const auto [at, _] = std::mismatch(x, x + n, y);
    if (at != x + n)
        return rank(*at) < rank(y[at - x]) ? -1 : 1;
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

ScalarKey ScalarKey::of(const QString &text)
{
    // Each unit in the order compareScalars gives it, in 16 bits; the units
    // after a shorter text's end are 0, below every unit of a longer one
    // unless that has U+0000 there, which the length then tells apart.
    const auto rank = [](char16_t u) -> quint64 {
        if (u >= 0xE000)
            return u - 0x800;
        if (u >= 0xD800)
            return u + 0x2000;
        return u;
    };
    ScalarKey key;
    const qsizetype n = std::min<qsizetype>(text.size(), 8);
    for (qsizetype i = 0; i < n; ++i)
        key.head[i / 4] |= rank(text.at(i).unicode()) << (48 - 16 * (i % 4));
    key.text = &text;
    return key;
}

int compare(const ScalarKey &a, const ScalarKey &b)
{
    for (int i = 0; i < 2; ++i)
        if (a.head[i] != b.head[i])
            return a.head[i] < b.head[i] ? -1 : 1;
    const qsizetype x = a.text->size();
    const qsizetype y = b.text->size();
    if (x > 8 && y > 8)
        return compareScalars(*a.text, *b.text);
    return x == y ? 0 : (x < y ? -1 : 1);
}

namespace {

bool byDayThenSymbol(const CompanyResult &a, const CompanyResult &b)
{
    if (a.resultDate != b.resultDate)
        return a.resultDate < b.resultDate;
    return compareScalars(a.symbol, b.symbol) < 0;
}

bool inMonth(const Calendar &calendar, Date instant, const Calendar::Day &month)
{
    const Calendar::Day d = calendar.day(instant);
    return d.year == month.year && d.month == month.month;
}

// The position of the first event on or after `day` in a list ordered by
// day; the size when there is none.
qsizetype firstOnOrAfter(const EventList &results, Date day)
{
    qsizetype lo = 0;
    qsizetype hi = results.size();
    while (lo < hi) {
        const qsizetype mid = lo + (hi - lo) / 2;
        if (results.event(mid).resultDate < day)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// A search hit with the keys of its ranking, computed once, so that
// sorting compares numbers: the tier, the market cap (bigger first), the
// symbol, the later meeting, and last the place in the searched list, which
// makes the order that of a stable sort. Meetings of one company have one
// cap, so "the later meeting of the same company" falls out of the order.
struct Hit
{
    qint32 tier;
    qint32 index;
    quint64 cap;
    ScalarKey symbol;
    double date;

    static Hit of(const CompanyResult &event, double cap, int tier, qint32 index)
    {
        // The bits of a double, turned so that their order as numbers is
        // the order of the values, then inverted. Zero and minus zero are
        // one value.
        const quint64 bits = std::bit_cast<quint64>(cap == 0 ? 0.0 : cap);
        const quint64 ascending = (bits >> 63) ? ~bits : bits | (quint64(1) << 63);
        return Hit{tier, index, ~ascending, ScalarKey::of(event.symbol), event.resultDate.seconds};
    }

    friend bool operator<(const Hit &a, const Hit &b)
    {
        if (a.tier != b.tier)
            return a.tier < b.tier;
        if (a.cap != b.cap)
            return a.cap < b.cap;
        if (const int symbols = compare(a.symbol, b.symbol))
            return symbols < 0;
        if (a.date != b.date)
            return a.date > b.date;
        return a.index < b.index;
    }
};

} // namespace

EventList visibleResults(const QList<CompanyResult> &raw, const QSet<QString> &movedKeys,
                         const QHash<QString, double> &caps, QList<EventList::Pick> room)
{
    QList<EventList::Pick> picks = std::move(room);
    picks.clear();
    picks.reserve(raw.size());
    const bool anyMoved = !movedKeys.isEmpty();
    const bool anyCaps = !caps.isEmpty();
    for (qsizetype row = 0; row < raw.size(); ++row) {
        const CompanyResult &event = raw.at(row);
        if (anyMoved && movedKeys.contains(event.id))
            continue;
        EventList::Pick pick{qint32(row), event.marketCap.has_value(), event.marketCap.value_or(0.0)};
        if (anyCaps) {
            const auto cap = caps.constFind(event.symbol);
            if (cap != caps.constEnd()) {
                pick.hasCap = true;
                pick.cap = *cap;
            }
        }
        picks.append(pick);
    }
    const auto before = [&raw](const EventList::Pick &a, const EventList::Pick &b) {
        return byDayThenSymbol(raw.at(a.row), raw.at(b.row));
    };
    // Loaded events usually arrive in this order already.
    if (!std::is_sorted(picks.cbegin(), picks.cend(), before))
        std::stable_sort(picks.begin(), picks.end(), before);
    return EventList(raw, std::move(picks));
}

DayIndex dayIndex(const EventList &results, const Calendar &calendar)
{
    DayIndex index;
    index.reserve(std::min(results.size(), dayIndexReserve));
    // Asks the zone once per distinct date; a day's events are contiguous.
    double lastDate = std::numeric_limits<double>::quiet_NaN();
    double key = std::numeric_limits<double>::quiet_NaN();
    DaySpan *span = nullptr;
    for (qsizetype i = 0; i < results.size(); ++i) {
        const Date date = results.event(i).resultDate;
        if (date.seconds != lastDate) {
            lastDate = date.seconds;
            const double dayKey = calendar.startOfDay(date).seconds;
            if (dayKey != key || !span) {
                key = dayKey;
                span = &index[key];
                span->first = i;
            }
        }
        ++span->count;
    }
    return index;
}

qsizetype countOn(const DayIndex &index, Date dayStart)
{
    return index.value(dayStart.seconds).count;
}

EventList eventsOn(const EventList &results, const DayIndex &index, Date dayStart)
{
    const auto it = index.constFind(dayStart.seconds);
    if (it == index.constEnd())
        return {};
    return results.mid(it->first, it->count);
}

bool sameEvents(const QList<CompanyResult> &a, const QList<CompanyResult> &b)
{
    if (a.size() != b.size())
        return false;
    if (a.constData() == b.constData())
        return true;
    // Texts that share their data are equal without reading them.
    const auto same = [](const QString &x, const QString &y) { return x.isSharedWith(y) || x == y; };
    for (qsizetype i = 0; i < a.size(); ++i) {
        const CompanyResult &x = a[i];
        const CompanyResult &y = b[i];
        const bool equal = same(x.id, y.id) && same(x.symbol, y.symbol) && same(x.name, y.name)
            && x.resultDate == y.resultDate && same(x.purpose, y.purpose) && same(x.description, y.description)
            && x.marketCap == y.marketCap && x.periodKey == y.periodKey && x.otherPeriodKeys == y.otherPeriodKeys
            && same(x.symbolLower, y.symbolLower) && same(x.nameLower, y.nameLower);
        if (!equal)
            return false;
    }
    return true;
}

std::optional<Date> monthJumpTarget(const EventList &results, Date displayedMonth, Date now,
                                    const Calendar &calendar)
{
    if (results.isEmpty())
        return std::nullopt;
    const Calendar::Day month = calendar.day(displayedMonth);
    const auto first = calendar.date(month.year, month.month, 1);
    const auto next = calendar.date(month.year, month.month + 1, 1);
    bool shown = false;
    if (first && next) {
        const qsizetype from = firstOnOrAfter(results, *first);
        shown = from < results.size() && results.event(from).resultDate < *next;
    } else {
        for (qsizetype i = 0; i < results.size() && !shown; ++i)
            shown = inMonth(calendar, results.event(i).resultDate, month);
    }
    if (shown)
        return std::nullopt;

    const qsizetype upcoming = firstOnOrAfter(results, calendar.startOfDay(now));
    return results.event(upcoming < results.size() ? upcoming : results.size() - 1).resultDate;
}

QList<CalendarCell> monthCells(Date displayedMonth, const DayIndex &index, Date now, const Calendar &calendar)
{
    const Calendar::Day month = calendar.day(displayedMonth);
    const auto monthStart = calendar.date(month.year, month.month, 1);
    if (!monthStart)
        return {};
    // Weeks start on Sunday (weekday 1).
    const int offset = (calendar.weekday(*monthStart) - 1 + 7) % 7;
    const Date gridStart = calendar.addingDays(*monthStart, -offset);
    const Date today = calendar.startOfDay(now);

    QList<CalendarCell> cells;
    cells.reserve(42);
    for (int i = 0; i < 42; ++i) {
        const Date day = calendar.startOfDay(calendar.addingDays(gridStart, i));
        const Calendar::Day parts = calendar.day(day);
        cells.append(CalendarCell{day, parts.day, countOn(index, day),
                                  parts.year == month.year && parts.month == month.month, day == today});
    }
    return cells;
}

QuarterStats quarterStats(const EventList &results, qint64 key, const QSet<QString> &mainboard, Date now,
                          const Calendar &calendar)
{
    const Date today = calendar.startOfDay(now);
    const bool hasMainboard = !mainboard.isEmpty();
    QSet<QString> scheduled;
    QSet<QString> declared;
    for (qsizetype i = 0; i < results.size(); ++i) {
        const CompanyResult &event = results.event(i);
        const bool forQuarter = event.periodKey == key
            || (event.otherPeriodKeys && event.otherPeriodKeys->contains(key));
        if (!forQuarter)
            continue;
        if (hasMainboard && !mainboard.contains(event.symbol))
            continue;
        scheduled.insert(event.symbol);
        if (event.resultDate <= today)
            declared.insert(event.symbol);
    }
    QuarterStats stats;
    stats.progress.declared = declared.size();
    stats.progress.totalMainboard = hasMainboard ? mainboard.size() : estimatedMainboardCount;
    stats.scheduled = scheduled.size();
    return stats;
}

bool hasSearchText(QStringView text)
{
    return !UnicodeText::trimmed(text).isEmpty();
}

EventList searchMatches(const EventList &results, QStringView text, QList<EventList::Pick> room)
{
    const QString query = UnicodeText::lowercased(UnicodeText::trimmed(text));
    if (query.isEmpty())
        return {};

    // The ranking's keys, computed once per hit; kept between searches so
    // that a search of many events makes no large allocation.
    thread_local std::vector<Hit> hits;
    hits.clear();
    for (qsizetype i = 0; i < results.size(); ++i) {
        const CompanyResult &event = results.event(i);
        if (!event.symbolLower.contains(query) && !event.nameLower.contains(query))
            continue;
        const int tier = event.symbolLower == query ? 0
            : (event.symbolLower.startsWith(query) || event.nameLower.startsWith(query)) ? 1
                                                                                           : 2;
        const EventList::Pick &pick = results.picks().at(i);
        hits.push_back(Hit::of(event, pick.hasCap ? pick.cap : -1.0, tier, qint32(i)));
    }
    std::sort(hits.begin(), hits.end());

    QList<EventList::Pick> picks = std::move(room);
    picks.clear();
    picks.reserve(qsizetype(hits.size()));
    for (const Hit &hit : hits)
        picks.append(results.picks().at(hit.index));
    return EventList(results.store(), std::move(picks));
}

QList<CompanyResult> sortCompanies(QList<CompanyResult> companies, MarketCapSort sort)
{
    const auto byName = [](const CompanyResult &a, const CompanyResult &b) {
        return compareScalars(a.nameLower, b.nameLower) < 0;
    };
    switch (sort) {
    case MarketCapSort::descending:
        std::stable_sort(companies.begin(), companies.end(), [&](const CompanyResult &a, const CompanyResult &b) {
            const double x = a.marketCap.value_or(-1.0);
            const double y = b.marketCap.value_or(-1.0);
            return x != y ? x > y : byName(a, b);
        });
        break;
    case MarketCapSort::ascending:
        std::stable_sort(companies.begin(), companies.end(), [&](const CompanyResult &a, const CompanyResult &b) {
            const double x = a.marketCap.value_or(std::numeric_limits<double>::max());
            const double y = b.marketCap.value_or(std::numeric_limits<double>::max());
            return x != y ? x < y : byName(a, b);
        });
        break;
    case MarketCapSort::name:
        std::stable_sort(companies.begin(), companies.end(), byName);
        break;
    }
    return companies;
}

} // namespace CalendarLayout
