/*
 * Loads fixture files and builds fixed India-time dates for tests.
 */
#include "support/testdata.h"

#include "foundation/calendar.h"

#include <QFile>

#include <gtest/gtest.h>

namespace TestData {

QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(ORVANE_FIXTURES_DIR "/") + QString::fromUtf8(name));
    if (!file.open(QIODevice::ReadOnly)) {
        // Does not stop the test, which goes on with empty bytes.
        ADD_FAILURE() << "missing fixture " << name;
        return {};
    }
    return file.readAll();
}

Date day(int year, int month, int dayOfMonth)
{
    // The date must exist in the calendar.
    return *Calendar::india().date(year, month, dayOfMonth);
}

Date at(int year, int month, int dayOfMonth, int hour, int minute)
{
    // 9:15 adds 32400 + 900 = 33300 seconds.
    return day(year, month, dayOfMonth).adding(hour * 3600.0 + minute * 60.0);
}

} // namespace TestData
