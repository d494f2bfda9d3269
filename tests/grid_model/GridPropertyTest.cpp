// Random sequences of operations on the editable model and its views against a plain table.
#include <algorithm>
#include <memory>
#include <random>

#include "GridTestSupport.h"

namespace {

// One row of the plain table. dataRow keeps the index in the fetched data and stays -1 for
// inserted rows; marked means the row matched the last filter, and it is neither updated by edits
// nor reset when the filter is cleared.
struct RefRow {
    int dataRow = -1;
    bool inserted = false;
    bool deleted = false;
    bool marked = false;
    std::vector<U16> cells;
    std::vector<bool> modified;
};

// Copied whole as a snapshot, so undoing in the plain table is just putting an earlier copy back.
struct RefState {
    std::vector<RefRow> rows;
    bool filtering = false;
};

// Few and short on purpose of the checks: equal texts, empty cells and filter hits come up often.
// Pick draws indexes 0 to 5, so its range must follow the length of this list.
const U16 kTexts[] = {u"", u"a", u"b", u"ab", u"ba", u"abc"};
const int kCols = 3;

// Applies each random operation both to the real model and to m_state, then compares the two. The
// model is driven directly, through its filter view or through the transposed view, and all three
// ways must leave the same table behind.
class Harness {
public:
    explicit Harness(unsigned seed) : m_rng(seed) {
        std::vector<std::vector<U16>> rows;
        for (int r = 0; r < 8; r++) {
            rows.emplace_back();
            RefRow ref;
            ref.dataRow = r;
            for (int c = 0; c < kCols; c++) {
                rows.back().push_back(Pick());
                ref.cells.push_back(rows.back().back());
                ref.modified.push_back(false);
            }
            m_state.rows.push_back(ref);
        }
        // Kept apart from the undo snapshots as the state that must be back once every step is
        // undone.
        m_fetched = m_state;
        m_model = std::make_unique<TestEditableData>(std::vector<U16>{u"x", u"y", u"z"}, rows);
        m_swap.SetInner(m_model.get());
    }

    // Runs one operation and keeps the snapshot stacks in line with the model's history. Of the 14
    // draws, 0 to 3 edit, 9 and 10 undo, 11 redoes, 12 and 13 fill, and 4 to 8 take one operation
    // each.
    void Step(int i) {
        std::string what = "step " + std::to_string(i) + ": ";
        CUndoHistory* h = m_model->GetUndoHistory();
        int slotBefore = h->CurrentSlot();
        // Copied before the operation, because the helpers change m_state along with the model.
        RefState before = m_state;
        int op = Int(0, 13);
        if (op <= 3) {
            what += Edit();
        } else if (op == 4) {
            what += Paste();
        } else if (op == 5) {
            what += Insert();
        } else if (op == 6) {
            what += Delete();
        } else if (op == 7) {
            what += Sort();
        } else if (op == 8) {
            what += Filter();
        } else if (op >= 12) {
            what += Fill();
        } else {
            // UndoRedo moves the snapshots between the stacks itself, so this branch returns
            // before the code below could push one more.
            what += UndoRedo(op == 11);
            Compare(what);
            return;
        }
        if (!m_model->CanRedo())
            m_redo.clear(); // a new step, or a group that recorded nothing, drops redo steps
        // A moved history slot is the sign that the model recorded a step. Just one snapshot is
        // pushed per operation, so a paste or fill over many cells must come back with a single
        // Undo.
        if (h->CurrentSlot() != slotBefore) {
            m_undo.push_back(before);
        } else {
            EXPECT_TRUE(SameState(before, m_state))
                << what << ": nothing recorded, nothing changed";
        }
        Compare(what);
    }

    // Pops every snapshot while the model undoes in step. After the last one, a further Undo must
    // return 1, and the modified state and the three row counters must be back at zero.
    void UndoEverything() {
        while (!m_undo.empty()) {
            ASSERT_EQ(m_model->Undo(), 0) << m_undo.size() << " steps expected still";
            m_state = m_undo.back();
            m_undo.pop_back();
            Compare("undoing everything");
        }
        EXPECT_EQ(m_model->Undo(), 1);
        // Comparing with the state from construction, not with the last snapshot, ties the end of
        // the undo chain to the fetched data.
        m_state = m_fetched;
        Compare("everything undone");
        EXPECT_EQ(m_model->IsModified(), 0);
        EXPECT_EQ(m_model->GetUpdatedCount() + m_model->GetInsertedCount() +
                      m_model->GetDeletedCount(),
                  0);
        EXPECT_FALSE(m_model->IsFiltering());
    }

private:
    // Both ends are included. All choices draw from the one generator, so adding, removing or
    // reordering a call changes everything that follows for a given seed.
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    U16 Pick() { return kTexts[Int(0, 5)]; }
    int Rows() const { return int(m_state.rows.size()); }

