#pragma once

// One description per stored record, from which everything else comes.
//
// A record is a plain struct that lists its stored fields once, in
// declaration order:
//
//     struct Lot {
//         QString label;
//         std::optional<qint64> shares;
//
//         static constexpr const char *typeName = "Lot";
//         static constexpr auto fields() {
//             return std::make_tuple(Record::field("label", &Lot::label),
//                                    Record::field("shares", &Lot::shares));
//         }
//     };
//
// From that list come reading and writing its JSON form (Json::decode,
// Json::encode), equality, hashing (qHash) and the rendering of the
// self-test's failure lines (Record::render).
//
// Stored-form rules, the same for every record:
// - members are named after the fields and written in field order;
// - an absent optional is left out, never written as null; a missing or null
//   optional member reads as absent;
// - a required member that is missing or null, a member of the wrong JSON
//   kind, an integer with a fraction or beyond 64 bits, an enumeration text
//   that matches no case exactly, an unreadable web address, or a null inside
//   a list of non-optional values makes the whole record unreadable;
// - dates are numbers of seconds since 2001-01-01 00:00:00 UTC, within
//   Date::limit of it;
// - members the record does not know are ignored;
// - a number that is not finite cannot be written: the whole write fails.

#include "foundation/date.h"
#include "foundation/jsonreader.h"
#include "foundation/jsonwriter.h"
#include "foundation/weburl.h"

#include <QByteArrayView>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace Record {

// The module name that qualifies type names in renderings.
inline constexpr const char *moduleName = "Tallyport";

template <class R, class T>
struct Field
{
    const char *name;
    T R::*member;
    using Type = T;
};

template <class R, class T>
constexpr Field<R, T> field(const char *name, T R::*member)
{
    return Field<R, T>{name, member};
}

} // namespace Record

template <class T>
concept StoredRecord = requires
{
    T::fields();
    T::typeName;
};

// An enumeration with a text value. Specialise EnumTraits with a type name and
// a table of cases:
//
//     template <> struct EnumTraits<IPOBoard> {
//         static constexpr const char *typeName = "IPOBoard";
//         static constexpr std::array cases{
//             EnumCase<IPOBoard>{IPOBoard::mainboard, u"Mainboard", "mainboard"}, …};
//     };
template <class E>
struct EnumCase
{
    E value;
    const char16_t *text; // the stored text
    const char *caseName; // the case's name in renderings
};

template <class E>
struct EnumTraits;

template <class E>
concept StoredEnum = std::is_enum_v<E> && requires
{
    EnumTraits<E>::cases;
    EnumTraits<E>::typeName;
};

template <StoredEnum E>
QString rawValue(E value)
{
    for (const auto &c : EnumTraits<E>::cases)
        if (c.value == value)
            return QString::fromUtf16(c.text);
    return QString();
}

// The case whose text equals `text` exactly (letter case matters), or nothing.
template <StoredEnum E>
std::optional<E> enumFromRawValue(QStringView text)
{
    for (const auto &c : EnumTraits<E>::cases)
        if (QStringView(c.text) == text)
            return c.value;
    return std::nullopt;
}

template <StoredEnum E>
const char *caseName(E value)
{
    for (const auto &c : EnumTraits<E>::cases)
        if (c.value == value)
            return c.caseName;
    return "";
}

