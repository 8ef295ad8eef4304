/*
 * Keeps settings in a QSettings object and converts whatever comes back into the type asked for. A
 * typed getter calls object(), which looks among the launch arguments first and then in the
 * settings, and hands the QVariant to a static converter. The converters take both real numbers
 * and texts, because a value set in this run keeps its type while one from the INI file or the
 * command line is text. The lock guards m_settings only, so setLaunchArguments() belongs before
 * the store is shared with other threads.
 */
#include "platform/userdefaults.h"

#include "foundation/numbertext.h"
#include "platform/bundleinfo.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// Whole-number types that always fit a qint64.
bool isSignedWhole(int type)
{
    // The unsigned 64-bit types are left out because their upper half passes the qint64 range;
    // realValue() adds them back itself.
    return type == QMetaType::Int || type == QMetaType::UInt || type == QMetaType::Long || type == QMetaType::LongLong
           || type == QMetaType::Short || type == QMetaType::UShort;
}

} // namespace

// The local static is built once, on the first call, so the bundle identifier is read only then.
// It uses new because std::make_shared cannot reach the private constructor.
const std::shared_ptr<UserDefaults> &UserDefaults::standard()
{
    // Organisation = bundle identifier, no application name: one file per
    // identifier, $XDG_CONFIG_HOME/<identifier>.ini.
    static const std::shared_ptr<UserDefaults> store(new UserDefaults(std::make_unique<QSettings>(
        QSettings::IniFormat, QSettings::UserScope, storeName(BundleInfo::main().identifier()), QString())));
    return store;
}

UserDefaults::UserDefaults(const QString &settingsPath)
    : UserDefaults(std::make_unique<QSettings>(settingsPath, QSettings::IniFormat))
{
}

// Takes ownership. The pointer must not be null, as reads and writes use it unchecked.
UserDefaults::UserDefaults(std::unique_ptr<QSettings> settings)
    : m_settings(std::move(settings))
{
}

// Destroying the QSettings object also writes changes that are still pending.
UserDefaults::~UserDefaults() = default;

QString UserDefaults::storeName(const QString &bundleIdentifier)
{
    return bundleIdentifier.isEmpty() ? u"Tallyport"_s : bundleIdentifier;
}

void UserDefaults::setLaunchArguments(const QStringList &arguments)
{
    // Replaces the whole layer: a second call without pairs clears the earlier ones.
    m_arguments = argumentPairs(arguments);
}

// Walks the list once. For {"app", "-Key", "-1", "file", "-x"} it stores Key = "-1", skips "file",
// and drops "-x" because no value follows it.
QHash<QString, QString> UserDefaults::argumentPairs(const QStringList &arguments)
{
    QHash<QString, QString> pairs;
    qsizetype i = 1; // the program's name comes first
    while (i < arguments.size()) {
        const QString &argument = arguments[i];
        // The size test comes first so that argument[1] exists. "-" and "--flag" are not keys, but
        // "-5" in key position is.
        const bool isKey = argument.size() >= 2 && argument[0] == u'-' && argument[1] != u'-';
        if (isKey && i + 1 < arguments.size()) {
            pairs.insert(argument.mid(1), arguments[i + 1]);
            // Stepping over the value keeps it from being taken as a key: in "-A -B c", A gets
            // "-B" and "c" stands alone.
            i += 2;
        } else {
            i += 1;
        }
    }
    return pairs;
}

QVariant UserDefaults::object(const QString &key) const
{
    const auto it = m_arguments.constFind(key);
    // A launch argument hides the stored value even when its text does not convert; integer() then
    // gives 0, not the stored number.
    if (it != m_arguments.constEnd())
        return QVariant(*it);
    std::lock_guard lock(m_lock);
    return m_settings->value(key);
}

qint64 UserDefaults::integer(const QString &key) const
{
    return integerValue(object(key));
}

std::optional<QString> UserDefaults::string(const QString &key) const
{
    return stringValue(object(key));
}

double UserDefaults::real(const QString &key) const
{
    return realValue(object(key)).value_or(0);
}

std::optional<QList<qint64>> UserDefaults::integerList(const QString &key) const
{
    return integerListValue(object(key));
}

void UserDefaults::setInteger(const QString &key, qint64 value)
{
    std::lock_guard lock(m_lock);
    m_settings->setValue(key, value);
}

