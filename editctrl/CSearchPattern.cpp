// CSearchPattern: compiling a search pattern once for as long as its text and options stay.
#include "editctrl/CSearchPattern.h"

// The flags are inverted: matching case but not width gives REGEX_IGNORE_WIDTH alone.
int SearchPatternOptions(BOOL matchCase, BOOL matchWidth) {
    return (matchCase ? 0 : REGEX_IGNORE_CASE) | (matchWidth ? 0 : REGEX_IGNORE_WIDTH);
}

RegexProgram* CompileSearchPattern(const WCHAR* text, BOOL matchCase, BOOL matchWidth, BOOL regex) {
    if (!text)
        return nullptr;
    int options = SearchPatternOptions(matchCase, matchWidth);
    return regex ? RegexCompile(text, options) : RegexCompilePlain(text, options);
}

CSearchPattern::~CSearchPattern() {
    if (m_program)
        RegexFree(m_program);
}

RegexProgram* CSearchPattern::Compile(const WCHAR* text, BOOL matchCase, BOOL matchWidth,
                                      BOOL regex) {
    // Null is compiled as an empty pattern here, whereas CompileSearchPattern refuses it.
    if (!text)
        text = u"";
    // The negations compare truth values, so 1 and 2 count as the same option. After a failure
    // m_program is null, so even the last good text is compiled again.
    if (m_program && m_text == CString(text) && !matchCase == !m_matchCase &&
        !matchWidth == !m_matchWidth && !regex == !m_regex)
        return m_program;
    // Program pointers handed out earlier become invalid here, even if the new pattern fails.
    if (m_program)
        RegexFree(m_program);
    m_program = CompileSearchPattern(text, matchCase, matchWidth, regex);
    if (!m_program)
        return nullptr;
    m_text = CString(text);
    m_matchCase = matchCase ? TRUE : FALSE;
    m_matchWidth = matchWidth ? TRUE : FALSE;
    m_regex = regex ? TRUE : FALSE;
    return m_program;
}
