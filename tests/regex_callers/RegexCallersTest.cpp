// A pattern too complex for a text stops grid searches, filters and edit-text searches and
// replacements with the message, instead of passing for "no match".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editctrl/CEditData.h"
#include "grid/CEditableGridData.h"
#include "grid/CGridData_Filter.h"
#include "grid/CStrGridData.h"
#include "platform/window/seams.h"

namespace {

using U16 = std::u16string;

// Needs more backtracking steps than one search may take on a run of 'a' before a 'c' that
// ends no word (its alternatives multiply), yet matches short texts that end a word in 'c'.
const char16_t kHeavyPattern[] = u"(.|a)*c\\b";
// The 'x' after the 'c' denies the word end that the pattern needs, so no way of sharing out the
// 40 letters can succeed.
const U16 kHeavy = U16(40, u'a') + u"cx";
const U16 kTooComplex = REGEX_TOO_COMPLEX_TEXT;

// Ties the compiled program to a scope, so it is also freed when a failed ASSERT leaves the test
// early.
struct Program {
    explicit Program(const char16_t* pattern) : p(RegexCompile(pattern, 0)) {}
    ~Program() { RegexFree(p); }
    RegexProgram* p;
};

// Records every message box; answers them with answer.
struct Boxes {
    explicit Boxes(int answer = IDOK) {
        // The hook keeps a pointer to this object, so the object must stay where it is until its
        // destructor puts the previous hook back. Tests that need a clean record open a new scope
        // or a new loop round.
        old = SetMessageBoxHook(
            [this, answer](HWND, const CString& text, const CString& caption, UINT type) {
                texts.push_back(text.str());
                captions.push_back(caption.str());
                types.push_back(type);
                return answer;
            });
    }
    ~Boxes() { SetMessageBoxHook(old); }
    // Checks that the too-complex message was the last box, and that it came once.
    void ExpectToldOnce() const {
        // The count covers all boxes, so a repeated message fails even if the last box is the
        // right one; wrap questions before it are allowed.
        int told = 0;
        for (const U16& t : texts)
            told += t == kTooComplex;
        EXPECT_EQ(told, 1);
        // Stops here when nothing was recorded, because back() on an empty vector is undefined.
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back(), kTooComplex);
        EXPECT_EQ(captions.back(), u"メッセージ");
        EXPECT_EQ(types.back(), UINT(MB_ICONINFORMATION | MB_OK));
    }
    MessageBoxHook old;
    std::vector<U16> texts;
    std::vector<U16> captions;
    std::vector<UINT> types;
};

// An editable table over fixed texts, without key columns.
class TextTable : public CEditableGridData {
public:
    TextTable(std::vector<U16> names, std::vector<U16> column0)
        : m_names(std::move(names)), m_rows(std::move(column0)) {
        // The size comes from the members and not from the parameters, which were moved from just
        // above.
        EXPECT_EQ(InitData(int(m_rows.size()), int(m_names.size())), 0);
    }
    int GetColCount() override { return int(m_names.size()); }
    const WCHAR* GetColName(int col) override {
        return col >= 0 && col < GetColCount() ? m_names[size_t(col)].c_str() : u"";
    }
    const WCHAR* GetOrgText(int row, int col) override {
        // GetDataRow turns the current row into an index of the fixed texts; a negative one has no
        // original text and reads as empty, as do columns other than 0.
        int data = GetDataRow(row);
        return data >= 0 && col == 0 ? m_rows[size_t(data)].c_str() : u"";
    }
    int GetKeyColumnCount() override { return 0; }

private:
    std::vector<U16> m_names;
    std::vector<U16> m_rows;
};

// Reads through the model it is given, so with a filter view it lists the rows in view order.
std::vector<U16> Column0(CGridData& m) {
    std::vector<U16> v;
    for (int r = 0; r < m.GetRowCount(); r++)
        v.push_back(m.GetCellText(r, 0));
    return v;
}

// The edit text with every line break as LF.
U16 Lines(const CEditData& d) {
    // Joins without a break after the last line, so the result can be compared directly with the
    // text that was loaded.
    U16 s;
    for (int i = 0; i < d.GetLineCount(); i++) {
        if (i > 0)
            s += u'\n';
        s.append(d.GetLineText(i), size_t(d.GetLineLength(i)));
    }
    return s;
}

