#pragma once

// The data the benchmarks share: 5,000 result events as a load holds them,
// and a cache seeded with them, their caps and a mainboard list.

#include "foundation/calendar.h"
#include "foundation/date.h"
#include "platform/datacache.h"
#include "records/companyresult.h"

#include <QList>

#include <QCoroTask>

namespace BenchData {

inline constexpr int eventCount = 5000;

const Calendar &ist();
// Sunday 10 May 2026, 11:00 India time.
Date now();
// 5,000 events of 2,500 companies spread over the days a load keeps, by
// day, then symbol; fixed seed.
QList<CompanyResult> events();
// Saves the events (fetched now()), caps for most symbols and the mainboard.
QCoro::Task<> seed(DataCache *cache, QList<CompanyResult> events);

} // namespace BenchData
