// Classifying one load of the exchange's board-meeting notices: every notice
// goes through movedFrom, isResult and periodKey. Goal: 5,000 notices in under
// 50 ms on one core. Measured for 1,000, 5,000 and 50,000 notices; the
// single rules for 5,000.

#include "firstcall.h"
#include "results/boardmeetingrules.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <map>
#include <random>

using namespace Qt::Literals::StringLiterals;

namespace {

// isResult reads both texts; movedFrom and periodKey are given the description only.
struct Notice
{
    QString purpose;
    QString description;
};

constexpr int noticeCount = 5000;

// Notices shaped like the exchange's own rows, made from a fixed seed so that
// every run measures the same texts.
class NoticeMaker
{
public:
    // All notices come from one run of random draws, so a shorter list from a fresh maker is the
    // beginning of a longer one: the first 1,000 of 5,000 are the notices of the 1,000 run.
    QList<Notice> make(int count)
    {
        QList<Notice> notices;
        notices.reserve(count);
        for (int i = 0; i < count; ++i)
            notices.append(one());
        return notices;
    }

private:
    // Both ends are included. The engine's numbers are fixed by the C++ standard but the
    // distribution's mapping is not, so texts repeat between runs of one build and may differ
    // under another standard library.
    int pick(int lo, int hi)
    {
        return std::uniform_int_distribution<int>(lo, hi)(m_random);
    }
    // Returns a reference into the list, which must outlive its use and must not be empty: a size
    // of 0 would ask pick for the range 0 to -1. The lists passed here are static and filled.
    template <class List>
    const auto &any(const List &list)
    {
        return list[pick(0, int(list.size()) - 1)];
    }

    QString symbol()
    {
        QString s;
        // Drawn once before the loop; in the loop's condition it would be rolled again for each
        // letter.
        const int length = pick(3, 10);
        for (int i = 0; i < length; ++i)
            s += QChar(u'A' + pick(0, 25));
        return s;
    }

    // Ten first words and eight second ones give 80 possible names.
    QString company()
    {
        static const QStringList first{u"Bharat"_s, u"Sunrise"_s, u"Ganga"_s,   u"Shree"_s,   u"Vardhman"_s,
                                       u"Apex"_s,   u"Kaveri"_s,  u"Nilgiri"_s, u"Trident"_s, u"Orient"_s};
        static const QStringList second{u"Industries"_s,     u"Finance"_s,   u"Textiles"_s, u"Pharma"_s,
                                        u"Infra Projects"_s, u"Chemicals"_s, u"Steel"_s,    u"Foods"_s};
        return any(first) + u' ' + any(second) + u" Limited"_s;
    }

    struct Day
    {
        int year, month, day;
    };

    Day day()
    {
        // The month is drawn first, then the year and day, as a braced list is evaluated from left
        // to right. Another order would change the texts made from the same seed. Days stop at 28
        // so that each one exists in February too.
        const int month = pick(1, 12);
        return Day{pick(2025, 2027), month, pick(1, 28)};
    }

    static QString monthName(int month)
    {
        static const QStringList names{u"January"_s,   u"February"_s, u"March"_s,    u"April"_s,
                                       u"May"_s,       u"June"_s,     u"July"_s,     u"August"_s,
                                       u"September"_s, u"October"_s,  u"November"_s, u"December"_s};
        return names[month - 1];
    }