// The undo history is cleared after the text is set. Otherwise the load could count as a step, and
// the tests that expect nothing more to undo would fail.
void Load(CEditData& d, const U16& text) {
    d.SetUndoLevels(0x7FFFFFFF);
    d.SetAllText(text.c_str());
    d.ClearUndo();
    d.MoveCursorTo(0, 0);
}

} // namespace

// The tests below depend on these three answers. If the engine's step limit or the pattern changes
// and this test fails, look here first, since the others then no longer exercise the stop.
TEST(RegexCallers, PatternMatchesShortTextsAndIsTooComplexForTheLongRun) {
    Program p(kHeavyPattern);
    ASSERT_NE(p.p, nullptr);
    EXPECT_EQ(RegexTestStr(p.p, u"abc"), 1);
    EXPECT_EQ(RegexTestStr(p.p, u"xyz"), 0);
    EXPECT_EQ(RegexTestStr(p.p, kHeavy.c_str()), REGEX_TOO_COMPLEX);
}

// ---- grid: cell search ------------------------------------------------------------------

struct CellSearchCase {
    const char* name;
    // The start cell is given as column, row; with includeStart 0 it is not tested itself.
    int col, row, dir, wrap, includeStart;
    int result;
    POINT found; // {-1, -1}: left alone
    // Expected even when the search was stopped: going past the end before the long cell still
    // reports 1.
    int wrapped;
    bool stopped; // the search was given up and the user told
};

// A stopped search and one without a match both return 0 and leave the found cell alone, so the
// result cannot tell them apart; SearchWasTooComplex and the message do. The case that goes
// backward from row 1 shows that the long cell is harmless when a match comes first: the search
// wraps to the last cell and never reaches the long one.
TEST(RegexCallers, GridCellSearchStopsAtATooComplexCell) {
    // The long run at column 1, row 1; "abc" at column 2, row 2; the rest empty.
    CStrGridData m;
    ASSERT_EQ(m.InitData(3, 3, 1), 0);
    m.SetCellText(1, 1, kHeavy.c_str(), -1);
    m.SetCellText(2, 2, u"abc", -1);
    Program p(kHeavyPattern);
    // clang-format off
    const CellSearchCase cases[] = {
        {"forward runs into the long cell before the match", 0, 0, 1, 0, 0, 0, {-1, -1}, 0, true},
        {"backward runs into it too", 2, 2, -1, 0, 0, 0, {-1, -1}, 0, true},
        {"a wrapped search stops there as well", 2, 2, 1, 1, 0, 0, {-1, -1}, 1, true},
        {"the start cell itself", 1, 1, 1, 1, 1, 0, {-1, -1}, 0, true},
        {"a match before the long cell is found", 0, 1, -1, 1, 0, 1, {2, 2}, 1, false},
        {"after the long cell, forward", 1, 1, 1, 0, 0, 1, {2, 2}, 0, false},
        {"nothing found before it", 2, 2, 1, 0, 0, 0, {-1, -1}, 0, false},
    };
    // clang-format on
    for (const CellSearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder for each case keeps the count of messages from carrying over.
        Boxes boxes;
        POINT found{-1, -1};
        // Starts at -1, a value no case expects, so a call that fails to set it is noticed.
        int wrapped = -1;
        EXPECT_EQ(
            m.SearchCells(c.col, c.row, &found, c.dir, c.wrap, &wrapped, c.includeStart, 0, p.p),
            c.result);
        EXPECT_EQ(found.x, c.found.x);
        EXPECT_EQ(found.y, c.found.y);
        EXPECT_EQ(wrapped, c.wrapped);
        EXPECT_EQ(m.SearchWasTooComplex(), c.stopped ? 1 : 0);
        if (c.stopped)
            boxes.ExpectToldOnce();
        else
            EXPECT_TRUE(boxes.texts.empty());
    }
}

