#pragma once

#include "foundation/date.h"
#include "ipo/feed/ipoparser.h"
#include "records/iposummary.h"

#include <QByteArrayView>
#include <QList>

class Regex;

namespace IPOParser {

// Patterns of the list report's company cell.
const Regex &linkText();              // the text of the first link
const Regex &ipoLink();               // the IPO's number in the link's path
const Regex &trailingStatusLetters(); // " O", " CT"… after a plain-text name

// One list report reply (one year, one board) → its IPOs, in the reply's
// order, each judged for `today` (the start of an India-time day). Rows
// without a name, an id or a slug are left out. Throws JsonDecodeError when
// the reply is not a report.
QList<IPOSummary> parseList(QByteArrayView bytes, IPOBoard board, Date today);

// Saved IPOs judged again by their dates for another day; items whose days
// settle nothing keep their status. Same order and length.
QList<IPOSummary> rejudged(const QList<IPOSummary> &items, Date today);

} // namespace IPOParser
