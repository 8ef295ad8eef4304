#include "update/updatekeys.h"

#include "platform/userdefaults.h"

namespace UpdateKeys {

QList<qint64> rejectedBuilds(const UserDefaults &defaults)
{
    return defaults.integerList(rejectedBuilds()).value_or(QList<qint64>{});
}

} // namespace UpdateKeys