// The long cell is in column 1 and the selection covers column 2 alone. Cells outside the
// selection must be skipped before the pattern is run on them; testing first and checking the
// selection afterwards would stop the search at the long cell.
TEST(RegexCallers, GridSelectionOnlySearchPassesOverTheUntestedLongCell) {
    CStrGridData m;
    ASSERT_EQ(m.InitData(3, 3, 1), 0);
    m.SetCellText(1, 1, kHeavy.c_str(), -1);
    // SetCellText takes row then column, while the found point holds the column in x and the row
    // in y, hence {2, 1} for this cell.
    m.SetCellText(1, 2, u"abc", -1);
    m.m_selCol1 = 2, m.m_selRow1 = 0, m.m_selCol2 = 2, m.m_selRow2 = 2;
    Program p(kHeavyPattern);
    Boxes boxes;
    POINT found{-1, -1};
    EXPECT_EQ(m.SearchCells(0, 0, &found, 1, 0, nullptr, 1, 1, p.p), 1);
    EXPECT_EQ(found.x, 2);
    EXPECT_EQ(found.y, 1);
    EXPECT_EQ(m.SearchWasTooComplex(), 0);
    EXPECT_TRUE(boxes.texts.empty());
}

// Column names follow the same rule as cells: the forward search meets the long name in column 1
// before "abc" in column 2, so it gives up and leaves col at -1.
TEST(RegexCallers, GridColumnNameSearchStopsAtATooComplexName) {
    CStrGridData m;
    ASSERT_EQ(m.InitData(1, 3, 1), 0);
    m.SetColumnName(0, u"id");
    m.SetColumnName(1, kHeavy.c_str());
    m.SetColumnName(2, u"abc");
    Program p(kHeavyPattern);
    {
        Boxes boxes;
        int col = -1;
        EXPECT_EQ(m.FindColumn(0, &col, 1, 0, nullptr, 0, p.p), 0);
        EXPECT_EQ(col, -1);
        EXPECT_EQ(m.SearchWasTooComplex(), 1);
        boxes.ExpectToldOnce();
    }
    {
        SCOPED_TRACE("backward from column 0 reaches column 2 first");
        Boxes boxes;
        int col = -1;
        EXPECT_EQ(m.FindColumn(0, &col, -1, 0, nullptr, 0, p.p), 1);
        EXPECT_EQ(col, 2);
        // The flag tells about the latest search, so this success clears the 1 left by the search
        // before it.
        EXPECT_EQ(m.SearchWasTooComplex(), 0);
        EXPECT_TRUE(boxes.texts.empty());
    }
}

// ---- grid: filter -----------------------------------------------------------------------

TEST(RegexCallers, GridFilterFailsWithoutChangingAnything) {
    // Whether a match is required must make no difference: too complex is an error in both modes,
    // not an empty result that one of them would accept.
    for (int require : {0, 1}) {
        SCOPED_TRACE(require ? "a match required" : "no match required");
        TextTable m({u"text"}, {u"abc", kHeavy, u"xyz"});
        Boxes boxes;
        CString error;
        int matched = -1;
        EXPECT_EQ(m.SetFilter(0, kHeavyPattern, 0, 0, 1, &matched, &error, require), 1);
        EXPECT_EQ(error, CString(REGEX_TOO_COMPLEX_TEXT));
        // Row 0 matches before the long row is reached, yet the count is 0: a partial result is
        // not handed out.
        EXPECT_EQ(matched, 0);
        EXPECT_FALSE(m.IsFiltering());
        EXPECT_EQ(m.GetFilterView(), nullptr);
        EXPECT_EQ(m.CanUndo(), 0) << "no undo step";
        EXPECT_EQ(m.CanRedo(), 0);
        EXPECT_TRUE(boxes.texts.empty()) << "the caller shows the error text";
    }
}

// The first filter leaves "abc" and "abd". The failed second one must neither replace that view
// nor add an undo step, though it does fill in the error text.
TEST(RegexCallers, GridFilterFailureKeepsThePreviousFilterOn) {
    TextTable m({u"text"}, {u"abc", kHeavy, u"xyz", u"abd"});
    CString error;
    int matched = -1;
    ASSERT_EQ(m.SetFilter(0, u"ab", 0, 0, 0, &matched, &error, 1), 0) << error.ToUtf8();
    ASSERT_EQ(matched, 2);
    EXPECT_EQ(m.SetFilter(0, kHeavyPattern, 0, 0, 1, &matched, &error, 0), 1);
    EXPECT_EQ(error, CString(REGEX_TOO_COMPLEX_TEXT));
    EXPECT_TRUE(m.IsFiltering());
    EXPECT_EQ(Column0(*m.GetFilterView()), (std::vector<U16>{u"abc", u"abd"}));
    EXPECT_EQ(m.CanRedo(), 0);
    // The only step is the first filter: undoing it leaves no filter and nothing to undo.
    EXPECT_EQ(m.Undo(), 0);
    EXPECT_FALSE(m.IsFiltering());
    EXPECT_EQ(m.CanUndo(), 0);
}

