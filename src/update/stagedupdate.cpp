/*
 * Keeps the record of a downloaded build as JSON in the support folder. Reading trusts neither the
 * file's size nor its path: the decoded record must also name a bundle in the folder that belongs
 * to its own build number, or it counts as absent.
 */
#include "update/stagedupdate.h"

#include "platform/atomicfile.h"
#include "platform/localfile.h"
#include "update/updateerror.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace {

// A staged record is a few hundred bytes; anything far larger is not one.
constexpr qint64 largestFile = 1024 * 1024;

} // namespace

QString StagedUpdate::filePath(const QString &supportDirectory)
{
    return QDir(supportDirectory).filePath(u"staged.json"_s);
}

bool StagedUpdate::liesWhereStagingPutsIt(const QString &supportDirectory) const
{
    // A path that changes when cleaned, such as one with ".." or a doubled slash, is refused, so
    // the plain text comparison below is enough.
    if (build < 1 || !QDir::isAbsolutePath(appPath) || QDir::cleanPath(appPath) != appPath)
        return false;
    const QFileInfo app(appPath);
    // With support folder /s and build 42 the parent must be /s/42/app: /s/42/app/X.app passes,
    // /s/42/app/sub/X.app and /s/41/app/X.app do not.
    const QString folder = QDir::cleanPath(supportDirectory + u'/' + QString::number(build) + u"/app"_s);
    return app.path() == folder && app.fileName().endsWith(u".app"_s) && app.fileName() != u".app"_s;
}

std::optional<StagedUpdate> StagedUpdate::read(const QString &supportDirectory)
{
    const auto bytes = LocalFile::readRegular(filePath(supportDirectory), largestFile);
    if (!bytes)
        return std::nullopt;
    const auto staged = Json::decode<StagedUpdate>(*bytes);
    if (!staged || !staged->liesWhereStagingPutsIt(supportDirectory))
        return std::nullopt;
    return staged;
}

void StagedUpdate::save(const QString &supportDirectory) const
{
    const auto bytes = Json::encode(*this);
    if (!bytes || !QDir().mkpath(supportDirectory) || !AtomicFile::write(filePath(supportDirectory), *bytes))
        throw UpdateError::download(u"could not record the download"_s);
}
