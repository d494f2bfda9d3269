// Grid copy formats: the six formats over cells, rows and names, quoting and padding, the
// single-row line end, the transposed layout and the size pass.
#include <algorithm>

#include "../grid_model/GridTestSupport.h"
#include "GridWindowFixture.h"
#include "editctrl/CEditCtrl.h"
#include "platform/window/clipboard.h"
#include "platform/window/seams.h"

namespace {

// Lets a test choose the column sizes the model reports; a column past the end of m_sizes reports
// 4.
class SizedModel : public TableModel {
public:
    using TableModel::TableModel;
    int GetColDataSize(int col) override {
        return col < int(m_sizes.size()) ? m_sizes[size_t(col)] : 4;
    }
    std::vector<int> m_sizes;
};

class GridCopyTest : public GridWindowTest {
protected:
    // The base fixture builds the window with its own model, and the sized one then takes its
    // place. Tests that use this must fill sized, not model.
    void MakeSized(int rows, int cols, DWORD style = kStyle) {
        Make(rows, cols, style);
        sized = std::make_unique<SizedModel>(rows, cols);
        grid.SetGridData(sized.get());
    }
    // A clipboard that can't be opened gives a marker text, so it can't pass for an empty one. The
    // text is copied into a string before the block is unlocked and the clipboard closed.
    U16 Clipboard() {
        U16 text;
        if (!OpenClipboard(grid.m_hWnd))
            return u"<not open>";
        if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
            const WCHAR* p = static_cast<const WCHAR*>(GlobalLock(h));
            text = p ? p : u"";
            GlobalUnlock(h);
        }
        CloseClipboard();
        return text;
    }
    // Runs the two passes as a real copy does: the first asks for a size in bytes, the second
    // writes into a block of that size. Both must get the same format and range, whose ends are
    // inclusive.
    U16 Copy(int format, int r1, int r2, int c1, int c2) {
        size_t bytes = grid.CalcCopySize(format, r1, r2, c1, c2, 0);
        // The block holds what the size pass asked for; the units after it must stay as they
        // are, since on the clipboard they belong to the heap.
        const size_t units = bytes / 2, guard = 64;
        std::vector<WCHAR> buffer(units + guard, u'#');
        grid.WriteCopyText(buffer.data(), format, r1, r2, c1, c2, 0);
        // Reads up to the terminating zero, which the size has to cover as well; hence the + 1 in
        // the next check.
        U16 text(buffer.data());
        EXPECT_LE(text.size() + 1, units) << "the size pass is an upper bound";
        EXPECT_EQ(U16(buffer.data() + units, guard), U16(guard, u'#'))
            << "the write pass wrote past the size it was given";
        return text;
    }
    // The first move, without Shift, sets the anchor, and the second, with Shift tracked, extends
    // to the far corner. The modifiers are reset because they would otherwise make later moves
    // extend too. Points are (column, row).
    void Select(CPoint from, CPoint to) {
        grid.MoveCursor(from, TRUE, FALSE);
        qvkeys::TrackModifiers(Qt::ShiftModifier);
        grid.MoveCursor(to, TRUE, FALSE);
        qvkeys::TrackModifiers(Qt::NoModifier);
    }
    // Members of this class are destroyed before those of its base, so without this step the grid
    // would still point at sized after it is gone.
    void TearDown() override {
        grid.SetGridData(model.get()); // the window leaves this model before it goes
        GridWindowTest::TearDown();
    }
    std::unique_ptr<SizedModel> sized;
};

