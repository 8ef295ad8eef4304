#include "foundation/jsonreader.h"

#include <QtAlgorithms>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

constexpr qsizetype maxNesting = 1024;

inline bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

inline int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

inline bool isContinuation(uchar c)
{
    return (c & 0xC0) == 0x80;
}

// Where the run of bytes from p that a string takes over as they are ends:
// at the first quote, backslash or (unless `highBytesToo`) byte of 0x80 or
// more, or at `end`. Eight bytes at a time while eight are left, read with
// memcpy (never past `end`); the rest one by one.
template <bool highBytesToo>
const char *plainRunEnd(const char *p, const char *end)
{
    if constexpr (std::endian::native == std::endian::little) {
        constexpr quint64 ones = 0x0101010101010101u;
        constexpr quint64 highs = 0x8080808080808080u;
        while (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            const quint64 quote = word ^ (ones * '"');
            const quint64 backslash = word ^ (ones * '\\');
            // A zero byte sets its high bit here; a borrow can also set the
            // bits of bytes above it, never below, so the lowest set bit
            // marks the first byte that stops the run.
            quint64 found = ((quote - ones) & ~quote) | ((backslash - ones) & ~backslash);
            if constexpr (!highBytesToo)
                found |= word;
            found &= highs;
            if (found)
                return p + qCountTrailingZeroBits(found) / 8;
            p += 8;
        }
    }
    while (p < end && *p != '"' && *p != '\\' && (highBytesToo || uchar(*p) < 0x80))
        ++p;
    return p;
}

// One strictly valid UTF-8 sequence of two or more bytes at p (p[0] >= 0x80):
// its length and code point, or 0 when it is not valid.
int decodeUtf8(const uchar *p, const uchar *end, char32_t &codePoint)
{
    const uchar b0 = p[0];
    const qsizetype left = end - p;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        if (left < 2 || !isContinuation(p[1]))
            return 0;
        codePoint = char32_t(b0 & 0x1F) << 6 | (p[1] & 0x3F);
        return 2;
    }
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (left < 3)
            return 0;
        const uchar lo = b0 == 0xE0 ? 0xA0 : 0x80;
        const uchar hi = b0 == 0xED ? 0x9F : 0xBF; // no surrogates
        if (p[1] < lo || p[1] > hi || !isContinuation(p[2]))
            return 0;
        codePoint = char32_t(b0 & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
        return 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (left < 4)
            return 0;
        const uchar lo = b0 == 0xF0 ? 0x90 : 0x80;
        const uchar hi = b0 == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
        if (p[1] < lo || p[1] > hi || !isContinuation(p[2]) || !isContinuation(p[3]))
            return 0;
        codePoint =
            char32_t(b0 & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 | char32_t(p[2] & 0x3F) << 6 | (p[3] & 0x3F);
        return 4;
    }
    return 0;
}

} // namespace

bool JsonReader::Number::toInteger(qint64 &out) const
{
    if (isInteger) {
        out = integer;
        return true;
    }
    // Whole and within [-2^63, 2^63).
    if (!std::isfinite(real) || real < -9223372036854775808.0 || real >= 9223372036854775808.0
        || std::trunc(real) != real)
        return false;
    out = qint64(real);
    return true;
}

JsonReader::JsonReader(QByteArrayView text)
    : m_begin(text.data())
    , m_p(text.data())
    , m_end(text.data() + text.size())
{
}

bool JsonReader::fail()
{
    m_failed = true;
    return false;
}

void JsonReader::skipSpace()
{
    while (m_p < m_end && isSpace(*m_p))
        ++m_p;
}

bool JsonReader::begin()
{
    if (m_failed)
        return false;
    if (m_end - m_p >= 3 && uchar(m_p[0]) == 0xEF && uchar(m_p[1]) == 0xBB && uchar(m_p[2]) == 0xBF)
        m_p += 3;
    skipSpace();
    if (m_p >= m_end || (*m_p != '[' && *m_p != '{'))
        return fail();
    return true;
}

bool JsonReader::finish()
{
    if (m_failed)
        return false;
    skipSpace();
    return m_p == m_end || fail();
}

JsonReader::Kind JsonReader::peek()
{
    if (m_failed)
        return Kind::Invalid;
    skipSpace();
    if (m_p >= m_end)
        return Kind::Invalid;
    switch (*m_p) {
    case 'n': return Kind::Null;
    case 't':
    case 'f': return Kind::Boolean;
    case '"': return Kind::String;
    case '[': return Kind::Array;
    case '{': return Kind::Object;
    default:
        // Anything else can only be read as a number, or not at all.
        return Kind::Number;
    }
}

bool JsonReader::expectLiteral(const char *literal, qsizetype length)
{
    if (m_end - m_p < length || std::memcmp(m_p, literal, size_t(length)) != 0)
        return fail();
    m_p += length;
    return true;
}

bool JsonReader::readNull()
{
    if (peek() != Kind::Null)
        return fail();
    return expectLiteral("null", 4);
}

