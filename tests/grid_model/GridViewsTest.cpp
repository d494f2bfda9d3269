// The filtered view, the transposed view and the string table.
#include "GridTestSupport.h"

namespace {

// Column 0 holds fruit names, column 1 a number.
TestEditableData* Fruits() {
    // Rows count from 0: apple 0, banana 1, cherry 2, apricot 3, grape 4, and the tests below lean
    // on these places. The \x01 in cherry's number is how this model writes NULL. The caller owns
    // the new model.
    return new TestEditableData({u"name", u"n"},
                                {{u"apple", u"3"},
                                 {u"banana", u"1"},
                                 {u"cherry", u"\x01"},
                                 {u"apricot", u"2"},
                                 {u"grape", u"5"}},
                                {1});
}

// Reads through CGridData, so the same helper lists the inner model's rows or the rows a filter
// view lets through, in the order they stand at that moment.
std::vector<U16> Column(CGridData& m, int col) {
    std::vector<U16> v;
    for (int r = 0; r < m.GetRowCount(); r++)
        v.push_back(Cell(m, r, col));
    return v;
}

// The fixture owns the model and asks it for the view each time instead of keeping a pointer.
// matched starts at -1, a count no filter gives, so a value read from it must have been written by
// SetFilter.
struct Filter : testing::Test {
    std::unique_ptr<TestEditableData> m{Fruits()};
    CString error;
    int matched = -1;
    // Filters on column 0 and returns 0 on success, 1 on refusal. With require at 1 a pattern that
    // matches no row is a refusal; with 0 it gives an empty view.
    int Set(const WCHAR* pattern, int regex = 0, int require = 1) {
        return m->SetFilter(0, pattern, 0, 0, regex, &matched, &error, require);
    }
    // Needs a filter to have been set before: GetFilterView gives null until then and again after
    // FreeFilter, and this dereferences it without a check.
    CGridData_Filter& View() { return *m->GetFilterView(); }
};

// The pattern matches anywhere in the text: "ap" starts apple and apricot and sits inside grape,
// so inner rows 0, 3 and 4 pass.
TEST_F(Filter, PlainTextFilterAndItsUndo) {
    ASSERT_EQ(Set(u"ap"), 0) << error.ToUtf8();
    EXPECT_EQ(matched, 3);
    EXPECT_TRUE(m->IsFiltering());
    EXPECT_EQ(Column(View(), 0), (std::vector<U16>{u"apple", u"apricot", u"grape"}));
    // Setting a filter is an undoable step that counts as a modification, so undoing it also
    // brings the modified flag back to 0.
    EXPECT_EQ(m->IsModified(), 1);
    CheckModelInvariants(*m, "filter on");
    EXPECT_EQ(m->Undo(), 0);
    EXPECT_FALSE(m->IsFiltering());
    EXPECT_EQ(m->IsModified(), 0);
    // Redo puts the stored rows back without testing the cells again.
    m->m_data[0][0] = u"melon";
    EXPECT_EQ(m->Redo(), 0);
    EXPECT_TRUE(m->IsFiltering());
    // "melon" holds no "ap": testing the cells again would leave two rows, so a count of 3 shows
    // that the stored row list was used.
    EXPECT_EQ(View().GetRowCount(), 3);
    EXPECT_EQ(Cell(View(), 0, 0), u"melon");
    CheckModelInvariants(*m, "filter redone");
}

// The longest pattern taken is 1023 units; 1024 is refused with its own message. No fruit matches
// either one, so require is 0 to keep a missing match from being the reason for a failure.
TEST_F(Filter, PatternLengthLimit) {
    U16 p1023(1023, u'a'), p1024(1024, u'a');
    EXPECT_EQ(Set(p1023.c_str(), 0, 0), 0) << error.ToUtf8();
    EXPECT_EQ(Set(p1024.c_str(), 0, 0), 1);
    EXPECT_EQ(error, CString(u"検索条件の文字列が長すぎます"));
}

// A filter that fails must leave both the view and the history as they were. "an" passes banana
// alone, and that list has to survive the attempt with "zzz".
TEST_F(Filter, RequiredMatchFailsAndLeavesThePreviousFilterAndNoRedoStep) {
    ASSERT_EQ(Set(u"an"), 0);
    EXPECT_EQ(View().GetRowCount(), 1);
    EXPECT_EQ(Set(u"zzz"), 1);
    EXPECT_EQ(error, CString(u"フィルタの条件に一致するレコードがありません"));
    EXPECT_TRUE(m->IsFiltering());
    EXPECT_EQ(Column(View(), 0), (std::vector<U16>{u"banana"}));
    EXPECT_EQ(m->CanRedo(), 0) << "the failed filter left no redo step";
    // Had the failed attempt left a step of its own, this undo would take that one back and the
    // "an" filter would still be on.
    m->Undo();
    EXPECT_FALSE(m->IsFiltering()) << "the step undone is the first filter";
    CheckModelInvariants(*m, "after the failed filter");
}

// The same rule without an earlier filter: the refused attempt creates no view and puts no step on
// top of the cell edit, so one undo brings back "3".
TEST_F(Filter, FailureWithoutPreviousFilterKeepsTheHistory) {
    m->SetCellText(0, 1, u"9", -1);
    EXPECT_EQ(Set(u"zzz"), 1);
    EXPECT_EQ(m->GetFilterView(), nullptr);
    m->Undo();
    EXPECT_EQ(Cell(*m, 0, 1), u"3") << "the step undone is the edit before the attempt";
}

// Without require, no match is a success with zero rows. A malformed expression, here an unclosed
// parenthesis, is refused whatever require says, and so is a model that has no rows.
TEST_F(Filter, EmptyResultWithoutRequireAndInvalidPattern) {
    EXPECT_EQ(Set(u"zzz", 0, 0), 0);
    EXPECT_EQ(View().GetRowCount(), 0);
    EXPECT_EQ(Set(u"(", 1, 0), 1);
    EXPECT_EQ(error, CString(u"不正な正規表現です"));
    TestEditableData empty({u"a"}, {});
    EXPECT_EQ(empty.SetFilter(0, u"x", 0, 0, 0, nullptr, &error, 0), 1);
    EXPECT_EQ(error, CString(u"データがありません"));
}

// Cherry's number is NULL and is tested as empty text, so ^$ finds it; the other four rows hold a
// digit and fail.
TEST_F(Filter, NullCellMatchesAnEmptyMatch) {
    ASSERT_EQ(m->SetFilter(1, u"^$", 0, 0, 1, &matched, &error, 1), 0) << error.ToUtf8();
    EXPECT_EQ(Column(View(), 0), (std::vector<U16>{u"cherry"}));
}

// The view's rows 0, 1 and 2 stand for inner rows 0, 3 and 4. An edit of view row 1 therefore has
// to land in inner row 3.
TEST_F(Filter, EditThroughTheViewAndRowsOutsideTheList) {
    ASSERT_EQ(Set(u"ap"), 0);
    EXPECT_EQ(View().SetCellText(1, 1, u"7", -1), 0);
    EXPECT_TRUE(m->IsRowUpdated(3));
    // The header numbers the row by its place in the view, 1 + 1 = 2, not by its inner place,
    // which would give 4. The star marks the updated row.
    EXPECT_EQ(U16(View().GetRowHeaderText(1)), u"*     2");
    EXPECT_EQ(Cell(View(), 3, 0), u"") << "a row outside the list is no row, not inner row 0";
    EXPECT_EQ(View().SetCellText(3, 0, u"x", -1), 1);
    EXPECT_EQ(Cell(*m, 0, 0), u"apple");
    // Rows can't be inserted or deleted through a filter view: both calls return 1 and the inner
    // model keeps its five rows.
    EXPECT_EQ(View().InsertRows(0, 1), 1);
    EXPECT_EQ(View().DeleteRows(0, 0), 1);
    EXPECT_EQ(m->GetRowCount(), 5);
    // The cursor is put away from the edited cell first, so that its move to (1, 1) can come from
    // the undo alone. Inner row 3 has to be turned back into view row 1.
    View().m_cursorRow = 0, View().m_cursorCol = 0;
    EXPECT_EQ(View().Undo(), 0);
    EXPECT_EQ(Cell(*m, 3, 1), u"2");
    EXPECT_EQ(View().m_cursorRow, 1) << "the view's cursor follows the undone cell";
    EXPECT_EQ(View().m_cursorCol, 1);
    CheckModelInvariants(*m, "after editing through the view");
}

// Three steps pile up: filter, sort, clearing. Sorting through the view reorders the whole inner
// model, hidden rows included, and the filter's list must follow its records to their new places.
TEST_F(Filter, SortThroughTheViewThenUndoBoth) {
    ASSERT_EQ(Set(u"ap"), 0);
    int key = 0, dir = -1;
    View().SortData(&key, &dir, 1);
    EXPECT_EQ(Column(*m, 0),
              (std::vector<U16>{u"grape", u"cherry", u"banana", u"apricot", u"apple"}));
    EXPECT_EQ(Column(View(), 0), (std::vector<U16>{u"grape", u"apricot", u"apple"}));
    CheckModelInvariants(*m, "sorted while filtering");
    m->ClearFilter();
    EXPECT_FALSE(m->IsFiltering());
    m->Undo(); // the clearing
    EXPECT_TRUE(m->IsFiltering());
    EXPECT_EQ(Column(View(), 0), (std::vector<U16>{u"grape", u"apricot", u"apple"}));
    m->Undo(); // the sort
    EXPECT_EQ(Column(View(), 0), (std::vector<U16>{u"apple", u"apricot", u"grape"}));
    CheckModelInvariants(*m, "sort undone while filtering");
    m->Undo(); // the filter
    EXPECT_FALSE(m->IsFiltering());
    // Two redos bring back the filter and then the sort. The clearing is the third step and stays
    // undone, so the view is still filtering here.
    m->Redo();
    m->Redo();
    EXPECT_EQ(Column(View(), 0), (std::vector<U16>{u"grape", u"apricot", u"apple"}));
    CheckModelInvariants(*m, "filter and sort redone");
}

// The order of a sort computed over the model a view filters, put in place through the view.
TEST_F(Filter, SortInOrderThroughTheViewSortsTheInnerModel) {
    ASSERT_EQ(Set(u"ap"), 0);
    // The order is computed over all five inner rows, not the view's three, so caller and view
    // must agree on which model the indexes belong to. GetSortModel names that model.
    ASSERT_EQ(View().GetSortModel(), m.get());
    int key = 0, dir = -1;
    std::vector<int> order;
    ASSERT_TRUE(View().GetSortModel()->ComputeSortOrder(&key, &dir, 1, m->GetRowCount(), order));
    View().SortInOrder(order);
    EXPECT_EQ(Column(*m, 0),
              (std::vector<U16>{u"grape", u"cherry", u"banana", u"apricot", u"apple"}));
    EXPECT_EQ(Column(View(), 0), (std::vector<U16>{u"grape", u"apricot", u"apple"}));
    // Putting the order in place is one undo step, just as SortData is, and the filter from before
    // stays on.
    m->Undo();
    EXPECT_EQ(Column(View(), 0), (std::vector<U16>{u"apple", u"apricot", u"grape"}));
    CheckModelInvariants(*m, "sorted in a computed order while filtering");
}

// A second filter tests the inner model's rows, not the first filter's result: banana was hidden
// by "ap" and still turns up. Undo goes back to the first list rather than to no filter.
TEST_F(Filter, RefilterReplacesAndUndoRestoresThePrevious) {
    ASSERT_EQ(Set(u"ap"), 0);
    ASSERT_EQ(Set(u"an"), 0);
    EXPECT_EQ(Column(View(), 0), (std::vector<U16>{u"banana"}));
    m->Undo();
    EXPECT_TRUE(m->IsFiltering());
    EXPECT_EQ(Column(View(), 0), (std::vector<U16>{u"apple", u"apricot", u"grape"}));
    CheckModelInvariants(*m, "previous filter back");
}

// FreeFilter drops the view as well, whereas ClearFilter on the string table further down leaves
// it in place.
TEST_F(Filter, FreeFilterClearsTheFlag) {
    ASSERT_EQ(Set(u"ap"), 0);
    m->FreeFilter();
    EXPECT_FALSE(m->IsFiltering());
    EXPECT_EQ(m->GetFilterView(), nullptr);
}

TEST_F(Filter, RestoreChecksTheBlockSize) {
    ASSERT_EQ(Set(u"ap"), 0);
    // The condition is one block whose size field gives its length in bytes, rows included. It is
    // copied before ClearFilter so that the test doesn't depend on how long the view's own block
    // lives.
    const GridFilterCond* cond = View().GetCond();
    std::vector<char> copy(reinterpret_cast<const char*>(cond),
                           reinterpret_cast<const char*>(cond) + cond->size);
    m->ClearFilter();
    EXPECT_EQ(RestoreGridDataFilterCond(m.get(), reinterpret_cast<GridFilterCond*>(copy.data()),
                                        int(copy.size()) - 4, &error),
              1)
        << "a block shorter than its rows is refused";
    EXPECT_FALSE(m->IsFiltering());
    EXPECT_EQ(RestoreGridDataFilterCond(m.get(), reinterpret_cast<GridFilterCond*>(copy.data()),
                                        int(copy.size()), &error),
              0);
    EXPECT_EQ(View().GetRowCount(), 3);
}

// Rows 0 and 2 match and row 1 is empty. The sort moves the records, so the list has to be built
// again; it still holds two rows, in a model that keeps no states for its rows.
TEST(FilterOfPlainModel, ReFiltersAfterASortWithoutRowStates) {
    CStrGridData s;
    ASSERT_EQ(s.InitData(3, 1, 1), 0);
    s.SetCellText(0, 0, u"ab", -1);
    s.SetCellText(2, 0, u"abc", -1);
    CString error;
    ASSERT_EQ(s.SetFilter(0, u"ab", 1, 1, 0, nullptr, &error, 1), 0);
    EXPECT_EQ(s.GetFilterView()->GetRowCount(), 2);
    EXPECT_EQ(s.GetFilterView()->GetRowHeaderWidth(), 7);
    int key = 0, dir = 1;
    s.GetFilterView()->SortData(&key, &dir, 1);
    EXPECT_EQ(s.GetFilterView()->GetRowCount(), 2);
    s.ClearFilter();
    EXPECT_FALSE(s.IsFiltering());
    EXPECT_NE(s.GetFilterView(), nullptr) << "the view stays for a later filter";
}

// ---- Transposed view ----

TEST(Transposed, ShapeHeadersAndCells) {
    // Three inner rows by five columns become five view rows by three columns. Inner cell (2, 4)
    // is read as view cell (4, 2); inner column names turn into row headers, and inner row 2 gives
    // the column name "3".
    TestEditableData inner({u"c0", u"c1", u"c2", u"c3", u"c4"},
                           std::vector<std::vector<U16>>(3, std::vector<U16>(5, u"v")));
    inner.SetCellText(2, 4, u"x", -1);
    CGridData_SwapRowCol view;
    view.SetInner(&inner);
    EXPECT_EQ(view.GetDispData(), inner.GetDispData()) << "the view shares the display settings";
    EXPECT_EQ(view.GetRowCount(), 5);
    EXPECT_EQ(view.GetColCount(), 3);
    EXPECT_EQ(U16(view.GetColName(2)), u"3");
    EXPECT_EQ(U16(view.GetRowHeaderText(4)), u"c4");
    EXPECT_EQ(Cell(view, 4, 2), u"x");
    EXPECT_EQ(view.RecalcRowHeaderWidth(1), 1);
    EXPECT_EQ(view.GetRowHeaderWidth(), 8);
    CheckModelInvariants(view, "transposed");
    int key = 0, dir = 1;
    inner.m_cursorRow = 0;
    view.SortData(&key, &dir, 1);
    EXPECT_EQ(inner.CanUndo(), 1);
    EXPECT_EQ(Cell(inner, 2, 4), u"x") << "sorting the view changes nothing";
}

// Inserting in the view adds an inner row, which shows up as a third view column. That column
// needs a width too, or the layout would have none for it.
TEST(Transposed, InsertAddsAColumnAndTheCursorFollows) {
    TestEditableData inner({u"a", u"b"}, {{u"1", u"2"}, {u"3", u"4"}});
    CGridData_SwapRowCol view;
    view.SetInner(&inner);
    view.RecalcRowHeaderWidth(1);
    view.m_cursorRow = 1, view.m_cursorCol = 0; // inner cell (0, 1)
    EXPECT_EQ(view.InsertRows(0, 1), 0);
    EXPECT_EQ(view.GetColCount(), 3);
    EXPECT_EQ(view.GetColWidth(2), 100);
    EXPECT_EQ(view.m_cursorCol, 1) << "the cursor is on the new inner row";
    EXPECT_EQ(view.m_cursorRow, 1);
    CheckModelInvariants(view, "after inserting in the transposed layout");
}

TEST(Transposed, UndoMovesTheViewCursorToTheCell) {
    TestEditableData inner({u"a", u"b", u"c"}, {{u"1", u"2", u"3"}, {u"4", u"5", u"6"}});
    CGridData_SwapRowCol view;
    view.SetInner(&inner);
    // View cell (2, 1) is inner cell (1, 2). Undo reports the inner cell, and the view has to swap
    // the two indexes again to place its own cursor.
    EXPECT_EQ(view.SetCellText(2, 1, u"z", -1), 0);
    EXPECT_EQ(Cell(inner, 1, 2), u"z");
    view.m_cursorRow = 0, view.m_cursorCol = 0;
    EXPECT_EQ(view.Undo(), 0);
    EXPECT_EQ(Cell(inner, 1, 2), u"6");
    EXPECT_EQ(view.m_cursorRow, 2);
    EXPECT_EQ(view.m_cursorCol, 1);
}

TEST(Transposed, PasteGoesToInnerRowsAndIsNotWidened) {
    TestEditableData inner({u"a", u"b", u"c"}, std::vector<std::vector<U16>>(3, {u"", u"", u""}));
    CGridData_SwapRowCol view;
    view.SetInner(&inner);
    view.m_cursorRow = 0, view.m_cursorCol = 0;
    // The selection covers view columns 0 and 1 of row 0, which are inner cells (0, 0) and (1, 0).
    // Tabs step along view columns, so p and q fill them; r is counted as left over although inner
    // row 2 exists.
    view.m_selCol1 = 0, view.m_selRow1 = 0, view.m_selCol2 = 1, view.m_selRow2 = 0;
    EXPECT_EQ(view.PasteText(u"p\tq\tr"), 1) << "r finds no cell";
    EXPECT_EQ(view.GetPasteMessage().str(),
              U16(u"貼り付け範囲を超えた1個のフィールドは貼り付けられませんでした。"));
    EXPECT_EQ(Cell(inner, 0, 0), u"p");
    EXPECT_EQ(Cell(inner, 1, 0), u"q");
    EXPECT_EQ(Cell(inner, 2, 0), u"") << "the selection is not widened";
    inner.Undo();
    EXPECT_EQ(Cell(inner, 0, 0), u"") << "the paste is one step of the inner model";
    // A view without an inner model must still answer: it has no rows, and its cells read as
    // empty.
    CGridData_SwapRowCol detached;
    EXPECT_EQ(detached.GetRowCount(), 0);
    EXPECT_EQ(Cell(detached, 0, 0), u"");
}

// ---- String table ----

TEST(StrGrid, CellsNamesAndEditableFlag) {
    // A new table's cells are NULL, and storing an empty text makes a cell NULL again, so this
    // model keeps no difference between the two.
    CStrGridData s;
    ASSERT_EQ(s.InitData(2, 2, 1), 0);
    EXPECT_EQ(s.IsNull(0, 0), 1);
    s.SetColumnName(1, u"name");
    s.SetColumnName(0, nullptr);
    EXPECT_EQ(U16(s.GetColName(1)), u"name");
    EXPECT_EQ(U16(s.GetColName(0)), u"");
    EXPECT_EQ(s.GetColDataSize(0), 100);
    EXPECT_EQ(s.SetCellText(1, 1, u"v", 0), 0) << "the whole text is taken";
    EXPECT_EQ(Cell(s, 1, 1), u"v");
    s.SetCellText(1, 1, u"", -1);
    EXPECT_EQ(s.IsNull(1, 1), 1);
    s.m_cursorRow = 0, s.m_cursorCol = 1;
    // The string table doesn't split pasted text: tabs and line ends go into the cursor cell as
    // they are.
    s.PasteText(u"a\tb\r\nc");
    EXPECT_EQ(Cell(s, 0, 1), u"a\tb\r\nc");
    // POINT holds the column in x and the row in y, so this fills row 1 from column 0 to column 1.
    s.FillRange(POINT{0, 1}, POINT{1, 1}, u"f", -1);
    EXPECT_EQ(Cell(s, 1, 0), u"f");
    s.FillRange(POINT{1, 1}, POINT{0, 0}, u"g", -1);
    EXPECT_EQ(Cell(s, 0, 0), u"") << "a second cell before the first fills nothing";
    s.SetEditable(0);
    EXPECT_EQ(s.SetCellText(0, 0, u"x", -1), 1);
    EXPECT_EQ(s.IsCellEditable(0, 0), 0);
    EXPECT_EQ(U16(s.GetRowHeaderText(1)), u"     2");
    CheckModelInvariants(s, "string table");
    s.FreeData();
    EXPECT_EQ(s.GetRowCount(), 0);
}

} // namespace