namespace Record {

using namespace Qt::Literals::StringLiterals;

inline void combine(size_t &seed, size_t h)
{
    seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// Shared pieces of rendering (kept out of line).
void renderText(QString &out, QStringView text, bool inner);
void renderDouble(QString &out, double value);
void renderDate(QString &out, Date value);
void qualify(QString &out, const char *typeName, bool inner);

template <class T>
struct Codec;

template <class T>
concept Codable = requires
{
    Codec<T>::isOptional;
};

template <>
struct Codec<QString>
{
    static constexpr bool isOptional = false;
    static bool read(const QJsonValue &v, QString &out)
    {
        if (!v.isString())
            return false;
        out = v.toString();
        return true;
    }
    static bool read(JsonReader &r, QString &out)
    {
        return r.peek() == JsonReader::Kind::String && r.readString(out);
    }
    static bool write(JsonWriter &w, const QString &v)
    {
        w.string(v);
        return true;
    }
    static void hash(size_t &seed, const QString &v)
    {
        combine(seed, qHash(v));
    }
    static void render(QString &out, const QString &v, bool inner)
    {
        renderText(out, v, inner);
    }
};

template <class I>
requires(std::is_same_v<I, qint64> || std::is_same_v<I, int>) struct Codec<I>
{
    static constexpr bool isOptional = false;
    static bool read(const QJsonValue &v, I &out)
    {
        if (!v.isDouble())
            return false;
        // toInteger gives its default unless the number is whole and fits
        // 64 bits; two different defaults tell a failure from a real value.
        const qint64 a = v.toInteger(0);
        const qint64 b = v.toInteger(1);
        if (a != b)
            return false;
        if constexpr (std::is_same_v<I, int>) {
            if (a < std::numeric_limits<int>::min() || a > std::numeric_limits<int>::max())
                return false;
        }
        out = I(a);
        return true;
    }
    static bool read(JsonReader &r, I &out)
    {
        JsonReader::Number n;
        qint64 a = 0;
        if (r.peek() != JsonReader::Kind::Number || !r.readNumber(n) || !n.toInteger(a))
            return false;
        if constexpr (std::is_same_v<I, int>) {
            if (a < std::numeric_limits<int>::min() || a > std::numeric_limits<int>::max())
                return false;
        }
        out = I(a);
        return true;
    }
    static bool write(JsonWriter &w, I v)
    {
        w.integer(v);
        return true;
    }
    static void hash(size_t &seed, I v)
    {
        combine(seed, std::hash<qint64>{}(v));
    }
    static void render(QString &out, I v, bool)
    {
        out += QString::number(v);
    }
};

template <>
struct Codec<double>
{
    static constexpr bool isOptional = false;
    static bool read(const QJsonValue &v, double &out)
    {
        if (!v.isDouble())
            return false;
        out = v.toDouble();
        return std::isfinite(out);
    }
    static bool read(JsonReader &r, double &out)
    {
        JsonReader::Number n;
        if (r.peek() != JsonReader::Kind::Number || !r.readNumber(n))
            return false;
        out = n.real;
        return std::isfinite(out);
    }
    static bool write(JsonWriter &w, double v)
    {
        return w.number(v);
    }
    static void hash(size_t &seed, double v)
    {
        // 0 and −0 are equal, so they must hash alike.
        combine(seed, std::hash<double>{}(v == 0 ? 0.0 : v));
    }
    static void render(QString &out, double v, bool)
    {
        renderDouble(out, v);
    }
};

template <>
struct Codec<bool>
{
    static constexpr bool isOptional = false;
    static bool read(const QJsonValue &v, bool &out)
    {
        if (!v.isBool())
            return false;
        out = v.toBool();
        return true;
    }
    static bool read(JsonReader &r, bool &out)
    {
        return r.peek() == JsonReader::Kind::Boolean && r.readBoolean(out);
    }
    static bool write(JsonWriter &w, bool v)
    {
        w.boolean(v);
        return true;
    }
    static void hash(size_t &seed, bool v)
    {
        combine(seed, v ? 1 : 2);
    }
    static void render(QString &out, bool v, bool)
    {
        out += v ? u"true"_s : u"false"_s;
    }
};

template <>
struct Codec<Date>
{
    static constexpr bool isOptional = false;
    // A date no calendar can hold makes the record unreadable, like any bad member.
    static bool read(const QJsonValue &v, Date &out)
    {
        return Codec<double>::read(v, out.seconds) && out.isRepresentable();
    }
    static bool read(JsonReader &r, Date &out)
    {
        return Codec<double>::read(r, out.seconds) && out.isRepresentable();
    }
    static bool write(JsonWriter &w, Date v)
    {
        return w.number(v.seconds);
    }
    static void hash(size_t &seed, Date v)
    {
        Codec<double>::hash(seed, v.seconds);
    }
    static void render(QString &out, Date v, bool)
    {
        renderDate(out, v);
    }
};

template <>
struct Codec<WebURL>
{
    static constexpr bool isOptional = false;
    static bool read(const QJsonValue &v, WebURL &out)
    {
        if (!v.isString())
            return false;
        auto url = WebURL::from(v.toString());
        if (!url)
            return false;
        out = std::move(*url);
        return true;
    }
    static bool read(JsonReader &r, WebURL &out)
    {
        QString text;
        if (r.peek() != JsonReader::Kind::String || !r.readString(text))
            return false;
        auto url = WebURL::from(text);
        if (!url)
            return false;
        out = std::move(*url);
        return true;
    }
    static bool write(JsonWriter &w, const WebURL &v)
    {
        w.string(v.text);
        return true;
    }
    static void hash(size_t &seed, const WebURL &v)
    {
        combine(seed, qHash(v.text));
    }
    static void render(QString &out, const WebURL &v, bool)
    {
        out += v.text;
    }
};

template <StoredEnum E>
struct Codec<E>
{
    static constexpr bool isOptional = false;
    static bool read(const QJsonValue &v, E &out)
    {
        if (!v.isString())
            return false;
        const auto value = enumFromRawValue<E>(v.toString());
        if (!value)
            return false;
        out = *value;
        return true;
    }
    static bool read(JsonReader &r, E &out)
    {
        QString text;
        if (r.peek() != JsonReader::Kind::String || !r.readString(text))
            return false;
        const auto value = enumFromRawValue<E>(text);
        if (!value)
            return false;
        out = *value;
        return true;
    }
    static bool write(JsonWriter &w, E v)
    {
        w.string(rawValue(v));
        return true;
    }
    static void hash(size_t &seed, E v)
    {
        combine(seed, std::hash<int>{}(int(v)));
    }
    static void render(QString &out, E v, bool inner)
    {
        if (inner) {
            qualify(out, EnumTraits<E>::typeName, true);
            out += u'.';
        }
        out += QLatin1StringView(caseName(v));
    }
};

template <class T>
struct Codec<std::optional<T>>
{
    static constexpr bool isOptional = true;
    static bool read(const QJsonValue &v, std::optional<T> &out)
    {
        if (v.isNull() || v.isUndefined()) {
            out.reset();
            return true;
        }
        T value{};
        if (!Codec<T>::read(v, value))
            return false;
        out = std::move(value);
        return true;
    }
    static bool read(JsonReader &r, std::optional<T> &out)
    {
        if (r.peek() == JsonReader::Kind::Null) {
            if (!r.readNull())
                return false;
            out.reset();
            return true;
        }
        T value{};
        if (!Codec<T>::read(r, value))
            return false;
        out = std::move(value);
        return true;
    }
    static bool write(JsonWriter &w, const std::optional<T> &v)
    {
        if (!v) {
            w.null(); // only reached inside a list; members leave absent values out
            return true;
        }
        return Codec<T>::write(w, *v);
    }
    static void hash(size_t &seed, const std::optional<T> &v)
    {
        combine(seed, v ? 1 : 0);
        if (v)
            Codec<T>::hash(seed, *v);
    }
    static void render(QString &out, const std::optional<T> &v, bool)
    {
        if (!v) {
            out += u"nil"_s;
            return;
        }
        out += u"Optional("_s;
        Codec<T>::render(out, *v, true);
        out += u')';
    }
};

template <class T>
struct Codec<QList<T>>
{
    static constexpr bool isOptional = false;
    static bool read(const QJsonValue &v, QList<T> &out)
    {
        if (!v.isArray())
            return false;
        const QJsonArray array = v.toArray();
        out.clear();
        out.reserve(array.size());
        for (const QJsonValue &element : array) {
            T value{};
            if (!Codec<T>::read(element, value))
                return false;
            out.append(std::move(value));
        }
        return true;
    }
    static bool read(JsonReader &r, QList<T> &out)
    {
        if (r.peek() != JsonReader::Kind::Array)
            return false;
        out.clear();
        // Large records are costly to move as a list grows: count them
        // first (for smaller ones the look ahead costs more than it saves).
        // At most one per 32 bytes of text is reserved (real records are
        // longer), so a damaged text cannot ask for much; a short count only
        // lets the list grow as it reads.
        if constexpr (StoredRecord<T> && sizeof(T) >= 200)
            out.reserve(r.countElements(32));
        if (!r.beginArray())
            return false;
        while (r.nextElement()) {
            T value{};
            if (!Codec<T>::read(r, value))
                return false;
            out.append(std::move(value));
        }
        return !r.failed();
    }
    static bool write(JsonWriter &w, const QList<T> &v)
    {
        w.beginArray();
        for (const T &element : v)
            if (!Codec<T>::write(w, element))
                return false;
        w.endArray();
        return true;
    }
    static void hash(size_t &seed, const QList<T> &v)
    {
        combine(seed, size_t(v.size()));
        for (const T &element : v)
            Codec<T>::hash(seed, element);
    }
    static void render(QString &out, const QList<T> &v, bool)
    {
        out += u'[';
        for (qsizetype i = 0; i < v.size(); ++i) {
            if (i)
                out += u", "_s;
            Codec<T>::render(out, v[i], true);
        }
        out += u']';
    }
};

// A map from text keys, stored as a JSON object; written in key order.
template <class T>
struct Codec<QMap<QString, T>>
{
    static constexpr bool isOptional = false;
    static bool read(const QJsonValue &v, QMap<QString, T> &out)
    {
        if (!v.isObject())
            return false;
        const QJsonObject object = v.toObject();
        out.clear();
        for (auto it = object.begin(); it != object.end(); ++it) {
            T value{};
            if (!Codec<T>::read(it.value(), value))
                return false;
            out.insert(it.key(), std::move(value));
        }
        return true;
    }
    static bool read(JsonReader &r, QMap<QString, T> &out)
    {
        if (r.peek() != JsonReader::Kind::Object || !r.beginObject())
            return false;
        // A repeated key counts only with its last value, as in a parsed
        // document: an unreadable value is remembered and may be replaced.
        QMap<QString, T> map;
        QSet<QString> unreadable;
        while (r.nextMember()) {
            QString key = r.key();
            const JsonReader::Mark mark = r.mark();
            T value{};
            if (Codec<T>::read(r, value)) {
                unreadable.remove(key);
                map.insert(std::move(key), std::move(value));
                continue;
            }
            if (r.failed())
                return false;
            r.rewind(mark);
            if (!r.skipValue())
                return false;
            unreadable.insert(std::move(key));
        }
        if (r.failed() || !unreadable.isEmpty())
            return false;
        out = std::move(map);
        return true;
    }
    static bool write(JsonWriter &w, const QMap<QString, T> &v)
    {
        w.beginObject();
        for (auto it = v.begin(); it != v.end(); ++it) {
            w.key(it.key());
            if (!Codec<T>::write(w, it.value()))
                return false;
        }
        w.endObject();
        return true;
    }
    static void hash(size_t &seed, const QMap<QString, T> &v)
    {
        combine(seed, size_t(v.size()));
        for (auto it = v.begin(); it != v.end(); ++it) {
            combine(seed, qHash(it.key()));
            Codec<T>::hash(seed, it.value());
        }
    }
    static void render(QString &out, const QMap<QString, T> &v, bool)
    {
        if (v.isEmpty()) {
            out += u"[:]"_s;
            return;
        }
        out += u'[';
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!first)
                out += u", "_s;
            first = false;
            renderText(out, it.key(), true);
            out += u": "_s;
            Codec<T>::render(out, it.value(), true);
        }
        out += u']';
    }
};

