// CGridData: the table model every grid window draws and edits, with the view state they share.
//
// Every cell operation takes the row first and the column second; both count from 0. The class
// itself describes a read-only table of 1000 rows and 100 columns; the real models override what
// they need. Search, statistics, conversions, sort and text measurement work only through the
// virtual operations, so they serve every model unchanged.
#pragma once

#include <atomic>
#include <vector>

#include "grid/GridDispData.h"
#include "platform/base/CString.h"
#include "platform/base/wintypes.h"

class CUndoHistory;
class CFontDCHolder;
class CDC;
class CGridData_Filter;
class CGridProgress;
class CGridProgressScope;
struct RegexProgram;

// clang-format off
enum {
    GRID_CALC_SUM     = 0,
    GRID_CALC_AVERAGE = 1,
    GRID_CALC_MAX     = 2,
    GRID_CALC_MIN     = 3,
    GRID_CALC_NONE    = 4,
};
// clang-format on

// Cancel word of long measurements: 0 run on, 1 stop, 2 a confirmation is open (wait).
typedef std::atomic<int> GridCancelWord;

// Reads a cancel word: waits while its confirmation is open; true when a stop is requested.
bool GridCancelRequested(GridCancelWord* cancel);

// Inserts thousands separators into the integer part of text (or of value formatted with
// precision fraction digits when text is none).
CString FormatNumberText(int precision, double value, const WCHAR* text);
// A sum or average of doubles as the server writes a double: "NaN", "Infinity", "-Infinity";
// a decimal exponent below -4 or from 15 up in exponent form ("6e-05"), else a decimal with
// thousands separators. Rounded at the decimal place of the values' last digits (place -2:
// hundredths; INT_MAX: none known, units) and morePlaces below it (an average shows one more),
// to at most 17 significant digits.
CString FormatDoubleStatistic(double value, int place, int morePlaces);

class CGridData {
public:
    CGridData();
    virtual ~CGridData();
    CGridData(const CGridData&) = delete;
    CGridData& operator=(const CGridData&) = delete;

