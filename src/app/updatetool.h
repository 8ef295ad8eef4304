#pragma once

#include "app/console.h"

#include <QString>

// The "--verify-update" command: does an update list, its detached signature
// and a public key belong together, and what does the list offer.
namespace UpdateTool {

// Prints exactly one line beginning "update check: " and returns true only
// for a genuine list that offers a build. The key is the base64 text of a
// P-256 DER SubjectPublicKeyInfo; white space around it is ignored.
bool verify(const QString &manifestPath, const QString &signaturePath, const QString &publicKey,
            const Console::LineSink &out = Console::standardOutput());

} // namespace UpdateTool
