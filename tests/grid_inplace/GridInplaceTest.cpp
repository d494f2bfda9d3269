// The grid's in-place editor: opening by typing, Backspace and double click, committing with
// Tab, Enter and Esc, refused commits, colours, line breaks, undo, focus and the editor style.
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <functional>

#include "GridInplaceFixture.h"
#include "grid/CGridData_SwapRowCol.h"
#include "platform/window/clipboard.h"
#include "platform/window/imm.h"

namespace {

// Both characters are sent as WM_CHAR to the grid window, not to the editor, so the second one
// also checks that the grid hands input on while its editor is open.
TEST_F(GridInplaceTest, TypingReplacesTheCellTextAndTabStoresItAndMovesRight) {
    MakeData();
    Type(u'x');
    ASSERT_TRUE(grid.IsEditorShown());
    EXPECT_EQ(EditorText(), u"x") << "the old text was selected and replaced";
    EXPECT_EQ(Editor()->GetEditData()->GetCursor(), (EditPos{1, 0})) << "caret after it";
    Type(u'y'); // typed while the editor is open goes on into it
    EXPECT_EQ(EditorText(), u"xy");
    EditorKey(VK_TAB);
    EXPECT_FALSE(grid.IsEditorShown());
    EXPECT_EQ(Text(1, 1), u"xy");
    // Two typed characters make one write: the table is touched at the commit, not at each key.
    EXPECT_EQ(data->writes, 1);
    // CPoint holds column then row, the reverse of Text(row, col): Tab moves from column 1 to
    // column 2 of row 1.
    EXPECT_EQ(Cursor(), CPoint(2, 1));
    EXPECT_EQ(parent.Count(GCN_DATACHANGED) > 0, true);
}

// The four rounds share one table and edit the same cell, so its text grows from "r1c1!" to
// "r1c1!!!!". That is why only the last character is compared, and why each round first puts the
// cursor back on (1, 1).
TEST_F(GridInplaceTest, TabEnterAndTheirShiftFormsMoveAfterTheCommit) {
    struct Row {
        const char* name;
        UINT key;
        Qt::KeyboardModifiers mods;
        CPoint after;
    } rows[] = {{"Tab", VK_TAB, Qt::NoModifier, {2, 1}},
                {"Shift+Tab", VK_TAB, Qt::ShiftModifier, {0, 1}},
                {"Enter", VK_RETURN, Qt::NoModifier, {1, 2}},
                {"Shift+Enter", VK_RETURN, Qt::ShiftModifier, {1, 0}}};
    MakeData();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        grid.MoveCursor(CPoint(1, 1), TRUE, FALSE);
        // The first argument chooses the caret: FALSE puts it behind the loaded text, so the "!"
        // is appended, and TRUE puts it at the start. The second argument gives the editor the
        // focus; with FALSE the grid keeps it.
        ASSERT_TRUE(grid.StartEditing(FALSE, TRUE));
        Editor()->InsertText(u"!", FALSE);
        EditorKey(row.key, row.mods);
        EXPECT_FALSE(grid.IsEditorShown());
        EXPECT_EQ(Cursor(), row.after);
        EXPECT_EQ(Text(1, 1).back(), u'!');
    }
}

TEST_F(GridInplaceTest, BackspaceOpensAnEmptyEditorAndEnterStoresTheEmptyText) {
    MakeData();
    // Backspace arrives as the character 8. It opens the editor like a letter does, but only the
    // replacing of the old text takes effect and no character is inserted.
    Type(8);
    ASSERT_TRUE(grid.IsEditorShown());
    EXPECT_EQ(EditorText(), u"");
    EditorKey(VK_RETURN);
    EXPECT_FALSE(grid.IsEditorShown());
    EXPECT_EQ(Text(1, 1), u"");
    // An empty text counts as a change from "r1c1", so it is written like any other.
    EXPECT_EQ(data->writes, 1);
    EXPECT_EQ(Cursor(), CPoint(1, 2));
}

// TypeBurst looks up the focus for each key and processes no posted events in between. The first
// key must therefore open the editor, put its own character in and move the focus before it
// returns; if any of this were posted for later, "ales" could arrive ahead of the "S".
TEST_F(GridInplaceTest, KeysTypedInOneBurstReachTheCellInTheOrderTyped) {
    struct Row {
        const char* name;
        const char16_t* keys;
        const char16_t* text;
    } rows[] = {{"letters", u"Sales", u"Sales"}, {"Backspace first", u"\bab", u"ab"}};
    MakeData();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Enter left the cursor one row down, so it goes back. In the second round the cell holds
        // "Sales", and the Backspace has to drop that text: "ab" is expected, not "Salesab".
        grid.MoveCursor(CPoint(1, 1), TRUE, FALSE);
        PumpEvents();
        ASSERT_FALSE(grid.IsEditorShown());
        TypeBurst(row.keys);
        PumpEvents();
        ASSERT_TRUE(grid.IsEditorShown());
        EXPECT_EQ(EditorText(), U16(row.text));
        EditorKey(VK_RETURN);
        EXPECT_EQ(Text(1, 1), U16(row.text));
    }
}

