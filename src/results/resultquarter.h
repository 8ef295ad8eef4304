#pragma once

#include "foundation/date.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

class Calendar;

// A fiscal quarter named by its last month (3, 6, 9 or 12).
struct ResultQuarter
{
    int endYear = 0;
    int endMonth = 0;

    // endYear × 100 + endMonth: the quarter key, equal to the period key of
    // the result events that report the quarter.
    int id() const
    {
        return endYear * 100 + endMonth;
    }
    // "Q4 FY26 · Jan–Mar 2026"
    QString label() const;
    // "FY 2025-26"
    QString fiscalLabel() const;
    // The start of the first day of the month after the quarter, in the
    // calendar's zone.
    std::optional<Date> reportingStart(const Calendar &calendar) const;

    // The quarter being reported on the instant's day: the last one that
    // ended strictly before it.
    static ResultQuarter reporting(Date on, const Calendar &calendar);
    // The quarter picker's four options, newest first; the reporting quarter
    // is always the second.
    static std::array<ResultQuarter, 4> options(Date on, const Calendar &calendar);

    friend bool operator==(const ResultQuarter &, const ResultQuarter &) = default;
};

size_t qHash(const ResultQuarter &quarter, size_t seed = 0);
