/*
 * Judges an update list by its signature and reports through one output line and a bool. Both
 * files are read and the key is decoded first, so an unusable input ends the run before
 * UpdateService::verifiedEntry is called. That call either throws UpdateError, whose text is
 * printed, or returns an entry that may be empty; only a filled entry yields true.
 */
#include "app/updatetool.h"

#include "platform/localfile.h"
#include "update/base64.h"
#include "update/p256.h"
#include "update/updateerror.h"
#include "update/updateservice.h"

using namespace Qt::Literals::StringLiterals;

namespace UpdateTool {

namespace {

// An update list and its signature are a few kilobytes; anything that is no
// regular file, or is larger than any list could be, is unreadable.
constexpr qint64 maxFileSize = 64 * 1024 * 1024;

std::optional<QByteArray> readWhole(const QString &path)
{
    return LocalFile::readRegular(path, maxFileSize);
}

} // namespace

bool verify(const QString &manifestPath, const QString &signaturePath, const QString &publicKey,
            const Console::LineSink &out)
{
    const auto manifest = readWhole(manifestPath);
    const auto signature = readWhole(signaturePath);
    std::optional<P256::PublicKey> key;
    // Text that is not strict base64 leaves key empty, which the shared test below reports like an
    // unreadable file.
    if (const auto der = Base64::decodeStrict(publicKey.trimmed().toLatin1()))
        key = P256::PublicKey::fromDER(*der);
    if (!manifest || !signature || !key) {
        out(u"update check: could not read the list, the signature or the key"_s);
        return false;
    }

    std::optional<UpdateManifest::Entry> entry;
    try {
        entry = UpdateService::verifiedEntry(*manifest, *signature, *key);
    } catch (const UpdateError &error) {
        out(u"update check: "_s + error.errorDescription());
        return false;
    }
    // A list can pass verification and still offer nothing for this platform; that too returns
    // false, with its own wording.
    if (!entry) {
        out(u"update check: signature good, but no Mac build in the list"_s);
        return false;
    }
    out(u"update check: signature good \u00b7 Mac build "_s + QString::number(entry->build) + u" ("_s + entry->version
        + u") \u00b7 "_s + QString::number(entry->size) + u" bytes"_s);
    return true;
}

} // namespace UpdateTool
