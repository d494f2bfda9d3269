// Grid table operations: search with the highlight and wrapping, column-name search, column
// widths, rows with undo and redo, paste and the conversions.
#include <QApplication>
#include <QClipboard>
#include <functional>

#include "../grid_model/GridTestSupport.h"
#include "GridWindowFixture.h"
#include "grid/CGridData_Filter.h"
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
    // from "name2" on, forward and back: whether the search went round the end is told
    struct Case {
        int from, dir, found, wrapped;
    } cases[] = {{3, 1, 1, 1}, {1, 1, 3, 0}, {1, -1, 3, 1}, {3, -1, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " " << c.dir);
        grid.SelectColumn(c.from);
        int wrapped = -1;
        EXPECT_EQ(grid.SearchColumnName(u"name", c.dir, FALSE, FALSE, TRUE, &wrapped), 0);
        EXPECT_EQ(Selection(), CRect(c.found, 0, c.found, 9));
        EXPECT_EQ(wrapped, c.wrapped);
    }
    // The only column of the name is the one the search starts from: found again, round the end.
    for (int dir : {1, -1}) {
        SCOPED_TRACE(dir);
        grid.SelectColumn(1);
        int wrapped = -1;
        EXPECT_EQ(grid.SearchColumnName(u"Name", dir, TRUE, FALSE, TRUE, &wrapped), 0);
        EXPECT_EQ(Selection(), CRect(1, 0, 1, 9));
        EXPECT_EQ(wrapped, 1);
    }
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

// Another program's text that holds a NUL ends there, as the clipboard's text does; the user
// is told that the rest was not pasted.
TEST_F(GridOpsTest, ClipboardTextWithANulTellsWhatWasNotPasted) {
    MakeEditable();
    const char16_t units[] = u"x1\ty1\r\nx2\0\ty2\r\nx3\ty3\r\n";
    // Put as another program would: the layer's own clipboard ends a text at its NUL.
    QApplication::clipboard()->setText(QString::fromUtf16(units, qsizetype(sizeof units / 2 - 1)));
    grid.MoveCursor(CPoint(1, 0), TRUE, FALSE);
    grid.PasteText();
    EXPECT_EQ(Cell(*editable, 0, 1), u"x1");
    EXPECT_EQ(Cell(*editable, 1, 1), u"x2");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], U16(u"クリップボードのテキストにNUL文字があります。"
                            u"NUL文字より後は貼り付けられませんでした。|Error"));
    boxes.clear();
    grid.PasteToCells(u"a\tb"); // a text without one: no message
    EXPECT_TRUE(boxes.empty());
}

// A model whose cells refuse texts longer than two characters, as a varchar(2) column does.
class ShortCellsData : public TestEditableData {
public:
    using TestEditableData::TestEditableData;
    int SetCellText(int row, int col, const WCHAR* text, int len) override {
        if ((len < 0 ? int(wcslen(text)) : len) > 2) {
            m_error = u"2文字までです。";
            return 1;
        }
        m_error.Empty();
        return TestEditableData::SetCellText(row, col, text, len);
    }
    CString GetErrorMessage() override { return m_error; }
    int IsEditable() override { return m_readOnly ? 0 : 1; }
    CString m_error;
    bool m_readOnly = false;
};

// A conversion or a number sequence whose new text a cell refuses leaves that cell as it was
// and says so, naming the first one; the other cells take theirs.
TEST_F(GridOpsTest, AConversionOrSequenceACellRefusesIsTold) {
    struct Case {
        const char* name;
        std::function<int(CGridCtrl&)> run;
        U16 top, bottom; // the name column's two cells after the command
    } cases[] = {
        {"half width: four characters", [](CGridCtrl& g) { return g.ToHankaku(1, 1); },
         u"ガギ", u"ab"},
        {"a sequence past two digits", [](CGridCtrl& g) { return g.InputSequence(99, 1); },
         u"99", u"ab"},
    };
    Make(2, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        ShortCellsData cells({u"id", u"name"}, {{u"1", u"ガギ"}, {u"2", u"ab"}});
        cells.EnsureColWidths();
        grid.SetGridData(&cells);
        grid.MoveCursor(CPoint(1, 0), TRUE, FALSE);
        qvkeys::TrackModifiers(Qt::ShiftModifier);
        grid.MoveCursor(CPoint(1, 1), TRUE, FALSE);
        qvkeys::TrackModifiers(Qt::NoModifier);
        c.run(grid);
        EXPECT_EQ(Cell(cells, 0, 1), c.top);
        EXPECT_EQ(Cell(cells, 1, 1), c.bottom);
        const int refusedRow = c.top == u"ガギ" ? 1 : 2;
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], U16(u"1個のセルを変更できませんでした。\n最初のセル: ") +
                                U16(1, char16_t(u'0' + refusedRow)) +
                                u"行目, カラム\"name\"\n2文字までです。|Error");
        grid.SetGridData(model.get());
    }
}

