#pragma once

// Checks shared by the targets that read records.

#include "foundation/calendar.h"
#include "foundation/date.h"
#include "foundation/record.h"
#include "fuzztarget.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace Fuzz {

// The day the date-dependent readers judge against: a fixed one, so that a
// crash found today replays tomorrow.
inline Date today()
{
    return *Calendar::india().date(2026, 6, 15);
}

// Whatever a reader made of outside bytes is kept in the cache: it must save,
// and read back as the same value.
template <class T>
void checkStoresAndReadsBack(const T &value)
{
    const std::optional<QByteArray> saved = Json::encode(value);
    check(saved.has_value(), "a value read from outside bytes cannot be saved");
    const std::optional<T> again = Json::decode<T>(*saved);
    check(again.has_value(), "a saved value does not read back");
    check(*again == value, "a saved value reads back different");
}

// The JSON reader with the record codec gives the answer of the road it
// replaced: QJsonDocument, then the codec's QJsonValue path. The value it
// gives is returned.
template <class T>
std::optional<T> decodeBothWays(QByteArrayView bytes)
{
    std::optional<T> direct = Json::decode<T>(bytes);

    std::optional<T> viaDocument;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes.toByteArray(), &error);
    if (error.error == QJsonParseError::NoError) {
        const QJsonValue root = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
        T value{};
        if (Json::read(root, value))
            viaDocument = std::move(value);
    }

    check(direct.has_value() == viaDocument.has_value(),
          "the JSON reader and QJsonDocument disagree on whether the text reads");
    if (direct)
        check(*direct == *viaDocument, "the JSON reader and QJsonDocument read different values");
    return direct;
}

} // namespace Fuzz