    // Position v in the result is row v of the filter view and the value is the model row. With
    // rows 1 and 5 marked, view row 1 is model row 5. Callers check m_state.filtering first, since
    // marks outlive a cleared filter.
    std::vector<int> FilteredRows() const {
        std::vector<int> v;
        for (int r = 0; r < Rows(); r++)
            if (m_state.rows[size_t(r)].marked)
                v.push_back(r);
        return v;
    }

    // A row marked deleted takes no edit; a never-filled cell of an inserted row is filled by
    // any text, the empty one too.
    void RefSet(int row, int col, const U16& text) {
        RefRow& r = m_state.rows[size_t(row)];
        if (r.deleted)
            return;
        // Writing "a" over "a" in a fetched row changes nothing, but the first "" written to an
        // inserted row's cell still sets its modified flag. Going from "a" to "b" and back to "a"
        // leaves the flag set, as the original text is not consulted.
        if (r.cells[size_t(col)] == text && !(r.inserted && !r.modified[size_t(col)]))
            return;
        r.cells[size_t(col)] = text;
        r.modified[size_t(col)] = true;
    }

    // The result expected from SetCellText: 1 for a row marked deleted, otherwise 0, even when the
    // text is the same as before.
    int Refused(int row) const { return m_state.rows[size_t(row)].deleted ? 1 : 0; }

    std::string Edit() {
        if (Rows() == 0)
            return "edit skipped";
        U16 text = Pick();
        int col = Int(0, kCols - 1);
        int way = Int(0, 2);
        // Way 1 without a filter falls through to the direct edit below.
        if (way == 1 && m_state.filtering) {
            std::vector<int> rows = FilteredRows();
            if (rows.empty())
                return "edit skipped";
            int v = Int(0, int(rows.size()) - 1);
            EXPECT_EQ(m_model->GetFilterView()->SetCellText(v, col, text.c_str(), -1),
                      Refused(rows[size_t(v)]));
            // The mark is left alone: a row edited so that it no longer matches stays in the view
            // until a filter is set again.
            RefSet(rows[size_t(v)], col, text);
            return "edit through the filter";
        }
        int row = Int(0, Rows() - 1);
        if (way == 2) {
            // The transposed view takes its row first, which is the model's column, hence the
            // swapped arguments.
            EXPECT_EQ(m_swap.SetCellText(col, row, text.c_str(), -1), Refused(row));
            RefSet(row, col, text);
            return "edit through the transposed view";
        }
        EXPECT_EQ(m_model->SetCellText(row, col, text.c_str(), -1), Refused(row));
        RefSet(row, col, text);
        return "edit";
    }

    std::string Paste() {
        if (Rows() == 0)
            return "paste skipped";
        int col = Int(0, kCols - 1);
        U16 a = Pick(), b = Pick(), c = Pick();
        // Two cells on the first line and one on the second. Starting in the last column, b has no
        // column to go to and is dropped.
        U16 text = a + u"\t" + b + u"\n" + c;
        if (m_state.filtering) {
            std::vector<int> rows = FilteredRows();
            if (rows.empty())
                return "paste skipped";
            int v = Int(0, int(rows.size()) - 1);
            CGridData_Filter& f = *m_model->GetFilterView();
            // Without a selected range the paste is expected to start at the cursor cell.
            f.m_selRow1 = -1;
            f.m_cursorRow = v, f.m_cursorCol = col;
            f.PasteText(text.c_str());
            RefSet(rows[size_t(v)], col, a);
            if (col + 1 < kCols)
                RefSet(rows[size_t(v)], col + 1, b);
            // The second line goes to the next row of the view, which may lie several rows further
            // down in the model. The rows hidden between them must stay untouched.
            if (size_t(v) + 1 < rows.size() && !c.empty())
                RefSet(rows[size_t(v) + 1], col, c);
            return "paste through the filter";
        }
        int row = Int(0, Rows() - 1);
        m_model->m_selRow1 = -1;
        m_model->m_cursorRow = row, m_model->m_cursorCol = col;
        m_model->PasteText(text.c_str());
        RefSet(row, col, a);
        if (col + 1 < kCols)
            RefSet(row, col + 1, b);
        if (row + 1 < Rows() && !c.empty()) // a text ending in a line break ends there
            RefSet(row + 1, col, c);
        return "paste";
    }

