// Filling a range with one text (the Delete key, cut) records its cells compactly: the cells,
// their states and every undo and redo after it must be exactly those of setting each cell on
// its own.
#include "GridTestSupport.h"

namespace {

// Awkward fetched values: NULL (\x01), empty, Japanese, a surrogate pair, long numbers, NaN
// and Infinity texts.
std::vector<std::vector<U16>> AwkwardRows(int n, int cols) {
    const U16 values[] = {
        u"\x01", u"",         u"東京都",    u"𠮷野家", u"12345678901234567890.123456789",
        u"NaN",  u"Infinity", u"-Infinity", u"0.10",   u"ｱｲｳ"};
    std::vector<std::vector<U16>> rows;
    for (int r = 0; r < n; r++) {
        rows.emplace_back();
        for (int c = 0; c < cols; c++)
            rows.back().push_back(values[size_t(r * 7 + c * 3) % 10]);
    }
    return rows;
}

// A model that, like the table's model for a cell whose explicit-empty mark changes, first
// sets some cells to an intermediate text in a group of their own before the text asked for;
// with `perCell` every cell takes records of its own (the reference).
class FillModel : public TestEditableData {
public:
    FillModel(int rows, int cols, bool perCell)
        : TestEditableData(Names(cols), AwkwardRows(rows, cols), {1}, 1), m_perCell(perCell) {}
    static std::vector<U16> Names(int cols) {
        std::vector<U16> names;
        for (int c = 0; c < cols; c++)
            names.push_back(u"c" + U16(1, char16_t(u'0' + c)));
        return names;
    }
    void SetFillText(const WCHAR* text, int len) override {
        if (!m_perCell)
            TestEditableData::SetFillText(text, len);
    }
    int SetCellText(int row, int col, const WCHAR* text, int len) override {
        if (m_intermediate && (row + col) % 5 == 2) {
            BeginUndoGroup();
            SetCellTextUndo(row, col, u"\b", 1);
            int r = SetCellTextUndo(row, col, text, len);
            EndUndoGroup();
            return r;
        }
        return SetCellTextUndo(row, col, text, len);
    }
    bool m_perCell;
    bool m_intermediate = true;
};

// Everything a user or a save can see of the model.
std::vector<U16> State(FillModel& m) {
    std::vector<U16> s;
    for (int r = 0; r < m.GetRowCount(); r++) {
        U16 row = U16(1, char16_t(u'A' + m.GetRowFlags(r))) + m.GetRowHeaderText(r);
        for (int c = 0; c < m.GetColCount(); c++) {
            row += u"|";
            row += m.GetCellText(r, c);
            row += m.IsNull(r, c) ? u"N" : u"-";
            row += m.IsCellModified(r, c) ? u"M" : u"-";
        }
        s.push_back(row);
    }
    s.push_back(U16(1, char16_t(u'0' + m.GetUpdatedCount())) +
                U16(1, char16_t(u'0' + m.GetDeletedCount())) +
                U16(1, char16_t(u'0' + m.GetInsertedCount())) +
                U16(1, char16_t(u'0' + m.m_cursorRow)) + U16(1, char16_t(u'0' + m.m_cursorCol)));
    return s;
}

// The same history on both: some edits, an inserted and a deleted row, a column that cannot
// be edited, then fills.
void Prepare(FillModel& m) {
    m.SetCellText(1, 1, u"99999999999999999999", -1);
    m.SetCellText(2, 0, u"", 0);
    m.MoveCursorTo(3, 0);
    m.InsertRows(3, 2);
    m.SetCellText(4, 2, u"新しい", -1);
    m.DeleteRows(6, 6);
    m.SetColFlag(3, GRID_COL_EDITABLE_INSERTED);
}

struct FillCase {
    POINT first, second;
    const char16_t* text;
};

TEST(FillUndo, FillUndoRedoMatchSettingEachCell) {
    const FillCase cases[] = {
        {{0, 0}, {4, 8}, u""},       // the Delete key over the whole table
        {{3, 2}, {1, 7}, u"東京都"}, // corners right to left, a fetched value among them
        {{2, 0}, {2, 8}, u"𠮷"},     // one column
        {{0, 5}, {4, 5}, u""},       // one row
        {{4, 0}, {0, 8}, u"\x01"},   // a text that is no cell's
    };
    for (const FillCase& fc : cases) {
        SCOPED_TRACE(testing::Message() << "fill " << fc.first.x << "," << fc.first.y << " - "
                                        << fc.second.x << "," << fc.second.y);
        FillModel fast(9, 5, false), ref(9, 5, true);
        Prepare(fast);
        Prepare(ref);
        ASSERT_EQ(State(fast), State(ref));
        EXPECT_EQ(fast.FillRange(fc.first, fc.second, fc.text, -1),
                  ref.FillRange(fc.first, fc.second, fc.text, -1));
        EXPECT_EQ(State(fast), State(ref));
        for (int round = 0; round < 2; round++) {
            EXPECT_EQ(fast.Undo(), ref.Undo());
            EXPECT_EQ(State(fast), State(ref)) << "undo " << round;
            EXPECT_EQ(fast.Redo(), ref.Redo());
            EXPECT_EQ(State(fast), State(ref)) << "redo " << round;
        }
        // Everything back to the fetched rows, and forward again.
        for (int i = 0; i < 8; i++)
            EXPECT_EQ(fast.Undo(), ref.Undo());
        EXPECT_EQ(State(fast), State(ref));
        for (int i = 0; i < 8; i++)
            EXPECT_EQ(fast.Redo(), ref.Redo());
        EXPECT_EQ(State(fast), State(ref));
    }
}

// Fills over the cells of earlier fills and edits, in rows that share one fill's values until
// another text comes into them: every state on the way, and every undo and redo of the lot.
TEST(FillUndo, FillsOverFillsAndEditsMatchSettingEachCell) {
    FillModel fast(9, 5, false), ref(9, 5, true);
    fast.m_intermediate = ref.m_intermediate = false;
    auto both = [&](auto step) {
        step(fast);
        step(ref);
        EXPECT_EQ(State(fast), State(ref));
    };
    both([](FillModel& m) { m.FillRange(POINT{2, 0}, POINT{2, 8}, u"", 0); });
    both([](FillModel& m) { m.FillRange(POINT{3, 0}, POINT{3, 8}, u"x", 1); });
    both([](FillModel& m) { m.SetCellText(5, 2, u"y", 1); });
    both([](FillModel& m) { m.FillRange(POINT{0, 3}, POINT{4, 6}, u"", 0); });
    both([](FillModel& m) { m.FillRange(POINT{1, 0}, POINT{2, 8}, u"x", 1); });
    for (int round = 0; round < 2; round++) {
        for (int i = 0; i < 5; i++) {
            EXPECT_EQ(fast.Undo(), ref.Undo());
            EXPECT_EQ(State(fast), State(ref)) << "undo " << i;
        }
        for (int i = 0; i < 5; i++) {
            EXPECT_EQ(fast.Redo(), ref.Redo());
            EXPECT_EQ(State(fast), State(ref)) << "redo " << i;
        }
    }
    // A new edit after undoing two steps lets the redo steps go with the fills' values.
    both([](FillModel& m) { m.Undo(); });
    both([](FillModel& m) { m.Undo(); });
    both([](FillModel& m) { m.SetCellText(0, 2, u"z", 1); });
    both([](FillModel& m) { m.FillRange(POINT{0, 0}, POINT{4, 8}, u"", 0); });
    both([](FillModel& m) { m.Undo(); });
}

// A large fill takes far fewer records than two per cell (over cells not edited before, a few
// records in all), and one undo takes it all back.
TEST(FillUndo, LargeFillIsOneCompactStep) {
    FillModel fast(3000, 5, false), ref(3000, 5, true);
    fast.m_intermediate = ref.m_intermediate = false;
    fast.FillRange(POINT{0, 0}, POINT{4, 2999}, u"", 0);
    ref.FillRange(POINT{0, 0}, POINT{4, 2999}, u"", 0);
    EXPECT_EQ(State(fast), State(ref));
    auto records = [](FillModel& m) {
        int n = 0;
        CUndoHistory* h = m.GetUndoHistory();
        for (CUndoRecord* r = h->SlotRecord(h->CurrentSlot()); r; r = r->m_next)
            n++;
        return n;
    };
    EXPECT_LT(records(fast) * 4, records(ref));
    EXPECT_EQ(fast.Undo(), 0);
    EXPECT_EQ(ref.Undo(), 0);
    EXPECT_EQ(State(fast), State(ref));
    EXPECT_EQ(fast.GetUpdatedCount(), 0);
    EXPECT_FALSE(fast.CanUndo());
    // A fill that changes every cell, none of them edited before: their run is one record,
    // however long.
    FillModel run(3000, 5, false);
    run.m_intermediate = false;
    run.FillRange(POINT{0, 0}, POINT{4, 2999}, u"z", 1);
    EXPECT_EQ(U16(run.GetCellText(2999, 4)), u"z");
    EXPECT_LE(records(run), 4);
    EXPECT_EQ(run.Undo(), 0);
    std::vector<U16> cells = State(run), fetched = State(fast);
    cells.pop_back(); // the cursor: each undo leaves it on the first cell it changed
    fetched.pop_back();
    EXPECT_EQ(cells, fetched);
    EXPECT_EQ(run.GetUpdatedCount(), 0);
}

} // namespace