// A Tab or Enter in a burst stores the text and moves the cursor before the next key of the
// burst is delivered: what is typed after it goes to the next cell, never to the one left.
TEST_F(GridInplaceTest, KeysTypedInOneBurstAfterTabOrEnterGoToTheNextCell) {
    struct Row {
        const char* name;
        const char16_t* keys;
        CPoint next;          // the cell moved to, from the cell typed into first
        const char16_t* text; // the text of the cell moved to, or of the editor open on it
        bool editing;
        CPoint cursor;        // after the burst, from the cell typed into first
    } rows[] = {{"Tab then Delete", u"ab\t\x7f", {1, 0}, u"", false, {1, 0}},
                {"Tab then letters", u"ab\tcd", {1, 0}, u"cd", true, {1, 0}},
                {"Enter then letters", u"ab\rcd", {0, 1}, u"cd", true, {0, 1}},
                {"Tab, letters, Enter", u"ab\tcd\r", {1, 0}, u"cd", false, {1, 1}}};
    // Each round starts three rows lower, at rows 0, 3, 6 and 9. The last one also reaches row 10
    // when Enter moves down, so twelve rows are enough.
    MakeData(12);
    int y = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        grid.MoveCursor(CPoint(0, y), TRUE, FALSE);
        PumpEvents();
        TypeBurst(row.keys);
        PumpEvents();
        EXPECT_EQ(Text(y, 0), u"ab") << "the cell left keeps what was typed into it";
        EXPECT_EQ(Cursor(), CPoint(row.cursor.x, y + row.cursor.y));
        ASSERT_EQ(grid.IsEditorShown() != 0, row.editing);
        // Where the burst leaves an editor open, its text is not in the table yet. Esc commits it
        // without moving the cursor, which lets the next check read the table in both cases and
        // leaves no editor open for the next round.
        if (row.editing)
            EditorKey(VK_ESCAPE);
        EXPECT_EQ(Text(y + row.next.y, row.next.x), U16(row.text));
        // Untouched rows for the next round, so that text stored by an earlier one cannot satisfy
        // its checks.
        y += 3;
    }
}

// Two ways to end with the loaded text are tried: closing without a change, and changing then
// undoing. The commit has to compare with what was loaded, not ask whether a key was pressed.
TEST_F(GridInplaceTest, AnUnchangedTextIsNotWritten) {
    MakeData();
    ASSERT_TRUE(grid.StartEditing(FALSE, TRUE));
    EXPECT_EQ(EditorText(), u"r1c1");
    EditorKey(VK_RETURN);
    EXPECT_EQ(data->writes, 0) << "opened and closed";
    // Enter moves down even though nothing was written, so the second half of the test edits the
    // cell "r2c1".
    EXPECT_EQ(Cursor(), CPoint(1, 2));

    ASSERT_TRUE(grid.StartEditing(FALSE, TRUE));
    Editor()->InsertText(u"zz", FALSE);
    EXPECT_TRUE(grid.CanUndo());
    // UndoEdit, CanUndo and CanRedo of the grid act on the editor's history while it is open and
    // on the table's otherwise; the table's own state is asked from data at the end.
    grid.UndoEdit(); // the editor's own undo while it is open
    EXPECT_EQ(EditorText(), u"r2c1");
    EXPECT_FALSE(grid.CanUndo()) << "the loaded text is the clean state";
    EXPECT_TRUE(grid.CanRedo());
    // TRUE means that the editor closed, not that something was stored.
    EXPECT_TRUE(grid.EndEditing());
    EXPECT_EQ(data->writes, 0) << "a change undone back to the loaded text";
    EXPECT_FALSE(data->CanUndo()) << "the table was never touched";
}

// Esc is a commit here, not a cancel: it differs from Enter only in leaving the cursor where it
// is. With the caret at the start, the ">" lands before "r1c1".
TEST_F(GridInplaceTest, EscStoresTheTextAndKeepsTheCursorCell) {
    MakeData();
    ASSERT_TRUE(grid.StartEditing(TRUE, TRUE));
    EXPECT_EQ(Editor()->GetEditData()->GetCursor(), (EditPos{0, 0})) << "caret at the start";
    Editor()->InsertText(u">", FALSE);
    EditorKey(VK_ESCAPE);
    EXPECT_FALSE(grid.IsEditorShown());
    EXPECT_EQ(Text(1, 1), u">r1c1");
    EXPECT_EQ(Cursor(), CPoint(1, 1));
}