// In the transposed view a refused cell is named by the record and the column the user sees
// there, not by the view's own row number and record number.
TEST_F(GridOpsTest, ARefusalInTheTransposedViewNamesTheRecordAndColumnShown) {
    struct Case {
        const char* name;
        std::function<void(CGridCtrl&)> run;
        const char16_t* lead;
    } cases[] = {
        {"a conversion", [](CGridCtrl& g) { g.ToHankaku(1, 1); },
         u"1個のセルを変更できませんでした。\n最初のセル: "},
        {"a paste", [](CGridCtrl& g) { g.PasteToCells(u"abc"); },
         u"1個のフィールドを貼り付けられませんでした。\n最初のフィールド: "},
    };
    Make(1, 1, kStyle | GCS_SWAPROWCOL);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShortCellsData cells({u"id", u"name", u"memo"}, {{u"1", u"ab", u"cd"}, {u"2", u"ガギ", u"ef"}});
        CGridData_SwapRowCol swapped;
        swapped.SetInner(&cells);
        swapped.EnsureColWidths();
        grid.SetGridData(&swapped);
        grid.MoveCursor(CPoint(1, 1), TRUE, FALSE); // the second record's name
        boxes.clear();
        c.run(grid);
        EXPECT_EQ(Cell(cells, 1, 1), u"ガギ");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], U16(c.lead) + u"2行目, カラム\"name\"\n2文字までです。|Error");
        grid.SetGridData(model.get());
    }
}