// Rules the table pins down: CSV quotes every field and doubles inner quotes; tab format quotes a
// field that starts with a quote or holds a tab, so say "hi" stays bare. Several rows end in a
// line break each, while a single row has none at its end.
TEST_F(GridCopyTest, FormatsOverCellsAndRows) {
    MakeSized(5, 3);
    sized->Set(0, 0, u"a");
    sized->Set(0, 1, u"say \"hi\"");
    sized->Set(1, 0, u"\"q");
    sized->Set(1, 1, u"x\ty");
    sized->Set(2, 0, u"abcdef");
    sized->Set(2, 1, u"ab");
    sized->m_names[0] = u"n0";
    sized->m_names[1] = u"name1";
    // In the last case column 0 is 6 wide for "abcdef" and column 1 is 5 for "name1". With a blank
    // after each, a line takes 7 + 6 = 13 columns, which is why the empty row 3 comes out as 13
    // blanks.
    struct Row {
        const char* name;
        DWORD style;
        int format, r1, r2, c1, c2;
        U16 expected;
    } rows[] = {
        {"one cell, tab", kStyle, GRID_COPY_TAB, 0, 0, 0, 0, u"a"},
        {"two rows, csv", kStyle, GRID_COPY_CSV, 0, 1, 0, 1,
         u"\"a\",\"say \"\"hi\"\"\"\r\n\"\"\"q\",\"x\ty\"\r\n"},
        {"tab, quoted when needed", kStyle, GRID_COPY_TAB, 0, 1, 0, 1,
         u"a\tsay \"hi\"\r\n\"\"\"q\"\t\"x\ty\"\r\n"},
        {"empty field, tab", kStyle, GRID_COPY_TAB, 3, 3, 0, 1, u"\t"},
        {"tab, every field quoted", kStyle | GCS_COPYESCAPEQUOTE, GRID_COPY_TAB, 0, 1, 0, 1,
         u"\"a\"\t\"say \"\"hi\"\"\"\r\n\"\"\"q\"\t\"x\ty\"\r\n"},
        {"empty field, every field quoted", kStyle | GCS_COPYESCAPEQUOTE, GRID_COPY_TAB, 3, 3, 0, 1,
         u"\"\"\t\"\""},
        {"names quoted when needed", kStyle, GRID_COPY_TAB_COLNAME, 1, 1, 0, 1,
         u"n0\tname1\r\n\"\"\"q\"\t\"x\ty\""},
        {"empty field csv", kStyle, GRID_COPY_CSV, 3, 3, 0, 0, u"\"\""},
        {"fixed", kStyle, GRID_COPY_FIXED, 2, 2, 0, 1, u"abcdef ab "},
        {"tab with names, one row", kStyle, GRID_COPY_TAB_COLNAME, 2, 2, 0, 1,
         u"n0\tname1\r\nabcdef\tab"},
        {"csv with names", kStyle, GRID_COPY_CSV_COLNAME, 0, 0, 0, 0, u"\"n0\"\r\n\"a\""},
        {"fixed with names", kStyle, GRID_COPY_FIXED_COLNAME, 2, 3, 0, 1,
         u"n0     name1 \r\nabcdef ab    \r\n             \r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The style is set again for each case, or the flag that quotes every field would carry
        // over into the cases after it.
        grid.SetGridStyle(row.style, FALSE);
        EXPECT_EQ(Copy(row.format, row.r1, row.r2, row.c1, row.c2), row.expected);
    }
}

// A fixed-width field is as wide as the widest text of its column in the copy, counted in
// display columns (a full-width character two), plus one blank; whatever the column's size
// says, nothing is cut.
TEST_F(GridCopyTest, FixedWidthFieldsFitTheWidestTextOfTheirColumn) {
    // Example for the second case: 日本 and ｶﾅｶﾅ both take four columns, so each gets one blank. The
    // surrogate pair is two units but one full-width character, so with "a" it takes three columns
    // and gets one blank, and "ab" gets two.
    struct Row {
        const char* name;
        DWORD style;
        int format, r1, r2, c1, c2;
        U16 expected;
    } rows[] = {
        {"dates, texts, numbers", kStyle, GRID_COPY_FIXED, 0, 1, 0, 2,
         u"2024-03-15 varchar text 12    \r\n2024-3-1   x            12345 \r\n"},
        {"full-width and surrogate pairs", kStyle, GRID_COPY_FIXED, 2, 3, 0, 1,
         u"日本 \U00020BB7a \r\nｶﾅｶﾅ ab  \r\n"},
        {"names count", kStyle, GRID_COPY_FIXED_COLNAME, 3, 3, 0, 1,
         u"名前 c1 \r\nｶﾅｶﾅ ab "},
        {"one cell", kStyle, GRID_COPY_FIXED, 0, 0, 0, 0, u"2024-03-15 "},
        {"transposed, row headers count", kStyle | GCS_SWAPROWCOL, GRID_COPY_FIXED_COLNAME, 0, 1,
         0, 0, u""},
    };
    MakeSized(4, 3);
    sized->m_sizes = {3, 3, 0}; // the server's internal sizes, which are no display widths
    sized->Set(0, 0, u"2024-03-15");
    sized->Set(0, 1, u"varchar text");
    sized->Set(0, 2, u"12");
    sized->Set(1, 0, u"2024-3-1");
    sized->Set(1, 1, u"x");
    sized->Set(1, 2, u"12345");
    sized->Set(2, 0, u"日本");
    sized->Set(2, 1, u"\U00020BB7a");
    sized->Set(3, 0, u"ｶﾅｶﾅ");
    sized->Set(3, 1, u"ab");
    sized->m_names[0] = u"名前";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        grid.SetGridStyle(row.style, FALSE);
        U16 text = Copy(row.format, row.r1, row.r2, row.c1, row.c2);
        // The expected text is built here because it depends on the row headers the model gives.
        // Both headers are padded to one width so that the fields line up.
        if (row.style & GCS_SWAPROWCOL) {
            // Each line: the widest row header, a blank, then the field.
            U16 h0 = sized->GetRowHeaderText(0), h1 = sized->GetRowHeaderText(1);
            size_t w = std::max(h0.size(), h1.size()) + 1;
            EXPECT_EQ(text, h0 + U16(w - h0.size(), u' ') + u"2024-03-15 \r\n" + h1 +
                                U16(w - h1.size(), u' ') + u"2024-3-1   ")
                << "a single column of the view: no final line end";
        } else {
            EXPECT_EQ(text, row.expected);
        }
        // Stricter than the bound in Copy: for fixed width the size must be exact, two bytes a
        // unit with the final zero. Padding is worked out in display columns, but the size has to
        // count units.
        EXPECT_EQ((text.size() + 1) * 2, grid.CalcCopySize(row.format, row.r1, row.r2, row.c1,
                                                           row.c2, 0))
            << "the size pass counts what the write pass writes";
    }
}