// A refused commit keeps the editor open with the typed text, says why, and nothing that
// would take the editor off its cell (Tab, a cursor move, a click, a table operation) runs.
TEST_F(GridInplaceTest, ARefusedTextStaysInTheOpenEditorWithTheReason) {
    MakeData();
    // The table still counts a refused call in its writes, but returns 1 before the text is
    // stored.
    data->refuse = 1;
    data->error = u"値が不正です";
    Type(u'q');
    EditorKey(VK_TAB);
    ASSERT_TRUE(grid.IsEditorShown()) << "the typed text is kept";
    EXPECT_EQ(EditorText(), u"q");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], u"値が不正です|Error");
    EXPECT_EQ(Cursor(), CPoint(1, 1)) << "the Tab does nothing more";
    EXPECT_EQ(Text(1, 1), u"r1c1");

    // Moving the cursor first tries to commit the open edit. Since that is refused again, the move
    // is dropped and one more message box is recorded; the click and InsertRows below go the same
    // way.
    grid.MoveCursor(CPoint(2, 2), FALSE, FALSE);
    EXPECT_EQ(Cursor(), CPoint(1, 1)) << "the cursor stays on the edited cell";
    EXPECT_TRUE(grid.IsEditorShown());
    grid.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PumpEvents();
    EXPECT_EQ(Cursor(), CPoint(1, 1));
    int rows = data->GetRowCount();
    EXPECT_EQ(grid.InsertRows(1), 0);
    EXPECT_EQ(data->GetRowCount(), rows) << "no row inserted under the open editor";
    EXPECT_EQ(EditorText(), u"q");

    // With an empty error text the model has no reason to give, so the grid must show a message of
    // its own.
    data->error.clear(); // refused without a text of the model's: still told
    EXPECT_FALSE(grid.EndEditing());
    // One box for each refused attempt: the Tab, the cursor move, the click, InsertRows and the
    // explicit EndEditing.
    ASSERT_EQ(boxes.size(), 5u);
    EXPECT_EQ(boxes.back(), u"この値はセルに設定できません。|Error");

    data->refuse = 0; // the text is taken once the model accepts it
    EditorKey(VK_TAB);
    EXPECT_FALSE(grid.IsEditorShown());
    EXPECT_EQ(Text(1, 1), u"q");
    EXPECT_EQ(Cursor(), CPoint(2, 1));
}

TEST_F(GridInplaceTest, TheUpdateColourShowsOnlyOnACleanCellOfAnUntouchedRow) {
    MakeData();
    ASSERT_TRUE(grid.StartEditing(FALSE, TRUE));
    // The same editor control serves both edits of this test, so this pointer and the display data
    // reference below are still used after the first edit has ended.
    CEditCtrl* e = Editor();
    EXPECT_TRUE(e->GetEditStyle() & ECS_MODIFIEDCOLOR);
    EXPECT_EQ(e->m_modifiedBackground, Color(GRID_COLOR_UPDATE));
    const CEditDispData& disp = e->GetEditData()->GetDispData();
    COLORREF clean = disp.GetColor(EDIT_COLOR_BG);
    // Before any change the editor takes the background of the cell it covers, so opening it does
    // not alter the look of the cell.
    EXPECT_EQ(clean, grid.GetCellBackground(1, 1));
    EXPECT_EQ(disp.GetColor(EDIT_COLOR_TEXT), Color(GRID_COLOR_TEXT));
    Type(u'm'); // the first change turns the editor to the update colour
    EXPECT_EQ(disp.GetColor(EDIT_COLOR_BG), Color(GRID_COLOR_UPDATE));
    EXPECT_TRUE(grid.EndEditing());
    ASSERT_TRUE(data->IsCellModified(1, 1));

    // The colour flag is decided anew at each opening. The first commit marked the cell as
    // modified, so the flag is now off and typing leaves the editor in the cell's own background.
    ASSERT_TRUE(grid.StartEditing(FALSE, TRUE)); // the same cell, now modified
    EXPECT_FALSE(e->GetEditStyle() & ECS_MODIFIEDCOLOR);
    Type(u'n');
    EXPECT_EQ(disp.GetColor(EDIT_COLOR_BG), grid.GetCellBackground(1, 1));
    EXPECT_TRUE(grid.EndEditing());
}

TEST_F(GridInplaceTest, NothingOpensWhereEditingIsNotAsked) {
    MakeData();
    struct Row {
        const char* name;
        int dragging;
        Qt::KeyboardModifiers mods;
        WCHAR ch;
    } rows[] = {{"while drag-selecting", 2, Qt::NoModifier, u'a'},
                {"with Ctrl", 0, Qt::ControlModifier, u'a'},
                {"CR", 0, Qt::NoModifier, u'\r'},
                {"Tab", 0, Qt::NoModifier, u'\t'},
                {"Esc", 0, Qt::NoModifier, 0x1B}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The drag state is set straight on the model and reset below before the check, so that
        // one row of the table cannot keep the following ones from opening an editor.
        data->m_dragging = row.dragging;
        // A message sent directly carries no modifier state, so the modifiers are set around the
        // call and cleared again at once.
        qvkeys::TrackModifiers(row.mods);
        grid.SendMessage(WM_CHAR, row.ch, 1);
        qvkeys::TrackModifiers(Qt::NoModifier);
        PumpEvents();
        data->m_dragging = 0;
        EXPECT_FALSE(grid.IsEditorShown());
    }
    grid.SetGridData(model.get()); // a table that cannot be edited
    // The cursor belongs to the model, not to the window, so it has to be placed again after the
    // models are switched.
    grid.MoveCursor(CPoint(1, 1), TRUE, FALSE);
    Type(u'a');
    EXPECT_FALSE(grid.IsEditorShown());
    EXPECT_FALSE(grid.StartEditing(FALSE, TRUE));
    // InsertNewline returns 0 when no editor is open and 1 when it has put a break in.
    EXPECT_EQ(grid.InsertNewline(), 0);
}

