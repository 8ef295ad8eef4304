#pragma once

#include "update/p256.h"
#include "update/updatemanifest.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// The update client. What decides whether a fetched update list can be
// trusted lives here as static members, usable without a client.
class UpdateService
{
public:
    // The entry for this platform of a genuine list that this program
    // understands; nothing for a genuine list of another schema or without
    // an entry. Throws UpdateError: badSignature when the signature text is
    // not strict base64 of one DER P-256 signature by `key` over the
    // unchanged list bytes (checked before any byte of the list is read);
    // badManifest("format") for a list not in the expected form;
    // badManifest("entry") for an entry whose build is below 1 or whose
    // checksum is not 64 characters long.
    static std::optional<UpdateManifest::Entry> verifiedEntry(QByteArrayView manifest, QByteArrayView signature,
                                                             const P256::PublicKey &key);

    // Whether the running system's version is at least the dotted version in
    // the text. On Linux the system version is VERSION_ID of os-release
    // (Debian 12 is 12). A text without any number is always met.
    static bool systemIsAtLeast(QStringView minimum);

    // The comparison behind systemIsAtLeast, against a given system version
    // (major, minor, patch; missing parts are 0).
    static bool versionIsAtLeast(QStringView minimum, const QList<qint64> &system);
    // The running system's version numbers; empty when they cannot be read.
    static QList<qint64> runningSystemVersion();
    // The version numbers of an os-release text (its VERSION_ID).
    static QList<qint64> osReleaseVersion(const QByteArray &osRelease);
    // The decimal numbers of a dotted text: empty pieces and pieces that are
    // not numbers are dropped.
    static QList<qint64> versionNumbers(QStringView text);
};
