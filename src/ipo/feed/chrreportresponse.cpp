/*
 * Turns the bytes of a report reply into rows and reads single cells from them as text or numbers.
 * Decoding checks the envelope alone and throws when that is wrong; the rows keep their JSON
 * objects unconverted. A later lookup finds the cell by its column title, turns it into a
 * CHRJSONValue and asks that for the wanted form, so a missing or odd cell gives nothing instead
 * of an error.
 */
#include "ipo/feed/chrreportresponse.h"

#include "foundation/numbertext.h"
#include "foundation/unicodetext.h"
#include "ipo/feed/ipoparser.h"
#include "records/dataserviceerror.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

CHRJSONValue CHRJSONValue::fromJson(const QJsonValue &value)
{
    CHRJSONValue cell;
    switch (value.type()) {
    case QJsonValue::Bool:
        cell.kind = Kind::boolean;
        cell.boolean = value.toBool();
        break;
    case QJsonValue::Double:
        cell.kind = Kind::number;
        cell.number = value.toDouble();
        break;
    case QJsonValue::String:
        cell.kind = Kind::string;
        cell.string = value.toString();
        break;
    // Arrays, objects, null and undefined keep the default kind, null.
    default: break;
    }
    return cell;
}

std::optional<QString> CHRJSONValue::stringValue() const
{
    switch (kind) {
    case Kind::string: return string;
    case Kind::number: return IPOParser::numberText(number);
    case Kind::boolean: return boolean ? u"true"_s : u"false"_s;
    case Kind::null: break;
    }
    return std::nullopt;
}

// Booleans and null give nothing. Separators go wherever they stand, so "1,00,000" is read as
// "100000".
std::optional<double> CHRJSONValue::doubleValue() const
{
    std::optional<double> value;
    if (kind == Kind::number) {
        value = number;
    } else if (kind == Kind::string) {
        QString s = string;
        s.remove(u',');
        s.remove(u'\u00D7');
        s.remove(QChar(u'x'), Qt::CaseInsensitive);
        // Trimming follows the removals so that the blank left by "7.13 x" goes too.
        value = NumberText::parseDecimal(UnicodeText::trimmedSpaces(s));
    }
    // "inf" and "nan" read as numbers, but no feed figure can be one: such a
    // value could neither be shown nor saved, so it counts as absent.
    if (value && !std::isfinite(*value))
        return std::nullopt;
    return value;
}

QHash<QString, CHRJSONValue> CHRReportRow::raw() const
{
    QHash<QString, CHRJSONValue> cells;
    cells.reserve(object.size());
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        cells.insert(it.key(), CHRJSONValue::fromJson(it.value()));
    return cells;
}

// A column that is present but null gives a cell of kind null, not an empty optional; the two
// differ only at this level, as the text and number lookups give nothing for both.
std::optional<CHRJSONValue> CHRReportRow::cell(QStringView column) const
{
    const auto it = object.constFind(column);
    if (it == object.constEnd())
        return std::nullopt;
    return CHRJSONValue::fromJson(*it);
}

std::optional<QString> CHRReportRow::string(QStringView column) const
{
    const std::optional<CHRJSONValue> value = cell(column);
    if (!value)
        return std::nullopt;
    const std::optional<QString> text = value->stringValue();
    if (!text)
        return std::nullopt;
    // A cell of nothing but white space comes back as an empty string, so having a value does not
    // mean having text.
    return UnicodeText::trimmed(*text);
}

std::optional<double> CHRReportRow::number(QStringView column) const
{
    const std::optional<CHRJSONValue> value = cell(column);
    return value ? value->doubleValue() : std::nullopt;
}

CHRReportResponse CHRReportResponse::decode(QByteArrayView bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError)
        throw JsonDecodeError(u"report reply is not JSON: "_s + error.errorString());
    if (!document.isObject())
        throw JsonDecodeError(u"report reply is not a JSON object"_s);
    const QJsonObject top = document.object();
    const QJsonValue table = top.value(u"reportTableData");

    CHRReportResponse response;
    // No table leaves the list unset, while an empty array gives an empty list, so a caller can
    // tell the two apart.
    if (table.isUndefined() || table.isNull())
        return response;
    if (!table.isArray())
        throw JsonDecodeError(u"reportTableData is not an array"_s);
    const QJsonArray rows = table.toArray();
    QList<CHRReportRow> out;
    out.reserve(rows.size());
    for (const QJsonValue &element : rows) {
        // An element that is not an object still takes its place as an empty row, which keeps row
        // positions equal to those in the reply.
        CHRReportRow row;
        if (element.isObject())
            row.object = element.toObject();
        out.append(std::move(row));
    }
    response.reportTableData = std::move(out);
    return response;
}
