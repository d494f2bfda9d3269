// CQuorvinView: creation, grid settings, update hints and the dialogs' request messages.
#include "tableedit/CQuorvinView.h"

#include <algorithm>

#include "grid/CGridData_Filter.h"
#include "grid/CGridData_SwapRowCol.h"
#include "platform/framework/CFrameWnd.h"
#include "platform/framework/CSplitterWnd.h"
#include "platform/framework/CWinApp.h"
#include "platform/window/msgbox.h"
#include "res/resource_griddlg.h"
#include "tableedit/AppSettings.h"
#include "tableedit/CGridFilterDlg.h"
#include "tableedit/CQuorvinDoc.h"
#include "tableedit/CReplaceDlg.h"
#include "tableedit/CSearchDlg.h"
#include "tableedit/DocumentGlobals.h"

IMPLEMENT_DYNCREATE(CQuorvinView, CScrollView)

namespace {

// One of the process-wide modeless dialogs: the object lives until exit, its window is made
// again whenever the user closed it.
template <class Dlg> struct FindDialogSlot {
    Dlg* dlg = nullptr;
    int created = 0;

    Dlg* Get(UINT templateId) {
        if (!dlg)
            dlg = new Dlg;
        if (!dlg->GetSafeHwnd() || !::IsWindow(dlg->GetSafeHwnd())) {
            if (dlg->Create(templateId, AfxGetMainWnd()))
                created = 1;
        }
        return dlg;
    }
    void Hide() {
        if (created && dlg && dlg->GetSafeHwnd() && ::IsWindow(dlg->GetSafeHwnd()) &&
            dlg->IsWindowVisible())
            dlg->ShowWindow(SW_HIDE);
    }
    ~FindDialogSlot() {
        if (dlg && dlg->GetSafeHwnd() && ::IsWindow(dlg->GetSafeHwnd()))
            dlg->DestroyWindow();
        delete dlg;
    }
};

FindDialogSlot<CSearchDlg> g_searchDlg;
FindDialogSlot<CReplaceDlg> g_replaceDlg;
FindDialogSlot<CGridFilterDlg> g_filterDlg;

void SetStyleBit(DWORD& style, DWORD bit, int on) {
    if (on)
        style |= bit;
    else
        style &= ~bit;
}

// The model's beep on over-long pastes, where the model has one.
template <class M> void SetModelBeep(M& model, int on) {
    if constexpr (requires { model.m_beep = on; })
        model.m_beep = on;
}

} // namespace

CSearchDlg* GetSearchDlg() {
    return g_searchDlg.Get(IDD_SEARCH_DLG);
}

CReplaceDlg* GetReplaceDlg() {
    return g_replaceDlg.Get(IDD_REPLACE_DLG);
}

CGridFilterDlg* GetFilterDlg() {
    return g_filterDlg.Get(IDD_GRID_FILTER_DLG);
}

void HideFindDialogs() {
    g_searchDlg.Hide();
    g_replaceDlg.Hide();
    g_filterDlg.Hide();
}

CString MakeSearchResultText(int result, int direction, const int* wrapped) {
    if (result != 0) {
        MessageBeep(MB_ICONEXCLAMATION);
        return CString(u"見つかりません");
    }
    if (!wrapped || !*wrapped)
        return CString();
    return CString(direction == 1 ? u"ファイルの末尾まで検索しました"
                                  : u"ファイルの先頭まで検索しました");
}

CQuorvinView::CQuorvinView() {
    m_grid.SetProgress(&m_progress);
}

CQuorvinView::~CQuorvinView() = default;

CQuorvinDoc* CQuorvinView::GetDocument() const {
    return static_cast<CQuorvinDoc*>(m_pDocument);
}

BOOL CQuorvinView::PreCreateWindow(CREATESTRUCT& cs) {
    return CScrollView::PreCreateWindow(cs);
}

