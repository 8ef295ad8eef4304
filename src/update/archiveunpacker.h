#pragma once

#include <QString>
#include <QtGlobal>

#include <atomic>

// Unpacks a downloaded build archive (ZIP) into a folder, in this process and
// without ever changing the working folder. Only names that stay inside the
// folder are written: an absolute name, an empty one, a ".." or "." part, a
// hard link, a symbolic link that is absolute or climbs out of the folder,
// and any entry other than a file, a folder or a link refuse the whole
// archive. Nothing is written through a link, nothing existing is
// overwritten, permission bits are kept within 0755 and owners are never
// restored.
//
// An archive that would unpack to more than the limits allow is refused at
// the first entry that goes past them, before that entry's data is written
// when its size is told ahead, else as soon as its data goes past. A
// refused or stopped unpack removes everything it wrote.
namespace ArchiveUnpacker {

struct Limits
{
    // Unpacked bytes in all.
    qint64 largestTotal = 1024LL * 1024 * 1024;
    // Unpacked bytes per byte of the archive. A build compresses to a third
    // or so; a thousand to one is a file of zeros.
    qint64 largestRatio = 40;
};

struct Outcome
{
    bool ok = false;
    // Why the archive was refused; for tests and logs, never shown.
    QString problem;
};

// `destination` must be an existing, empty, real folder. `stop`, when given,
// is looked at between blocks: once it is set the unpack ends as refused.
Outcome unpack(const QString &archive, const QString &destination, const Limits &limits = {},
               const std::atomic<bool> *stop = nullptr);

} // namespace ArchiveUnpacker
