/*
 * Turns file names between raw bytes and QString without losing a byte, and reads a regular file
 * whole under a size limit. decodeName walks the bytes one UTF-8 character at a time, as measured
 * by characterLength, and encodeName undoes its work; readRegular passes its path through
 * encodeName before opening it. The functions share no state, only the surrogate offset on which
 * both directions must agree.
 */
#include "platform/localfile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char16_t escapeBase = 0xDC00; // byte b ≥ 0x80 is kept as U+DC00 + b

bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 character at `at` (overlong forms,
// surrogates and code points past U+10FFFF are not), or 0.
int characterLength(const QByteArray &s, qsizetype at)
{
    // Past the end this gives 0, which is no continuation byte, so a character cut short by the
    // end of the name fails like any other malformed one.
    const auto byte = [&](qsizetype i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
    const unsigned char c = byte(at);
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF)
        return isContinuation(byte(at + 1)) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        // Only the second byte's range varies: after 0xE0 it starts at 0xA0, which shuts out
        // overlong forms, and after 0xED it stops at 0x9F, which shuts out U+D800 to U+DFFF.
        const unsigned char lo = c == 0xE0 ? 0xA0 : 0x80;
        const unsigned char hi = c == 0xED ? 0x9F : 0xBF;
        const unsigned char c1 = byte(at + 1);
        return c1 >= lo && c1 <= hi && isContinuation(byte(at + 2)) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const unsigned char lo = c == 0xF0 ? 0x90 : 0x80;
        const unsigned char hi = c == 0xF4 ? 0x8F : 0xBF;
        const unsigned char c1 = byte(at + 1);
        return c1 >= lo && c1 <= hi && isContinuation(byte(at + 2)) && isContinuation(byte(at + 3)) ? 4 : 0;
    }
    return 0;
}

void appendUtf8(QByteArray &out, char32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

} // namespace

namespace LocalFile {

QString decodeName(const QByteArray &native)
{
    QString name;
    name.reserve(native.size());
    qsizetype i = 0;
    while (i < native.size()) {
        const int length = characterLength(native, i);
        if (length == 0) {
            // A lone 0xE9 becomes U+DCE9. Only that one byte is consumed, since the next may start
            // a good character.
            name += QChar(char16_t(escapeBase + static_cast<unsigned char>(native[i])));
            ++i;
            continue;
        }
        name += QString::fromUtf8(native.constData() + i, length);
        i += length;
    }
    return name;
}

QByteArray encodeName(const QString &name)
{
    QByteArray native;
    native.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t u = name[i].unicode();
        // Real pairs must be tried first, because their low half can look like a kept byte:
        // U+1F480 is U+D83D U+DC80, and its second unit alone would come out as the byte 0x80.
        if (QChar::isHighSurrogate(u) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            appendUtf8(native, QChar::surrogateToUcs4(u, name[i + 1].unicode()));
            ++i;
        } else if (u >= escapeBase + 0x80 && u <= escapeBase + 0xFF) {
            native += char(u - escapeBase);
        } else if (QChar::isSurrogate(u)) {
            appendUtf8(native, 0xFFFD); // no byte stands behind it
        } else {
            appendUtf8(native, u);
        }
    }
    return native;
}

std::optional<QByteArray> readRegular(const QString &path, qint64 maxSize)
{
    const QByteArray native = encodeName(path);
    // open() stops at the first NUL, so such a name would open a different, shorter path.
    if (native.isEmpty() || native.contains('\0'))
        return std::nullopt;
    // Non-blocking, so that opening a pipe with no writer returns at once
    // and is then refused by its type.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct Closer
    {
        int fd;
        ~Closer()
        {
            ::close(fd);
        }
    } closer{fd};

    struct stat st
    {
    };
    // Asked of the open descriptor, so the answer stays true of the file being read even if the
    // path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxSize)
        return std::nullopt;

    // Read to the end, but never past the cap: the file may grow meanwhile.
    QByteArray bytes;
    bytes.reserve(qsizetype(st.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (n == 0)
            break;
        // Tested before appending, so a file of exactly maxSize bytes still passes.
        if (bytes.size() + n > maxSize)
            return std::nullopt;
        bytes.append(buffer, n);
    }
    return bytes;
}

} // namespace LocalFile
