// Texts far longer than any real one: the notice rules and the HTML text
// helpers must take time in proportion to the length of what they read. Each
// benchmark runs at 1 Mi and 10 Mi units of one repeated piece; linear work
// shows as about the same rate (units per second) at both lengths, and the
// fitted complexity as O(N). At 10 Mi units a text and its lower-case copy no
// longer fit the processor's caches and each fresh copy costs page faults, so
// the rules that only run through memory read slower there than at 1 Mi.
//
// The largest real texts are far smaller: a notice description of 242 units,
// an HTML field of 1,170 units, a whole reply of 131 KB (fixtures/).

#include "foundation/htmltext.h"
#include "results/boardmeetingrules.h"

#include <QString>

#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qsizetype mebi = qsizetype(1) << 20;

// `piece` repeated up to `units` units.
QString repeated(QStringView piece, qsizetype units)
{
    QString text;
    text.reserve(units);
    while (text.size() + piece.size() <= units)
        text += piece;
    return text;
}

template <class Work>
void run(benchmark::State &state, QStringView piece, Work work)
{
    const QString text = repeated(piece, qsizetype(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(work(QStringView(text)));
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

#define LONG_TEXT(name)                                                                                                \
    BENCHMARK(name)                                                                                                    \
        ->ArgName("units")                                                                                             \
        ->Arg(mebi)                                                                                                    \
        ->Arg(10 * mebi)                                                                                               \
        ->Unit(benchmark::kMillisecond)                                                                                \
        ->Complexity(benchmark::oN)

// --- the notice rules ---------------------------------------------------

void BM_PeriodKey_Ended(benchmark::State &state)
{
    run(state, u"ended ", [](QStringView t) { return BoardMeetingRules::periodKey(t); });
}
LONG_TEXT(BM_PeriodKey_Ended);

// Outside printable ASCII, where the hand readers step aside.
void BM_PeriodKey_EndedNonAscii(benchmark::State &state)
{
    run(state, u"ended\u00A0", [](QStringView t) { return BoardMeetingRules::periodKey(t); });
}
LONG_TEXT(BM_PeriodKey_EndedNonAscii);

void BM_MovedFrom_HeldOn(benchmark::State &state)
{
    run(state, u"held on 1 may 2026 postponed ", [](QStringView t) { return BoardMeetingRules::movedFrom(t); });
}
LONG_TEXT(BM_MovedFrom_HeldOn);

void BM_MovedFrom_Cancellation(benchmark::State &state)
{
    run(state, u"cancellation of the board meeting ", [](QStringView t) { return BoardMeetingRules::movedFrom(t); });
}
LONG_TEXT(BM_MovedFrom_Cancellation);

void BM_IsResult(benchmark::State &state)
{
    run(state, u"financial results headquarter ",
        [](QStringView t) { return BoardMeetingRules::isResult(u"Other business matters", t); });
}
LONG_TEXT(BM_IsResult);

void BM_Normalise_Ordinals(benchmark::State &state)
{
    run(state, u"1st ended2 \t", [](QStringView t) { return BoardMeetingRules::normalise(t); });
}
LONG_TEXT(BM_Normalise_Ordinals);

// --- the HTML text helpers ----------------------------------------------

void BM_DecodeEntities_Hex(benchmark::State &state)
{
    run(state, u"&#x41;", [](QStringView t) { return HTMLText::decodeEntities(t); });
}
LONG_TEXT(BM_DecodeEntities_Hex);

void BM_DecodeEntities_EscapedAmpersand(benchmark::State &state)
{
    run(state, u"\\u0026amp;", [](QStringView t) { return HTMLText::decodeEntities(t); });
}
LONG_TEXT(BM_DecodeEntities_EscapedAmpersand);

void BM_Strip_Tags(benchmark::State &state)
{
    run(state, u"<b>x</b> &amp; , ", [](QStringView t) { return HTMLText::strip(t); });
}
LONG_TEXT(BM_Strip_Tags);

// Tags that never close.
void BM_Strip_Unclosed(benchmark::State &state)
{
    run(state, u"<", [](QStringView t) { return HTMLText::strip(t); });
}
LONG_TEXT(BM_Strip_Unclosed);

void BM_Tables(benchmark::State &state)
{
    run(state, u"<table><tr><td>a</td><th>b</th></tr></table>", [](QStringView t) { return HTMLText::tables(t); });
}
LONG_TEXT(BM_Tables);

void BM_Tables_Unclosed(benchmark::State &state)
{
    run(state, u"<table><tr><td>", [](QStringView t) { return HTMLText::tables(t); });
}
LONG_TEXT(BM_Tables_Unclosed);

void BM_Paragraphs_Unclosed(benchmark::State &state)
{
    run(state, u"<p ", [](QStringView t) { return HTMLText::paragraphs(t); });
}
LONG_TEXT(BM_Paragraphs_Unclosed);

void BM_FirstBlock_Unclosed(benchmark::State &state)
{
    run(state, u"<div <br> ", [](QStringView t) { return HTMLText::firstBlock(t); });
}
LONG_TEXT(BM_FirstBlock_Unclosed);

} // namespace
