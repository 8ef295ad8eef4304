#include "foundation/dateformat.h"

#include "foundation/calendar.h"

#include <QMutex>
#include <QMutexLocker>

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace {

icu::UnicodeString alias(QStringView text)
{
    return icu::UnicodeString(false, reinterpret_cast<const char16_t *>(text.utf16()), int32_t(text.size()));
}

} // namespace

// ICU formatters and calendars are not thread-safe: every use goes through
// the mutex. Formatting is short, so contention stays low.
struct DateFormat::Impl
{
    QMutex mutex;
    std::unique_ptr<icu::SimpleDateFormat> format;
    std::unique_ptr<icu::Calendar> calendar;
};

DateFormat::DateFormat(QStringView pattern, Locale locale)
    : m_pattern(pattern.toString())
    , d(std::make_unique<Impl>())
{
    const icu::Locale icuLocale = locale == Locale::posix ? icu::Locale("en_US_POSIX") : icu::Locale("en_IN");
    const QString zoneId = Calendar::india().zoneId();
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(alias(zoneId)));

    UErrorCode status = U_ZERO_ERROR;
    d->calendar = std::make_unique<icu::GregorianCalendar>(*zone, icuLocale, status);
    d->format = std::make_unique<icu::SimpleDateFormat>(alias(pattern), icuLocale, status);
    if (U_FAILURE(status))
        qFatal("date pattern cannot be used (%s): %s", u_errorName(status), qPrintable(m_pattern));
    d->format->setCalendar(*d->calendar);
    d->format->setTimeZone(*zone);
    d->format->setLenient(false);
    d->format->setBooleanAttribute(UDAT_PARSE_ALLOW_WHITESPACE, false, status);
    d->format->setBooleanAttribute(UDAT_PARSE_ALLOW_NUMERIC, false, status);
    d->format->setBooleanAttribute(UDAT_PARSE_PARTIAL_LITERAL_MATCH, false, status);
    // A missing year (patterns such as "dd MMM") reads as 2000, as on the
    // platform the formats come from.
    d->calendar->clear();
}

DateFormat::~DateFormat() = default;

QString DateFormat::format(Date instant) const
{
    QMutexLocker lock(&d->mutex);
    icu::UnicodeString out;
    d->format->format(instant.unixSeconds() * 1000.0, out);
    return QString(reinterpret_cast<const QChar *>(out.getBuffer()), out.length());
}

std::optional<Date> DateFormat::parse(QStringView text) const
{
    // No date text comes near this length, and ICU takes time that grows
    // with the square of a long run of digits: outside text must not stall it.
    constexpr qsizetype maxTextLength = 256;
    if (text.isEmpty() || text.size() > maxTextLength)
        return std::nullopt;
    const icu::UnicodeString input = alias(text);
    QMutexLocker lock(&d->mutex);
    std::unique_ptr<icu::Calendar> cal(d->calendar->clone());
    cal->clear();
    cal->set(UCAL_YEAR, 2000);
    cal->set(UCAL_MONTH, UCAL_JANUARY);
    cal->set(UCAL_DATE, 1);
    icu::ParsePosition pos(0);
    d->format->parse(input, *cal, pos);
    if (pos.getErrorIndex() >= 0 || pos.getIndex() != input.length())
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    cal->setLenient(false);
    const UDate ms = cal->getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return Date::fromUnixSeconds(ms / 1000.0);
}