// This filter runs inside a sort, where no caller receives an error text, so the message box is
// the way to tell the user.
TEST(RegexCallers, GridRefilterAfterASortTellsTheUserAndKeepsTheRows) {
    // A string table has no row states: sorting its filtered view filters it again.
    CStrGridData m;
    ASSERT_EQ(m.InitData(3, 1, 1), 0);
    m.SetCellText(0, 0, u"abc", -1);
    m.SetCellText(1, 0, u"xyz", -1);
    m.SetCellText(2, 0, u"zc", -1);
    CString error;
    // All three texts are short at this point, so the filter succeeds and keeps rows 0 and 2.
    ASSERT_EQ(m.SetFilter(0, kHeavyPattern, 0, 0, 1, nullptr, &error, 1), 0) << error.ToUtf8();
    CGridData_Filter& view = *m.GetFilterView();
    ASSERT_EQ(Column0(view), (std::vector<U16>{u"abc", u"zc"}));
    // Changes the inner table below the existing view, so the long text is first met when the sort
    // filters again.
    m.SetCellText(2, 0, kHeavy.c_str(), -1);
    Boxes boxes;
    const int key = 0, dir = 1;
    view.SortData(&key, &dir, 1);
    boxes.ExpectToldOnce();
    EXPECT_EQ(view.GetRowCount(), 2);
    // View row 1 still leads to inner row 2, whose text no longer passes the filter: the old row
    // set is kept whole.
    EXPECT_EQ(view.ViewToInnerRow(1), 2);
}

// ---- edit text: find --------------------------------------------------------------------

struct FindCase {
    const char* name;
    const char16_t* first; // line 0; line 1 is the long run; line 2 follows
    const char16_t* third;
    EditPos from;
    int direction, wrap;
    // The length of the match when there is one: "zc" from column 0 gives 2. Backward from the end
    // of that line the nearest start is the 'c' alone, which gives 1 at column 1.
    int result;
    EditPos found;
    size_t questions; // wrap questions asked before the stop
};

TEST(RegexCallers, EditFindStopsAtATooComplexLine) {
    // A made-up handle serves as the owner window; the hook answers the boxes, so none is shown on
    // it.
    const HWND owner = reinterpret_cast<HWND>(1);
    // clang-format off
    const FindCase cases[] = {
        {"forward to a match after the long line", u"abc", u"zc", {3, 0}, 1, 0,
         EDIT_FIND_DECLINED, {-1, -1}, 0},
        {"backward to a match before it", u"abc", u"zc", {0, 2}, -1, 0,
         EDIT_FIND_DECLINED, {-1, -1}, 0},
        {"from inside the long line", u"abc", u"zc", {5, 1}, 1, 1,
         EDIT_FIND_DECLINED, {-1, -1}, 0},
        {"after wrapping around", u"zz", u"q", {1, 2}, 1, 1,
         EDIT_FIND_DECLINED, {-1, -1}, 1},
        {"a match on the start line is found", u"abc", u"zc", {0, 2}, 1, 1, 2, {0, 2}, 0},
        {"backward within the start line", u"abc", u"zc", {2, 2}, -1, 1, 1, {1, 2}, 0},
    };
    // clang-format on
    Program p(kHeavyPattern);
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.name);
        CEditData d;
        Load(d, U16(c.first) + u"\n" + kHeavy + u"\n" + c.third);
        // The cursor is set to a place that no case starts from or finds, so a search that moved
        // it is noticed. MoveCursorTo takes line then column, the reverse of EditPos.
        d.MoveCursorTo(0, 1);
        Boxes boxes;
        EditPos found = {-1, -1};
        EXPECT_EQ(d.Find(&found, c.direction, c.wrap, &c.from, owner, p.p), c.result);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(d.GetCursor(), (EditPos{1, 0})) << "the cursor stays";
        bool stopped = c.result == EDIT_FIND_DECLINED;
        EXPECT_EQ(d.SearchWasTooComplex(), stopped ? 1 : 0);
        // Counts all boxes: the wrap questions plus one message if the search stopped. The
        // recorder answers IDOK, which lets a wrapping search go on.
        EXPECT_EQ(boxes.texts.size(), c.questions + (stopped ? 1 : 0));
        if (stopped)
            boxes.ExpectToldOnce();
    }
}