template <StoredRecord R>
struct Codec<R>
{
    static constexpr bool isOptional = false;

    static bool read(const QJsonValue &v, R &out)
    {
        if (!v.isObject())
            return false;
        const QJsonObject object = v.toObject();
        return std::apply([&](const auto &...f) { return (readMember(object, f, out) && ...); }, R::fields());
    }
    // Straight from the text. Members may come in any order; a repeated
    // member counts only with its last value, as in a parsed document.
    static bool read(JsonReader &r, R &out)
    {
        if (r.peek() != JsonReader::Kind::Object || !r.beginObject())
            return false;
        enum : signed char { unseen = 0, readable = 1, unreadable = -1 };
        std::array<signed char, fieldCount> state{};
        R value{};
        size_t expected = 0; // members usually come in field order
        while (r.nextMember()) {
            const size_t index = fieldIndex(r, expected);
            if (index == fieldCount) {
                if (!r.skipValue())
                    return false;
                continue;
            }
            expected = index + 1;
            const JsonReader::Mark mark = r.mark();
            if (readFieldAt(r, index, value, std::make_index_sequence<fieldCount>{})) {
                state[index] = readable;
                continue;
            }
            if (r.failed())
                return false;
            r.rewind(mark);
            if (!r.skipValue())
                return false;
            state[index] = unreadable;
        }
        if (r.failed())
            return false;
        for (size_t i = 0; i < fieldCount; ++i) {
            if (state[i] == unreadable || (state[i] == unseen && !optionalFields[i]))
                return false;
        }
        out = std::move(value);
        return true;
    }
    static bool write(JsonWriter &w, const R &v)
    {
        w.beginObject();
        const bool ok = std::apply([&](const auto &...f) { return (writeMember(w, f, v) && ...); }, R::fields());
        if (!ok)
            return false;
        w.endObject();
        return true;
    }
    static void hash(size_t &seed, const R &v)
    {
        std::apply([&](const auto &...f) { (fieldHash(seed, f, v), ...); }, R::fields());
    }
    static void render(QString &out, const R &v, bool inner)
    {
        qualify(out, R::typeName, inner);
        out += u'(';
        bool first = true;
        std::apply([&](const auto &...f) { (renderMember(out, f, v, first), ...); }, R::fields());
        out += u')';
    }
    static bool equal(const R &a, const R &b)
    {
        return std::apply([&](const auto &...f) { return ((a.*(f.member) == b.*(f.member)) && ...); }, R::fields());
    }

private:
    static constexpr size_t fieldCount = std::tuple_size_v<decltype(R::fields())>;
    static constexpr std::array<bool, fieldCount> optionalFields = std::apply(
        [](const auto &...f) {
            return std::array<bool, fieldCount>{Codec<typename std::decay_t<decltype(f)>::Type>::isOptional...};
        },
        R::fields());

