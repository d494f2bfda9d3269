// CGridCtrl: the grid window: draws a CGridData with headers, keeps its cursor and selection,
// answers the mouse and the keyboard.
//
// The cursor, the selection, the drag state, the column widths and the colours live in the
// model, so every grid window of one model (the panes of a split view) shows the same ones;
// in parent-scroll-bar mode the windows of one model repaint each other with the GCM_
// messages. Positions are (column, row) pairs; hpos and vpos are the first visible column and
// row. Model cell calls take the row first.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "editctrl/CScrollWnd.h"
#include "editctrl/CSearchPattern.h"
#include "editctrl/KeptLineBreaks.h"
#include "grid/CGridData.h"
#include "platform/framework/CRuntimeClass.h"
#include "platform/window/CDC.h"
#include "platform/window/CGdiObject.h"

class CEditCtrl;
class CEditData;
class CFontDCHolder;

// clang-format off
// Style word
#define GCS_COLHEADER         0x1u
#define GCS_ROWHEADER         0x2u
#define GCS_ROWHEADERSELECT   0x8u
#define GCS_INVERTSELTEXT     0x20u
#define GCS_NULLCOLOR         0x40u
#define GCS_SHOWSPACE         0x100u
#define GCS_SHOW2BYTESPACE    0x200u
#define GCS_NOCOLNAMEFIT      0x400u
#define GCS_SEARCHINSELECTION 0x800u
#define GCS_SHOWLINEFEED      0x1000u
#define GCS_SHOWTAB           0x2000u
#define GCS_COPYESCAPEQUOTE   0x4000u
#define GCS_IMECARETCOLOR     0x8000u
#define GCS_ENDKEYEXCEL       0x10000u
#define GCS_CURSORHEADERS     0x20000u
#define GCS_SWAPROWCOL        0x100000u

// Notifications to the parent
#define GCN_CURSORMOVED  0x8301u
#define GCN_SELCHANGED   0x8302u
#define GCN_DATACHANGED  0x8303u
#define GCN_KILLFOCUS    0x8305u
#define GCN_SETFOCUS     0x8306u
#define GCN_DBLCLK       0x8340u

// Messages between the grid windows of one model, and from the in-place editor
#define GCM_RECALCLAYOUT     0x8310u
#define GCM_REDRAWALL        0x8311u
#define GCM_REDRAWCELL       0x8312u
#define GCM_REDRAWROW        0x8313u
#define GCM_REDRAWROWHEADER  0x8314u
#define GCM_REDRAWRANGE      0x8315u
#define GCM_REDRAWFOCUS      0x8316u
#define GCM_REDRAWCOLHEADER  0x8317u
#define GCM_PANEDEACTIVATE   0x8350u
#define GCM_EDITKEYDOWN      0x8390u
#define GCM_EDITORSHOWN      0x8391u   // nonzero when that window's cell editor is open

// Timers
#define GCT_COLRESIZE   100
#define GCT_DRAGSELECT  101

// Copy formats
#define GRID_COPY_CSV           1
#define GRID_COPY_TAB           2
#define GRID_COPY_CSV_COLNAME   3
#define GRID_COPY_TAB_COLNAME   4
#define GRID_COPY_FIXED         5
#define GRID_COPY_FIXED_COLNAME 6

// Drag modes of the model
#define GRID_DRAG_CELLS 0
#define GRID_DRAG_ROWS  1
#define GRID_DRAG_COLS  2
// clang-format on

#define GRIDCTRL_CLASSNAME u"VANTEK_GridCtrl"

// The widest column the model's width word can hold.
constexpr int kGridMaxColWidth = 0x7FFF;

// colour with its two weaker components (or all three when equal) scaled by factor.
COLORREF DarkenColor(COLORREF colour, double factor);

class CGridProgress;

class CGridCtrl : public CScrollWnd {
    DECLARE_DYNAMIC(CGridCtrl)
public:
    CGridCtrl();
    ~CGridCtrl() override;

    BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                UINT id, void* context = nullptr) override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

    // ---- Scrolling answers (rows and columns)
    int GetVisibleCols() override;
    int GetVisibleRows() override;
    int GetLeftMargin() override { return m_rowHeaderWidth; }
    int GetTopMargin() override { return m_colHeaderHeight; }
    int GetContentWidth() override;
    int GetContentHeight() override;
    int GetScrollDeltaX(int oldPos, int newPos) override;
    int GetScrollDeltaY(int oldPos, int newPos) override;
    int GetVScrollMax() override;
    int GetVScrollPage() override;
    int GetHScrollMin() override;
    int GetHScrollMax() override;
    int GetHScrollPage() override;
    void OnScrolled(int dx, int dy, BOOL tracking) override;
    void OnHScroll(UINT sbCode, UINT pos, CScrollBar* bar) override;
    void OnVScroll(UINT sbCode, UINT pos, CScrollBar* bar) override;

    // ---- Model, options and layout
    virtual int SetGridData(CGridData* model);
    virtual CGridData* GetGridData() { return m_model; }
    // Takes a copy of the font; TRUE when the new font was attached.
    virtual BOOL SetFont(CFont* font);
    // Called when the in-place editor is about to open.
    virtual void OnBeforeEdit() {}
    virtual void DrawCellText(CDC* dc, CDC* paintDC, const RECT& rect, int row, int col);

    void ResetCursor();
    int SetGridStyle(DWORD style, BOOL relayout);
    DWORD GetGridStyle() const { return m_style; }
    // Replace all, copy and emptying a range report to it and stop when it says so (none: they
    // run to their end). The grid does not own it.
    void SetProgress(CGridProgress* progress) { m_progress = progress; }
    void SetCellMargins(int top, int bottom, int left, int right);
    void SetGridColor(int index, COLORREF colour);
    void SetNullText(const WCHAR* text);
    void RecalcMetrics();
    void RecalcHeaderMetrics();
    int RecalcLayout();
    void RecalcLayoutAll();
    CFont* GetGridFont() { return &m_font; }
    CSearchPattern& GetSearchPattern() { return m_searchPattern; }

    int GetRowHeight() const { return m_rowHeight; }
    int GetRowHeaderWidth() const { return m_rowHeaderWidth; }
    int GetColHeaderHeight() const { return m_colHeaderHeight; }
    int GetLineHeight() const { return m_lineHeight; }
    int GetDigitWidth() const { return m_digitWidth; }
    BOOL IsActivePane() const { return m_activePane; }

    // ---- Coordinates
    void GetColumnSpan(int col, int* left, int* right);
    void GetCellRect(int col, int row, LPRECT rect);
    // The columns drawn from hpos: the completely visible ones and one more.
    int GetPaintedCols();
    int GetPaintedRows();

    // ---- Invalidation (Redraw first tells the other windows of the model)
    void InvalidateCell(int col, int row);
    void RedrawCell(int col, int row);
    void InvalidateRow(int row);
    void RedrawRow(int row);
    void InvalidateRowHeader(int row);
    void RedrawRowHeader(int row);
    void InvalidateColHeader(int col);
    void RedrawColHeader(int col);
    void InvalidateRange(POINT a, POINT b);
    void RedrawRange(POINT a, POINT b);
    void RedrawAll(BOOL invalidate);
    void InvalidateCorner();
    void RedrawFocusCorners();

    // ---- Hit tests (client coordinates)
    int HitTestColBorder(int x, int y);
    void HitTestCell(POINT* cell, BOOL outside, int x, int y);
    BOOL HitTestCorner(int x, int y);
    int HitTestRowHeader(int x, int y);
    int HitTestColHeader(int x, int y);

    // ---- Cursor
    void MoveCursor(POINT cell, BOOL extend, BOOL keep);
    void MoveBy(int dx, int dy);
    void MoveToRowStart();
    void MoveToRowEnd();
    void MoveToColTop();
    void MoveToColBottom();
    int SetCursorCell(int col, int row);
    BOOL IsCursorValid();
    void EnsureVisible(POINT cell);
    void UpdateEditorPos();
    void UpdateImePosition();

    // ---- Selection
    BOOL HasSelection();
    void ClearSelection(BOOL notify);
    void ExtendSelection(int col, int row);
    void SelectRow(int row);
    void SelectColumn(int col);
    void SelectAll();
    BOOL IsColumnSelected(int col);
    BOOL IsRowSelected(int row);
    void BeginDragSelect(int mode);
    void DragSelectTo(int x, int y);

    // ---- In-place editing. The editor is made once for an editable model and then only
    // shown and hidden; it always edits the model's cursor cell.
    int CreateEditor();
    // Opens the editor on the cursor cell; FALSE when it is open already or the cell cannot
    // be edited.
    BOOL StartEditing(BOOL caretAtStart, BOOL focusEditor);
    // Closes the editor and commits a changed text: 0 when it was not open, the cell cannot
    // be edited or the model refused the text; 1 otherwise. A refused text stays in the open
    // editor and the user is told why.
    BOOL EndEditing();
    // Ends an open edit before an operation on the table: false when the editor stays open
    // (its text was refused), and the operation must then not run.
    // The cursor is shared with the other panes of the model: while one of them keeps a
    // refused text open on the cursor cell, this pane's operations wait too.
    bool EditingEnded() {
        EndEditing();
        return !IsEditorShown() && !OtherPaneEditing();
    }
    // Another pane of this model has its cell editor open.
    bool OtherPaneEditing();
    // Closes the editor without storing its text, for a text whose cell has gone (the rows it
    // was typed on were replaced). Callers ask the user before they let such a text go.
    void DiscardEditing();
    BOOL IsEditorShown() const;
    BOOL IsEditorVisible() const { return IsEditorShown(); }
    // A line feed at the editor's caret while a cell is edited: the edit's result, else 0.
    int InsertNewline();
    // The whole editor text, each line break as the cell had it (see LoadEditorText).
    CString GetEditorText();
    // Drops an unfinished composition of the editor's input method.
    void ResetIme();
    CEditCtrl* GetEditor() { return m_editCtrl; }

    // ---- Table operations. Searches answer 0 found / 1 not found.
    int SearchText(const WCHAR* text, int dir, BOOL matchCase, BOOL matchWidth, BOOL regex,
                   BOOL wrap, int* wrapped, BOOL includeCursor);
    int SearchNext(const WCHAR* text, BOOL matchCase, BOOL matchWidth, BOOL regex, int* wrapped);
    int SearchPrev(const WCHAR* text, BOOL matchCase, BOOL matchWidth, BOOL regex, int* wrapped);
    void SetSearchHighlight(const WCHAR* text, BOOL matchCase, BOOL matchWidth, BOOL regex);
    void ClearSearchHighlight();
    int SearchColumnName(const WCHAR* text, int dir, BOOL matchCase, BOOL regex, BOOL wrap,
                         int* wrapped);
    // Replace once answers 1 when nothing was replaced because no hit was found, else 0;
    // replace all answers as ReplaceAllCells.
    int ReplaceText(const WCHAR* text, const WCHAR* replacement, int dir, BOOL matchCase,
                    BOOL matchWidth, BOOL regex, BOOL all, BOOL inSelection, int* count,
                    int* wrapped);
    // 0 done / 1 failed; count gets the number of cells changed.
    int ReplaceAllCells(const WCHAR* text, const WCHAR* replacement, BOOL matchCase,
                        BOOL matchWidth, BOOL regex, BOOL inSelection, int* count);
    // Fits every column to its texts (and names); over a large table under the progress
    // object, and a fit the user stops leaves every width as it was.
    int FitColumnWidths(BOOL useNames, BOOL noLimit, BOOL relayout);
    int FitColumn(int col, BOOL useNames, BOOL noLimit);
    void EqualizeColumnWidths();
    int InsertRows(int count);
    int DeleteRows();
    int DeleteEmptyRows(int all);
    void ClearCells();
    void EmptyRange(POINT first, POINT second);
    int SetCellText(int row, int col, const WCHAR* text, int len);
    void UndoEdit();
    void RedoEdit();
    void CutCells();
    void PasteText();
    int PasteToCells(const WCHAR* text);
    BOOL CanUndo();
    BOOL CanRedo();
    BOOL CanCut();
    BOOL CanCopy();
    BOOL CanPaste();
    int ToUpper();
    int ToLower();
    int ToHankaku(int ascii, int kana);
    int ToZenkaku(int ascii, int kana);
    // The model's answer: -1 (nothing written) when the last number would pass 64 bits.
    int InputSequence(__int64 start, __int64 step);
    const WCHAR* GetHeaderText(int col);

    // ---- Copy formats. Rows and columns are inclusive; the size is in bytes and is never
    // less than the write pass writes (its 0 terminator included).
    BOOL CopyGridText(int format, int flags);
    // A size above EDIT_CLIPBOARD_MAX_BYTES only says the text is too large (counting stops).
    size_t CalcCopySize(int format, int firstRow, int lastRow, int firstCol, int lastCol,
                        int flags);
    void WriteCopyText(WCHAR* buffer, int format, int firstRow, int lastRow, int firstCol,
                       int lastCol, int flags);
    BOOL CopyToClipboard(int format, int firstRow, int lastRow, int firstCol, int lastCol,
                         int flags);

    // ---- Painting
    void DrawAll(CDC* dc, CDC* paintDC);
    BOOL IsCellDrawnSelected(int row, int col);
    COLORREF GetCellBackground(int row, int col);

