// Measuring a line of the edit text through the text's width cache.
#include "editctrl/EditMeasure.h"

#include "editctrl/CEditDispData.h"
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
