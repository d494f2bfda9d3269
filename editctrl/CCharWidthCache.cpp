// CCharWidthCache: the per-unit width table of the current font, and GetCodePointWidth.
#include "editctrl/CCharWidthCache.h"

#include <algorithm>
#include <iterator>

#include "editctrl/CFontDCHolder.h"

void CCharWidthCache::Init(CDC* dc) {
    m_generation++;
    if (m_widths)
        m_widths->Clear();
    else
        m_widths = std::make_unique<WidthTable>();
    for (int unit = 0xDC00; unit < 0xE000; ++unit)
        Store(WCHAR(unit), 0); // low surrogates: the pair measures on its first unit
    Store(0, 0);
    int ascii[0x7F - 0x20] = {};
    if (!dc || !dc->GetCharWidth32(0x20, 0x7E, ascii))
        std::fill(std::begin(ascii), std::end(ascii), 0);
    for (int unit = 0x20; unit < 0x7F; ++unit)
        Store(WCHAR(unit), ascii[unit - 0x20]);
    Store(u'\t', Stored(u'x'));
    m_fixOdd = FALSE;
    m_fullWidth = GetCodePointWidth(dc, 0x3042, nullptr);
    Store(0x3042, m_fullWidth);
    TEXTMETRIC tm{};
    if (dc)
        dc->GetTextMetrics(&tm);
    if (tm.tmPitchAndFamily & TMPF_FIXED_PITCH)
        return; // the bit set means a variable-pitch font
    m_oddWidth = 2 * Stored(u'x') - 1;
    if (m_fullWidth == m_oddWidth) {
        // A fixed-pitch font whose full-width glyphs are one pixel short of two columns:
        // they are stored (and drawn) exactly two columns wide.
        m_fixOdd = TRUE;
        m_widths->Set(0x3042, 0); // measured again, and widened, on first use
    }
}

int CCharWidthCache::GetCharWidth(CDC* dc, UINT codePoint, CFontDCHolder* holder) {
    if (codePoint > 0xFFFF || !m_widths)
        return GetCodePointWidth(dc, codePoint, holder);
    const WCHAR unit = WCHAR(codePoint);
    if ((*m_widths)[unit] == 0) {
        int w = GetCodePointWidth(dc, codePoint, holder);
        if (m_fixOdd && w == m_oddWidth)
            w = 2 * Stored(u'x');
        Store(unit, w);
    }
    return Stored(unit);
}

int GetCodePointWidth(CDC* dc, UINT codePoint, CFontDCHolder* holder) {
    CDC* measure = dc ? dc : (holder ? holder->GetDC() : nullptr);
    if (!measure)
        return 0;
    WCHAR units[2];
    int n = 1;
    if (codePoint > 0xFFFF && codePoint <= 0x10FFFF) {
        UINT v = codePoint - 0x10000;
        units[0] = WCHAR(0xD800 + (v >> 10));
        units[1] = WCHAR(0xDC00 + (v & 0x3FF));
        n = 2;
    } else {
        units[0] = WCHAR(codePoint);
    }
    return measure->GetTextExtent(units, n).cx;
}
