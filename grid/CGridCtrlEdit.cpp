// CGridCtrl in-place editing: the editor window over the cursor cell, opening and committing,
// the keys and the focus between the editor and the grid, typing and the input method.
#include <algorithm>
#include <climits>

#include "editctrl/CEditCtrl.h"
#include "editctrl/CEditData.h"
#include "grid/CGridCtrl.h"
#include "platform/window/imm.h"
#include "platform/window/input.h"
#include "platform/window/msgbox.h"
#include "platform/window/sysmetrics.h"

namespace {

// The in-place editor: an edit window that shows each key-down to the grid after it has
// handled the key itself (the grid gets it posted).
class CGridEditor : public CEditCtrl {
public:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == WM_KEYDOWN && m_hWnd)
            if (HWND grid = ::GetParent(m_hWnd))
                ::PostMessage(grid, GCM_EDITKEYDOWN, wp, lp);
        return CEditCtrl::WindowProc(msg, wp, lp);
    }
};

constexpr UINT kEditorId = 2001;
constexpr UINT kEditorBaseStyle = ECS_NOTABENTER | ECS_NOCOLOR;

enum : unsigned char { kBreakCRLF = 1, kBreakLF = 2, kBreakCR = 3 };

const WCHAR* BreakText(unsigned char kind) {
    return kind == kBreakLF ? u"\n" : kind == kBreakCR ? u"\r" : u"\r\n";
}

// The line breaks of text in order.
std::vector<unsigned char> ScanBreaks(const WCHAR* text) {
    std::vector<unsigned char> kinds;
    for (const WCHAR* p = text; *p; p++) {
        if (*p == u'\r' && p[1] == u'\n') {
            kinds.push_back(kBreakCRLF);
            p++;
        } else if (*p == u'\r') {
            kinds.push_back(kBreakCR);
        } else if (*p == u'\n') {
            kinds.push_back(kBreakLF);
        }
    }
    return kinds;
}

int LineFeedTypeOf(unsigned char kind) {
    return kind == kBreakLF ? LINE_FEED_LF : kind == kBreakCR ? LINE_FEED_CR : LINE_FEED_CRLF;
}

} // namespace

// ---- creation and style ------------------------------------------------------------------

int CGridCtrl::CreateEditor() {
    if (!m_editData) {
        m_editData = new CEditData();
        m_editCtrl = new CGridEditor();
        // Undo inside one cell is unlimited.
        m_editData->SetUndoLevels(INT_MAX);
        m_editCtrl->SetEditData(m_editData);
    }
    // Also when this window was destroyed and made again: its child went with it.
    if (m_hWnd && !m_editCtrl->m_hWnd) {
        m_editCtrl->Create(WS_CHILD, CRect(0, 0, 100, 10), this, kEditorId);
        m_editCtrl->SetEditStyle(EditorStyleFromGrid(), 0);
        m_editCtrl->SetFont(&m_font, FALSE);
    }
    return 1;
}

UINT CGridCtrl::EditorStyleFromGrid() const {
    UINT style = kEditorBaseStyle;
    if (m_style & GCS_SHOWSPACE)
        style |= ECS_SHOWSPACE;
    if (m_style & GCS_SHOWTAB)
        style |= ECS_SHOWTAB;
    if (m_style & GCS_SHOW2BYTESPACE)
        style |= ECS_SHOWWIDESPACE;
    if (m_style & GCS_SHOWLINEFEED)
        style |= ECS_SHOWLINEFEED;
    if (!(m_style & GCS_INVERTSELTEXT))
        style |= ECS_KEEPSELCOLOR;
    if (m_style & GCS_IMECARETCOLOR)
        style |= ECS_IMECARETCOLOR;
    return style;
}

BOOL CGridCtrl::IsEditorShown() const {
    return m_editCtrl && m_editCtrl->m_hWnd && m_editCtrl->IsWindowVisible();
}

int CGridCtrl::ModelRowOf(int row, int col) const {
    return (m_style & GCS_SWAPROWCOL) ? col : row;
}

BOOL CGridCtrl::CanEditCursorCell() {
    CGridData* m = m_model;
    return m->m_cursorCol >= 0 && m->m_cursorRow >= 0 && m->IsEditable() &&
           m->IsCellEditable(m->m_cursorRow, m->m_cursorCol);
}

// ---- the editor's text -------------------------------------------------------------------

