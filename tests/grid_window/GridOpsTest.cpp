// Grid table operations: search with the highlight and wrapping, column-name search, column
// widths, rows with undo and redo, paste and the conversions.
#include "../grid_model/GridTestSupport.h"
#include "GridWindowFixture.h"
#include "grid/GridProgress.h"
#include "platform/window/clipboard.h"
#include "platform/window/seams.h"

namespace {

class GridOpsTest : public GridWindowTest {
protected:
    void SetUp() override {
        GridWindowTest::SetUp();
        m_oldBox =
            SetMessageBoxHook([this](HWND, const CString& text, const CString& caption, UINT) {
                boxes.push_back(text.str() + u"|" + caption.str());
                return IDOK;
            });
    }
    void TearDown() override {
        grid.SetGridData(model.get()); // the window leaves the editable model before it goes
        SetMessageBoxHook(m_oldBox);
        GridWindowTest::TearDown();
    }
    // An editable 4 x 3 table over fetched texts, shown in the grid.
    void MakeEditable() {
        Make(4, 3);
        editable = std::make_unique<TestEditableData>(
            std::vector<U16>{u"id", u"name", u"memo"},
            std::vector<std::vector<U16>>{
                {u"1", u"ab", u"x"}, {u"2", u"cd", u""}, {u"3", u"ef", u"y"}, {u"4", u"gh", u""}});
        editable->EnsureColWidths();
        grid.SetGridData(editable.get());
    }
    std::vector<U16> boxes;
    std::unique_ptr<TestEditableData> editable;

private:
    MessageBoxHook m_oldBox;
};

TEST_F(GridOpsTest, SearchMovesTheCursorAndWrapsToTheCursorCell) {
    Make(10, 4);
    model->Set(3, 2, u"needle");
    model->Set(6, 1, u"Needle");
    int wrapped = -1;
    EXPECT_EQ(grid.SearchNext(u"", FALSE, FALSE, FALSE, &wrapped), 1);
    EXPECT_FALSE(grid.GetSearchPattern().m_highlight) << "an empty text shows nothing";
    EXPECT_EQ(grid.SearchNext(u"needle", TRUE, TRUE, FALSE, &wrapped), 0);
    EXPECT_EQ(Cursor(), CPoint(2, 3));
    EXPECT_TRUE(grid.GetSearchPattern().m_highlight);
    EXPECT_EQ(grid.SearchNext(u"needle", TRUE, TRUE, FALSE, &wrapped), 0);
    EXPECT_EQ(Cursor(), CPoint(2, 3)) << "the only hit is the cursor cell, found again";
    EXPECT_EQ(wrapped, 1);
    EXPECT_EQ(grid.SearchNext(u"needle", FALSE, TRUE, FALSE, &wrapped), 0);
    EXPECT_EQ(Cursor(), CPoint(1, 6)) << "ignoring case";
    EXPECT_EQ(grid.SearchPrev(u"needle", FALSE, TRUE, FALSE, &wrapped), 0);
    EXPECT_EQ(Cursor(), CPoint(2, 3));
    EXPECT_EQ(grid.SearchNext(u"nothing", TRUE, TRUE, FALSE, &wrapped), 1);
    EXPECT_EQ(Cursor(), CPoint(2, 3));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(grid.SearchNext(u"(", TRUE, TRUE, TRUE, &wrapped), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], U16(u"不正な正規表現です|メッセージ"));
    grid.ClearSearchHighlight();
    EXPECT_FALSE(grid.GetSearchPattern().m_highlight);
}

TEST_F(GridOpsTest, ColumnNameSearchSelectsTheColumn) {
    Make(10, 4);
    model->m_names = {u"id", u"Name", u"memo", u"name2"};
    EXPECT_EQ(grid.SearchColumnName(u"name", 1, FALSE, FALSE, TRUE, nullptr), 0);
    EXPECT_EQ(Selection(), CRect(1, 0, 1, 9));
    EXPECT_EQ(grid.SearchColumnName(u"name", 1, TRUE, FALSE, TRUE, nullptr), 0);
    EXPECT_EQ(Selection(), CRect(3, 0, 3, 9));
    EXPECT_EQ(grid.SearchColumnName(u"zzz", 1, TRUE, FALSE, TRUE, nullptr), 1);
}

