/*
 * Lists, copies, removes and hashes items on disk through POSIX calls, treating a symbolic link as
 * an item of its own. Listing and copying go down by path and look at each item with lstat first.
 * Removal works on open folder descriptors instead: a folder is opened, its names are read, and
 * each child is removed relative to that descriptor. Two further checks decide whether a link
 * stays within a root, one by following it on disk and one by its text alone. Most helpers answer
 * with nothing or false at the first failure, while removal carries on past failures.
 */
#include "update/filetree.h"

#include <QDir>
#include <QFile>

#include <openssl/evp.h>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace FileTree {

namespace {

// Link chains longer than this are taken as a loop, as the kernel does.
constexpr int maxLinkHops = 40;

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// lstat rather than stat, so a link is described itself and not what it points to.
bool lstatOf(const QByteArray &path, struct stat &info)
{
    return ::lstat(path.constData(), &info) == 0;
}

// readlink cuts a long target short without an error, so a completely filled buffer counts as a
// failure. With 4096 bytes, the longest target accepted is 4095.
std::optional<QByteArray> readLink(const QByteArray &path)
{
    QByteArray buffer(4096, Qt::Uninitialized);
    const ssize_t n = ::readlink(path.constData(), buffer.data(), size_t(buffer.size()));
    if (n < 0 || n >= buffer.size())
        return std::nullopt;
    buffer.truncate(qsizetype(n));
    return buffer;
}

// Owns one descriptor and closes it at the end of the scope. A negative value is allowed and means
// the open failed; copying is forbidden because two owners would close the same number twice.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    {
    }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const
    {
        return m_fd;
    }
    bool isValid() const
    {
        return m_fd >= 0;
    }

private:
    int m_fd;
};

// closedir also closes the descriptor under the stream, which matters to namesAt().
struct DirCloser
{
    void operator()(DIR *dir) const
    {
        ::closedir(dir);
    }
};

// The names an open folder lists, "." and ".." left out; nothing when it
// cannot be read to the end.
std::optional<QList<QByteArray>> namesFrom(DIR *dir)
{
    QList<QByteArray> names;
    // readdir returns null both at the end and on an error, and only errno tells them apart. It is
    // cleared before each call because the loop body may have changed it.
    errno = 0;
    while (const dirent *item = ::readdir(dir)) {
        const QByteArray name(item->d_name);
        if (name != "." && name != "..")
            names.append(name);
        errno = 0;
    }
    if (errno != 0)
        return std::nullopt;
    return names;
}

// The names in a folder, "." and ".." left out; nothing when it cannot be read.
std::optional<QList<QByteArray>> namesIn(const QByteArray &folder)
{
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.constData()));
    if (!dir)
        return std::nullopt;
    return namesFrom(dir.get());
}

