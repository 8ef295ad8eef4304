#pragma once

#include "app/console.h"
#include "foundation/date.h"
#include "foundation/record.h"

#include "records/ipodetail.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <optional>

// The "--selftest" mode: runs the program's own parsers and rules against
// built-in inputs and the fixture files of one folder, prints one line per
// failed check and a total. Writes nothing, uses no network, no event loop.
class SelfTest
{
public:
    // Runs every group in its fixed order on the fixtures folder, explores
    // each extra file, prints the last line; true when no check failed.
    static bool run(const QString &fixturesFolder, const QStringList &extra,
                    const Console::LineSink &out = Console::standardOutput());

    // A fixture or an explored file is read only when it is a regular file of
    // at most this size: anything else counts as unreadable.
    static constexpr qint64 maxFileSize = 64 * 1024 * 1024;

    explicit SelfTest(Console::LineSink out);

    // A passed check prints nothing; a failed one prints "FAIL  " and the
    // label, then "  →  " and the detail when there is one. The detail is
    // made only on failure.
    void check(const QString &label, bool condition, const std::function<QString()> &detail = {});

    // A check of got == want, with "got …, want …" as its detail.
    template <class T>
    void equal(const QString &label, const T &got, const T &want)
    {
        check(label, got == want, [&]() -> QString {
            using namespace Qt::Literals::StringLiterals;
            return u"got "_s + renderValue(got) + u", want "_s + renderValue(want);
        });
    }

    qint64 passes() const
    {
        return m_passes;
    }
    qint64 failures() const
    {
        return m_failures;
    }

    // The instant every group takes as now: 1 December 2026, 11:00 India time.
    static Date fixedToday();

    // The rendering of a value in a failure detail.
    template <class T>
    static QString renderValue(const T &value)
    {
        return Record::render(value);
    }
    // A set lists its elements in no defined order; sorted here, so that a
    // failure line replays the same way.
    template <class T>
    static QString renderValue(const QSet<T> &value)
    {
        QList<T> list(value.begin(), value.end());
        std::sort(list.begin(), list.end());
        return Record::render(list);
    }

    // The check groups, in the order run() calls them.
    void text();
    void updates();
    void boardMeetings(const QByteArray &cases);
    void quarters();
    void mainboardDetail(const QByteArray &reply, Date today);
    void smeDetail(const QByteArray &reply, Date today);
    void lists(const QByteArray &report, const QByteArray &main, const QByteArray &sme, const QByteArray &empty,
               const QByteArray &subs, Date today);
    void gmpHistory(const QByteArray &live, const QByteArray &listed, Date today);
    // One summary line of a saved event-calendar reply; records no check.
    void explore(const QString &path);

    // An IPO's lot tiers as "label|lots|shares|amount" texts (-1 for an absent number).
    static QList<QString> tiers(const IPODetail &detail);

private:
    // The bytes of a fixture, or nothing after reporting it missing.
    std::optional<QByteArray> data(const QString &folder, const QString &name);
    void print(const QString &line)
    {
        m_out(line);
    }

    Console::LineSink m_out;
    qint64 m_passes = 0;
    qint64 m_failures = 0;
};