protected:
    // Handlers
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    UINT OnGetDlgCode() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnTimer(UINT_PTR id) override;
    void OnKeyDown(UINT ch, UINT repCnt, UINT flags) override;
    void OnSysKeyDown(UINT ch, UINT repCnt, UINT flags) override;
    void OnChar(UINT ch, UINT repCnt, UINT flags) override;
    void OnSetFocus(CWnd* oldWnd) override;
    void OnKillFocus(CWnd* newWnd) override;

    // The width that fits a shown column; -1 when the progress scope was told to stop.
    int FittedColumnWidth(int col, BOOL useNames, BOOL noLimit, CGridProgressScope* progress,
                          long long done);

    // Painting pieces
    void DrawColHeader(CDC* dc, CDC* paintDC, int cols);
    void DrawColHeaderCell(CDC* dc, CDC* paintDC, int col, const RECT& rect);
    void DrawRowHeader(CDC* dc, CDC* paintDC, int rows);
    void DrawCells(CDC* dc, CDC* paintDC, int cols, int rows);
    void DrawCell(CDC* dc, CDC* paintDC, int row, int col, const RECT& rect);
    void DrawGridLines(CDC* dc, CDC* paintDC, int cols, int rows);
    void DrawHiddenMark(CDC* dc, int x, int top, int bottom);
    int DrawTextRun(CDC* dc, CDC* paintDC, const RECT& rect, const WCHAR* text, int len, int shift);
    int DrawRunPlain(CDC* dc, CDC* paintDC, const RECT& rect, const WCHAR* text, int len, int shift,
                     UINT options);
    void DrawMarks(CDC* dc, const RECT& rect, const WCHAR* text);
    void DrawLineFeedMark(CDC* dc, int x, int top);
    // Draws a header's text from x on one line, each of its line breaks as the line-feed mark.
    void DrawHeaderName(CDC* dc, int x, int top, const RECT& clip, const WCHAR* text, UINT options);
    void DrawCursorFrame(CDC* dc, CDC* paintDC, int cols, int rows);
    BOOL AnyPaneHasFocus();

    // Cursor and selection pieces
    int NearestVisibleColumn(int col);
    void RepaintCursorMove(int oldCol, int oldRow, int col, int row);
    void RepaintSelectionChange(const CRect* old, const CRect& now);

    // Mouse and keyboard pieces
    void MoveResizeGuide(BOOL first, int x);
    void EndColumnResize(int x);
    void ScrollByKey(UINT codes);
    int AfterConversion(int changed);
    void AfterModelEdit();
    void PostToParent(UINT code);
    BOOL MoveKey(UINT key, BOOL ctrl, BOOL shift);
    void OnResizeTimer();
    void OnDragTimer();

    // In-place editing pieces
    UINT EditorStyleFromGrid() const;
    void LoadEditorText(int row, int col);
    void SetEditorColours(int row, int col);
    void ResetEditor();
    // Empties and hides the editor, the focus going back to the grid when the editor had it.
    void CloseEditor();
    void RefuseEditorText();
    // The editor still holds the text the model last refused, and the user was told why.
    bool RefusedTextUnchanged();
    int ModelRowOf(int row, int col) const;
    BOOL CanEditCursorCell();
    void OnEditKeyDown(UINT key, LPARAM keyData);
    void OnEditorKillFocus(HWND newFocus);
    void ReplayClick();
    int ReplaceInCell(int row, int col, const WCHAR* replacement, BOOL regex, RegexProgram* prog);
    // Replace all over the open editor's text (or its selection): 1 the text changed, 0 it
    // did not, -1 the result would not fit the cell and was taken back. invalid: a bad pattern.
    int ReplaceInEditor(const WCHAR* text, const WCHAR* replacement, BOOL matchCase,
                        BOOL matchWidth, BOOL regex, BOOL selectionOnly, BOOL* invalid);
    // Whether a text of this many units fits the cursor cell's length limit.
    BOOL FitsCursorCell(int length);

    // Helpers
    void SendToOthers(UINT msg, WPARAM wp = 0, LPARAM lp = 0);
    void Notify(UINT code, WPARAM wp, LPARAM lp);
    BOOL IsHidden(int col);
    BOOL ShiftDown() const;
    void ClientSize(int* width, int* height);

    DWORD m_style = 0;
    int m_rowHeight = 1;
    int m_rowHeaderWidth = 0;
    int m_colHeaderHeight = 0;
    CFont m_font;
    CRect m_resizeGuide{0, 0, 0, 0};
    CGridData* m_model;
    CGridProgress* m_progress = nullptr;
    CEditData* m_editData = nullptr;
    CEditCtrl* m_editCtrl = nullptr;
    BOOL m_refocusEditor = FALSE;
    BOOL m_endingEdit = FALSE; // EndEditing is running (the focus moves while it hides)
    // The editor text the model last refused, told to the user; until the editor is reset.
    CString m_refusedText;
    BOOL m_refusedTextShown = FALSE;
    // The line breaks of the text in the editor, in order, when they are not all alike (1 CR
    // LF, 2 LF, 3 CR); empty when the editor's newline type writes each of them as it was.
    KeptLineBreaks m_editBreaks;
    BOOL m_activePane = FALSE;
    BOOL m_curRowColor = FALSE;
    int m_lineHeight = 18;
    int m_digitWidth = 0;
    int m_visibleRows = 0;
    int m_resizeState = 0; // 0 none, 1 a border is pressed, 2 the border is dragged
    int m_resizeCol = 0;
    int m_pressX = 0;
    int m_pressY = 0;
    int m_minColWidth = 5;
    CSearchPattern m_searchPattern;
    BOOL m_endPending = FALSE;
    int m_marginTop = 1;
    int m_marginBottom = 1;
    int m_marginLeft = 2;
    int m_marginRight = 2;
    CString m_nullText;
    int m_nullTextLen = 0;
};