TEST_F(GridOpsTest, ColumnWidthsFitAndEqualize) {
    Make(0, 3);
    model->m_names = {u"a", u"abcdefghij", u"abc"};
    grid.FitColumnWidths(FALSE, FALSE, TRUE);
    EXPECT_EQ(model->GetColWidth(1), 2 + 2 + 10 * 8) << "without rows the names count";
    model->SetColVisible(2, 0);
    grid.EqualizeColumnWidths();
    EXPECT_EQ(model->GetColWidth(0), 100);
    EXPECT_EQ(model->GetColWidth(1), 100);
    EXPECT_EQ(model->GetColWidth(2), 0) << "a hidden column stays hidden";
    model->SetColVisible(2, 1);
    EXPECT_EQ(model->GetColWidth(2), 100);
}

TEST_F(GridOpsTest, RowsAndCellsWithUndoAndRedo) {
    MakeEditable();
    grid.MoveCursor(CPoint(1, 1), TRUE, FALSE);
    EXPECT_EQ(grid.SetCellText(1, 1, u"new", 3), 0);
    EXPECT_EQ(Cell(*editable, 1, 1), u"new");
    EXPECT_TRUE(grid.CanUndo());
    grid.UndoEdit();
    EXPECT_EQ(Cell(*editable, 1, 1), u"cd");
    EXPECT_TRUE(grid.CanRedo());
    grid.RedoEdit();
    EXPECT_EQ(Cell(*editable, 1, 1), u"new");

    grid.MoveCursor(CPoint(2, 1), TRUE, FALSE);
    EXPECT_EQ(grid.InsertRows(2), 0);
    EXPECT_EQ(editable->GetRowCount(), 6);
    EXPECT_EQ(CPoint(editable->m_cursorCol, editable->m_cursorRow), CPoint(0, 2))
        << "the first new row";
    EXPECT_TRUE(editable->IsRowInserted(2));

    grid.MoveCursor(CPoint(0, 4), TRUE, FALSE);
    Key(VK_DOWN, Qt::ShiftModifier);
    EXPECT_EQ(grid.DeleteRows(), 0);
    EXPECT_TRUE(editable->IsRowDeleted(4));
    EXPECT_TRUE(editable->IsRowDeleted(5));
    EXPECT_FALSE(grid.HasSelection());

    grid.MoveCursor(CPoint(1, 0), TRUE, FALSE);
    Key(VK_DOWN, Qt::ShiftModifier);
    EXPECT_EQ(grid.ToUpper(), 2);
    EXPECT_EQ(Cell(*editable, 0, 1), u"AB");
    EXPECT_EQ(Cell(*editable, 1, 1), u"NEW");
    grid.UndoEdit();
    EXPECT_EQ(Cell(*editable, 0, 1), u"ab") << "a conversion is one undo step";
    EXPECT_EQ(Cell(*editable, 1, 1), u"new");
}

TEST_F(GridOpsTest, PasteAndCut) {
    MakeEditable();
    grid.MoveCursor(CPoint(1, 2), TRUE, FALSE);
    ASSERT_TRUE(OpenClipboard(grid.m_hWnd));
    EmptyClipboard();
    U16 text = u"p\tq";
    HGLOBAL block = GlobalAlloc(GHND, (text.size() + 1) * 2);
    text.copy(static_cast<WCHAR*>(GlobalLock(block)), text.size());
    GlobalUnlock(block);
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
    EXPECT_TRUE(grid.CanPaste());
    grid.PasteText();
    EXPECT_EQ(Cell(*editable, 2, 1), u"p");
    EXPECT_EQ(Cell(*editable, 2, 2), u"q");
    grid.CutCells();
    EXPECT_EQ(Cell(*editable, 2, 1), u"");
    ASSERT_TRUE(OpenClipboard(grid.m_hWnd));
    const WCHAR* cut = static_cast<const WCHAR*>(GlobalLock(GetClipboardData(CF_UNICODETEXT)));
    EXPECT_EQ(U16(cut ? cut : u""), u"p");
    CloseClipboard();
}