    static const std::array<QLatin1StringView, fieldCount> &fieldNames()
    {
        static const auto names = std::apply(
            [](const auto &...f) { return std::array<QLatin1StringView, fieldCount>{QLatin1StringView(f.name)...}; },
            R::fields());
        return names;
    }
    static size_t fieldIndex(const JsonReader &r, size_t expected)
    {
        const auto &names = fieldNames();
        if (expected < fieldCount && r.keyIs(names[expected]))
            return expected;
        for (size_t i = 0; i < fieldCount; ++i)
            if (r.keyIs(names[i]))
                return i;
        return fieldCount;
    }
    template <size_t... I>
    static bool readFieldAt(JsonReader &r, size_t index, R &value, std::index_sequence<I...>)
    {
        constexpr auto fields = R::fields();
        bool ok = false;
        (void)((I == index ? (ok = readField(r, std::get<I>(fields), value), true) : false) || ...);
        return ok;
    }
    template <class F>
    static bool readField(JsonReader &r, const F &f, R &out)
    {
        using T = typename F::Type;
        return Codec<T>::read(r, out.*(f.member));
    }
    template <class F>
    static bool readMember(const QJsonObject &object, const F &f, R &out)
    {
        using T = typename F::Type;
        return Codec<T>::read(object.value(QLatin1StringView(f.name)), out.*(f.member));
    }
    template <class F>
    static bool writeMember(JsonWriter &w, const F &f, const R &v)
    {
        using T = typename F::Type;
        const T &value = v.*(f.member);
        if constexpr (Codec<T>::isOptional) {
            if (!value)
                return true;
        }
        w.key(QLatin1StringView(f.name));
        return Codec<T>::write(w, value);
    }
    template <class F>
    static void fieldHash(size_t &seed, const F &f, const R &v)
    {
        using T = typename F::Type;
        Codec<T>::hash(seed, v.*(f.member));
    }
    template <class F>
    static void renderMember(QString &out, const F &f, const R &v, bool &first)
    {
        using T = typename F::Type;
        if (!first)
            out += u", "_s;
        first = false;
        out += QLatin1StringView(f.name);
        out += u": "_s;
        Codec<T>::render(out, v.*(f.member), true);
    }
};

