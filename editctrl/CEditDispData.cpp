// CEditDispData: pane registration, selection reset, the row map, colours, pens and caret bitmap.
#include "editctrl/CEditDispData.h"

#include <cstdlib>

#include "editctrl/CFontDCHolder.h"
#include "platform/base/msgroute.h"
#include "platform/window/CDC.h"

namespace {

// clang-format off
const COLORREF kDefaultColours[EDIT_COLOR_COUNT] = {
    0x000000, // EDIT_COLOR_TEXT
    0xCD0000, // EDIT_COLOR_KEYWORD
    0x007800, // EDIT_COLOR_COMMENT
    0xFFFFFF, // EDIT_COLOR_BG
    0x969600, // EDIT_COLOR_MARK
    0x0000DC, // EDIT_COLOR_STRING
    0x32FFFF, // EDIT_COLOR_SEARCH
    0x320000, // EDIT_COLOR_SELECT
    0x006400, // EDIT_COLOR_RULER
    0x000080, // EDIT_COLOR_OPERATOR
    0xC08000, // EDIT_COLOR_KEYWORD2
    0x00A000, // EDIT_COLOR_CARET
    0xB4B4B4, // EDIT_COLOR_RULE
    0x000080, // EDIT_COLOR_PAREN1
    0x000080, // EDIT_COLOR_PAREN2
    0x000080, // EDIT_COLOR_PAREN3
};
// clang-format on

} // namespace

CEditDispData::CEditDispData(CEditData* owner) : m_owner(owner), m_attrCache(owner) {
    for (int i = 0; i < EDIT_COLOR_COUNT; i++)
        m_colours[i] = kDefaultColours[i];
}

CEditDispData::~CEditDispData() {
    m_markPen.DeleteObject();
    m_rulerPen.DeleteObject();
    m_caretBitmap.DeleteObject();
    ClearSelection();
    std::free(m_rowMap);
}

int CEditDispData::AddView(HWND window) {
    for (int i = 0; i < EDIT_MAX_PANES; i++) {
        if (!m_panes[i]) {
            m_panes[i] = window;
            return i;
        }
    }
    return EDIT_MAX_PANES;
}

// The place is emptied and later handles are not moved down, so the other panes keep their
// indexes.
int CEditDispData::RemoveView(HWND window) {
    for (int i = 0; i < EDIT_MAX_PANES; i++) {
        if (m_panes[i] == window) {
            m_panes[i] = nullptr;
            return i;
        }
    }
    return EDIT_MAX_PANES;
}

// SendMessageW returns only after the pane has handled the message, so the panes are served one
// after another in index order. A null except reaches every registered pane.
void CEditDispData::SendToOtherViews(HWND except, UINT message, WPARAM wParam, LPARAM lParam) {
    for (HWND pane : m_panes) {
        if (pane && pane != except)
            SendMessageW(pane, message, wParam, lParam);
    }
}

void CEditDispData::ClearSelection() {
    m_selStart = m_selEnd = {-1, -1};
    m_mousePos1 = m_mousePos2 = {-1, -1};
    m_mouseSelecting = 0;
    m_box = 0;
    m_selectMode = 0;
    delete m_fontDC; // gives its DC back
    m_fontDC = nullptr;
}

void CEditDispData::SetFontDC(CFontDCHolder* holder) {
    // Handing over the holder that is already cached must not delete it, or m_fontDC would point
    // to freed memory.
    if (holder != m_fontDC)
        delete m_fontDC;
    m_fontDC = holder;
}

// The capacity must end up above n, not equal to it: from an empty map, n = 1024 gives 2048
// entries. Added entries are not initialised, so the caller fills them before reading.
int CEditDispData::ReserveRows(int n) {
    if (n < m_rowMapCapacity)
        return 1;
    int capacity = m_rowMapCapacity > 0 ? m_rowMapCapacity : 1024;
    while (capacity <= n) {
        // Stops before the addition below could overflow an int; the old map and its capacity stay
        // in use.
        if (capacity > INT_MAX - 0x100000)
            return 0;
        // Doubles up to 0x100000 entries, then adds that many at a time, so a large map does not
        // double its memory for a few more rows.
        capacity = capacity < 0x100000 ? capacity * 2 : capacity + 0x100000;
    }
    // The result goes to a local first, because a failed realloc leaves the old block allocated
    // and m_rowMap must still own it.
    auto* rows = static_cast<int32_t*>(std::realloc(m_rowMap, size_t(capacity) * sizeof(int32_t)));
    if (!rows)
        return 0;
    m_rowMap = rows;
    m_rowMapCapacity = capacity;
    return 1;
}

void CEditDispData::SetColor(int i, COLORREF c) {
    // An unchanged colour returns early, so the pens are not made again for nothing.
    if (i < 0 || i >= EDIT_COLOR_COUNT || m_colours[i] == c)
        return;
    m_colours[i] = c;
    if (i == EDIT_COLOR_MARK)
        m_markPen.DeleteObject();
    if (i == EDIT_COLOR_RULER)
        m_rulerPen.DeleteObject();
}

// A missing handle is the sign that the pen must be made, which is why SetColor only has to delete
// it. The pointer returned stays the same, but the GDI pen behind it is replaced after a colour
// change.
CPen* CEditDispData::GetMarkPen() {
    if (!m_markPen.GetSafeHandle())
        m_markPen.CreatePen(PS_SOLID, 0, m_colours[EDIT_COLOR_MARK]);
    return &m_markPen;
}

CPen* CEditDispData::GetRulerPen() {
    if (!m_rulerPen.GetSafeHandle())
        m_rulerPen.CreatePen(PS_SOLID, 0, m_colours[EDIT_COLOR_RULER]);
    return &m_rulerPen;
}

void CEditDispData::ForgetCaretBitmap() {
    m_caretBitmap.DeleteObject();
    m_caretBitmapWidth = m_caretBitmapHeight = m_caretBitmapKey = -1;
}

CBitmap* CEditDispData::GetCaretBitmap(int width, int height, int key) {
    if (m_caretBitmap.GetSafeHandle() && width == m_caretBitmapWidth &&
        height == m_caretBitmapHeight && key == m_caretBitmapKey)
        return &m_caretBitmap;
    // Forgetting first sets the remembered size and key to -1, so if a step below fails, the next
    // call tries again instead of returning a stale bitmap.
    ForgetCaretBitmap();
    CDC screen;
    CDC memory;
    if (!screen.CreateCompatibleDC(nullptr) || !memory.CreateCompatibleDC(&screen) ||
        !m_caretBitmap.CreateCompatibleBitmap(&screen, width, height))
        return nullptr;
    CBitmap* old = memory.SelectObject(&m_caretBitmap);
    // Inverting with this value over the background yields the caret colour. With the default
    // entries, 0x00A000 ^ 0xFFFFFF = 0xFF5FFF, and 0xFF5FFF ^ 0xFFFFFF gives 0x00A000 again.
    COLORREF fill = (m_colours[EDIT_COLOR_CARET] ^ m_colours[EDIT_COLOR_BG]) & 0xFFFFFF;
    memory.FillSolidRect(0, 0, width, height, fill);
    // The bitmap must leave the memory DC before it is returned, since GDI lets a bitmap be
    // selected into only one DC at a time.
    memory.SelectObject(old);
    m_caretBitmapWidth = width;
    m_caretBitmapHeight = height;
    m_caretBitmapKey = key;
    return &m_caretBitmap;
}
