/*
 * Appends the text, number, date and type-name pieces that the Codec templates join into one
 * rendering. Each function adds to the caller's string without clearing it, so call order is
 * output order. The templates pass inner as true for nested values.
 */
#include "foundation/record.h"

#include "foundation/calendar.h"
#include "foundation/numbertext.h"

#include <cmath>
#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace Record {

void renderText(QString &out, QStringView text, bool inner)
{
    if (!inner) {
        out += text;
        return;
    }
    out += u'"';
    for (QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'\\': out += u"\\\\"_s; break;
        case u'"': out += u"\\\""_s; break;
        case u'\'': out += u"\\'"_s; break;
        case 0: out += u"\\0"_s; break;
        case u'\n': out += u"\\n"_s; break;
        case u'\r': out += u"\\r"_s; break;
        case u'\t': out += u"\\t"_s; break;
        default:
            if (u < 0x20 || u == 0x7F)
                out += u"\\u{"_s + QString::number(u, 16) + u'}';
            else
                out += c;
        }
    }
    out += u'"';
}

void renderDouble(QString &out, double value)
{
    out += NumberText::decimal(value);
}

void renderDate(QString &out, Date value)
{
    // The instant in UTC, as "2026-12-01 05:30:00 +0000".
    const Calendar &utc = Calendar::utc();
    const Calendar::Day d = utc.day(value);
    // Flooring drops any fraction of a second: 19800.7 becomes 19800, which splits into 05, 30 and
    // 00 below.
    const qint64 t = qint64(std::floor(utc.timeOfDay(value)));
    out += u"%1-%2-%3 %4:%5:%6 +0000"_s.arg(d.year, 4, 10, QChar(u'0'))
               .arg(d.month, 2, 10, QChar(u'0'))
               .arg(d.day, 2, 10, QChar(u'0'))
               .arg(t / 3600, 2, 10, QChar(u'0'))
               .arg((t / 60) % 60, 2, 10, QChar(u'0'))
               .arg(t % 60, 2, 10, QChar(u'0'));
}

void qualify(QString &out, const char *typeName, bool inner)
{
    if (inner) {
        out += QLatin1StringView(moduleName);
        out += u'.';
        out += QLatin1StringView(typeName);
        return;
    }
    // A dotted name such as "Outer.Lot" is cut to "Lot" here, while the inner form keeps it whole.
    const char *last = std::strrchr(typeName, '.');
    out += QLatin1StringView(last ? last + 1 : typeName);
}

} // namespace Record
