#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Replaces a file so that a reader sees the old bytes or the new ones, never a
// part: the bytes go to a temporary file beside the target, which is renamed
// over it only once everything is written. A write that is dropped before
// commit() (an error, or the program stopping) removes its temporary file and
// leaves the target as it was.
//
// It is the name that is replaced: a symbolic link in the target's place is
// replaced by the file, and whatever the link pointed at is never written.
class AtomicFile
{
public:
    explicit AtomicFile(const QString &path);
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Writes all of the bytes to the temporary file; false when that fails.
    bool stage(QByteArrayView bytes);
    // Renames the staged file over the target; false when nothing was staged
    // or the rename fails (the target is then unchanged).
    bool commit();

    // stage() and commit() in one go.
    static bool write(const QString &path, QByteArrayView bytes);

    // The system's error number (errno) of the step that failed last, 0
    // while nothing has: why a stage() or commit() gave false.
    int error() const
    {
        return m_error;
    }

    // Whether `name` is a temporary file name that a write of the file named
    // `target` makes: the target's name, a dot and six letters or digits. A
    // program stopped between the two steps leaves one behind.
    static bool isTemporaryOf(QStringView name, QStringView target);

private:
    void discard();

    QByteArray m_native;
    QByteArray m_temporary; // native name of the staged file, empty when none
    int m_error = 0;
};
