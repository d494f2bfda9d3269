// CCharWidthCache: pixel widths of every UTF-16 unit in the current font, and GetCodePointWidth.
//
// Widths are measured once per unit and font: printable ASCII at Init, every other unit on
// first use; code points above U+FFFF are measured every time and never stored. Units
// narrower than U+3042 are half-width (one column), the others full-width (two columns).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/base/memmap.h"
#include "platform/window/CDC.h"

class CFontDCHolder;

class CCharWidthCache {
public:
    CCharWidthCache() = default;
    CCharWidthCache(const CCharWidthCache&) = delete;
    CCharWidthCache& operator=(const CCharWidthCache&) = delete;

    // Measures afresh with the font selected in dc (run on every font change).
    void Init(CDC* dc);
    // The width of a code point; measured with dc, else through the holder's DC (0 with neither).
    int GetCharWidth(CDC* dc, UINT codePoint, CFontDCHolder* holder);
    // Width plus spacing once for a half-width character, twice for a full-width one.
    int GetAdvance(CDC* dc, UINT codePoint, CFontDCHolder* holder) {
        return AdvanceOf(GetCharWidth(dc, codePoint, holder));
    }
    int AdvanceOf(int width) const {
        return width + (width < m_fullWidth ? m_spacing : 2 * m_spacing);
    }
    bool IsInitialized() const { return m_widths != nullptr; }

    int GetTabSize() const { return m_tabSize; }
    void SetTabSize(int columns) {
        if (columns != m_tabSize)
            m_generation++;
        m_tabSize = columns;
    }
    int GetSpacing() const { return m_spacing; }
    void SetSpacing(int pixels) {
        if (pixels != m_spacing)
            m_generation++;
        m_spacing = pixels;
    }
    // Changes with every Init and every tab or spacing change: widths measured from this
    // cache hold while it stays the same.
    uint32_t GetGeneration() const { return m_generation; }
    int GetFullWidth() const { return m_fullWidth; }
    // Width of 'x' (the column unit); 0 before Init.
    int GetXWidth() const { return m_widths ? Stored(u'x') : 0; }
    int GetColumnWidth() const { return GetXWidth() + m_spacing; }
    int GetTabWidth() const { return GetColumnWidth() * m_tabSize; }
    // The stored entry of a unit, -1 when not measured yet (or before Init).
    int GetStoredWidth(WCHAR unit) const { return m_widths ? Stored(unit) : -1; }
    BOOL IsFixOdd() const { return m_fixOdd; }
    int GetOddWidth() const { return m_oddWidth; }

    static constexpr int kTableSize = 65536;

private:
    // Each entry holds the width plus one, 0 = not measured yet: a fresh table needs no pass.
    using WidthTable = ZeroTable<int, kTableSize>;
    int Stored(WCHAR unit) const { return (*m_widths)[unit] - 1; }
    void Store(WCHAR unit, int width) { m_widths->Set(unit, width + 1); }

    std::unique_ptr<WidthTable> m_widths;
    int m_tabSize = 4;
    int m_spacing = 0;
    int m_fullWidth = 0;
    int m_oddWidth = 0;
    BOOL m_fixOdd = FALSE;
    uint32_t m_generation = 1;
};

// The cx of GetTextExtentPoint32W for one code point (a surrogate pair above U+FFFF).
int GetCodePointWidth(CDC* dc, UINT codePoint, CFontDCHolder* holder);
