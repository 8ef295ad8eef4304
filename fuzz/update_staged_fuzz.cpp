// "staged.json", which lives in a folder the user can write. Whatever it
// holds, a staged update read from it names a bundle where a download of its
// build is unpacked, and reads back the same once written again.

#include "fuzztarget.h"
#include "update/stagedupdate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;

ORVANE_FUZZ_TARGET(update_staged)
{
    static QTemporaryDir support;
    Fuzz::check(support.isValid(), "no temporary folder");
    QFile file(StagedUpdate::filePath(support.path()));
    Fuzz::check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "staged.json cannot be written");
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();

    const auto staged = StagedUpdate::read(support.path());
    if (!staged)
        return;
    Fuzz::check(staged->liesWhereStagingPutsIt(support.path()), "a staged bundle outside the support folder is read");
    const QString prefix = QDir::cleanPath(support.path()) + u"/"_s + QString::number(staged->build) + u"/app/"_s;
    Fuzz::check(staged->appPath.startsWith(prefix) && !staged->appPath.mid(prefix.size()).contains(u'/'),
                "a staged bundle is not one entry of its build's app folder");
    staged->save(support.path());
    Fuzz::check(StagedUpdate::read(support.path()) == staged, "a staged update does not read back as written");
}
