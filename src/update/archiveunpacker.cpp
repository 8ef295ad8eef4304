/*
 * Unpacks a zip archive into a folder, entry by entry, and clears what it wrote if any step fails.
 * Each entry's name is split and checked, its parent folder is opened step by step from the root
 * descriptor without following links, and then the folder, file or link is made there. File sizes
 * are taken from one shared allowance, m_room. Two jobs wait until every entry stands: checking
 * where links really lead, and giving folders their final permissions.
 */
#include "update/archiveunpacker.h"

#include "update/filetree.h"

#include <QFile>
#include <QList>
#include <QStringList>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace ArchiveUnpacker {

namespace {

// Masks each entry's permissions, dropping set-id and sticky bits and write access for group and
// others: 04777 becomes 0755, and 0666 becomes 0644.
constexpr mode_t allowedBits = 0755;

// Owns one file descriptor and closes it when destroyed; -1 means none. It can be moved but not
// copied, so no descriptor is closed twice.
class Fd
{
public:
    explicit Fd(int fd = -1)
        : m_fd(fd)
    {
    }
    ~Fd()
    {
        reset();
    }
    Fd(Fd &&other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {
    }
    Fd &operator=(Fd &&other) noexcept
    {
        // Moving onto itself would otherwise close the descriptor and lose it.
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    int get() const
    {
        return m_fd;
    }
    bool isValid() const
    {
        return m_fd >= 0;
    }
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

struct ArchiveFree
{
    void operator()(archive *a) const
    {
        archive_read_free(a);
    }
};

// The parts of an entry name, or nothing when the name could lead anywhere
// but below the folder. One trailing "/" (a folder entry) is allowed.
std::optional<QStringList> nameParts(QString name)
{
    if (name.isEmpty() || name.startsWith(u'/'))
        return std::nullopt;
    if (name.endsWith(u'/'))
        name.chop(1);
    // Empty parts are kept by the split, so "a//b" gives "a", "", "b" and is refused; "a/b/" has
    // lost its slash and passes as "a", "b".
    const QStringList parts = name.split(u'/');
    for (const QString &part : parts)
        if (part.isEmpty() || part == u"." || part == u"..")
            return std::nullopt;
    return parts;
}

// Opens the folder of the given parts below `root`, making missing folders;
// never passes through a link or a file.
Fd openFolder(int root, const QStringList &parts, QList<QStringList> &made)
{
    // A duplicate, so the caller can close the result without closing the root, even when there
    // are no parts to walk.
    Fd current(::dup(root));
    QStringList walked;
    for (const QString &part : parts) {
        walked.append(part);
        const QByteArray name = QFile::encodeName(part);
        // A link or a file of this name fails with an error other than ENOENT, so it ends the walk
        // instead of being replaced by a new folder.
        int next = ::openat(current.get(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT) {
            // Open to the owner only, so that entries can be put in it; settleFolderModes() gives
            // the final bits.
            if (::mkdirat(current.get(), name.constData(), 0700) != 0)
                return Fd();
            made.append(walked);
            next = ::openat(current.get(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (next < 0)
            return Fd();
        // Closes the level above, which is no longer needed once the next one is open.
        current = Fd(next);
    }
    return current;
}

enum class Written { ok, failed, pastLimit, stopped };

// Writes an entry's data; `room` is how many bytes it may still take.
Written writeData(archive *a, int fd, qint64 room, const std::atomic<bool> *stop)
{
    for (;;) {
        // Asked before each block, so a large file can be stopped midway.
        if (stop && stop->load())
            return Written::stopped;
        const void *block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int r = archive_read_data_block(a, &block, &size, &offset);
        if (r == ARCHIVE_EOF)
            return Written::ok;
        // Warnings are let through; only results worse than ARCHIVE_WARN end the entry.
        if (r < ARCHIVE_WARN)
            return Written::failed;
        // Compares where the block would end, not the bytes written so far, so a gap counts too:
        // 10 bytes at offset 65536 end at 65546 and are refused when room is 65540.
        if (offset < 0 || qint64(offset) + qint64(size) > room)
            return Written::pastLimit;
        const char *bytes = static_cast<const char *>(block);
        for (size_t written = 0; written < size;) {
            // One call may write less than asked, so the loop goes on from where it stopped. A
            // result of 0 counts as failure, since repeating it might never end.
            const ssize_t w = ::pwrite(fd, bytes + written, size - written, off_t(offset) + off_t(written));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return Written::failed;
            written += size_t(w);
        }
    }
}

struct Folder
{
    QStringList parts;
    mode_t mode;
};

// Holds the state of a single unpacking: the allowance left, and the links and folders to be
// settled at the end. Use one object per archive, as run() does not reset the lists.
class Unpacker
{
public:
    Unpacker(const QString &archivePath, const QString &destination, const Limits &limits,
             const std::atomic<bool> *stop)
        : m_archivePath(archivePath)
        , m_destination(destination)
        , m_limits(limits)
        , m_stop(stop)
    {
    }

    Outcome run()
    {
        const Outcome outcome = unpackAll();
        // A destination that could not be opened leaves m_root invalid, and nothing in it is
        // removed.
        if (!outcome.ok && m_root.isValid()) {
            // Nothing of a refused archive stays: the folder was empty.
            m_root.reset();
            FileTree::removeEntries(
                m_destination, [](const QString &) { return false; }, 1);
        }
        return outcome;
    }

private:
    Outcome unpackAll()
    {
        if (!FileTree::isRealDirectory(m_destination))
            return failed(u"the destination is not a folder"_s);
        m_root =
            Fd(::open(QFile::encodeName(m_destination).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!m_root.isValid())
            return failed(u"the destination cannot be opened"_s);

        // Only the zip reader is enabled, so another format is not recognised. The smart pointer
        // frees the reader on every early return.
        std::unique_ptr<archive, ArchiveFree> reader(archive_read_new());
        archive_read_support_format_zip(reader.get());
        if (archive_read_open_filename(reader.get(), QFile::encodeName(m_archivePath).constData(), 1 << 16)
            != ARCHIVE_OK)
            return failed(u"the archive cannot be opened"_s);
        struct stat archiveInfo;
        if (::stat(QFile::encodeName(m_archivePath).constData(), &archiveInfo) != 0)
            return failed(u"the archive cannot be opened"_s);
        // At least 1, because the next step divides by it.
        const qint64 ratio = std::max<qint64>(m_limits.largestRatio, 1);
        const qint64 archiveSize = qint64(archiveInfo.st_size);
        // The allowance is the smaller of largestTotal and archive size times ratio. Dividing
        // first keeps the product from overflowing: with a total of 1000 and a ratio of 10, an
        // archive of 60 bytes gets 600, and one of 150 gets 1000.
        m_room = archiveSize > m_limits.largestTotal / ratio ? m_limits.largestTotal : archiveSize * ratio;

        for (;;) {
            if (m_stop && m_stop->load())
                return failed(u"stopped"_s);
            archive_entry *entry = nullptr;
            const int r = archive_read_next_header(reader.get(), &entry);
            if (r == ARCHIVE_EOF)
                break;
            if (r < ARCHIVE_WARN)
                return failed(u"the archive cannot be read"_s);
            if (const Outcome step = unpackEntry(reader.get(), entry); !step.ok)
                return step;
        }

        // Links were checked by their text as they came; now that everything
        // stands, each must also lead inside on the disk.
        for (const QString &link : m_links)
            if (!FileTree::resolvesInside(m_destination, link))
                return failed(link + u": a link that leads outside"_s);
        return settleFolderModes();
    }

    Outcome failed(const QString &problem) const
    {
        return Outcome{false, problem};
    }

    Outcome unpackEntry(archive *reader, archive_entry *entry)
    {
        const char *rawName = archive_entry_pathname_utf8(entry);
        if (!rawName)
            return failed(u"an entry name that is not text"_s);
        const QString name = QString::fromUtf8(rawName);
        const auto parts = nameParts(name);
        if (!parts)
            return failed(name + u": a name that leads outside"_s);
        if (archive_entry_hardlink(entry))
            return failed(name + u": a hard link"_s);

        // The file type is not part of these bits; it is read separately below.
        const mode_t mode = archive_entry_perm(entry) & allowedBits;
        const QString leaf = parts->last();
        const QByteArray leafName = QFile::encodeName(leaf);
        // Missing parents are made here, since an archive may list a file before its folder or
        // leave the folder out.
        Fd parent = openFolder(m_root.get(), parts->mid(0, parts->size() - 1), m_made);
        if (!parent.isValid())
            return failed(name + u": its folder cannot be made"_s);

        switch (archive_entry_filetype(entry)) {
        case AE_IFDIR: {
            // A folder that already exists is accepted, as an earlier entry may have needed it.
            // The check does not follow links, so a link to a folder does not count as one.
            if (::mkdirat(parent.get(), leafName.constData(), 0700) != 0) {
                struct stat info;
                if (errno != EEXIST || ::fstatat(parent.get(), leafName.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0
                    || !S_ISDIR(info.st_mode))
                    return failed(name + u": the folder cannot be made"_s);
            }
            m_folders.append({*parts, mode});
            return Outcome{true, {}};
        }
        // An entry may come without a size, and writeData() counts the real data in any case. A
        // size equal to the room left still fits.
        case AE_IFREG: {
            // Refused before a byte of it is written when its size is told.
            if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > m_room)
                return failed(name + u": past the limit of what an archive may unpack to"_s);
            // O_EXCL makes a second entry of the same name fail rather than overwrite the first.
            Fd file(::openat(parent.get(), leafName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                             0600));
            if (!file.isValid())
                return failed(name + u": the file cannot be made"_s);
            switch (writeData(reader, file.get(), m_room, m_stop)) {
            case Written::ok: break;
            case Written::failed: return failed(name + u": the file cannot be unpacked"_s);
            case Written::pastLimit: return failed(name + u": past the limit of what an archive may unpack to"_s);
            case Written::stopped: return failed(u"stopped"_s);
            }
            struct stat written;
            if (::fstat(file.get(), &written) != 0)
                return failed(name + u": the file cannot be unpacked"_s);
            // The file's length is charged, gaps included, which matches the limit in writeData():
            // 4096 bytes at offset 1048576 cost 1052672.
            m_room -= qint64(written.st_size);
            // Set on the open file after writing, so a read-only mode does not hinder the writing
            // and the umask does not alter the bits.
            if (::fchmod(file.get(), mode) != 0)
                return failed(name + u": its permissions cannot be set"_s);
            return Outcome{true, {}};
        }
        case AE_IFLNK: {
            const char *rawTarget = archive_entry_symlink_utf8(entry);
            const QString target = rawTarget ? QString::fromUtf8(rawTarget) : QString();
            if (!FileTree::staysInside(name, target))
                return failed(name + u": a link that leads outside"_s);
            if (::symlinkat(QFile::encodeName(target).constData(), parent.get(), leafName.constData()) != 0)
                return failed(name + u": the link cannot be made"_s);
            // Kept for the second check in unpackAll(), because later entries can change what the
            // link's path resolves to.
            m_links.append(parts->join(u'/'));
            return Outcome{true, {}};
        }
        default: return failed(name + u": not a file, folder or link"_s);
        }
    }

    // Folders were made open to their owner so they could be filled; they
    // take their own bits last, the deepest first.
    Outcome settleFolderModes()
    {
        // Folders made only as parents have no entry of their own and take 0755; where an entry
        // exists, its mode is kept.
        for (const QStringList &made : std::as_const(m_made))
            if (std::none_of(m_folders.begin(), m_folders.end(), [&](const Folder &f) { return f.parts == made; }))
                m_folders.append({made, allowedBits});
        // A parent that loses its search bit would block the path to its children, so "a/b" (two
        // parts) is set before "a" (one).
        std::sort(m_folders.begin(), m_folders.end(),
                  [](const Folder &a, const Folder &b) { return a.parts.size() > b.parts.size(); });
        for (const Folder &folder : std::as_const(m_folders)) {
            const QByteArray path = QFile::encodeName(folder.parts.join(u'/'));
            if (::fchmodat(m_root.get(), path.constData(), folder.mode, 0) != 0)
                return failed(folder.parts.join(u'/') + u": its permissions cannot be set"_s);
        }
        return Outcome{true, {}};
    }

    QString m_archivePath;
    QString m_destination;
    Limits m_limits;
    // May be null, which means the work cannot be stopped; otherwise it must outlive the run.
    const std::atomic<bool> *m_stop;
    // What the entries still to come may unpack to.
    qint64 m_room = 0;
    Fd m_root;
    QStringList m_links;
    QList<Folder> m_folders;
    // Folders that openFolder() had to create, each as its full list of parts below the root.
    QList<QStringList> m_made;
};

} // namespace

Outcome unpack(const QString &archive, const QString &destination, const Limits &limits, const std::atomic<bool> *stop)
{
    return Unpacker(archive, destination, limits, stop).run();
}

} // namespace ArchiveUnpacker
