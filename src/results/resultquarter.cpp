#include "results/resultquarter.h"

#include "foundation/calendar.h"
#include "results/boardmeetingrules.h"

#include <QHashFunctions>

#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

// The quarter's number in the fiscal year (April to March) and its months.
struct QuarterInfo
{
    int number;
    QStringView months;
};

QuarterInfo info(int endMonth)
{
    switch (endMonth) {
    case 6: return {1, u"Apr\u2013Jun"};
    case 9: return {2, u"Jul\u2013Sep"};
    case 12: return {3, u"Oct\u2013Dec"};
    default: return {4, u"Jan\u2013Mar"};
    }
}

// The calendar year in which the quarter's fiscal year ends.
qint64 fiscalEndYear(const ResultQuarter &q)
{
    return q.endMonth >= 4 ? qint64(q.endYear) + 1 : qint64(q.endYear);
}

QString twoDigits(qint64 year)
{
    return QString::asprintf("%02d", int(year % 100));
}

} // namespace

QString ResultQuarter::label() const
{
    const QuarterInfo q = info(endMonth);
    return u"Q"_s + QString::number(q.number) + u" FY"_s + twoDigits(fiscalEndYear(*this)) + u" \u00b7 "_s + q.months
           + u' ' + QString::number(endYear);
}

QString ResultQuarter::fiscalLabel() const
{
    const qint64 end = fiscalEndYear(*this);
    return u"FY "_s + QString::number(end - 1) + u'-' + twoDigits(end);
}

std::optional<Date> ResultQuarter::reportingStart(const Calendar &calendar) const
{
    // Month 13 is January of the next year: the calendar rolls it over, so
    // the December quarter needs no case of its own.
    if (endMonth == std::numeric_limits<int>::max())
        return std::nullopt;
    return calendar.date(endYear, endMonth + 1, 1);
}

ResultQuarter ResultQuarter::reporting(Date on, const Calendar &calendar)
{
    const Calendar::Day d = calendar.day(on);
    const qint64 key = BoardMeetingRules::fallbackKey(d.year, d.month, d.day);
    return ResultQuarter{int(key / 100), int(key % 100)};
}

std::array<ResultQuarter, 4> ResultQuarter::options(Date on, const Calendar &calendar)
{
    const ResultQuarter r = reporting(on, calendar);
    const int y = r.endYear;
    switch (r.endMonth) {
    case 3: return {{{y, 6}, {y, 3}, {y - 1, 12}, {y - 1, 9}}};
    case 6: return {{{y, 9}, {y, 6}, {y, 3}, {y - 1, 12}}};
    case 9: return {{{y, 12}, {y, 9}, {y, 6}, {y, 3}}};
    default: return {{{y + 1, 3}, {y, 12}, {y, 9}, {y, 6}}};
    }
}

size_t qHash(const ResultQuarter &quarter, size_t seed)
{
    return qHashMulti(seed, quarter.endYear, quarter.endMonth);
}
