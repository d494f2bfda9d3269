// CGridCtrl table operations: cell and column-name search with the highlight, column widths,
// rows, undo and redo, cut and paste, the edit-command states and the conversions.
#include <algorithm>
#include <climits>
#include <vector>

#include "editctrl/CEditCtrl.h"
#include "editctrl/CEditData.h"
#include "editctrl/CFontDCHolder.h"
#include "grid/CGridCtrl.h"
#include "grid/GridProgress.h"
#include "platform/base/wstr.h"
#include "platform/window/clipboard.h"
#include "platform/window/cursor.h"
#include "platform/window/msgbox.h"
#include "textutil/CUndoHistory.h"
#include "textutil/CharWidth.h"
#include "textutil/regex/Regex.h"

namespace {

void ShowInvalidPattern(HWND owner) {
    MessageBoxW(owner, REGEX_INVALID_TEXT, u"メッセージ", MB_ICONINFORMATION);
}

// A replacement whose result would be longer than its cell takes is not made, and the user
// is told how many cells kept their text.
void ShowTooLong(HWND owner, int cells) {
    CString text;
    text.Format(u"置換後の文字列がセルの最大長を超えるため、%d件のセルを置換しませんでした", cells);
    MessageBoxW(owner, text.GetString(), u"メッセージ", MB_ICONINFORMATION);
}

// The cells a replace all visits, in reading order from its first row through its last. The rows
// are searched in bands, and each band begun is reported as rows scanned: a replace with few hits
// over a long table still shows its progress and can be stopped.
class ReplaceScan {
public:
    ReplaceScan(CGridData* model, int firstRow, int lastRow, bool selection, RegexProgram* prog,
                CGridProgressScope& progress)
        : m_model(model), m_firstRow(firstRow), m_lastRow(lastRow), m_selection(selection),
          m_prog(prog), m_progress(progress) {}

    // The next hit after cell (or cell itself when include); false when none is left, the
    // pattern was too complex (the user has been told) or the user stopped.
    bool Next(POINT cell, bool include, POINT* found) {
        CGridData* m = m_model;
        const int cols = m->GetColCount();
        if (cell.y < 0 || cell.y > m_lastRow || cols <= 0)
            return false;
        const int firstCol = include ? cell.x : cell.x + 1;
        if (firstCol < cols &&
            m->SearchRange(cell.y, 1, firstCol, cols - firstCol, found, 1, m_prog, m_selection))
            return true;
        for (int row = cell.y + 1; row <= m_lastRow && !m->SearchWasTooComplex();) {
            if (!Reached(row))
                return false;
            const int band = (row - m_firstRow) / kBandRows;
            const int bandEnd = std::min(m_lastRow, m_firstRow + (band + 1) * kBandRows - 1);
            if (m->SearchRange(row, bandEnd - row + 1, 0, cols, found, 1, m_prog, m_selection))
                return true;
            row = bandEnd + 1;
        }
        return false;
    }

private:
    static constexpr int kBandRows = 1024;

    // Reports the rows before row as scanned when row begins a band not reported yet; false
    // once the user stopped.
    bool Reached(int row) {
        const int band = (row - m_firstRow) / kBandRows;
        if (band <= m_reportedBand)
            return true;
        m_reportedBand = band;
        return m_progress.GoNow(row - m_firstRow) != 0;
    }

    CGridData* m_model;
    int m_firstRow, m_lastRow;
    bool m_selection;
    RegexProgram* m_prog;
    CGridProgressScope& m_progress;
    int m_reportedBand = 0;
};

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
    BOOL inSelection = (m_style & GCS_SEARCHINSELECTION) && m_model->HasRangeSelection();
    CGridData* m = m_model;
    POINT found = {-1, -1};
    // A search through a long table runs under the progress window; stopped, the cursor stays.
    if (!m->SearchCells(m->m_cursorCol, m->m_cursorRow, &found, dir, wrap, wrapped, includeCursor,
                        inSelection, prog, m_progress))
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
    if (wrapped && (dir == 1 ? found <= start : found >= start))
        *wrapped = 1; // went round the end of the columns
    swapped ? SelectRow(found) : SelectColumn(found);
    return 0;
}

