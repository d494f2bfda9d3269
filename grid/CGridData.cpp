// CGridData: defaults of the model interface, cursor, selection, column widths, attached windows.
#include "grid/CGridData.h"

#include <new>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "grid/CGridData_Filter.h"
#include "platform/base/wformat.h"

// Supplies the behaviour a grid model has until a derived class overrides it: a fixed read-only
// table whose edit, undo, row-state and marking operations do nothing. Defaults are chained
// through virtual calls, so overriding one read, such as the cell text, also changes the display
// text, copy text and emptiness test built on it. The rest keeps view state: a cursor and
// selection where row -1 means none, attached window slots, and column widths packed with a
// visibility bit. EnsureColWidths must run before widths can be set, because setters ignore
// columns beyond the allocated array.
CGridData g_defaultGridData;

namespace {
// clang-format off
const COLORREF kDefaultColors[GRID_COLOR_CNT] = {
    0xFFFFFF, 0xFFE6E6, 0xFAC8C8, 0xDCC8C8, 0x969696, 0xFFDCDC, 0xDCDCFF, 0xF0F0F0,
    0x000000, 0xF0F0F0, 0x969600, 0x646464, 0x000000, 0x787878, 0x32FFFF, 0x000000,
    static_cast<COLORREF>(-1),
};
// clang-format on
const WORD kColVisible = 0x8000;
const WORD kDefaultColWidth = 0x8064; // visible, 100 pixels
} // namespace

// An index outside the table gives 0, which is black.
COLORREF GridDispData::DefaultColor(int index) {
    return (index >= 0 && index < GRID_COLOR_CNT) ? kDefaultColors[index] : 0;
}

// Each object gets its own copy of the colours, so changing one leaves the defaults intact. The
// table is constant-initialized, so it is ready even when the global model above is constructed.
GridDispData::GridDispData() : tabAsSpace(1) {
    std::memcpy(color, kDefaultColors, sizeof(color));
    widthCache.SetTabSize(4);
}

// Both pointers start out referring to this very object; a memberwise copy would keep pointing
// into its source, which is why the header deletes copying.
CGridData::CGridData() : m_dispData(&m_ownDispData), m_widthOwner(this) {}

CGridData::~CGridData() {
    std::free(m_colWidths);
    m_colWidths = nullptr;
    m_colWidthCount = 0;
    DeleteFilterView();
}

int CGridData::GetColCount() {
    return 100;
}
int CGridData::GetRowCount() {
    return 1000;
}
const WCHAR* CGridData::GetCellText(int, int) {
    return u"data";
}
const WCHAR* CGridData::GetDispText(int row, int col) {
    return GetCellText(row, col);
}
const WCHAR* CGridData::GetCopyText(int row, int col) {
    return GetCellText(row, col);
}
int CGridData::IsNull(int, int) {
    return 0;
}
const WCHAR* CGridData::GetColName(int) {
    return u"test";
}
const WCHAR* CGridData::GetDispColName(int col) {
    return GetColName(col);
}
void CGridData::GetCellPlace(int row, int col, int& shownRow, CString& colName) {
    shownRow = row + 1;
    colName = GetColName(col);
}
int CGridData::GetColDataSize(int) {
    return -1;
}
int CGridData::GetColDecimals(int) {
    return 0;
}
// Nonzero means text, so sums and averages over this default table find no numeric column and give
// an empty string.
int CGridData::IsTextCell(int, int) {
    return 1;
}
int CGridData::IsColumnUnmarked(int) {
    return 1;
}
// With 0 here GetUpdateRange fails, so conversions and number sequences stop before visiting a
// cell.
int CGridData::IsEditable() {
    return 0;
}
int CGridData::GetMaxTextLen(int, int) {
    return 1024;
}
int CGridData::InsertRows(int, int) {
    return 0;
}
int CGridData::DeleteRows(int, int) {
    return 0;
}
int CGridData::DeleteEmptyRows(int) {
    return 0;
}
void CGridData::SetFillText(const WCHAR*, int) {}

