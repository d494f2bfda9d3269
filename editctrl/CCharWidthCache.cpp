// CCharWidthCache: the per-unit width table of the current font, and GetCodePointWidth.
#include "editctrl/CCharWidthCache.h"

#include <algorithm>

#include "editctrl/CFontDCHolder.h"

void CCharWidthCache::Init(CDC* dc) {
    m_generation++;
    if (!m_widths) {
        m_widthTable = std::make_unique<int[]>(kTableSize);
        m_widths = m_widthTable.get();
    }
    std::fill(m_widths, m_widths + kTableSize, -1);
    std::fill(m_widths + 0xDC00, m_widths + 0xE000,
              0); // low surrogates: the pair measures on its first unit
    m_widths[0] = 0;
    if (!dc || !dc->GetCharWidth32(0x20, 0x7E, m_widths + 0x20))
        std::fill(m_widths + 0x20, m_widths + 0x7F, 0);
    m_widths[u'\t'] = m_widths[u'x'];
    m_fixOdd = FALSE;
    m_fullWidth = m_widths[0x3042] = GetCodePointWidth(dc, 0x3042, nullptr);
    TEXTMETRIC tm{};
    if (dc)
        dc->GetTextMetrics(&tm);
    if (tm.tmPitchAndFamily & TMPF_FIXED_PITCH)
        return; // the bit set means a variable-pitch font
    m_oddWidth = 2 * m_widths[u'x'] - 1;
    if (m_fullWidth == m_oddWidth) {
        // A fixed-pitch font whose full-width glyphs are one pixel short of two columns:
        // they are stored (and drawn) exactly two columns wide.
        m_fixOdd = TRUE;
        m_widths[0x3042] = -1;
    }
}

int CCharWidthCache::GetCharWidth(CDC* dc, UINT codePoint, CFontDCHolder* holder) {
    if (codePoint > 0xFFFF || !m_widths)
        return GetCodePointWidth(dc, codePoint, holder);
    int& entry = m_widths[codePoint];
    if (entry == -1) {
        int w = GetCodePointWidth(dc, codePoint, holder);
        if (m_fixOdd && w == m_oddWidth)
            w = 2 * m_widths[u'x'];
        entry = w;
    }
    return entry;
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
