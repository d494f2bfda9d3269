// CEditDispData: what the panes of one edit text share for showing it: rows, selection,
// pane handles, colours, the width cache and the line-attribute cache.
#pragma once

#include <climits>
#include <cstdint>

#include "editctrl/CCharWidthCache.h"
#include "editctrl/CLineAttrCache.h"
#include "editctrl/EditPos.h"
#include "platform/base/wintypes.h"
#include "platform/window/CGdiObject.h"

class CEditData;
class CFontDCHolder;

// Indexes of the colour table.
enum : int {
    EDIT_COLOR_TEXT = 0,
    EDIT_COLOR_KEYWORD = 1,
    EDIT_COLOR_COMMENT = 2,
    EDIT_COLOR_BG = 3,
    EDIT_COLOR_MARK = 4,
    EDIT_COLOR_STRING = 5,
    EDIT_COLOR_SEARCH = 6,
    EDIT_COLOR_SELECT = 7,
    EDIT_COLOR_RULER = 8,
    EDIT_COLOR_OPERATOR = 9,
    EDIT_COLOR_KEYWORD2 = 10,
    EDIT_COLOR_CARET = 11,
    EDIT_COLOR_RULE = 12,
    EDIT_COLOR_PAREN1 = 13,
    EDIT_COLOR_PAREN2 = 14,
    EDIT_COLOR_PAREN3 = 15,
    EDIT_COLOR_COUNT = 16,
};

#define EDIT_MAX_PANES 4

class CEditDispData {
public:
    explicit CEditDispData(CEditData* owner);
    virtual ~CEditDispData();
    CEditDispData(const CEditDispData&) = delete;
    CEditDispData& operator=(const CEditDispData&) = delete;

    // Panes: the first free place takes the handle; the index, or EDIT_MAX_PANES when full
    // (the handle is then not stored) or not found.
    virtual int AddView(HWND window);
    virtual int RemoveView(HWND window);
    void SendToOtherViews(HWND except, UINT message, WPARAM wParam, LPARAM lParam);
    HWND GetView(int i) const { return (i >= 0 && i < EDIT_MAX_PANES) ? m_panes[i] : nullptr; }

    // Selection (line -1 = none) and the cached device-context holder are forgotten.
    void ClearSelection();
    bool HasSelection() const { return m_selStart.line != -1; }
    bool IsSelectionEmpty() const { return m_selStart == m_selEnd; }
    // The cached holder (owned): handed over by the edit window, released by ClearSelection.
    void SetFontDC(CFontDCHolder* holder);
    CFontDCHolder* GetFontDC() const { return m_fontDC; }

    // Makes the row map hold more than n entries; 1, or 0 without memory.
    int ReserveRows(int n);

    // The caret bitmap: colour 11 over the background when drawn by inversion. The one made
    // last is kept while width, height and key stay the same; null when it cannot be made.
    CBitmap* GetCaretBitmap(int width, int height, int key);
    void ForgetCaretBitmap();
    // Pens of colour entries 4 (marks) and 8 (ruler), made when first needed and made again
    // after their entry changes.
    CPen* GetMarkPen();
    CPen* GetRulerPen();

    CLineAttrCache& GetAttrCache() { return m_attrCache; }
    CCharWidthCache& GetWidths() { return m_widths; }
    const CCharWidthCache& GetWidths() const { return m_widths; }
    COLORREF GetColor(int i) const { return (i >= 0 && i < EDIT_COLOR_COUNT) ? m_colours[i] : 0; }
    void SetColor(int i, COLORREF c);

    // Display rows: the line shown in each row.
    int32_t* m_rowMap = nullptr;
    int32_t m_rowMapCapacity = 0;
    int32_t m_rowCount = 0;
    int32_t m_dragSource = 0;
    int32_t m_dropMoved = 0;
    int32_t m_lineMode = 0;
    int32_t m_wrapColumns = INT_MAX;
    int32_t m_wrapWidth = INT_MAX; // pixels; INT_MAX = no wrap
    int32_t m_mouseSelecting = 0;
    EditPos m_anchor = {0, 0};
    EditPos m_mousePos1 = {-1, -1};
    EditPos m_mousePos2 = {-1, -1};
    EditPos m_selStart = {-1, -1};
    EditPos m_selEnd = {-1, -1};
    int32_t m_boxX1 = 0; // box selection's pixel x positions within the line text, unordered
    int32_t m_boxX2 = 0;
    int32_t m_box = 0;
    int32_t m_nextBox = 0;
    int32_t m_selectMode = 0;
    int32_t m_caretRow = 0;
    EditPos m_flash[2] = {{-1, -1}, {-1, -1}};
    EditPos m_brackets[2] = {{-1, -1}, {-1, -1}};
    int32_t m_caretBitmapWidth = -1;
    int32_t m_caretBitmapHeight = -1;
    int32_t m_caretBitmapKey = -1;
    int32_t m_tabAsSpace = 0;

private:
    CEditData* m_owner;
    CFontDCHolder* m_fontDC = nullptr;
    HWND m_panes[EDIT_MAX_PANES] = {};
    CLineAttrCache m_attrCache;
    COLORREF m_colours[EDIT_COLOR_COUNT];
    CPen m_markPen;
    CPen m_rulerPen;
    CBitmap m_caretBitmap;
    CCharWidthCache m_widths;
};
