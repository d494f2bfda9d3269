// The editable model: edits and their undo codes, row states, insert, delete, paste, sort.
#include "GridTestSupport.h"

#include <climits>
#include <functional>

namespace {

// Five fetched rows of three columns: "r<row>c<col>".
std::vector<std::vector<U16>> Rows(int n, int cols = 3) {
    // Each digit is the single character u'0' + index, so names read as numbers only up to ten
    // rows and ten columns. Past that they stay distinct but change form: column 10 of a 30-column
    // table ends in ":".
    std::vector<std::vector<U16>> rows;
    for (int r = 0; r < n; r++) {
        rows.emplace_back();
        for (int c = 0; c < cols; c++)
            rows.back().push_back(u"r" + U16(1, char16_t(u'0' + r)) + u"c" +
                                  U16(1, char16_t(u'0' + c)));
    }
    return rows;
}

// Every test gets its own five-row, three-column model, so edits and undo steps never carry over
// from one test to the next.
struct Fixture : testing::Test {
    TestEditableData m{{u"a", u"b", u"c"}, Rows(5)};
    // Gives the kind of the first record in the current undo slot, which is how a test tells which
    // undo code the last edit took. The result is -1 when the slot holds no record.
    int StepKind() {
        CUndoHistory* h = m.GetUndoHistory();
        CUndoRecord* first = h->SlotRecord(h->CurrentSlot());
        return first ? first->m_kind : -1;
    }
};

using EditableGrid = Fixture;

// The undo code depends on what the row and cell already hold. The first change of a fetched row
// is an EDIT_ROW, the first change of another cell in that row is a NEWCELL, and changing the same
// cell again is an EDIT_CELL. Undo must unwind them in reverse so that the modified bits, the row
// state and the count return to zero together.
TEST_F(EditableGrid, EditCodesAndTheirUndo) {
    EXPECT_EQ(m.SetCellText(1, 0, u"x", -1), 0);
    EXPECT_EQ(StepKind(), GRID_UNDO_EDIT_ROW);
    EXPECT_EQ(m.SetCellText(1, 1, u"y", -1), 0);
    EXPECT_EQ(StepKind(), GRID_UNDO_EDIT_NEWCELL);
    EXPECT_EQ(m.SetCellText(1, 1, u"z", -1), 0);
    EXPECT_EQ(StepKind(), GRID_UNDO_EDIT_CELL);
    EXPECT_EQ(m.GetUpdatedCount(), 1);
    // The header is a state mark followed by the one-based row number padded to six places, so row
    // 1 shows as 2. "*" marks an updated row, "+" an inserted one and "-" a deleted one.
    EXPECT_EQ(U16(m.GetRowHeaderText(1)), u"*     2");
    EXPECT_EQ(m.IsModified(), 1);
    CheckModelInvariants(m, "after three edits");
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(m.Undo(), 0);
    // Undo and Redo return 0 when they moved a step and 1 when there is none to move.
    EXPECT_EQ(m.Undo(), 1) << "nothing left";
    EXPECT_EQ(Cell(m, 1, 0), u"r1c0");
    EXPECT_EQ(Cell(m, 1, 1), u"r1c1");
    EXPECT_EQ(m.IsCellModified(1, 0) + m.IsCellModified(1, 1), 0);
    EXPECT_EQ(m.IsRowUpdated(1), 0);
    EXPECT_EQ(m.GetUpdatedCount(), 0);
    EXPECT_EQ(m.IsModified(), 0);
    // The last step undone is the first one made, the edit of (1, 0), so the cursor ends there and
    // not on column 1.
    EXPECT_EQ(m.m_cursorRow, 1);
    EXPECT_EQ(m.m_cursorCol, 0) << "undo moves the cursor to the cell";
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(m.Redo(), 0);
    EXPECT_EQ(m.Redo(), 1);
    EXPECT_EQ(Cell(m, 1, 1), u"z");
    EXPECT_EQ(m.GetUpdatedCount(), 1);
    CheckModelInvariants(m, "after redo");
}

TEST_F(EditableGrid, SameTextRecordsNothingAndLongTextIsRefused) {
    // Setting the text a cell already holds succeeds with 0 but records no step, so a return of 0
    // does not mean that undo has something to take back.
    EXPECT_EQ(m.SetCellText(0, 0, u"r0c0", -1), 0);
    EXPECT_EQ(m.CanUndo(), 0);
    // With a length of 4 only "r0c0" is compared, which equals the cell's text; the "xyz" behind
    // it is never part of the value.
    EXPECT_EQ(m.SetCellText(0, 0, u"r0c0xyz", 4), 0) << "the length counts, not the terminator";
    EXPECT_EQ(m.CanUndo(), 0);
    // One unit over the limit of these cells: 1025 units are refused whole and leave no step,
    // while the first 1024 units of the same buffer are accepted.
    U16 longText(1025, u'x');
    EXPECT_EQ(m.SetCellText(0, 0, longText.c_str(), -1), 1);
    EXPECT_EQ(m.CanUndo(), 0);
    EXPECT_EQ(m.SetCellText(0, 0, longText.c_str(), 1024), 0);
    EXPECT_EQ(m.SetCellText(7, 0, u"q", -1), 1) << "a row outside the table takes nothing";
    EXPECT_EQ(m.SetCellText(0, 3, u"q", -1), 1);
}

TEST_F(EditableGrid, InsertedRowEditsDoNotCountAsUpdates) {
    m.m_cursorRow = 1;
    // The first argument is the row to insert after and the second is the number of rows. One row
    // after row 1 becomes row 2, and the cursor moves onto it.
    EXPECT_EQ(m.InsertRows(1, 1), 0);
    EXPECT_EQ(m.m_cursorRow, 2);
    EXPECT_EQ(m.SetCellText(2, 0, u"new", -1), 0);
    // An inserted row is counted as inserted whatever is typed into it. Counting it as updated too
    // would have one row in two counts.
    EXPECT_EQ(m.GetUpdatedCount(), 0);
    EXPECT_EQ(m.GetInsertedCount(), 1);
    EXPECT_EQ(U16(m.GetRowHeaderText(2)), u"+     3");
    EXPECT_EQ(Cell(m, 2, 1), u"");
    CheckModelInvariants(m, "after editing an inserted row");
}

TEST_F(EditableGrid, DeletingMovesAnUpdatedRowBetweenCounts) {
    m.SetCellText(2, 0, u"x", -1);
    // DeleteRows on a fetched row marks it and keeps it in the table. The row leaves the updated
    // count while it is marked, but the model remembers that it was edited.
    EXPECT_EQ(m.DeleteRows(2, 2), 0);
    EXPECT_EQ(m.GetUpdatedCount(), 0);
    EXPECT_EQ(m.GetDeletedCount(), 1);
    EXPECT_EQ(U16(m.GetRowHeaderText(2)), u"-     3");
    // The same call on a marked row takes the mark off, and the earlier edit puts the row back in
    // the updated count.
    m.DeleteRows(2, 2);
    EXPECT_EQ(m.GetUpdatedCount(), 1);
    EXPECT_EQ(m.GetDeletedCount(), 0);
    CheckModelInvariants(m, "after undeleting");
}

TEST_F(EditableGrid, MixedDeleteAndOneUndo) {
    m.m_cursorRow = 2;
    m.InsertRows(2, 1); // row 3 is inserted, fetched rows 3 and 4 move to 4 and 5
    m.SetCellText(3, 0, u"mine", -1);
    m.m_cursorRow = 4, m.m_cursorCol = 1;
    // The range covers fetched row 2, the inserted row 3 and the fetched row now at 4. The fetched
    // ones are marked, while the inserted one is really removed, so six rows become five and the
    // last marked row slides from 4 to 3.
    EXPECT_EQ(m.DeleteRows(2, 4), 0);
    EXPECT_EQ(m.GetRowCount(), 5);
    EXPECT_TRUE(m.IsRowDeleted(2));
    EXPECT_TRUE(m.IsRowDeleted(3)) << "fetched row 3 moved up";
    EXPECT_EQ(m.GetInsertedCount(), 0);
    CheckModelInvariants(m, "after the mixed delete");
    // One undo must put back the removed row with its text, clear both marks and restore the
    // cursor to (4, 1), where it stood before the deletion.
    EXPECT_EQ(m.Undo(), 0);
    EXPECT_EQ(m.GetRowCount(), 6);
    EXPECT_TRUE(m.IsRowInserted(3));
    EXPECT_EQ(Cell(m, 3, 0), u"mine");
    EXPECT_EQ(m.GetDeletedCount(), 0);
    EXPECT_EQ(m.m_cursorRow, 4);
    EXPECT_EQ(m.m_cursorCol, 1);
    CheckModelInvariants(m, "after undoing the mixed delete");
}

TEST_F(EditableGrid, InsertUndoRemovesTheRowsReallyInserted) {
    m.m_cursorRow = 0;
    EXPECT_EQ(m.InsertRows(3, 2), 0) << "inserted after row 3, not after the cursor row";
    EXPECT_EQ(m.m_cursorRow, 5);
    EXPECT_TRUE(m.IsRowInserted(4) && m.IsRowInserted(5));
    // The undo has to use the position given to InsertRows. If it worked from the old cursor row
    // 0, it would take out fetched rows 1 and 2 and leave the new rows 4 and 5.
    EXPECT_EQ(m.Undo(), 0);
    TestEditableData fresh({u"a", u"b", u"c"}, Rows(5));
    EXPECT_EQ(Table(m), Table(fresh));
    EXPECT_EQ(m.GetInsertedCount(), 0);
    EXPECT_EQ(m.Redo(), 0);
    EXPECT_TRUE(m.IsRowInserted(4) && m.IsRowInserted(5));
    CheckModelInvariants(m, "after redoing the insert");
}

TEST_F(EditableGrid, InsertThreeAfterRowFive) {
    TestEditableData big({u"a"}, Rows(10, 1));
    big.m_cursorRow = 5;
    // The new rows are 6 to 8, so the cursor lands on 5 + 3 = 8 and the fetched row 6 is pushed to
    // 9. Finding it at 6 again after the undo shows that the right three rows went.
    big.InsertRows(5, 3);
    EXPECT_EQ(big.m_cursorRow, 8);
    big.Undo();
    EXPECT_EQ(big.GetRowCount(), 10);
    EXPECT_EQ(Cell(big, 6, 0), u"r6c0");
}

TEST_F(EditableGrid, GrowingKeepsEveryRow) {
    TestEditableData small({u"a"}, Rows(3, 1));
    small.m_cursorRow = 0;
    // Adding 5000 rows to a table of 3 makes the model's storage grow. Fetched row 1 must then be
    // found at 1 + 5000 = 5001, and the undo must shrink the table without harming the three
    // original rows.
    small.InsertRows(0, 5000);
    ASSERT_EQ(small.GetRowCount(), 5003);
    EXPECT_EQ(Cell(small, 0, 0), u"r0c0");
    EXPECT_EQ(Cell(small, 5001, 0), u"r1c0");
    EXPECT_EQ(small.GetInsertedCount(), 5000);
    small.Undo();
    EXPECT_EQ(small.GetRowCount(), 3);
    CheckModelInvariants(small, "after growing and undoing");
}

// A row marked for deletion is read-only until brought back: an edit typed, pasted or filled
// into it was shown and then dropped by the save without a word.
TEST_F(EditableGrid, CellsOfADeletedRowAreReadOnlyUntilItComesBack) {
    // This edit is made before the deletion, so the later checks can tell a refused write, which
    // keeps "kept", from one that resets the cell to its fetched text.
    m.SetCellText(1, 1, u"kept", -1);
    m.DeleteRows(1, 1);
    EXPECT_EQ(m.IsCellEditable(1, 0), 0);
    EXPECT_EQ(m.SetCellText(1, 0, u"x", -1), 1);
    m.FillRange(POINT{0, 0}, POINT{2, 2}, u"f", -1); // rows 0 to 2, the deleted one skipped
    // A first selection row of -1 means no selection, so the paste starts at the cursor cell and
    // would write (1, 0) and (1, 1).
    m.m_selRow1 = -1;
    m.m_cursorRow = 1, m.m_cursorCol = 0;
    m.PasteText(u"p\tq");
    EXPECT_EQ(Cell(m, 1, 0), u"r1c0");
    EXPECT_EQ(Cell(m, 1, 1), u"kept");
    EXPECT_EQ(Cell(m, 1, 2), u"r1c2");
    EXPECT_EQ(m.IsCellModified(1, 0), 0);
    EXPECT_EQ(Cell(m, 0, 0), u"f");
    EXPECT_EQ(Cell(m, 2, 2), u"f");
    m.DeleteRows(1, 1); // brought back
    EXPECT_EQ(m.IsCellEditable(1, 0), 1);
    EXPECT_EQ(m.SetCellText(1, 0, u"x", -1), 0);
    EXPECT_EQ(Cell(m, 1, 0), u"x");
    CheckModelInvariants(m, "edits of a deleted row refused");
}

// The undo records of an edit in a deleted row (the model's own primitive can still make one)
// keep the row's state right.
TEST_F(EditableGrid, UndoingAnEditInADeletedRowClearsTheUpdatedFlag) {
    m.DeleteRows(1, 1);
    m.SetCellTextUndo(1, 0, u"x", -1); // recorded as the row's first edit, the row being deleted
    // The first undo takes back the edit and the second the deletion. The row had no edit before
    // it was deleted, so neither the flag nor the count may survive both.
    m.Undo();
    m.Undo(); // undeletes
    EXPECT_EQ(m.IsRowUpdated(1), 0);
    EXPECT_EQ(m.GetUpdatedCount(), 0);
    CheckModelInvariants(m, "edit undone in a deleted row");
}

// Here the row was already updated before its deletion. Undoing the second edit must therefore
// restore "x" and leave the cell's modified bit set, although the record is of the first-edit
// kind, whose undo otherwise clears the row's state.
TEST_F(EditableGrid, UndoingASecondEditInADeletedRowKeepsTheFirst) {
    m.SetCellText(1, 0, u"x", -1);
    m.DeleteRows(1, 1);
    m.SetCellTextUndo(1, 0, u"y", -1); // the row is deleted, so this is a first-edit record
    m.Undo();
    EXPECT_EQ(Cell(m, 1, 0), u"x");
    EXPECT_EQ(m.IsCellModified(1, 0), 1) << "the earlier edit stays";
    m.Undo();
    EXPECT_EQ(m.IsRowUpdated(1), 1);
    EXPECT_EQ(m.GetUpdatedCount(), 1);
    CheckModelInvariants(m, "second edit undone in a deleted row");
}

// A fetched row has no blocks of its own until its first change; it reads as unchanged, and
// its first edit or extra byte behaves as on any row, undo included.
TEST_F(EditableGrid, FetchedRowsGetTheirBlocksOnTheFirstChange) {
    TestEditableData e({u"a", u"b"}, Rows(3, 2), {}, 1);
    // A null pointer is the normal answer for a fetched row that has not changed yet, so callers
    // must test it before reading the byte.
    EXPECT_EQ(e.GetCellExtraData(0, 1), nullptr);
    EXPECT_EQ(e.IsCellModified(0, 1), 0);
    BYTE one = 1;
    e.SetCellExtraData(0, 1, &one);
    ASSERT_NE(e.GetCellExtraData(0, 1), nullptr);
    EXPECT_EQ(*e.GetCellExtraData(0, 1), 1);
    // The block is made for the whole row at once: after the change to column 1, column 0 also has
    // a byte, and it starts at zero.
    EXPECT_EQ(*e.GetCellExtraData(0, 0), 0);
    // Undo resets the byte but keeps the block, so the pointer is still there to read and now
    // gives 0.
    e.Undo();
    EXPECT_EQ(*e.GetCellExtraData(0, 1), 0);
    e.Redo();
    EXPECT_EQ(*e.GetCellExtraData(0, 1), 1);
    EXPECT_EQ(e.SetCellText(1, 0, u"new", -1), 0);
    EXPECT_EQ(e.IsCellModified(1, 0), 1);
    EXPECT_EQ(e.IsCellModified(1, 1), 0);
    EXPECT_EQ(e.IsCellModified(2, 0), 0);
    e.Undo();
    EXPECT_EQ(e.IsCellModified(1, 0), 0);
    EXPECT_EQ(e.IsRowUpdated(1), 0);
    CheckModelInvariants(e, "after changes to fetched rows");
}

TEST_F(EditableGrid, RemovedInsertedRowComesBackWithItsExtraBytes) {
    TestEditableData e({u"a", u"b"}, Rows(2, 2), {}, 1);
    e.m_cursorRow = 1;
    e.InsertRows(1, 1);
    e.SetCellText(2, 0, u"v", -1);
    BYTE one = 1;
    // The extra byte is an undo step of its own, after the insert and the text. The deletion below
    // is the fourth step, which is why one undo brings back the row with its byte and a further
    // one clears the byte.
    e.SetCellExtraData(2, 1, &one);
    EXPECT_EQ(*e.GetCellExtraData(2, 1), 1);
    e.DeleteRows(2, 2);
    EXPECT_EQ(e.GetRowCount(), 2);
    e.Undo();
    ASSERT_EQ(e.GetRowCount(), 3);
    EXPECT_EQ(Cell(e, 2, 0), u"v");
    EXPECT_EQ(*e.GetCellExtraData(2, 1), 1);
    // Redo removes the row a second time, so its contents must be saved again or still be held by
    // the record; otherwise the next undo would return a row without its extra byte.
    e.Redo();
    e.Undo();
    EXPECT_EQ(*e.GetCellExtraData(2, 1), 1) << "after redo and undo again";
    e.Undo(); // the extra byte
    EXPECT_EQ(*e.GetCellExtraData(2, 1), 0);
    CheckModelInvariants(e, "after the removal round trip");
}

// Everything of the rows that a user or a save sees: the state marks and, per cell, the text,
// the "DEFAULT" of a cell never filled, NULL and the modified bit.
std::vector<U16> RowsSeen(TestEditableData& e) {
    // Builds one string a row so that whole tables compare with a single EXPECT_EQ. The low four
    // flag bits become a letter from "A" on, then come the header and the cells; a modified cell
    // holding "typed" adds "|typed*". Flag bits above those four are left out of the comparison.
    std::vector<U16> seen;
    for (int r = 0; r < e.GetRowCount(); r++) {
        U16 row = U16(1, char16_t(u'A' + (e.GetRowFlags(r) & 0xF))) + e.GetRowHeaderText(r);
        for (int c = 0; c < e.GetColCount(); c++)
            row += u"|" + Cell(e, r, c) + (e.IsCellUnfilled(r, c) ? u"~" : u"") +
                   (e.IsNull(r, c) ? u"N" : u"") + (e.IsCellModified(r, c) ? u"*" : u"");
        seen.push_back(row);
    }
    return seen;
}

// Deleting new rows keeps each row's own record, one undo record a row whatever its columns
// (emptying every cell first took two records and a text a cell: 1.2 GB and a second for
// 30,000 new rows of a 200-column table), and undo and redo give back exactly the rows that
// went: never filled, typed, filled with the Delete key, pasted.
TEST_F(EditableGrid, DeletingNewRowsTakesOneRecordARowAndComesBackWhole) {
    struct Case {
        const char* name;
        std::function<void(TestEditableData&)> fill; // over the new rows 1..40
    };
    const Case cases[] = {
        {"never filled", [](TestEditableData&) {}},
        {"typed",
         [](TestEditableData& e) {
             // Touches 14 rows (1, 4, up to 40) in changing columns, the remainder by 30 keeping
             // the column inside the table: row 31 writes column 1. The rows between stay
             // unfilled, so the deletion meets both sorts.
             for (int r = 1; r <= 40; r += 3)
                 e.SetCellText(r, r % 30, u"typed", -1);
         }},
        {"filled with the Delete key",
         [](TestEditableData& e) {
             // POINT holds the column in x and the row in y, so this covers columns 2 to 28 of
             // rows 5 to 35 and leaves unfilled cells on every side.
             e.FillRange(POINT{2, 5}, POINT{28, 35}, u"", 0);
         }},
        {"pasted",
         [](TestEditableData& e) {
             e.m_cursorRow = 10;
             e.m_cursorCol = 0;
             e.m_selRow1 = -1;
             e.PasteText(u"p\tq\t\tr\r\ns\tt");
         }},
    };
    std::vector<U16> names;
    for (int c = 0; c < 30; c++)
        names.push_back(u"c" + U16(1, char16_t(u'A' + c)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEditableData e(names, Rows(3, 30), {}, 1);
        e.m_cursorRow = 0;
        ASSERT_EQ(e.InsertRows(0, 40), 0);
        c.fill(e);
        // Taken before the deletion, this is what each undo must reproduce exactly; the copy taken
        // after it is what the redo must reproduce.
        const std::vector<U16> before = RowsSeen(e);
        ASSERT_EQ(e.DeleteRows(1, 40), 0);
        ASSERT_EQ(e.GetRowCount(), 3);
        const std::vector<U16> after = RowsSeen(e);
        int records = 0;
        CUndoHistory* h = e.GetUndoHistory();
        // Walks the chain of records that make up the current step. Forty rows of 30 columns are
        // 1200 cells, so even one record a cell would go far over the limit of 43.
        for (CUndoRecord* r = h->SlotRecord(h->CurrentSlot()); r; r = r->m_next)
            records++;
        EXPECT_LE(records, 40 + 3) << "a record a row, the group's and the cursor's two";
        ASSERT_EQ(e.Undo(), 0);
        EXPECT_EQ(RowsSeen(e), before);
        ASSERT_EQ(e.Redo(), 0);
        EXPECT_EQ(RowsSeen(e), after);
        // A second undo shows that the redo left the step able to restore the rows again, not just
        // once.
        ASSERT_EQ(e.Undo(), 0);
        EXPECT_EQ(RowsSeen(e), before);
        CheckModelInvariants(e, "after the deletion's undo");
    }
}

TEST_F(EditableGrid, DeleteEmptyRows) {
    // A fetched row whose only cell is "\x01" counts as empty here, so rows 0 and 2 are candidates
    // and the row with "x" is not.
    TestEditableData e({u"a"}, {{u"\x01"}, {u"x"}, {u"\x01"}});
    e.m_cursorRow = 2;
    e.InsertRows(2, 2);
    // With 0 only the two new rows go, which takes the table from five rows back to three. With 1
    // the empty fetched rows are taken too, but they are marked rather than removed, so the row
    // count stays.
    EXPECT_EQ(e.DeleteEmptyRows(0), 2) << "only empty inserted rows";
    EXPECT_EQ(e.GetRowCount(), 3);
    EXPECT_EQ(e.DeleteEmptyRows(1), 2);
    EXPECT_TRUE(e.IsRowDeleted(0) && e.IsRowDeleted(2) && !e.IsRowDeleted(1));
    EXPECT_EQ(e.DeleteEmptyRows(1), 0) << "deleted rows are left alone";
    CheckModelInvariants(e, "after deleting empty rows");
}

// A deletion of empty rows that found none left a step of cursor records only: undo took
// nothing back, yet the table counted as edited and closing asked about unsaved edits.
TEST_F(EditableGrid, DeletingNoRowLeavesNoStep) {
    struct Case {
        const char* name;
        int all;
    };
    const Case cases[] = {
        {"no empty inserted row", 0},
        {"no empty row at all", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEditableData e({u"a"}, {{u"x"}, {u"y"}});
        // The slot number is compared as well as CanUndo, so a step opened for the deletion and
        // then left without any row shows up.
        const int stepBefore = e.GetUndoHistory()->CurrentSlot();
        EXPECT_EQ(e.DeleteEmptyRows(c.all), 0);
        EXPECT_EQ(e.GetUndoHistory()->CurrentSlot(), stepBefore);
        EXPECT_FALSE(e.CanUndo());
        EXPECT_FALSE(e.IsModified());
    }
    // One row deleted: the step is there, and undo brings the row back.
    TestEditableData e({u"a"}, {{u"x"}, {u"\x01"}});
    EXPECT_EQ(e.DeleteEmptyRows(1), 1);
    EXPECT_TRUE(e.IsModified());
    ASSERT_EQ(e.Undo(), 0);
    EXPECT_FALSE(e.IsRowDeleted(1));
    EXPECT_FALSE(e.IsModified());
}

// One paste into a five-by-three table. An empty message means that every field found a cell, and
// the test then also expects PasteText to return 0 instead of 1.
struct PasteCase {
    const char* name;
    int selCol1, selRow1, selCol2, selRow2; // selRow1 -1: no selection, cursor at (1, 1)
    const WCHAR* text;
    std::vector<std::vector<U16>> expected; // rows 0..4, columns 0..2
    const WCHAR* left = u"";                // the paste message: what found no cell
};

TEST(EditablePaste, Table) {
    // Every cell starts as "=", so an "=" in an expected table is a cell the paste must not touch.
    const U16 o = u"=";
    // Without a selection the paste runs from (1, 1) to the last row and column, which leaves room
    // for four lines of two fields. In "1\n2\n3\n4\n5\t5b\n\n6\n" three lines are over, but the
    // blank one is not counted, so the message says two lines; "5b" goes with its line and is not
    // counted as a field. A single line repeats over the selected rows, while two lines on three
    // rows are written once.
    PasteCase cases[] = {
        {"single line repeats over the rows",
         1,
         1,
         1,
         3,
         u"p",
         {{o, o, o}, {o, u"p", o}, {o, u"p", o}, {o, u"p", o}, {o, o, o}}},
        {"two lines write two rows",
         1,
         1,
         1,
         3,
         u"p\nq",
         {{o, o, o}, {o, u"p", o}, {o, u"q", o}, {o, o, o}, {o, o, o}}},
        {"fields widen the selection",
         0,
         1,
         1,
         1,
         u"1\t2\t3\t4",
         {{o, o, o}, {u"1", u"2", u"3"}, {o, o, o}, {o, o, o}, {o, o, o}},
         u"貼り付け範囲を超えた1個のフィールドは貼り付けられませんでした。"},
        {"no selection runs to the ends",
         0,
         -1,
         0,
         0,
         u"a\tb\tc\r\nd\re\n",
         {{o, o, o}, {o, u"a", u"b"}, {o, u"d", o}, {o, u"e", o}, {o, o, o}},
         u"貼り付け範囲を超えた1個のフィールドは貼り付けられませんでした。"},
        {"quoted field holds a tab and a line",
         0,
         -1,
         0,
         0,
         u"\"x\ty\nz\"\tw",
         {{o, o, o}, {o, u"x\ty\nz", u"w"}, {o, o, o}, {o, o, o}, {o, o, o}}},
        {"a text after a closing quote keeps the field as it stands",
         0,
         -1,
         0,
         0,
         u"\"Quoted\" title\tw",
         {{o, o, o}, {o, u"\"Quoted\" title", u"w"}, {o, o, o}, {o, o, o}, {o, o, o}}},
        {"a quote never closed is a plain field",
         0,
         -1,
         0,
         0,
         u"\"abc\tw\r\nx",
         {{o, o, o}, {o, u"\"abc", u"w"}, {o, u"x", o}, {o, o, o}, {o, o, o}}},
        {"lines beyond the last row are left out and counted",
         0,
         -1,
         0,
         0,
         u"1\n2\n3\n4\n5\t5b\n\n6\n",
         {{o, o, o}, {o, u"1", o}, {o, u"2", o}, {o, u"3", o}, {o, u"4", o}},
         u"貼り付け範囲を超えた2行は貼り付けられませんでした。"},
        {"lines and fields left out are told together",
         0,
         -1,
         0,
         0,
         u"1\t2\t3\n4\n5\n6\n7",
         {{o, o, o}, {o, u"1", u"2"}, {o, u"4", o}, {o, u"5", o}, {o, u"6", o}},
         u"貼り付け範囲を超えた1行と1個のフィールドは貼り付けられませんでした。"},
        {"an empty field beyond the range loses nothing",
         0,
         -1,
         0,
         0,
         u"a\tb\t\n",
         {{o, o, o}, {o, u"a", u"b"}, {o, o, o}, {o, o, o}, {o, o, o}}},
        {"a line feed inside quotes does not stop the repeat",
         1,
         1,
         1,
         3,
         u"\"p\nq\"",
         {{o, o, o}, {o, u"p\nq", o}, {o, u"p\nq", o}, {o, u"p\nq", o}, {o, o, o}}},
        {"lines left out are counted past quoted line breaks",
         0,
         -1,
         0,
         0,
         u"1\n2\n3\n4\nx\t\"a\nb\"\n\"c\n\nd\"\n",
         {{o, o, o}, {o, u"1", o}, {o, u"2", o}, {o, u"3", o}, {o, u"4", o}},
         u"貼り付け範囲を超えた2行は貼り付けられませんでした。"},
        {"repeat with CR line ends",
         0,
         1,
         2,
         2,
         u"k\tl\r",
         {{o, o, o}, {u"k", u"l", o}, {u"k", u"l", o}, {o, o, o}, {o, o, o}}},
    };
    for (const PasteCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<U16>> rows(5, std::vector<U16>(3, o));
        TestEditableData m({u"a", u"b", u"c"}, rows);
        m.m_cursorRow = 1, m.m_cursorCol = 1;
        // These are set directly, as the cursor is, so each case states its full starting
        // position; when the first row is -1 the cursor decides where the paste begins.
        m.m_selCol1 = c.selCol1, m.m_selRow1 = c.selRow1, m.m_selCol2 = c.selCol2,
        m.m_selRow2 = c.selRow2;
        EXPECT_EQ(m.PasteText(c.text), *c.left ? 1 : 0);
        EXPECT_EQ(m.GetPasteMessage().str(), U16(c.left));
        EXPECT_EQ(Table(m), c.expected);
        EXPECT_EQ(m.GetRowCount(), 5) << "no rows are added";
        CheckModelInvariants(m, c.name);
        // A single undo must restore every cell, however many cells, repeated lines or quoted
        // fields the paste wrote.
        m.Undo();
        EXPECT_EQ(Table(m), rows) << "the paste is one undo step";
    }
}

// A model whose cells take three units at most and say so.
class ShortCells : public TestEditableData {
public:
    using TestEditableData::TestEditableData;
    // "ok" fits into three units, while "toolong" and "abcd" do not. The fetched texts such as
    // "r0c2" are longer than this as well, but they are already in the cells and are not checked
    // by it.
    int GetMaxTextLen(int, int) override { return 3; }
    CString GetErrorMessage() override { return CString(u"3文字までです"); }
};

TEST(EditablePaste, RefusedFieldsAreCountedAndTheFirstIsNamed) {
    ShortCells m({u"a", u"b", u"c"}, Rows(2));
    m.SetColFlag(2, 0);
    m.m_cursorRow = 0, m.m_cursorCol = 0;
    EXPECT_EQ(m.PasteText(u"ok\ttoolong\tr0c2\nabcd\tx\tnew"), 1);
    EXPECT_EQ(m.GetPasteMessage().str(),
              U16(u"3個のフィールドを貼り付けられませんでした。\n"
                  u"最初のフィールド: 1行目, カラム\"b\"\n3文字までです"))
        << "the same text on a read-only cell loses nothing; another one is refused";
    EXPECT_EQ(Table(m),
              (std::vector<std::vector<U16>>{{u"ok", u"r0c1", u"r0c2"}, {u"r1c0", u"x", u"r1c2"}}));
    CheckModelInvariants(m, "after a partly refused paste");

    ShortCells readOnly({u"a", u"b", u"c"}, Rows(2));
    readOnly.SetColFlag(0, 0);
    readOnly.m_cursorRow = 1, readOnly.m_cursorCol = 0;
    // A refusal by a read-only column carries the grid's own sentence in place of the text from
    // GetErrorMessage, which speaks of length.
    EXPECT_EQ(readOnly.PasteText(u"z"), 1);
    EXPECT_EQ(readOnly.GetPasteMessage().str(),
              U16(u"1個のフィールドを貼り付けられませんでした。\n"
                  u"最初のフィールド: 2行目, カラム\"a\"\nこのセルは編集できません。"));
    // "a" is refused by column 0 and "b" fits into column 1. The count must start again at one;
    // carried over from the paste before, it would be two.
    EXPECT_EQ(readOnly.PasteText(u"a\tb"), 1) << "a new paste tells only of itself";
    EXPECT_EQ(readOnly.GetPasteMessage().Find(u"1個"), 0);
}

// A model whose cells take any length, or just 2,097,152 units.
class LongCells : public TestEditableData {
public:
    LongCells(int limit) : TestEditableData({u"a", u"b", u"c"}, Rows(1)), m_limit(limit) {}
    int GetMaxTextLen(int, int) override { return m_limit; }
    CString GetErrorMessage() override { return CString(u"長すぎます"); }
    int m_limit;
};

TEST(EditablePaste, AFieldOverTwoMillionUnitsIsPastedWholeOrRefusedByItsCell) {
    const size_t units = 2097152 + 100;
    U16 plain(units, u'p');
    // The last unit differs from the rest, so a field cut short or joined wrongly at its end is
    // noticed, not just one of the wrong length.
    plain[units - 1] = u'$';
    U16 quoted(units, u'q');
    quoted[10] = u'"'; // doubled in the text
    U16 text = plain + u"\t\"";
    // Writes the field as quoted text, where a quote inside is doubled. The text is thus one unit
    // longer than the value, and the cell must get back exactly the 2,097,252 units of the
    // original.
    for (char16_t c : quoted)
        text += c == u'"' ? U16(u"\"\"") : U16(1, c);
    text += u"\"\tend";

    // With no real limit in the cell, any cut would have to come from the paste code itself, so
    // both long fields must arrive whole.
    LongCells open(INT_MAX);
    open.m_cursorRow = 0, open.m_cursorCol = 0;
    EXPECT_EQ(open.PasteText(text.c_str()), 0);
    EXPECT_EQ(open.GetPasteMessage().str(), U16());
    // Compared as flags: a failure would print two million units.
    EXPECT_EQ(Cell(open, 0, 0).size(), plain.size());
    EXPECT_TRUE(Cell(open, 0, 0) == plain) << "the plain field is whole";
    EXPECT_EQ(Cell(open, 0, 1).size(), quoted.size());
    EXPECT_TRUE(Cell(open, 0, 1) == quoted) << "the quoted field is whole";
    EXPECT_EQ(Cell(open, 0, 2), u"end");

    // Both long fields are 100 units over this limit and are refused, not shortened. The short
    // field behind them must still reach column 2, which shows that parsing goes on correctly
    // after a refused field.
    LongCells limited(2097152);
    limited.m_cursorRow = 0, limited.m_cursorCol = 0;
    EXPECT_EQ(limited.PasteText(text.c_str()), 1);
    EXPECT_EQ(limited.GetPasteMessage().str(),
              U16(u"2個のフィールドを貼り付けられませんでした。\n"
                  u"最初のフィールド: 1行目, カラム\"a\"\n長すぎます"));
    EXPECT_EQ(Cell(limited, 0, 0), u"r0c0") << "a refused field leaves its cell as it was";
    EXPECT_EQ(Cell(limited, 0, 2), u"end");
}

TEST(EditablePaste, WideningMovesTheLargerSelectionColumn) {
    TestEditableData m({u"a", u"b", u"c", u"d", u"e"}, Rows(2, 5));
    m.m_selCol1 = 1, m.m_selRow1 = 0, m.m_selCol2 = 2, m.m_selRow2 = 1;
    // Four fields from column 1 need columns 1 to 4, so the right edge of the selection moves from
    // 2 to 4. Column 0, left of the selection, stays as it was.
    m.PasteText(u"1\t2\t3\t4\n5\t6\t7\t8");
    EXPECT_EQ(m.m_selCol2, 4) << "four fields from column 1 reach the last column";
    EXPECT_EQ(Cell(m, 1, 4), u"8");
    EXPECT_EQ(Cell(m, 0, 0), u"r0c0");
}

TEST_F(EditableGrid, FillRangeIsOneStep) {
    // The corners are column 2 of row 1 and column 0 of row 2. The columns may come in either
    // order, but the rows must run downward, as the last call of this test shows.
    EXPECT_EQ(m.FillRange(POINT{2, 1}, POINT{0, 2}, u"f", -1), 0);
    for (int r = 1; r <= 2; r++)
        for (int c = 0; c < 3; c++)
            EXPECT_EQ(Cell(m, r, c), u"f");
    m.Undo();
    EXPECT_EQ(Cell(m, 2, 2), u"r2c2");
    EXPECT_EQ(m.CanUndo(), 0);
    m.FillRange(POINT{0, 2}, POINT{0, 1}, u"f", -1);
    EXPECT_EQ(m.CanUndo(), 0) << "a second cell above the first fills nothing";
}

TEST_F(EditableGrid, SortIsOneStepWhoseRecordHoldsTheOrder) {
    m.SetCellText(0, 0, u"zz", -1);
    // A direction of -1 sorts downward: "zz" stays on top, followed by r4c0, r3c0, r2c0 and r1c0
    // in row 4.
    int key = 0, dir = -1;
    m.SortData(&key, &dir, 1);
    EXPECT_EQ(Cell(m, 0, 0), u"zz");
    EXPECT_EQ(Cell(m, 4, 0), u"r1c0");
    EXPECT_TRUE(m.IsRowUpdated(0)) << "states move with the rows";
    CUndoHistory* h = m.GetUndoHistory();
    int records = 0, orderBytes = 0;
    // The sort is stored as one record with the row order instead of a record for each moved row.
    // Its length counts 16-bit units, so it is doubled to get bytes: five rows at four bytes each
    // make 20.
    for (CUndoRecord* r = h->SlotRecord(h->CurrentSlot()); r; r = r->m_next) {
        records++;
        if (r->m_kind == GRID_UNDO_SORT_ORDER)
            orderBytes = r->m_textLen * 2;
    }
    EXPECT_EQ(records, 4) << "marker, begin, order, end";
    EXPECT_EQ(orderBytes, 5 * 4);
    // Takes back the sort alone. The edit made before it is a separate step, so "zz" and the
    // updated state of row 0 remain until the second undo.
    m.Undo();
    EXPECT_EQ(Cell(m, 0, 0), u"zz");
    EXPECT_EQ(Cell(m, 1, 0), u"r1c0");
    EXPECT_TRUE(m.IsRowUpdated(0));
    m.Undo();
    EXPECT_EQ(m.IsModified(), 0);
    m.SortData(&key, &dir, 1);
    EXPECT_EQ(m.IsModified(), 1) << "a sort alone counts as a change";
    m.Undo();
    EXPECT_EQ(m.IsModified(), 0);
}

TEST_F(EditableGrid, SwapRowsIsRecorded) {
    m.SwapRows(0, 4);
    EXPECT_EQ(Cell(m, 0, 0), u"r4c0");
    // Shown rows map to data rows, and the swap changes that mapping: row 0 now shows data row 4.
    EXPECT_EQ(m.GetDataRow(0), 4);
    m.Undo();
    EXPECT_EQ(Cell(m, 0, 0), u"r0c0");
}

TEST_F(EditableGrid, CanDeleteAndEditableColumns) {
    EXPECT_EQ(m.CanDeleteRow(-1), 0);
    EXPECT_EQ(m.CanDeleteRow(0), 1);
    // With this flag a column accepts edits in inserted rows but not in fetched ones, so column 2
    // is closed in row 0 and open in the new row 1.
    m.SetColFlag(2, GRID_COL_EDITABLE_INSERTED);
    EXPECT_EQ(m.IsCellEditable(0, 2), 0);
    m.m_cursorRow = 0;
    m.InsertRows(0, 1);
    EXPECT_EQ(m.IsCellEditable(1, 2), 1);
    // Seven is the length of a header such as "+     3": one mark and six places for the number.
    EXPECT_EQ(m.GetRowHeaderWidth(), 7);
}

} // namespace
