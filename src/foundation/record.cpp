#include "foundation/record.h"

#include "foundation/calendar.h"
#include "foundation/numbertext.h"

#include <array>
#include <charconv>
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
    if (std::isnan(value)) {
        out += QStringLiteral("nan");
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
        return;
    }
    const double magnitude = std::fabs(value);
    const bool exponential = magnitude != 0 && (magnitude < 1e-4 || magnitude > 9007199254740992.0);
    std::array<char, 64> buffer{};
    if (exponential) {
        auto r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                               std::chars_format::scientific);
        // to_chars writes "1e+30" and "1.5e-05" already; keep two exponent digits at least.
        out += QString::fromLatin1(buffer.data(), r.ptr - buffer.data());
        return;
    }
    auto r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer.data(), r.ptr - buffer.data());
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    out += text;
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
