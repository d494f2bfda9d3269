// CSplitterWnd: panes, shared scroll bars, layout, splitting and removing, the user's dragging.
#include "platform/framework/CSplitterWnd.h"

#include <QRubberBand>
#include <QWidget>
#include <algorithm>

#include "platform/framework/CFrameWnd.h"
#include "platform/framework/CView.h"
#include "platform/window/CDC.h"
#include "platform/window/cursor.h"
#include "platform/window/input.h"
#include "platform/window/sysmetrics.h"

// Builds the splitter with its first pane, adds and removes a second row or column, and passes
// shared bar messages on to the panes. Panes are kept in no table: they are found by the control
// id computed from row and column, within the counts m_nRows and m_nCols, so removal has to
// renumber them. The bars are owned by m_bars and carry their index in their ids as well.
// Splitting and removing change counts and ideal sizes first; RecalcLayout then derives the
// current sizes and moves the windows.
IMPLEMENT_DYNCREATE_ROOT(CSplitterWnd)

CSplitterWnd::CSplitterWnd() = default;

CSplitterWnd::~CSplitterWnd() {
    // Done here, while m_bars and the other members still exist; they are gone by the time the
    // base destructor runs.
    if (m_hWnd)
        DestroyWindow();
}

// ---- creation ----------------------------------------------------------------------------

BOOL CSplitterWnd::Create(CWnd* parent, int maxRows, int maxCols, SIZE sizeMin,
                          CCreateContext* context, DWORD style, UINT id) {
    // The size and bar arrays hold two entries per axis, so larger requests are cut to 2.
    m_nMaxRows = std::clamp(maxRows, 1, 2);
    m_nMaxCols = std::clamp(maxCols, 1, 2);
    for (int i = 0; i < 2; ++i) {
        m_rowInfo[i].nMinSize = std::max(1, int(sizeMin.cy));
        m_colInfo[i].nMinSize = std::max(1, int(sizeMin.cx));
    }
    m_dwSplitStyle = style & (SPLS_DYNAMIC_SPLIT | SPLS_INVERT_TRACKER);
    m_dwScrollStyle = style & (WS_HSCROLL | WS_VSCROLL);
    m_pDynamicViewClass = context ? context->m_pNewViewClass : nullptr;
    // The scroll bits are taken out because the shared bars are separate child controls; left in,
    // they would give the splitter window bars of its own. The SPLS_ bits are read from
    // m_dwSplitStyle instead.
    DWORD wndStyle =
        (style & ~(WS_HSCROLL | WS_VSCROLL | SPLS_DYNAMIC_SPLIT | SPLS_INVERT_TRACKER)) | WS_CHILD;
    CRect rc(0, 0, 0, 0);
    if (!CWnd::CreateEx(0, nullptr, nullptr, wndStyle, rc, parent, id))
        return FALSE;
    // The counts are set after CreateEx, so in a first creation a size message sent during it
    // finds no rows and RecalcLayout returns. They must be set before the view is made, because
    // GetPane answers only for counted rows and columns.
    m_nRows = m_nCols = 1;
    if ((m_dwScrollStyle & WS_VSCROLL) && !CreateScrollBar(TRUE, 0))
        return FALSE;
    if ((m_dwScrollStyle & WS_HSCROLL) && !CreateScrollBar(FALSE, 0))
        return FALSE;
    if (!m_pDynamicViewClass || !CreateView(0, 0, m_pDynamicViewClass, sizeMin, context)) {
        DestroyWindow();
        return FALSE;
    }
    RecalcLayout();
    return TRUE;
}

