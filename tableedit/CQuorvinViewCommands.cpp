// CQuorvinView: the menu, tool-bar, context-menu and key-assignment commands of the table view.
#include <algorithm>
#include <climits>

#include "editctrl/CEditCtrl.h"
#include "editctrl/CEditData.h"
#include "editctrl/KeptLineBreaks.h"
#include "grid/CGridData_Filter.h"
#include "platform/base/wstr.h"
#include "platform/framework/CCmdUI.h"
#include "platform/framework/CFrameWnd.h"
#include "platform/framework/CMenu.h"
#include "platform/framework/resources.h"
#include "platform/window/cursor.h"
#include "res/menus.h"
#include "tableedit/AppSettings.h"
#include "tableedit/CDataEditDlg.h"
#include "tableedit/CGridSortDlg.h"
#include "tableedit/CInputSequenceDlg.h"
#include "tableedit/CInsertRowsDlg.h"
#include "tableedit/CQuorvinDoc.h"
#include "tableedit/CQuorvinView.h"
#include "tableedit/CReplaceDlg.h"
#include "tableedit/CSearchDlg.h"
#include "tableedit/DocumentGlobals.h"
#include "tableedit/sort_worker.h"

// The line-end kind of a text (1 CR+LF, 2 LF, 3 CR, 0 none); textutil's, whose header clashes
// with the edit control's line-feed names.
int GetStrLineEndType(const WCHAR* text);

namespace {

// The grid's End-key prefix, which the grid keeps to itself.
struct GridEndKeyState : CGridCtrl {
    // Named through the derived struct, the inherited member still has the type of a pointer to a
    // CGridCtrl member. It can therefore be applied to a plain CGridCtrl, and no GridEndKeyState
    // object is needed.
    static BOOL Pending(const CGridCtrl& grid) { return grid.*(&GridEndKeyState::m_endPending); }
};

} // namespace

// Lengths below 1024 are shown as they are, larger ones in whole units of 1024 rounded down: 1023
// gives "1023", 1024 gives "1k" and 3000 gives "2k".
CString MakeDataEditMenuText(int len) {
    CString size;
    if (len < 1024)
        size.Format(u"%d", len);
    else
        size.Format(u"%dk", len / 1024);
    CString text;
    text.Format(u"データ編集(%sbyte)", static_cast<const WCHAR*>(size));
    return text;
}

__int64 ReadSequenceStart(const WCHAR* text, bool* beyondRange) {
    return ParseInt64Prefix(text, beyondRange);
}