// ---- replace ------------------------------------------------------------------------------

int CGridCtrl::ReplaceText(const WCHAR* text, const WCHAR* replacement, int dir, BOOL matchCase,
                           BOOL matchWidth, BOOL regex, BOOL all, BOOL inSelection, int* count,
                           int* wrapped) {
    if (wrapped)
        *wrapped = 0;
    if (count)
        *count = 0;
    if (!m_model->IsEditable())
        return 0;
    if (all) {
        int result;
        if (inSelection && IsEditorShown() && m_editCtrl->HasSelection()) {
            BOOL invalid = FALSE;
            if (ReplaceInEditor(text, replacement, matchCase, matchWidth, regex, TRUE, &invalid) <
                0)
                ShowTooLong(m_hWnd, 1);
            result = invalid ? 1 : 0;
        } else {
            result = ReplaceAllCells(text, replacement, matchCase, matchWidth, regex, inSelection,
                                     count);
        }
        PostToParent(GCN_DATACHANGED);
        return result;
    }
    if (IsEditorShown() && !m_editCtrl->HasSelection()) {
        ClearSelection(TRUE);
        m_editData->MoveCursorTo(0, 0);
    }
    CGridData* m = m_model;
    POINT before = {m->m_cursorCol, m->m_cursorRow};
    if (SearchText(text, dir, matchCase, matchWidth, regex, TRUE, wrapped, TRUE) != 0)
        return 1; // no hit anywhere: nothing to replace
    if (m->m_cursorCol != before.x || m->m_cursorRow != before.y)
        return 0; // the first request only shows the next hit
    // 1 replaced; 0 the user has been told why not (too long, or the model's refusal); -1
    // nothing was replaced.
    int outcome = -1;
    if (IsEditorShown() || StartEditing(TRUE, FALSE)) {
        BOOL invalid = FALSE;
        int r = ReplaceInEditor(text, replacement, matchCase, matchWidth, regex, FALSE, &invalid);
        if (r < 0)
            ShowTooLong(m_hWnd, 1);
        BOOL committed = EndEditing();
        outcome = r < 0 ? 0 : r == 0 ? -1 : committed ? 1 : 0;
        if (IsEditorShown())
            return 0; // refused: the replaced text stays in the editor, the user was told
    }
    // The next hit is shown whether or not this one could be replaced.
    SearchText(text, dir, matchCase, matchWidth, regex, TRUE, wrapped, FALSE);
    return outcome < 0 ? 1 : 0;
}

BOOL CGridCtrl::FitsCursorCell(int length) {
    int limit = m_model->GetMaxTextLen(m_model->m_cursorRow, m_model->m_cursorCol);
    return limit <= 0 || limit == INT_MAX || length <= limit;
}

int CGridCtrl::ReplaceInEditor(const WCHAR* text, const WCHAR* replacement, BOOL matchCase,
                               BOOL matchWidth, BOOL regex, BOOL selectionOnly, BOOL* invalid) {
    CEditData* d = m_editData;
    CString before = GetEditorText();
    int limit = d->GetMaxLength();
    d->SetMaxLength(-1);
    *invalid =
        m_editCtrl->ReplaceAll(text, replacement, matchCase, matchWidth, regex, selectionOnly);
    d->SetMaxLength(limit);
    CString after = GetEditorText();
    if (after == before)
        return 0;
    if (!FitsCursorCell(after.GetLength())) {
        m_editCtrl->Undo(); // the replacement is one undo step
        return -1;
    }
    return 1;
}