// Without an owner window the search still has to report that it stopped, and the message comes
// once as before.
TEST(RegexCallers, EditFindWithoutAWindowStillTellsTheUser) {
    CEditData d;
    Load(d, u"abc\n" + kHeavy + u"\nzc");
    Program p(kHeavyPattern);
    Boxes boxes;
    EditPos found = {-1, -1}, from = {3, 0};
    EXPECT_EQ(d.Find(&found, 1, 1, &from, nullptr, p.p), EDIT_FIND_DECLINED);
    boxes.ExpectToldOnce();
}

TEST(RegexCallers, EditLineSearchesReportNoMatchAndTellNobody) {
    // The painting of search hits searches lines one by one; it must not raise boxes.
    CEditData d;
    Load(d, u"abc\n" + kHeavy + u"\nzc");
    Program p(kHeavyPattern);
    Boxes boxes;
    int length = -1;
    for (int direction : {1, -1}) {
        SCOPED_TRACE(direction);
        // To this caller the long line looks like one without a match; the flag alone shows the
        // difference.
        EXPECT_EQ(d.SearchInLine(1, 0, direction, &length, p.p), -1);
        EXPECT_EQ(d.SearchWasTooComplex(), 1);
        EXPECT_EQ(d.SearchInLine(2, 0, direction, &length, p.p), direction == 1 ? 0 : 1);
        EXPECT_EQ(d.SearchWasTooComplex(), 0);
    }
    EditPos pos = {-1, -1};
    EXPECT_EQ(d.SearchLines(&pos, 1, 1, 2, p.p), -1) << "line 2 is not taken for the next match";
    EXPECT_EQ(d.SearchWasTooComplex(), 1);
    // The position is left alone when the search over several lines gives up.
    EXPECT_EQ(pos, (EditPos{-1, -1}));
    EXPECT_TRUE(boxes.texts.empty());
}

// ---- edit text: replace all -------------------------------------------------------------

TEST(RegexCallers, EditReplaceAllStopsKeepsWhatItReplacedAsOneStep) {
    struct Case {
        const char* name;
        const char16_t* templ;
        int expand;
        const char16_t* first; // line 0 after the run
    };
    // In the second row "$&" is the matched text, so "abc" becomes "[abc]"; the first row inserts
    // its text without expanding it.
    const Case cases[] = {
        {"plain replacement", u"X", 0, u"X"},
        {"expanded template", u"[$&]", 1, u"[abc]"},
    };
    Program p(kHeavyPattern);
    const U16 text = u"abc\n" + kHeavy + u"\nzc";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEditData d;
        Load(d, text);
        Boxes boxes;
        EXPECT_EQ(d.ReplaceMatches(c.templ, c.expand, nullptr, nullptr, p.p, 0), 1);
        const U16 partial = U16(c.first) + u"\n" + kHeavy + u"\nzc";
        EXPECT_TRUE(Lines(d) == partial) << "line 2 must stay as it was";
        EXPECT_EQ(d.SearchWasTooComplex(), 1);
        boxes.ExpectToldOnce();
        EXPECT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(d.GetCursor(), (EditPos{0, 0}));
        EXPECT_EQ(d.Undo(), 0);
        EXPECT_TRUE(Lines(d) == text);
        // Undo returns 1 when there is nothing left to undo.
        EXPECT_EQ(d.Undo(), 1) << "the replacements made form one step";
        EXPECT_EQ(d.Redo(), 0);
        // Redo brings back the partial result, not a complete replacement.
        EXPECT_TRUE(Lines(d) == partial);
    }
}

TEST(RegexCallers, EditReplaceInARangeStopsWithTheRangeEndKeptInStep) {
    CEditData d;
    Load(d, u"ac ac\n" + kHeavy + u"\nac");
    d.MoveCursorTo(1, 3);
    Program p(kHeavyPattern);
    Boxes boxes;
    EditPos start = {0, 0}, end = {2, 2};
    EXPECT_EQ(d.ReplaceMatches(u"X\nY", 0, &start, &end, p.p, 0), 1);
    EXPECT_TRUE(Lines(d) == u"X\nY\n" + kHeavy + u"\nac");
    EXPECT_EQ(end, (EditPos{2, 3})) << "the range end moves down with its line";
    EXPECT_EQ(d.GetCursor(), end);
    boxes.ExpectToldOnce();
}