BOOL CQuorvinView::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    using V = CQuorvinView;
    // Built once and shared by the views: the entries hold member pointers, and the view they act
    // on is given to RouteCommand on each call. A command without an update entry has no enable
    // rule here, so its handler has to cope with the state it finds.
    static const CommandEntry<V> table[] = {
        OnCommandEntry(ID_DATA_EDIT, &V::OnDataEdit),
        OnUpdateEntry(ID_DATA_EDIT, &V::OnUpdateDataEdit),
        OnCommandEntry(ID_EDIT_UNDO, &V::OnUndo),
        OnUpdateEntry(ID_EDIT_UNDO, &V::OnUpdateUndo),
        OnCommandEntry(ID_EDIT_REDO, &V::OnRedo),
        OnUpdateEntry(ID_EDIT_REDO, &V::OnUpdateRedo),
        OnCommandEntry(ID_EDIT_CUT, &V::OnCut),
        OnUpdateEntry(ID_EDIT_CUT, &V::OnUpdateCut),
        OnCommandEntry(ID_EDIT_COPY, &V::OnCopy),
        OnUpdateEntry(ID_EDIT_COPY, &V::OnUpdateCopy),
        OnCommandRangeEntry(ID_COPY_TAB, ID_COPY_FIXED_COLNAME, &V::OnCopyFormat),
        OnUpdateRangeEntry(ID_COPY_TAB, ID_COPY_FIXED_COLNAME, &V::OnUpdateCopyFormat),
        OnCommandEntry(ID_EDIT_PASTE, &V::OnPaste),
        OnUpdateEntry(ID_EDIT_PASTE, &V::OnUpdatePaste),
        OnCommandEntry(ID_PASTE_TO_CELL, &V::OnPasteToCell),
        OnUpdateEntry(ID_PASTE_TO_CELL, &V::OnUpdatePasteToCell),
        OnCommandEntry(ID_SEARCH, &V::OnSearch),
        OnUpdateEntry(ID_SEARCH, &V::OnUpdateSearch),
        OnCommandEntry(ID_SEARCH_NEXT, &V::OnSearchNext),
        OnUpdateEntry(ID_SEARCH_NEXT, &V::OnUpdateSearch),
        OnCommandEntry(ID_SEARCH_PREV, &V::OnSearchPrev),
        OnUpdateEntry(ID_SEARCH_PREV, &V::OnUpdateSearch),
        OnCommandEntry(ID_REPLACE, &V::OnReplace),
        OnUpdateEntry(ID_REPLACE, &V::OnUpdateSearch),
        OnCommandEntry(ID_CLEAR_SEARCH_TEXT, &V::OnClearSearchText),
        OnCommandEntry(ID_TO_LOWER, &V::OnToLower),
        OnUpdateEntry(ID_TO_LOWER, &V::OnUpdateCursorValid),
        OnCommandEntry(ID_TO_UPPER, &V::OnToUpper),
        OnUpdateEntry(ID_TO_UPPER, &V::OnUpdateCursorValid),
        OnCommandEntry(ID_INPUT_SEQUENCE, &V::OnInputSequence),
        OnUpdateEntry(ID_INPUT_SEQUENCE, &V::OnUpdateInputSequence),
        OnCommandRangeEntry(ID_TO_ZENKAKU, ID_TO_HANKAKU_ALPHA, &V::OnConvertWidth),
        OnUpdateRangeEntry(ID_TO_ZENKAKU, ID_TO_HANKAKU_ALPHA, &V::OnUpdateCursorValid),
        OnCommandEntry(ID_INSERT_ROW, &V::OnInsertRow),
        OnUpdateEntry(ID_INSERT_ROW, &V::OnUpdateInsertRow),
        OnCommandEntry(ID_INSERT_ROWS, &V::OnInsertRows),
        OnUpdateEntry(ID_INSERT_ROWS, &V::OnUpdateInsertRow),
        OnCommandEntry(ID_DELETE_ROW, &V::OnDeleteRow),
        OnUpdateEntry(ID_DELETE_ROW, &V::OnUpdateDeleteRow),
        OnCommandEntry(ID_DELETE_NULL_ROWS, &V::OnDeleteNullRows),
        OnUpdateEntry(ID_DELETE_NULL_ROWS, &V::OnUpdateInsertRow),
        OnCommandEntry(ID_DELETE_ALL_NULL_ROWS, &V::OnDeleteAllNullRows),
        OnUpdateEntry(ID_DELETE_ALL_NULL_ROWS, &V::OnUpdateInsertRow),
        OnCommandEntry(ID_ADJUST_ALL_COL_WIDTH, &V::OnAdjustColWidth),
        OnCommandEntry(ID_ADJUST_ALL_COL_WIDTH_DATA, &V::OnAdjustColWidthData),
        OnCommandEntry(ID_EQUAL_ALL_COL_WIDTH, &V::OnEqualColWidth),
        OnCommandEntry(ID_GRID_SORT, &V::OnGridSort),
        OnCommandEntry(ID_SEARCH_COLUMN, &V::OnSearchColumn),
        OnCommandEntry(ID_CELL_EDIT, &V::OnCellEdit),
        OnCommandEntry(ID_ENTER_NEWLINE, &V::OnEnterNewline),
        OnCommandEntry(ID_EDIT_SELECT_ALL, &V::OnSelectAll),
        OnCommandEntry(ID_SET_BLANK_STR, &V::OnSetBlankStr),
        OnUpdateEntry(ID_INDICATOR_END, &V::OnUpdateEndIndicator),
    };
    // The base class is asked only about what the table did not take.
    return RouteCommand(this, table, nID, nCode, pExtra, pHandlerInfo) ||
           CScrollView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- Editing

