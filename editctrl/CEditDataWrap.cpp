// CEditData: wrapping a line into display rows at the wrap width.
#include "editctrl/CEditData.h"

#include "textutil/CharWidth.h"

// Cuts one line's text into display rows for the current wrap width. WrapLine calls FitChars from
// each row's start, steps on by the units that fit, and records where the next row begins until
// the text ends. Without a wrap width, or without a line, the answer is one row.
int CEditData::FitChars(const WCHAR* text, int width, CFontDCHolder* holder) {
    CCharWidthCache& widths = m_disp.GetWidths();
    int tab = widths.GetTabWidth();
    int x = 0;
    int i = 0;
    while (text[i]) {
        char32_t cp = GetCodePoint(text + i);
        int units = cp > 0xFFFF ? 2 : 1;
        // x counts from the row's start, so tab stops do too: with tab 32 and x 40 the advance is
        // 64 - 40 = 24.
        int advance = cp == u'\t' ? (tab > 0 ? (x / tab + 1) * tab - x : 0)
                                  : widths.GetAdvance(nullptr, UINT(cp), holder);
        if (x + advance > width)
            break;
        x += advance;
        i += units;
    }
    return i;
}

int CEditData::WrapLine(int line, CFontDCHolder* holder) {
    CEditLine* rec = LineOrNull(line);
    if (!rec)
        return 1;
    rec->ClearRowStarts();
    int width = m_disp.m_wrapWidth;
    if (width == INT_MAX)
        return 1;
    const WCHAR* text = rec->m_text;
    int length = rec->Length();
    for (int start = 0;;) {
        int n = FitChars(text + start, width, holder);
        // A character wider than the wrap width gets a row of its own.
        if (n == 0 && start < length)
            n = GetCodePoint(text + start) > 0xFFFF ? 2 : 1;
        start += n;
        if (start >= length || rec->AppendRowStart(start) != 0)
            break;
    }
    return rec->m_rowCount;
}