// The self-test's rendering of a value: the standard text at the outer level
// (texts bare, enumeration cases by name), the debugging text inside
// optionals, lists and records (texts quoted, types qualified).
template <class T>
QString render(const T &value)
{
    QString out;
    Codec<T>::render(out, value, false);
    return out;
}

template <class T>
size_t hashOf(const T &value, size_t seed = 0)
{
    Codec<T>::hash(seed, value);
    return seed;
}

} // namespace Record

template <StoredRecord R>
bool operator==(const R &a, const R &b)
{
    return Record::Codec<R>::equal(a, b);
}

// One argument only: Qt adds the seeded form itself. A seeded overload of our
// own would tie with Qt's, and QHash or QSet of records would not compile.
template <StoredRecord R>
size_t qHash(const R &value)
{
    return Record::hashOf(value);
}

namespace Json {

// Reads one value from parsed JSON; false when any part is unreadable, and
// then `out` is left as it was: a record is read whole or not at all.
template <class T>
bool read(const QJsonValue &value, T &out)
{
    T read{};
    if (!Record::Codec<T>::read(value, read))
        return false;
    out = std::move(read);
    return true;
}

// The value held by a whole JSON document, or nothing.
//
// Read straight from the text, which gives the same answer as parsing it
// with QJsonDocument::fromJson and reading the result with read() above, in
// a fraction of the time.
template <class T>
std::optional<T> decode(QByteArrayView bytes)
{
    JsonReader reader(bytes);
    if (!reader.begin())
        return std::nullopt;
    T value{};
    if (!Record::Codec<T>::read(reader, value) || !reader.finish())
        return std::nullopt;
    return value;
}

// Compact UTF-8 JSON of the value, or nothing when it holds a non-finite number.
template <class T>
std::optional<QByteArray> encode(const T &value)
{
    JsonWriter writer;
    if (!Record::Codec<T>::write(writer, value))
        return std::nullopt;
    return writer.take();
}

} // namespace Json
