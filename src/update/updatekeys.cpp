/*
 * Gives each update setting its one literal key, so that writers and readers cannot drift apart in
 * spelling, and reads the rejected builds through the key function of the same name.
 */
#include "update/updatekeys.h"

#include "platform/userdefaults.h"

using namespace Qt::Literals::StringLiterals;

namespace UpdateKeys {

QString launchBuild()
{
    return u"update.launchBuild"_s;
}

QString unfinishedLaunches()
{
    return u"update.unfinishedLaunches"_s;
}

QString highestListedBuild()
{
    return u"update.highestListedBuild"_s;
}

QString rejectedBuilds()
{
    return u"update.rejectedBuilds"_s;
}

QString lastCheck()
{
    return u"update.lastCheck"_s;
}

QList<qint64> rejectedBuilds(const UserDefaults &defaults)
{
    return defaults.integerList(rejectedBuilds()).value_or(QList<qint64>{});
}

} // namespace UpdateKeys
