// LineAttr: the colour, kind and flags of one UTF-16 unit of a drawn line.
#pragma once

#include <cstdint>

#include "platform/base/wintypes.h"

// Kinds of drawn units.
enum : BYTE {
    LINE_ATTR_NORMAL = 0,
    LINE_ATTR_TAB = 1,
    LINE_ATTR_WIDE_SPACE = 2, // U+3000
    LINE_ATTR_LINE_END = 3,
    LINE_ATTR_SPACE = 4,
};

// Flags of drawn units.
enum : BYTE {
    LINE_ATTR_SELECTED = 0x01,
    LINE_ATTR_SEARCH_HIT = 0x02,
    LINE_ATTR_LINK = 0x04,    // drawn with the underlined font
    LINE_ATTR_BRACKET = 0x08, // drawn with the bold font
};

// Runs of units are compared attribute by attribute, so every attribute starts zeroed
// (colour entry 0, kind 0, no flags).
struct LineAttr {
    COLORREF colour;
    BYTE kind;
    BYTE flags;
};
