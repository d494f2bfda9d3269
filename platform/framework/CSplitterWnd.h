// CSplitterWnd: the dynamic splitter of up to 2 x 2 view panes with shared scroll bars.
//
// Each pane row shares one vertical scroll bar (at the right) and each pane column one
// horizontal bar (at the bottom); a pane's scroll calls reach its shared bars through
// CView::GetScrollBarCtrl, and a bar's scroll request goes to every pane of its row or column
// (each pane starts from the position the bar had before). The user splits by dragging a
// split box (above the vertical bar, left of the horizontal one) into the panes, moves the
// bar between panes, and removes a row or column by dragging that bar to within the minimum
// pane size of an edge. New panes are views of the creation context's class on the document
// of the active pane. Pane ids are AFX_IDW_PANE_FIRST + 16 * row + column.
#pragma once

#include <memory>

#include "platform/framework/CCreateContext.h"
#include "platform/framework/CRuntimeClass.h"
#include "platform/framework/frameconst.h"
#include "platform/window/CScrollBar.h"
#include "platform/window/CWnd.h"
#include "platform/window/ISplitterScrollBars.h"

class CFrameWnd;
class QRubberBand;

class CSplitterWnd : public CWnd, public ISplitterScrollBars {
    DECLARE_DYNCREATE(CSplitterWnd)
public:
    CSplitterWnd();
    ~CSplitterWnd() override;

    // A dynamic splitter: one pane (0, 0) of context's view class at first. style carries
    // WS_HSCROLL / WS_VSCROLL (the shared bars) and SPLS_DYNAMIC_SPLIT.
    virtual BOOL
    Create(CWnd* parent, int maxRows, int maxCols, SIZE sizeMin, CCreateContext* context,
           DWORD style = WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | SPLS_DYNAMIC_SPLIT,
           UINT id = AFX_IDW_PANE_FIRST);
    virtual BOOL CreateView(int row, int col, CRuntimeClass* viewClass, SIZE sizeInit,
                            CCreateContext* context);
    virtual void DeleteView(int row, int col);

    int GetRowCount() const override { return m_nRows; }
    int GetColumnCount() const override { return m_nCols; }
    int GetMaxRowCount() const { return m_nMaxRows; }
    int GetMaxColumnCount() const { return m_nMaxCols; }
    CWnd* GetPane(int row, int col) const;
    int IdFromRowCol(int row, int col) const { return AFX_IDW_PANE_FIRST + row * 16 + col; }
    BOOL IsChildPane(CWnd* wnd, int* row, int* col) const;
    // The active view of the frame when it is one of the panes, else nullptr.
    virtual CWnd* GetActivePane(int* row = nullptr, int* col = nullptr);
    virtual void SetActivePane(int row, int col, CWnd* wnd = nullptr);
    void GetRowInfo(int row, int& cyCur, int& cyMin) const;
    void SetRowInfo(int row, int cyIdeal, int cyMin);
    void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
    void SetColumnInfo(int col, int cxIdeal, int cxMin);

    // Splitting: the new row (column) goes below (right of) the last; sizeBefore is the height
    // (width) the first keeps. FALSE when full or the pane is too small to split.
    virtual BOOL SplitRow(int cyBefore);
    virtual BOOL SplitColumn(int cxBefore);
    virtual void DeleteRow(int rowDelete);
    virtual void DeleteColumn(int colDelete);

    // Shared bars
    DWORD GetScrollStyle() const override { return m_dwScrollStyle; }
    void SetScrollStyle(DWORD style) override;
    void RecalcLayout() override;
    // The shared bar of pane for bar (SB_HORZ / SB_VERT), or nullptr.
    CScrollBar* GetScrollBarCtrl(CWnd* pane, int bar) const;
    CScrollBar* GetScrollBarCtrl(int) const override { return nullptr; }

    // Handlers
    void OnHScroll(UINT sbCode, UINT pos, CScrollBar* bar) override;
    void OnVScroll(UINT sbCode, UINT pos, CScrollBar* bar) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
    void OnCaptureChanged(CWnd* wnd) override;
    void OnDestroy() override;

    // Hit-test areas of the splitter's own surface.
    enum class HitArea { None, VSplitBox, HSplitBox, RowBar, ColumnBar, BothBars };
    HitArea HitTest(CPoint point) const;
    // Geometry for tests and painting (client coordinates of the splitter).
    CRect GetSplitBoxRect(BOOL vertical) const;
    CRect GetSplitterBarRect(BOOL rowBar) const;

    static constexpr int kSplitterSize = 6; // the bar between panes and the split box, pixels

protected:
    struct RowColInfo {
        int nMinSize = 10;
        int nIdealSize = 0;
        int nCurSize = 0;
    };
    CFrameWnd* GetOwnerFrame() const;
    int ScrollBarSize() const;
    CRect PaneArea() const; // the panes and the bars between them
    void LayoutAxis(RowColInfo* info, int count, int total);
    void LayoutOnce();
    BOOL CreateScrollBar(BOOL vertical, int index);
    CScrollBar* SharedBar(BOOL vertical, int index) const;
    int CanSplit(RowColInfo& before, int sizeBefore) const;
    void StopTracking(BOOL accept, CPoint point);
    void TrackRowSize(int y);
    void TrackColumnSize(int x);

    int m_nMaxRows = 1;
    int m_nMaxCols = 1;
    int m_nRows = 0;
    int m_nCols = 0;
    RowColInfo m_rowInfo[2];
    RowColInfo m_colInfo[2];
    DWORD m_dwScrollStyle = 0;
    DWORD m_dwSplitStyle = 0;
    CRuntimeClass* m_pDynamicViewClass = nullptr;
    HitArea m_tracking = HitArea::None;
    CPoint m_trackPoint;
    bool m_inLayout = false;
    bool m_layoutAgain = false;
    QRubberBand* m_tracker = nullptr; // the line shown while dragging; goes with the widgets
    std::unique_ptr<CScrollBar> m_bars[2][2]; // [0] horizontal per column, [1] vertical per row
};