int CGridData::FillRange(POINT, POINT, const WCHAR*, int) {
    return 0;
}
// RunUpdateProcess takes 0 as success and counts the cell as changed; an override must return
// nonzero to refuse a text.
int CGridData::SetCellText(int, int, const WCHAR*, int) {
    return 0;
}
int CGridData::IsCellEditable(int, int) {
    return 0;
}
void CGridData::BeginUndoGroup() {}
void CGridData::EndUndoGroup() {}
// Whoever overrides this must override DiscardUndoGroup too: the default pair only opens and
// closes a plain group and takes nothing back.
void CGridData::BeginStoppableGroup() {
    BeginUndoGroup();
}
void CGridData::DiscardUndoGroup() {
    EndUndoGroup();
}
CUndoHistory* CGridData::GetUndoHistory() {
    return nullptr;
}
int CGridData::IsRowInserted(int) {
    return 0;
}
int CGridData::IsRowUpdated(int) {
    return 0;
}
int CGridData::IsRowDeleted(int) {
    return 0;
}
int CGridData::IsCellModified(int, int) {
    return 0;
}
int CGridData::IsCellUnfilled(int, int) {
    return 0;
}
int CGridData::IsRowEmpty(int) {
    return 0;
}
int CGridData::CanUndo() {
    return 0;
}
int CGridData::CanRedo() {
    return 0;
}
int CGridData::Undo() {
    return 0;
}
int CGridData::Redo() {
    return 0;
}
int CGridData::PasteText(const WCHAR*, CGridProgress*) {
    return 0;
}
int CGridData::CanInsertRows() {
    return 0;
}
int CGridData::CanDeleteRow(int) {
    return 0;
}
const WCHAR* CGridData::GetOrgText(int, int) {
    return u"";
}
int CGridData::IsOrgTextEmpty(int row, int col) {
    const WCHAR* text = GetOrgText(row, col);
    return !text || !*text;
}
int CGridData::IsCellTextEmpty(int row, int col) {
    const WCHAR* text = GetCellText(row, col);
    return !text || !*text;
}
int CGridData::GetRowHeaderWidth() {
    return 6;
}

// The text lives in a member buffer shared with MarkedRowHeaderText, so the pointer holds only
// until the next header is formatted.
const WCHAR* CGridData::GetRowHeaderText(int row) {
    swprintf_s(m_rowHeaderText, u"%6d", row + 1);
    return m_rowHeaderText;
}

const WCHAR* CGridData::MarkedRowHeaderText(int row) {
    const WCHAR* format = u"%7d";
    // The first state that applies wins, so a row both updated and inserted shows "*". Inserted
    // row 11 reads "+    12"; the unmarked format is seven wide to keep the digits aligned.
    if (IsRowUpdated(row))
        format = u"*%6d";
    else if (IsRowInserted(row))
        format = u"+%6d";
    else if (IsRowDeleted(row))
        format = u"-%6d";
    swprintf_s(m_rowHeaderText, format, row + 1);
    return m_rowHeaderText;
}

COLORREF CGridData::GetCellTextColor(int, int) {
    return m_textColor;
}
COLORREF CGridData::GetRowHeaderTextColor(int) {
    return m_textColor;
}
int CGridData::HasCellColor() {
    return 0;
}
COLORREF CGridData::GetCellBkColor(int, int) {
    return 0xFFFFFF;
}
int CGridData::HasCursor() {
    return m_cursorRow != -1;
}
// RunUpdateProcess asks for this right after a refused SetCellText, so an override should describe
// that latest refusal.
CString CGridData::GetErrorMessage() {
    return CString();
}
CString CGridData::GetColTypeName(int) {
    return CString();
}
int CGridData::HasRowStates() {
    return 0;
}
void CGridData::ClearRowMark(int) {}
void CGridData::SetRowMark(int) {}
int CGridData::IsRowMarked(int) {
    return 0;
}
void CGridData::SwapRows(int, int) {}

void CGridData::SortData(const int* keyCols, const int* dirs, int keyCount) {
    SortRows(keyCols, dirs, keyCount, GetRowCount());
}

CGridData* CGridData::GetSortModel() {
    return this;
}

void CGridData::SortInOrder(const std::vector<int>& order) {
    // An order computed earlier may no longer fit if rows were added or removed since; it is then
    // dropped and no row moves.
    if (order.size() != size_t(GetRowCount()))
        return;
    try {
        MoveRowsBySwaps(order);
    } catch (const std::bad_alloc&) {
        // no memory to follow the order: the rows stay
    }
}