    // The many ways companies write a day.
    QString written(Day d)
    {
        static const QStringList shortMonths{u"Jan"_s, u"Feb"_s, u"Mar"_s, u"Apr"_s, u"May"_s, u"Jun"_s,
                                             u"Jul"_s, u"Aug"_s, u"Sep"_s, u"Oct"_s, u"Nov"_s, u"Dec"_s};
        static const QStringList suffixes{u"st"_s, u"nd"_s, u"rd"_s, u"th"_s};
        // Six equally likely forms. For 3 May 2026 they are, in order: "May 3, 2026",
        // "03-May-2026", "3rd May, 2026", "03/05/2026", "Monday, 3 May 2026" and "3 May 2026".
        switch (pick(0, 5)) {
        case 0: return monthName(d.month) + u' ' + QString::number(d.day) + u", "_s + QString::number(d.year);
        case 1: return u"%1-%2-%3"_s.arg(d.day, 2, 10, QChar(u'0')).arg(shortMonths[d.month - 1]).arg(d.year);
        case 2:
            return QString::number(d.day) + suffixes[std::min(d.day, 4) - 1] + u' ' + monthName(d.month) + u", "_s
                   + QString::number(d.year);
        case 3: return u"%1/%2/%3"_s.arg(d.day, 2, 10, QChar(u'0')).arg(d.month, 2, 10, QChar(u'0')).arg(d.year);
        case 4:
            return u"Monday, "_s + QString::number(d.day) + u' ' + monthName(d.month) + u' ' + QString::number(d.year);
        default: return QString::number(d.day) + u' ' + monthName(d.month) + u' ' + QString::number(d.year);
        }
    }

    // Chosen without regard to the meeting's own day. The forms vary as well: month first, ordinal
    // day, dotted numbers, and a month with no day.
    QString quarterEnd()
    {
        static const QStringList ends{u"September 30, 2026"_s, u"30th June, 2026"_s, u"March 31, 2026"_s,
                                      u"31st December 2025"_s, u"30.09.2026"_s,      u"June 2026"_s};
        return any(ends);
    }

    Notice one()
    {
        // Symbol and company are drawn for every notice, even where the chosen text uses neither.
        // Making them only on demand would shift the later draws and so change the texts.
        const QString sym = symbol();
        const QString name = company();
        switch (pick(0, 9)) {
        // The three days are separate draws, so they follow no order in time and can be written in
        // three different forms.
        case 0:
            return {u"Board Meeting Rescheduled"_s,
                    sym + u" : "_s + written(day())
                        + u" : The Company has informed the Exchange that a Board meeting to be held on "_s
                        + written(day()) + u" has been re-scheduled. Further, the meeting will be held on "_s
                        + written(day()) + u", to consider the financial results for the quarter ended "_s
                        + quarterEnd()};
        // Two of the ten outcomes share this short text, so about a fifth of the notices have it.
        case 1:
        case 2:
            return {u"Financial Results"_s,
                    u"To consider and approve the financial results for the quarter ended "_s + quarterEnd()};
        case 3:
            return {u"Financial Results/Dividend"_s,
                    name + u" has informed the Exchange about Board Meeting to be held on "_s + written(day())
                        + u" to inter-alia consider and approve the Audited Standalone and Consolidated Financial "
                          u"Results of the Company for the quarter and financial year ended "_s
                        + quarterEnd() + u" and to recommend final dividend, if any."_s};
        case 4:
            // The purpose says nothing of results here; only the description does, so this row
            // exercises the second argument of isResult.
            return {u"Other business matters"_s,
                    name + u" has informed the Exchange about Board Meeting to be held on "_s + written(day())
                        + u" to inter-alia consider and approve the Unaudited Financial Results of the Company for "
                          u"the quarter and half year ended "_s
                        + quarterEnd() + u"."_s};
        case 5:
            return {u"Other business matters"_s,
                    u"Cancellation of the Board Meeting scheduled on "_s + written(day())
                        + u" for considering fund raising by way of preferential issue."_s};
        case 6:
            return {u"Other business matters"_s,
                    name + u" has informed the Exchange that the Board Meeting of the Company scheduled on "_s
                        + written(day()) + u" has been postponed to "_s + written(day())
                        + u" due to unavoidable circumstances."_s};
        case 7:
            return {u"Fund Raising"_s,
                    u"To consider and approve raising of funds by way of issue of equity shares through Qualified "
                    u"Institutions Placement or any other permissible mode."_s};
        case 8:
            return {u"Buyback"_s,
                    u"To consider a proposal for Buyback of fully paid-up equity shares of the Company."_s};
        default:
            return {u"Financial Results"_s,
                    u"Board meeting to be held on "_s + written(day())
                        + u" to consider and approve the financial results for the period ended "_s + quarterEnd()
                        + u". Trading window shall remain closed from "_s + written(day())
                        + u" till 48 hours after "
                          u"the declaration of results."_s};
        }
    }

