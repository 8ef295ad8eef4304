/*
 * Builds a repeatable list of company results around one fixed present and stores it in a cache.
 * Seeded draws choose company and day, and the sorted list goes through the JSON codec before it
 * is returned. Seeding then saves that list with the moved keys, and derives caps and the
 * mainboard from its symbols.
 */
#include "benchdata.h"

#include "foundation/unicodetext.h"

#include <QMap>
#include <QSet>

#include <algorithm>
#include <random>

using namespace Qt::Literals::StringLiterals;

namespace BenchData {

const Calendar &ist()
{
    return Calendar::india();
}

Date now()
{
    return ist().date(2026, 5, 10)->adding(11 * 3600.0);
}

QList<CompanyResult> events(int eventCount, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> company(0, eventCount / 2 - 1);
    std::uniform_int_distribution<int> offset(-430, 75);
    static const QString syllables[] = {u"IN"_s, u"TA"_s, u"RE"_s, u"BA"_s, u"HD"_s, u"SU"_s, u"MA"_s, u"KO"_s};
    const Date today = ist().startOfDay(now());
    QSet<QString> ids;
    QList<CompanyResult> events;
    while (events.size() < eventCount) {
        const int n = company(random);
        // Company 10 becomes RETA10: 10 % 8 picks RE and 10 / 8 picks TA. The number at the end
        // keeps symbols distinct.
        const QString symbol = syllables[n % 8] + syllables[(n / 8) % 8] + QString::number(n);
        const QString name = symbol + u" Industries Limited"_s;
        const Date day = ist().addingDays(today, offset(random));
        const Calendar::Day d = ist().day(day);
        const QString id = symbol + QString::asprintf("|%04d-%02d-%02d", d.year, d.month, d.day);
        // The same company drawn again for the same day is discarded and both values are redrawn,
        // so ids stay unique.
        if (ids.contains(id))
            continue;
        ids.insert(id);
        // The period key is last December for January to March (February 2026 gives 202512),
        // otherwise March of the same year (May 2026 gives 202603).
        CompanyResult event{id,
                            symbol,
                            name,
                            day,
                            u"Financial Results"_s,
                            QString(),
                            std::nullopt,
                            qint64(d.month <= 3 ? (d.year - 1) * 100 + 12 : d.year * 100 + 3),
                            std::nullopt,
                            UnicodeText::lowercased(symbol),
                            UnicodeText::lowercased(name)};
        if (n % 7 == 0)
            event.otherPeriodKeys = QList<qint64>{202512};
        events.append(event);
    }
    std::sort(events.begin(), events.end(), [](const CompanyResult &a, const CompanyResult &b) {
        return a.resultDate != b.resultDate ? a.resultDate < b.resultDate : a.symbol < b.symbol;
    });
    // Laid out in memory as the program holds them, read from the cache
    // file or built from a reply: each event's texts made in list order.
    return *Json::decode<QList<CompanyResult>>(*Json::encode(events));
}

QSet<QString> movedKeysOf(const QList<CompanyResult> &events)
{
    QSet<QString> keys;
    for (qsizetype i = 0; i < events.size(); i += 100)
        keys.insert(events[i].id);
    return keys;
}

// The lists are taken by value so they live in the coroutine across each co_await; the cache must
// outlive the task.
QCoro::Task<> seed(DataCache *cache, QList<CompanyResult> events, QSet<QString> movedKeys)
{
    QMap<QString, double> caps;
    QSet<QString> mainboard;
    for (const CompanyResult &event : events) {
        mainboard.insert(event.symbol);
        // Symbols whose length divides by 3 get no cap: RETA10 has none, while a seven-letter
        // symbol gets 260e9.
        if (event.symbol.size() % 3)
            caps.insert(event.symbol, 1e9 * double(event.symbol.size() * 37 % 1000 + 1));
    }
    // A list as long as the exchange's, also for the smaller sets.
    for (int i = 0; mainboard.size() < 2300; ++i)
        mainboard.insert(u"LISTED"_s + QString::number(i));
    // One day before the earliest offset drawn, -430, so the loaded range covers every event.
    const Date loadedFrom = ist().addingDays(ist().startOfDay(now()), -431);
    co_await cache->saveEvents(events, movedKeys, loadedFrom, now());
    co_await cache->saveCaps(caps, caps.size());
    co_await cache->saveMainboard(mainboard);
}

} // namespace BenchData
