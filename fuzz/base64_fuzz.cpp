// Strict base64, held to a reference decoder written from RFC 4648 here:
// length a multiple of four, the standard alphabet only, "=" only as the
// last one or two characters, and only the canonical text: the bits that
// padding leaves unused must be zero ("QQ==", never "QR==").

#include "fuzztarget.h"
#include "update/base64.h"

#include <optional>

namespace {

int sextet(char c)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        if (alphabet[i] == c)
            return i;
    return -1;
}

std::optional<QByteArray> reference(QByteArrayView text)
{
    const qsizetype n = text.size();
    if (n % 4 != 0)
        return std::nullopt;
    QByteArray out;
    for (qsizetype at = 0; at < n; at += 4) {
        const bool last = at + 4 == n;
        int values[4];
        int padding = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text[at + i];
            if (c == '=' && last && i >= 2) {
                ++padding;
                values[i] = 0;
                continue;
            }
            if (padding > 0) // a letter after "="
                return std::nullopt;
            values[i] = sextet(c);
            if (values[i] < 0)
                return std::nullopt;
        }
        const quint32 group =
            quint32(values[0]) << 18 | quint32(values[1]) << 12 | quint32(values[2]) << 6 | quint32(values[3]);
        if ((padding == 1 && (group & 0xFF) != 0) || (padding == 2 && (group & 0xFFFF) != 0))
            return std::nullopt;
        out.append(char(group >> 16));
        if (padding < 2)
            out.append(char((group >> 8) & 0xFF));
        if (padding < 1)
            out.append(char(group & 0xFF));
    }
    return out;
}

} // namespace

ORVANE_FUZZ_TARGET(base64)
{
    const QByteArrayView text = Fuzz::bytes(data, size);
    const std::optional<QByteArray> decoded = Base64::decodeStrict(text);
    const std::optional<QByteArray> expected = reference(text);
    Fuzz::check(decoded.has_value() == expected.has_value(), "strict base64 and the reference disagree on a text");
    if (decoded)
        Fuzz::check(*decoded == *expected, "strict base64 and the reference decode to different bytes");
    // Every byte string comes back from its own encoding.
    const QByteArray raw = text.toByteArray();
    Fuzz::check(Base64::decodeStrict(raw.toBase64()) == raw, "an encoding does not decode back");
}
