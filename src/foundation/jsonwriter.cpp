/*
 * Builds JSON text in one byte array, adding commas and escapes as values are written. Every key
 * and value first goes through separate(), which decides on the comma from the flag of the
 * innermost open container and from whether a key was just written. Callers must pair begin and
 * end calls and follow each key with one value; neither is checked here.
 */
#include "foundation/jsonwriter.h"

#include "foundation/numbertext.h"

#include <cmath>

// In {"a":1,"b":2} the first key clears the container's flag, each value only clears m_afterKey,
// and the second key finds the flag down and writes the comma.
void JsonWriter::separate()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_first.isEmpty()) {
        if (m_first.last())
            m_first.last() = false;
        else
            m_out.append(',');
    }
}

void JsonWriter::beginObject()
{
    // Runs before the new entry is pushed, so the parent decides on the comma; afterwards it would
    // clear the new container's own flag.
    separate();
    m_out.append('{');
    m_first.append(true);
}

void JsonWriter::endObject()
{
    m_out.append('}');
    m_first.removeLast();
}

void JsonWriter::beginArray()
{
    separate();
    m_out.append('[');
    m_first.append(true);
}

void JsonWriter::endArray()
{
    m_out.append(']');
    m_first.removeLast();
}

void JsonWriter::key(QStringView name)
{
    string(name);
    m_out.append(':');
    m_afterKey = true;
}

// The name is copied unescaped, so it must be ASCII without quotes, backslashes or control
// characters.
void JsonWriter::key(QLatin1StringView name)
{
    separate();
    m_out.append('"');
    m_out.append(name.data(), name.size());
    m_out.append("\":");
    m_afterKey = true;
}

void JsonWriter::string(QStringView text)
{
    separate();
    static constexpr char hex[] = "0123456789abcdef";
    m_out.append('"');
    qsizetype runStart = 0;
    // Copies the pending plain characters as one UTF-8 run: for a"b, flush(1) writes a and the
    // last flush writes b.
    auto flush = [&](qsizetype end) {
        if (end > runStart)
            m_out.append(text.mid(runStart, end - runStart).toUtf8());
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i; // a whole pair: UTF-8 holds it
            continue;
        }
        // A lone surrogate has no UTF-8 form: escaped, it reads back as it was.
        const bool lone = QChar::isSurrogate(c);
        if (c >= 0x20 && c != u'"' && c != u'\\' && !lone)
            continue;
        flush(i);
        runStart = i + 1;
        switch (c) {
        case u'"': m_out.append("\\\""); break;
        case u'\\': m_out.append("\\\\"); break;
        case u'\n': m_out.append("\\n"); break;
        case u'\r': m_out.append("\\r"); break;
        case u'\t': m_out.append("\\t"); break;
        case u'\b': m_out.append("\\b"); break;
        case u'\f': m_out.append("\\f"); break;
        default:
            m_out.append("\\u");
            m_out.append(hex[(c >> 12) & 0xF]);
            m_out.append(hex[(c >> 8) & 0xF]);
            m_out.append(hex[(c >> 4) & 0xF]);
            m_out.append(hex[c & 0xF]);
        }
    }
    flush(text.size());
    m_out.append('"');
}

bool JsonWriter::number(double value)
{
    // Checked before separate(), so a refused number leaves no stray comma and a pending key still
    // waits for its value.
    if (!std::isfinite(value))
        return false;
    separate();
    if (value == 0)
        value = 0; // "-0" would read back equal, but keep the text plain
    m_out.append(NumberText::shortest(value).toLatin1());
    return true;
}

void JsonWriter::integer(qint64 value)
{
    separate();
    m_out.append(QByteArray::number(value));
}

void JsonWriter::boolean(bool value)
{
    separate();
    m_out.append(value ? "true" : "false");
}

void JsonWriter::null()
{
    separate();
    m_out.append("null");
}
