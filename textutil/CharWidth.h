// Code-point access, full-width/half-width conversion, folding and small routines over
// terminated UTF-16 texts.
//
// Every routine treats a high surrogate followed by a low surrogate as one character: nothing
// here splits such a pair, steps into it or matches inside it. A lone surrogate is one unit.
#pragma once

#include "platform/base/wintypes.h"

// The code point at text: a high surrogate followed by a low surrogate gives the joined code
// point 0x10000 + (high - 0xD800) * 1024 + (low - 0xDC00); a lone surrogate gives itself.
char32_t GetCodePoint(const WCHAR* text);

// Number of UTF-16 units of the character at text: 2 for a surrogate pair, 1 otherwise
// (also 1 at the terminator).
inline int CodePointUnits(const WCHAR* text) {
    return (text[0] >= 0xD800 && text[0] <= 0xDBFF && text[1] >= 0xDC00 && text[1] <= 0xDFFF) ? 2
                                                                                              : 1;
}

// The pointer n code points on; stops at the terminator. n <= 0 gives text.
const WCHAR* AdvanceCodePoints(const WCHAR* text, int n);
WCHAR* AdvanceCodePoints(WCHAR* text, int n);

// The first position holding the code point, or nullptr. Code point 0 finds the terminator.
const WCHAR* FindCodePoint(const WCHAR* text, char32_t codePoint);
WCHAR* FindCodePoint(WCHAR* text, char32_t codePoint);

// Converts into dst, which needs as many units as src has plus the terminator (the result is
// never longer than the source; dst may be src itself). ascii: U+0020-U+007E to full width;
// kana: half-width katakana to full width, joining a voiced or semi-voiced mark with its base.
// Returns 1 when something was converted, else 0.
int StrToFullWidth(const WCHAR* src, WCHAR* dst, int ascii, int kana);

// Converts into dst, which needs twice as many units as src has plus the terminator (a voiced
// katakana becomes its base and the mark); dst must not overlap src. ascii: U+FF01-U+FF5D and
// six specials to ASCII; kana: full-width katakana of the half-width set to half width.
// Returns 1 when something was converted, else 0.
int StrToHalfWidth(const WCHAR* src, WCHAR* dst, int ascii, int kana);

// A-Z to a-z in place.
void MakeLowerAscii(WCHAR* text);

// The first position in haystack where the first count units of needle occur (fewer when the
// needle is shorter), comparing A-Z equal to a-z and U+FF21-U+FF3A equal to U+FF41-U+FF5A.
// A match never starts inside a surrogate pair. nullptr for an empty haystack; an empty needle
// (or count <= 0) matches at the start of a non-empty haystack.
const WCHAR* FindNoCase(const WCHAR* haystack, const WCHAR* needle, int count);

// How many times unit occurs in text.
int CountChar(const WCHAR* text, WCHAR unit);

// Ends text at the start of its trailing run of carriage returns, line feeds and unit.
void CutTrailingNewline(WCHAR* text, WCHAR unit);

// Reads one tab-separated field at src. A field that starts with a double quote runs to the
// next single double quote ("" stands for one quote; tabs and line ends belong to the text);
// the result points after the closing quote. A quote that is never closed, or whose closing
// quote is followed by more text than a tab or a line end, is part of a plain field. Otherwise the field runs to the next tab, line
// feed, carriage return or the terminator, and the result points to that separator. In both
// cases a carriage return followed by a line feed at the result makes it point to the line
// feed. With dst, at most capacity - 1 units of the field are copied (never half a surrogate
// pair), the rest is read and dropped, and dst is terminated; capacity <= 0 writes nothing.
const WCHAR* ReadTsvField(const WCHAR* src, WCHAR* dst, int capacity);

// 1 when text holds only digits and spaces, at most one minus sign and at most one point, in
// any order (the empty text counts); else 0.
int IsNumericStr(const WCHAR* text);

// Case folding: A-Z to a-z and full-width U+FF21-U+FF3A to U+FF41-U+FF5A; nothing else.
inline char32_t FoldCase(char32_t c) {
    if ((c >= U'A' && c <= U'Z') || (c >= 0xFF21 && c <= 0xFF3A))
        return c + 0x20;
    return c;
}

// Width folding: U+FF01-U+FF5D to U+0021-U+007D, and U+3000, U+FFE5, U+FFE3, U+201D, U+2019,
// U+2018 to space, backslash, tilde, double quote, apostrophe and grave accent. Katakana stay.
inline char32_t FoldWidth(char32_t c) {
    if (c >= 0xFF01 && c <= 0xFF5D)
        return c - 0xFEE0;
    switch (c) {
    case 0x3000:
        return U' ';
    case 0xFFE5:
        return U'\\';
    case 0xFFE3:
        return U'~';
    case 0x201D:
        return U'"';
    case 0x2019:
        return U'\'';
    case 0x2018:
        return U'`';
    default:
        return c;
    }
}
