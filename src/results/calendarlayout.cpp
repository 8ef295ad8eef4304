#include "results/calendarlayout.h"

#include "foundation/calendar.h"
#include "foundation/textindex.h"
#include "foundation/textsearch.h"
#include "foundation/unicodetext.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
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
    static_assert(std::endian::native == std::endian::little);
    ScalarKey key;
    const qsizetype n = std::min(text.size(), headUnits);
    const char16_t *units = QStringView(text).utf16();
    // Four units a word: copied at once and turned end for end (unit i
    // from bits 16 × i to bits 48 − 16 × i), unless one of them lies at
    // U+8000 or above, where some units change their rank.
    for (qsizetype from = 0; from < n; from += 4) {
        const qsizetype count = std::min<qsizetype>(4, n - from);
        quint64 word = 0;
        std::memcpy(&word, units + from, size_t(count) * sizeof(char16_t));
        if (word & 0x8000800080008000ull) {
            word = 0;
            for (qsizetype i = 0; i < count; ++i)
                word |= rank(units[from + i]) << (48 - 16 * i);
        } else {
            word = (word >> 32) | (word << 32);
            word = ((word & 0x0000FFFF0000FFFFull) << 16) | ((word >> 16) & 0x0000FFFF0000FFFFull);
        }
        key.head[from / 4] = word;
    }
    key.text = &text;
    key.size = text.size();
    return key;
}

int compare(const ScalarKey &a, const ScalarKey &b)
{
    for (int i = 0; i < 3; ++i)
        if (a.head[i] != b.head[i])
            return a.head[i] < b.head[i] ? -1 : 1;
    const qsizetype x = a.size;
    const qsizetype y = b.size;
    constexpr qsizetype h = ScalarKey::headUnits;
    if (x > h && y > h)
        return compareScalars(QStringView(*a.text).sliced(h), QStringView(*b.text).sliced(h));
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
// 48 bytes, as few as the keys allow: a long list's hits lie beyond the
// nearer caches, and the sort moves them many times. The symbol's text is
// read from the event, only for two symbols longer than their heads.
struct Hit
{
    quint64 cap;
    quint64 head[3];
    double date;
    qint32 index;
    // The tier in the top two bits, the symbol's length (at most
    // sizeMask) below.
    quint32 tierAndSize;

    static constexpr quint32 sizeMask = (quint32(1) << 30) - 1;

    static Hit of(const CompanyResult &event, double cap, int tier, qint32 index)
    {
        // The bits of a double, turned so that their order as numbers is
        // the order of the values, then inverted. Zero and minus zero are
        // one value.
        const quint64 bits = std::bit_cast<quint64>(cap == 0 ? 0.0 : cap);
        const quint64 ascending = (bits >> 63) ? ~bits : bits | (quint64(1) << 63);
        const ScalarKey symbol = ScalarKey::of(event.symbol);
        const quint32 size = quint32(std::min<qsizetype>(symbol.size, sizeMask));
        return Hit{~ascending,
                   {symbol.head[0], symbol.head[1], symbol.head[2]},
                   event.resultDate.seconds,
                   index,
                   quint32(tier) << 30 | size};
    }
};

static_assert(sizeof(Hit) == 48);

// The order of the ranking; `results` holds the hits' events.
struct HitOrder
{
    const EventList &results;

    bool operator()(const Hit &a, const Hit &b) const
    {
        if ((a.tierAndSize >> 30) != (b.tierAndSize >> 30))
            return a.tierAndSize < b.tierAndSize;
        if (a.cap != b.cap)
            return a.cap < b.cap;
        for (int i = 0; i < 3; ++i)
            if (a.head[i] != b.head[i])
                return a.head[i] < b.head[i];
        // Equal heads: the whole texts decide when both are longer, else
        // the lengths (a length past sizeMask is longer than any head).
        const quint32 x = a.tierAndSize & Hit::sizeMask;
        const quint32 y = b.tierAndSize & Hit::sizeMask;
        constexpr qsizetype h = ScalarKey::headUnits;
        if (x > h && y > h) {
            if (const int symbols = compareScalars(QStringView(results.event(a.index).symbol).sliced(h),
                                                   QStringView(results.event(b.index).symbol).sliced(h)))
                return symbols < 0;
        } else if (x != y) {
            return x < y;
        }
        if (a.date != b.date)
            return a.date > b.date;
        return a.index < b.index;
    }
};

template <class Texts>
bool sameData(const Texts &a, const Texts &b)
{
    if constexpr (std::is_same_v<Texts, QSet<QString>>) {
        // No isSharedWith() for sets: two sets hold their first text at one
        // place only when they share their data.
        return a.size() == b.size() && (a.isEmpty() || &*a.cbegin() == &*b.cbegin());
    } else {
        return a.isSharedWith(b);
    }
}

// A set of texts or a map from texts to caps, indexed: each text numbered in
// the index, with its cap at that number. Made again only when another set
// or map comes: it holds a copy of the one it was made from (sharing its
// data, which cannot change while shared), into which the index points.
// One per use, told apart by `Use`.
template <class Texts>
struct Indexed
{
    Texts source;
    TextIndex index;
    std::vector<double> values;
    bool made = false;
};

template <int Use, class Texts>
const Indexed<Texts> &indexed(const Texts &texts)
{
    thread_local Indexed<Texts> held;
    if (held.made && sameData(held.source, texts))
        return held;
    held.source = texts;
    held.index.reset(held.source.size());
    held.values.clear();
    // The texts listed first, in the set's order, so that the index reads
    // them in batches (see TextIndex::insertEach).
    thread_local std::vector<QStringView> keys;
    keys.clear();
    keys.reserve(size_t(held.source.size()));
    for (auto it = held.source.cbegin(); it != held.source.cend(); ++it) {
        if constexpr (std::is_same_v<Texts, QSet<QString>>) {
            keys.emplace_back(*it);
            held.values.push_back(0);
        } else {
            keys.emplace_back(it.key());
            held.values.push_back(it.value());
        }
    }
    held.index.insertEach(
        qsizetype(keys.size()), [](qsizetype i) { return keys[size_t(i)]; }, [](qsizetype i) { return i; });
    held.made = true;
    return held;
}

enum TableUse { movedTable, capTable, mainboardTable };

// In the per-event look-ups of visibleResults: the event is a moved meeting.
constexpr qint32 hidden = -2;

} // namespace

