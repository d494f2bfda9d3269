// CStrGridData: the string table's cells, names and editable flags.
#include "grid/CStrGridData.h"

#include <new>

// Cells lie row by row in one vector, with a name and an editable flag per column kept beside it;
// InitData sizes all three and FreeData empties them. Cell reads and writes pass the same bounds
// test, so a position outside the table reads as an empty string and refuses a write.
CStrGridData::~CStrGridData() {
    FreeData();
}

int CStrGridData::GetColCount() {
    return m_colCount;
}
int CStrGridData::GetRowCount() {
    return m_rowCount;
}

const WCHAR* CStrGridData::GetCellText(int row, int col) {
    // Row-major index: with 3 columns, (2, 1) is cell 2 * 3 + 1 = 7. Widening before the
    // multiplication keeps a large table from overflowing int.
    return InTable(row, col) ? m_cells[size_t(row) * size_t(m_colCount) + size_t(col)].GetString()
                             : u"";
}

int CStrGridData::IsNull(int row, int col) {
    // No null state is stored: an empty cell counts as null, and so does a position outside the
    // table.
    return *GetCellText(row, col) == 0;
}

const WCHAR* CStrGridData::GetColName(int col) {
    return (col >= 0 && col < m_colCount) ? m_colNames[size_t(col)].GetString() : u"";
}

int CStrGridData::GetColDataSize(int) {
    return 100;
}
int CStrGridData::IsEditable() {
    return m_editable;
}

int CStrGridData::IsCellEditable(int row, int col) {
    if (!m_editable || !InTable(row, col))
        return 0;
    // The table's flag and the column's must both be nonzero; SetEditable changes only the
    // table's.
    return m_colEditable[size_t(col)];
}

int CStrGridData::SetCellText(int row, int col, const WCHAR* text, int) {
    if (!IsCellEditable(row, col))
        return 1;
    m_cells[size_t(row) * size_t(m_colCount) + size_t(col)] = text ? text : u"";
    return 0;
}

// Both corners are included and first must be the top left one, since reversed corners fill
// nothing. Refused cells are skipped and the result is still 0.
int CStrGridData::FillRange(POINT first, POINT second, const WCHAR* text, int len) {
    for (int r = first.y; r <= second.y; r++)
        for (int c = first.x; c <= second.x; c++)
            SetCellText(r, c, text, len);
    return 0;
}

int CStrGridData::PasteText(const WCHAR* text, CGridProgress*) {
    // The whole text goes into the cursor's cell; tabs and line breaks do not spread it over
    // others.
    SetCellText(m_cursorRow, m_cursorCol, text, -1);
    return 0;
}

int CStrGridData::Reserved1() {
    return 0;
}
int CStrGridData::Reserved2() {
    return 0;
}

int CStrGridData::InitData(int rows, int cols, int editable) {
    // The old table goes first, so a refused or failed call leaves an empty one.
    FreeData();
    if (rows < 0 || cols < 0)
        return 1;
    try {
        m_cells.assign(size_t(rows) * size_t(cols), CString());
        m_colNames.assign(size_t(cols), CString());
        m_colEditable.assign(size_t(cols), editable);
    } catch (const std::bad_alloc&) {
        FreeData();
        return 1;
    }
    m_editable = editable;
    // The counts are set only once the vectors have their sizes, so InTable cannot admit an index
    // without a cell.
    m_rowCount = rows;
    m_colCount = cols;
    EnsureColWidths();
    return 0;
}

void CStrGridData::FreeData() {
    m_cells.clear();
    m_cells.shrink_to_fit();
    m_colNames.clear();
    m_colEditable.clear();
    m_rowCount = m_colCount = 0;
}

void CStrGridData::SetColumnName(int col, const WCHAR* text) {
    if (col >= 0 && col < m_colCount)
        m_colNames[size_t(col)] = text ? text : u"";
}