    // A range set to one text (the Delete key): the model records it compactly.
    std::string Fill() {
        if (Rows() == 0)
            return "fill skipped";
        U16 text = Int(0, 1) ? U16() : Pick();
        // The columns may come out in either order, while the rows below are drawn in ascending
        // order. With c1 = 2 and c2 = 0 the model must still fill columns 0 to 2.
        int c1 = Int(0, kCols - 1), c2 = Int(0, kCols - 1);
        int way = Int(0, 2);
        if (way == 1 && m_state.filtering) {
            std::vector<int> rows = FilteredRows();
            if (rows.empty())
                return "fill skipped";
            int v1 = Int(0, int(rows.size()) - 1), v2 = Int(v1, int(rows.size()) - 1);
            m_model->GetFilterView()->FillRange(POINT{c1, v1}, POINT{c2, v2}, text.c_str(), -1);
            for (int v = v1; v <= v2; v++)
                for (int c = std::min(c1, c2); c <= std::max(c1, c2); c++)
                    RefSet(rows[size_t(v)], c, text);
            return "fill through the filter";
        }
        int r1 = Int(0, Rows() - 1), r2 = Int(r1, Rows() - 1);
        if (way == 2) {
            // In the transposed view x is the model row and y the model column. The columns are
            // put in order here, unlike in the direct call.
            m_swap.FillRange(POINT{r1, std::min(c1, c2)}, POINT{r2, std::max(c1, c2)},
                             text.c_str(), -1);
        } else {
            m_model->FillRange(POINT{c1, r1}, POINT{c2, r2}, text.c_str(), -1);
        }
        for (int r = r1; r <= r2; r++)
            for (int c = std::min(c1, c2); c <= std::max(c1, c2); c++)
                RefSet(r, c, text);
        return way == 2 ? "fill through the transposed view" : "fill";
    }

    std::string Insert() {
        if (m_state.filtering)
            return "insert skipped";
        // An after of -1 puts the new rows before the first one, and is the one choice for an
        // empty table.
        int after = Rows() == 0 ? -1 : Int(-1, Rows() - 1);
        int count = Int(1, 3);
        RefRow fresh;
        fresh.inserted = true;
        fresh.cells.assign(kCols, U16());
        fresh.modified.assign(kCols, false);
        m_state.rows.insert(m_state.rows.begin() + (after + 1), size_t(count), fresh);
        // The transposed view is used just when there is a row to insert after; its cursor column
        // stands for that model row.
        if (Int(0, 1) && after >= 0) {
            m_swap.m_cursorCol = after, m_swap.m_cursorRow = 0;
            m_swap.InsertRows(after, count);
            return "insert through the transposed view";
        }
        m_model->InsertRows(after, count);
        return "insert";
    }

    std::string Delete() {
        if (m_state.filtering || Rows() == 0)
            return "delete skipped";
        int a = Int(0, Rows() - 1), b = std::min(Rows() - 1, a + Int(0, 2));
        m_model->DeleteRows(a, b);
        // Going from the bottom up keeps the indexes of rows still to be visited valid when an
        // inserted row is erased.
        for (int r = b; r >= a; r--) {
            RefRow& row = m_state.rows[size_t(r)];
            // Inserted rows vanish at once, while fetched rows stay and have their mark toggled,
            // so deleting one a second time restores it.
            if (row.inserted)
                m_state.rows.erase(m_state.rows.begin() + r);
            else
                row.deleted = !row.deleted;
        }
        return "delete";
    }

    std::string Sort() {
        int key = Int(0, kCols - 1), dir = Int(0, 1) ? 1 : -1;
        // Stable for both directions: rows with equal keys keep their present order, and the model
        // must do the same or the data rows differ in Compare. The filter marks move with their
        // rows.
        std::stable_sort(m_state.rows.begin(), m_state.rows.end(),
                         [&](const RefRow& x, const RefRow& y) {
                             int c = x.cells[size_t(key)].compare(y.cells[size_t(key)]);
                             return dir * c < 0;
                         });
        // A sort through the view is expected to reorder the whole model, hidden rows included, so
        // the plain table is sorted the same way for both calls.
        if (m_state.filtering && Int(0, 1)) {
            m_model->GetFilterView()->SortData(&key, &dir, 1);
            return "sort through the filter";
        }
        m_model->SortData(&key, &dir, 1);
        return "sort";
    }

    std::string Filter() {
        if (m_state.filtering && Int(0, 2) == 0) {
            m_model->ClearFilter();
            m_state.filtering = false;
            return "clear filter";
        }
        U16 pattern = Int(0, 1) ? u"a" : u"b";
        int col = Int(0, kCols - 1);
        CString error;
        int result = m_model->SetFilter(col, pattern.c_str(), 0, 0, 0, nullptr, &error, 0);
        // A table without rows refuses the filter with 1, and filtering stays as it was.
        if (Rows() == 0) {
            EXPECT_EQ(result, 1);
            return "filter of an empty table";
        }
        EXPECT_EQ(result, 0) << error.ToUtf8();
        // Every row is marked anew, deleted ones included, by a plain substring test. Pattern "a"
        // takes "a", "ab", "ba" and "abc" but not "" or "b".
        for (RefRow& r : m_state.rows)
            r.marked = r.cells[size_t(col)].find(pattern) != U16::npos;
        m_state.filtering = true;
        return "filter";
    }

