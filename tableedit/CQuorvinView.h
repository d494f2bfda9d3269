// CQuorvinView: the table view: one grid window showing the document's model on show, the
// update hints, the requests of the search, replace and filter dialogs, and its commands.
#pragma once

#include "grid/CGridCtrl.h"
#include "platform/framework/CScrollView.h"
#include "res/resource_commands.h"
#include "res/resource_frame.h"
#include "tableedit/CUiProgress.h"
#include "tableedit/SearchCondition.h"

class CCmdUI;
class CGridFilterDlg;
class CQuorvinDoc;
class CReplaceDlg;
class CSearchDlg;
struct SaveFailCell;

// clang-format off
#define IDR_VIEW_CONTEXT_MENU     137
// clang-format on

// The process-wide modeless dialogs, made on first use; their windows are created whenever
// they have none (a closed dialog destroys its window).
CSearchDlg* GetSearchDlg();
CReplaceDlg* GetReplaceDlg();
CGridFilterDlg* GetFilterDlg();
// Hides each of the three dialogs whose window was created, still exists and is visible.
void HideFindDialogs();
// The message-pane text of a search result (beeps when nothing was found).
CString MakeSearchResultText(int result, int direction, const int* wrapped);
// The text of the data-edit context-menu entry for a cell text of len UTF-16 units.
CString MakeDataEditMenuText(int len);
// The start value of the number sequence read from a cell's text: white space skipped, an
// optional sign, decimal digits up to the first other character; no digits give 0. A value
// beyond the signed 64-bit range is held at the limit and sets *beyondRange (when given).
__int64 ReadSequenceStart(const WCHAR* text, bool* beyondRange = nullptr);

// The cursor and selection a model keeps for the windows that show it.
struct GridViewState {
    int cursorCol, cursorRow, dragMode, dragCol, dragRow, selCol1, selRow1, selCol2, selRow2;
    bool operator==(const GridViewState&) const = default;
};

inline GridViewState ViewStateOf(const CGridData& m) {
    return {m.m_cursorCol, m.m_cursorRow, m.m_dragMode, m.m_dragCol, m.m_dragRow,
            m.m_selCol1,   m.m_selRow1,   m.m_selCol2,  m.m_selRow2};
}

inline void PutViewState(CGridData& m, const GridViewState& s) {
    m.m_cursorCol = s.cursorCol;
    m.m_cursorRow = s.cursorRow;
    m.m_dragMode = s.dragMode;
    m.m_dragCol = s.dragCol;
    m.m_dragRow = s.dragRow;
    m.m_selCol1 = s.selCol1;
    m.m_selRow1 = s.selRow1;
    m.m_selCol2 = s.selCol2;
    m.m_selRow2 = s.selRow2;
}

class CQuorvinView : public CScrollView {
    DECLARE_DYNCREATE(CQuorvinView)
public:
    CQuorvinView();
    ~CQuorvinView() override;

    CQuorvinDoc* GetDocument() const;
    CGridCtrl& GetGridCtrl() { return m_grid; }
    SearchCondition& GetSearchCondition() { return m_searchCondition; }
    const CUiProgress& GetProgress() const { return m_progress; }

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    BOOL OnScroll(UINT scrollCode, UINT pos, BOOL doScroll = TRUE) override;
    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
    void OnDraw(CDC* dc) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;

    void ApplyGridOptions();
    void UpdatePaneHeaders();
    void ResetGridData();
    void RemoveFilter();
    void ShowCursorInfo();
    void ShowSearchResult(int result, int direction, const int* wrapped);
    // The main frame's message pane.
    void SetStatusText(const WCHAR* text);

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnSetFocus(CWnd* oldWnd) override;
    void OnHScroll(UINT sbCode, UINT pos, CScrollBar* bar) override;
    void OnVScroll(UINT sbCode, UINT pos, CScrollBar* bar) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnContextMenu(CWnd* wnd, CPoint point) override;

    LRESULT OnApplyFilter(int col);
    // The selection of the model on show changed (or the values under it): its statistics.
    void OnSelectionChanged();
    void OnNewResult(CObject* hintObject);
    void OnSaveFailed(const SaveFailCell* cell);
    void OnShowFilterDlg();

    // Commands (CQuorvinViewCommands.cpp)
    void OnDataEdit();
    void OnUndo();
    void OnRedo();
    void OnCut();
    void OnCopy();
    void OnCopyFormat(UINT id);
    void OnPaste();
    void OnPasteToCell();
    void OnSearch();
    void OnSearchNext();
    void OnSearchPrev();
    void OnReplace();
    void OnClearSearchText();
    void OnToLower();
    void OnToUpper();
    void OnInputSequence();
    void OnConvertWidth(UINT id);
    void OnInsertRow();
    void OnInsertRows();
    void OnDeleteRow();
    void OnDeleteNullRows();
    void OnDeleteAllNullRows();
    void OnAdjustColWidth();
    void OnAdjustColWidthData();
    void OnEqualColWidth();
    void OnGridSort();
    void OnSearchColumn();
    void OnCellEdit();
    void OnEnterNewline();
    void OnSelectAll();
    void OnSetBlankStr();
    void DeleteEmptyRowsAndReport(int all);
    void UndoRedo(BOOL redo);

    void OnUpdateDataEdit(CCmdUI* ui);
    void OnUpdateUndo(CCmdUI* ui);
    void OnUpdateRedo(CCmdUI* ui);
    void OnUpdateCut(CCmdUI* ui);
    void OnUpdateCopy(CCmdUI* ui);
    void OnUpdateCopyFormat(CCmdUI* ui);
    void OnUpdatePaste(CCmdUI* ui);
    void OnUpdatePasteToCell(CCmdUI* ui);
    void OnUpdateSearch(CCmdUI* ui);
    void OnUpdateCursorValid(CCmdUI* ui);
    void OnUpdateInputSequence(CCmdUI* ui);
    void OnUpdateInsertRow(CCmdUI* ui);
    void OnUpdateDeleteRow(CCmdUI* ui);
    void OnUpdateEndIndicator(CCmdUI* ui);

private:
    CGridCtrl m_grid;
    // The progress window of the long commands (replace all, copy, Delete over a range, the
    // search, the filter, the selection's statistics).
    CUiProgress m_progress{this};
    SearchCondition m_searchCondition;
    // The selection whose statistics were last given, of which model, and their text: a user
    // who stops the statistics of a new selection gets it back.
    CGridData* m_summedModel = nullptr;
    GridViewState m_summedSelection{};
    CString m_summedText;
    bool m_summaryStopped = false; // the latest statistics were stopped by the user
};
