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

// The lines of text between its breaks.
std::vector<std::u16string> SplitLines(const WCHAR* text) {
    std::vector<std::u16string> lines(1);
    for (const WCHAR* p = text; *p; p++) {
        if (*p == u'\r' || *p == u'\n') {
            if (*p == u'\r' && p[1] == u'\n')
                p++;
            lines.emplace_back();
        } else {
            lines.back() += *p;
        }
    }
    return lines;
}

// The kind most breaks have; of kinds met equally often, the one met first.
unsigned char MostCommonBreak(const std::vector<unsigned char>& kinds) {
    int count[4] = {};
    for (unsigned char k : kinds)
        count[k]++;
    unsigned char best = kinds.empty() ? (unsigned char)kBreakCRLF : kinds[0];
    for (unsigned char k : kinds)
        if (count[k] > count[best])
            best = k;
    return best;
}

// Pairs the lines of two runs that are equal, keeping their order (a longest common
// subsequence): pairs[i] is the old line of new line i, or -1. Runs too long for the table
// stay unpaired.
void PairEqualLines(const std::vector<std::u16string>& old, size_t o0, size_t o1,
                    const std::vector<std::u16string_view>& now, size_t n0, size_t n1,
                    std::vector<int>& pairs) {
    size_t k = o1 - o0, m = n1 - n0;
    if (k == 0 || m == 0 || k * m > 4000000)
        return;
    std::vector<unsigned short> table((k + 1) * (m + 1), 0);
    auto at = [&](size_t i, size_t j) -> unsigned short& { return table[i * (m + 1) + j]; };
    for (size_t i = k; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            at(i, j) = old[o0 + i] == now[n0 + j] ? at(i + 1, j + 1) + 1
                                                  : std::max(at(i + 1, j), at(i, j + 1));
    for (size_t i = 0, j = 0; i < k && j < m;) {
        if (old[o0 + i] == now[n0 + j])
            pairs[n0 + j++] = int(o0 + i++);
        else if (at(i + 1, j) >= at(i, j + 1))
            i++;
        else
            j++;
    }
}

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
// m_editBreaks with the loaded lines, and GetEditorText gives each line its own break back.
// A cell without breaks takes LF, the break a text column holds.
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
    m_editLines.clear();
    if (!alike) {
        m_editBreaks = kinds;
        m_editLines = SplitLines(text);
    }
    d->SetLineFeedType(kinds.empty() ? LINE_FEED_LF : LineFeedTypeOf(kinds[0]));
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
        std::u16string buffer(d->GetRangeSize(from, to) / 2, u'\0');
        d->CopyRange(from, to, buffer.data());
        buffer.resize(std::char_traits<char16_t>::length(buffer.c_str()));
        return CString(std::move(buffer));
    }
    std::vector<std::u16string_view> lines;
    for (int i = 0; i <= last; i++)
        lines.emplace_back(d->GetLineText(i), size_t(d->GetLineLength(i)));
    std::vector<unsigned char> breaks = EditorLineBreaks(lines);
    std::u16string all;
    for (size_t i = 0; i < lines.size(); i++) {
        if (i > 0)
            all += BreakText(breaks[i - 1]);
        all.append(lines[i]);
    }
    return CString(std::move(all));
}

// The break after each line but the last of the edited text, for a cell whose breaks were
// mixed. A line found unchanged among the loaded ones keeps the break it had; so does a line
// edited in place (as many lines changed as stand between unchanged ones); every other line
// (a new one, or the former last line) takes the cell's most common kind.
std::vector<unsigned char>
CGridCtrl::EditorLineBreaks(const std::vector<std::u16string_view>& now) const {
    const std::vector<std::u16string>& old = m_editLines;
    size_t n = now.size(), o = old.size();
    std::vector<int> pairs(n, -1); // the loaded line of each edited line, or -1
    size_t head = 0, tail = 0;
    while (head < n && head < o && now[head] == old[head]) {
        pairs[head] = int(head);
        head++;
    }
    while (tail < n - head && tail < o - head && now[n - 1 - tail] == old[o - 1 - tail]) {
        pairs[n - 1 - tail] = int(o - 1 - tail);
        tail++;
    }
    if (n - tail - head == o - tail - head) {
        for (size_t i = head; i < n - tail; i++)
            pairs[i] = int(i);
    } else {
        PairEqualLines(old, head, o - tail, now, head, n - tail, pairs);
    }
    unsigned char common = MostCommonBreak(m_editBreaks);
    std::vector<unsigned char> breaks(n > 0 ? n - 1 : 0, common);
    for (size_t i = 0; i + 1 < n; i++)
        if (pairs[i] >= 0 && size_t(pairs[i]) < m_editBreaks.size())
            breaks[i] = m_editBreaks[size_t(pairs[i])];
    // The break before the first unchanged line of the end is the one that stood there, also
    // when the lines before it were joined or split. When either text has no changed line in
    // between, that break is the last one of the unchanged start, which keeps its own.
    if (tail > 0 && n - tail > head && o - tail > head)
        breaks[n - tail - 1] = m_editBreaks[o - tail - 1];
    return breaks;
}

void CGridCtrl::ResetEditor() {
    m_refusedTextShown = FALSE;
    m_refusedText.Empty();
    CEditData* d = m_editData;
    d->GetDispData().ClearSelection();
    d->ResetText();
    d->ClearUndo();
    d->GetDispData().GetAttrCache().Invalidate();
    m_editBreaks.clear();
    m_editLines.clear();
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
