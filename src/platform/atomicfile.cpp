#include "platform/atomicfile.h"

#include <QDir>
#include <QFileInfo>

AtomicFile::AtomicFile(const QString &path) : m_path(path), m_file(path)
{
    // Never fall back to writing the target in place: that is exactly the
    // partial file this class exists to prevent.
    m_file.setDirectWriteFallback(false);
}

bool AtomicFile::stage(QByteArrayView bytes)
{
    if (m_staged || m_file.isOpen())
        return false;
    // An empty directory in the target's place would make the rename fail
    // for ever; it holds nothing, so it can go. A directory with anything in
    // it is left alone and the write fails.
    const QFileInfo target(m_path);
    if (target.isDir() && !target.isSymLink())
        QDir().rmdir(m_path);
    if (!m_file.open(QIODevice::WriteOnly))
        return false;
    if (m_file.write(bytes.data(), bytes.size()) != bytes.size()) {
        m_file.cancelWriting();
        return false;
    }
    m_staged = true;
    return true;
}

bool AtomicFile::commit()
{
    if (!m_staged)
        return false;
    m_staged = false;
    return m_file.commit();
}

bool AtomicFile::write(const QString &path, QByteArrayView bytes)
{
    AtomicFile file(path);
    return file.stage(bytes) && file.commit();
}
