// The few regular-expression calls the grid models make, in one place.
#pragma once

#include "textutil/regex/Regex.h"

// 1 when the text holds a match (the program's last match is stored), else 0.
inline int GridRegexTest(RegexProgram* prog, const WCHAR* text) {
    return prog ? RegexTestStr(prog, text) : 0;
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