// A model of rows that all hold one long text, without storing it more than once.
class LongTextModel : public TableModel {
public:
    // One column, and the same string for every cell, so a copy of gigabytes can be asked for
    // while the model holds a single row's text.
    LongTextModel(int rows, size_t units) : TableModel(rows, 1), m_text(units, u'x') {}
    const WCHAR* GetCellText(int, int) override { return m_text.c_str(); }
    U16 m_text;
};

TEST_F(GridCopyTest, ACopyTooLargeForTheClipboardIsRefusedWithAMessage) {
    std::vector<U16> boxes;
    // The hook notes the text and answers at once, so no box waits for a user. It refers to the
    // local boxes, so the old hook must be back before the test ends.
    MessageBoxHook old =
        SetMessageBoxHook([&boxes](HWND, const CString& text, const CString&, UINT) {
            boxes.push_back(text.str());
            return IDOK;
        });
    Make(1, 1);
    model->Set(0, 0, u"before");
    // A small copy comes first, so that the check after the refusal can tell an untouched
    // clipboard from an emptied one.
    ASSERT_TRUE(grid.CopyGridText(GRID_COPY_TAB, 0));
    // 1025 rows of 2^20 units: just over 2^31 bytes.
    LongTextModel huge(1025, size_t(1) << 20);
    huge.EnsureColWidths();
    grid.SetGridData(&huge);
    grid.MoveCursor(CPoint(0, 0), TRUE, FALSE);
    grid.SelectAll();
    // 1024 rows of 2^21 bytes make 2^31 exactly, and the 1025th takes the text past it:
    // 2,149,580,800 bytes before line ends. The refusal must come before the clipboard is emptied.
    EXPECT_FALSE(grid.CopyGridText(GRID_COPY_TAB, 0));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], U16(EDIT_CLIPBOARD_TOO_LARGE_TEXT));
    EXPECT_EQ(Clipboard(), u"before") << "the clipboard keeps what it had";
    // huge is a local and goes before the grid does, so the grid is given the fixture's model
    // again first.
    grid.SetGridData(model.get());
    SetMessageBoxHook(old);
}

