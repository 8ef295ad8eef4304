/*
 * Collects entries in a list and writes them in the order added, through libarchive, only when
 * writeTo() or bytes() is called. Names, targets and modes are taken as given, without checks.
 * Files from addFolder() are kept as paths and read at writing time, so the folder must still
 * exist then.
 */
#include "support/ziparchive.h"

#include "update/filetree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

void ZipArchive::addDirectory(const QString &name, int mode)
{
    m_items.append({Item::Kind::directory, name, {}, false, {}, mode});
}

void ZipArchive::addFile(const QString &name, const QByteArray &data, int mode)
{
    m_items.append({Item::Kind::file, name, data, false, {}, mode});
}

void ZipArchive::addSymlink(const QString &name, const QString &target)
{
    m_items.append({Item::Kind::symlink, name, {}, false, target, 0777});
}

bool ZipArchive::addFolder(const QString &folder, const QString &prefix)
{
    const auto entries = FileTree::list(folder);
    // A folder that can't be listed adds nothing, not even the prefix entry.
    if (!entries)
        return false;
    addDirectory(prefix, 0755);
    for (const FileTree::Entry &entry : *entries) {
        const QString name = prefix + entry.path;
        const QString path = QDir(folder).filePath(entry.path);
        switch (entry.kind) {
        case FileTree::Entry::Kind::directory: addDirectory(name + u'/', 0755); break;
        case FileTree::Entry::Kind::file:
            // Holds the encoded path in place of the content; writeTo() decodes it again. Of the
            // permissions only the executable flag is carried over.
            m_items.append({Item::Kind::file, name, QFile::encodeName(path), true, {}, entry.executable ? 0755 : 0644});
            break;
        case FileTree::Entry::Kind::symlink: addSymlink(name, entry.target); break;
        // Entries added before this one stay in the list.
        case FileTree::Entry::Kind::other: return false;
        }
    }
    return true;
}

bool ZipArchive::writeTo(const QString &path) const
{
    archive *writer = archive_write_new();
    archive_write_set_format_zip(writer);
    // Deflated at the quickest level: the tests want the format, not the size.
    archive_write_set_options(writer, m_stored ? "zip:compression=store" : "zip:compression-level=1");
    bool ok = archive_write_open_filename(writer, QFile::encodeName(path).constData()) == ARCHIVE_OK;
    for (const Item &item : m_items) {
        // The first failure ends the loop, but the writer is still closed and freed below.
        if (!ok)
            break;
        QByteArray data = item.data;
        if (item.dataIsPath) {
            QFile file(QFile::decodeName(item.data));
            ok = file.open(QIODevice::ReadOnly);
            data = file.readAll();
        }
        archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname_utf8(entry, item.name.toUtf8().constData());
        // A fixed time keeps the entries independent of when the test runs.
        archive_entry_set_mtime(entry, 1700000000, 0);
        switch (item.kind) {
        case Item::Kind::directory: archive_entry_set_filetype(entry, AE_IFDIR); break;
        case Item::Kind::file:
            archive_entry_set_filetype(entry, AE_IFREG);
            // Set before the header is written, because libarchive accepts no more data for an
            // entry than its declared size.
            archive_entry_set_size(entry, data.size());
            break;
        case Item::Kind::symlink:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink_utf8(entry, item.target.toUtf8().constData());
            break;
        }
        archive_entry_set_perm(entry, mode_t(item.mode));
        ok = ok && archive_write_header(writer, entry) == ARCHIVE_OK;
        // An empty file is complete with its header alone.
        if (ok && item.kind == Item::Kind::file && !data.isEmpty())
            ok = archive_write_data(writer, data.constData(), size_t(data.size())) == data.size();
        archive_entry_free(entry);
    }
    // Closing writes the ZIP's central directory, so its result counts too. It stands before "ok"
    // so that it runs even after a failure.
    ok = archive_write_close(writer) == ARCHIVE_OK && ok;
    archive_write_free(writer);
    return ok;
}

QByteArray ZipArchive::bytes() const
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"archive.zip"_s);
    // An empty result means that writing failed.
    if (!writeTo(path))
        return {};
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}