void CQuorvinView::OnDataEdit() {
    // The dialog works on a copy of the cell's text, and the loop below repeats until the text is
    // stored, found unchanged or cancelled.
    CGridData* model = GetDocument()->GetCurrentGridData();
    // A cell open in the grid's own editor would write its text over the dialog's result when that
    // edit ends, so the two are not open together.
    if (m_grid.IsEditorShown() || !m_grid.IsCursorValid())
        return;
    // Taken once, so that the text, the length limit and the write-back on each round of the loop
    // belong to the same cell.
    const int row = model->m_cursorRow;
    const int col = model->m_cursorCol;
    if (!model->IsCellEditable(row, col))
        return;
    // A null text is edited as an empty one. The copy is also what the edited text is compared
    // with before it is written.
    const WCHAR* cellText = model->GetCopyText(row, col);
    const CString original(cellText ? cellText : u"");
    // Kept unchanged as the reference: a different kind coming back from the dialog means that the
    // user chose one.
    int lineEnd = GetStrLineEndType(original.GetString());
    KeptLineBreaks breaks; // a text of mixed breaks keeps them unless a line end is chosen
    breaks.Load(original.GetString());
    CEditData data;
    data.SetUndoLevels(0x7FFFFFFF);
    data.ClearAll();
    data.SetLineFeedType(lineEnd);
    // The whole text is loaded before the limit is set: a text longer than the limit is never
    // cut (and so never written back cut).
    data.InsertText(original.GetString(), 1);
    // Loading the text was an edit too; without this, Undo in the dialog could go back past the
    // loaded text.
    data.ClearUndo();
    int limit = model->GetMaxTextLen(row, col);
    // INT_MAX from the model is passed on as -1, no limit. Another limit is raised to what is
    // already loaded: a limit of 10 with 14 in use becomes 14, so the present text still fits.
    data.SetMaxLength(limit == INT_MAX ? -1 : std::max(limit, data.GetUsedLength()));
    data.MoveCursorTo(0, 0);

    const AppSettings& s = g_settings;
    UINT style = 0;
    style |= s.SHOW_SPACE ? ECS_SHOWSPACE : 0u;
    style |= s.SHOW_2BYTE_SPACE ? ECS_SHOWWIDESPACE : 0u;
    style |= s.SHOW_TAB ? ECS_SHOWTAB : 0u;
    style |= s.SHOW_LINE_FEED ? ECS_SHOWLINEFEED : 0u;
    // This flag is the opposite of its setting, so it is set when the setting is off.
    style |= s.INVERT_SELECT_TEXT ? 0u : ECS_KEEPSELCOLOR;
    style |= s.IME_CARET_COLOR ? ECS_IMECARETCOLOR : 0u;
    // Declared outside the loop, so that a line end chosen before a refusal is offered again when
    // the dialog reopens.
    int chosenLineEnd = lineEnd;
    for (;;) {
        CDataEditDlg dlg(this);
        dlg.SetEditData(&data, chosenLineEnd, &g_gridFont, style, 0, s.GRID_COLOR);
        // Cancel also ends the loop after a refusal, and the cell keeps what it had.
        if (dlg.DoModal() == IDCANCEL)
            return;
        chosenLineEnd = dlg.GetLineEndType();
        // Only a text the user changed (or whose line ends the user chose anew) is written
        // back: an unchanged '' stays '' and an unchanged NULL stays NULL.
        CString all = chosenLineEnd == lineEnd && breaks.IsMixed() ? breaks.Text(data)
                                                                     : data.GetAllText();
        // Another line end counts as a change even when no character was typed.
        bool changed = data.IsModified() || chosenLineEnd != lineEnd;
        // The order of the tests matters, because SetCellText does the writing: it runs only for a
        // changed text that differs from the original. Its result 0 means stored, and anything
        // else goes on to the message below.
        if (!changed || all == original || m_grid.SetCellText(row, col, all, -1) == 0)
            break;
        // The model may refuse without a message of its own; the user then gets a general one.
        CString error = model->GetErrorMessage();
        if (error.IsEmpty())
            error = u"この値はセルに設定できません。";
        MessageBox(error, u"Error", MB_ICONHAND);
        // The dialog opens again on the refused text, with its undo, so nothing typed is lost.
    }
    SetStatusText(u"");
}

