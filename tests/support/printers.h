#pragma once

// Readable GoogleTest failure messages for Qt texts and stored records.

#include "models/record.h"

#include <QString>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

template <StoredRecord R>
void PrintTo(const R &value, std::ostream *os)
{
    *os << Record::render(value).toStdString();
}

template <StoredEnum E>
void PrintTo(const E &value, std::ostream *os)
{
    *os << caseName(value);
}