int CQuorvinView::OnCreate(LPCREATESTRUCT cs) {
    if (CScrollView::OnCreate(cs) == -1)
        return -1;
    CQuorvinDoc* doc = GetDocument();
    CGridData* model = doc ? doc->GetCurrentGridData() : &g_defaultGridData;
    // A pane the splitter adds shows the model the other panes show, and a grid given a model
    // starts its cursor and selection afresh. An edit open in another pane belongs to the
    // model's cursor cell: it is stored first, and the cursor and the selection are then put
    // back where the user had them.
    const bool split = doc && doc->GetViews().size() > 1;
    if (split)
        doc->UpdateAllViews(this, HINT_END_CELL_EDIT);
    const GridViewState kept = ViewStateOf(*model);
    m_grid.SetGridData(model);
    m_grid.SetUseParentScrollBar(TRUE);
    CRect rect(0, 0, cs->cx, cs->cy);
    m_grid.SetFont(&g_gridFont); // measured once, as the window is made
    if (!m_grid.Create(GRIDCTRL_CLASSNAME, u"", WS_CHILD | WS_VISIBLE, rect, this, 0))
        return -1;
    m_grid.SetGridStyle(GCS_COLHEADER | GCS_ROWHEADER | GCS_ROWHEADERSELECT |
                            GCS_SEARCHINSELECTION | GCS_CURSORHEADERS,
                        FALSE);
    m_grid.m_hWheelEnabled = TRUE;
    ApplyGridOptions();
    if (split)
        PutViewState(*model, kept);
    return 0;
}

void CQuorvinView::OnInitialUpdate() {
    CScrollView::OnInitialUpdate();
    SetScrollSizes(MM_TEXT, CSize(0x7FFFFFFF, 0x7FFFFFFF));
    UpdatePaneHeaders();
}

void CQuorvinView::OnDraw(CDC*) {}

BOOL CQuorvinView::OnScroll(UINT, UINT, BOOL) {
    return TRUE;
}

void CQuorvinView::OnSize(UINT type, int cx, int cy) {
    CScrollView::OnSize(type, cx, cy);
    if (m_grid.GetSafeHwnd()) {
        m_grid.MoveWindow(0, 0, cx, cy, FALSE);
        m_grid.Invalidate();
    }
}

void CQuorvinView::OnSetFocus(CWnd* oldWnd) {
    CScrollView::OnSetFocus(oldWnd);
    if (m_grid.GetSafeHwnd())
        m_grid.SetFocus();
}

void CQuorvinView::OnHScroll(UINT sbCode, UINT, CScrollBar*) {
    m_grid.OnParentHScroll(sbCode);
}

void CQuorvinView::OnVScroll(UINT sbCode, UINT, CScrollBar*) {
    m_grid.OnParentVScroll(sbCode);
}

BOOL CQuorvinView::OnEraseBkgnd(CDC*) {
    return FALSE;
}

void CQuorvinView::UpdatePaneHeaders() {
    auto* splitter = dynamic_cast<CSplitterWnd*>(GetParent());
    int row = 0;
    int col = 0;
    if (!splitter || !splitter->IsChildPane(this, &row, &col))
        return;
    DWORD style = m_grid.GetGridStyle() & ~(GCS_COLHEADER | GCS_ROWHEADER);
    const int rows = splitter->GetRowCount();
    const int cols = splitter->GetColumnCount();
    if (row == 0 && col == 0)
        style |= GCS_COLHEADER | GCS_ROWHEADER;
    else if (row == 0 && col == 1 && cols == 2)
        style |= GCS_COLHEADER;
    else if (row == 1 && col == 0 && rows == 2)
        style |= GCS_ROWHEADER;
    m_grid.SetGridStyle(style, TRUE);
}

