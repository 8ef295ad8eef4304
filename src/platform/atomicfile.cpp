#include "platform/atomicfile.h"

#include "platform/localfile.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int suffixLength = 6;
constexpr char suffixAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool isSuffixCharacter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

bool writeAll(int fd, QByteArrayView bytes)
{
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

QByteArray folderOf(const QByteArray &native)
{
    const qsizetype slash = native.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : native.left(slash);
}

} // namespace

AtomicFile::AtomicFile(const QString &path)
    : m_native(LocalFile::encodeName(path))
{
}

AtomicFile::~AtomicFile()
{
    discard();
}

void AtomicFile::discard()
{
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
    m_temporary.clear();
}

bool AtomicFile::stage(QByteArrayView bytes)
{
    if (!m_temporary.isEmpty() || m_native.isEmpty() || m_native.contains('\0')) {
        m_error = EINVAL;
        return false;
    }
    // An empty directory in the target's place would make the rename fail
    // for ever; it holds nothing, so it can go. A directory with anything in
    // it is left alone and the write fails.
    struct stat st
    {
    };
    if (::lstat(m_native.constData(), &st) == 0 && S_ISDIR(st.st_mode))
        ::rmdir(m_native.constData());

    // A fresh name beside the target (same folder, so the rename stays on one
    // file system). O_EXCL and O_NOFOLLOW: never an existing file or a link
    // someone placed there. The mode is narrowed by the umask, as for any
    // new file.
    int fd = -1;
    QByteArray temporary;
    for (int attempt = 0; attempt < 64 && fd < 0; ++attempt) {
        temporary = m_native + '.';
        for (int i = 0; i < suffixLength; ++i)
            temporary += suffixAlphabet[QRandomGenerator::system()->bounded(int(sizeof suffixAlphabet) - 1)];
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            m_error = errno;
            return false;
        }
    }
    if (fd < 0) {
        m_error = EEXIST;
        return false;
    }
    m_temporary = temporary;

    // On disk before the rename: after a crash the name holds the old bytes
    // or all of the new ones, never an empty file.
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    if (!written)
        m_error = errno;
    const bool closed = ::close(fd) == 0;
    if (written && !closed)
        m_error = errno;
    if (!written || !closed) {
        discard();
        return false;
    }
    return true;
}

bool AtomicFile::commit()
{
    if (m_temporary.isEmpty()) {
        if (m_error == 0)
            m_error = EINVAL;
        return false;
    }
    // rename(2) replaces the name itself: a link there is replaced, not followed.
    if (::rename(m_temporary.constData(), m_native.constData()) != 0) {
        m_error = errno;
        discard();
        return false;
    }
    m_temporary.clear();
    // Makes the rename itself last; the write has succeeded either way.
    const int folder = ::open(folderOf(m_native).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

bool AtomicFile::write(const QString &path, QByteArrayView bytes)
{
    AtomicFile file(path);
    return file.stage(bytes) && file.commit();
}

bool AtomicFile::isTemporaryOf(QStringView name, QStringView target)
{
    if (name.size() != target.size() + 1 + suffixLength || !name.startsWith(target) || name[target.size()] != u'.')
        return false;
    const QStringView suffix = name.last(suffixLength);
    return std::all_of(suffix.begin(), suffix.end(), isSuffixCharacter);
}
