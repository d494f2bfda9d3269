// The few regular-expression calls the grid models make, in one place.
#pragma once

#include "platform/window/msgbox.h"
#include "textutil/regex/Regex.h"

// 1 when the text holds a match (the program's last match is stored), 0 when not (also without
// a program), REGEX_TOO_COMPLEX when the engine gave up on the text. The last is never "no
// match": the caller stops and tells the user (GridReportTooComplex).
inline int GridRegexTest(RegexProgram* prog, const WCHAR* text) {
    return prog ? RegexTestStr(prog, text) : 0;
}

// Tells the user that a search stopped because its pattern was too complex for a cell's text.
inline void GridReportTooComplex() {
    MessageBoxW(nullptr, REGEX_TOO_COMPLEX_TEXT, u"メッセージ", MB_ICONINFORMATION | MB_OK);
}

// Compiles a filter or search pattern: a regular expression or a plain text, folding case and
// width unless asked to match them. None for an invalid pattern.
inline RegexProgram* GridRegexCompile(const WCHAR* pattern, int matchCase, int matchWidth,
                                      int regex) {
    int options = 0;
    if (!matchCase)
        options |= REGEX_IGNORE_CASE;
    if (!matchWidth)
        options |= REGEX_IGNORE_WIDTH;
    return regex ? RegexCompile(pattern, options) : RegexCompilePlain(pattern, options);
}