TEST_F(GridCopyTest, TheTransposedLayoutStartsLinesWithTheRowHeaders) {
    MakeSized(3, 2, kStyle | GCS_SWAPROWCOL);
    sized->Set(0, 0, u"a");
    // Quotes are the worst case for the size pass: 300 of them become 600 and two more around the
    // field. The guard units in Copy show whether the size allowed for that.
    sized->Set(1, 0, U16(300, u'"'));
    EXPECT_EQ(Copy(GRID_COPY_TAB_COLNAME, 0, 0, 0, 1).substr(0, 7),
              U16(sized->GetRowHeaderText(0)) + u"\t");
    U16 one = Copy(GRID_COPY_TAB, 0, 1, 0, 0);
    EXPECT_EQ(one.substr(one.size() - 1), u"\"")
        << "a single column of the view: no final line end";
    // With two columns in the range each line ends in a line break, the last one included, unlike
    // the single column above.
    U16 csv = Copy(GRID_COPY_CSV_COLNAME, 0, 2, 0, 1);
    EXPECT_EQ(csv.substr(csv.size() - 2), u"\r\n");
}

// A record copied in the transposed view and pasted onto another gives it every field of the
// copied one: an empty last field, whose line had no line break after it, was not pasted.
TEST_F(GridCopyTest, ARecordCopiedInTheTransposedViewPastesBackEveryField) {
    struct Case {
        const char* name;
        std::vector<U16> record; // "\x01" is NULL
    } cases[] = {
        {"empty last field", {u"1", u"a", u""}},
        {"NULL last field", {u"1", u"a", u"\x01"}},
        {"two empty fields at the end", {u"1", u"", u""}},
        {"empty middle field", {u"1", u"", u"c"}},
        {"quote-only last field", {u"1", u"a", u"\""}},
    };
    // The window starts with a small model of its own, which stands in between cases while the
    // records change.
    Make(1, 1, kStyle | GCS_SWAPROWCOL);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second record starts with values unlike those of the first in every field, so a
        // field the paste skipped shows up as a difference.
        TestEditableData records({u"id", u"name", u"memo"}, {c.record, {u"2", u"old", u"old"}});
        CGridData_SwapRowCol swapped;
        swapped.SetInner(&records);
        swapped.EnsureColWidths();
        grid.SetGridData(&swapped);
        Select(CPoint(0, 0), CPoint(0, 2)); // the view's column 0: the first record's fields
        ASSERT_TRUE(grid.CopyGridText(GRID_COPY_TAB, 0));
        // The copied selection is dropped so that the paste starts at the cursor, in view column
        // 1, which is the second record.
        grid.ClearSelection(TRUE);
        grid.MoveCursor(CPoint(1, 0), TRUE, FALSE);
        grid.PasteText();
        for (int col = 0; col < 3; col++)
            EXPECT_EQ(Cell(records, 1, col), Cell(records, 0, col)) << "field " << col;
        // records and swapped end with this turn of the loop, so the grid must let go of them
        // first.
        grid.SetGridData(model.get());
    }
}

TEST_F(GridCopyTest, CopyPutsTheSelectionOrTheCursorCellOnTheClipboard) {
    MakeSized(5, 3);
    sized->Set(1, 1, u"b");
    sized->Set(2, 2, u"c");
    // Without a selection the cursor cell alone is copied, with no line end after it.
    grid.MoveCursor(CPoint(1, 1), TRUE, FALSE);
    ASSERT_TRUE(grid.CopyGridText(GRID_COPY_TAB, 0));
    EXPECT_EQ(Clipboard(), u"b");
    // Selected from the lower right corner to the upper left; the copy still runs from row 1 to
    // row 2 and from column 1 to column 2, with empty cells as empty fields.
    Select(CPoint(2, 2), CPoint(1, 1));
    ASSERT_TRUE(grid.CopyGridText(GRID_COPY_TAB, 0));
    EXPECT_EQ(Clipboard(), u"b\t\r\n\tc\r\n");
}

TEST_F(GridCopyTest, NothingIsCopiedWithoutACursor) {
    // Rows without a column leave no cell for the cursor to stand on, so there is nothing to copy
    // and the call returns false.
    Make(3, 0);
    EXPECT_FALSE(grid.CopyGridText(GRID_COPY_TAB, 0));
}

} // namespace
