// Test models over fixed fetched data, and the invariant checker every model variant runs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/CEditableGridData.h"
#include "grid/CGridData_Filter.h"
#include "grid/CGridData_SwapRowCol.h"
#include "grid/CStrGridData.h"
#include "textutil/CUndoHistory.h"

using U16 = std::u16string;

// An editable model over a table given as texts; a cell written as "\x01" is NULL. Columns
// listed as numeric read as numbers. Edited or inserted cells are NULL when empty.
class TestEditableData : public CEditableGridData {
public:
    // InitData runs in the constructor body, when the members are filled and virtual calls already
    // reach the overrides of this class.
    TestEditableData(std::vector<U16> names, std::vector<std::vector<U16>> rows,
                     std::vector<int> numericCols = {}, int extraSize = 0)
        : m_names(std::move(names)), m_data(std::move(rows)), m_numeric(std::move(numericCols)) {
        m_extraSize = extraSize;
        m_canInsertRows = 1;
        m_canDeleteRows = 1;
        // The sizes are read from the members, since the parameters have been moved from.
        EXPECT_EQ(InitData(int(m_data.size()), int(m_names.size())), 0);
    }
    int GetColCount() override { return int(m_names.size()); }
    const WCHAR* GetColName(int col) override {
        return col >= 0 && col < int(m_names.size()) ? m_names[size_t(col)].c_str() : u"";
    }
    const WCHAR* GetOrgText(int row, int col) override {
        // Going through GetDataRow keeps the text with its row after sorting. Inserted rows have
        // no data row (-1) and read as empty.
        int data = GetDataRow(row);
        if (data < 0 || col < 0 || col >= int(m_names.size()))
            return u"";
        const U16& t = m_data[size_t(data)][size_t(col)];
        return t == u"\x01" ? u"" : t.c_str();
    }
    int IsNull(int row, int col) override {
        // Current text decides for inserted rows and edited cells, the marker for untouched ones.
        // So a fetched "" is not NULL, but a cell edited to "" is.
        if (IsRowInserted(row) || IsCellModified(row, col))
            return *GetCellText(row, col) == 0;
        int data = GetDataRow(row);
        if (data < 0 || col < 0 || col >= int(m_names.size()))
            return 0;
        return m_data[size_t(data)][size_t(col)] == u"\x01";
    }
    int IsTextCell(int, int col) override {
        for (int c : m_numeric)
            if (c == col)
                return 0;
        return 1;
    }
    int GetKeyColumnCount() override { return 0; }
    void SetColFlag(int col, int flags) { m_colFlags[col] = flags; }

    std::vector<U16> m_names;
    std::vector<std::vector<U16>> m_data;
    std::vector<int> m_numeric;
};

// Returns a copy, so two cells can be compared without relying on how long the model keeps its
// text buffer; a null pointer reads as empty.
inline U16 Cell(CGridData& m, int row, int col) {
    const WCHAR* t = m.GetCellText(row, col);
    return t ? U16(t) : U16();
}

// Every row's texts, for comparing whole tables.
inline std::vector<std::vector<U16>> Table(CGridData& m) {
    std::vector<std::vector<U16>> t;
    for (int r = 0; r < m.GetRowCount(); r++) {
        t.emplace_back();
        for (int c = 0; c < m.GetColCount(); c++)
            t.back().push_back(Cell(m, r, c));
    }
    return t;
}