BOOL CSplitterWnd::CreateView(int row, int col, CRuntimeClass* viewClass, SIZE sizeInit,
                              CCreateContext* context) {
    // An id already in use means the place is taken; a second window with that id could not be
    // told apart by GetPane.
    if (!viewClass || GetDlgItem(IdFromRowCol(row, col)))
        return FALSE;
    CCreateContext local;
    bool dynamic = context == nullptr;
    // A null context marks a pane opened by splitting. The context is then built here from the
    // active pane, or from pane (0, 0) when no pane is active; without a view in either, the
    // document stays null.
    if (dynamic) {
        // A pane the user opened shows the document of the active pane.
        auto* last = dynamic_cast<CView*>(GetActivePane());
        if (!last)
            last = dynamic_cast<CView*>(GetPane(0, 0));
        local.m_pLastView = last;
        local.m_pCurrentDoc = last ? last->GetDocument() : nullptr;
        local.m_pNewViewClass = viewClass;
        local.m_pCurrentFrame = GetOwnerFrame();
        context = &local;
    }
    auto* wnd = dynamic_cast<CWnd*>(viewClass->CreateObject());
    if (!wnd)
        return FALSE;
    CRect rc(0, 0, sizeInit.cx, sizeInit.cy);
    // A view whose creation failed has deleted itself (PostNcDestroy) or never got a handle;
    // it is not deleted here, to be safe from the first case.
    if (!wnd->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rc, this,
                     UINT(IdFromRowCol(row, col)), context))
        return FALSE;
    // Sent only for a context built here. With a caller's context the view has not had its initial
    // update when this method returns.
    if (dynamic)
        wnd->SendMessage(WM_INITIALUPDATE);
    return TRUE;
}

void CSplitterWnd::DeleteView(int row, int col) {
    CWnd* pane = GetPane(row, col);
    if (!pane)
        return;
    // The frame has to let go of the view before the window is destroyed, or it would keep
    // pointing at it. GetPane checks the counts, so callers must lower m_nRows or m_nCols after
    // this call, not before.
    CFrameWnd* frame = GetOwnerFrame();
    if (frame && frame->GetActiveView() == pane)
        frame->SetActiveView(nullptr, FALSE);
    pane->DestroyWindow();
}

BOOL CSplitterWnd::CreateScrollBar(BOOL vertical, int index) {
    auto bar = std::make_unique<CScrollBar>();
    UINT id = UINT((vertical ? AFX_IDW_VSCROLL_FIRST : AFX_IDW_HSCROLL_FIRST) + index);
    CRect rc(0, 0, 0, 0);
    if (!bar->Create(WS_CHILD | WS_VISIBLE | (vertical ? SBS_VERT : SBS_HORZ), rc, this, id))
        return FALSE;
    // The bar is handed to m_bars once its window exists; on failure the local pointer deletes it
    // and the slot keeps what it had.
    m_bars[vertical ? 1 : 0][index] = std::move(bar);
    return TRUE;
}

CScrollBar* CSplitterWnd::SharedBar(BOOL vertical, int index) const {
    if (index < 0 || index > 1)
        return nullptr;
    if (!(m_dwScrollStyle & (vertical ? WS_VSCROLL : WS_HSCROLL)))
        return nullptr;
    return m_bars[vertical ? 1 : 0][index].get();
}

void CSplitterWnd::SetScrollStyle(DWORD style) {
    m_dwScrollStyle = style & (WS_HSCROLL | WS_VSCROLL);
    // Brings the bars in line with the style and the counts: v is 1 for vertical bars, one per
    // row, and 0 for horizontal ones, one per column. Bars that fit already are left alone and so
    // keep their positions.
    for (int v = 0; v < 2; ++v) {
        int count = v ? m_nRows : m_nCols;
        bool wanted = (m_dwScrollStyle & (v ? WS_VSCROLL : WS_HSCROLL)) != 0;
        for (int i = 0; i < 2; ++i) {
            if (wanted && i < count && !m_bars[v][i])
                CreateScrollBar(v != 0, i);
            else if ((!wanted || i >= count) && m_bars[v][i])
                m_bars[v][i].reset();
        }
    }
    // Needed after the style changes, because PaneArea takes the room for the bars from
    // m_dwScrollStyle. Called from within a layout, it asks for a further pass.
    RecalcLayout();
}