    std::string UndoRedo(bool redo) {
        auto& from = redo ? m_redo : m_undo;
        auto& to = redo ? m_undo : m_redo;
        // The model is called before the stack is looked at, so the answer 1 for an empty history
        // gets tested as well.
        int result = redo ? m_model->Redo() : m_model->Undo();
        if (from.empty()) {
            EXPECT_EQ(result, 1);
            return redo ? "redo of nothing" : "undo of nothing";
        }
        EXPECT_EQ(result, 0);
        // The current state goes to the other stack before it is replaced, which makes a later
        // step in the opposite direction possible.
        to.push_back(m_state);
        m_state = from.back();
        from.pop_back();
        return redo ? "redo" : "undo";
    }

    // Filter marks and data row numbers are left out; Compare checks those against the model.
    static bool SameState(const RefState& a, const RefState& b) {
        if (a.rows.size() != b.rows.size() || a.filtering != b.filtering)
            return false;
        for (size_t i = 0; i < a.rows.size(); i++)
            if (a.rows[i].cells != b.rows[i].cells || a.rows[i].deleted != b.rows[i].deleted ||
                a.rows[i].inserted != b.rows[i].inserted ||
                a.rows[i].modified != b.rows[i].modified)
                return false;
        return true;
    }

    void Compare(const std::string& what) {
        SCOPED_TRACE(what);
        TestEditableData& m = *m_model;
        // Fatal, because the loops below index the model's rows by the plain table's count.
        ASSERT_EQ(m.GetRowCount(), Rows());
        int upd = 0;
        for (int r = 0; r < Rows(); r++) {
            const RefRow& ref = m_state.rows[size_t(r)];
            bool anyModified =
                std::find(ref.modified.begin(), ref.modified.end(), true) != ref.modified.end();
            // Deleting an edited row takes it out of the updated count although its cells stay
            // modified; inserted rows do not count as updated either.
            bool updated = !ref.inserted && !ref.deleted && anyModified;
            upd += updated;
            EXPECT_EQ(m.IsRowInserted(r) != 0, ref.inserted) << "row " << r;
            EXPECT_EQ(m.IsRowDeleted(r) != 0, ref.deleted) << "row " << r;
            EXPECT_EQ(m.IsRowUpdated(r) != 0, updated) << "row " << r;
            if (!ref.inserted) {
                EXPECT_EQ(m.GetDataRow(r), ref.dataRow) << "row " << r;
            }
            for (int c = 0; c < kCols; c++) {
                EXPECT_EQ(Cell(m, r, c), ref.cells[size_t(c)]) << "row " << r << " col " << c;
                EXPECT_EQ(m.IsCellModified(r, c) != 0, bool(ref.modified[size_t(c)]))
                    << "row " << r << " col " << c;
            }
        }
        EXPECT_EQ(m.GetUpdatedCount(), upd);
        EXPECT_EQ(m.IsFiltering() != 0, m_state.filtering);
        if (m_state.filtering && m.GetFilterView()) {
            std::vector<int> rows = FilteredRows();
            CGridData_Filter& f = *m.GetFilterView();
            ASSERT_EQ(f.GetRowCount(), int(rows.size()));
            for (size_t i = 0; i < rows.size(); i++)
                EXPECT_EQ(f.ViewToInnerRow(int(i)), rows[i]);
        }
        // The filter view needs no call of its own, as the check of the model goes on into it
        // while filtering.
        CheckModelInvariants(m, what.c_str());
        CheckModelInvariants(m_swap, what.c_str());
    }

    std::mt19937 m_rng;
    RefState m_state, m_fetched;
    // The back of each stack is the state the next Undo or Redo must produce.
    std::vector<RefState> m_undo, m_redo;
    std::unique_ptr<TestEditableData> m_model;
    // Wraps the model above without owning it, and is declared after it so that it is destroyed
    // first.
    CGridData_SwapRowCol m_swap;
};

TEST(GridProperty, RandomOperationsAgainstAPlainTable) {
    for (unsigned seed = 1; seed <= 40; seed++) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        Harness h(seed);
        for (int i = 0; i < 150; i++) {
            h.Step(i);
            // A fatal assertion leaves just the helper it stands in, so the failure is looked up
            // here. Once model and table differ, later steps would only add follow-up errors.
            if (testing::Test::HasFailure())
                return;
        }
        h.UndoEverything();
        if (testing::Test::HasFailure())
            return;
    }
}

} // namespace