    virtual int GetColCount();
    virtual int GetRowCount();
    virtual const WCHAR* GetCellText(int row, int col);
    virtual const WCHAR* GetDispText(int row, int col);
    virtual const WCHAR* GetCopyText(int row, int col);
    virtual int IsNull(int row, int col);
    // Whether the cell's text is empty (NULL or the empty string). A model that knows it without
    // reading the text answers so; the default reads GetCellText.
    virtual int IsCellTextEmpty(int row, int col);
    virtual const WCHAR* GetColName(int col);
    virtual const WCHAR* GetDispColName(int col);
    virtual int GetColDataSize(int col);
    virtual int GetColDecimals(int col);
    // 0 = number, 1 = text, 2 = text whose column is fitted by its first lines.
    virtual int IsTextCell(int row, int col);
    virtual int IsColumnUnmarked(int col);
    virtual int IsEditable();
    virtual int GetMaxTextLen(int row, int col);
    virtual int InsertRows(int row, int count);
    virtual int DeleteRows(int firstRow, int lastRow);
    virtual int DeleteEmptyRows(int all);
    // Cells are given as (column, row) points.
    virtual int FillRange(POINT first, POINT second, const WCHAR* text, int len);
    virtual int SetCellText(int row, int col, const WCHAR* text, int len);
    virtual int IsCellEditable(int row, int col);
    // The widest text of the column, at most limit. A progress scope hears of every row, as
    // done + the row; the measure ends where it is told to stop.
    virtual int GetColTextWidth(int col, int limit, CFontDCHolder* holder, GridCancelWord* cancel,
                                CGridProgressScope* progress = nullptr, long long done = 0);
    virtual int GetColFirstLineWidth(int col, int limit, CFontDCHolder* holder,
                                     GridCancelWord* cancel);
    virtual void BeginUndoGroup();
    virtual void EndUndoGroup();
    // A group for a command the user may stop: it touches the undo history only at its end, and
    // DiscardUndoGroup instead of EndUndoGroup ends it taking back every change made in it, so
    // that the cells, the rows and the history are as before it began. Without an undo history
    // (the default) they are BeginUndoGroup and EndUndoGroup.
    virtual void BeginStoppableGroup();
    virtual void DiscardUndoGroup();
    virtual CUndoHistory* GetUndoHistory();
    virtual int IsRowInserted(int row);
    virtual int IsRowUpdated(int row);
    virtual int IsRowDeleted(int row);
    virtual int IsCellModified(int row, int col);
    // 1 for a cell of an inserted row that was never given a value (typed, pasted, filled):
    // it holds no value of its own yet, and is drawn as such, not as NULL. 0 by default.
    virtual int IsCellUnfilled(int row, int col);
    virtual int IsRowEmpty(int row);
    virtual int CanUndo();
    virtual int CanRedo();
    virtual int Undo();
    virtual int Redo();
    // A paste over many rows reports to the progress object, and one the user stops takes
    // back the fields it set (nothing pasted, no message, no step).
    virtual int PasteText(const WCHAR* text, CGridProgress* progress = nullptr);
    virtual int CanInsertRows();
    virtual int CanDeleteRow(int row);
    virtual const WCHAR* GetOrgText(int row, int col);
    // Whether the fetched text is empty; the default reads GetOrgText.
    virtual int IsOrgTextEmpty(int row, int col);
    virtual int GetRowHeaderWidth();
    virtual const WCHAR* GetRowHeaderText(int row);
    virtual COLORREF GetCellTextColor(int row, int col);
    virtual COLORREF GetRowHeaderTextColor(int row);
    virtual int HasCellColor();
    virtual COLORREF GetCellBkColor(int row, int col);
    // Options and pattern text are not used here; the pattern arrives compiled.
    virtual int FindColumn(int startCol, int* foundCol, int dir, DWORD options,
                           const WCHAR* pattern, int includeStart, RegexProgram* prog);
    virtual int HasCursor();
    virtual void SetColWidth(int col, int width);
    virtual int GetColWidth(int col);
    virtual int AttachWnd(HWND hwnd);
    virtual int DetachWnd(HWND hwnd);
    virtual CString GetErrorMessage();
    virtual void SortData(const int* keyCols, const int* dirs, int keyCount);
    virtual CString GetColTypeName(int col);
    // 0 when the filter is on; 1 when it failed (*errorText says why); 2 when the user stopped
    // it through progress (nothing changed). The rows are tested under progress when given.
    virtual int SetFilter(int col, const WCHAR* pattern, int matchCase, int matchWidth, int regex,
                          int* matchedRows, CString* errorText, int requireMatch,
                          CGridProgress* progress = nullptr);
    virtual void ClearFilter();
    virtual int HasRowStates();
    virtual void ClearRowMark(int row);
    virtual void SetRowMark(int row);
    virtual int IsRowMarked(int row);
    virtual void SwapRows(int rowA, int rowB);
    virtual void FreeFilter();
    // The model whose rows a sort moves: a filtered view sorts every row of the model it
    // filters. Its order may be computed away from the user-interface thread
    // (ComputeSortOrder, which only reads), then put in place with SortInOrder.
    virtual CGridData* GetSortModel();
    // Moves the rows of GetSortModel into an order ComputeSortOrder gave over all of them, as
    // SortData with the same keys would.
    virtual void SortInOrder(const std::vector<int>& order);
    // While a range is filled with one text (FillRangeCells, inside its undo group): the text,
    // so that a model keeping undo records may record the many cells set to it compactly;
    // nullptr when the fill ends. Does nothing by default.
    virtual void SetFillText(const WCHAR* text, int len);

    // Cursor and selection.
    void MoveCursorTo(int row, int col);
    int IsCellSelected(int row, int col) const;
    int HasRangeSelection() const;
    void EnsureColWidths();
    void SetColVisible(int col, int visible);