// A conversion that does not run (nothing editable) tells nothing, not the refusal of the one
// before it.
TEST_F(GridOpsTest, AConversionThatCannotRunTellsNoEarlierRefusal) {
    struct Case {
        const char* name;
        std::function<int(CGridCtrl&)> run;
    } cases[] = {
        {"upper case", [](CGridCtrl& g) { return g.ToUpper(); }},
        {"a sequence", [](CGridCtrl& g) { return g.InputSequence(1, 1); }},
    };
    Make(2, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShortCellsData cells({u"id", u"name"}, {{u"1", u"ガギ"}, {u"2", u"ab"}});
        cells.EnsureColWidths();
        grid.SetGridData(&cells);
        grid.MoveCursor(CPoint(1, 0), TRUE, FALSE);
        boxes.clear();
        grid.ToHankaku(1, 1);
        ASSERT_EQ(boxes.size(), 1u) << "the refusal";
        boxes.clear();
        cells.m_readOnly = true;
        c.run(grid);
        EXPECT_TRUE(boxes.empty()) << CString(boxes.empty() ? u"" : boxes[0].c_str()).ToUtf8();
        grid.SetGridData(model.get());
    }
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

// Replace all, copy, Delete, a conversion, a number sequence, a paste and fitting the column
// widths over a large range, stopped by the user part of the way: the cells, the column widths,
// the clipboard and the undo history (a redo step included) are as before the command. (A
// conversion over a whole large result ran for seconds with no progress window and no way to
// stop it; so did a paste of a million lines and fitting the widths of a million rows.)
TEST_F(GridOpsTest, AStoppedLongCommandLeavesEverythingAsItWas) {
    enum class Command {
        ReplaceAll,
        CopyTab,
        CopyFixed,
        Delete,
        ToUpper,
        ToZenkaku,
        Sequence,
        Paste,
        FitWidths
    };
    struct Row {
        const char* name;
        Command command;
    } rows[] = {{"replace all", Command::ReplaceAll},
                {"copy tab", Command::CopyTab},
                {"copy fixed", Command::CopyFixed},
                {"delete", Command::Delete},
                {"to upper", Command::ToUpper},
                {"to full width", Command::ToZenkaku},
                {"number sequence", Command::Sequence},
                {"paste", Command::Paste},
                {"fit column widths", Command::FitWidths}};
    U16 pasted;
    for (int i = 0; i < 6000; i++)
        pasted += u"p\tq\tr\r\n";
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
        const U16 clipboard = r.command == Command::Paste ? pasted : U16(u"before");
        PutClipboard(grid.m_hWnd, clipboard);
        const std::vector<std::vector<U16>> before = Table(*editable);
        const std::vector<int> widthsBefore = {editable->GetColWidth(0), editable->GetColWidth(1),
                                               editable->GetColWidth(2)};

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
        case Command::ToUpper:
            EXPECT_EQ(grid.ToUpper(), 0);
            break;
        case Command::ToZenkaku:
            EXPECT_EQ(grid.ToZenkaku(1, 1), 0);
            break;
        case Command::Sequence:
            EXPECT_EQ(grid.InputSequence(1, 1), 0);
            break;
        case Command::Paste:
            grid.PasteText();
            EXPECT_TRUE(boxes.empty()) << "a stopped paste tells of no field left out";
            break;
        case Command::FitWidths:
            EXPECT_EQ(grid.FitColumnWidths(TRUE, FALSE, TRUE), 0);
            break;
        }
        grid.SetProgress(nullptr);
        EXPECT_EQ(progress.begun, 1);
        EXPECT_EQ(progress.ended, 1);
        EXPECT_EQ(progress.steps, 3) << "no step after the stop";
        EXPECT_GT(progress.last, 0);
        EXPECT_LT(progress.last, progress.totals[0]);
        EXPECT_TRUE(Table(*editable) == before);
        EXPECT_EQ((std::vector<int>{editable->GetColWidth(0), editable->GetColWidth(1),
                                    editable->GetColWidth(2)}),
                  widthsBefore);
        EXPECT_TRUE(ClipboardNow(grid.m_hWnd) == clipboard);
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
    grid.SelectAll();                 // undo moved the cursor, which dropped the selection
    EXPECT_EQ(grid.ToUpper(), 12000); // the ids are digits
    EXPECT_EQ(Cell(*editable, 5999, 1), u"XA");
    grid.UndoEdit();
    EXPECT_EQ(Cell(*editable, 5999, 1), u"xa") << "the conversion is one step";
    grid.SelectAll();
    EXPECT_EQ(grid.InputSequence(1, 1), 17999); // the first cell holds its number already
    EXPECT_EQ(Cell(*editable, 5999, 2), u"18000");
    U16 pasted;
    for (int i = 0; i < 6000; i++) {
        const std::string n = std::to_string(i);
        pasted += u"p" + U16(n.begin(), n.end()) + u"\tq\r\n";
    }
    PutClipboard(grid.m_hWnd, pasted);
    const U16 beforePaste = Cell(*editable, 5999, 1);
    grid.MoveCursor(CPoint(1, 0), TRUE, FALSE);
    grid.PasteText();
    EXPECT_EQ(Cell(*editable, 5999, 1), u"p5999");
    EXPECT_EQ(Cell(*editable, 5999, 2), u"q");
    grid.UndoEdit();
    EXPECT_EQ(Cell(*editable, 5999, 1), beforePaste) << "the paste is one step";
    const int wideBefore = editable->GetColWidth(1);
    editable->SetColWidth(0, 400);
    EXPECT_EQ(grid.FitColumnWidths(FALSE, FALSE, TRUE), 0);
    EXPECT_LT(editable->GetColWidth(0), 400) << "the numbers are narrower";
    EXPECT_LT(editable->GetColWidth(1), wideBefore);
    EXPECT_EQ(progress.begun, 7);
    EXPECT_EQ(progress.ended, 7);
    grid.SetProgress(nullptr);
}

