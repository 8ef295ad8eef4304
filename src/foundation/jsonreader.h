#pragma once

#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>
#include <QVarLengthArray>

// A pull reader over UTF-8 JSON text, for reading stored records straight
// into their fields without building a QJsonDocument first (which costs more
// than the rest of a load put together).
//
// It accepts exactly the texts QJsonDocument::fromJson accepts and reads the
// same values from them, leniencies included: an optional byte-order mark at
// the very start, an object or array at the top, only space, tab, CR and LF
// between tokens, raw control characters inside strings, an unknown escape
// standing for the character after the backslash, numbers such as ".5" and
// "1.", at most 1024 levels of nesting. Strings must be valid UTF-8 (no
// surrogates, no overlong forms); numbers that overflow to an infinity or
// underflow to zero are errors. Integers that fit 64 bits are kept exact.
//
// Any syntax error sets failed() for good; every later call then returns
// false. Callers read values one by one and may skip the ones they do not
// want, but everything is still checked.
class JsonReader
{
public:
    enum class Kind { Null, Boolean, Number, String, Array, Object, Invalid };

    struct Number
    {
        bool isInteger = false; // an integer literal that fits 64 bits
        qint64 integer = 0;
        double real = 0; // the value, for either kind

        // The value as a 64-bit integer when it is a whole number in range.
        bool toInteger(qint64 &out) const;
    };

    // Where the reader stands; a value read from here can be read again.
    struct Mark
    {
        const char *position;
        qsizetype openContainers;
    };

    explicit JsonReader(QByteArrayView text);

    // Past the byte-order mark and white space, at an object or array;
    // false (and failed) otherwise.
    bool begin();
    // Only white space remains; false (and failed) otherwise.
    bool finish();

    bool failed() const
    {
        return m_failed;
    }

    // The kind of the next value, from its first byte, without reading it.
    Kind peek();

    bool readNull();
    bool readBoolean(bool &out);
    bool readNumber(Number &out);
    bool readString(QString &out);
    // Reads and checks the next value, keeping nothing.
    bool skipValue();
    // The number of elements of the array that is the next value, from a
    // quick look ahead that decodes and checks nothing (0 when the next value
    // is no array); for making room before reading them. Capped at one
    // element per `minimumBytes` bytes left in the text, so that a damaged
    // text cannot ask for much.
    qsizetype countElements(qsizetype minimumBytes);

    // Arrays: beginArray() consumes "[", then nextElement() before each
    // element: true when one follows, false at the closing "]" (consumed) or
    // on an error (see failed()).
    bool beginArray();
    bool nextElement();

    // Objects: beginObject() consumes "{", then nextMember() reads each key
    // and its ":"; false at the closing "}" or on an error.
    bool beginObject();
    bool nextMember();
    // The key just read by nextMember().
    bool keyIs(QLatin1StringView name) const;
    QString key() const;

    Mark mark() const
    {
        return Mark{m_p, m_open.size()};
    }
    // Back to a mark taken inside the same container, to read a value again.
    void rewind(const Mark &mark);

private:
    bool fail();
    void skipSpace();
    bool expectLiteral(const char *literal, qsizetype length);
    bool scanString(QString *out);
    bool open(char bracket);
    bool advance(char close);

    const char *m_begin;
    const char *m_p;
    const char *m_end;
    bool m_failed = false;
    // One entry per open container: true until its first element or member.
    QVarLengthArray<bool, 16> m_open;
    // The current key: raw bytes between the quotes when it had no escapes,
    // else decoded into m_keyText.
    QByteArrayView m_keyRaw;
    bool m_keyEscaped = false;
    QString m_keyText;
};