// Loads the cell's text as the clean state. The editor writes every line break with its one
// newline type, so it takes the type of the cell's breaks; breaks of mixed kinds are kept in
// m_editBreaks and given back in order by GetEditorText. A cell without breaks takes CR LF.
void CGridCtrl::LoadEditorText(int row, int col) {
    CEditData* d = m_editData;
    const WCHAR* text = m_model->GetCopyText(row, col);
    if (!text)
        text = u"";
    d->ClearAll();
    std::vector<unsigned char> kinds = ScanBreaks(text);
    bool alike = true;
    for (unsigned char k : kinds)
        alike = alike && k == kinds[0];
    m_editBreaks.clear();
    if (!alike)
        m_editBreaks = kinds;
    d->SetLineFeedType(kinds.empty() ? LINE_FEED_CRLF : LineFeedTypeOf(kinds[0]));
    // The whole text is loaded even when it is longer than the cell's limit (a text read from
    // the server can be): a cut text would be written back and lose its end.
    d->InsertText(text, 1);
    d->ClearUndo();
    int limit = m_model->GetMaxTextLen(row, col);
    d->SetMaxLength(limit == INT_MAX ? -1 : std::max(limit, d->GetUsedLength()));
}

CString CGridCtrl::GetEditorText() {
    if (!m_editData)
        return CString();
    CEditData* d = m_editData;
    int last = d->GetLineCount() - 1;
    if (m_editBreaks.empty()) {
        EditPos from = {0, 0}, to = {d->GetLineLength(last), last};
        std::u16string buffer(size_t(d->GetRangeSize(from, to) / 2), u'\0');
        d->CopyRange(from, to, buffer.data());
        buffer.resize(std::char_traits<char16_t>::length(buffer.c_str()));
        return CString(std::move(buffer));
    }
    std::u16string all;
    for (int i = 0; i <= last; i++) {
        if (i > 0) {
            size_t k = size_t(i - 1) < m_editBreaks.size() ? size_t(i - 1) : 0;
            all += BreakText(m_editBreaks[k]);
        }
        all.append(d->GetLineText(i), size_t(d->GetLineLength(i)));
    }
    return CString(std::move(all));
}

void CGridCtrl::ResetEditor() {
    CEditData* d = m_editData;
    d->GetDispData().ClearSelection();
    d->ResetText();
    d->ClearUndo();
    d->GetDispData().GetAttrCache().Invalidate();
    m_editBreaks.clear();
    if (m_editCtrl->m_hWnd)
        m_editCtrl->ResetLayout(FALSE);
}

// ---- opening and closing -----------------------------------------------------------------

// The editor takes the cell's colours; on a clean cell of an untouched row it turns to the
// update colour as soon as its text differs from the loaded one.
void CGridCtrl::SetEditorColours(int row, int col) {
    CGridData* m = m_model;
    CEditCtrl* e = m_editCtrl;
    int r = ModelRowOf(row, col);
    const COLORREF* colour = m->GetDispData()->color;
    COLORREF background = GetCellBackground(row, col);
    e->SetColor(EDIT_COLOR_BG, background);
    e->SetColor(EDIT_COLOR_TEXT, colour[GRID_COLOR_TEXT]);
    e->SetColor(EDIT_COLOR_MARK, colour[GRID_COLOR_MARK]);
    e->SetColor(EDIT_COLOR_SELECT, colour[GRID_COLOR_SELECT]);
    e->SetColor(EDIT_COLOR_SEARCH, colour[GRID_COLOR_SEARCH]);
    UINT style = e->GetEditStyle();
    if (!m->IsCellModified(row, col) && !m->IsRowDeleted(r) && !m->IsRowInserted(r)) {
        e->m_modifiedBackground = colour[GRID_COLOR_UPDATE];
        e->m_cleanBackground = background;
        style |= ECS_MODIFIEDCOLOR;
    } else {
        style &= ~ECS_MODIFIEDCOLOR;
    }
    e->SetEditStyle(style, 0);
}

BOOL CGridCtrl::StartEditing(BOOL caretAtStart, BOOL focusEditor) {
    CGridData* m = m_model;
    if (IsEditorShown() || !CanEditCursorCell() || !m_hWnd)
        return FALSE;
    CreateEditor();
    CEditCtrl* e = m_editCtrl;
    if (!e->m_hWnd)
        return FALSE;
    OnBeforeEdit();
    int row = m->m_cursorRow, col = m->m_cursorCol;
    SetEditorColours(row, col);
    m_editData->GetDispData().ClearSelection();
    e->SetBarPos(SB_HORZ, 0);
    e->SetBarPos(SB_VERT, 0);
    if (m_searchPattern.m_highlight)
        e->SetSearchHighlight(m_searchPattern.GetText().GetString(), m_searchPattern.m_matchCase,
                              TRUE, m_searchPattern.m_regex);
    else
        e->ClearSearchHighlight();
    LoadEditorText(row, col);
    if (caretAtStart)
        m_editData->MoveCursorTo(0, 0);
    ClearSelection(TRUE);
    EnsureVisible(CPoint(col, row));
    e->UpdateModifiedColor();
    e->ReloadDisplay(FALSE);
    e->ShowWindow(SW_SHOW);
    e->UpdateCaret(TRUE, TRUE, FALSE);
    if (focusEditor)
        e->SetFocus();
    UpdateEditorPos();
    return TRUE;
}

