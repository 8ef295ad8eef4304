#pragma once

#include "foundation/record.h"

#include <array>

// Which board the IPO list shows. The cases are listed in the order the board
// picker shows them; each is stored and shown as its text.
enum class IPOBoardFilter { mainboard, sme, all };

template <>
struct EnumTraits<IPOBoardFilter>
{
    static constexpr const char *typeName = "IPOBoardFilter";
    static constexpr std::array cases{
        EnumCase<IPOBoardFilter>{IPOBoardFilter::mainboard, u"Mainboard", "mainboard"},
        EnumCase<IPOBoardFilter>{IPOBoardFilter::sme, u"SME", "sme"},
        EnumCase<IPOBoardFilter>{IPOBoardFilter::all, u"All", "all"},
    };
};

inline constexpr std::array<IPOBoardFilter, 3> allIPOBoardFilters{IPOBoardFilter::mainboard, IPOBoardFilter::sme,
                                                                  IPOBoardFilter::all};
