// Measuring a line of the edit text through the text's width cache.
#include "editctrl/EditMeasure.h"

#include <new>

#include "editctrl/CEditDispData.h"
#include "editctrl/CEditLine.h"
#include "editctrl/CFontDCHolder.h"
#include "editctrl/CLineWidthBlocks.h"
#include "textutil/CharWidth.h"

namespace {

// Units of the character at text and its advance when it starts at pixel x.
int CharAdvance(const WCHAR* text, int x, CCharWidthCache& widths, CFontDCHolder* holder,
                int* units) {
    char32_t cp = GetCodePoint(text);
    *units = cp > 0xFFFF ? 2 : 1;
    if (cp == u'\t') {
        int tab = widths.GetTabWidth();
        return tab > 0 ? (x / tab + 1) * tab - x : 0;
    }
    return widths.GetAdvance(nullptr, UINT(cp), holder);
}

// The line's width blocks, measured up to date; null when the line is measured directly (it
// is short, there is no device to measure characters the width cache does not hold, or the
// blocks cannot answer).
CLineWidthBlocks* FreshBlocks(CEditLine* line, CEditDispData* disp, CFontDCHolder* holder) {
    if (!line || line->Length() < CLineWidthBlocks::kMinLineUnits || !holder || !holder->GetDC())
        return nullptr;
    if (!line->m_widthBlocks) {
        line->m_widthBlocks = new (std::nothrow) CLineWidthBlocks;
        if (!line->m_widthBlocks)
            return nullptr;
    }
    if (!line->m_widthBlocks->Refresh(line->m_text, line->Length(), disp->GetWidths(), holder))
        return nullptr;
    return line->m_widthBlocks;
}

} // namespace

int GetStringWidth(const WCHAR* text, CEditDispData* disp, CFontDCHolder* holder, int n) {
    CCharWidthCache& widths = disp->GetWidths();
    int x = 0;
    for (int i = 0; text[i] && (n < 0 || i < n);) {
        // A unit measured before takes its advance straight from the table: this loop runs
        // over whole lines after every keystroke.
        WCHAR c = text[i];
        int stored = c != u'\t' && (c < 0xD800 || c > 0xDFFF) ? widths.GetStoredWidth(c) : -1;
        if (stored >= 0) {
            x += widths.AdvanceOf(stored);
            i++;
            continue;
        }
        int units = 1;
        x += CharAdvance(text + i, x, widths, holder, &units);
        i += units;
    }
    return x;
}

int GetCharPosFromWidth(const WCHAR* text, CEditDispData* disp, CFontDCHolder* holder, int x) {
    CCharWidthCache& widths = disp->GetWidths();
    int left = 0;
    int i = 0;
    while (text[i]) {
        int units = 1;
        int advance = CharAdvance(text + i, left, widths, holder, &units);
        if (left + advance > x)
            return x < left + advance / 2 ? i : i + units;
        left += advance;
        i += units;
    }
    return i;
}

int GetLineWidth(CEditLine* line, CEditDispData* disp, CFontDCHolder* holder, int n) {
    CLineWidthBlocks* blocks = FreshBlocks(line, disp, holder);
    if (!blocks)
        return GetStringWidth(line->m_text, disp, holder, n);
    int x = 0, columns = 0;
    blocks->Prefix(line->m_text, n, disp->GetWidths(), holder, &x, &columns);
    return x;
}

int GetLineDisplayColumn(CEditLine* line, CEditDispData* disp, CFontDCHolder* holder, int n) {
    CLineWidthBlocks* blocks = FreshBlocks(line, disp, holder);
    CCharWidthCache& widths = disp->GetWidths();
    if (blocks) {
        int x = 0, columns = 0;
        blocks->Prefix(line->m_text, n, widths, holder, &x, &columns);
        return columns;
    }
    const WCHAR* text = line->m_text;
    int tab = widths.GetTabSize() > 0 ? widths.GetTabSize() : 1;
    int full = widths.GetFullWidth();
    int shown = 0;
    for (int i = 0; i < n;) {
        WCHAR c = text[i];
        int stored = c != u'\t' && (c < 0xD800 || c > 0xDFFF) ? widths.GetStoredWidth(c) : -1;
        if (stored >= 0) { // measured before: no lookup through the font
            shown += stored < full ? 1 : 2;
            i++;
            continue;
        }
        char32_t cp = GetCodePoint(text + i);
        i += cp > 0xFFFF ? 2 : 1;
        if (cp == u'\t')
            shown = (shown / tab + 1) * tab;
        else
            shown += widths.GetCharWidth(nullptr, UINT(cp), holder) < full ? 1 : 2;
    }
    return shown;
}

int GetLineCharPos(CEditLine* line, CEditDispData* disp, CFontDCHolder* holder, int x) {
    CLineWidthBlocks* blocks = FreshBlocks(line, disp, holder);
    if (!blocks)
        return GetCharPosFromWidth(line->m_text, disp, holder, x);
    return blocks->CharPosFromWidth(line->m_text, x, disp->GetWidths(), holder);
}

int GetLineDrawStart(CEditLine* line, CEditDispData* disp, CFontDCHolder* holder, int x, int minGap,
                     int* startX) {
    *startX = 0;
    CLineWidthBlocks* blocks = FreshBlocks(line, disp, holder);
    if (!blocks)
        return 0;
    return blocks->BlockStartBefore(line->m_text, x, minGap, disp->GetWidths(), startX);
}