// Replaces every hit in one cell through the editor's text as a work buffer (the editor
// stays hidden): 1 when the cell was changed and the model took it, 0 when nothing changed
// or the model refused, -2 when the replaced text would be longer than the cell takes (the
// cell keeps its text), -1 when the run stopped because the pattern was too complex. The
// buffer has no length limit, so no replacement is cut short on the way.
int CGridCtrl::ReplaceInCell(int row, int col, const WCHAR* replacement, BOOL regex,
                             RegexProgram* prog) {
    CEditData* d = m_editData;
    d->GetDispData().ClearSelection();
    LoadEditorText(row, col);
    d->SetMaxLength(-1);
    d->MoveCursorTo(0, 0);
    int stopped = d->ReplaceMatches(replacement ? replacement : u"", regex ? 1 : 0, nullptr,
                                    nullptr, prog, 0) != 0 &&
                  d->SearchWasTooComplex();
    int result = 0;
    if (d->IsModified()) {
        CString changed = GetEditorText();
        int limit = m_model->GetMaxTextLen(row, col);
        if (limit > 0 && limit != INT_MAX && changed.GetLength() > limit)
            result = -2;
        else
            result = m_model->SetCellText(row, col, changed.GetString(), changed.GetLength()) == 0;
    }
    ResetEditor();
    return stopped ? -1 : result;
}

int CGridCtrl::ReplaceAllCells(const WCHAR* text, const WCHAR* replacement, BOOL matchCase,
                               BOOL matchWidth, BOOL regex, BOOL inSelection, int* count) {
    CGridData* m = m_model;
    if (count)
        *count = 0;
    if (!m->IsEditable() || !text || !*text)
        return 1;
    // The editor's text is the work buffer: an open edit is committed first, never lost.
    EndEditing();
    if (IsEditorShown())
        return 1;
    CreateEditor();
    RegexProgram* prog = CompileSearchPattern(text, matchCase, matchWidth, regex);
    if (!prog) {
        ShowInvalidPattern(m_hWnd);
        return 1;
    }
    // Asked for the selection, a grid without one has no cell to replace in (never the whole
    // table: the user chose the selection as the scope).
    if (inSelection && !m->HasRangeSelection()) {
        RegexFree(prog);
        return 0;
    }
    bool selection = inSelection != FALSE;
    POINT cell = {0, 0};
    if (selection)
        cell = CPoint(std::min(m->m_selCol1, m->m_selCol2), m->m_selRow1);
    // Stopped by the user, the replace takes back what it did: no step, no cell changed.
    const int firstRow = cell.y;
    const int lastRow = selection ? m->m_selRow2 : m->GetRowCount() - 1;
    CGridProgressScope progress(m_progress, u"置換しています...", lastRow - firstRow + 1);
    m->BeginStoppableGroup();
    int changed = 0, tooLong = 0;
    bool include = true;
    POINT found = {-1, -1};
    ReplaceScan scan(m, firstRow, lastRow, selection, prog, progress);
    while (scan.Next(cell, include, &found)) {
        if (!progress.Go(found.y - firstRow + 1))
            break;
        if (m->IsCellEditable(found.y, found.x)) {
            int r = ReplaceInCell(found.y, found.x, replacement, regex, prog);
            if (r == -1)
                break; // the user has been told
            if (r == -2)
                tooLong++;
            else
                changed += r;
        }
        cell = found;
        include = false;
    }
    if (progress.Stopped()) {
        m->DiscardUndoGroup();
        changed = tooLong = 0;
    } else {
        m->EndUndoGroup();
    }
    progress.Close();
    if (count)
        *count = changed;
    RedrawAll(TRUE);
    RegexFree(prog);
    if (tooLong > 0)
        ShowTooLong(m_hWnd, tooLong);
    return 0;
}

// ---- column widths -----------------------------------------------------------------------

