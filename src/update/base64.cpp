#include "update/base64.h"

namespace Base64 {

namespace {

bool isAlphabet(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// The six bits a character of the alphabet stands for.
int valueOf(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    return c == '+' ? 62 : 63;
}

} // namespace

std::optional<QByteArray> decodeStrict(QByteArrayView text)
{
    const qsizetype n = text.size();
    if (n % 4 != 0)
        return std::nullopt;
    qsizetype padding = 0;
    if (n > 0 && text[n - 1] == '=')
        padding = (n > 1 && text[n - 2] == '=') ? 2 : 1;
    for (qsizetype i = 0; i < n - padding; ++i)
        if (!isAlphabet(text[i]))
            return std::nullopt;
    // The canonical text only: the bits of the last character that padding
    // leaves unused must be zero ("QQ==", never "QR==").
    if (padding > 0 && n > padding) {
        const int unused = padding == 2 ? 0x0F : 0x03;
        if ((valueOf(text[n - padding - 1]) & unused) != 0)
            return std::nullopt;
    }
    auto result = QByteArray::fromBase64Encoding(text.toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
    if (result.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        return std::nullopt;
    return result.decoded;
}

} // namespace Base64
