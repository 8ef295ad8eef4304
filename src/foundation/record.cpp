#include "foundation/record.h"

#include "foundation/calendar.h"
#include "foundation/numbertext.h"

#include <cmath>
#include <cstring>

namespace Record {

void renderText(QString &out, QStringView text, bool inner)
{
    if (!inner) {
        out += text;
        return;
    }
    out += QLatin1Char('"');
    for (QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'"': out += QStringLiteral("\\\""); break;
        case u'\'': out += QStringLiteral("\\'"); break;
        case 0: out += QStringLiteral("\\0"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        default:
            if (u < 0x20 || u == 0x7F)
                out += QStringLiteral("\\u{") + QString::number(u, 16) + QLatin1Char('}');
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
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
    const qint64 t = qint64(std::floor(utc.timeOfDay(value)));
    out += QStringLiteral("%1-%2-%3 %4:%5:%6 +0000")
               .arg(d.year, 4, 10, QLatin1Char('0'))
               .arg(d.month, 2, 10, QLatin1Char('0'))
               .arg(d.day, 2, 10, QLatin1Char('0'))
               .arg(t / 3600, 2, 10, QLatin1Char('0'))
               .arg((t / 60) % 60, 2, 10, QLatin1Char('0'))
               .arg(t % 60, 2, 10, QLatin1Char('0'));
}

void qualify(QString &out, const char *typeName, bool inner)
{
    if (inner) {
        out += QLatin1StringView(moduleName);
        out += QLatin1Char('.');
        out += QLatin1StringView(typeName);
        return;
    }
    const char *last = std::strrchr(typeName, '.');
    out += QLatin1StringView(last ? last + 1 : typeName);
}

} // namespace Record