bool JsonReader::readBoolean(bool &out)
{
    if (peek() != Kind::Boolean)
        return fail();
    if (*m_p == 't') {
        out = true;
        return expectLiteral("true", 4);
    }
    out = false;
    return expectLiteral("false", 5);
}

bool JsonReader::readNumber(Number &out)
{
    if (peek() != Kind::Number)
        return fail();
    // The span: [-] (0 | digits*) [. digits*] [(e|E) [+|-] digits*]. The
    // conversion below decides whether it is a number at all.
    const char *start = m_p;
    bool isInteger = true;
    if (m_p < m_end && *m_p == '-')
        ++m_p;
    if (m_p < m_end && *m_p == '0') {
        ++m_p;
    } else {
        while (m_p < m_end && isDigit(*m_p))
            ++m_p;
    }
    if (m_p < m_end && *m_p == '.') {
        isInteger = false;
        ++m_p;
        while (m_p < m_end && isDigit(*m_p))
            ++m_p;
    }
    if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
        isInteger = false;
        ++m_p;
        if (m_p < m_end && (*m_p == '-' || *m_p == '+'))
            ++m_p;
        while (m_p < m_end && isDigit(*m_p))
            ++m_p;
    }
    const char *end = m_p;
    if (isInteger) {
        qint64 value = 0;
        const auto r = std::from_chars(start, end, value);
        if (r.ec == std::errc{} && r.ptr == end && start != end) {
            out = Number{true, value, double(value)};
            return true;
        }
    }
    double value = 0;
    const auto r = std::from_chars(start, end, value, std::chars_format::general);
    if (r.ptr != end || start == end || (r.ec != std::errc{} && r.ec != std::errc::result_out_of_range))
        return fail();
    if (r.ec == std::errc::result_out_of_range || !std::isfinite(value))
        return fail();
    if (value == 0) {
        // Zero is only zero when no digit of the mantissa says otherwise.
        for (const char *c = start; c < end && *c != 'e' && *c != 'E'; ++c)
            if (*c >= '1' && *c <= '9')
                return fail();
        value = 0; // "-0.0" reads as plain zero, as QJsonDocument has it
    }
    out = Number{false, 0, value};
    return true;
}

bool JsonReader::scanString(QString *out)
{
    // At the opening quote.
    ++m_p;
    const char *start = m_p;
    // The common case: plain ASCII, no escapes.
    m_p = plainRunEnd<false>(m_p, m_end);
    if (m_p >= m_end)
        return fail();
    if (*m_p == '"') {
        if (out)
            *out = QString::fromLatin1(start, m_p - start);
        ++m_p;
        return true;
    }

    // The rest, one unit at a time.
    QString text;
    char16_t *units = nullptr;
    qsizetype count = 0;
    if (out) {
        // Room for the whole string: UTF-16 never needs more units than
        // UTF-8 has bytes, nor an escape more units than its bytes.
        const char *close = plainRunEnd<true>(m_p, m_end);
        while (close < m_end && *close != '"')
            close = plainRunEnd<true>(close + ((*close == '\\' && m_end - close >= 2) ? 2 : 1), m_end);
        text.resize(close - start);
        units = reinterpret_cast<char16_t *>(text.data());
        for (const char *c = start; c < m_p; ++c)
            units[count++] = char16_t(uchar(*c));
    }
    auto put = [&](char16_t unit) {
        if (units)
            units[count++] = unit;
    };
    while (true) {
        if (m_p >= m_end)
            return fail();
        const uchar c = uchar(*m_p);
        if (c == '"') {
            ++m_p;
            break;
        }
        if (c == '\\') {
            ++m_p;
            if (m_p >= m_end)
                return fail();
            const uchar e = uchar(*m_p++);
            switch (e) {
            case '"': put(u'"'); break;
            case '\\': put(u'\\'); break;
            case '/': put(u'/'); break;
            case 'b': put(u'\b'); break;
            case 'f': put(u'\f'); break;
            case 'n': put(u'\n'); break;
            case 'r': put(u'\r'); break;
            case 't': put(u'\t'); break;
            case 'u': {
                if (m_end - m_p < 4)
                    return fail();
                char16_t unit = 0;
                for (int i = 0; i < 4; ++i) {
                    const int h = hexValue(m_p[i]);
                    if (h < 0)
                        return fail();
                    unit = char16_t(unit << 4 | h);
                }
                m_p += 4;
                put(unit);
                break;
            }
            default:
                // Any other escaped byte stands for itself.
                put(char16_t(e));
            }
            continue;
        }
        if (c < 0x80) {
            // A run of plain ASCII, taken over unit by unit.
            const char *run = plainRunEnd<false>(m_p + 1, m_end);
            if (units) {
                for (const char *b = m_p; b < run; ++b)
                    units[count++] = char16_t(uchar(*b));
            }
            m_p = run;
            continue;
        }
        char32_t codePoint = 0;
        const int length =
            decodeUtf8(reinterpret_cast<const uchar *>(m_p), reinterpret_cast<const uchar *>(m_end), codePoint);
        if (length == 0)
            return fail();
        m_p += length;
        if (codePoint >= 0x10000) {
            put(char16_t(0xD800 + ((codePoint - 0x10000) >> 10)));
            put(char16_t(0xDC00 + ((codePoint - 0x10000) & 0x3FF)));
        } else {
            put(char16_t(codePoint));
        }
    }
    if (out) {
        text.truncate(count);
        *out = std::move(text);
    }
    return true;
}

