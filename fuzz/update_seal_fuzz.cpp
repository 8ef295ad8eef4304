// A bundle's seal (Contents/_CodeSignature/CodeResources), read from
// outside bytes against a fixed bundle. Whatever the seal says, the check
// ends; and it passes only for a seal that lists exactly the bundle as it is
// (the seal this program writes of it, member order, spacing and members
// the format does not define aside).

#include "fuzztarget.h"
#include "update/bundleseal.h"
#include "update/filetree.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

void write(const QString &path, const QByteArray &bytes, QFile::Permissions permissions = {})
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    file.close();
    if (permissions)
        file.setPermissions(permissions);
}

struct Bundle
{
    Bundle()
    {
        path = dir.filePath(u"Orvane.app"_s);
        write(path + u"/Contents/Info.plist"_s, "<plist version=\"1.0\"><dict/></plist>");
        write(path + u"/Contents/MacOS/Orvane"_s, "#!/bin/sh\n",
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ::symlink("MacOS/Orvane", QFile::encodeName(path + u"/Contents/program"_s).constData());
        BundleSeal::seal(path);
        QFile own(path + u"/"_s + BundleSeal::sealPath());
        own.open(QIODevice::ReadOnly);
        ownSeal = QJsonDocument::fromJson(own.readAll());
    }
    QTemporaryDir dir;
    QString path;
    QJsonDocument ownSeal;
};

} // namespace

ORVANE_FUZZ_TARGET(update_seal)
{
    static Bundle bundle;
    const QByteArray seal(reinterpret_cast<const char *>(data), qsizetype(size));
    write(bundle.path + u"/"_s + BundleSeal::sealPath(), seal);
    if (!BundleSeal::verify(bundle.path).ok)
        return;
    // Members a seal entry does not define say nothing and are passed over;
    // what it lists is each file's digest and executable flag, and the links.
    const QJsonObject given = QJsonDocument::fromJson(seal).object();
    QJsonObject listed;
    const QJsonObject files = given.value(u"files"_s).toObject();
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QJsonObject entry = it.value().toObject();
        listed.insert(it.key(), QJsonObject{{u"sha256"_s, entry.value(u"sha256"_s)},
                                            {u"executable"_s, entry.value(u"executable"_s)}});
    }
    Fuzz::check(listed == bundle.ownSeal.object().value(u"files"_s).toObject()
                    && given.value(u"links"_s) == bundle.ownSeal.object().value(u"links"_s),
                "a seal that lists something else than the bundle passes");
}