void CGridData::EnsureColWidths() {
    if (m_widthOwner != this) {
        m_widthOwner->EnsureColWidths();
        return;
    }
    int count = GetColCount();
    // The array only grows. When the column count shrinks, the old widths stay and apply again if
    // the columns return.
    if (count <= m_colWidthCount)
        return;
    // The result goes into a local first: on failure realloc leaves the old block valid, and
    // m_colWidths must still point to it.
    WORD* grown = static_cast<WORD*>(std::realloc(m_colWidths, sizeof(WORD) * size_t(count)));
    if (!grown)
        return; // the widths stay as they were; missing columns read as 100
    for (int i = m_colWidthCount; i < count; i++)
        grown[i] = kDefaultColWidth;
    m_colWidths = grown;
    m_colWidthCount = count;
}

// A width of 0 or less hides the column but keeps its stored width, so showing it again restores
// the former size.
void CGridData::SetColWidth(int col, int width) {
    if (col < 0 || col >= m_colWidthCount)
        return;
    int visible = 0;
    if (width > 0) {
        // The low 15 bits hold the width and the top bit visibility: 150 on a visible column is
        // stored as 0x8096. The modulo keeps a large width from spilling into the flag.
        m_colWidths[col] = WORD((m_colWidths[col] & kColVisible) | (width % 32768));
        visible = 1;
    }
    SetColVisible(col, visible);
}

void CGridData::SetColVisible(int col, int visible) {
    if (m_widthOwner != this) {
        m_widthOwner->SetColVisible(col, visible);
        return;
    }
    if (col < 0 || col >= m_colWidthCount)
        return;
    WORD w = m_colWidths[col];
    if (visible) {
        w |= kColVisible;
        // A visible column of width 0 would look hidden, so it gets the default width instead.
        if ((w & ~kColVisible) == 0)
            w = kDefaultColWidth;
    } else {
        w &= WORD(~kColVisible);
    }
    m_colWidths[col] = w;
}

int CGridData::GetColWidth(int col) {
    // Columns without a stored width read as 100, matching kDefaultColWidth, so a failed or
    // pending EnsureColWidths still leaves them drawable.
    if (col < 0 || col >= m_colWidthCount)
        return 100;
    WORD w = m_colWidths[col];
    return (w & kColVisible) ? (w & ~kColVisible) : 0;
}

// Returns the slot taken, 0 to 3, or 4 when all are in use. The same window attached twice takes
// two slots, and DetachWnd frees one per call.
int CGridData::AttachWnd(HWND hwnd) {
    for (int i = 0; i < 4; i++) {
        if (!m_wnds[i]) {
            m_wnds[i] = hwnd;
            return i;
        }
    }
    return 4;
}

int CGridData::DetachWnd(HWND hwnd) {
    for (int i = 0; i < 4; i++) {
        if (m_wnds[i] == hwnd) {
            m_wnds[i] = nullptr;
            return i;
        }
    }
    return 4;
}

void CGridData::MoveCursorTo(int row, int col) {
    // The inner max keeps the upper bound from dropping below 0 on an empty table, which
    // std::clamp does not allow. With 1000 rows, row 5000 becomes 999.
    m_cursorRow = std::clamp(row, 0, std::max(0, GetRowCount() - 1));
    m_cursorCol = std::clamp(col, 0, std::max(0, GetColCount() - 1));
    // Clamping left 0 for an empty table, where no such row exists; -1 is what HasCursor tests.
    // Rows and columns are handled separately, so a table without columns can still have a cursor
    // row.
    if (GetRowCount() <= 0)
        m_cursorRow = -1;
    if (GetColCount() <= 0)
        m_cursorCol = -1;
}

int CGridData::HasRangeSelection() const {
    if (m_selRow1 == -1)
        return 0;
    // Equal corners are just the cursor cell, so the initial all-zero corners also count as no
    // selection.
    return !(m_selRow1 == m_selRow2 && m_selCol1 == m_selCol2);
}

int CGridData::IsCellSelected(int row, int col) const {
    if (!HasRangeSelection())
        return 0;
    if (row < m_selRow1 || row > m_selRow2)
        return 0;
    // Rows are stored in ascending order but columns may be reversed: a selection from row 2,
    // column 5 to row 4, column 1 covers columns 1 to 5 in each of rows 2 to 4.
    return col >= std::min(m_selCol1, m_selCol2) && col <= std::max(m_selCol1, m_selCol2);
}
