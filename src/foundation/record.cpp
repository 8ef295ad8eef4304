#include "foundation/record.h"

#include "foundation/calendar.h"
#include "foundation/numbertext.h"

#include <array>
#include <charconv>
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
    if (std::isnan(value)) {
        out += u"nan"_s;
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? u"-inf"_s : u"inf"_s;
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
    if (!text.contains(u'.'))
        text += u".0"_s;
    out += text;
}

void renderDate(QString &out, Date value)
{
    // The instant in UTC, as "2026-12-01 05:30:00 +0000".
    const Calendar &utc = Calendar::utc();
    const Calendar::Day d = utc.day(value);
    const qint64 t = qint64(std::floor(utc.timeOfDay(value)));
    out += u"%1-%2-%3 %4:%5:%6 +0000"_s
               .arg(d.year, 4, 10, QChar(u'0'))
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
    const char *last = std::strrchr(typeName, '.');
    out += QLatin1StringView(last ? last + 1 : typeName);
}

} // namespace Record
