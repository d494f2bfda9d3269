// CGridCtrl table operations: cell and column-name search with the highlight, column widths,
// rows, undo and redo, cut and paste, the edit-command states and the conversions.
#include <algorithm>

#include "editctrl/CFontDCHolder.h"
#include "grid/CGridCtrl.h"
#include "platform/window/clipboard.h"
#include "platform/window/cursor.h"
#include "platform/window/msgbox.h"
#include "textutil/regex/Regex.h"

namespace {

void ShowInvalidPattern(HWND owner) {
    MessageBoxW(owner, REGEX_INVALID_TEXT, u"メッセージ", MB_ICONINFORMATION);
}

} // namespace

void CGridCtrl::PostToParent(UINT code) {
    if (CWnd* parent = GetParent())
        parent->PostMessage(code, WPARAM(m_model->m_cursorCol), LPARAM(m_model->m_cursorRow));
}

// ---- search ------------------------------------------------------------------------------

int CGridCtrl::SearchText(const WCHAR* text, int dir, BOOL matchCase, BOOL matchWidth, BOOL regex,
                          BOOL wrap, int* wrapped, BOOL includeCursor) {
    if (wrapped)
        *wrapped = 0;
    if (!text || !*text)
        return 1;
    RegexProgram* prog = m_searchPattern.Compile(text, matchCase, matchWidth, regex);
    if (!prog) {
        ShowInvalidPattern(m_hWnd);
        return 1;
    }
    SetSearchHighlight(text, matchCase, matchWidth, regex);
    BOOL inSelection = (m_style & GCS_SEARCHINSELECTION) && HasSelection();
    CGridData* m = m_model;
    POINT found = {-1, -1};
    if (!m->SearchCells(m->m_cursorCol, m->m_cursorRow, &found, dir, wrap, wrapped, includeCursor,
                        inSelection, prog))
        return 1;
    MoveCursor(found, FALSE, inSelection);
    return 0;
}

int CGridCtrl::SearchNext(const WCHAR* text, BOOL matchCase, BOOL matchWidth, BOOL regex,
                          int* wrapped) {
    return SearchText(text, 1, matchCase, matchWidth, regex, TRUE, wrapped, FALSE);
}

int CGridCtrl::SearchPrev(const WCHAR* text, BOOL matchCase, BOOL matchWidth, BOOL regex,
                          int* wrapped) {
    return SearchText(text, -1, matchCase, matchWidth, regex, TRUE, wrapped, FALSE);
}

void CGridCtrl::SetSearchHighlight(const WCHAR* text, BOOL matchCase, BOOL matchWidth, BOOL regex) {
    m_searchPattern.m_highlight = TRUE;
    m_searchPattern.Compile(text, matchCase, matchWidth, regex);
    RedrawAll(TRUE);
}

void CGridCtrl::ClearSearchHighlight() {
    if (!m_searchPattern.m_highlight)
        return;
    m_searchPattern.m_highlight = FALSE;
    RedrawAll(TRUE);
}

int CGridCtrl::SearchColumnName(const WCHAR* text, int dir, BOOL matchCase, BOOL regex, BOOL,
                                int* wrapped) {
    if (wrapped)
        *wrapped = 0;
    if (!text || !*text)
        return 1;
    int options = matchCase ? 0 : REGEX_IGNORE_CASE;
    RegexProgram* prog = regex ? RegexCompile(text, options) : RegexCompilePlain(text, options);
    if (!prog) {
        ShowInvalidPattern(m_hWnd);
        return 1;
    }
    bool swapped = (m_style & GCS_SWAPROWCOL) != 0;
    int start = swapped ? m_model->m_cursorRow : m_model->m_cursorCol, found = -1;
    int hit = m_model->FindColumn(start, &found, dir, DWORD(options), text, FALSE, prog);
    RegexFree(prog);
    if (hit != 1 || found < 0)
        return 1;
    swapped ? SelectRow(found) : SelectColumn(found);
    return 0;
}

// ---- column widths -----------------------------------------------------------------------

int CGridCtrl::FitColumnWidths(BOOL useNames, BOOL noLimit, BOOL relayout) {
    CWaitCursor wait;
    if (m_model->GetRowCount() == 0)
        useNames = TRUE;
    for (int c = 0, n = m_model->GetColCount(); c < n; c++)
        FitColumn(c, useNames, noLimit);
    if (relayout)
        RecalcLayoutAll();
    return 0;
}

void CGridCtrl::EqualizeColumnWidths() {
    CWaitCursor wait;
    for (int c = 0, n = m_model->GetColCount(); c < n; c++) {
        bool hidden = IsHidden(c);
        m_model->SetColWidth(c, 100);
        if (hidden)
            m_model->SetColVisible(c, 0);
    }
    RecalcLayoutAll();
}

// ---- rows and cells ----------------------------------------------------------------------

void CGridCtrl::AfterModelEdit() {
    MoveCursor(CPoint(m_model->m_cursorCol, m_model->m_cursorRow), TRUE, FALSE);
}

int CGridCtrl::InsertRows(int count) {
    bool swapped = (m_style & GCS_SWAPROWCOL) != 0;
    int r = swapped ? m_model->m_cursorCol : m_model->m_cursorRow;
    EndEditing();
    m_model->InsertRows(r, count);
    if (m_hWnd)
        MoveCursor(swapped ? CPoint(r + 1, 0) : CPoint(0, r + 1), TRUE, FALSE);
    RecalcLayoutAll();
    EnsureVisible(CPoint(m_model->m_cursorCol, m_model->m_cursorRow));
    PostToParent(GCN_CURSORMOVED);
    PostToParent(GCN_DATACHANGED);
    return 0;
}