void CQuorvinView::UndoRedo(BOOL redo) {
    CQuorvinDoc* doc = GetDocument();
    // Noted before the step, because undo or redo can bring a filter back or take it away.
    int filtering = doc->IsFiltering();
    if (redo)
        m_grid.RedoEdit();
    else
        m_grid.UndoEdit();
    // The grid must then be given the model that is now current. ResetGridData also moves the
    // cursor to the first record, so it is not run when the filter state stayed the same.
    if (filtering != doc->IsFiltering())
        ResetGridData();
    // An empty text clears what an earlier command, such as a search, left in the message pane.
    SetStatusText(u"");
}

void CQuorvinView::OnUndo() {
    UndoRedo(FALSE);
}

void CQuorvinView::OnRedo() {
    UndoRedo(TRUE);
}

void CQuorvinView::OnCut() {
    m_grid.CutCells();
    SetStatusText(u"");
}

void CQuorvinView::OnCopy() {
    m_grid.CopyGridText(GRID_COPY_TAB, 0);
    SetStatusText(u"");
}

void CQuorvinView::OnCopyFormat(UINT id) {
    // The index is the distance from ID_COPY_TAB, so this order must match the order of the
    // command IDs, and an ID added to the range in OnCmdMsg's table needs its entry here.
    // ID_COPY_TAB itself gives index 0, GRID_COPY_TAB.
    static const int formats[] = {GRID_COPY_TAB,   GRID_COPY_TAB_COLNAME, GRID_COPY_CSV,
                                  GRID_COPY_CSV_COLNAME, GRID_COPY_FIXED, GRID_COPY_FIXED_COLNAME};
    m_grid.CopyGridText(formats[id - ID_COPY_TAB], 0);
    SetStatusText(u"");
}

void CQuorvinView::OnPaste() {
    m_grid.PasteText();
    SetStatusText(u"");
}

void CQuorvinView::OnPasteToCell() {
    // This paste fills the text of one cell, so a selection of cells rules it out, as
    // OnUpdatePasteToCell does for the menu.
    if (m_grid.HasSelection())
        return;
    m_grid.StartEditing(FALSE, TRUE);
    // The editor may not have opened. PasteText would then be the ordinary paste over the grid's
    // cells, as in OnPaste.
    if (m_grid.IsEditorShown()) {
        // With the editor open this selects the cell's text, so the paste replaces it instead of
        // adding to it.
        m_grid.SelectAll();
        m_grid.PasteText();
    }
    SetStatusText(u"");
}

void CQuorvinView::OnCellEdit() {
    m_grid.StartEditing(FALSE, TRUE);
    SetStatusText(u"");
}

void CQuorvinView::OnEnterNewline() {
    m_grid.InsertNewline();
    SetStatusText(u"");
}

void CQuorvinView::OnSelectAll() {
    // Select All moves the cursor (which drops the selection) before it selects: a user who
    // stops its statistics gets back the selection from before the command.
    CGridData* model = m_grid.GetGridData();
    // The cursor move has statistics of its own, which replace m_summedSelection.
    // OnSelectionChanged alone could therefore bring back only that in-between state, not the
    // selection the user had.
    const GridViewState before = ViewStateOf(*model);
    const CString summary = g_selectionSummaryText;
    m_grid.SelectAll();
    // With the editor open, Select All concerns the text in it, and the flag may be left from an
    // earlier selection. The saved positions are valid only for the model they were taken from.
    if (m_summaryStopped && !m_grid.IsEditorShown() && model == m_grid.GetGridData()) {
        PutViewState(*model, before);
        g_selectionSummaryText = summary;
        // The restored selection becomes the one with known statistics, so the next calculation
        // that is stopped can fall back to it.
        m_summedModel = model;
        m_summedSelection = before;
        m_summedText = summary;
        m_grid.RedrawAll(TRUE);
    }
    SetStatusText(u"");
}