TEST_F(GridInplaceTest, ADoubleClickOpensTheEditorOverTheCell) {
    MakeData();
    // CellPoint takes the column first: (2, 3) is row 3, column 2, whose text is "r3c2".
    CPoint p = CellPoint(2, 3);
    Mouse(WM_LBUTTONDOWN, p);
    Mouse(WM_LBUTTONUP, p);
    Mouse(WM_LBUTTONDBLCLK, p);
    ASSERT_TRUE(grid.IsEditorShown());
    EXPECT_EQ(Cursor(), CPoint(2, 3));
    EXPECT_EQ(EditorText(), u"r3c2");
    CRect cell, editor;
    grid.GetCellRect(2, 3, &cell);
    Editor()->GetWindowRect(&editor);
    // GetWindowRect gives screen coordinates while the cell's rectangle is in the grid's client
    // area, so one is converted before they are compared.
    grid.ScreenToClient(&editor);
    EXPECT_EQ(editor.left, cell.left + 2);
    EXPECT_EQ(editor.top, cell.top + 1);
    // With a cell from 10 to 50 across, the editor goes from 12 to 49: two in from the left, and
    // on the right two back and one added. The vertical edges are worked out the same way with one
    // instead of two.
    EXPECT_EQ(editor.right, cell.right - 2 + 1);
    EXPECT_EQ(editor.bottom, cell.bottom - 1 + 1);
    PumpEvents(); // the replayed click lands somewhere; the editor stays open
    grid.MoveCursor(CPoint(0, 0), TRUE, FALSE);
    EXPECT_FALSE(grid.IsEditorShown()) << "a cursor move ends editing";
}