void CQuorvinView::ApplyGridOptions() {
    const AppSettings& s = g_settings;
    for (int i = 0; i < 16; i++)
        m_grid.SetGridColor(i, s.GRID_COLOR[i]);
    DWORD style = m_grid.GetGridStyle();
    SetStyleBit(style, GCS_NULLCOLOR, s.GRID_COLOR[0] != s.GRID_COLOR[9]);
    SetStyleBit(style, GCS_SHOWSPACE, s.SHOW_SPACE);
    SetStyleBit(style, GCS_SHOW2BYTESPACE, s.SHOW_2BYTE_SPACE);
    SetStyleBit(style, GCS_SHOWTAB, s.SHOW_TAB);
    SetStyleBit(style, GCS_SHOWLINEFEED, s.SHOW_LINE_FEED);
    SetStyleBit(style, GCS_NOCOLNAMEFIT, s.ADJUST_COL_WIDTH_NO_USE_COLNAME);
    SetStyleBit(style, GCS_INVERTSELTEXT, s.INVERT_SELECT_TEXT);
    SetStyleBit(style, GCS_COPYESCAPEQUOTE, s.COPY_ESCAPE_DBLQUOTE);
    SetStyleBit(style, GCS_IMECARETCOLOR, s.IME_CARET_COLOR);
    SetStyleBit(style, GCS_ENDKEYEXCEL, s.END_KEY_LIKE_EXCEL);
    CQuorvinDoc* doc = GetDocument();
    if (doc)
        SetModelBeep(*doc->GetGridData(), s.USE_MESSAGE_BEEP);
    m_grid.SetNullText(s.NULL_TEXT);
    m_grid.SetCellMargins(s.CELL_PADDING[0], s.CELL_PADDING[1], s.CELL_PADDING[2],
                          s.CELL_PADDING[3]);
    SetStyleBit(style, GCS_SWAPROWCOL, doc && doc->GetSwapFlag());
    m_grid.SetGridStyle(style, FALSE);
    if (m_grid.GetSafeHwnd())
        m_grid.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CQuorvinView::OnUpdate(CView*, LPARAM hint, CObject* hintObject) {
    CQuorvinDoc* doc = GetDocument();
    switch (hint) {
    case HINT_FRAME_MOVED:
        m_grid.UpdateImePosition();
        break;
    case HINT_SPLITTER_CHANGED:
        UpdatePaneHeaders();
        break;
    case HINT_FONT_CHANGED:
        m_grid.SetFont(HintPayloadOf<HINT_FONT_CHANGED>(hintObject));
        break;
    case HINT_SAVE_FAILED:
        OnSaveFailed(HintPayloadOf<HINT_SAVE_FAILED>(hintObject));
        break;
    case HINT_END_CELL_EDIT:
        // The object, when given, is set to 1 by a view whose editor keeps a refused text.
        // Each pane answers for its own editor: every view is asked, and a pane that came
        // before the editing one must not count that editor, which is about to store its text.
        m_grid.EndEditing();
        if (int* kept = HintPayloadOf<HINT_END_CELL_EDIT>(hintObject); kept && m_grid.IsEditorShown())
            *kept = 1;
        break;
    case HINT_NEW_RESULT:
        OnNewResult(hintObject);
        break;
    case HINT_RECALC_SELECTION:
        doc->CalcSelection();
        break;
    case HINT_OPTIONS_CHANGED:
        ApplyGridOptions();
        break;
    case HINT_BEFORE_RECONNECT: {
        // The object is the reconnect's refusal flag: once a document kept its edits the
        // reconnect is off and nothing more is asked, so each document asks at most once.
        int* refused = HintPayloadOf<HINT_BEFORE_RECONNECT>(hintObject);
        if (refused && *refused)
            break;
        if (doc->ConfirmDiscard() == 0 && refused)
            *refused = 1;
        break;
    }
    case HINT_AFTER_RECONNECT:
        doc->AfterReconnect();
        break;
    case HINT_SWAP_ROWCOL: {
        // The document turns the grid over only once its cell edits are stored, or when a new
        // result comes whose question the user has answered: a refused text still open then
        // goes with the rows it was typed on, and is not refused and told once more.
        m_grid.DiscardEditing();
        DWORD style = m_grid.GetGridStyle();
        SetStyleBit(style, GCS_SWAPROWCOL, doc->GetSwapFlag());
        m_grid.SetGridStyle(style, FALSE);
        m_grid.SetGridData(doc->GetCurrentGridData());
        OnSelectionChanged();
        ApplyGridOptions();
        break;
    }
    case HINT_REDRAW:
        if (IsWindowVisible())
            m_grid.RecalcLayout();
        break;
    case HINT_SHOW_FILTER_DLG:
        OnShowFilterDlg();
        break;
    case HINT_FILTER_OFF:
        RemoveFilter();
        break;
    default:
        break;
    }
}

// The cell is the editable model's (column, row); the grid may show it through the filtered
// view and the transposed view, whose cells are mapped here.
void CQuorvinView::OnSaveFailed(const SaveFailCell* cell) {
    m_grid.RecalcLayout();
    m_grid.ClearSelection(TRUE);
    if (!cell || cell->row < 0)
        return;
    CQuorvinDoc* doc = GetDocument();
    int row = cell->row;
    if (doc->IsFiltering()) {
        CGridData_Filter* filter = doc->GetGridData()->GetFilterView();
        int viewRow = filter ? filter->InnerToViewRow(row) : -1;
        if (viewRow < 0) {
            // The failing row is filtered out: the filter goes so that the row can be shown.
            RemoveFilter();
            m_grid.ClearSelection(TRUE);
        } else {
            row = viewRow;
        }
    }
    const int col = cell->col;
    if (doc->GetSwapFlag()) {
        // Rows of the model are columns of the transposed view.
        if (col == -1)
            m_grid.SelectColumn(row);
        else
            m_grid.SetCursorCell(row, col);
    } else if (col == -1) {
        m_grid.SelectRow(row);
    } else {
        m_grid.SetCursorCell(col, row);
    }
}

void CQuorvinView::OnNewResult(CObject* hintObject) {
    HideFindDialogs();
    // A text still open in the editor was typed on the rows that went (the document asked
    // before it let them go): it must not land on whatever cell of the new rows lies under the
    // cursor.
    m_grid.DiscardEditing();
    m_grid.SetGridData(GetDocument()->GetCurrentGridData());
    if (!NewResultTableChanged(hintObject))
        return;
    if (g_settings.ADJUST_COL_WIDTH)
        m_grid.FitColumnWidths(g_settings.ADJUST_COL_WIDTH_NO_USE_COLNAME ? 0 : 1, 0, 1);
    else
        m_grid.EqualizeColumnWidths();
}

void CQuorvinView::OnShowFilterDlg() {
    CQuorvinDoc* doc = GetDocument();
    CGridData* model = m_grid.GetGridData();
    int column = doc->GetSwapFlag() ? model->m_cursorRow : model->m_cursorCol;
    HideFindDialogs();
    CGridFilterDlg* dlg = GetFilterDlg();
    dlg->ShowFilterDlg(this, &m_searchCondition, doc->GetGridData(), column);
}

void CQuorvinView::RemoveFilter() {
    CQuorvinDoc* doc = GetDocument();
    if (!doc->IsFiltering())
        return;
    doc->GetGridData()->ClearFilter();
    ResetGridData();
}

LRESULT CQuorvinView::OnApplyFilter(int col) {
    // The filter dialog is modeless: a cell may be open in the editor. Its text belongs to the
    // cell under the cursor now, and the filter moves the cursor: the edit is stored first (a
    // refused one stays open, and the filter waits).
    if (!m_grid.EditingEnded())
        return 1;
    CQuorvinDoc* doc = GetDocument();
    const SearchCondition& c = m_searchCondition;
    int matched = 0;
    CString error;
    // Stopped by the user through the progress window, the filter on before stays as it was.
    const int failed = doc->GetGridData()->SetFilter(col, c.searchText, c.matchCase, c.matchWidth,
                                                     c.regex, &matched, &error, 1, &m_progress);
    if (failed == 2)
        return 1;
    if (failed != 0) {
        MessageBox(error, u"Error", MB_ICONEXCLAMATION);
        return 1;
    }
    ResetGridData();
    return 0;
}

void CQuorvinView::ResetGridData() {
    CQuorvinDoc* doc = GetDocument();
    int col = doc->GetGridData()->m_cursorCol;
    doc->UpdateSwapSource();
    m_grid.SetGridData(doc->GetCurrentGridData());
    ApplyGridOptions();
    OnSelectionChanged();
    if (doc->GetSwapFlag())
        m_grid.SetCursorCell(0, col);
    else
        m_grid.SetCursorCell(col, 0);
    ShowCursorInfo();
}

void CQuorvinView::ShowCursorInfo() {
    CQuorvinDoc* doc = GetDocument();
    CString text;
    if (doc->IsFiltering())
        text = CString(u"Filter中");
    CGridData* model = doc->GetCurrentGridData();
    int row = model->m_cursorRow;
    int col = model->m_cursorCol;
    if (row >= 0 && col >= 0) {
        if (!text.IsEmpty())
            text += u", ";
        CString type = doc->GetGridData()->GetColTypeName(doc->GetSwapFlag() ? row : col);
        CString part;
        if (model->IsCellModified(row, col))
            part.Format(u"Type: %s, Original Text: %s", static_cast<const WCHAR*>(type),
                        model->GetOrgText(row, col));
        else
            part.Format(u"Type: %s", static_cast<const WCHAR*>(type));
        text += part;
    }
    SetStatusText(text);
}

void CQuorvinView::OnSelectionChanged() {
    CQuorvinDoc* doc = GetDocument();
    CGridData* model = doc->GetCurrentGridData();
    // While the mouse drags the selection, or another command runs under the progress window
    // (its own changes of the selection), the statistics run without a progress window.
    const bool withProgress = !m_progress.IsRunning() && !model->m_dragging;
    m_summaryStopped = doc->CalcSelection(withProgress ? &m_progress : nullptr);
    if (!m_summaryStopped) {
        m_summedModel = model;
        m_summedSelection = ViewStateOf(*model);
        m_summedText = g_selectionSummaryText;
        return;
    }
    // Stopped: the selection before the change comes back with its statistics. Values that
    // changed under an unchanged selection leave no statistics.
    const GridViewState& kept = m_summedSelection;
    if (m_summedModel != model || kept == ViewStateOf(*model) ||
        std::max({kept.cursorRow, kept.selRow1, kept.selRow2, kept.dragRow}) >=
            model->GetRowCount() ||
        std::max({kept.cursorCol, kept.selCol1, kept.selCol2, kept.dragCol}) >=
            model->GetColCount())
        return;
    PutViewState(*model, m_summedSelection);
    g_selectionSummaryText = m_summedText;
    m_grid.RedrawAll(TRUE);
}

void CQuorvinView::ShowSearchResult(int result, int direction, const int* wrapped) {
    // A search the engine stopped as too complex has told the user already, and one the user
    // stopped through the progress window found nothing to report: neither is "not found".
    CGridData* data = m_grid.GetGridData();
    auto* swap = dynamic_cast<CGridData_SwapRowCol*>(data);
    bool stopped = (data && (data->SearchWasTooComplex() || data->SearchWasStopped())) ||
                   (swap && swap->GetInner() && swap->GetInner()->SearchWasTooComplex());
    if (result != 0 && stopped) {
        SetStatusText(u"");
        return;
    }
    SetStatusText(MakeSearchResultText(result, direction, wrapped));
}

void CQuorvinView::SetStatusText(const WCHAR* text) {
    if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
        frame->SetMessageText(text);
}

LRESULT CQuorvinView::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    const SearchCondition& c = m_searchCondition;
    switch (msg) {
    case WM_VIEW_FIND_COLUMN:
    case WM_VIEW_SEARCH:
    case WM_VIEW_REPLACE_TEXT:
    case WM_VIEW_APPLY_FILTER:
    case WM_VIEW_CLEAR_FILTER:
        // The modeless find dialogs stay usable while a command runs under the progress
        // window (it disables the frame only): their requests are refused until it has ended.
        if (m_progress.IsRunning()) {
            MessageBeep(MB_ICONEXCLAMATION);
            return 1;
        }
        break;
    default:
        break;
    }
    switch (msg) {
    case WM_VIEW_FIND_COLUMN: {
        int wrapped = 0;
        int r =
            m_grid.SearchColumnName(c.searchText, c.direction, c.matchCase, c.regex, 1, &wrapped);
        ShowSearchResult(r, c.direction, &wrapped);
        break;
    }
    case GCN_SELCHANGED:
    case GCN_DATACHANGED: // the selection's values may have changed under it
        if (GetDocument())
            OnSelectionChanged();
        break;
    case WM_VIEW_SEARCH: {
        int wrapped = 0;
        int r = m_grid.SearchText(c.searchText, c.direction, c.matchCase, c.matchWidth, c.regex, 1,
                                  &wrapped, 0);
        ShowSearchResult(r, c.direction, &wrapped);
        break;
    }
    case WM_VIEW_REPLACE_TEXT: {
        int count = 0;
        int wrapped = 0;
        int r =
            m_grid.ReplaceText(c.searchText, c.replaceText, c.direction, c.matchCase, c.matchWidth,
                               c.regex, c.replaceAll, c.inSelection, &count, &wrapped);
        if (c.replaceAll) {
            CString text;
            text.Format(u"%d件置換しました", count);
            SetStatusText(text);
        } else {
            ShowSearchResult(r, c.direction, &wrapped);
        }
        break;
    }
    case WM_VIEW_APPLY_FILTER:
        return OnApplyFilter(int(wp));
    case WM_VIEW_CLEAR_FILTER:
        // As the menu's end of the filter: a text open in the editor is stored first, and a
        // refused one keeps the filter on until the user has changed it.
        if (m_grid.EditingEnded())
            RemoveFilter();
        break;
    default:
        break;
    }
    return CScrollView::WindowProc(msg, wp, lp);
}