BOOL CGridCtrl::EndEditing() {
    if (!IsEditorShown() || m_endingEdit)
        return 0;
    ResetIme();
    if (!CanEditCursorCell())
        return 0;
    m_endingEdit = TRUE;
    CGridData* m = m_model;
    int row = m->m_cursorRow, col = m->m_cursorCol, r = ModelRowOf(row, col);
    BOOL wasUpdated = m->IsRowUpdated(r) != 0;
    BOOL result = 1;
    if (m_editData->IsModified()) {
        CString text = GetEditorText();
        if (m->SetCellText(row, col, text.GetString(), text.GetLength()) != 0) {
            CString error = m->GetErrorMessage();
            if (!error.IsEmpty()) {
                m_editData->ClearAll();
                MessageBoxW(m_hWnd, error.GetString(), u"Error", MB_ICONHAND);
            }
            result = 0;
        }
        if (GetUseParentScrollBar()) {
            RedrawCell(col, row);
            RedrawRowHeader(row);
        } else if (!wasUpdated && m->IsRowUpdated(r)) {
            RedrawRowHeader(row);
        }
    }
    BOOL hadFocus = ::GetFocus() == m_editCtrl->m_hWnd;
    ResetEditor();
    m_editCtrl->ShowWindow(SW_HIDE);
    m_refocusEditor = FALSE;
    // Keys typed next go on to the grid rather than to a hidden window.
    if (hadFocus && ::GetFocus() != m_hWnd)
        SetFocus();
    m_endingEdit = FALSE;
    PostToParent(GCN_DATACHANGED);
    return result;
}

int CGridCtrl::InsertNewline() {
    if (!IsEditorShown() || !CanEditCursorCell())
        return 0;
    int before = m_editData->GetLineCount();
    m_editCtrl->InsertText(u"\n", FALSE);
    return m_editData->GetLineCount() != before ? 1 : 0;
}

void CGridCtrl::ResetIme() {
    if (!m_editCtrl || !m_editCtrl->m_hWnd)
        return;
    HWND editor = m_editCtrl->m_hWnd;
    HIMC imc = ImmGetContext(editor);
    if (!imc)
        return;
    if (ImmGetOpenStatus(imc)) {
        ImmSetOpenStatus(imc, FALSE);
        ImmSetOpenStatus(imc, TRUE);
    }
    ImmReleaseContext(editor, imc);
}

// ---- keys, typing and focus --------------------------------------------------------------

void CGridCtrl::OnEditKeyDown(UINT key, LPARAM keyData) {
    if (key == VK_TAB || key == VK_RETURN) {
        // The grid's own key handling then moves the cursor.
        if (EndEditing())
            PostMessage(WM_KEYDOWN, WPARAM(key), keyData);
    } else if (key == VK_ESCAPE) {
        EndEditing();
        EnsureVisible(CPoint(m_model->m_cursorCol, m_model->m_cursorRow));
    }
}

void CGridCtrl::OnEditorKillFocus(HWND newFocus) {
    if (newFocus == m_hWnd || GetUseParentScrollBar()) {
        m_refocusEditor = FALSE;
        EndEditing();
    } else if (IsEditorShown()) {
        m_refocusEditor = TRUE;
    }
}

void CGridCtrl::OnChar(UINT ch, UINT repCnt, UINT flags) {
    if (m_model->m_dragging == 2 || (GetKeyState(VK_CONTROL) & 0x8000))
        return;
    if (m_model->IsEditable() && ch != u'\r' && ch != u'\t' && ch != 0x1B) {
        LPARAM data = MAKELPARAM(repCnt, flags);
        if (IsEditorShown()) {
            m_editCtrl->PostMessage(WM_CHAR, WPARAM(ch), data);
        } else if (StartEditing(FALSE, TRUE)) {
            // What is typed replaces the cell's text.
            if (!m_editCtrl->HasSelection())
                m_editCtrl->SelectAll();
            if (ch == 8) // the editor deletes on the key, not on the character
                keybd_event(VK_BACK, 0, 0, 0);
            else
                m_editCtrl->PostMessage(WM_CHAR, WPARAM(ch), data);
        }
    }
    CScrollWnd::OnChar(ch, repCnt, flags);
}

// Lets the click of a double click land in the editor now under the pointer.
void CGridCtrl::ReplayClick() {
    bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
    INPUT inputs[2] = {};
    for (INPUT& in : inputs) {
        in.type = INPUT_MOUSE;
        in.mi.dwExtraInfo = ULONG_PTR(GetMessageExtraInfo());
    }
    inputs[0].mi.dwFlags = swapped ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
    inputs[1].mi.dwFlags = swapped ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
    SendInput(2, inputs, int(sizeof(INPUT)));
}
