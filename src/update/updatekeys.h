#pragma once

#include <QList>
#include <QString>

class UserDefaults;

// The update bookkeeping in the settings store: every key of the update
// subsystem, in one place.
namespace UpdateKeys {

// The build the last installation put in place; never cleared.
QString launchBuild();
// Starts of that build since it last ran healthily or quit normally.
QString unfinishedLaunches();
// The highest build seen in a verified update list; only ever grows.
QString highestListedBuild();
// Builds that were rolled back, ascending, no repeats; never offered again.
QString rejectedBuilds();
// Seconds since 1970 of the last check that ended without an error.
QString lastCheck();

// The rejected builds; empty when the key is absent or holds anything but a
// list of whole numbers.
QList<qint64> rejectedBuilds(const UserDefaults &defaults);

} // namespace UpdateKeys