// Former bug: the tab-separated copy wrote cells holding a tab, a line break or a leading
// double quote as they stand, and a paste of it shifted fields and ran rows past the range.
// Copy then paste gives back every cell, with the quoting option too.
TEST_F(GridOpsTest, CopyThenPasteGivesBackEveryCell) {
    const std::vector<U16> texts = {
        u"a\tb",       u"line\nnext", u"cr\rx",    u"crlf\r\nend", u"\"lead", u"\"",
        u"say \"hi\"", u"trail\"",    u"\"both\"", u"\"\"",        u"\t",     u"\r\n",
        u"end\n",      u"plain",      u"",         u"\"q\"\tx\ny",
    };
    const U16 untouched = u"=";
    Make(1, 1);
    for (DWORD style : {kStyle, kStyle | GCS_COPYESCAPEQUOTE}) {
        SCOPED_TRACE(style & GCS_COPYESCAPEQUOTE ? "every field quoted" : "quoted when needed");
        // Rows 0-7 hold the texts, rows 8-15 take the paste, rows 16-17 lie past it.
        std::vector<std::vector<U16>> rows(18, std::vector<U16>(2, untouched));
        for (size_t i = 0; i < texts.size(); i++)
            rows[i / 2][i % 2] = texts[i];
        editable = std::make_unique<TestEditableData>(std::vector<U16>{u"a", u"b"}, rows);
        editable->EnsureColWidths();
        grid.SetGridStyle(style, FALSE);
        grid.SetGridData(editable.get());
        grid.MoveCursor(CPoint(0, 0), TRUE, FALSE);
        qvkeys::TrackModifiers(Qt::ShiftModifier);
        grid.MoveCursor(CPoint(1, 7), TRUE, FALSE);
        qvkeys::TrackModifiers(Qt::NoModifier);
        ASSERT_TRUE(grid.CopyGridText(GRID_COPY_TAB, 0));
        grid.ClearSelection(TRUE);
        grid.MoveCursor(CPoint(0, 8), TRUE, FALSE);
        grid.PasteText();
        EXPECT_TRUE(boxes.empty())
            << (boxes.empty() ? "" : std::string(boxes[0].begin(), boxes[0].end()));
        for (size_t i = 0; i < texts.size(); i++) {
            SCOPED_TRACE(testing::Message() << "cell " << i);
            EXPECT_EQ(Cell(*editable, int(8 + i / 2), int(i % 2)), texts[i]);
        }
        for (int r = 16; r < 18; r++)
            for (int c = 0; c < 2; c++)
                EXPECT_EQ(Cell(*editable, r, c), untouched)
                    << "row " << r << " lies past the paste";
        grid.SetGridData(model.get());
        boxes.clear();
    }
}

// A paste that cannot put everything into cells says so in one message: the rows beyond the
// table, and the refused fields with the first one named.
TEST_F(GridOpsTest, APasteTellsWhatItLeftOut) {
    MakeEditable();
    grid.MoveCursor(CPoint(1, 2), TRUE, FALSE);
    U16 text;
    for (int i = 0; i < 200000; i++)
        text += u"v" + U16(1, char16_t(u'0' + i % 10)) + u"\r\n";
    ASSERT_TRUE(OpenClipboard(grid.m_hWnd));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GHND, (text.size() + 1) * 2);
    text.copy(static_cast<WCHAR*>(GlobalLock(block)), text.size());
    GlobalUnlock(block);
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
    grid.PasteText();
    EXPECT_EQ(Cell(*editable, 2, 1), u"v0");
    EXPECT_EQ(Cell(*editable, 3, 1), u"v1");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], U16(u"貼り付け範囲を超えた199998行は貼り付けられませんでした。|Error"));

    boxes.clear();
    editable->SetColFlag(0, 0);
    grid.MoveCursor(CPoint(0, 0), TRUE, FALSE);
    EXPECT_EQ(grid.PasteToCells(u"9\tzz\n8\tyy"), 1);
    EXPECT_EQ(Cell(*editable, 0, 1), u"zz") << "the other fields are still pasted";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0],
              U16(u"2個のフィールドを貼り付けられませんでした。\n"
                  u"最初のフィールド: 1行目, カラム\"id\"\nこのセルは編集できません。|Error"));
    EXPECT_EQ(grid.PasteToCells(u"1\tab"), 0) << "nothing left out: no message";
    EXPECT_EQ(boxes.size(), 1u);
}

} // namespace

namespace {

// Stops the command at its n-th step and keeps what it was told.
class StoppingProgress : public CGridProgress {
public:
    explicit StoppingProgress(int stopAt) : m_stopAt(stopAt) {}
    void Begin(const WCHAR* text, long long total) override {
        texts.push_back(text);
        totals.push_back(total);
        ++begun;
    }
    int Step(long long done) override {
        last = done;
        return ++steps < m_stopAt ? 1 : 0;
    }
    void End() override { ++ended; }
    std::vector<U16> texts;
    std::vector<long long> totals;
    int begun = 0, ended = 0, steps = 0;
    long long last = -1;

private:
    int m_stopAt;
};

U16 ClipboardNow(HWND owner) {
    U16 text;
    if (!OpenClipboard(owner))
        return u"(not open)";
    if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
        if (const WCHAR* t = static_cast<const WCHAR*>(GlobalLock(block)))
            text = t;
        GlobalUnlock(block);
    }
    CloseClipboard();
    return text;
}

void PutClipboard(HWND owner, const U16& text) {
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GHND, (text.size() + 1) * 2);
    text.copy(static_cast<WCHAR*>(GlobalLock(block)), text.size());
    GlobalUnlock(block);
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
}

} // namespace

