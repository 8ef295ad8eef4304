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

// 5,000 events of 2,500 companies spread over the days a load keeps, as the
// exchange client builds them and a load holds them (by day, then symbol);
// fixed seed.
QList<CompanyResult> events()
{
    std::mt19937 random(20260510);
    std::uniform_int_distribution<int> company(0, 2499);
    std::uniform_int_distribution<int> offset(-430, 75);
    static const QString syllables[] = {u"IN"_s, u"TA"_s, u"RE"_s, u"BA"_s, u"HD"_s, u"SU"_s, u"MA"_s, u"KO"_s};
    const Date today = ist().startOfDay(now());
    QSet<QString> ids;
    QList<CompanyResult> events;
    while (events.size() < eventCount) {
        const int n = company(random);
        const QString symbol = syllables[n % 8] + syllables[(n / 8) % 8] + QString::number(n);
        const QString name = symbol + u" Industries Limited"_s;
        const Date day = ist().addingDays(today, offset(random));
        const Calendar::Day d = ist().day(day);
        const QString id = symbol + QString::asprintf("|%04d-%02d-%02d", d.year, d.month, d.day);
        if (ids.contains(id))
            continue;
        ids.insert(id);
        CompanyResult event{id, symbol, name, day, u"Financial Results"_s, QString(), std::nullopt,
                            qint64(d.month <= 3 ? (d.year - 1) * 100 + 12 : d.year * 100 + 3), std::nullopt,
                            UnicodeText::lowercased(symbol), UnicodeText::lowercased(name)};
        if (n % 7 == 0)
            event.otherPeriodKeys = QList<qint64>{202512};
        events.append(event);
    }
    std::sort(events.begin(), events.end(), [](const CompanyResult &a, const CompanyResult &b) {
        return a.resultDate != b.resultDate ? a.resultDate < b.resultDate : a.symbol < b.symbol;
    });
    return events;
}

QCoro::Task<> seed(DataCache *cache, QList<CompanyResult> events)
{
    QMap<QString, double> caps;
    QSet<QString> mainboard;
    for (const CompanyResult &event : events) {
        mainboard.insert(event.symbol);
        if (event.symbol.size() % 3)
            caps.insert(event.symbol, 1e9 * double(event.symbol.size() * 37 % 1000 + 1));
    }
    const Date loadedFrom = ist().addingDays(ist().startOfDay(now()), -431);
    co_await cache->saveEvents(events, {}, loadedFrom, now());
    co_await cache->saveCaps(caps, caps.size());
    co_await cache->saveMainboard(mainboard);
}

} // namespace BenchData