    // Cell search from a start cell; the found cell is written as (column, row). 1 found / 0.
    // A pattern too complex for a cell's text stops the search: the user is told, the result
    // is 0 and SearchWasTooComplex reads 1 until the next search. Under progress each row
    // searched is a step; once the user stops, the result is 0 and SearchWasStopped reads 1.
    int SearchCells(int col, int row, POINT* found, int dir, int wrap, int* wrapped,
                    int includeStart, int selectionOnly, RegexProgram* prog,
                    CGridProgress* progress = nullptr);
    int SearchRange(int firstRow, int rowCount, int firstCol, int colCount, POINT* found, int step,
                    RegexProgram* prog, int selectionOnly);
    // 1 when the latest SearchCells, SearchRange or FindColumn of this model stopped because
    // the pattern was too complex for a text (the user has been told), else 0. Lets a caller
    // tell "stopped" from "not found".
    int SearchWasTooComplex() const { return m_searchTooComplex; }
    // 1 when the latest SearchCells was stopped by the user through its progress, else 0.
    int SearchWasStopped() const { return m_searchStopped; }

    // Statistics of a rectangle for the status bar; the corners may come in any order. Under
    // progress each cell read is a step; stopped by the user, the text is empty and *stopped
    // (when given) true.
    CString CalcSelectionStatistics(int calcType, int col1, int row1, int col2, int row2,
                                    CGridProgress* progress = nullptr, bool* stopped = nullptr);
    double CalcStatistic(int calcType, int firstCol, int firstRow, int lastCol, int lastRow,
                         POINT* cell, int* fractionDigits);
    // CalcStatistic that gives the decimal place of the counted values' last digits (the
    // lowest; INT_MAX when no value has digits) and, with exact, also adds the counted cells
    // exactly into *exact in the same pass; *allPlain becomes false at the first cell that is
    // not a plain decimal (then *exact is incomplete). Each cell is a step of the progress
    // when given; once the user stops it, the result is DBL_MAX (no value). *countedCells, when
    // given, is the number of cells counted (0 for no value: a value may itself be DBL_MAX).
    double CalcStatisticExact(int calcType, int firstCol, int firstRow, int lastCol, int lastRow,
                              POINT* cell, int* lastPlace, class CDecimalSum* exact, bool* allPlain,
                              CGridProgressScope* progress = nullptr,
                              long long* countedCells = nullptr);
    bool TextExtreme(bool largest, int c1, int r1, int c2, int r2, CString& winner,
                     CGridProgressScope* progress = nullptr);

    // Per-cell conversions over the selection (or the cursor cell); the number changed.
    class CGridUpdateProcess {
    public:
        virtual ~CGridUpdateProcess() = default;
        virtual CString Process(const WCHAR* oldText) = 0;
    };
    // Under progress when given (the cells visited are its steps): stopped, every cell it
    // changed gets its text back, no undo step is recorded, and the answer is 0.
    int RunUpdateProcess(CGridUpdateProcess* process, CGridProgress* progress = nullptr);
    // The cells a conversion visits (inclusive, model rows and columns): false when the model
    // cannot be edited or the cursor lies outside it.
    bool GetUpdateRange(int& r1, int& r2, int& c1, int& c2);
    int ToUpper(CGridProgress* progress = nullptr);
    int ToLower(CGridProgress* progress = nullptr);
    int ToHankaku(int ascii, int kana, CGridProgress* progress = nullptr);
    int ToZenkaku(int ascii, int kana, CGridProgress* progress = nullptr);
    // Numbers the editable cells start, start + step, ...; -1, with nothing written, when the
    // last number would lie beyond the signed 64-bit range.
    int InputSequence(__int64 start, __int64 step, CGridProgress* progress = nullptr);

    // Sorts all rows by the keys (direction 1 ascending, -1 descending), moving rows only
    // through SwapRows.
    void SortRows(const int* keyCols, const int* dirs, int keyCount, int rowCount);
    // Puts row order[i] at place i with SwapRows (at most one swap per row).
    void MoveRowsBySwaps(const std::vector<int>& order);
    // The order a sort by the keys gives: order[i] is the row that goes to place i. Rows equal
    // on every key keep their order. Reads the model only. With a cancel word the sort looks at
    // it between steps of a few milliseconds each: false (order unusable) when stopped.
    bool ComputeSortOrder(const int* keyCols, const int* dirs, int keyCount, int rowCount,
                          std::vector<int>& order, GridCancelWord* cancel = nullptr);