void CQuorvinView::OnSetBlankStr() {
    // Reached from a key while a cell is open in the editor: closing the edit later would
    // write its text over the empty string, so it ends first (a refused text stays open).
    if (!m_grid.EditingEnded())
        return;
    CGridData* model = GetDocument()->GetCurrentGridData();
    // Tested here as well, because this command has no update entry that would grey it for a
    // read-only cell.
    if (model->IsCellEditable(model->m_cursorRow, model->m_cursorCol))
        m_grid.SetCellText(model->m_cursorRow, model->m_cursorCol, g_blankStrMarker,
                              -1);
}

// ---- Search and replace

void CQuorvinView::OnSearch() {
    // The search, replace and filter dialogs share m_searchCondition, so the others are hidden
    // before one opens.
    HideFindDialogs();
    // The dialog is given the message to send; WindowProc answers WM_VIEW_SEARCH with the values
    // then in m_searchCondition.
    GetSearchDlg()->ShowSearchDlg(this, WM_VIEW_SEARCH, &m_searchCondition);
}

void CQuorvinView::OnSearchNext() {
    // Repeats the stored condition without a dialog. The direction lies in the call itself, and
    // c.direction is neither read nor changed.
    const SearchCondition& c = m_searchCondition;
    int wrapped = 0;
    int r = m_grid.SearchNext(c.searchText, c.matchCase, c.matchWidth, c.regex,
                                 &wrapped);
    // Direction 1 makes the text after a wrap say that the search reached the end.
    ShowSearchResult(r, 1, &wrapped);
}

void CQuorvinView::OnSearchPrev() {
    const SearchCondition& c = m_searchCondition;
    int wrapped = 0;
    int r = m_grid.SearchPrev(c.searchText, c.matchCase, c.matchWidth, c.regex,
                                 &wrapped);
    // Direction -1 picks the other text, that the search reached the beginning.
    ShowSearchResult(r, -1, &wrapped);
}

void CQuorvinView::OnReplace() {
    // Set anew at each opening: with a selection the dialog starts with replacing inside it,
    // whatever was chosen the last time.
    m_searchCondition.inSelection = m_grid.HasSelection() ? 1 : 0;
    HideFindDialogs();
    // Finding and replacing have a message each, and WindowProc serves both from the same
    // condition.
    GetReplaceDlg()->ShowReplaceDlg(this, WM_VIEW_SEARCH, WM_VIEW_REPLACE_TEXT,
                                    &m_searchCondition);
}

void CQuorvinView::OnClearSearchText() {
    // m_searchCondition is left alone, so the next and previous searches still have their text.
    m_grid.ClearSearchHighlight();
    SetStatusText(u"");
}

void CQuorvinView::OnSearchColumn() {
    // A local modal dialog instead of the shared modeless one, whose caption would otherwise stay
    // changed. The condition is still the shared one, so a column name typed here is also what the
    // next text search starts from.
    CSearchDlg dlg;
    dlg.SetCaptionText(u"カラム名を検索");
    dlg.RunSearchDlgModal(this, WM_VIEW_FIND_COLUMN, &m_searchCondition);
}

// ---- Conversions, rows, widths, sort

void CQuorvinView::OnToLower() {
    m_grid.ToLower();
}

void CQuorvinView::OnToUpper() {
    m_grid.ToUpper();
}

void CQuorvinView::OnConvertWidth(UINT id) {
    // The first argument stands for letters and the second for kana: the KANA commands pass 0, 1,
    // the ALPHA commands 1, 0, and the general ones 1, 1.
    switch (id) {
    case ID_TO_ZENKAKU: m_grid.ToZenkaku(1, 1); break;
    case ID_TO_ZENKAKU_KANA: m_grid.ToZenkaku(0, 1); break;
    case ID_TO_ZENKAKU_ALPHA: m_grid.ToZenkaku(1, 0); break;
    case ID_TO_HANKAKU: m_grid.ToHankaku(1, 1); break;
    case ID_TO_HANKAKU_KANA: m_grid.ToHankaku(0, 1); break;
    case ID_TO_HANKAKU_ALPHA: m_grid.ToHankaku(1, 0); break;
    default: break;
    }
}

