#pragma once

#include <QByteArray>
#include <QVariant>

#include <optional>

// Reads an XML property list into Qt values: string → QString,
// integer → qint64, real → double, true/false → bool, array → QVariantList,
// dict → QVariantMap, data → QByteArray, date → QDateTime (UTC).
//
// Documents that declare entities, or use any entity beyond the five XML
// predefines, are refused: nothing outside the file can reach its content.
namespace PlistReader {

std::optional<QVariant> read(const QByteArray &xml);
std::optional<QVariant> readFile(const QString &path);

} // namespace PlistReader
