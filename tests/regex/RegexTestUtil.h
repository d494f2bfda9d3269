// Helpers of the regular-expression tests: printable texts and running one search.
#pragma once

#include "textutil/regex/Regex.h"

#include <string>

// UTF-16 to UTF-8 for failure messages.
std::string Utf8(const std::u16string& s);

// What one search over a string gave: the result, the span and the captures as
// "text|text|-" ('-' for a group that did not capture).
struct SearchOutcome {
    int result = 0;
    int column = -1;
    int length = 0;
    std::u16string captures;
};

// Compiles pattern with options (none: result -100) and searches text from startColumn.
SearchOutcome SearchOnce(const std::u16string& pattern, int options, const std::u16string& text,
                         int startColumn = 0);
std::u16string CaptureList(const RegexProgram* program, const std::u16string& text);
