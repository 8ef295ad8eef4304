#pragma once

// The data the benchmarks share: 5,000 result events as a load holds them,
// and a cache seeded with them, their caps and a mainboard list.

#include "foundation/calendar.h"
#include "foundation/date.h"
#include "platform/datacache.h"
#include "records/companyresult.h"

#include <QList>
#include <QSet>

#include <QCoroTask>

namespace BenchData {

inline constexpr int eventCount = 5000;

const Calendar &ist();
// Sunday 10 May 2026, 11:00 India time.
Date now();
// `count` events of count / 2 companies spread over the days a load keeps,
// by day, then symbol, laid out in memory as a load holds them; each seed
// gives its own fixed set.
QList<CompanyResult> events(int count = eventCount, unsigned seed = 20260510);
// Every hundredth meeting of a set, as moved away.
QSet<QString> movedKeysOf(const QList<CompanyResult> &events);
// Saves the events (fetched now()) with the moved keys, caps for most
// symbols and a mainboard list of the symbols (at least 2,300).
QCoro::Task<> seed(DataCache *cache, QList<CompanyResult> events, QSet<QString> movedKeys = {});

} // namespace BenchData