int CGridCtrl::FitColumnWidths(BOOL useNames, BOOL noLimit, BOOL relayout) {
    CWaitCursor wait;
    const int rows = m_model->GetRowCount();
    if (rows == 0)
        useNames = TRUE;
    // Every text of every shown column is measured (a million rows of nine columns take
    // seconds): the widths are set only once all are known, so a stopped fit changes none.
    const int cols = m_model->GetColCount();
    std::vector<int> widths(size_t(std::max(cols, 0)), 0);
    CGridProgressScope progress(m_progress, u"列幅を調整しています...", (long long)cols * rows);
    for (int c = 0; c < cols && !progress.Stopped(); c++)
        if (!IsHidden(c))
            widths[size_t(c)] =
                FittedColumnWidth(c, useNames, noLimit, &progress, (long long)c * rows);
    if (progress.Stopped())
        return 0;
    progress.Close();
    for (int c = 0; c < cols; c++)
        m_model->SetColWidth(c, widths[size_t(c)]); // a hidden column stays hidden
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
    if (!EditingEnded())
        return 0;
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
    bool swapped = (m_style & GCS_SWAPROWCOL) != 0, selection = m_model->HasRangeSelection() != 0;
    int r = swapped ? m->m_cursorCol : m->m_cursorRow;
    if (!EditingEnded())
        return 0;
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
    // Rows the model would not delete stay as they were; it says why.
    CString refused = m->GetErrorMessage();
    if (!refused.IsEmpty() && m_hWnd)
        MessageBoxW(m_hWnd, refused.GetString(), u"Error", MB_ICONHAND);
    PostToParent(GCN_CURSORMOVED);
    PostToParent(GCN_DATACHANGED);
    return 0;
}

int CGridCtrl::DeleteEmptyRows(int all) {
    if (!m_model->IsEditable() || !EditingEnded())
        return 0;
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
    if (IsEditorShown()) {
        m_editCtrl->Undo();
        return;
    }
    EndEditing();
    m_model->Undo();
    AfterModelEdit();
    RecalcLayoutAll();
    EnsureVisible(CPoint(m_model->m_cursorCol, m_model->m_cursorRow));
    PostToParent(GCN_CURSORMOVED);
    PostToParent(GCN_DATACHANGED);
}

void CGridCtrl::RedoEdit() {
    if (IsEditorShown()) {
        m_editCtrl->Redo();
        return;
    }
    EndEditing();
    m_model->Redo();
    AfterModelEdit();
    RecalcLayoutAll();
    EnsureVisible(CPoint(m_model->m_cursorCol, m_model->m_cursorRow));
    PostToParent(GCN_CURSORMOVED);
    PostToParent(GCN_DATACHANGED);
}

void CGridCtrl::CutCells() {
    if (IsEditorShown()) {
        m_editCtrl->Cut();
        return;
    }
    // Only copied cells are emptied: a failed copy has been reported and keeps them.
    if (!CopyGridText(GRID_COPY_TAB, 0))
        return;
    ClearCells();
    PostToParent(GCN_DATACHANGED);
}

namespace {
// The text of a cell that the tab-separated copy put in quotes (it holds a tab or a line break,
// or begins with a double quote), when the clipboard holds that one field and nothing else.
bool ReadCopiedQuotedField(HWND owner, CString& field) {
    if (!OpenClipboard(owner))
        return false;
    bool found = false;
    if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
        if (const WCHAR* text = static_cast<const WCHAR*>(GlobalLock(block))) {
            if (text[0] == u'"' && *ReadTsvField(text, nullptr, 0) == 0) {
                std::vector<WCHAR> inner(wcslen(text) + 1);
                ReadTsvField(text, inner.data(), int(inner.size()));
                const WCHAR* p = inner.data();
                found = p[0] == u'"' || p[wcscspn(p, u"\t\r\n")] != 0;
                if (found)
                    field = p;
            }
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return found;
}
} // namespace

void CGridCtrl::PasteText() {
    if (!m_model->IsEditable())
        return;
    if (IsEditorShown()) {
        // A cell copied from the grid goes into the editor as the text it holds, not as its
        // quoted field.
        CString field;
        if (ReadCopiedQuotedField(m_hWnd, field))
            m_editCtrl->InsertText(field.GetString(), FALSE);
        else
            m_editCtrl->Paste();
        return;
    }
    if (!OpenClipboard(m_hWnd))
        return;
    if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
        if (const WCHAR* text = static_cast<const WCHAR*>(GlobalLock(block))) {
            CString copy = text; // the clipboard's block lives only while it is open
            // Another program's text may hold a NUL: the text ends there, and the user is told
            // that what follows it was not pasted.
            bool cut = false;
            const size_t units = GlobalSize(block) / sizeof(WCHAR);
            for (size_t i = size_t(copy.GetLength()) + 1; i < units && !cut; i++)
                cut = text[i] != 0;
            GlobalUnlock(block);
            CloseClipboard();
            PasteToCells(copy.GetString());
            if (cut)
                MessageBoxW(m_hWnd,
                            u"クリップボードのテキストにNUL文字があります。"
                            u"NUL文字より後は貼り付けられませんでした。",
                            u"Error", MB_ICONEXCLAMATION);
            PostToParent(GCN_DATACHANGED);
            return;
        }
    }
    CloseClipboard();
}

