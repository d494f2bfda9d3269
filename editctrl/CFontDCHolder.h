// CFontDCHolder: a window's client DC with a font selected, taken only when first needed.
#pragma once

#include "platform/window/CDC.h"
#include "platform/window/CWnd.h"

class CFontDCHolder {
public:
    CFontDCHolder(CWnd* wnd, CFont* font) : m_wnd(wnd), m_font(font) {}
    ~CFontDCHolder() { Release(); }
    CFontDCHolder(const CFontDCHolder&) = delete;
    CFontDCHolder& operator=(const CFontDCHolder&) = delete;

    // The DC, taken with GetDC and the font selected on first use; nullptr without a window.
    CDC* GetDC();
    // Reselects the old font and releases the DC; the next GetDC takes it again.
    void Release();
    // A cached holder follows its owner's font changes.
    void SetFont(CFont* font);
    BOOL HasDC() const { return m_dc != nullptr; }

private:
    CWnd* m_wnd;
    CDC* m_dc = nullptr;
    CFont* m_font;
    CFont* m_oldFont = nullptr;
};
