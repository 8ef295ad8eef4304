// The update list and its signature check. The input is the list: signed on
// the spot with a key made for the run, it never fails the signature check
// (whatever the list holds, it is then read or refused as a list); the same
// signature with one bit changed never passes; and the input taken as the
// signature text of a fixed list never passes either.

#include "fuzztarget.h"
#include "update/p256.h"
#include "update/updateerror.h"
#include "update/updateservice.h"

namespace {

const P256::SigningKey &signingKey()
{
    static const P256::SigningKey key = *P256::SigningKey::generate();
    return key;
}

// True when the check refused the signature.
bool signatureRefused(QByteArrayView list, QByteArrayView signatureText)
{
    try {
        UpdateService::verifiedEntry(list, signatureText, signingKey().publicKey());
    } catch (const UpdateError &error) {
        return error.kind() == UpdateError::Kind::badSignature;
    }
    return false;
}

} // namespace

ORVANE_FUZZ_TARGET(update_list)
{
    const QByteArrayView list = Fuzz::bytes(data, size);
    const QByteArray signature = signingKey().signature(list);
    Fuzz::check(!signature.isEmpty(), "signing failed");
    Fuzz::check(!signatureRefused(list, signature.toBase64()), "a list signed on the spot fails its signature check");

    QByteArray changed = signature;
    const size_t bit = size == 0 ? 0 : (data[0] | size_t(data[size - 1]) << 8) % (size_t(changed.size()) * 8);
    changed[qsizetype(bit / 8)] = char(changed[qsizetype(bit / 8)] ^ (1 << (bit % 8)));
    Fuzz::check(signatureRefused(list, changed.toBase64()), "a signature with one bit changed passes");

    static const QByteArray fixedList =
        QByteArrayLiteral(R"({"schema":1,"mac":{"build":2,"version":"1.1","url":"Orvane-2.zip","sha256":")"
                          R"(0000000000000000000000000000000000000000000000000000000000000000","size":1}})");
    Fuzz::check(signatureRefused(fixedList, list), "an outside signature text passes for a list it was not made for");
}
