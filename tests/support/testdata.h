#pragma once

#include "foundation/date.h"

#include <QByteArray>

// Small helpers most tests share.
namespace TestData {

// The bytes of a file in fixtures/; a missing file fails the running test.
QByteArray fixture(const char *name);

// The start of a day in India time.
Date day(int year, int month, int dayOfMonth);
// A time of a day in India time.
Date at(int year, int month, int dayOfMonth, int hour, int minute = 0);

} // namespace TestData
