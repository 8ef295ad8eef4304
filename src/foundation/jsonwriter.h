#pragma once

#include <QByteArray>
#include <QList>
#include <QStringView>

// A compact JSON writer that keeps members in the order they are written and
// refuses numbers that JSON cannot hold (Qt's own writer silently turns NaN
// and infinities into null).
class JsonWriter
{
public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(QStringView name);
    void key(QLatin1StringView name);

    void string(QStringView text);
    // False (and nothing written) when the number is not finite.
    bool number(double value);
    void integer(qint64 value);
    void boolean(bool value);
    void null();

    const QByteArray &bytes() const
    {
        return m_out;
    }
    QByteArray take()
    {
        return std::move(m_out);
    }

private:
    void separate();

    QByteArray m_out;
    QList<bool> m_first; // one entry per open container: nothing written in it yet
    bool m_afterKey = false;
};
