#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <memory>
#include <optional>

typedef struct evp_pkey_st EVP_PKEY;

// ECDSA over the P-256 curve with SHA-256, the one signature scheme of update
// lists. Keys travel as DER SubjectPublicKeyInfo; signatures as DER
// (an ASN.1 sequence of r and s).
namespace P256 {

class SigningKey;

class PublicKey
{
public:
    // A DER SubjectPublicKeyInfo of a P-256 key, every byte used; nothing
    // for any other key type, curve or trailing bytes.
    static std::optional<PublicKey> fromDER(QByteArrayView der);

    QByteArray derRepresentation() const;

    // True only when `signatureDER` is one well-formed DER signature (every
    // byte used) that this key made over exactly these bytes.
    bool isValidSignature(QByteArrayView signatureDER, QByteArrayView data) const;

private:
    friend class SigningKey;
    explicit PublicKey(std::shared_ptr<EVP_PKEY> key)
        : m_key(std::move(key))
    {
    }
    std::shared_ptr<EVP_PKEY> m_key;
};

// A private key made on the spot; it lives only in memory.
class SigningKey
{
public:
    // A fresh key, or nothing when the crypto library cannot make one.
    static std::optional<SigningKey> generate();

    PublicKey publicKey() const;
    // The DER signature over the bytes, or empty bytes when signing fails.
    QByteArray signature(QByteArrayView data) const;

private:
    explicit SigningKey(std::shared_ptr<EVP_PKEY> key)
        : m_key(std::move(key))
    {
    }
    std::shared_ptr<EVP_PKEY> m_key;
};

// True when the bytes are one complete DER ECDSA signature (no trailing bytes).
bool isSignatureDER(QByteArrayView der);

} // namespace P256