void UserDefaults::setReal(const QString &key, double value)
{
    std::lock_guard lock(m_lock);
    m_settings->setValue(key, value);
}

void UserDefaults::setIntegerList(const QString &key, const QList<qint64> &values)
{
    // In this run the items read back as qint64; after a reload from the INI file they are texts.
    // integerListValue() accepts both.
    QVariantList list;
    list.reserve(values.size());
    for (qint64 value : values)
        list.append(value);
    std::lock_guard lock(m_lock);
    m_settings->setValue(key, list);
}

void UserDefaults::remove(const QString &key)
{
    std::lock_guard lock(m_lock);
    // QSettings also removes the keys below this one ("key/...").
    m_settings->remove(key);
}

bool UserDefaults::sync()
{
    std::lock_guard lock(m_lock);
    m_settings->sync();
    // Write errors show only after sync(), so the status is read under the same lock.
    return m_settings->status() == QSettings::NoError;
}

qint64 UserDefaults::integerValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return value.toLongLong();
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong n = value.toULongLong();
        // Anything above 9223372036854775807 becomes 0 instead of wrapping to a negative number.
        return n > qulonglong(std::numeric_limits<qint64>::max()) ? 0 : qint64(n);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        // A stored fraction reads as its whole part; nothing sensible fits
        // for the rest.
        const double d = std::trunc(value.toDouble());
        // The limits lie just inside the qint64 range (about 9.22e18), which keeps the cast
        // defined. NaN and infinities also give 0; −2.7 has become −2 by now.
        if (!std::isfinite(d) || d < -9.2e18 || d > 9.2e18)
            return 0;
        return qint64(d);
    }
    // The text is parsed untrimmed here, unlike in realValue() and integerListValue().
    case QMetaType::QString: return NumberText::parseInteger(value.toString()).value_or(0);
    default: return 0;
    }
}

// A bool gives nothing here, though integerValue() reads it as 1 or 0. Whole numbers beyond 2^53
// may lose their last digits in a double.
std::optional<double> UserDefaults::realValue(const QVariant &value)
{
    const int type = value.typeId();
    if (isSignedWhole(type) || type == QMetaType::ULong || type == QMetaType::ULongLong || type == QMetaType::Double
        || type == QMetaType::Float) {
        const double d = value.toDouble();
        return std::isfinite(d) ? std::optional(d) : std::nullopt;
    }
    if (type == QMetaType::QString) {
        // The INI file keeps every number as text.
        const auto d = NumberText::parseDouble(value.toString().trimmed());
        return d && std::isfinite(*d) ? d : std::nullopt;
    }
    return std::nullopt;
}

// All or nothing: one unreadable item voids the list, so "1", "x", "3" gives nothing rather than 1
// and 3.
std::optional<QList<qint64>> UserDefaults::integerListValue(const QVariant &value)
{
    // Doubles and bools are refused, even a double with a whole value such as 2.0.
    const auto whole = [](const QVariant &item) -> std::optional<qint64> {
        if (isSignedWhole(item.typeId()))
            return item.toLongLong();
        if (item.typeId() == QMetaType::QString)
            return NumberText::parseInteger(item.toString().trimmed());
        return std::nullopt;
    };
    QVariantList items;
    switch (value.typeId()) {
    case QMetaType::QVariantList: items = value.toList(); break;
    case QMetaType::QStringList:
        for (const QString &text : value.toStringList())
            items.append(text);
        break;
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::LongLong: items.append(value); break;
    // An absent key arrives as an invalid QVariant and ends here.
    default: return std::nullopt;
    }
    QList<qint64> numbers;
    numbers.reserve(items.size());
    for (const QVariant &item : items) {
        const auto n = whole(item);
        if (!n)
            return std::nullopt;
        numbers.append(*n);
    }
    return numbers;
}

std::optional<QString> UserDefaults::stringValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString: return value.toString();
    case QMetaType::Bool: return value.toBool() ? u"1"_s : u"0"_s;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return QString::number(value.toLongLong());
    case QMetaType::ULong:
    // Kept apart from the signed types so that values above the qint64 range print with their own
    // digits.
    case QMetaType::ULongLong: return QString::number(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: return NumberText::shortest(value.toDouble());
    default: return std::nullopt;
    }
}
