// A text source over lines, the way an edit text supplies one, with a selection behind the
// range tests.
#pragma once

#include "textutil/regex/Regex.h"

#include <string>
#include <vector>

class LinesSource {
public:
    explicit LinesSource(std::vector<std::u16string> lines);
    // The range tests see [start, end) when set; without it they are false.
    void Select(TextPos start, TextPos end);
    const RegexTextSource* Source() const { return &m_source; }

private:
    static const WCHAR* GetPtr(void* user, const TextPos* pos);
    static const WCHAR* GetLine(void* user, int line, int* length);
    static const WCHAR* NextChar(void* user, TextPos* pos);
    static const WCHAR* PrevChar(void* user, TextPos* pos);
    static const WCHAR* NextLine(void* user, TextPos* pos);
    static int Distance(void* user, const TextPos* a, const TextPos* b);
    static int IsLineStart(void* user, const TextPos* pos);
    static int RangeStart(void* user, const TextPos* pos);
    static int RangeEnd(void* user, const TextPos* pos);
    static int RangeLineStart(void* user, const TextPos* pos);
    static int RangeLineEnd(void* user, const TextPos* pos);
    int LineLength(int line) const;

    std::vector<std::u16string> m_lines;
    bool m_selected = false;
    TextPos m_start{-1, -1};
    TextPos m_end{-1, -1};
    RegexTextSource m_source;
};
