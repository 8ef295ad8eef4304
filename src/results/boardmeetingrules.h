#pragma once

#include "results/noticeday.h"

#include <QString>
#include <QStringView>

#include <optional>

// Text rules that read one board-meeting notice of the exchange's event
// calendar: does it announce results, which period does it report, which day
// had a moved meeting been set for. Stateless; every function may run on any
// thread at the same time as others.
namespace BoardMeetingRules {

// The canonical form in which descriptions are searched.
QString normalise(QStringView text);
// The day written at the very start of a lower-case text.
std::optional<Day> looseDate(QStringView text);
// The day for which a moved or cancelled meeting had been set.
std::optional<Day> movedFrom(QStringView description);
// True when the notice announces financial results.
bool isResult(QStringView purpose, QStringView description);
// The period key (year × 100 + month) of the period end named in the description.
std::optional<int> periodKey(QStringView description);
// The period key of the last calendar-quarter end strictly before the day.
// The arguments are not checked; a year so large that the key does not fit
// 64 bits gives a key that names no quarter, never undefined arithmetic.
qint64 fallbackKey(qint64 year, qint64 month, qint64 day);

// What the purpose alone says about a notice: a result, none, or nothing
// yet (then the description decides). isResult() is this, else what the
// description says.
std::optional<bool> purposeSaysResult(QStringView purpose);

// Compiles every pattern now instead of on first use and returns how many
// there are; a pattern that does not compile stops the process.
int compilePatterns();

// One description asked about by several rules: its lower-case and
// normalised forms are made once, for all of them. The answers are those of
// the functions above; the text must outlive the object, or its reset().
class Notice
{
public:
    explicit Notice(QStringView description = {})
        : m_description(description)
    {
    }
    // Another description, whose forms are written into the room of this
    // one's.
    void reset(QStringView description);

    std::optional<Day> movedFrom();
    bool isResult(QStringView purpose);
    // What the description alone says, for a purpose that settles nothing
    // (see purposeSaysResult).
    bool describesResults();
    std::optional<int> periodKey();

private:
    const QString &lowerCase();
    const QString &normalised();

    QStringView m_description;
    QString m_lowerCase;
    QString m_normalised;
    bool m_hasLowerCase = false;
    bool m_hasNormalised = false;
};

} // namespace BoardMeetingRules