    std::mt19937 m_random{20260401};
};

// Each count is made once and kept until the program ends. References handed out stay valid when
// another count is added, because std::map does not move its elements.
const QList<Notice> &notices(int count = noticeCount)
{
    static std::map<int, QList<Notice>> made;
    auto it = made.find(count);
    if (it == made.end())
        it = made.emplace(count, NoticeMaker().make(count)).first;
    return it->second;
}

// The count of results is returned so that the caller can hand it to DoNotOptimize; the two other
// answers are passed to it here. Without that the compiler could drop work whose outcome nobody
// reads.
int classify(const QList<Notice> &all)
{
    int results = 0;
    for (const Notice &n : all) {
        benchmark::DoNotOptimize(BoardMeetingRules::movedFrom(n.description));
        if (BoardMeetingRules::isResult(n.purpose, n.description))
            ++results;
        benchmark::DoNotOptimize(BoardMeetingRules::periodKey(n.description));
    }
    return results;
}

// The count is that of one pass. The counter multiplies it by the iterations, divides by the time
// and inverts the rate: 5,000 notices in 50 ms are 100,000 a second, shown as 10 µs each.
void setCounters(benchmark::State &state, qsizetype count)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    // Seconds per notice, shown as time.
    state.counters["per_notice"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ClassifyNotices(benchmark::State &state)
{
    const QList<Notice> &all = notices(int(state.range(0)));
    // Done before the loop so that the first pass does not pay for compiling; the first-call run
    // below measures that cost instead.
    BoardMeetingRules::compilePatterns();
    for (auto _ : state)
        benchmark::DoNotOptimize(classify(all));
    setCounters(state, all.size());
}
BENCHMARK(BM_ClassifyNotices)->ArgName("notices")->Arg(1000)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The first 5,000 notices of a fresh process, patterns compiled on the way.
const bool firstClassify = FirstCall::add(
    "BM_ClassifyNotices", [] { return QByteArray(); },
    [](const QByteArray &) {
        // The notices are made during setup, outside the timed call. The lambda holds its own
        // QList, which shares the data rather than copying it.
        const QList<Notice> all = notices();
        return [all] { benchmark::DoNotOptimize(classify(all)); };
    });

// The three operations alone, to see where the time goes.
void BM_MovedFrom(benchmark::State &state)
{
    // The range-for evaluates notices() once per pass, so the map lookup is spread over 5,000
    // notices.
    for (auto _ : state)
        for (const Notice &n : notices())
            benchmark::DoNotOptimize(BoardMeetingRules::movedFrom(n.description));
    setCounters(state, notices().size());
}
BENCHMARK(BM_MovedFrom)->Unit(benchmark::kMillisecond);

void BM_IsResult(benchmark::State &state)
{
    for (auto _ : state)
        for (const Notice &n : notices())
            benchmark::DoNotOptimize(BoardMeetingRules::isResult(n.purpose, n.description));
    setCounters(state, notices().size());
}
BENCHMARK(BM_IsResult)->Unit(benchmark::kMillisecond);

void BM_PeriodKey(benchmark::State &state)
{
    for (auto _ : state)
        for (const Notice &n : notices())
            benchmark::DoNotOptimize(BoardMeetingRules::periodKey(n.description));
    setCounters(state, notices().size());
}
BENCHMARK(BM_PeriodKey)->Unit(benchmark::kMillisecond);

// classify does not call normalise itself, so this time is not a further share to add to the three
// rules above.
void BM_Normalise(benchmark::State &state)
{
    for (auto _ : state)
        for (const Notice &n : notices())
            benchmark::DoNotOptimize(BoardMeetingRules::normalise(n.description));
    setCounters(state, notices().size());
}
BENCHMARK(BM_Normalise)->Unit(benchmark::kMillisecond);

} // namespace
