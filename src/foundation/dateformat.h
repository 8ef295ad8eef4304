#pragma once

#include "foundation/date.h"

#include <QString>
#include <QStringView>

#include <memory>
#include <optional>

// A fixed-locale LDML date formatter in India time ("Asia/Kolkata"), Gregorian
// calendar. Dates exchanged with a source or used as keys use Locale::posix
// (en_US_POSIX); dates shown to the user use Locale::india (en_IN).
//
// Parsing is strict: the whole text must fit the pattern, else there is no
// date. Build one formatter per pattern once (a function-local static) and
// share it; format() and parse() are safe from several threads at once.
class DateFormat
{
public:
    enum class Locale { posix, india };

    DateFormat(QStringView pattern, Locale locale = Locale::posix);
    ~DateFormat();
    DateFormat(const DateFormat &) = delete;
    DateFormat &operator=(const DateFormat &) = delete;

    QString pattern() const
    {
        return m_pattern;
    }

    QString format(Date instant) const;
    std::optional<Date> parse(QStringView text) const;

private:
    struct Impl;
    QString m_pattern;
    std::unique_ptr<Impl> d;
};