// Each way out has to commit before it does its own work. Otherwise the text would go to the cell
// or model that is current afterwards, or be lost when the layout or the rows change.
TEST_F(GridInplaceTest, EveryWayOutOfTheEditorCommitsIntoTheEditedCell) {
    struct Row {
        const char* name;
        std::function<void()> leave;
    } rows[] = {
        {"cursor move", [this] { grid.MoveCursor(CPoint(0, 3), TRUE, FALSE); }},
        {"relayout", [this] { grid.RecalcLayout(); }},
        {"click on another cell",
         [this] {
             Mouse(WM_LBUTTONDOWN, CellPoint(2, 2));
             Mouse(WM_LBUTTONUP, CellPoint(2, 2));
         }},
        {"a table operation", [this] { grid.DeleteEmptyRows(1); }},
        {"another model", [this] { grid.SetGridData(model.get()); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MakeData();
        ASSERT_TRUE(grid.StartEditing(FALSE, TRUE));
        Editor()->InsertText(u"+", FALSE);
        row.leave();
        EXPECT_FALSE(grid.IsEditorShown());
        // The text is read from data and not through the grid, so the check also works after the
        // round that shows another model.
        EXPECT_EQ(Text(1, 1).substr(1), u"1c1+") << "the cell that was edited";
        // MakeData builds everything again in the next round. The window goes first and then lets
        // go of its model, because the grid holds a plain pointer to a table that is about to be
        // replaced.
        grid.DestroyWindow();
        grid.SetGridData(nullptr); // the next round replaces both tables
    }
}

TEST_F(GridInplaceTest, TheTransposedViewEditsTheRecordUnderItsColumn) {
    MakeData();
    // The wrapper holds no texts of its own; edits pass through it into data. In the view a column
    // is a record and a row is a field, so CPoint(2, 1) reaches "r2c1", where the plain view would
    // show "r1c2".
    CGridData_SwapRowCol swapped;
    swapped.SetInner(data.get());
    swapped.EnsureColWidths();
    grid.SetGridStyle(kStyle | GCS_SWAPROWCOL, FALSE);
    grid.SetGridData(&swapped);
    grid.MoveCursor(CPoint(2, 1), TRUE, FALSE); // record 2, field 1
    ASSERT_TRUE(grid.StartEditing(FALSE, TRUE));
    EXPECT_EQ(EditorText(), u"r2c1");
    EXPECT_TRUE(Editor()->GetEditStyle() & ECS_MODIFIEDCOLOR);
    Editor()->InsertText(u"!", FALSE);
    EditorKey(VK_RETURN);
    EXPECT_EQ(Text(2, 1), u"r2c1!");
    EXPECT_TRUE(data->IsRowUpdated(2));
    EXPECT_EQ(Cursor(), CPoint(2, 2)) << "Enter goes down to the next field";
    grid.MoveCursor(CPoint(2, 1), TRUE, FALSE);
    ASSERT_TRUE(grid.StartEditing(FALSE, TRUE));
    EXPECT_FALSE(Editor()->GetEditStyle() & ECS_MODIFIEDCOLOR) << "that cell is modified now";
    EXPECT_TRUE(grid.EndEditing());
    // The wrapper is a local object, so the grid must go back to data before the function returns
    // and the wrapper is destroyed.
    grid.SetGridData(data.get());
}

// The editor writes one kind of line break; the cell's own kinds come back unchanged. A cell
// without breaks takes LF, the break a text column holds (it once took CR LF).
TEST_F(GridInplaceTest, LineBreaksComeBackAsTheCellHadThem) {
    struct Row {
        const char* name;
        U16 text, after;
    } rows[] = {{"LF", u"a\nb", u"a\nb\nX"},
                {"CR LF", u"a\r\nb", u"a\r\nb\r\nX"},
                {"CR", u"a\rb", u"a\rb\rX"},
                {"mixed", u"a\nb\r\nc\rd", u"a\nb\r\nc\rd\nX"},
                {"none", u"ab", u"ab\nX"},
                {"empty", u"", u"\nX"}};
    MakeData();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // SetCellText returns 0 when the text was taken. Each round overwrites the cell, so the
        // kind of break found in it comes from this row alone.
        ASSERT_EQ(grid.SetCellText(1, 1, row.text.c_str(), int(row.text.size())), 0);
        ASSERT_TRUE(grid.StartEditing(FALSE, TRUE));
        EXPECT_EQ(EditorText(), row.text) << "loaded and read back unchanged";
        // The new line takes the kind of break the cell already uses: "a\rb" becomes "a\rb\rX". In
        // the mixed row each kind occurs once, and the first one met, LF, is used.
        EXPECT_EQ(grid.InsertNewline(), 1);
        Editor()->InsertText(u"X", FALSE);
        EXPECT_TRUE(grid.EndEditing());
        EXPECT_EQ(Text(1, 1), row.after);
    }
}

TEST_F(GridInplaceTest, TheLengthLimitOfTheCellHoldsInTheEditor) {
    MakeData();
    CountingData limited(std::vector<U16>{u"a"}, std::vector<std::vector<U16>>{{u"a\nb"}});
    limited.maxLen = 5;
    limited.EnsureColWidths();
    grid.SetGridData(&limited);
    grid.MoveCursor(CPoint(0, 0), TRUE, FALSE);
    ASSERT_TRUE(grid.StartEditing(FALSE, TRUE));
    // "a\nb" takes three of the five units, which leaves room for "12". Were the break counted as
    // two units, only the "1" would fit.
    Editor()->InsertText(u"12345", FALSE);
    EXPECT_TRUE(grid.EndEditing());
    EXPECT_EQ(Cell(limited, 0, 0), u"a\nb12") << "an LF cell counts its break as one unit";

    // A text from the server longer than the limit is loaded whole, never cut and written back.
    CountingData longer(std::vector<U16>{u"a"}, std::vector<std::vector<U16>>{{U16(1030, u'x')}});
    longer.EnsureColWidths();
    grid.SetGridData(&longer);
    grid.MoveCursor(CPoint(0, 0), TRUE, FALSE);
    ASSERT_TRUE(grid.StartEditing(FALSE, TRUE));
    EXPECT_EQ(EditorText().size(), 1030u);
    Editor()->InsertText(u"y", FALSE);
    EXPECT_EQ(EditorText().size(), 1030u) << "no room to grow";
    // Deleting must work in a text that is over the limit, even when the result is still too long:
    // 1029 against the default limit of 1024.
    EditorKey(VK_BACK);
    EXPECT_EQ(EditorText().size(), 1029u);
    EXPECT_FALSE(grid.EndEditing()) << "still too long for the cell: refused";
    EXPECT_TRUE(grid.IsEditorShown()) << "the refused text stays in the editor";
    EXPECT_EQ(EditorText().size(), 1029u);
    EXPECT_EQ(Cell(longer, 0, 0), U16(1030, u'x'));
    // The undo restores all 1030 characters. They equal the loaded text, so the edit can close
    // without a write and the limit is not applied to it.
    Editor()->Undo(); // back to the loaded text: nothing to commit
    EXPECT_TRUE(grid.EndEditing());
    int count = -1;
    // The limit applies to the result of a replacement, not to the text before it: 1030 characters
    // are 515 pairs, each replaced by one "x". The count is of cells, so it is 1.
    EXPECT_EQ(grid.ReplaceAllCells(u"xx", u"x", TRUE, TRUE, FALSE, FALSE, &count), 0);
    EXPECT_EQ(count, 1) << "short enough after the replacement";
    EXPECT_EQ(Cell(longer, 0, 0), U16(515, u'x'));
    // Both tables above are local, so the grid has to leave them before they are destroyed.
    grid.SetGridData(data.get());
}

TEST_F(GridInplaceTest, TheClipboardCommandsActOnTheOpenEditor) {
    MakeData();
    ASSERT_TRUE(grid.StartEditing(FALSE, TRUE));
    // While the editor is open, these questions are about its selection, not the grid's. Opening
    // with the caret at the end selects nothing, so there is nothing to cut.
    EXPECT_FALSE(grid.HasSelection());
    EXPECT_FALSE(grid.CanCut());
    grid.SelectAll();
    EXPECT_TRUE(grid.HasSelection()) << "the editor's selection";
    EXPECT_TRUE(grid.CanCut());
    EXPECT_TRUE(grid.CanCopy());
    grid.CutCells();
    EXPECT_EQ(EditorText(), u"");
    EXPECT_TRUE(grid.IsEditorShown());
    EXPECT_TRUE(grid.CanPaste());
    // The cut put "r1c1" on the clipboard and emptied the editor. Each paste leaves the caret
    // behind the inserted text, so the second one appends.
    grid.PasteText();
    grid.PasteText();
    EXPECT_EQ(EditorText(), u"r1c1r1c1");
    EXPECT_EQ(data->writes, 0) << "the table waits for the commit";
    EXPECT_TRUE(grid.EndEditing());
    EXPECT_EQ(Text(1, 1), u"r1c1r1c1");
}

// What happens depends on where the focus comes from: arriving in the grid from another window it
// is passed on to the editor, but going from the editor to the grid it ends the edit and commits.
TEST_F(GridInplaceTest, TheFocusLeavingForAnotherWindowKeepsTheEditorOpen) {
    MakeData();
    CWnd other;
    ASSERT_TRUE(other.Create(u"QvGridTestParent", u"", WS_CHILD | WS_VISIBLE,
                             CRect(0, 500, 50, 550), &parent, 7));
    ASSERT_TRUE(grid.StartEditing(FALSE, TRUE));
    Editor()->InsertText(u"+", FALSE);
    other.SetFocus();
    PumpEvents();
    EXPECT_TRUE(grid.IsEditorShown());
    grid.SetFocus();
    PumpEvents();
    EXPECT_EQ(::GetFocus(), Editor()->m_hWnd) << "the editor gets the focus back";
    grid.SetFocus(); // now the focus goes from the editor to the grid: editing ends
    PumpEvents();
    EXPECT_FALSE(grid.IsEditorShown());
    EXPECT_EQ(Text(1, 1), u"r1c1+");
    other.DestroyWindow();
}

// A pane of a splitter ends its edit whenever the focus moves. A refused text was refused and
// told again on every such move: a question box opened over it, the box telling the refusal
// took the focus back, and closing that box gave the question the focus again, without end.
TEST_F(GridInplaceTest, ARefusedTextIsToldOnceWhileTheFocusComesAndGoes) {
    MakeData();
    // This makes the grid behave as a splitter pane, where every focus move tries to end the edit;
    // in the plain grid of the test above, leaving for another window does not.
    grid.SetUseParentScrollBar(TRUE);
    CWnd other;
    ASSERT_TRUE(other.Create(u"QvGridTestParent", u"", WS_CHILD | WS_VISIBLE,
                             CRect(0, 500, 50, 550), &parent, 7));
    data->refuse = 1;
    data->error = u"長すぎます";
    Type(u'q');
    EXPECT_FALSE(grid.EndEditing());
    ASSERT_EQ(boxes.size(), 1u);
    // Each round has two focus moves, away and back, so the refused "q" gets four more chances to
    // be told again.
    for (int round = 0; round < 2; round++) {
        other.SetFocus();
        PumpEvents();
        grid.SetFocus();
        PumpEvents();
    }
    EXPECT_EQ(boxes.size(), 1u) << "the same text is not told again";
    ASSERT_TRUE(grid.IsEditorShown());
    EXPECT_EQ(::GetFocus(), Editor()->m_hWnd) << "the editor gets the focus back";
    EXPECT_EQ(EditorText(), u"q");

    // The text becomes "qr", which differs from the one already refused, so the next focus move
    // tries the commit again and adds the second box.
    Editor()->InsertText(u"r", FALSE); // a changed text is tried again when the focus moves
    other.SetFocus();
    PumpEvents();
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(grid.IsEditorShown());
    // "qr" has already been told by the focus move, yet the explicit call reports it once more:
    // the suppression holds for focus moves only.
    EXPECT_FALSE(grid.EndEditing()) << "an explicit end always tries and tells";
    EXPECT_EQ(boxes.size(), 3u);

    data->refuse = 0;
    EXPECT_TRUE(grid.EndEditing());
    EXPECT_EQ(Text(1, 1), u"qr");
    other.DestroyWindow();
}

TEST_F(GridInplaceTest, TheGridStyleReachesTheEditor) {
    struct Row {
        const char* name;
        DWORD grid;
        UINT edit;
    } rows[] = {{"none (selection colour kept)", 0, 0x88 | ECS_KEEPSELCOLOR},
                {"blanks", GCS_SHOWSPACE, 0x88 | ECS_KEEPSELCOLOR | ECS_SHOWSPACE},
                {"tabs", GCS_SHOWTAB, 0x88 | ECS_KEEPSELCOLOR | ECS_SHOWTAB},
                {"wide blanks", GCS_SHOW2BYTESPACE, 0x88 | ECS_KEEPSELCOLOR | ECS_SHOWWIDESPACE},
                {"line feeds", GCS_SHOWLINEFEED, 0x88 | ECS_KEEPSELCOLOR | ECS_SHOWLINEFEED},
                {"inverted selection", GCS_INVERTSELTEXT, 0x88},
                {"IME caret", GCS_IMECARETCOLOR, 0x88 | ECS_KEEPSELCOLOR | ECS_IMECARETCOLOR}};
    MakeData();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The style reaches the editor at once, with no edit open. Each row starts again from
        // kStyle, so flags do not add up. Note the opposite sense of one pair: ECS_KEEPSELCOLOR is
        // set unless GCS_INVERTSELTEXT is given.
        grid.SetGridStyle(kStyle | row.grid, FALSE);
        EXPECT_EQ(Editor()->GetEditStyle(), row.edit);
    }
    EXPECT_EQ(Editor()->GetDlgCtrlID(), 2001);

    grid.SetSearchHighlight(u"C1", FALSE, FALSE, FALSE);
    ASSERT_TRUE(grid.StartEditing(FALSE, TRUE));
    CSearchPattern& shown = Editor()->GetSearchPattern();
    EXPECT_TRUE(shown.m_highlight) << "the grid's hits show in the editor too";
    EXPECT_EQ(shown.GetText().str(), u"C1");
    EXPECT_FALSE(shown.m_matchCase);
    EXPECT_TRUE(shown.m_matchWidth) << "widths are never folded for this highlight";
    EXPECT_TRUE(grid.EndEditing());
    grid.ClearSearchHighlight();
    // The editor still exists from the edit before, so this opening has to take over that the
    // grid's highlight is gone and not show the earlier one.
    ASSERT_TRUE(grid.StartEditing(FALSE, TRUE));
    EXPECT_FALSE(Editor()->GetSearchPattern().m_highlight);
}