// ---- panes -------------------------------------------------------------------------------

CWnd* CSplitterWnd::GetPane(int row, int col) const {
    if (row < 0 || row >= m_nRows || col < 0 || col >= m_nCols)
        return nullptr;
    return GetDlgItem(IdFromRowCol(row, col));
}

BOOL CSplitterWnd::IsChildPane(CWnd* wnd, int* row, int* col) const {
    // A null wnd must be refused first: GetPane gives nullptr for a missing pane, which would
    // otherwise match.
    if (!wnd)
        return FALSE;
    for (int r = 0; r < m_nRows; ++r)
        for (int c = 0; c < m_nCols; ++c)
            if (GetPane(r, c) == wnd) {
                if (row)
                    *row = r;
                if (col)
                    *col = c;
                return TRUE;
            }
    return FALSE;
}

CFrameWnd* CSplitterWnd::GetOwnerFrame() const {
    // Climbs through all parents, so the splitter may sit inside other windows of the frame, such
    // as another splitter.
    for (CWnd* w = GetParent(); w; w = w->GetParent())
        if (auto* f = dynamic_cast<CFrameWnd*>(w))
            return f;
    return nullptr;
}

CWnd* CSplitterWnd::GetActivePane(int* row, int* col) {
    CFrameWnd* frame = GetOwnerFrame();
    CWnd* view = frame ? frame->GetActiveView() : nullptr;
    // The focus window stands in when there is no frame or the frame has no active view. If the
    // result is nullptr, row and col are left as the caller set them.
    if (!view)
        view = GetFocus();
    return IsChildPane(view, row, col) ? view : nullptr;
}

void CSplitterWnd::SetActivePane(int row, int col, CWnd* wnd) {
    CWnd* pane = wnd ? wnd : GetPane(row, col);
    if (!pane)
        return;
    CFrameWnd* frame = GetOwnerFrame();
    // A view is activated through the frame, so that GetActivePane finds it afterwards; other
    // windows, or a view without a frame, just get the focus.
    if (auto* view = dynamic_cast<CView*>(pane); view && frame)
        frame->SetActiveView(view);
    else
        pane->SetFocus();
}

void CSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const {
    cyCur = row >= 0 && row < 2 ? m_rowInfo[row].nCurSize : 0;
    cyMin = row >= 0 && row < 2 ? m_rowInfo[row].nMinSize : 0;
}

// Stores the values as given and moves nothing; they show at the next RecalcLayout.
void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin) {
    if (row >= 0 && row < 2)
        m_rowInfo[row].nIdealSize = cyIdeal, m_rowInfo[row].nMinSize = cyMin;
}

void CSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const {
    cxCur = col >= 0 && col < 2 ? m_colInfo[col].nCurSize : 0;
    cxMin = col >= 0 && col < 2 ? m_colInfo[col].nMinSize : 0;
}

void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin) {
    if (col >= 0 && col < 2)
        m_colInfo[col].nIdealSize = cxIdeal, m_colInfo[col].nMinSize = cxMin;
}

// ---- splitting ---------------------------------------------------------------------------

// The size left for the new pane, or -1 when the pane is too small to split.
int CSplitterWnd::CanSplit(RowColInfo& before, int sizeBefore) const {
    // Both panes need their minimum plus the bar: with a minimum of 10 and a bar of 6 that is 26.
    // The test also keeps the lower bound of the clamp below from exceeding the upper one. For a
    // size of 100, a request of 95 is cut to 84, which leaves 100 - 84 - 6 = 10.
    if (before.nCurSize < 2 * before.nMinSize + kSplitterSize)
        return -1;
    int first =
        std::clamp(sizeBefore, before.nMinSize, before.nCurSize - before.nMinSize - kSplitterSize);
    // Written through the reference before the split is certain. LayoutAxis ignores the ideal size
    // while there is a single pane, so a split given up later still shows the old layout.
    before.nIdealSize = first;
    return before.nCurSize - first - kSplitterSize;
}