// The status bar's sum is read in one pass over the cells, adding each exactly as it goes:
// the text must be the one of a plain double sum and a separate exact sum of the same cells.
#include <cmath>

#include "grid/CDecimalSum.h"
#include "platform/base/wformat.h"
#include "platform/base/wstr.h"

namespace {

U16 ReferenceSum(TestEditableData& m, int c1, int r1, int c2, int r2) {
    double sum = 0;
    int counted = 0, digits = 0;
    CDecimalSum exact;
    bool plain = true;
    for (int c = c1; c <= c2; c++)
        for (int r = r1; r <= r2; r++) {
            if (m.IsNull(r, c) || m.IsTextCell(r, c) != 0)
                continue;
            const WCHAR* t = m.GetCellText(r, c);
            sum += wcstod(t, nullptr);
            counted++;
            if (const WCHAR* point = wcschr(t, u'.'))
                digits = std::max(digits, int(wcslen(point + 1)));
            plain = plain && exact.Add(t);
        }
    bool numeric = false;
    for (int c = c1; c <= c2; c++)
        numeric = numeric || m.IsTextCell(0, c) == 0;
    if (!numeric || counted == 0)
        return U16();
    // The sums of these cells are not in exponent form; NaN and infinities read as the server
    // writes them.
    CString number = plain             ? FormatNumberText(0, 0, exact.GetText(digits).GetString())
                     : std::isnan(sum) ? CString(u"NaN")
                     : std::isinf(sum) ? CString(sum < 0 ? u"-Infinity" : u"Infinity")
                                       : FormatNumberText(digits, sum, nullptr);
    return U16(u"合計:") + number.GetString();
}

TEST(SelectionSum, OnePassSumMatchesDoubleAndExactSums) {
    const std::vector<U16> awkward[] = {
        {u"1.5", u"2", u"3.25", u"\x01", u"-0.75"},
        {u"99999999999999999999", u"0.000000000000000000001", u"-99999999999999999999", u"\x01",
         u"12345678901234567890.5"},
        {u"NaN", u"1", u"2.5", u"3", u"4"},
        {u"1", u"Infinity", u"-Infinity", u"", u"5"},
        {u"1e3", u"2.50", u"東京", u"", u"\x01"},
        {u"\x01", u"\x01", u"\x01", u"\x01", u"\x01"},
        {u"+7", u"-0", u"00012.3400", u".5", u"5."},
    };
    for (const std::vector<U16>& col : awkward) {
        std::vector<std::vector<U16>> rows;
        for (const U16& v : col)
            rows.push_back({v, v, U16(u"名前") + v});
        TestEditableData m({u"a", u"b", u"t"}, rows, {0, 1});
        for (int c2 = 0; c2 < 3; c2++)
            for (int r2 = 0; r2 < 5; r2++) {
                SCOPED_TRACE(testing::Message() << "to column " << c2 << " row " << r2);
                CString got = m.CalcSelectionStatistics(GRID_CALC_SUM, 0, 0, c2, r2);
                EXPECT_EQ(U16(got.GetString()), ReferenceSum(m, 0, 0, c2, r2));
            }
    }
}

} // namespace

