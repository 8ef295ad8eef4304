#pragma once

#include <QString>

// Unpacks a downloaded build archive (ZIP) into a folder, in this process and
// without ever changing the working folder. Only names that stay inside the
// folder are written: an absolute name, an empty one, a ".." or "." part, a
// hard link, a symbolic link that is absolute or climbs out of the folder,
// and any entry other than a file, a folder or a link refuse the whole
// archive. Nothing is written through a link, nothing existing is
// overwritten, permission bits are kept within 0755 and owners are never
// restored.
namespace ArchiveUnpacker {

struct Outcome
{
    bool ok = false;
    // Why the archive was refused; for tests and logs, never shown.
    QString problem;
};

// `destination` must be an existing, empty, real folder.
Outcome unpack(const QString &archive, const QString &destination);

} // namespace ArchiveUnpacker