// Replace all, copy and Delete over a large range, stopped by the user part of the way: the
// cells, the clipboard and the undo history (a redo step included) are as before the command.
TEST_F(GridOpsTest, AStoppedLongCommandLeavesEverythingAsItWas) {
    enum class Command { ReplaceAll, CopyTab, CopyFixed, Delete };
    struct Row {
        const char* name;
        Command command;
    } rows[] = {{"replace all", Command::ReplaceAll},
                {"copy tab", Command::CopyTab},
                {"copy fixed", Command::CopyFixed},
                {"delete", Command::Delete}};
    Make(4, 3);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        grid.SetGridData(model.get());
        std::vector<std::vector<U16>> data;
        for (int i = 0; i < 6000; i++)
            data.push_back({U16(1, char16_t(u'0' + i % 10)), u"v" + U16(1, char16_t(u'a' + i % 26)),
                            i % 3 ? u"w" : u""});
        editable =
            std::make_unique<TestEditableData>(std::vector<U16>{u"id", u"name", u"memo"}, data);
        editable->EnsureColWidths();
        grid.SetGridData(editable.get());
        // an edit undone: its redo step must survive the stopped command
        ASSERT_EQ(grid.SetCellText(0, 1, u"edited", 6), 0);
        grid.UndoEdit();
        ASSERT_TRUE(grid.CanRedo());
        PutClipboard(grid.m_hWnd, u"before");
        const std::vector<std::vector<U16>> before = Table(*editable);

        StoppingProgress progress(3);
        grid.SetProgress(&progress);
        grid.MoveCursor(CPoint(1, 0), TRUE, FALSE);
        grid.SelectAll();
        int count = -1;
        switch (r.command) {
        case Command::ReplaceAll:
            EXPECT_EQ(grid.ReplaceAllCells(u"v", u"x", TRUE, TRUE, FALSE, FALSE, &count), 0);
            EXPECT_EQ(count, 0);
            break;
        case Command::CopyTab:
            EXPECT_FALSE(grid.CopyGridText(GRID_COPY_TAB, 0));
            break;
        case Command::CopyFixed:
            EXPECT_FALSE(grid.CopyGridText(GRID_COPY_FIXED_COLNAME, 0));
            break;
        case Command::Delete:
            grid.ClearCells();
            break;
        }
        grid.SetProgress(nullptr);
        EXPECT_EQ(progress.begun, 1);
        EXPECT_EQ(progress.ended, 1);
        EXPECT_EQ(progress.steps, 3) << "no step after the stop";
        EXPECT_GT(progress.last, 0);
        EXPECT_LT(progress.last, progress.totals[0]);
        EXPECT_TRUE(Table(*editable) == before);
        EXPECT_EQ(ClipboardNow(grid.m_hWnd), u"before");
        EXPECT_FALSE(grid.CanUndo());
        ASSERT_TRUE(grid.CanRedo());
        grid.RedoEdit();
        EXPECT_EQ(Cell(*editable, 0, 1), u"edited");
    }
}

// Not stopped, the same commands run to their end under the progress object.
TEST_F(GridOpsTest, ALongCommandThatRunsOnFinishes) {
    Make(4, 3);
    std::vector<std::vector<U16>> data(6000, std::vector<U16>{u"1", u"va", u"w"});
    editable = std::make_unique<TestEditableData>(std::vector<U16>{u"id", u"name", u"memo"}, data);
    editable->EnsureColWidths();
    grid.SetGridData(editable.get());
    StoppingProgress progress(1 << 30);
    grid.SetProgress(&progress);
    grid.MoveCursor(CPoint(1, 0), TRUE, FALSE);
    grid.SelectAll();
    int count = 0;
    EXPECT_EQ(grid.ReplaceAllCells(u"v", u"x", TRUE, TRUE, FALSE, FALSE, &count), 0);
    EXPECT_EQ(count, 6000);
    EXPECT_EQ(Cell(*editable, 5999, 1), u"xa");
    EXPECT_TRUE(grid.CopyGridText(GRID_COPY_TAB, 0));
    EXPECT_EQ(ClipboardNow(grid.m_hWnd).substr(0, 9), u"1\txa\tw\r\n1");
    grid.ClearCells();
    EXPECT_EQ(Cell(*editable, 5999, 1), u"");
    EXPECT_EQ(Cell(*editable, 0, 0), u"");
    grid.UndoEdit();
    EXPECT_EQ(Cell(*editable, 5999, 1), u"xa") << "the emptied bands are one step";
    EXPECT_EQ(progress.begun, 3);
    EXPECT_EQ(progress.ended, 3);
    grid.SetProgress(nullptr);
}
