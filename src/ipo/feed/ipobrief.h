#pragma once

// IPOParser, the sections of the detail page that come from free text and
// small HTML tables: the company brief, the key ratios, the peer comparison
// and the use of the proceeds. Pure and safe on any thread.

#include "records/ipodetail.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace IPOParser {

// The text when it has at most `limit` characters (user-perceived), else the
// text up to its last sentence end before the limit, else cut at a blank with
// "…" appended.
QString brief(QStringView text, qsizetype limit);
// The key ratios of the detail reply's fields in a fixed order, or nothing
// when the reply gives none.
std::optional<QList<IPOMetric>> ratios(const QJsonObject &fields);
// The first table of the peer comparison: rows as wide as the header.
std::optional<IPOTable> peerTable(const std::optional<QString> &html);
// "As on …" from the peer comparison's "(as on …)".
std::optional<QString> peerNote(const std::optional<QString> &html);
// The uses of the money raised, from the objects-of-the-issue table.
std::optional<QList<IPOProceed>> proceeds(const std::optional<QString> &html);

} // namespace IPOParser