void CQuorvinView::OnInputSequence() {
    if (!m_grid.HasSelection())
        return;
    CGridData* model = GetDocument()->GetCurrentGridData();
    bool beyondRange = false;
    // The cell at m_selRow1, m_selCol1 proposes the start value: "12abc" gives 12, and a text
    // without digits gives 0.
    __int64 start =
        ReadSequenceStart(model->GetDispText(model->m_selRow1, model->m_selCol1), &beyondRange);
    if (beyondRange) { // held at the limit, the sequence would wrap round
        ReportSequenceRange();
        return;
    }
    CInputSequenceDlg dlg(this);
    // Both numbers are proposals that the user can change in the dialog, so the range test above
    // does not cover the final values; InputSequence tests those.
    dlg.m_start = start;
    dlg.m_step = 1;
    if (dlg.DoModal() == IDOK && m_grid.InputSequence(dlg.m_start, dlg.m_step) < 0)
        ReportSequenceRange(); // the last cell's number would pass the range: nothing written
}

void CQuorvinView::OnInsertRow() {
    m_grid.InsertRows(1);
}

void CQuorvinView::OnInsertRows() {
    CInsertRowsDlg dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    m_grid.InsertRows(dlg.m_count);
    SetStatusText(u"");
}

void CQuorvinView::OnDeleteRow() {
    m_grid.DeleteRows();
}

void CQuorvinView::DeleteEmptyRowsAndReport(int all) {
    // Both null-row commands end here. The flag goes to the grid unchanged, and the number it
    // returns is reported even when it is 0.
    int n = m_grid.DeleteEmptyRows(all);
    CString text;
    text.Format(u"%d行削除しました", n);
    SetStatusText(text);
}

void CQuorvinView::OnDeleteNullRows() {
    DeleteEmptyRowsAndReport(0);
}

