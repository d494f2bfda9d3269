// CFontDCHolder: takes the window's DC with the font selected on first use, gives it back at the
// end.
#include "editctrl/CFontDCHolder.h"

CDC* CFontDCHolder::GetDC() {
    if (!m_dc) {
        // A window not created yet still measures (as the screen DC does on Windows).
        m_dc = m_wnd ? m_wnd->GetDC() : new CDC;
        if (m_dc && m_font)
            m_oldFont = m_dc->SelectObject(m_font);
    }
    return m_dc;
}

void CFontDCHolder::Release() {
    if (!m_dc)
        return;
    if (m_font)
        m_dc->SelectObject(m_oldFont);
    if (m_wnd)
        m_wnd->ReleaseDC(m_dc);
    else
        delete m_dc;
    m_dc = nullptr;
    m_oldFont = nullptr;
}

void CFontDCHolder::SetFont(CFont* font) {
    Release();
    m_font = font;
}
