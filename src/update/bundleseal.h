#pragma once

#include <QString>

// The seal of an application folder: "Contents/_CodeSignature/CodeResources",
// a JSON file that lists every file of the bundle but itself, with its
// SHA-256 and whether it is executable, and every symbolic link with its
// target. A seal proves that the bundle is whole and unchanged since it was
// sealed; it names no signer (trust comes from the signed update list, whose
// checksum covers the archive the bundle came in).
//
// A bundle is intact when every listed file is there with the same digest
// and execute bit, every listed link is there with the same target and leads
// to an item inside the bundle, nothing else but folders stands in it, and
// it holds no device, pipe or socket.
namespace BundleSeal {

// Where the seal lives, relative to the bundle folder.
QString sealPath();

struct Outcome
{
    bool ok = false;
    // What is wrong, for the seal tool to print; empty when ok.
    QString problem;
};

// Writes the seal of the bundle as it stands now, replacing any earlier one.
Outcome seal(const QString &bundle);

// Checks the bundle against its seal.
Outcome verify(const QString &bundle);

} // namespace BundleSeal