void CQuorvinView::OnDeleteAllNullRows() {
    // With the setting off the question is skipped and the rows go at once. With it on, anything
    // but Yes stops the command. The question warns that a row counts as empty by its displayed
    // columns alone, even if a column not displayed holds data.
    if (g_settings.DISP_DELETE_ALL_NULL_ROWS_WARNING &&
        MessageBox(u"現在表示中のカラムが，すべてNULLの行を削除します。よろしいですか？\n"
                   u"(すべてのカラムを表示していない場合，非表示のカラムにデータが入っていても空行と見なします)",
                   u"Message", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    DeleteEmptyRowsAndReport(1);
}

void CQuorvinView::OnAdjustColWidth() {
    // The first argument says whether the column names count for the width: 1 here, 0 in
    // OnAdjustColWidthData, which fits to the data.
    m_grid.FitColumnWidths(1, 0, 1);
    SetStatusText(u"");
}

void CQuorvinView::OnAdjustColWidthData() {
    m_grid.FitColumnWidths(0, 0, 1);
    SetStatusText(u"");
}

void CQuorvinView::OnEqualColWidth() {
    m_grid.EqualizeColumnWidths();
    SetStatusText(u"");
}

void CQuorvinView::OnGridSort() {
    // The sort moves other rows under the cursor: a text open in the editor is stored on its
    // own row first (a refused one stays open, and the sort waits).
    if (!m_grid.EditingEnded())
        return;
    CQuorvinDoc* doc = GetDocument();
    CGridData* shown = doc->GetCurrentGridData();
    // -1 marks a free key slot. The dialog gets these arrays and the count by address, so the sort
    // below uses what they hold after OK.
    int keys[5] = {-1, -1, -1, -1, -1};
    int dirs[5] = {1, 1, 1, 1, 1};
    int count = 0;
    // Sort keys are columns of the untransposed model, which the transposed view shows as rows.
    const bool swap = doc->GetSwapFlag() != 0;
    if (m_grid.HasSelection()) {
        int a = swap ? shown->m_selRow1 : shown->m_selCol1;
        int b = swap ? shown->m_selRow2 : shown->m_selCol2;
        // The selection's ends may come in either order, and at most five keys are taken: ends 7
        // and 2 give the keys 2, 3, 4, 5 and 6, and column 7 is left out.
        for (int c = std::min(a, b); c <= std::max(a, b) && count < 5; c++)
            keys[count++] = c;
    } else {
        keys[count++] = swap ? shown->m_cursorRow : shown->m_cursorCol;
    }
    // The transposed view is not sorted itself. The rows are ordered in the model beneath it, or
    // in the filter view while a filter is on.
    CGridData* model = doc->GetGridData();
    if (doc->IsFiltering() && doc->GetGridData()->GetFilterView())
        model = doc->GetGridData()->GetFilterView();
    CGridSortDlg dlg(this);
    dlg.SetSortData(model, keys, dirs, &count);
    if (dlg.DoModal() != IDOK)
        return;
    CWaitCursor wait;
    // Below SORT_DIALOG_ROWS the sort runs right here and the window waits for it; a table of
    // exactly that many rows already goes to the worker.
    if (model->GetSortModel()->GetRowCount() < SORT_DIALOG_ROWS) {
        model->SortData(keys, dirs, count);
    } else {
        // A large table is ordered on the sort worker while the window stays alive; the rows
        // move only once the order is complete and the user did not stop it.
        std::vector<int> order;
        // With any result but RC_OK the rows keep their present order, since nothing has been
        // moved yet.
        if (RunSortWorker(this, model, keys, dirs, count, &order) != RC_OK)
            return;
        model->SortInOrder(order);
    }
    // No sender is named, so this view is told too, along with the other panes that show the same
    // model.
    doc->UpdateAllViews(nullptr, HINT_REDRAW);
    OnSelectionChanged(); // other rows lie under the selection now
}

// ---- Enable rules

void CQuorvinView::OnUpdateDataEdit(CCmdUI* ui) {
    CGridData* model = GetDocument()->GetCurrentGridData();
    // The editable test comes last, so the model is not asked about a cell when the cursor is not
    // valid.
    ui->Enable(!m_grid.HasSelection() && m_grid.IsCursorValid() &&
               model->IsCellEditable(model->m_cursorRow, model->m_cursorCol));
}

void CQuorvinView::OnUpdateUndo(CCmdUI* ui) {
    ui->Enable(m_grid.CanUndo());
}

void CQuorvinView::OnUpdateRedo(CCmdUI* ui) {
    ui->Enable(m_grid.CanRedo());
}

void CQuorvinView::OnUpdateCut(CCmdUI* ui) {
    ui->Enable(m_grid.CanCut());
}

void CQuorvinView::OnUpdateCopy(CCmdUI* ui) {
    ui->Enable(m_grid.CanCopy());
}

void CQuorvinView::OnUpdateCopyFormat(CCmdUI* ui) {
    BOOL can = m_grid.CanCopy();
    // An item that opens a submenu has no command ID of its own, so it is addressed by its
    // position in the parent menu.
    if (ui->m_pSubMenu && ui->m_pMenu) {
        // Asked for the submenu's own item: it is enabled or greyed as a whole.
        ui->m_pMenu->EnableMenuItem(ui->m_nIndex,
                                    MF_BYPOSITION | (can ? MF_ENABLED : MF_DISABLED | MF_GRAYED));
        return;
    }
    ui->Enable(can);
}

void CQuorvinView::OnUpdatePaste(CCmdUI* ui) {
    ui->Enable(m_grid.CanPaste());
}

void CQuorvinView::OnUpdatePasteToCell(CCmdUI* ui) {
    // The selection test matches the one in OnPasteToCell, which would do nothing with a
    // selection.
    ui->Enable(m_grid.CanPaste() && !m_grid.HasSelection());
}

void CQuorvinView::OnUpdateSearch(CCmdUI* ui) {
    // The search, next, previous and replace commands share this rule. It asks whether the
    // document has an SQL text, not whether the result has rows.
    ui->Enable(!GetDocument()->GetSqlText().IsEmpty());
}

void CQuorvinView::OnUpdateCursorValid(CCmdUI* ui) {
    ui->Enable(m_grid.IsCursorValid());
}

void CQuorvinView::OnUpdateInputSequence(CCmdUI* ui) {
    CGridData* model = GetDocument()->GetCurrentGridData();
    // The sequence runs down one column of the model, which is one row in the transposed view.
    // Unswapped, rows 0 to 9 of column 3 are accepted, while columns 3 to 4 grey the command.
    BOOL one = GetDocument()->GetSwapFlag() ? model->m_selRow1 == model->m_selRow2
                                            : model->m_selCol1 == model->m_selCol2;
    // Equal ends do not prove that there is a selection, so that is asked separately.
    ui->Enable(m_grid.HasSelection() && one);
}

void CQuorvinView::OnUpdateInsertRow(CCmdUI* ui) {
    // The commands that delete null rows use this rule too, besides the two that insert rows.
    ui->Enable(GetDocument()->GetCurrentGridData()->CanInsertRows() != 0);
}

void CQuorvinView::OnUpdateDeleteRow(CCmdUI* ui) {
    CGridData* model = GetDocument()->GetCurrentGridData();
    // A record of the transposed view is one of its columns.
    const int row = GetDocument()->GetSwapFlag() ? model->m_cursorCol : model->m_cursorRow;
    ui->Enable(model->CanDeleteRow(row) != 0);
}

void CQuorvinView::OnUpdateEndIndicator(CCmdUI* ui) {
    // The pane stays enabled, and its text alone shows the state: it is blank unless the End
    // prefix is waiting for its next key.
    ui->Enable(TRUE);
    ui->SetText(GridEndKeyState::Pending(m_grid) ? u"END" : u"");
}

// ---- Context menu

void CQuorvinView::OnContextMenu(CWnd*, CPoint point) {
    // The template is registered at the first context menu; later calls find it and go straight to
    // loading.
    if (!FindMenuTemplate(IDR_VIEW_CONTEXT_MENU))
        RegisterMenuTemplate(MakeViewContextMenuTemplate());
    CMenu menu;
    if (!menu.LoadMenu(IDR_VIEW_CONTEXT_MENU))
        return;
    // The loaded menu is only a holder: what is shown is its first submenu, which belongs to it
    // and is destroyed with it.
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return;
    CQuorvinDoc* doc = GetDocument();
    CGridData* model = doc->GetCurrentGridData();
    // These entries concern a single cell, so a selection leaves them out. They go in at positions
    // 0 to 2 and push the template's own entries down.
    if (m_grid.IsCursorValid() && !m_grid.HasSelection()) {
        const WCHAR* text = model->GetCellText(model->m_cursorRow, model->m_cursorCol);
        // A null text counts as length 0, so the entry then shows a size of 0.
        int len = text ? int(wcslen(text)) : 0;
        popup->InsertMenu(0, MF_BYPOSITION | MF_STRING, ID_DATA_EDIT, MakeDataEditMenuText(len));
        popup->InsertMenu(1, MF_BYPOSITION | MF_STRING, ID_SET_BLANK_STR, u"空の文字列にする");
        popup->InsertMenu(2, MF_BYPOSITION | MF_SEPARATOR);
    }
    if (model->GetRowCount() > 0) {
        // One entry serves both ways: it offers to end a filter that is on, or to set one when
        // none is.
        UINT id = doc->IsFiltering() ? ID_FILTER_OFF : ID_FILTER_RESULT;
        CString text = LoadResString(id);
        // A command's resource string can hold a status text, a line feed and a short text, and
        // the menu wants the part after the line feed: "A\nB" gives "B". Without a line feed the
        // whole string is used.
        int lf = text.Find(u'\n');
        if (lf >= 0)
            text = text.Mid(lf + 1);
        // Reached when the string could not be loaded or nothing follows its line feed; an entry
        // without a text would be unreadable.
        if (text.IsEmpty())
            text = CString(id == ID_FILTER_OFF ? u"検索結果のフィルタを解除" : u"検索結果をフィルタ...");
        popup->AppendMenu(MF_STRING, id, text);
    }
    // The frame owns the menu, so the chosen command takes the frame's usual route to the view and
    // the document.
    popup->TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, GetParentFrame());
    menu.DestroyMenu();
}