BOOL CSplitterWnd::SplitRow(int cyBefore) {
    if (m_nRows >= m_nMaxRows)
        return FALSE;
    int cyNew = CanSplit(m_rowInfo[0], cyBefore);
    if (cyNew < 0)
        return FALSE;
    // The new row's bar comes before its views, so that a view asking for its shared bar while it
    // is being created can find it.
    if ((m_dwScrollStyle & WS_VSCROLL) && !CreateScrollBar(TRUE, 1))
        return FALSE;
    // Raised before the views are made: IsChildPane, GetPane and DeleteView see only counted rows.
    m_nRows = 2;
    m_rowInfo[1].nIdealSize = cyNew;
    for (int col = 0; col < m_nCols; ++col) {
        if (!CreateView(1, col, m_pDynamicViewClass, CSize(m_colInfo[col].nCurSize, cyNew),
                        nullptr)) {
            // Undoes the split while m_nRows is still 2, as DeleteView would not find row 1
            // otherwise. Places where no pane was made are skipped there.
            for (int c = 0; c < m_nCols; ++c)
                DeleteView(1, c);
            m_bars[1][1].reset();
            m_nRows = 1;
            RecalcLayout();
            return FALSE;
        }
    }
    RecalcLayout();
    return TRUE;
}

BOOL CSplitterWnd::SplitColumn(int cxBefore) {
    if (m_nCols >= m_nMaxCols)
        return FALSE;
    int cxNew = CanSplit(m_colInfo[0], cxBefore);
    if (cxNew < 0)
        return FALSE;
    if ((m_dwScrollStyle & WS_HSCROLL) && !CreateScrollBar(FALSE, 1))
        return FALSE;
    // As in SplitRow, the bar and the count come first, so the new views can be found and can
    // reach their bar.
    m_nCols = 2;
    m_colInfo[1].nIdealSize = cxNew;
    for (int row = 0; row < m_nRows; ++row) {
        if (!CreateView(row, 1, m_pDynamicViewClass, CSize(cxNew, m_rowInfo[row].nCurSize),
                        nullptr)) {
            // The column must still be counted here for DeleteView to find its panes.
            for (int r = 0; r < m_nRows; ++r)
                DeleteView(r, 1);
            m_bars[0][1].reset();
            m_nCols = 1;
            RecalcLayout();
            return FALSE;
        }
    }
    RecalcLayout();
    return TRUE;
}

void CSplitterWnd::DeleteRow(int rowDelete) {
    if (m_nRows <= 1 || rowDelete < 0 || rowDelete >= m_nRows)
        return;
    int row = 0, col = 0;
    // Activation moves to the surviving row first; otherwise DeleteView would leave the frame
    // without an active view.
    if (GetActivePane(&row, &col) && row == rowDelete)
        SetActivePane(rowDelete == 0 ? 1 : 0, col);
    for (int c = 0; c < m_nCols; ++c) {
        DeleteView(rowDelete, c);
        // The pane below takes over the freed id: pane (1, 0) goes from first + 16 to first. This
        // has to follow DeleteView, or two children would share one id.
        for (int r = rowDelete + 1; r < m_nRows; ++r)
            if (CWnd* pane = GetDlgItem(IdFromRowCol(r, c)))
                pane->SetDlgCtrlID(IdFromRowCol(r - 1, c));
    }
    // The remaining row keeps its own bar, and with it its scroll position.
    m_bars[1][rowDelete].reset();
    for (int r = rowDelete + 1; r < m_nRows; ++r) {
        m_bars[1][r - 1] = std::move(m_bars[1][r]);
        // OnVScroll works out the row from this id, so it has to follow the bar to its new slot.
        if (m_bars[1][r - 1])
            m_bars[1][r - 1]->SetDlgCtrlID(AFX_IDW_VSCROLL_FIRST + r - 1);
        m_rowInfo[r - 1] = m_rowInfo[r];
    }
    // Lowered after the deletions, which need the old count, and before the layout, which needs
    // the new one.
    m_nRows--;
    RecalcLayout();
}