TEST_F(GridInplaceTest, ClearWhileEditingEndsTheEditFirst) {
    MakeData();
    ASSERT_TRUE(grid.StartEditing(FALSE, FALSE)); // the grid keeps the focus and the keys
    Editor()->InsertText(u"-typed", FALSE);
    // The order inside the command matters: the edit is committed as "r1c1-typed" first and the
    // cell is emptied after that. The other way round, the commit would put the text back.
    Key(VK_DELETE);
    EXPECT_FALSE(grid.IsEditorShown());
    EXPECT_EQ(Text(1, 1), u"");
    grid.MoveCursor(CPoint(2, 2), TRUE, FALSE);
    // FALSE is also the answer when no editor is open, so it does not by itself mean a refused
    // text.
    EXPECT_FALSE(grid.EndEditing());
    EXPECT_EQ(Text(1, 1), u"") << "no text of the closed edit comes back over the cleared cell";
}

TEST_F(GridInplaceTest, CutEmptiesOnlyWhatTheClipboardTook) {
    MakeData();
    struct Row {
        const char* name;
        bool editing;
    } rows[] = {{"cells", false}, {"the editor's selection", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Both rounds end with an emptied cell, so the text is put back at the start of each.
        grid.SetCellText(1, 1, u"keep", 4);
        boxes.clear();
        if (row.editing) {
            ASSERT_TRUE(grid.StartEditing(FALSE, TRUE));
            Editor()->SelectAll();
        }
        // The clipboard can be open for one window at a time. While the parent holds it, the cut
        // fails to open it and must leave the text alone; it is released before the checks so that
        // the second cut succeeds.
        ASSERT_TRUE(OpenClipboard(parent.m_hWnd)); // another window holds the clipboard
        grid.CutCells();
        CloseClipboard();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].substr(0, 25), u"Cannot open the Clipboard");
        if (row.editing) {
            EXPECT_EQ(EditorText(), u"keep");
            grid.CutCells();
            EXPECT_EQ(EditorText(), u"") << "cut once the clipboard is free";
            EXPECT_TRUE(grid.EndEditing());
        } else {
            EXPECT_EQ(Text(1, 1), u"keep");
            grid.CutCells();
        }
        EXPECT_EQ(Text(1, 1), u"");
        // The successful cut adds no box, so the one from the failed attempt is still the only
        // one.
        EXPECT_EQ(boxes.size(), 1u);
    }
}