namespace {

// Knows from its fetched data whether a cell is empty (as the table's model knows NULL and the
// empty string from the record's offsets) and counts every read of a fetched text.
class CountingModel : public TestEditableData {
public:
    CountingModel(int rows, int cols)
        : TestEditableData(FillModel::Names(cols), AwkwardRows(rows, cols)) {}
    const WCHAR* GetOrgText(int row, int col) override {
        ++m_reads;
        return TestEditableData::GetOrgText(row, col);
    }
    int IsOrgTextEmpty(int row, int col) override {
        int data = GetDataRow(row);
        const U16& t = m_data[size_t(data)][size_t(col)];
        return t.empty() || t == u"\x01";
    }
    int m_reads = 0;
};

} // namespace

// Delete over a column used to read every fetched value to compare it with the empty text.
TEST(FillUndo, EmptyingCellsReadsNoFetchedText) {
    CountingModel m(200, 3);
    std::vector<std::vector<U16>> before = Table(m);
    m.m_reads = 0;
    ASSERT_EQ(m.FillRange(POINT{1, 0}, POINT{2, 199}, u"", 0), 0);
    EXPECT_EQ(m.m_reads, 0);
    for (int r = 0; r < 200; r++) {
        SCOPED_TRACE(r);
        EXPECT_EQ(Cell(m, r, 0), before[size_t(r)][0]);
        EXPECT_EQ(Cell(m, r, 1), u"");
        EXPECT_EQ(Cell(m, r, 2), u"");
        // a cell that was empty already was not touched
        EXPECT_EQ(m.IsCellModified(r, 1) != 0, !before[size_t(r)][1].empty());
    }
    // filling again finds nothing to change, still without a read
    m.m_reads = 0;
    int stepsBefore = m.GetUndoHistory()->StepCounter();
    ASSERT_EQ(m.FillRange(POINT{1, 0}, POINT{2, 199}, u"", 0), 0);
    EXPECT_EQ(m.m_reads, 0);
    EXPECT_EQ(m.GetUndoHistory()->StepCounter(), stepsBefore);
    ASSERT_EQ(m.Undo(), 0);
    EXPECT_EQ(Table(m), before);
}
