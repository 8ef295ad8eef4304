#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

// The file operations of a bundle folder, none of which ever follows a
// symbolic link: a link is listed, copied and removed as a link. The seal,
// the unpacker and the installer share them.
namespace FileTree {

struct Entry
{
    enum class Kind { directory, file, symlink, other };

    // Relative to the listed folder, parts joined by "/".
    QString path;
    Kind kind = Kind::other;
    // Any of the three execute bits (files only).
    bool executable = false;
    // What a link points to, as written in it (links only).
    QString target;
};

// Every item below `root` (not the root itself), in path order. Nothing when
// the root is not a real folder (a link to one does not count), a folder
// cannot be read, or a name is not UTF-8 text.
std::optional<QList<Entry>> list(const QString &root);

// Whether the link at `linkPath` (relative to `root`) leads, through any
// further links, to an item that exists inside `root`. Each step is taken on
// the disk, so "a/.." where "a" is a link is judged by where "a" really is.
bool resolvesInside(const QString &root, QStringView linkPath);

// Whether a link target, read from the folder that holds the link at
// `linkPath`, stays inside the root by its text alone: relative, not empty,
// and never climbing above the root.
bool staysInside(QStringView linkPath, QStringView target);

// The path of an item below a folder, its relative path taken as it is
// written (QDir::filePath takes a name that begins with ":" for a resource
// and drops the folder).
QString below(const QString &folder, const QString &relative);

// Whether anything stands at the path (a dangling link counts).
bool exists(const QString &path);
// A real folder, not a link to one.
bool isRealDirectory(const QString &path);

// Copies a folder to a path where nothing stands yet: folders, files with
// their permission bits, links as links. Anything else fails the copy. A
// failed copy leaves what it made; the caller removes it.
bool copy(const QString &from, const QString &to);

// Removes whatever stands at the path; a link is removed, never followed,
// and a folder is emptied through descriptors, so that nothing below it is
// reached through a link, even one planted while it is being emptied.
// Failures are ignored.
void remove(const QString &path);

// How a guarded folder was found (see removeIn).
enum class Opened { ok, missing, refused };

// The removals below work inside a folder whose last `guardedParts` path
// parts are opened one by one without following a link (the parts above
// may be links): a link there, or something other than a folder, refuses
// the whole operation and nothing is removed. Inside, they descend as
// remove() does.
//
// Removes the entry `name` of the folder.
Opened removeIn(const QString &folder, const QString &name, int guardedParts);
// Removes every entry of the folder that `keep` does not keep.
Opened removeEntries(const QString &folder, const std::function<bool(const QString &name)> &keep, int guardedParts);
// Removes the folder itself with everything in it.
Opened removeFolder(const QString &folder, int guardedParts);

// The SHA-256 of a regular file read in 1 MiB pieces, as 64 lower-case
// hexadecimal digits; nothing when it cannot be opened or read. With
// `noFollow`, a link at the path is refused rather than read through.
std::optional<QString> sha256(const QString &path, bool noFollow = false);

} // namespace FileTree
