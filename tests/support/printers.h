#pragma once

// Readable GoogleTest failure messages for stored records and enumerations.

#include "foundation/record.h"
#include "support/qtprinters.h"

#include <ostream>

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
