// Saving and reloading the events file of a busy results season: 5,000
// events, the size the calendar keeps after a few months of fetching.
// Goal: a reload (read, decode, back on the calling thread) within 10 ms,
// and no slower than reading the file and parsing it into a QJsonDocument.

#include "firstcall.h"
#include "platform/datacache.h"

#include <QCoroTask>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int eventCount = 5000;
constexpr Date fetchedAt{818136000};

QList<CompanyResult> makeEvents()
{
    QList<CompanyResult> events;
    events.reserve(eventCount);
    for (int i = 0; i < eventCount; ++i) {
        const QString symbol = u"SYM%1"_s.arg(i, 4, 10, QChar(u'0'));
        const QString name = u"Company Number %1 Industries Limited"_s.arg(i);
        const int day = 1 + i % 28;
        CompanyResult r;
        r.id = symbol + u"|2026-05-"_s + QString::number(day).rightJustified(2, u'0');
        r.symbol = symbol;
        r.name = name;
        r.resultDate = Date{800000000.0 + day * 86400.0 - 19800.0};
        r.purpose = u"Financial Results/Dividend"_s;
        r.description = u"To consider and approve the audited financial results for the quarter and year "
                        u"ended March 31, 2026 and to recommend a final dividend, if any."_s;
        if (i % 2 == 0)
            r.marketCap = 1.0e9 + double(i) * 123456789.125;
        r.periodKey = 202603;
        if (i % 10 == 0)
            r.otherPeriodKeys = QList<qint64>{202512};
        r.symbolLower = symbol.toLower();
        r.nameLower = name.toLower();
        events.append(std::move(r));
    }
    return events;
}

QSet<QString> makeMovedKeys()
{
    QSet<QString> keys;
    for (int i = 0; i < 200; ++i)
        keys.insert(u"SYM%1|2026-04-15"_s.arg(i * 7, 4, 10, QChar(u'0')));
    return keys;
}

struct Setup
{
    QTemporaryDir tmp;
    std::unique_ptr<DataCache> cache;
    QList<CompanyResult> events = makeEvents();
    QSet<QString> movedKeys = makeMovedKeys();

    Setup()
    {
        cache = std::make_unique<DataCache>(tmp.path() + u"/cache"_s, std::make_shared<FixedClock>(fetchedAt));
        QCoro::waitFor(cache->saveEvents(events, movedKeys, Date{fetchedAt.seconds - 100 * 86400.0}, fetchedAt));
    }
    QByteArray fileBytes() const
    {
        QFile file(cache->dir() + u"/events-v3.json"_s);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
};

Setup &setup()
{
    static Setup s;
    return s;
}

void BM_ReloadEvents(benchmark::State &state)
{
    Setup &s = setup();
    for (auto _ : state) {
        auto loaded = QCoro::waitFor(s.cache->loadEvents());
        if (!loaded || loaded->results.size() != eventCount) {
            state.SkipWithError("the events did not load");
            break;
        }
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["bytes"] = double(s.fileBytes().size());
}
// The work runs on the cache's own thread while the caller waits: the time
// is the caller's wait (wall time), what a window waiting for its data sees.
BENCHMARK(BM_ReloadEvents)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_SaveEvents(benchmark::State &state)
{
    Setup &s = setup();
    for (auto _ : state)
        QCoro::waitFor(s.cache->saveEvents(s.events, s.movedKeys, fetchedAt, fetchedAt));
}
BENCHMARK(BM_SaveEvents)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The decoding part of a reload alone, to tell the codec from the disk.
void BM_DecodeEvents(benchmark::State &state)
{
    const QByteArray bytes = setup().fileBytes();
    for (auto _ : state) {
        auto decoded = Json::decode<DataCache::CachedEvents>(bytes);
        benchmark::DoNotOptimize(decoded);
    }
}
BENCHMARK(BM_DecodeEvents)->Unit(benchmark::kMillisecond);

// For comparison: only parsing the same text into a QJsonDocument, before
// any record is read from it.
void BM_ParseDocumentOnly(benchmark::State &state)
{
    const QByteArray bytes = setup().fileBytes();
    for (auto _ : state) {
        auto document = QJsonDocument::fromJson(bytes);
        benchmark::DoNotOptimize(document);
    }
}
BENCHMARK(BM_ParseDocumentOnly)->Unit(benchmark::kMillisecond);

// The bar a reload must clear: reading the file whole and parsing it into a
// QJsonDocument, on the calling thread.
void BM_ReadAndParseDocument(benchmark::State &state)
{
    const QString path = setup().cache->dir() + u"/events-v3.json"_s;
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the events file did not open");
            break;
        }
        auto document = QJsonDocument::fromJson(file.readAll());
        benchmark::DoNotOptimize(document);
    }
}
// Wall time too, so that it pairs with the reload's.
BENCHMARK(BM_ReadAndParseDocument)->UseRealTime()->Unit(benchmark::kMillisecond);

// The first read and parse of a fresh process, the floor of the first reload.
const bool firstReadAndParse = FirstCall::add(
    "BM_ReadAndParseDocument", [] { return setup().fileBytes(); },
    [](const QByteArray &bytes) {
        auto folder = std::make_shared<QTemporaryDir>();
        const QString path = folder->path() + u"/events-v3.json"_s;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("the events file could not be written");
        file.close();
        return [folder, path] {
            QFile events(path);
            if (!events.open(QIODevice::ReadOnly))
                qFatal("the events file did not open");
            benchmark::DoNotOptimize(QJsonDocument::fromJson(events.readAll()));
        };
    });

// The first reload of a fresh process: its cache worker starts on the way.
const bool firstReload = FirstCall::add(
    "BM_ReloadEvents", [] { return setup().fileBytes(); },
    [](const QByteArray &bytes) {
        auto folder = std::make_shared<QTemporaryDir>();
        QFile file(folder->path() + u"/events-v3.json"_s);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("the events file could not be written");
        file.close();
        auto cache = std::make_shared<DataCache>(folder->path(), std::make_shared<FixedClock>(fetchedAt));
        return [folder, cache] {
            auto loaded = QCoro::waitFor(cache->loadEvents());
            if (!loaded || loaded->results.size() != eventCount)
                qFatal("the events did not load");
        };
    });

} // namespace
