// A downloaded build archive, unpacked. Whatever its bytes, nothing is
// written beside the folder it is unpacked into, and what is written keeps
// the unpacker's promises: every link leads to an item inside, no mode goes
// beyond 0755, and only files, folders and links stand there.

#include "fuzztarget.h"
#include "update/archiveunpacker.h"
#include "update/filetree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

ORVANE_FUZZ_TARGET(update_archive)
{
    static QTemporaryDir root;
    Fuzz::check(root.isValid(), "no temporary folder");
    const QString work = root.filePath(u"run"_s);
    FileTree::remove(work);
    QDir().mkpath(work + u"/dest"_s);

    const QString archive = work + u"/update.zip"_s;
    QFile file(archive);
    Fuzz::check(file.open(QIODevice::WriteOnly), "the archive cannot be written");
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();

    const QString dest = work + u"/dest"_s;
    const ArchiveUnpacker::Outcome outcome = ArchiveUnpacker::unpack(archive, dest);
    const QStringList beside =
        QDir(work).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    Fuzz::check(beside == QStringList({u"dest"_s, u"update.zip"_s}), "something was written beside the destination");
    Fuzz::check(QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    == QStringList{u"run"_s},
                "something was written beside the work folder");
    if (!outcome.ok)
        return;

    const auto entries = FileTree::list(dest);
    Fuzz::check(entries.has_value(), "an unpacked tree cannot be listed");
    for (const FileTree::Entry &entry : *entries) {
        Fuzz::check(entry.kind != FileTree::Entry::Kind::other, "a device, pipe or socket was unpacked");
        if (entry.kind == FileTree::Entry::Kind::symlink) {
            Fuzz::check(FileTree::resolvesInside(dest, entry.path), "an unpacked link leads outside");
            continue;
        }
        struct stat st;
        Fuzz::check(::lstat(QFile::encodeName(FileTree::below(dest, entry.path)).constData(), &st) == 0,
                    "an unpacked item vanished");
        Fuzz::check((st.st_mode & 07777 & ~0755u) == 0, "an unpacked mode goes beyond 0755");
    }
}