// A paste that could not put every field into a cell says so, in one message.
int CGridCtrl::PasteToCells(const WCHAR* text) {
    if (!m_model->HasCursor())
        return 0;
    int result = m_model->PasteText(text, m_progress);
    RecalcLayoutAll();
    PostToParent(GCN_DATACHANGED);
    const CString& report = m_model->GetPasteMessage();
    if (result != 0 && !report.IsEmpty())
        MessageBoxW(m_hWnd, report.GetString(), u"Error", MB_ICONEXCLAMATION);
    return result;
}

BOOL CGridCtrl::CanUndo() {
    if (!m_model->IsEditable() || (GetUseParentScrollBar() && !m_activePane))
        return FALSE;
    if (IsEditorShown())
        return m_editData->GetUndo()->CanUndo() ? TRUE : FALSE;
    return m_model->CanUndo() ? TRUE : FALSE;
}

BOOL CGridCtrl::CanRedo() {
    if (!m_model->IsEditable() || (GetUseParentScrollBar() && !m_activePane))
        return FALSE;
    if (IsEditorShown())
        return m_editData->GetUndo()->CanRedo() ? TRUE : FALSE;
    return m_model->CanRedo() ? TRUE : FALSE;
}

BOOL CGridCtrl::CanCut() {
    if (!m_model->IsEditable())
        return FALSE;
    if (IsEditorShown())
        return m_editCtrl->HasSelection();
    return m_model->HasCursor() ? TRUE : FALSE;
}

BOOL CGridCtrl::CanCopy() {
    if (IsEditorShown())
        return m_editCtrl->HasSelection() || (m_editCtrl->GetEditStyle() & ECS_COPYLINE) != 0;
    return m_model->HasCursor() ? TRUE : FALSE;
}

BOOL CGridCtrl::CanPaste() {
    if (!m_model->IsEditable())
        return FALSE;
    if (IsEditorShown())
        return IsClipboardFormatAvailable(CF_UNICODETEXT) || IsClipboardFormatAvailable(CF_TEXT);
    return IsClipboardFormatAvailable(CF_UNICODETEXT) && m_model->HasCursor();
}

// ---- conversions -------------------------------------------------------------------------

int CGridCtrl::AfterConversion(int changed) {
    RedrawAll(TRUE);
    if (changed > 0)
        PostToParent(GCN_DATACHANGED); // as after any other change of cells
    const CString& report = m_model->GetUpdateMessage();
    if (!report.IsEmpty())
        MessageBoxW(m_hWnd, report.GetString(), u"Error", MB_ICONEXCLAMATION);
    return changed;
}

int CGridCtrl::ToUpper() {
    if (!EditingEnded())
        return 0;
    return AfterConversion(m_model->ToUpper(m_progress));
}

int CGridCtrl::ToLower() {
    if (!EditingEnded())
        return 0;
    return AfterConversion(m_model->ToLower(m_progress));
}

int CGridCtrl::ToHankaku(int ascii, int kana) {
    if (!EditingEnded())
        return 0;
    return AfterConversion(m_model->ToHankaku(ascii, kana, m_progress));
}

int CGridCtrl::ToZenkaku(int ascii, int kana) {
    if (!EditingEnded())
        return 0;
    return AfterConversion(m_model->ToZenkaku(ascii, kana, m_progress));
}

int CGridCtrl::InputSequence(__int64 start, __int64 step) {
    if (!EditingEnded())
        return 0;
    int changed = m_model->InputSequence(start, step, m_progress);
    return changed < 0 ? changed : AfterConversion(changed);
}
