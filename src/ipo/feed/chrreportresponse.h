#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// One cell of a report row of the IPO data site or the GMP site. Anything
// that is not a scalar reads as null, so an odd cell never fails a reply.
struct CHRJSONValue
{
    enum class Kind { string, number, boolean, null };

    Kind kind = Kind::null;
    QString string;
    double number = 0;
    bool boolean = false;

    static CHRJSONValue fromJson(const QJsonValue &value);

    // The text of a string; the digits of a whole number below 1e15 ("2290"),
    // else the shortest form of a number; "true"/"false"; nothing for null.
    std::optional<QString> stringValue() const;
    // A number, or a text that is wholly one once ",", "×" and the letter x
    // are dropped ("7.13x"). Only finite numbers come back.
    std::optional<double> doubleValue() const;
};

// One report row: column title (matched exactly) → cell. The row keeps the
// JSON object it came as and reads a cell when asked, which spares building a
// map of every column of every row of a large reply.
struct CHRReportRow
{
    QJsonObject object;

    // Every column with its cell.
    QHash<QString, CHRJSONValue> raw() const;
    // The cell under that title, or nothing when the row has no such column.
    std::optional<CHRJSONValue> cell(QStringView column) const;
    // The cell's text, trimmed; nothing when the column is missing or null.
    std::optional<QString> string(QStringView column) const;
    // The cell's doubleValue; nothing when the column is missing.
    std::optional<double> number(QStringView column) const;
};

// The envelope of every report reply: {"reportTableData": [row, …]}.
struct CHRReportResponse
{
    std::optional<QList<CHRReportRow>> reportTableData;

    // Throws JsonDecodeError when the bytes are not JSON, the top level is not
    // an object, or "reportTableData" is neither absent, null nor an array.
    // Rows that are not objects become empty rows.
    static CHRReportResponse decode(QByteArrayView bytes);
};