EventList visibleResults(const QList<CompanyResult> &raw, const QSet<QString> &movedKeys,
                         const QHash<QString, double> &caps, QList<EventList::Pick> room)
{
    QList<EventList::Pick> picks = std::move(room);
    picks.clear();
    picks.reserve(raw.size());
    const auto &moved = indexed<movedTable>(movedKeys);
    const auto &capsBySymbol = indexed<capTable>(caps);
    // Each event's moved-key and cap looked up in batches (see
    // TextIndex::findEach), in the order of the list.
    thread_local std::vector<qint32> capOf;
    capOf.assign(size_t(raw.size()), -1);
    if (!caps.isEmpty()) {
        capsBySymbol.index.findEach(
            raw.size(), [&raw](qsizetype row) { return QStringView(raw.at(row).symbol); },
            [](qsizetype row, qsizetype cap) { capOf[size_t(row)] = qint32(cap); });
    }
    if (!movedKeys.isEmpty()) {
        moved.index.findEach(
            raw.size(), [&raw](qsizetype row) { return QStringView(raw.at(row).id); },
            [](qsizetype row, qsizetype found) {
                if (found >= 0)
                    capOf[size_t(row)] = hidden;
            });
    }
    // Loaded events usually arrive in order already; checked on the way.
    bool ordered = true;
    const CompanyResult *previous = nullptr;
    for (qsizetype row = 0; row < raw.size(); ++row) {
        // Each symbol is read again below, for the order: a later one is
        // asked for while this one is compared.
        if (row + 8 < raw.size())
            __builtin_prefetch(raw.at(row + 8).symbol.constData());
        const qint32 cap = capOf[size_t(row)];
        if (cap == hidden)
            continue;
        const CompanyResult &event = raw.at(row);
        if (ordered && previous && byDayThenSymbol(event, *previous))
            ordered = false;
        previous = &event;
        EventList::Pick pick{qint32(row), event.marketCap.has_value(), event.marketCap.value_or(0.0)};
        if (cap >= 0) {
            pick.hasCap = true;
            pick.cap = capsBySymbol.values[size_t(cap)];
        }
        picks.append(pick);
    }
    if (!ordered) {
        std::stable_sort(picks.begin(), picks.end(), [&raw](const EventList::Pick &a, const EventList::Pick &b) {
            return byDayThenSymbol(raw.at(a.row), raw.at(b.row));
        });
    }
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
                           && x.resultDate == y.resultDate && same(x.purpose, y.purpose)
                           && same(x.description, y.description) && x.marketCap == y.marketCap
                           && x.periodKey == y.periodKey && x.otherPeriodKeys == y.otherPeriodKeys
                           && same(x.symbolLower, y.symbolLower) && same(x.nameLower, y.nameLower);
        if (!equal)
            return false;
    }
    return true;
}