bool JsonReader::readString(QString &out)
{
    if (peek() != Kind::String)
        return fail();
    return scanString(&out);
}

bool JsonReader::open(char bracket)
{
    if (m_failed)
        return false;
    skipSpace();
    if (m_p >= m_end || *m_p != bracket)
        return fail();
    if (m_open.size() >= maxNesting)
        return fail();
    ++m_p;
    m_open.append(true);
    return true;
}

bool JsonReader::beginArray()
{
    return open('[');
}

// Moves past the comma before the next item of the innermost open
// container, or past its closing bracket: true when an item follows.
bool JsonReader::advance(char close)
{
    if (m_failed || m_open.isEmpty())
        return fail();
    skipSpace();
    if (m_p >= m_end)
        return fail();
    const bool first = m_open.last();
    m_open.last() = false;
    if (*m_p == close) {
        ++m_p;
        m_open.removeLast();
        return false;
    }
    if (!first) {
        if (*m_p != ',')
            return fail();
        ++m_p;
    }
    return true;
}

bool JsonReader::nextElement()
{
    return advance(']');
}

bool JsonReader::beginObject()
{
    return open('{');
}

bool JsonReader::nextMember()
{
    if (!advance('}'))
        return false;
    skipSpace();
    if (m_p >= m_end || *m_p != '"')
        return fail();
    // Keys are almost always plain: keep their bytes and decode only when
    // they hold an escape.
    const char *start = m_p + 1;
    const char *q = plainRunEnd<true>(start, m_end);
    if (q < m_end && *q == '"') {
        // Still check the bytes for valid UTF-8.
        for (const char *c = start; c < q;) {
            if (uchar(*c) < 0x80) {
                ++c;
                continue;
            }
            char32_t codePoint = 0;
            const int length =
                decodeUtf8(reinterpret_cast<const uchar *>(c), reinterpret_cast<const uchar *>(q), codePoint);
            if (length == 0)
                return fail();
            c += length;
        }
        m_keyRaw = QByteArrayView(start, q - start);
        m_keyEscaped = false;
        m_p = q + 1;
    } else {
        if (!scanString(&m_keyText))
            return false;
        m_keyEscaped = true;
    }
    skipSpace();
    if (m_p >= m_end || *m_p != ':')
        return fail();
    ++m_p;
    return true;
}

bool JsonReader::keyIs(QLatin1StringView name) const
{
    if (m_keyEscaped)
        return m_keyText == name;
    return m_keyRaw.size() == name.size() && std::memcmp(m_keyRaw.data(), name.data(), size_t(name.size())) == 0;
}

QString JsonReader::key() const
{
    if (m_keyEscaped)
        return m_keyText;
    return QString::fromUtf8(m_keyRaw);
}

bool JsonReader::skipValue()
{
    switch (peek()) {
    case Kind::Null: return readNull();
    case Kind::Boolean: {
        bool b = false;
        return readBoolean(b);
    }
    case Kind::Number: {
        Number n;
        return readNumber(n);
    }
    case Kind::String: return scanString(nullptr);
    case Kind::Array:
        if (!beginArray())
            return false;
        while (nextElement())
            if (!skipValue())
                return false;
        return !m_failed;
    case Kind::Object:
        if (!beginObject())
            return false;
        while (nextMember())
            if (!skipValue())
                return false;
        return !m_failed;
    case Kind::Invalid: break;
    }
    return fail();
}

qsizetype JsonReader::countElements(qsizetype minimumBytes)
{
    if (peek() != Kind::Array)
        return 0;
    const qsizetype cap = (m_end - m_p) / std::max<qsizetype>(minimumBytes, 1);
    const char *p = m_p + 1;
    qsizetype depth = 0;
    qsizetype commas = 0;
    bool any = false;
    while (p < m_end) {
        const char c = *p;
        if (c == '"') {
            any = true;
            ++p;
            while (true) {
                p = plainRunEnd<true>(p, m_end);
                if (p >= m_end)
                    return std::min(cap, commas + 1);
                if (*p == '"')
                    break;
                p += 2; // a backslash and the byte it escapes
            }
        } else if (c == '[' || c == '{') {
            any = true;
            ++depth;
        } else if (c == ']' || c == '}') {
            if (depth == 0)
                break;
            --depth;
        } else if (c == ',') {
            if (depth == 0)
                ++commas;
        } else if (!isSpace(c)) {
            any = true;
        }
        ++p;
    }
    return any ? std::min(cap, commas + 1) : 0;
}

void JsonReader::rewind(const Mark &mark)
{
    m_p = mark.position;
    m_open.resize(mark.openContainers);
}
