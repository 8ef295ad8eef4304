// Reading an event-calendar reply of the usual 175-day window: strict
// decoding of the rows plus building the batch, against plain
// QJsonDocument::fromJson of the same bytes (the floor no reader can beat).
// Goal: decode and build within 2.5 times the floor, also when every notice
// is worded differently (then the notice rules read every text).
//
// Arguments: the number of rows (1,000, 5,000 or 50,000) and whether every
// description differs (1) or most are the exchange's standard wordings (0).

#include "firstcall.h"
#include "foundation/calendar.h"
#include "foundation/dateformat.h"
#include "results/nseservice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <map>
#include <random>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

// `count` notices over 175 days, the same bytes on every run. Like the
// exchange's own replies, most descriptions are its standard wordings; about
// a quarter are the companies' own texts. With `distinct`, each description
// also names its company and a reference of its own, so no two are alike.
QByteArray makeReply(int count, bool distinct)
{
    {
        std::mt19937 random(20260514);
        auto pick = [&random](int n) { return int(random() % unsigned(n)); };

        const QString purposes[] = {u"Financial Results"_s, u"Financial Results/Dividend"_s,
                                    u"Fund Raising"_s,      u"Other business matters"_s,
                                    u"Dividend"_s,          u"Financial Results/Other business matters"_s};
        const QString industries[] = {u"Banks"_s,   u"IT - Software"_s, u"Pharmaceuticals"_s, u"Auto Ancillaries"_s,
                                      u"Finance"_s, u"Chemicals"_s,     u"Realty"_s,          u"Textiles"_s};
        const QString quarterEnds[] = {u"December 31, 2025"_s, u"March 31, 2026"_s, u"June 30, 2026"_s};
        const QString standard[] = {
            u"To consider and approve the financial results for the period ended "_s,
            u"To consider and approve the Audited Financial Results of the Company for the quarter and year ended "_s,
            u"Inter-alia, to consider and approve the Unaudited Financial Results for the quarter ended "_s,
        };

        const Calendar &ist = Calendar::india();
        const DateFormat eventDate(u"dd-MMM-yyyy");
        const DateFormat spelled(u"MMMM d, yyyy");
        const Date first = *ist.date(2026, 2, 3);

        QJsonArray rows;
        for (int i = 0; i < count; ++i) {
            const Date day = ist.addingDays(first, pick(175));
            QString symbol;
            for (int k = 0, n = 3 + pick(7); k < n; ++k)
                symbol += QChar(u'A' + pick(26));
            const QString company = symbol.left(1) + symbol.mid(1).toLower() + u" Industries Limited"_s;
            const QString purpose = purposes[pick(6)];
            QString description;
            const int kind = pick(100);
            if (kind < 5) {
                description = company + u" has informed the Exchange that the Board meeting to be held on "_s
                              + spelled.format(ist.addingDays(day, -3 - pick(10))) + u" has been rescheduled to "_s
                              + spelled.format(day) + u" to consider the financial results for the quarter ended "_s
                              + quarterEnds[pick(3)] + u"."_s;
            } else if (kind < 25) {
                description = company + u" has informed the Exchange that a meeting of the Board of Directors "_s
                              + u"will be held on "_s + spelled.format(day)
                              + u", inter-alia, to consider and approve the proposal for raising of funds by "_s
                              + u"way of issue of equity shares or other eligible securities, and the results "_s
                              + u"for the quarter ended "_s + quarterEnds[pick(3)] + u"."_s;
            } else if (kind < 30) {
                description = u"Fund raising by way of issue of equity shares"_s;
            } else {
                description = standard[pick(3)] + quarterEnds[pick(3)];
            }
            if (distinct)
                description = company + u" (ref. "_s + QString::number(i) + u"): "_s + description;
            QJsonObject row;
            row.insert(u"symbol"_s, symbol);
            row.insert(u"company"_s, company);
            row.insert(u"purpose"_s, purpose);
            row.insert(u"bm_desc"_s, description);
            row.insert(u"date"_s, eventDate.format(day));
            row.insert(u"sm_isin"_s, QString(u"INE"_s + QString::number(100000 + pick(900000)) + u"01"_s));
            row.insert(u"sm_indusrty"_s, industries[pick(8)]);
            rows.append(row);
        }
        return QJsonDocument(rows).toJson(QJsonDocument::Compact);
    }
}

const QByteArray &calendarReply(int count, bool distinct)
{
    static std::map<std::pair<int, bool>, QByteArray> replies;
    auto it = replies.find({count, distinct});
    if (it == replies.end())
        it = replies.emplace(std::pair{count, distinct}, makeReply(count, distinct)).first;
    return it->second;
}

const QByteArray &calendarReply(const benchmark::State &state)
{
    return calendarReply(int(state.range(0)), state.range(1) != 0);
}

void sizes(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"rows", "distinct"});
    for (const int rows : {1000, 5000, 50000})
        for (const int distinct : {0, 1})
            b->Args({rows, distinct});
    b->Unit(benchmark::kMillisecond);
}

void BM_JsonFloor(benchmark::State &state)
{
    const QByteArray &bytes = calendarReply(state);
    for (auto _ : state) {
        QJsonDocument document = QJsonDocument::fromJson(bytes);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_DecodeAndBuild(benchmark::State &state)
{
    const QByteArray &bytes = calendarReply(state);
    qsizetype results = 0;
    for (auto _ : state) {
        const auto rows = NSEService::decodeEventRows(bytes);
        const ResultsBatch batch = NSEService::buildBatch(*rows);
        results = batch.results.size();
        benchmark::DoNotOptimize(batch);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["results"] = double(results);
}

void BM_DecodeOnly(benchmark::State &state)
{
    const QByteArray &bytes = calendarReply(state);
    for (auto _ : state) {
        auto rows = NSEService::decodeEventRows(bytes);
        benchmark::DoNotOptimize(rows);
    }
}

void BM_BuildOnly(benchmark::State &state)
{
    const auto rows = *NSEService::decodeEventRows(calendarReply(state));
    for (auto _ : state) {
        ResultsBatch batch = NSEService::buildBatch(rows);
        benchmark::DoNotOptimize(batch);
    }
    state.counters["rows"] = double(rows.size());
}

} // namespace

BENCHMARK(BM_JsonFloor)->Apply(sizes);
BENCHMARK(BM_DecodeAndBuild)->Apply(sizes);
BENCHMARK(BM_DecodeOnly)->Apply(sizes);
BENCHMARK(BM_BuildOnly)->Apply(sizes);

// The first reply a fresh process reads: 5,000 rows, every wording different.
const bool firstDecode = FirstCall::add(
    "BM_DecodeAndBuild", [] { return calendarReply(5000, true); },
    [](const QByteArray &bytes) {
        return [bytes] {
            const auto rows = NSEService::decodeEventRows(bytes);
            benchmark::DoNotOptimize(NSEService::buildBatch(*rows));
        };
    });

// The floor of that first reply: the first parse of the same bytes.
const bool firstFloor = FirstCall::add(
    "BM_JsonFloor", [] { return calendarReply(5000, true); },
    [](const QByteArray &bytes) { return [bytes] { benchmark::DoNotOptimize(QJsonDocument::fromJson(bytes)); }; });
