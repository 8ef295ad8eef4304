#pragma once

#include <QByteArrayView>
#include <QSaveFile>
#include <QString>

// Replaces a file so that a reader sees the old bytes or the new ones, never a
// part: the bytes go to a temporary file beside the target, which is renamed
// over it only once everything is written. A write that is dropped before
// commit() (an error, or the program stopping) removes its temporary file and
// leaves the target as it was.
class AtomicFile
{
public:
    explicit AtomicFile(const QString &path);
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Writes all of the bytes to the temporary file; false when that fails.
    bool stage(QByteArrayView bytes);
    // Renames the staged file over the target; false when nothing was staged
    // or the rename fails (the target is then unchanged).
    bool commit();

    // stage() and commit() in one go.
    static bool write(const QString &path, QByteArrayView bytes);

private:
    QString m_path;
    QSaveFile m_file;
    bool m_staged = false;
};
