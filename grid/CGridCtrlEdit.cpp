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

// The in-place editor: an edit window that shows each key-down to the grid once it has
// handled the key itself, and tells the grid when it gains or loses the focus, which the
// grid's corner shows. The grid handles the key before the next input event is delivered:
// Qt hands a burst of typed keys over before anything posted runs, so a key posted on here
// would let the keys typed after a Tab land on the cell it leaves.
class CGridEditor : public CEditCtrl {
public:
    explicit CGridEditor(CGridCtrl* grid) : m_grid(grid) {}
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        LRESULT result = CEditCtrl::WindowProc(msg, wp, lp);
        if (msg == WM_KEYDOWN && m_hWnd)
            if (HWND grid = ::GetParent(m_hWnd))
                ::SendMessage(grid, GCM_EDITKEYDOWN, wp, lp);
        if ((msg == WM_SETFOCUS || msg == WM_KILLFOCUS) && m_grid->GetSafeHwnd())
            m_grid->RedrawFocusCorners();
        return result;
    }

private:
    CGridCtrl* m_grid;
};

constexpr UINT kEditorId = 2001;
constexpr UINT kEditorBaseStyle = ECS_NOTABENTER | ECS_NOCOLOR;

} // namespace

// ---- creation and style ------------------------------------------------------------------

int CGridCtrl::CreateEditor() {
    if (!m_editData) {
        m_editData = new CEditData();
        m_editCtrl = new CGridEditor(this);
        // Undo inside one cell is unlimited.
        m_editData->SetUndoLevels(INT_MAX);
        m_editCtrl->SetEditData(m_editData);
    }
    // Also when this window was destroyed and made again: its child went with it.
    if (m_hWnd && !m_editCtrl->m_hWnd) {
        // Given the grid's font first, the editor measures that font alone.
        m_editCtrl->SetFont(&m_font, FALSE);
        m_editCtrl->Create(WS_CHILD, CRect(0, 0, 100, 10), this, kEditorId);
        // Hidden for good: a child made before its parent is first shown would otherwise
        // appear with it, as an editor open on no cell.
        m_editCtrl->ShowWindow(SW_HIDE);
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
// m_editBreaks, and GetEditorText gives each line its own break back.
// A cell without breaks takes LF, the break a text column holds.
void CGridCtrl::LoadEditorText(int row, int col) {
    CEditData* d = m_editData;
    const WCHAR* text = m_model->GetCopyText(row, col);
    if (!text)
        text = u"";
    d->ClearAll();
    d->SetLineFeedType(m_editBreaks.Load(text));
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
    if (!m_editBreaks.IsMixed()) {
        EditPos from = {0, 0}, to = {d->GetLineLength(last), last};
        std::u16string buffer(d->GetRangeSize(from, to) / 2, u'\0');
        d->CopyRange(from, to, buffer.data());
        buffer.resize(std::char_traits<char16_t>::length(buffer.c_str()));
        return CString(std::move(buffer));
    }
    return m_editBreaks.Text(*d);
}

void CGridCtrl::ResetEditor() {
    m_refusedTextShown = FALSE;
    m_refusedText.Empty();
    CEditData* d = m_editData;
    d->GetDispData().ClearSelection();
    d->ResetText();
    d->ClearUndo();
    d->GetDispData().GetAttrCache().Invalidate();
    m_editBreaks.Clear();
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
    // Text typed and taken back again is no edit: set, an empty text would turn a '' cell
    // into NULL and an unset cell of a new row into an empty one.
    bool edited = m_editData->IsModified();
    CString text;
    if (edited) {
        text = GetEditorText();
        const WCHAR* loaded = m->GetCopyText(row, col);
        edited = text != (loaded ? loaded : u"");
    }
    if (edited) {
        if (m->SetCellText(row, col, text.GetString(), text.GetLength()) != 0) {
            RefuseEditorText();
            return 0;
        }
        if (GetUseParentScrollBar()) {
            RedrawCell(col, row);
            RedrawRowHeader(row);
        } else if (!wasUpdated && m->IsRowUpdated(r)) {
            RedrawRowHeader(row);
        }
    }
    CloseEditor();
    PostToParent(GCN_DATACHANGED);
    return 1;
}

void CGridCtrl::CloseEditor() {
    BOOL hadFocus = ::GetFocus() == m_editCtrl->m_hWnd;
    ResetEditor();
    m_editCtrl->ShowWindow(SW_HIDE);
    m_refocusEditor = FALSE;
    // Keys typed next go on to the grid rather than to a hidden window.
    if (hadFocus && ::GetFocus() != m_hWnd)
        SetFocus();
    m_endingEdit = FALSE;
}

void CGridCtrl::DiscardEditing() {
    if (IsEditorShown())
        CloseEditor();
}

bool CGridCtrl::RefusedTextUnchanged() {
    return m_refusedTextShown && IsEditorShown() && GetEditorText() == m_refusedText;
}

// The model refused the editor's text: the editor stays open with it, and the user is told
// why (in the model's words when it has them).
void CGridCtrl::RefuseEditorText() {
    BOOL hadFocus = ::GetFocus() == m_editCtrl->m_hWnd;
    CString error = m_model->GetErrorMessage();
    if (error.IsEmpty())
        error = u"この値はセルに設定できません。";
    m_refusedText = GetEditorText();
    m_refusedTextShown = TRUE;
    MessageBoxW(m_hWnd, error.GetString(), u"Error", MB_ICONHAND);
    if (hadFocus && IsEditorShown())
        m_editCtrl->SetFocus();
    m_endingEdit = FALSE;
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
    // The composition goes with its text and window; nothing of it is typed later into a
    // hidden editor or another cell.
    ImmNotifyIME(imc, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
    if (ImmGetOpenStatus(imc)) {
        ImmSetOpenStatus(imc, FALSE);
        ImmSetOpenStatus(imc, TRUE);
    }
    ImmReleaseContext(editor, imc);
}

// ---- keys, typing and focus --------------------------------------------------------------

void CGridCtrl::OnEditKeyDown(UINT key, LPARAM keyData) {
    if (key == VK_TAB || key == VK_RETURN) {
        // The grid's own key handling then moves the cursor, with the Shift of this key.
        if (EndEditing())
            SendMessage(WM_KEYDOWN, WPARAM(key), keyData);
    } else if (key == VK_ESCAPE) {
        EndEditing();
        EnsureVisible(CPoint(m_model->m_cursorCol, m_model->m_cursorRow));
    }
}

void CGridCtrl::OnEditorKillFocus(HWND newFocus) {
    if (newFocus != m_hWnd && RefusedTextUnchanged()) {
        // The user has been told why this text cannot be stored. A box or dialog that takes
        // the focus does not tell it again: each telling takes the focus once more.
        m_refocusEditor = TRUE;
        return;
    }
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
        // The key goes into the editor at once: the editor has the focus now, and keys typed
        // after this one, already waiting in the queue, go straight to it.
        if (IsEditorShown()) {
            m_editCtrl->SendMessage(WM_CHAR, WPARAM(ch), data);
        } else if (StartEditing(FALSE, TRUE)) {
            // What is typed replaces the cell's text.
            if (!m_editCtrl->HasSelection())
                m_editCtrl->SelectAll();
            if (ch == 8) // the editor deletes on the key, not on the character
                m_editCtrl->SendMessage(WM_KEYDOWN, VK_BACK, data);
            else
                m_editCtrl->SendMessage(WM_CHAR, WPARAM(ch), data);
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