// Checks what must hold of any model after any operation.
inline void CheckModelInvariants(CGridData& m, const char* what) {
    SCOPED_TRACE(what);
    const int rows = m.GetRowCount(), cols = m.GetColCount();
    ASSERT_GE(rows, 0);
    ASSERT_GE(cols, 0);
    // A cursor of -1 means none and is accepted; in an empty table the cursor is not checked.
    if (m.m_cursorRow != -1 && rows > 0) {
        EXPECT_GE(m.m_cursorRow, 0);
        EXPECT_LT(m.m_cursorRow, rows);
    }
    // Rows and columns outside the table read as neutral values.
    EXPECT_NE(m.GetCellText(-1, 0), nullptr);
    EXPECT_NE(m.GetCellText(rows, 0), nullptr);
    // (The transposed view passes whole-row questions on as inner rows.)
    if (!dynamic_cast<CGridData_SwapRowCol*>(&m)) {
        EXPECT_EQ(m.IsRowInserted(rows), 0);
        EXPECT_EQ(m.IsRowDeleted(-1), 0);
        EXPECT_EQ(m.IsCellModified(rows, 0), 0);
    }
    if (auto* e = dynamic_cast<CEditableGridData*>(&m)) {
        int ins = 0, del = 0, upd = 0;
        for (int r = 0; r < rows; r++) {
            // Adding up the results directly also requires each of these calls to return exactly 1
            // for yes, or the totals miss the model's own counters.
            ins += e->IsRowInserted(r);
            del += e->IsRowDeleted(r);
            upd += e->IsRowUpdated(r);
            bool anyModified = false;
            for (int c = 0; c < e->GetDataColCount(); c++)
                anyModified |= e->IsCellModified(r, c) != 0;
            // This flag must follow the modified cells of any row, deleted and inserted ones too.
            // It is therefore compared by itself and not through IsRowUpdated.
            bool flagged = (e->GetRowFlags(r) & GRID_ROW_UPDATED) != 0;
            EXPECT_EQ(flagged, anyModified) << "row " << r;
            EXPECT_FALSE(e->IsRowInserted(r) && e->IsRowDeleted(r)) << "row " << r;
            EXPECT_EQ(e->IsRowInserted(r) != 0, e->GetDataRow(r) == -1) << "row " << r;
        }
        EXPECT_EQ(ins, e->GetInsertedCount());
        EXPECT_EQ(del, e->GetDeletedCount());
        EXPECT_EQ(upd, e->GetUpdatedCount());
        if (e->IsFiltering())
            CheckModelInvariants(*e->GetFilterView(), "filtered view of the model");
    }
    if (auto* f = dynamic_cast<CGridData_Filter*>(&m)) {
        CGridData* inner = f->GetInner();
        EXPECT_EQ(cols, inner->GetColCount());
        // Starting at -1 makes the first mapped row at least 0. Strict ascent also rules out
        // duplicates: 1, 4, 5 passes, while 4, 4 or 4, 1 fails.
        int previous = -1, marked = 0;
        for (int r = 0; r < rows; r++) {
            int in = f->ViewToInnerRow(r);
            EXPECT_GT(in, previous) << "map ascends, row " << r;
            EXPECT_LT(in, inner->GetRowCount());
            previous = in;
            if (inner->HasRowStates()) {
                EXPECT_TRUE(inner->IsRowMarked(in)) << "row " << r;
            }
            for (int c = 0; c < cols; c++)
                EXPECT_EQ(Cell(m, r, c), Cell(*inner, in, c));
        }
        if (inner->HasRowStates())
            for (int r = 0; r < inner->GetRowCount(); r++)
                marked += inner->IsRowMarked(r);
        // Every view row was found to be marked above, so equal counts prove that no marked row is
        // absent from the view. This holds just while the inner model is filtering.
        if (inner->HasRowStates() && inner->IsFiltering()) {
            EXPECT_EQ(marked, rows);
        }
        EXPECT_EQ(f->ViewToInnerRow(rows), -1);
        EXPECT_EQ(f->ViewToInnerRow(-1), -1);
    }
    if (auto* s = dynamic_cast<CGridData_SwapRowCol*>(&m)) {
        CGridData* inner = s->GetInner();
        // Row and column counts change places, and cell (r, c) must read the inner cell (c, r). A
        // table of 8 rows and 3 columns appears as 3 rows and 8 columns.
        EXPECT_EQ(rows, inner->GetColCount());
        EXPECT_EQ(cols, inner->GetRowCount());
        for (int r = 0; r < rows; r++)
            for (int c = 0; c < cols; c++)
                EXPECT_EQ(Cell(m, r, c), Cell(*inner, c, r));
    }
}