namespace {

U16 Digits(int n) {
    std::string s = std::to_string(n);
    return U16(s.begin(), s.end());
}

// 3,000 rows: a number column with NULL and empty cells and some fractions, a text column with
// NULL and empty cells, and a memo column with "needle" in rows 5 and 2500 only. The filter
// "^v[a-e]$" on the text column keeps row 2500 and drops row 5.
std::unique_ptr<TestEditableData> LongTable() {
    std::vector<std::vector<U16>> rows;
    for (int i = 0; i < 3000; i++) {
        U16 number = i % 7 == 0    ? U16(u"\x01")
                     : i % 13 == 0 ? U16()
                                   : Digits(i % 100 - 50) + (i % 4 ? u"" : u".25");
        U16 text = i % 11 == 0   ? U16(u"\x01")
                   : i % 17 == 0 ? U16()
                                 : u"v" + U16(1, char16_t(u'a' + i % 26));
        rows.push_back({number, text, i == 5 || i == 2500 ? u"needle" : u"w"});
    }
    auto m = std::make_unique<TestEditableData>(std::vector<U16>{u"n", u"name", u"memo"}, rows,
                                                std::vector<int>{0});
    m->EnsureColWidths();
    return m;
}

constexpr const char16_t* kKeepPattern = u"^v[a-e]$";

} // namespace

