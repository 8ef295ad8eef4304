/*
 * Wraps OpenSSL key handles so the rest of the program can parse, export, sign and verify P-256
 * keys without touching the C API. Public keys enter through a strict DER parse and signing keys
 * through generation; both then hold a shared handle that OpenSSL's digest-sign and digest-verify
 * calls borrow. Failures come back as an empty optional, empty bytes or false, and nothing here
 * throws an error of its own.
 */
#include "update/p256.h"

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <openssl/x509.h>

#include <cstring>

namespace P256 {

namespace {

// Copies of a key share this one handle, and the last copy to go frees it.
std::shared_ptr<EVP_PKEY> own(EVP_PKEY *key)
{
    return std::shared_ptr<EVP_PKEY>(key, EVP_PKEY_free);
}

bool isP256(EVP_PKEY *key)
{
    // The key type is tested first because only EC keys are wanted and the group name below is
    // what tells one curve from another.
    if (EVP_PKEY_get_base_id(key) != EVP_PKEY_EC)
        return false;
    char group[64] = {};
    size_t length = 0;
    if (EVP_PKEY_get_group_name(key, group, sizeof group, &length) != 1)
        return false;
    // OpenSSL reports the curve by its short name, "prime256v1", which is its name for P-256.
    return std::strcmp(group, SN_X9_62_prime256v1) == 0;
}

} // namespace

std::optional<PublicKey> PublicKey::fromDER(QByteArrayView der)
{
    if (der.isEmpty())
        return std::nullopt;
    const auto *cursor = reinterpret_cast<const unsigned char *>(der.data());
    EVP_PKEY *key = d2i_PUBKEY(nullptr, &cursor, long(der.size()));
    if (!key)
        return std::nullopt;
    // Ownership is taken before the checks below, so a refused key is still freed on return.
    auto owned = own(key);
    // The parser moves the cursor past what it read. A 91-byte key followed by one stray byte
    // gives consumed 91 against a size of 92, and is refused.
    const auto consumed = cursor - reinterpret_cast<const unsigned char *>(der.data());
    if (consumed != der.size() || !isP256(key))
        return std::nullopt;
    return PublicKey(std::move(owned));
}

QByteArray PublicKey::derRepresentation() const
{
    unsigned char *buffer = nullptr;
    // Given a null buffer, OpenSSL allocates one itself, so the bytes are copied out and the
    // buffer released with OPENSSL_free.
    const int length = i2d_PUBKEY(m_key.get(), &buffer);
    if (length <= 0)
        return QByteArray();
    QByteArray der(reinterpret_cast<const char *>(buffer), length);
    OPENSSL_free(buffer);
    return der;
}

bool isSignatureDER(QByteArrayView der)
{
    if (der.isEmpty())
        return false;
    const auto *cursor = reinterpret_cast<const unsigned char *>(der.data());
    ECDSA_SIG *signature = d2i_ECDSA_SIG(nullptr, &cursor, long(der.size()));
    if (!signature)
        return false;
    // Only the parse matters here; the cursor has already moved, so the length test still works
    // after the free.
    ECDSA_SIG_free(signature);
    return cursor - reinterpret_cast<const unsigned char *>(der.data()) == der.size();
}

bool PublicKey::isValidSignature(QByteArrayView signatureDER, QByteArrayView data) const
{
    if (!isSignatureDER(signatureDER))
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, m_key.get()) != 1)
        return false;
    const int verdict = EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char *>(signatureDER.data()),
                                         size_t(signatureDER.size()),
                                         reinterpret_cast<const unsigned char *>(data.data()), size_t(data.size()));
    // A mismatch gives 0 and other failures may give a negative number. Comparing with 1 keeps an
    // error from counting as a valid signature.
    return verdict == 1;
}

std::optional<SigningKey> SigningKey::generate()
{
    EVP_PKEY *key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    if (!key)
        return std::nullopt;
    return SigningKey(own(key));
}

PublicKey SigningKey::publicKey() const
{
    // The private key object also answers as its public half.
    return PublicKey(m_key);
}

QByteArray SigningKey::signature(QByteArrayView data) const
{
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, m_key.get()) != 1)
        return QByteArray();
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.data());
    size_t length = 0;
    // With a null output this call only reports the largest size a signature can take.
    if (EVP_DigestSign(context.get(), nullptr, &length, bytes, size_t(data.size())) != 1)
        return QByteArray();
    QByteArray signature(qsizetype(length), Qt::Uninitialized);
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(signature.data()), &length, bytes,
                       size_t(data.size()))
        != 1)
        return QByteArray();
    // The DER length varies with the values of r and s: 72 bytes may be reserved and 70 or 71
    // written. The second call stores the real length, and the unused, uninitialized tail is cut
    // off.
    signature.truncate(qsizetype(length));
    return signature;
}

} // namespace P256
