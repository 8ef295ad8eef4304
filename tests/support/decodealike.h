/*
 * Feeds the same bytes to two JSON decoders and turns their agreement into a gtest assertion.
 * decodesAlike calls both and compares first whether they gave a value, then the values;
 * decodeViaDocument is the reference road, where a parse error and a failed Json::read both end as
 * nullopt.
 */
#pragma once

// Json::decode held to the slower road it replaced: QJsonDocument::fromJson,
// then Json::read over the parsed value.

#include "foundation/record.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

#include <gtest/gtest.h>

#include <optional>
#include <string>

template <class T>
std::optional<T> decodeViaDocument(const QByteArray &bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    // QJsonDocument gives an empty object when it holds none, so the object branch takes whatever
    // is not an array.
    const QJsonValue root = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    T value{};
    if (!Json::read(root, value))
        return std::nullopt;
    return value;
}

// Both roads give no value, or equal values.
template <class T>
::testing::AssertionResult decodesAlike(const QByteArray &bytes)
{
    const auto direct = Json::decode<T>(bytes);
    const auto viaDocument = decodeViaDocument<T>(bytes);
    if (direct.has_value() != viaDocument.has_value())
        return ::testing::AssertionFailure() << "read directly: " << (direct ? "a value" : "nothing")
                                             << ", through a document: " << (viaDocument ? "a value" : "nothing")
                                             << " for " << bytes.toPercentEncoding(" {}[]\":,.-+").constData();
    // Past the first test both sides hold a value or neither does, so checking one is enough. T
    // needs only operator==.
    if (direct && !(*direct == *viaDocument))
        return ::testing::AssertionFailure()
               << "different values for " << bytes.toPercentEncoding(" {}[]\":,.-+").constData();
    return ::testing::AssertionSuccess();
}

inline QByteArray bytesOf(const std::string &s)
{
    // Passing the size keeps a NUL byte inside the string.
    return QByteArray(s.data(), qsizetype(s.size()));
}