// The search, the filter and the statistics give the same answers under a progress that is never
// stopped as without one: found cells and the wrap across the table's end, filtered-out rows,
// NULL and empty cells.
TEST_F(GridOpsTest, SearchFilterAndStatisticsUnderProgressGiveTheSameAnswers) {
    Make(4, 3);
    editable = LongTable();
    ASSERT_EQ(editable->SetFilter(1, kKeepPattern, 1, 1, 1, nullptr, nullptr, 1), 0);
    CGridData_Filter* filtered = editable->GetFilterView();
    ASSERT_NE(filtered, nullptr);
    struct Search {
        const char* name;
        bool inFilter;
        CPoint start;
        int dir;
        const char16_t* text;
        BOOL regex;
        int result; // 0 found
        CPoint found;
        int wrapped;
    };
    const int keptRow = filtered->InnerToViewRow(2500);
    ASSERT_GE(keptRow, 0);
    ASSERT_LT(filtered->InnerToViewRow(5), 0);
    const Search searches[] = {
        {"forwards, wrapping", false, {0, 2600}, 1, u"needle", FALSE, 0, {2, 5}, 1},
        {"backwards, wrapping", false, {0, 3}, -1, u"needle", FALSE, 0, {2, 2500}, 1},
        {"nothing found", false, {1, 1500}, 1, u"見つからない", FALSE, 1, {1, 1500}, 1},
        {"an empty cell", false, {0, 0}, 1, u"^$", TRUE, 0, {1, 0}, 0},
        {"filtered out", true, {0, keptRow + 1}, 1, u"needle", FALSE, 0, {2, keptRow}, 1},
        {"nothing found in the filter", true, {1, 0}, -1, u"zzz", FALSE, 1, {1, 0}, 1},
    };
    for (const Search& s : searches) {
        SCOPED_TRACE(s.name);
        CGridData* shown = s.inFilter ? static_cast<CGridData*>(filtered) : editable.get();
        grid.SetGridData(shown);
        for (bool withProgress : {false, true}) {
            SCOPED_TRACE(withProgress ? "under progress" : "without progress");
            StoppingProgress never(1 << 30);
            grid.SetProgress(withProgress ? &never : nullptr);
            grid.SetCursorCell(s.start.x, s.start.y);
            int wrapped = -1;
            EXPECT_EQ(grid.SearchText(s.text, s.dir, TRUE, TRUE, s.regex, TRUE, &wrapped, FALSE),
                      s.result);
            EXPECT_EQ(CPoint(shown->m_cursorCol, shown->m_cursorRow), s.found);
            EXPECT_EQ(wrapped, s.wrapped);
            EXPECT_EQ(shown->SearchWasStopped(), 0);
            if (withProgress) {
                EXPECT_EQ(never.begun, 1);
                EXPECT_EQ(never.ended, 1);
                if (s.result != 0) {
                    EXPECT_GT(never.steps, 0) << "a search over thousands of rows reports";
                }
            }
            grid.SetProgress(nullptr);
        }
    }

    struct Sum {
        const char* name;
        bool inFilter;
        int type, c1, c2;
    };
    const Sum sums[] = {
        {"sum over all columns", false, GRID_CALC_SUM, 0, 2},
        {"average", false, GRID_CALC_AVERAGE, 0, 0},
        {"maximum", false, GRID_CALC_MAX, 0, 2},
        {"minimum", false, GRID_CALC_MIN, 0, 0},
        {"largest text", false, GRID_CALC_MAX, 1, 2},
        {"smallest text", false, GRID_CALC_MIN, 1, 1},
        {"sum of the filtered rows", true, GRID_CALC_SUM, 0, 0},
        {"smallest text of the filtered rows", true, GRID_CALC_MIN, 1, 1},
    };
    for (const Sum& s : sums) {
        SCOPED_TRACE(s.name);
        CGridData* shown = s.inFilter ? static_cast<CGridData*>(filtered) : editable.get();
        const int last = shown->GetRowCount() - 1;
        const CString plain = shown->CalcSelectionStatistics(s.type, s.c1, 0, s.c2, last);
        EXPECT_FALSE(plain.IsEmpty());
        StoppingProgress never(1 << 30);
        bool stopped = true;
        EXPECT_EQ(
            shown->CalcSelectionStatistics(s.type, s.c1, 0, s.c2, last, &never, &stopped).str(),
            plain.str());
        EXPECT_FALSE(stopped);
        EXPECT_EQ(never.ended, 1);
        EXPECT_GT(never.steps, 0);
    }

    // The same filters on two equal tables, with and without progress: the same rows.
    for (const char16_t* pattern : {kKeepPattern, u"^$", u"needle", u"25$"}) {
        SCOPED_TRACE(CString(pattern).ToUtf8());
        auto a = LongTable(), b = LongTable();
        const int col = U16(pattern) == u"25$" ? 0 : U16(pattern) == u"needle" ? 2 : 1;
        int matchedA = -1, matchedB = -1;
        StoppingProgress never(1 << 30);
        ASSERT_EQ(a->SetFilter(col, pattern, 1, 1, 1, &matchedA, nullptr, 1), 0);
        ASSERT_EQ(b->SetFilter(col, pattern, 1, 1, 1, &matchedB, nullptr, 1, &never), 0);
        EXPECT_EQ(matchedA, matchedB);
        EXPECT_GT(never.steps, 0);
        ASSERT_EQ(a->GetFilterView()->GetRowCount(), b->GetFilterView()->GetRowCount());
        for (int r = 0; r < a->GetFilterView()->GetRowCount(); r++)
            ASSERT_EQ(a->GetFilterView()->ViewToInnerRow(r), b->GetFilterView()->ViewToInnerRow(r));
    }
    grid.SetGridData(model.get());
}