    int MeasureText(const WCHAR* text, int limit, CDC* dc, CFontDCHolder* holder, const WCHAR* end);

    // What the latest paste into this model could not do, as one message for the user: the
    // refused fields (how many, the first one and why) and the rows and fields that lay beyond
    // the pasted range; empty when everything was pasted.
    const CString& GetPasteMessage() const { return m_pasteMessage; }
    // What the latest conversion or number sequence could not do: the cells that refused
    // their new text (how many, the first one and why); empty when every cell took it.
    const CString& GetUpdateMessage() const { return m_updateMessage; }
    // The row number and column name by which those messages name a cell: the ones the user
    // sees (a transposed view names the record and the column it shows).
    virtual void GetCellPlace(int row, int col, int& shownRow, CString& colName);

    GridDispData* GetDispData() { return m_dispData; }
    int IsFiltering() const { return m_filtering; }
    CGridData_Filter* GetFilterView() { return m_filterView; }

    // View state shared by the windows that show this model.
    COLORREF m_textColor = 0;
    int m_cursorCol = 0;
    int m_cursorRow = 0; // -1: no cursor
    int m_dragging = 0;
    int m_dragMode = 0; // 0 cells, 1 whole rows, 2 whole columns
    int m_dragCol = 0;
    int m_dragRow = 0;
    // Selection corners in reading order; m_selRow1 -1 means none. A one-cell selection is none.
    int m_selCol1 = 0;
    int m_selRow1 = 0;
    int m_selCol2 = 0;
    int m_selRow2 = 0;
    HWND m_wnds[4] = {};

protected:
    // Tab-separated paste and fill over this model's own cells, cursor and selection; every
    // cell goes through the virtual SetCellText. widen lets the first line's field count widen
    // a selection.
    int PasteTsv(const WCHAR* text, bool widen, CGridProgress* progress);
    int PasteFields(const WCHAR* text, int r1, int r2, int c1, int c2, bool repeat,
                    CGridProgress* progress);
    // What a paste or a conversion could not do: the fields the model refused (the first
    // one with its reason) and those that found no cell.
    struct PasteLosses {
        int refused = 0;
        int firstRow = -1, firstCol = -1;
        CString firstReason;
        int fieldsBeyond = 0;
        int linesBeyond = 0;
    };
    void PasteOneField(int row, int col, const WCHAR* field, PasteLosses& loss);
    // Counts a field that found its cell but was not set, keeping the first one's reason.
    void LoseField(int row, int col, const CString& reason, PasteLosses& loss);
    void ReportPasteLosses(const PasteLosses& loss);
    CString DescribeRefusals(const PasteLosses& loss, const WCHAR* what, const WCHAR* item);
    int FillRangeCells(POINT first, POINT second, const WCHAR* text, int len);
    // The filtered view, made when missing; made reports whether it was made now.
    CGridData_Filter* EnsureFilterView(bool* made);
    void DeleteFilterView();
    void MoveCursorAfterFilter(int col);
    // The row number, seven wide, marked "*" updated, "+" inserted or "-" deleted: the header
    // of the models that keep edits.
    const WCHAR* MarkedRowHeaderText(int row);

    WCHAR m_rowHeaderText[100] = {};
    WORD* m_colWidths = nullptr;
    int m_colWidthCount = 0;
    GridDispData m_ownDispData;
    GridDispData* m_dispData;
    // The model whose column widths these are (a filtered view shares those of its model).
    CGridData* m_widthOwner;
    int m_filtering = 0;
    CGridData_Filter* m_filterView = nullptr;
    int m_searchTooComplex = 0;
    int m_searchStopped = 0;
    CString m_pasteMessage;
    CString m_updateMessage;

    friend int RestoreGridDataFilterCond(CGridData* model, const struct GridFilterCond* cond,
                                         int condBytes, CString* errorText);
};

// The model a grid window shows until it is given one.
extern CGridData g_defaultGridData;