// Appends each item before its children. On failure `out` may be partly filled, so the caller must
// drop it, as list() does.
bool walk(const QByteArray &folder, const QString &relative, QList<Entry> &out)
{
    const auto names = namesIn(folder);
    if (!names)
        return false;
    for (const QByteArray &name : *names) {
        // A name that is not UTF-8 would be altered by the conversion to QString, and the entry's
        // path would no longer lead to the item.
        if (!QByteArrayView(name).isValidUtf8())
            return false;
        const QByteArray path = folder + '/' + name;
        struct stat info;
        if (!lstatOf(path, info))
            return false;
        // The kind starts as `other` and stays so for a device, pipe or socket; the caller decides
        // what to do with those.
        Entry entry;
        entry.path = relative.isEmpty() ? QString::fromUtf8(name) : relative + u'/' + QString::fromUtf8(name);
        if (S_ISDIR(info.st_mode)) {
            entry.kind = Entry::Kind::directory;
        } else if (S_ISREG(info.st_mode)) {
            entry.kind = Entry::Kind::file;
            // Mode 0755 gives true and 0644 gives false; a single execute bit, such as in 0645, is
            // enough.
            entry.executable = (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
        } else if (S_ISLNK(info.st_mode)) {
            entry.kind = Entry::Kind::symlink;
            const auto target = readLink(path);
            if (!target || !QByteArrayView(*target).isValidUtf8())
                return false;
            entry.target = QString::fromUtf8(*target);
        }
        out.append(entry);
        // The kind comes from lstat, so a link to a folder is not entered and cannot lead the walk
        // round in a circle.
        if (entry.kind == Entry::Kind::directory && !walk(path, entry.path, out))
            return false;
    }
    return true;
}

// Empty parts are dropped: "a//b/" gives "a" and "b". A leading slash vanishes as well, so callers
// must test for an absolute path on the text itself.
QStringList parts(QStringView path)
{
    QStringList list;
    for (QStringView part : path.split(u'/', Qt::SkipEmptyParts))
        list.append(part.toString());
    return list;
}

QByteArray under(const QByteArray &root, const QStringList &stack)
{
    QByteArray path = root;
    for (const QString &part : stack)
        path += '/' + encoded(part);
    return path;
}

// The target is created readable by its owner alone and gets its final bits only once all the data
// is in. O_EXCL makes the open fail if anything already stands there.
bool copyFile(const QByteArray &from, const QByteArray &to, mode_t mode)
{
    // copyItem() saw a regular file here, but O_NOFOLLOW still refuses a link that has taken its
    // place since.
    FileDescriptor in(::open(from.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!in.isValid())
        return false;
    FileDescriptor out(::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out.isValid())
        return false;
    std::unique_ptr<char[]> buffer(new char[1 << 20]);
    for (;;) {
        const ssize_t n = ::read(in.get(), buffer.get(), 1 << 20);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        // write may take less than it is given. If 1000 bytes were read and 600 written, the next
        // round starts at offset 600 with 400 left.
        for (ssize_t written = 0; written < n;) {
            const ssize_t w = ::write(out.get(), buffer.get() + written, size_t(n - written));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return false;
            written += w;
        }
    }
    // The mask drops the set-user, set-group and sticky bits. fchmod is not narrowed by the umask
    // as the mode given to open is, and fsync must succeed before the copy counts as done.
    return ::fchmod(out.get(), mode & 0777) == 0 && ::fsync(out.get()) == 0;
}

// Copies one item, and for a folder everything below it. Both symlink and mkdir fail when
// something already stands at `to`, so nothing is merged or replaced.
bool copyItem(const QByteArray &from, const QByteArray &to)
{
    struct stat info;
    if (!lstatOf(from, info))
        return false;
    // The target text is copied as it stands, so a relative link points to the matching place in
    // the copy, and a dangling one is copied too.
    if (S_ISLNK(info.st_mode)) {
        const auto target = readLink(from);
        return target && ::symlink(target->constData(), to.constData()) == 0;
    }
    if (S_ISREG(info.st_mode))
        return copyFile(from, to, info.st_mode);
    if (!S_ISDIR(info.st_mode))
        return false;
    if (::mkdir(to.constData(), 0700) != 0)
        return false;
    const auto names = namesIn(from);
    if (!names)
        return false;
    for (const QByteArray &name : *names)
        if (!copyItem(from + '/' + name, to + '/' + name))
            return false;
    // The folder's own bits last, so a read-only folder could still be filled.
    return ::chmod(to.constData(), info.st_mode & 0777) == 0;
}

// The names in an open folder, "." and ".." left out; nothing when it
// cannot be read. The descriptor stays open.
std::optional<QList<QByteArray>> namesAt(int folder)
{
    // closedir will close the descriptor it was given, so the stream gets a duplicate and the
    // caller keeps its own. The two share one read position: a second listing of the same
    // descriptor may start where the first ended.
    const int copy = ::dup(folder);
    if (copy < 0)
        return std::nullopt;
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(copy));
    // The stream owns the duplicate only if fdopendir succeeded; otherwise it has to be closed by
    // hand.
    if (!dir) {
        ::close(copy);
        return std::nullopt;
    }
    return namesFrom(dir.get());
}

// Fails on a link as well as on anything that is not a folder, so a descriptor returned from here
// is a real folder directly inside `parent`.
int openFolderAt(int parent, const QByteArray &name)
{
    return ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Removes the entry `name` of an open folder. A folder is opened without
// following a link and emptied through its descriptor; a link is unlinked.
void removeAt(int parent, const QByteArray &name)
{
    // An entry that is already gone is simply passed over.
    struct stat info;
    if (::fstatat(parent, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    if (!S_ISDIR(info.st_mode)) {
        ::unlinkat(parent, name.constData(), 0);
        return;
    }
    int fd = openFolderAt(parent, name);
    if (fd < 0 && errno == EACCES) {
        // A folder without read permission could not be listed.
        ::fchmodat(parent, name.constData(), (info.st_mode & 0777) | S_IRWXU, 0);
        fd = openFolderAt(parent, name);
    }
    const FileDescriptor folder(fd);
    if (folder.isValid()) {
        // A folder without write permission could not be emptied.
        ::fchmod(folder.get(), (info.st_mode & 0777) | S_IRWXU);
        // The names are read in full before the first removal, so deleting entries does not
        // disturb the listing. What cannot be removed stays, and then the final removal of the
        // folder fails too.
        if (const auto names = namesAt(folder.get()))
            for (const QByteArray &child : *names)
                removeAt(folder.get(), child);
    }
    // Fails on anything that is no longer an empty folder (a link put in its
    // place meanwhile included).
    ::unlinkat(parent, name.constData(), AT_REMOVEDIR);
}

// The folder `parts` below an open folder, each part opened without
// following a link.
std::pair<int, Opened> openGuarded(int start, const QList<QByteArray> &parts)
{
    // A duplicate is walked along, so `start` remains the caller's to close. Without any parts
    // that duplicate is the result. The caller owns the descriptor returned.
    int current = ::dup(start);
    for (const QByteArray &part : parts) {
        if (current < 0)
            break;
        const int next = openFolderAt(current, part);
        // Kept before close, which may overwrite errno.
        const int error = errno;
        ::close(current);
        // Only a name that does not exist counts as missing; a link, a file or a lack of
        // permission is refused.
        if (next < 0)
            return {-1, error == ENOENT ? Opened::missing : Opened::refused};
        current = next;
    }
    return {current, current < 0 ? Opened::refused : Opened::ok};
}

// Opens a folder whose last `guardedParts` parts must be real folders.
std::pair<int, Opened> openFolder(const QString &folder, int guardedParts)
{
    // Splits the path into a part opened normally and a guarded tail. "/a/b/c" with two guarded
    // parts opens "/a" and then "b" and "c" one by one. The loop stops at the empty part before
    // the leading slash, so asking for more parts than there are guards all of them from "/".
    QStringList parts = QDir::cleanPath(folder).split(u'/');
    QList<QByteArray> guarded;
    while (guardedParts-- > 0 && parts.size() > 1 && !parts.last().isEmpty())
        guarded.prepend(encoded(parts.takeLast()));
    const QString above = parts.join(u'/');
    const FileDescriptor base(
        ::open(encoded(above.isEmpty() ? u"/"_s : above).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // errno still belongs to the open above, as nothing has been called in between that could
    // change it.
    if (!base.isValid())
        return {-1, errno == ENOENT ? Opened::missing : Opened::refused};
    return openGuarded(base.get(), guarded);
}

} // namespace

Opened removeIn(const QString &folder, const QString &name, int guardedParts)
{
    const auto [fd, opened] = openFolder(folder, guardedParts);
    const FileDescriptor open(fd);
    // The name must be a single part: a slash, "." or ".." would reach something other than an
    // entry of this folder. Such a name removes nothing, and the answer still tells how the folder
    // was opened.
    if (opened == Opened::ok && !name.isEmpty() && !name.contains(u'/') && name != u"." && name != u"..")
        removeAt(open.get(), encoded(name));
    return opened;
}

Opened removeEntries(const QString &folder, const std::function<bool(const QString &name)> &keep, int guardedParts)
{
    const auto [fd, opened] = openFolder(folder, guardedParts);
    const FileDescriptor open(fd);
    if (opened != Opened::ok)
        return opened;
    // `keep` sees the decoded name, but removal uses the bytes as read, so a name that does not
    // survive decoding is still found.
    if (const auto names = namesAt(open.get()))
        for (const QByteArray &name : *names)
            if (!keep(QFile::decodeName(name)))
                removeAt(open.get(), name);
    return opened;
}

Opened removeFolder(const QString &folder, int guardedParts)
{
    const auto [fd, opened] = openFolder(folder, guardedParts);
    const FileDescriptor open(fd);
    if (opened != Opened::ok)
        return opened;
    // "/a/b/c" gives the parent "/a/b" and the entry "c". The parent has one part fewer, so two
    // guarded parts become one, and "b" stays guarded.
    const QString clean = QDir::cleanPath(folder);
    const qsizetype slash = clean.lastIndexOf(u'/');
    // Opened above only to refuse a link at a guarded part, its own part
    // included; removed through its parent, where removeAt does not follow
    // a link either, should one have been put in its place meanwhile.
    const auto [parentFd, parentOpened] =
        openFolder(slash <= 0 ? u"/"_s : clean.left(slash), std::max(guardedParts - 1, 0));
    const FileDescriptor parent(parentFd);
    if (parentOpened != Opened::ok)
        return parentOpened;
    removeAt(parent.get(), encoded(clean.mid(slash + 1)));
    return Opened::ok;
}

std::optional<QList<Entry>> list(const QString &root)
{
    // Needed because opendir would follow a link at the root.
    if (!isRealDirectory(root))
        return std::nullopt;
    QList<Entry> entries;
    if (!walk(encoded(root), QString(), entries))
        return std::nullopt;
    // readdir promises no order; sorting makes the result repeatable. A folder still comes before
    // its contents, though not always directly before them: "a", "a-b", "a/c", since "-" sorts
    // before "/".
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.path < b.path; });
    return entries;
}

// `stack` is the place reached so far below the root, `pending` the parts still to take. For the
// link "b/l" with target "../a/x", the stack goes from "b" to empty, to "a", to "a/x", and the
// answer is true if both exist and neither is a link that leads out.
bool resolvesInside(const QString &root, QStringView linkPath)
{
    const QByteArray base = encoded(root);
    QStringList stack = parts(linkPath);
    if (stack.isEmpty())
        return false;
    const auto first = readLink(under(base, stack));
    if (!first)
        return false;
    stack.removeLast(); // from the folder that holds the link
    QStringList pending = parts(QString::fromUtf8(*first));
    if (first->isEmpty() || first->startsWith('/'))
        return false;

    // Counts the links met after the first one. Two links that point at each other would otherwise
    // keep refilling `pending` for ever; the 41st hop ends it.
    int hops = 0;
    while (!pending.isEmpty()) {
        const QString part = pending.takeFirst();
        if (part == u".")
            continue;
        if (part == u"..") {
            if (stack.isEmpty())
                return false; // above the root
            // Dropping one part is a true step up, because a link pushed below is replaced by its
            // target before the walk goes on.
            stack.removeLast();
            continue;
        }
        stack.append(part);
        const QByteArray path = under(base, stack);
        struct stat info;
        // A dangling link ends here: what it names must exist.
        if (!lstatOf(path, info))
            return false;
        if (S_ISLNK(info.st_mode)) {
            const auto next = readLink(path);
            if (++hops > maxLinkHops || !next || next->isEmpty() || next->startsWith('/'))
                return false;
            // The link's name gives way to its target, read from the folder that holds it, and the
            // parts that followed the link come after.
            stack.removeLast();
            pending = parts(QString::fromUtf8(*next)) + pending;
        } else if (!S_ISDIR(info.st_mode) && !pending.isEmpty()) {
            return false; // a file cannot be passed through
        }
    }
    return true;
}

bool staysInside(QStringView linkPath, QStringView target)
{
    if (target.isEmpty() || target.startsWith(u'/'))
        return false;
    // The number of folders between the root and the link: "a/b/l" gives 2. The target "../../x"
    // then goes 1, 0, 1 and stays inside, while "../../../x" reaches -1 and is refused. The test
    // is made at every step, so a target that climbs out and comes back in is refused as well.
    qsizetype depth = parts(linkPath).size() - 1;
    if (depth < 0)
        return false;
    for (const QString &part : parts(target)) {
        if (part == u".")
            continue;
        if (part == u"..") {
            if (--depth < 0)
                return false;
        } else {
            ++depth;
        }
    }
    return true;
}

QString below(const QString &folder, const QString &relative)
{
    // A root of "/" already ends in a slash and must not get a second one.
    if (folder.endsWith(u'/'))
        return folder + relative;
    return folder + u'/' + relative;
}

bool exists(const QString &path)
{
    struct stat info;
    // Any failure of lstat reads as nothing there, including a folder above that may not be
    // searched.
    return lstatOf(encoded(path), info);
}

bool isRealDirectory(const QString &path)
{
    struct stat info;
    return lstatOf(encoded(path), info) && S_ISDIR(info.st_mode);
}

bool copy(const QString &from, const QString &to)
{
    if (exists(to))
        return false;
    return copyItem(encoded(from), encoded(to));
}

void remove(const QString &path)
{
    if (path.isEmpty())
        return;
    const QString clean = QDir::cleanPath(path);
    const qsizetype slash = clean.lastIndexOf(u'/');
    // A bare name has no parent part and is taken from the working folder.
    if (slash < 0) {
        removeAt(AT_FDCWD, encoded(clean));
        return;
    }
    // With no guarded parts, links above the last part are followed; the last part itself is not.
    // "/x" is split into "/" and "x", and "/" alone leaves an empty name, which removeIn()
    // ignores.
    removeIn(slash == 0 ? u"/"_s : clean.left(slash), clean.mid(slash + 1), 0);
}

std::optional<QString> sha256(const QString &path, bool noFollow)
{
    FileDescriptor fd(::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0)));
    struct stat info;
    // The check is made on the open descriptor, so the file judged is the very one that is hashed,
    // even if the path changes meanwhile.
    if (!fd.isValid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return std::nullopt;
    constexpr size_t chunk = 1 << 20;
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[chunk]);
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer.get(), chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        // An empty file arrives here at once and still gets a digest, that of no bytes.
        if (n == 0)
            break;
        if (EVP_DigestUpdate(context.get(), buffer.get(), size_t(n)) != 1)
            return std::nullopt;
    }
    // The buffer fits the largest digest OpenSSL makes; `length` comes back as 32 for SHA-256,
    // which toHex() turns into 64 digits.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        return std::nullopt;
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
}

} // namespace FileTree