// Stopped by the user part of the way, the search, the filter and the statistics leave the
// cursor, the selection, the filter on show and the undo history as they were.
TEST_F(GridOpsTest, AStoppedSearchFilterOrStatisticsLeavesEverythingAsItWas) {
    Make(4, 3);
    editable = LongTable();
    grid.SetGridData(editable.get());
    // a filter on: the one step of the history
    ASSERT_EQ(editable->SetFilter(2, u"w", 1, 1, 0, nullptr, nullptr, 1), 0);
    CGridData_Filter* view = editable->GetFilterView();
    const std::vector<std::vector<U16>> cells = Table(*editable);
    const int viewRows = view->GetRowCount();
    grid.SetGridData(view);
    grid.SetCursorCell(1, 1200);
    grid.SelectRow(1200); // a row selected: the search stays in the grid
    auto state = [&] {
        return std::vector<int>{view->m_cursorCol, view->m_cursorRow, view->m_dragMode,
                                view->m_dragCol,   view->m_dragRow,   view->m_selCol1,
                                view->m_selRow1,   view->m_selCol2,   view->m_selRow2};
    };
    const std::vector<int> before = state();
    grid.SetGridStyle(grid.GetGridStyle() & ~GCS_SEARCHINSELECTION, FALSE);

    enum class Command { Search, Filter, Statistics, TextStatistics };
    const struct {
        const char* name;
        Command command;
    } commands[] = {{"search", Command::Search},
                    {"filter", Command::Filter},
                    {"statistics", Command::Statistics},
                    {"text statistics", Command::TextStatistics}};
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        StoppingProgress progress(3);
        int wrapped = 0;
        bool stopped = false;
        switch (c.command) {
        case Command::Search:
            grid.SetProgress(&progress);
            EXPECT_EQ(grid.SearchText(u"needle", 1, TRUE, TRUE, FALSE, TRUE, &wrapped, FALSE), 1);
            grid.SetProgress(nullptr);
            EXPECT_EQ(view->SearchWasStopped(), 1);
            break;
        case Command::Filter:
            EXPECT_EQ(editable->SetFilter(1, kKeepPattern, 1, 1, 1, nullptr, nullptr, 1, &progress),
                      2);
            EXPECT_EQ(editable->GetFilterView(), view) << "the filter on show stays";
            break;
        case Command::Statistics:
        case Command::TextStatistics: {
            const int col = c.command == Command::Statistics ? 0 : 1;
            EXPECT_EQ(view->CalcSelectionStatistics(GRID_CALC_MAX, col, 0, col, viewRows - 1,
                                                    &progress, &stopped)
                          .GetString(),
                      U16());
            EXPECT_TRUE(stopped);
            break;
        }
        }
        EXPECT_EQ(progress.begun, 1);
        EXPECT_EQ(progress.ended, 1);
        EXPECT_EQ(progress.steps, 3) << "no step after the stop";
        EXPECT_EQ(state(), before);
        EXPECT_TRUE(editable->IsFiltering());
        EXPECT_EQ(view->GetRowCount(), viewRows);
        EXPECT_TRUE(Table(*editable) == cells);
        EXPECT_TRUE(boxes.empty());
    }
    // The history holds the filter's step alone, and its redo gives the same rows.
    grid.SetGridData(editable.get());
    ASSERT_TRUE(editable->CanUndo());
    editable->Undo();
    EXPECT_FALSE(editable->IsFiltering());
    EXPECT_FALSE(editable->CanUndo());
    ASSERT_TRUE(editable->CanRedo());
    editable->Redo();
    ASSERT_TRUE(editable->IsFiltering());
    EXPECT_EQ(editable->GetFilterView()->GetRowCount(), viewRows);
    EXPECT_FALSE(editable->CanRedo());
}

// The highlight runs the pattern over every cell on show, at each paint. A pattern too complex
// for the cells' texts would spend the engine's whole budget on each of them, every paint: the
// first such cell ends the highlight instead, and the window keeps answering.
TEST_F(GridOpsTest, HighlightEndsWhereThePatternIsTooComplexForACell) {
    struct Case {
        const char* name;
        const char16_t* pattern;
        bool lightHit; // cell (0, 0) holds a text the pattern matches at once
        int searchResult;
        bool highlightAfterPaint;
    };
    const Case cases[] = {
        {"too complex for every cell", u"(a+)+b", false, 1, false},
        {"found in a light cell, too complex for the others", u"(a+)+b", true, 0, false},
        {"a pattern the cells are not too complex for", u"(a+)+c", false, 0, true},
    };
    const U16 heavy = U16(30, u'a') + u"cb";
    Make(30, 6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int r = 0; r < 30; r++)
            for (int col = 0; col < 6; col++)
                model->Set(r, col, heavy);
        if (c.lightHit)
            model->Set(0, 1, u"ab");
        grid.ClearSearchHighlight();
        grid.SetCursorCell(0, 0);
        int wrapped = 0;
        EXPECT_EQ(grid.SearchNext(c.pattern, TRUE, TRUE, TRUE, &wrapped), c.searchResult);
        grid.Invalidate(FALSE);
        grid.UpdateWindow();
        EXPECT_EQ(bool(grid.GetSearchPattern().m_highlight), c.highlightAfterPaint);
    }
}
