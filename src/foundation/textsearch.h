#pragma once

#include <QStringView>

// Finding one text in another, unit for unit (what QStringView::indexOf
// does with case sensitivity), several units at a time: the library's own
// search steps one unit at a time through texts of a few hundred units,
// which is what notice texts and company names are.
namespace TextSearch {

// Where `needle` first begins at or after `from` (0 or more) in `text`;
// -1 when nowhere. An empty needle is found at `from` when that lies within
// the text or at its end.
qsizetype indexOf(QStringView text, QStringView needle, qsizetype from = 0);

inline bool contains(QStringView text, QStringView needle)
{
    return indexOf(text, needle) >= 0;
}

} // namespace TextSearch
