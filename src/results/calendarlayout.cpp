#include "results/calendarlayout.h"

#include "foundation/calendar.h"
#include "foundation/unicodetext.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

} // namespace

QList<CompanyResult> visibleResults(const QList<CompanyResult> &raw, const QSet<QString> &movedKeys,
                                    const QHash<QString, double> &caps)
{
    // Ordered through pointers, so each event is copied once.
    QList<const CompanyResult *> order;
    order.reserve(raw.size());
    for (const CompanyResult &event : raw) {
        if (!movedKeys.contains(event.id))
            order.append(&event);
    }
    const auto before = [](const CompanyResult *a, const CompanyResult *b) { return byDayThenSymbol(*a, *b); };
    // Loaded events usually arrive in this order already.
    if (!std::is_sorted(order.cbegin(), order.cend(), before))
        std::stable_sort(order.begin(), order.end(), before);

    QList<CompanyResult> visible;
    visible.reserve(order.size());
    for (const CompanyResult *event : std::as_const(order)) {
        visible.append(*event);
        if (!caps.isEmpty()) {
            const auto cap = caps.constFind(event->symbol);
            if (cap != caps.constEnd())
                visible.last().marketCap = *cap;
        }
    }
    return visible;
}

DayIndex dayIndex(const QList<CompanyResult> &results, const Calendar &calendar)
{
    DayIndex index;
    index.reserve(std::min(results.size(), dayIndexReserve));
    // Asks the zone once per distinct date; a day's events are contiguous.
    double lastDate = std::numeric_limits<double>::quiet_NaN();
    double key = std::numeric_limits<double>::quiet_NaN();
    DaySpan *span = nullptr;
    for (qsizetype i = 0; i < results.size(); ++i) {
        const Date date = results[i].resultDate;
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

QList<CompanyResult> eventsOn(const QList<CompanyResult> &results, const DayIndex &index, Date dayStart)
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

std::optional<Date> monthJumpTarget(const QList<CompanyResult> &results, Date displayedMonth, Date now,
                                    const Calendar &calendar)
{
    if (results.isEmpty())
        return std::nullopt;
    const Calendar::Day month = calendar.day(displayedMonth);
    const auto first = calendar.date(month.year, month.month, 1);
    const auto next = calendar.date(month.year, month.month + 1, 1);
    const bool shown = std::any_of(results.cbegin(), results.cend(), [&](const CompanyResult &event) {
        if (first && next)
            return *first <= event.resultDate && event.resultDate < *next;
        return inMonth(calendar, event.resultDate, month);
    });
    if (shown)
        return std::nullopt;

    const Date today = calendar.startOfDay(now);
    const auto upcoming = std::find_if(results.cbegin(), results.cend(),
                                       [&](const CompanyResult &event) { return event.resultDate >= today; });
    return upcoming != results.cend() ? upcoming->resultDate : results.last().resultDate;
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

QuarterStats quarterStats(const QList<CompanyResult> &results, qint64 key, const QSet<QString> &mainboard,
                          Date now, const Calendar &calendar)
{
    const Date today = calendar.startOfDay(now);
    const bool hasMainboard = !mainboard.isEmpty();
    QSet<QString> scheduled;
    QSet<QString> declared;
    for (const CompanyResult &event : results) {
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

QList<CompanyResult> searchMatches(const QList<CompanyResult> &results, QStringView text)
{
    const QString query = UnicodeText::lowercased(UnicodeText::trimmed(text));
    if (query.isEmpty())
        return {};

    struct Hit
    {
        const CompanyResult *event;
        int tier; // 0 exact symbol, 1 symbol or name prefix, 2 elsewhere
        double cap;
    };
    QList<Hit> hits;
    for (const CompanyResult &event : results) {
        if (!event.symbolLower.contains(query) && !event.nameLower.contains(query))
            continue;
        const int tier = event.symbolLower == query ? 0
            : (event.symbolLower.startsWith(query) || event.nameLower.startsWith(query)) ? 1
                                                                                           : 2;
        hits.append(Hit{&event, tier, event.marketCap.value_or(-1.0)});
    }
    std::stable_sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) {
        if (a.tier != b.tier)
            return a.tier < b.tier;
        const QString &x = a.event->symbol;
        const QString &y = b.event->symbol;
        // Texts of different lengths differ: they need reading only when the caps tie.
        std::optional<int> symbols;
        if (x.size() == y.size()) {
            symbols = compareScalars(x, y);
            if (*symbols == 0)
                return a.event->resultDate > b.event->resultDate;
        }
        if (a.cap != b.cap)
            return a.cap > b.cap;
        return (symbols ? *symbols : compareScalars(x, y)) < 0;
    });

    QList<CompanyResult> matches;
    matches.reserve(hits.size());
    for (const Hit &hit : hits)
        matches.append(*hit.event);
    return matches;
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
