#pragma once

// IPOParser, the company's financial table out of the detail reply's
// "financial" fragment. Pure and safe on any thread.

#include "records/ipodetail.h"

#include <QString>

#include <optional>

namespace IPOParser {

// Periods named by fiscal year or interim length, well-known rows first, and
// revenue and profit growth between the two latest fiscal years.
std::optional<IPOFinancials> financials(const std::optional<QString> &html);

} // namespace IPOParser