int CGridCtrl::DeleteRows() {
    CGridData* m = m_model;
    if (!m->HasCursor())
        return 0;
    bool swapped = (m_style & GCS_SWAPROWCOL) != 0, selection = HasSelection() != 0;
    int r = swapped ? m->m_cursorCol : m->m_cursorRow;
    EndEditing();
    int first = r, last = r;
    if (selection) {
        first = swapped ? std::min(m->m_selCol1, m->m_selCol2) : m->m_selRow1;
        last = swapped ? std::max(m->m_selCol1, m->m_selCol2) : m->m_selRow2;
    }
    int rowsBefore = m->GetRowCount();
    m->DeleteRows(first, last);
    AfterModelEdit();
    if (m->GetRowCount() != rowsBefore || selection || swapped)
        RecalcLayoutAll();
    else
        RedrawRow(r);
    EnsureVisible(CPoint(m->m_cursorCol, m->m_cursorRow));
    PostToParent(GCN_CURSORMOVED);
    PostToParent(GCN_DATACHANGED);
    return 0;
}

int CGridCtrl::DeleteEmptyRows(int all) {
    if (!m_model->IsEditable())
        return 0;
    EndEditing();
    int n = m_model->DeleteEmptyRows(all);
    if (n > 0) {
        AfterModelEdit();
        RecalcLayoutAll();
        EnsureVisible(CPoint(m_model->m_cursorCol, m_model->m_cursorRow));
    }
    PostToParent(GCN_CURSORMOVED);
    PostToParent(GCN_DATACHANGED);
    return n;
}

int CGridCtrl::SetCellText(int row, int col, const WCHAR* text, int len) {
    if (!m_model->IsEditable())
        return 0;
    int result = m_model->SetCellText(row, col, text, len);
    RedrawCell(col, row);
    RedrawRowHeader(row);
    PostToParent(GCN_DATACHANGED);
    return result;
}

// ---- undo, redo, cut and paste -----------------------------------------------------------

void CGridCtrl::UndoEdit() {
    EndEditing();
    m_model->Undo();
    AfterModelEdit();
    RecalcLayoutAll();
    EnsureVisible(CPoint(m_model->m_cursorCol, m_model->m_cursorRow));
    PostToParent(GCN_CURSORMOVED);
    PostToParent(GCN_DATACHANGED);
}

void CGridCtrl::RedoEdit() {
    EndEditing();
    m_model->Redo();
    AfterModelEdit();
    RecalcLayoutAll();
    EnsureVisible(CPoint(m_model->m_cursorCol, m_model->m_cursorRow));
    PostToParent(GCN_CURSORMOVED);
    PostToParent(GCN_DATACHANGED);
}

void CGridCtrl::CutCells() {
    CopyGridText(GRID_COPY_TAB, 0);
    ClearCells();
    PostToParent(GCN_DATACHANGED);
}

void CGridCtrl::PasteText() {
    if (!m_model->IsEditable())
        return;
    if (!OpenClipboard(m_hWnd))
        return;
    if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
        if (const WCHAR* text = static_cast<const WCHAR*>(GlobalLock(block))) {
            CString copy = text; // the clipboard's block lives only while it is open
            GlobalUnlock(block);
            CloseClipboard();
            if (PasteToCells(copy.GetString()) != 0) {
                CString error = m_model->GetErrorMessage();
                if (!error.IsEmpty())
                    MessageBoxW(m_hWnd, error.GetString(), u"Error", MB_ICONHAND);
            }
            PostToParent(GCN_DATACHANGED);
            return;
        }
    }
    CloseClipboard();
}

int CGridCtrl::PasteToCells(const WCHAR* text) {
    if (!m_model->HasCursor())
        return 0;
    int result = m_model->PasteText(text);
    RecalcLayoutAll();
    PostToParent(GCN_DATACHANGED);
    return result;
}

BOOL CGridCtrl::CanUndo() {
    if (!m_model->IsEditable() || (GetUseParentScrollBar() && !m_activePane))
        return FALSE;
    return m_model->CanUndo() ? TRUE : FALSE;
}

BOOL CGridCtrl::CanRedo() {
    if (!m_model->IsEditable() || (GetUseParentScrollBar() && !m_activePane))
        return FALSE;
    return m_model->CanRedo() ? TRUE : FALSE;
}

BOOL CGridCtrl::CanCut() {
    return m_model->IsEditable() && m_model->HasCursor();
}

BOOL CGridCtrl::CanCopy() {
    return m_model->HasCursor() ? TRUE : FALSE;
}

BOOL CGridCtrl::CanPaste() {
    return m_model->IsEditable() && IsClipboardFormatAvailable(CF_UNICODETEXT) &&
           m_model->HasCursor();
}

// ---- conversions -------------------------------------------------------------------------

int CGridCtrl::AfterConversion(int changed) {
    RedrawAll(TRUE);
    return changed;
}

int CGridCtrl::ToUpper() {
    EndEditing();
    return AfterConversion(m_model->ToUpper());
}

int CGridCtrl::ToLower() {
    EndEditing();
    return AfterConversion(m_model->ToLower());
}

int CGridCtrl::ToHankaku(int ascii, int kana) {
    EndEditing();
    return AfterConversion(m_model->ToHankaku(ascii, kana));
}

int CGridCtrl::ToZenkaku(int ascii, int kana) {
    EndEditing();
    return AfterConversion(m_model->ToZenkaku(ascii, kana));
}

void CGridCtrl::InputSequence(__int64 start, __int64 step) {
    EndEditing();
    AfterConversion(m_model->InputSequence(start, step));
}