std::optional<Date> monthJumpTarget(const EventList &results, Date displayedMonth, Date now, const Calendar &calendar)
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
    const auto forQuarter = [key](const CompanyResult &event) {
        return event.periodKey == key || (event.otherPeriodKeys && event.otherPeriodKeys->contains(key));
    };
    QuarterStats stats;
    if (mainboard.isEmpty()) {
        QSet<QStringView> scheduled;
        QSet<QStringView> declared;
        for (qsizetype i = 0; i < results.size(); ++i) {
            const CompanyResult &event = results.event(i);
            if (!forQuarter(event))
                continue;
            scheduled.insert(event.symbol);
            if (event.resultDate <= today)
                declared.insert(event.symbol);
        }
        stats.progress.declared = declared.size();
        stats.progress.totalMainboard = estimatedMainboardCount;
        stats.scheduled = scheduled.size();
        return stats;
    }

    // Each symbol counted by its number in the list's index, looked up once
    // per event. Kept between calls, like the search's keys.
    // A mark per listed symbol, one byte each: a table as small as the list
    // however many events there are, instead of a sort of the events.
    const auto &listed = indexed<mainboardTable>(mainboard);
    constexpr quint8 scheduledMark = 1;
    constexpr quint8 declaredMark = 2;
    thread_local std::vector<quint8> marks;
    thread_local std::vector<qsizetype> counted;
    marks.assign(size_t(listed.index.size()), 0);
    counted.clear();
    // The further period keys of an event lie apart from it: those of a
    // later event are asked for while this one is checked, and that event
    // itself further ahead still (a long list lies beyond the caches).
    constexpr qsizetype ahead = 16;
    const qsizetype count = results.size();
    for (qsizetype i = 0; i < count; ++i) {
        if (i + 2 * ahead < count)
            __builtin_prefetch(&results.event(i + 2 * ahead).otherPeriodKeys);
        if (i + ahead < count) {
            if (const auto &later = results.event(i + ahead).otherPeriodKeys)
                __builtin_prefetch(later->constData());
        }
        if (forQuarter(results.event(i)))
            counted.push_back(i);
    }
    listed.index.findEach(
        qsizetype(counted.size()),
        [&results](qsizetype k) { return QStringView(results.event(counted[size_t(k)]).symbol); },
        [&](qsizetype k, qsizetype entry) {
            if (entry < 0)
                return;
            quint8 &mark = marks[size_t(entry)];
            stats.scheduled += !(mark & scheduledMark);
            const bool declared = results.event(counted[size_t(k)]).resultDate <= today;
            stats.progress.declared += declared && !(mark & declaredMark);
            mark |= scheduledMark | (declared ? declaredMark : 0);
        });
    stats.progress.totalMainboard = mainboard.size();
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
    // The texts of an event lie apart from it: those of a later event (the
    // lower-cased ones searched and the symbol ranked) are asked for while
    // this one's are read.
    // The events themselves are asked for further ahead still: a long list
    // lies beyond the caches, and the texts' places are read from them.
    constexpr qsizetype ahead = 8;
    for (qsizetype i = 0; i < results.size(); ++i) {
        if (i + 3 * ahead < results.size()) {
            const CompanyResult &later = results.event(i + 3 * ahead);
            __builtin_prefetch(&later.symbol);
            __builtin_prefetch(&later.resultDate);
            __builtin_prefetch(&later.symbolLower);
            __builtin_prefetch(reinterpret_cast<const char *>(&later.nameLower + 1) - 1);
        }
        if (i + ahead < results.size()) {
            const CompanyResult &later = results.event(i + ahead);
            __builtin_prefetch(later.symbolLower.constData());
            __builtin_prefetch(later.nameLower.constData());
            __builtin_prefetch(later.symbol.constData());
        }
        const CompanyResult &event = results.event(i);
        if (!TextSearch::contains(event.symbolLower, query) && !TextSearch::contains(event.nameLower, query))
            continue;
        const int tier = event.symbolLower == query                                                   ? 0
                         : (event.symbolLower.startsWith(query) || event.nameLower.startsWith(query)) ? 1
                                                                                                      : 2;
        const EventList::Pick &pick = results.picks().at(i);
        hits.push_back(Hit::of(event, pick.hasCap ? pick.cap : -1.0, tier, qint32(i)));
    }
    std::sort(hits.begin(), hits.end(), HitOrder{results});

    QList<EventList::Pick> picks = std::move(room);
    picks.clear();
    picks.reserve(qsizetype(hits.size()));
    // The hits' picks lie in the order of the list, read here in the order
    // of the ranking: a later one is asked for while this one is copied.
    for (size_t k = 0; k < hits.size(); ++k) {
        if (k + ahead < hits.size())
            __builtin_prefetch(&results.picks().at(hits[k + ahead].index));
        picks.append(results.picks().at(hits[k].index));
    }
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
    case MarketCapSort::name: std::stable_sort(companies.begin(), companies.end(), byName); break;
    }
    return companies;
}

} // namespace CalendarLayout
