// EditPos: a position in the edit text, column first, and the line-break types of the text.
#pragma once

#include <cstdint>

#include "textutil/KanjiCode.h"

// A position in the edit text: column in UTF-16 units from the start of the line, then the
// line. The regular-expression engine's TextPos is {line, column}; every hand-over between
// the two swaps the fields, so the two types are never mixed.
struct EditPos {
    int32_t column;
    int32_t line;

    bool operator==(const EditPos& o) const { return column == o.column && line == o.line; }
    bool operator!=(const EditPos& o) const { return !(*this == o); }
    // Text order: earlier line first, then earlier column.
    bool operator<(const EditPos& o) const {
        return line < o.line || (line == o.line && column < o.column);
    }
    bool operator<=(const EditPos& o) const { return !(o < *this); }
};

// The line-break sequence written when text leaves the model is one of the text files' line-end
// types (LINE_FEED_CRLF, LINE_FEED_LF, LINE_FEED_CR).