TEST_F(GridInplaceTest, EndingTheEditCancelsAnOpenComposition) {
    MakeData();
    ASSERT_TRUE(grid.StartEditing(FALSE, TRUE));
    QWidget* editor = Editor()->GetClientWidget();
    // A preedit event without a commit string leaves the text in composition: it is held by the
    // input context and is not yet part of the editor's text.
    QInputMethodEvent preedit(QString::fromUtf16(u"にほん"), {});
    QApplication::sendEvent(editor, &preedit);
    HIMC imc = ImmGetContext(Editor()->m_hWnd);
    // The length is in bytes, not characters: three UTF-16 units make 6.
    ASSERT_EQ(ImmGetCompositionStringW(imc, GCS_COMPSTR, nullptr, 0), 6);
    EditorKey(VK_ESCAPE);
    ASSERT_FALSE(grid.IsEditorShown());
    EXPECT_EQ(ImmGetCompositionStringW(imc, GCS_COMPSTR, nullptr, 0), 0)
        << "the hidden editor holds no composition";
    EXPECT_TRUE(!qvwnd::ImeWidget() || !qvwnd::ImeWidget()->isVisible())
        << "its composition window is gone";
    // The composition is cancelled rather than completed. Completing it would have added its three
    // characters to the cell.
    EXPECT_EQ(Text(1, 1), u"r1c1") << "nothing of it was typed";
    EXPECT_FALSE(ImmNotifyIME(imc, NI_COMPOSITIONSTR, CPS_COMPLETE, 0)) << "nothing to complete";
}