void CSplitterWnd::DeleteColumn(int colDelete) {
    if (m_nCols <= 1 || colDelete < 0 || colDelete >= m_nCols)
        return;
    int row = 0, col = 0;
    if (GetActivePane(&row, &col) && col == colDelete)
        SetActivePane(row, colDelete == 0 ? 1 : 0);
    // Works like DeleteRow across the other axis: here a pane's id drops by 1, not 16, when it
    // moves one column to the left.
    for (int r = 0; r < m_nRows; ++r) {
        DeleteView(r, colDelete);
        for (int c = colDelete + 1; c < m_nCols; ++c)
            if (CWnd* pane = GetDlgItem(IdFromRowCol(r, c)))
                pane->SetDlgCtrlID(IdFromRowCol(r, c - 1));
    }
    m_bars[0][colDelete].reset();
    for (int c = colDelete + 1; c < m_nCols; ++c) {
        m_bars[0][c - 1] = std::move(m_bars[0][c]);
        if (m_bars[0][c - 1])
            m_bars[0][c - 1]->SetDlgCtrlID(AFX_IDW_HSCROLL_FIRST + c - 1);
        m_colInfo[c - 1] = m_colInfo[c];
    }
    m_nCols--;
    RecalcLayout();
}

// ---- shared scroll bars ------------------------------------------------------------------

CScrollBar* CSplitterWnd::GetScrollBarCtrl(CWnd* pane, int bar) const {
    int row = 0, col = 0;
    if (!IsChildPane(pane, &row, &col))
        return nullptr;
    // A vertical bar belongs to the pane's row and a horizontal one to its column; a value other
    // than SB_VERT is taken as horizontal.
    return bar == SB_VERT ? SharedBar(TRUE, row) : SharedBar(FALSE, col);
}

void CSplitterWnd::OnVScroll(UINT sbCode, UINT pos, CScrollBar* bar) {
    if (!bar)
        return;
    int row = bar->GetDlgCtrlID() - AFX_IDW_VSCROLL_FIRST;
    if (row < 0 || row >= m_nRows)
        return;
    // A pane that scrolls also moves the shared bar. With the bar at 100 and a line of 20, the
    // first pane sets it to 120; unless it is put back to 100, a second pane reading the bar would
    // go on to 140. The last pane's result stays, so the bar ends at 120.
    int old = bar->GetScrollPos();
    for (int col = 0; col < m_nCols; ++col) {
        if (CWnd* pane = GetPane(row, col))
            pane->SendMessage(WM_VSCROLL, MAKEWPARAM(sbCode, pos),
                              reinterpret_cast<LPARAM>(bar->m_hWnd));
        if (col < m_nCols - 1)
            bar->SetScrollPos(old, FALSE); // each pane scrolls from where the bar was
    }
}

void CSplitterWnd::OnHScroll(UINT sbCode, UINT pos, CScrollBar* bar) {
    if (!bar)
        return;
    int col = bar->GetDlgCtrlID() - AFX_IDW_HSCROLL_FIRST;
    if (col < 0 || col >= m_nCols)
        return;
    // The same restoring as in OnVScroll, here between the rows that share this column's bar.
    int old = bar->GetScrollPos();
    for (int row = 0; row < m_nRows; ++row) {
        if (CWnd* pane = GetPane(row, col))
            pane->SendMessage(WM_HSCROLL, MAKEWPARAM(sbCode, pos),
                              reinterpret_cast<LPARAM>(bar->m_hWnd));
        if (row < m_nRows - 1)
            bar->SetScrollPos(old, FALSE);
    }
}
