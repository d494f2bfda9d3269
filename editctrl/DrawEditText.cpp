// DrawEditText: one row of text with tab expansion, drawn in runs of at most 99 units.
#include "editctrl/DrawEditText.h"

#include <algorithm>

#include "editctrl/CCharWidthCache.h"

namespace {

bool IsHigh(WCHAR c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLow(WCHAR c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

constexpr int kMaxRun = 99;
// A run goes on past kMaxRun over units of no advance (combining marks), which are drawn on
// the character before them and so must not begin a run of their own.
constexpr int kMaxRunWithMarks = kMaxRun + 32;

} // namespace

// Returns the x where the next text would go, held at rect.right once something is drawn.
// tabOrigin is in the same coordinates as x.
int DrawEditText(BOOL tabAsSpace, CDC* dc, CDC* clipDC, LPCWSTR text, int n, const RECT& rect,
                 CCharWidthCache* widths, int tabOrigin, UINT options, int yOffset, int xOffset) {
    int x = rect.left + xOffset;
    if (rect.left > rect.right || !dc || !widths || !text)
        return x;
    CDC* visible = clipDC ? clipDC : dc;
    const int y = rect.top + yOffset;
    const int tabWidth = widths->GetTabWidth();
    const UINT eto = options | ETO_CLIPPED;
    int adv[kMaxRunWithMarks + 1];
    int i = 0;
    while (i < n && x < rect.right) {
        if (text[i] == u'\t') {
            // The doubled remainder keeps the offset non-negative left of the origin. With tab
            // width 32, offset 40 gives a cell of 24, offset -8 gives 8, and an offset on a stop
            // gives a full 32.
            int cell = tabAsSpace ? widths->GetAdvance(dc, u' ', nullptr)
                       : tabWidth > 0
                           ? tabWidth - (((x - tabOrigin) % tabWidth) + tabWidth) % tabWidth
                           : widths->GetColumnWidth();
            RECT clip{std::max(x, int(rect.left)), rect.top, std::min(int(rect.right), x + cell),
                      rect.bottom};
            // The space is clipped to the whole cell, so ETO_OPAQUE in options fills the full
            // width of the tab.
            dc->ExtTextOut(x, y, eto, &clip, u" ", 1, nullptr);
            x = std::min(int(rect.right), x + cell);
            ++i;
            continue;
        }
        int count = 0, runWidth = 0, j = i;
        while (j < n && text[j] != u'\t' && count < kMaxRunWithMarks) {
            // From 99 units on, only units of zero advance may join the run. A pair starting at
            // count 98 still fits whole and ends the count at 100.
            if (count >= kMaxRun &&
                (IsHigh(text[j]) || widths->GetAdvance(dc, text[j], nullptr) != 0))
                break;
            if (IsHigh(text[j]) && j + 1 < n && IsLow(text[j + 1])) {
                // Widths are looked up by code point: D83D DE00 becomes 1F600.
                UINT cp = 0x10000 + ((UINT(text[j]) - 0xD800) << 10) + (UINT(text[j + 1]) - 0xDC00);
                adv[count] = widths->GetAdvance(dc, cp, nullptr);
                // ExtTextOut reads one advance per UTF-16 unit, so the low half needs an entry of
                // its own, and zero keeps the pair's width from counting twice.
                adv[count + 1] = 0;
                runWidth += adv[count];
                count += 2;
                j += 2;
            } else {
                adv[count] = widths->GetAdvance(dc, text[j], nullptr);
                runWidth += adv[count++];
                ++j;
            }
        }
        RECT clip{std::max(x, int(rect.left)), rect.top, std::min(int(rect.right), x + runWidth),
                  rect.bottom};
        // A run outside the visible area is not drawn, but x still advances past it, so later runs
        // and tab stops keep their places.
        if (clip.right >= 1 && visible->RectVisible(&clip))
            dc->ExtTextOut(x, y, eto, &clip, text + i, UINT(count), adv);
        x = std::min(int(rect.right), x + runWidth);
        i = j;
    }
    return x;
}