// Each line keeps its own break in a cell of mixed breaks; a new line takes the kind most of
// the cell's breaks have (the first met of equally common kinds).
TEST_F(GridInplaceTest, MixedLineBreaksStayWithTheirLines) {
    struct Row {
        const char* name;
        U16 text;
        // The grid is passed in for InsertNewline, which picks the kind of break, and the editor
        // for everything else.
        std::function<void(CGridCtrl&, CEditCtrl*)> edit;
        U16 after;
    } rows[] = {
        {"a line added after the first", u"a\nb\r\nc",
         [](CGridCtrl& g, CEditCtrl* e) {
             // MoveCursorTo takes line then column, so (0, 1) is behind the "a". SelectRange below
             // takes positions as {column, line}, the other way round.
             e->GetEditData()->MoveCursorTo(0, 1);
             g.InsertNewline();
             e->InsertText(u"X", FALSE);
         },
         u"a\nX\nb\r\nc"},
        {"a line added at the end", u"a\r\nb\nc\r\nd",
         [](CGridCtrl& g, CEditCtrl* e) {
             // The cell has two CR LF and one LF, so the line added behind "d" gets CR LF although
             // the nearest LF is closer to the first lines.
             e->GetEditData()->MoveCursorTo(3, 1);
             g.InsertNewline();
             e->InsertText(u"X", FALSE);
         },
         u"a\r\nb\nc\r\nd\r\nX"},
        {"a line removed", u"a\nb\r\nc\nd",
         [](CGridCtrl&, CEditCtrl* e) {
             e->SelectRange({0, 1}, {0, 2}, FALSE);
             e->DeleteSelection();
         },
         u"a\nc\nd"},
        {"a line edited in place", u"a\nb\r\nc",
         [](CGridCtrl&, CEditCtrl* e) {
             e->GetEditData()->MoveCursorTo(1, 1);
             e->InsertText(u"Z", FALSE);
         },
         u"a\nbZ\r\nc"},
        {"two lines joined", u"a\r\nb\nc\nd",
         [](CGridCtrl&, CEditCtrl* e) {
             // The selection covers only the break between "a" and "b", so its CR LF disappears
             // and the two LF behind it keep their places.
             e->SelectRange({1, 0}, {0, 1}, FALSE);
             e->DeleteSelection();
         },
         u"ab\nc\nd"},
        // The break that stood after the joined or split text is the one before the unchanged
        // line that follows it.
        {"two lines joined before an unchanged line", u"a\r\nb\nc\rd",
         [](CGridCtrl&, CEditCtrl* e) {
             // The LF between "b" and "c" is removed. The CR must stay in front of "d" and not be
             // replaced by the LF of the joined line.
             e->SelectRange({1, 1}, {0, 2}, FALSE);
             e->DeleteSelection();
         },
         u"a\r\nbc\rd"},
        {"a line split before an unchanged line", u"a\r\nbc\nd\re",
         [](CGridCtrl& g, CEditCtrl* e) {
             // CR LF, LF and CR occur once each, so the new break takes the first met, CR LF. The
             // LF that followed "bc" now follows "c".
             e->GetEditData()->MoveCursorTo(1, 1);
             g.InsertNewline();
         },
         u"a\r\nb\r\nc\nd\re"},
        {"a line of the middle removed", u"a\r\nb\nc\rd\ne",
         [](CGridCtrl&, CEditCtrl* e) {
             // "c" is removed with its CR; the LF before it and the LF after "d" are unaffected.
             e->SelectRange({0, 2}, {0, 3}, FALSE);
             e->DeleteSelection();
         },
         u"a\r\nb\nd\ne"},
    };
    MakeData();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(grid.SetCellText(1, 1, row.text.c_str(), int(row.text.size())), 0);
        ASSERT_TRUE(grid.StartEditing(FALSE, TRUE));
        row.edit(grid, Editor());
        // The breaks are checked in the table after the commit, since that is the text which is
        // kept.
        EXPECT_TRUE(grid.EndEditing());
        EXPECT_EQ(Text(1, 1), row.after);
    }
}

} // namespace
