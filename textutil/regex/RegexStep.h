// Stepping through a text source the way the matcher does.
#pragma once

#include "textutil/regex/RegexProgram.h"

inline constexpr WCHAR kRegexEmptyText[1] = {0};
// Stands for a previous character that has not been looked up yet.
inline constexpr WCHAR kRegexPrevUnknown[1] = {0};

// The text at pos (never none).
inline const WCHAR* RegexTextAt(const RegexTextSource* src, const TextPos* pos) {
    const WCHAR* p = src->GetPtr(src->user, pos);
    return p ? p : kRegexEmptyText;
}

// Moves one character on from *cur (which must not be the end): inside the text it holds by
// itself, at its last character through NextChar. A carriage return followed by a line feed
// that it lands on is passed over (the column counts it). Returns the units passed.
inline int RegexAdvance(const RegexTextSource* src, TextPos* pos, const WCHAR** cur,
                        const WCHAR** prev) {
    const WCHAR* p = *cur;
    int w = ((RegexIsHigh(p[0]) && RegexIsLow(p[1])) || (p[0] == u'\r' && p[1] == u'\n')) ? 2 : 1;
    *prev = p;
    if (p[w] != 0) {
        p += w;
        pos->column += w;
    } else {
        p = src->NextChar(src->user, pos);
        if (!p)
            p = kRegexEmptyText;
    }
    if (p[0] == u'\r' && p[1] == u'\n') {
        ++p;
        ++pos->column;
        ++w;
    }
    *cur = p;
    return w;
}

// The character before pos: prev when known, else looked up with PrevChar (and remembered in
// *prev). 0 at the start of the text.
inline char32_t RegexPrevCharAt(const RegexTextSource* src, const TextPos& pos,
                                const WCHAR** prev) {
    if (*prev == kRegexPrevUnknown) {
        if (pos.line == 0 && pos.column == 0) {
            *prev = nullptr;
        } else {
            TextPos p = pos;
            const WCHAR* q = src->PrevChar(src->user, &p);
            *prev = (q && *q) ? q : nullptr;
        }
    }
    return *prev ? RegexReadChar(*prev) : 0;
}

// Units from a to b.
inline int RegexDistance(const RegexTextSource* src, const TextPos& a, const TextPos& b) {
    if (a.line == b.line)
        return b.column - a.column;
    return src->Distance(src->user, &a, &b);
}

// Whether pos is at the line feed of a CR LF pair (the carriage return just before it).
inline bool RegexAtPairLf(const RegexTextSource* src, const TextPos& pos) {
    if (pos.column <= 0)
        return false;
    TextPos before{pos.line, pos.column - 1};
    const WCHAR* t = RegexTextAt(src, &before);
    return t[0] == u'\r' && t[1] == u'\n';
}
