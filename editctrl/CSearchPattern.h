// CSearchPattern: a compiled search pattern kept with the options it was compiled with.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/wintypes.h"
#include "textutil/regex/Regex.h"

// One per edit window and one per grid window. Compile answers the cached program while the
// text and the three options are unchanged; a failed compilation leaves no program but keeps
// the text and options of the last success.
class CSearchPattern {
public:
    CSearchPattern() = default;
    ~CSearchPattern();
    CSearchPattern(const CSearchPattern&) = delete;
    CSearchPattern& operator=(const CSearchPattern&) = delete;

    // The program for the pattern, or null when it does not compile (owned by this object).
    RegexProgram* Compile(const WCHAR* text, BOOL matchCase, BOOL matchWidth, BOOL regex);
    RegexProgram* GetProgram() const { return m_program; }
    const CString& GetText() const { return m_text; }

    BOOL m_highlight = FALSE; // the pattern's hits are shown in the window
    BOOL m_matchCase = FALSE;
    BOOL m_matchWidth = FALSE;
    BOOL m_regex = FALSE;

private:
    CString m_text;
    RegexProgram* m_program = nullptr;
};

// The options word of RegexCompile for the two match flags.
int SearchPatternOptions(BOOL matchCase, BOOL matchWidth);
// A fresh program for the pattern (the caller frees it with RegexFree), or null.
RegexProgram* CompileSearchPattern(const WCHAR* text, BOOL matchCase, BOOL matchWidth, BOOL regex);
