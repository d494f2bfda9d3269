// The model interface's defaults: column widths, windows, selection, cursor, statistics, search.
#include <algorithm>
#include <cfloat>
#include <climits>

#include "GridTestSupport.h"
#include "grid/GridRegex.h"
#include "textutil/regex/Regex.h"

namespace {

// A 10 x 4 table of texts given per cell; the numeric columns read as numbers.
class SmallTable : public CStrGridData {
public:
    // The ASSERT forms return from the function they stand in and cannot be used in a constructor,
    // so a failed InitData is reported by EXPECT_EQ and the test goes on with the table.
    SmallTable(int rows, int cols) { EXPECT_EQ(InitData(rows, cols, 1), 0); }
};

// Uses CGridData itself with nothing overridden, so these are the values a derived model has until
// it supplies its own. A change to a default shows here first.
TEST(GridDataDefaults, ReadOnlyTableOfThousandRows) {
    CGridData m;
    EXPECT_EQ(m.GetRowCount(), 1000);
    EXPECT_EQ(m.GetColCount(), 100);
    EXPECT_EQ(U16(m.GetCellText(5, 5)), u"data");
    EXPECT_EQ(U16(m.GetColName(3)), u"test");
    EXPECT_EQ(m.IsEditable(), 0);
    EXPECT_EQ(m.m_cursorRow, 0);
    EXPECT_EQ(m.HasRangeSelection(), 0);
    // The header counts from 1 while rows count from 0, and the number is padded on the left to
    // six characters: row 0 gives five spaces and "1".
    EXPECT_EQ(U16(m.GetRowHeaderText(0)), u"     1");
    EXPECT_EQ(m.GetDispData()->color[GRID_COLOR_HEADER_BG], 0xFFE6E6u);
    // A COLORREF colour uses only its low 24 bits, so -1, with all 32 bits set, cannot be mistaken
    // for a real colour.
    EXPECT_EQ(m.GetDispData()->color[GRID_COLOR_FOCUS_CORNER], COLORREF(-1));
}

// A width and its column's visibility are set through one call: zero or a negative number hides
// the column, and a later positive width shows it again. The steps build on each other, so column
// 3 goes through 80, 0 and 50 in that order.
TEST(GridDataColWidths, WidthsAndHiddenColumns) {
    CGridData m;
    m.EnsureColWidths();
    // Columns run from 0 to 99, so -1 and 100 lie just outside on either side. Both read as the
    // default width instead of failing.
    EXPECT_EQ(m.GetColWidth(-1), 100);
    EXPECT_EQ(m.GetColWidth(100), 100);
    m.SetColWidth(3, 80);
    EXPECT_EQ(m.GetColWidth(3), 80);
    m.SetColWidth(3, 0);
    EXPECT_EQ(m.GetColWidth(3), 0) << "width 0 hides";
    m.SetColWidth(3, 50);
    EXPECT_EQ(m.GetColWidth(3), 50);
    // The column still has its default width of 100 when it is hidden here, and that is what
    // SetColVisible brings back two steps later.
    m.SetColWidth(4, -5);
    EXPECT_EQ(m.GetColWidth(4), 0) << "a negative width hides and keeps the width";
    m.SetColVisible(4, 1);
    EXPECT_EQ(m.GetColWidth(4), 100);
    m.SetColWidth(5, 32768);
    EXPECT_EQ(m.GetColWidth(5), 100) << "width bits 0 become 100 when shown";
    // Only the remainder below 32768 is kept as the width: 40000 reads back as 7232. By the same
    // rule the 32768 set on column 5 leaves a remainder of 0, which must not turn into a shown
    // column of no width.
    m.SetColWidth(6, 40000);
    EXPECT_EQ(m.GetColWidth(6), 40000 % 32768);
}

// The setters give no result to look at, so the test reads every real column afterwards. A call
// with -1 or 100 that was clamped to column 0 or 99 would leave a width of 10 or a hidden column
// there.
TEST(GridDataColWidths, NegativeColumnIsIgnoredLikeOneBeyondTheEnd) {
    CGridData m;
    m.EnsureColWidths();
    m.SetColWidth(-1, 10);
    m.SetColVisible(-1, 0);
    m.SetColWidth(100, 10);
    m.SetColVisible(100, 0);
    for (int c = 0; c < 100; c++)
        ASSERT_EQ(m.GetColWidth(c), 100) << c;
}

TEST(GridDataWindows, FourPlacesAtMost) {
    CGridData m;
    HWND h[5];
    // The handles are just the numbers 1 to 5, with no window behind them. They have to be
    // distinct and not null, because the places are told apart by handle value.
    for (int i = 0; i < 5; i++)
        h[i] = reinterpret_cast<HWND>(intptr_t(i + 1));
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(m.AttachWnd(h[i]), i);
    // With places 0 to 3 taken, the result 4 is the number of places and means that there was none
    // for this window. Detaching a window that holds no place gives the same 4.
    EXPECT_EQ(m.AttachWnd(h[4]), 4);
    EXPECT_EQ(m.DetachWnd(h[4]), 4);
    EXPECT_EQ(m.DetachWnd(h[1]), 1);
    // The place freed by h[1] is handed out again, so an index stays valid only until its window
    // is detached.
    EXPECT_EQ(m.AttachWnd(h[4]), 1);
}

// IsCellSelected and MoveCursorTo take the row first and the column second, while the selection is
// kept as two corners that may lie in either order. Swapped arguments would still compile, so the
// cells are chosen to give another answer when turned round.
TEST(GridDataSelection, RectangleAndCursorClamping) {
    CGridData m;
    // The corners run from right to left: columns 5 to 1, rows 2 to 4. Row 3, column 3 is inside,
    // row 5 is below the last row, and column 6 is past the right edge.
    m.m_selCol1 = 5, m.m_selRow1 = 2, m.m_selCol2 = 1, m.m_selRow2 = 4;
    EXPECT_TRUE(m.IsCellSelected(3, 3));
    EXPECT_FALSE(m.IsCellSelected(5, 3));
    EXPECT_FALSE(m.IsCellSelected(3, 6));
    m.m_selCol1 = 2, m.m_selRow1 = 3, m.m_selCol2 = 2, m.m_selRow2 = 3;
    EXPECT_FALSE(m.IsCellSelected(3, 2)) << "a one-cell selection is none";
    // A negative row in the first corner marks that there is no range, whatever the other three
    // fields still hold.
    m.m_selRow1 = -1;
    EXPECT_FALSE(m.HasRangeSelection());

    SmallTable t(10, 4);
    // Row and column are clamped separately: 5000 becomes the last row, 9, and -3 becomes column
    // 0.
    t.MoveCursorTo(5000, -3);
    EXPECT_EQ(t.m_cursorRow, 9);
    EXPECT_EQ(t.m_cursorCol, 0);
    // Without rows there is no valid row to clamp to, so the cursor row becomes -1 while the
    // column is still kept. Code that reads a cell at the cursor has to expect this.
    SmallTable empty(0, 4);
    empty.MoveCursorTo(3, 3);
    EXPECT_EQ(empty.m_cursorRow, -1);
    EXPECT_EQ(empty.m_cursorCol, 3);
}

// When a text is given it is formatted as it stands and the precision and value are ignored; with
// a null text the value is first written with that many decimals.
TEST(FormatNumberText, Separators) {
    // Separators are placed by counting characters back from the point, or from the end, without
    // checking that they are digits: "abc1234" has seven and becomes "a,bc1,234". A leading sign
    // is not counted, or "+123" would become "+,123". Exactly three digits, as in 999, must not
    // get a separator in front.
    struct Case {
        const char* name;
        int precision;
        double value;
        const WCHAR* text;
        const WCHAR* expected;
    } cases[] = {
        {"fraction", 2, 1234567.891, nullptr, u"1,234,567.89"},
        {"negative", 0, -1234, nullptr, u"-1,234"},
        {"text", 0, 0, u"abc1234", u"a,bc1,234"},
        {"short", 0, 12, nullptr, u"12"},
        {"three", 0, 999, nullptr, u"999"},
        {"text with point", 0, 0, u"-1234567.5", u"-1,234,567.5"},
        {"plus sign", 0, 0, u"+123", u"+123"},
        {"plus sign with separators", 0, 0, u"+1234567.5", u"+1,234,567.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatNumberText(c.precision, c.value, c.text).str(), U16(c.expected));
    }
}

// 1e300 has 301 digits before the point, which need 100 separators; with the point and 30 decimals
// that makes 432 characters. The 30 decimals fill the last places, so the point stands 31 from the
// end.
TEST(FormatNumberText, HugeValueHasNoFixedBuffer) {
    CString s = FormatNumberText(30, 1e300, nullptr);
    EXPECT_GT(s.GetLength(), 400);
    EXPECT_EQ(s.Find(u'.'), s.GetLength() - 31);
}

// Statistics over a table with a numeric column 0 and a text column 1.
class StatsTable : public TestEditableData {
public:
    // Each row has to bring two cells to match the two column names. The last argument lists the
    // numeric columns, and a column left out of it is treated as text.
    StatsTable(std::vector<std::vector<U16>> rows)
        : TestEditableData({u"n", u"t"}, std::move(rows), {0}) {}
};

TEST(GridStatistics, LabelsAndNumbers) {
    StatsTable m({{u"1.5", u"b"}, {u"2", u"a"}, {u"3.25", u"c"}});
    // The sum is 1.5 + 2 + 3.25 = 6.75, with the two decimals of the longest value. The average
    // gets one decimal more, hence 2.250. A text column has no sum, so the result is empty without
    // even a label, but it does have a maximum and a minimum in text order. With no calculation
    // chosen, the rows are counted.
    struct Case {
        int type;
        int c1, c2;
        const WCHAR* expected;
    } cases[] = {
        {GRID_CALC_SUM, 0, 0, u"合計:6.75"},
        {GRID_CALC_AVERAGE, 0, 0, u"平均:2.250"},
        {GRID_CALC_MAX, 0, 0, u"最大値:3.25"},
        {GRID_CALC_MIN, 0, 0, u"最小値:1.5"},
        {GRID_CALC_SUM, 1, 1, u""},
        {GRID_CALC_MAX, 1, 1, u"最大値:c"},
        {GRID_CALC_MIN, 1, 1, u"最小値:a"},
        {GRID_CALC_NONE, 1, 1, u"行数:3"},
        {GRID_CALC_SUM, 1, 0, u"合計:6.75"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " cols " << c.c1 << "-" << c.c2);
        // Rows are passed as 2 to 0, and in the last case the columns as 1 to 0, so the corners
        // must be put in order before the cells are walked. That case also spans the text column,
        // which must add nothing to the sum.
        EXPECT_EQ(m.CalcSelectionStatistics(c.type, c.c1, 2, c.c2, 0).str(), U16(c.expected));
    }
}

TEST(GridStatistics, EdgeCases) {
    // With only negative values, a maximum that started from 0 would never be replaced; the right
    // answer is -3.
    StatsTable neg({{u"-5", u""}, {u"-3", u""}, {u"-10", u""}});
    EXPECT_EQ(neg.CalcSelectionStatistics(GRID_CALC_MAX, 0, 0, 0, 2).str(), u"最大値:-3");
    StatsTable big({{u"1000", u""}, {u"20000", u""}});
    EXPECT_EQ(big.CalcSelectionStatistics(GRID_CALC_MIN, 0, 0, 0, 1).str(), u"最小値:1,000");
    // The row count comes from the corners alone, 1502 - 3 + 1 = 1500, although this table has
    // just two rows. The range is not cut down to the table here.
    EXPECT_EQ(big.CalcSelectionStatistics(GRID_CALC_NONE, 0, 3, 0, 1502).str(), u"行数:1,500");
    // A NULL is not counted as a value, so a range of NULLs has no sum and no maximum, and the
    // text is empty rather than "0".
    StatsTable nulls({{u"\x01", u"x"}, {u"\x01", u"y"}});
    EXPECT_EQ(nulls.CalcSelectionStatistics(GRID_CALC_SUM, 0, 0, 0, 1).str(), u"");
    EXPECT_EQ(nulls.CalcSelectionStatistics(GRID_CALC_MAX, 0, 0, 0, 1).str(), u"");
    POINT cell{9, 9};
    // DBL_MAX is what the raw function returns when it counted nothing. It may also be a real
    // value, so this result alone does not tell the two apart.
    EXPECT_EQ(nulls.CalcStatistic(GRID_CALC_MAX, 0, 0, 0, 1, &cell, nullptr), DBL_MAX);
    StatsTable ties({{u"7", u""}, {u"7", u""}});
    // The place starts at 9, outside the table, so reading 0 afterwards shows that it was written
    // and that the equal value in row 1 did not replace it.
    ties.CalcStatistic(GRID_CALC_MAX, 0, 0, 0, 1, &cell, nullptr);
    EXPECT_EQ(cell.y, 0) << "the first of equal values keeps the place";
}

// Floating-point columns read exponents and words: the maximum and the minimum show such a text
// as the server wrote it, with separators only in plain decimals.
TEST(GridStatistics, MaxAndMinShowNumberTextsWithoutDigitsAsTheyStand) {
    // The values are compared as numbers but shown by their own text. Grouping "1e+20" or
    // "-1.5e-07" by character count would put separators into the exponent form.
    StatsTable m({{u"1e+20", u""}, {u"-1.5e-07", u""}, {u"12345.5", u""}});
    EXPECT_EQ(m.CalcSelectionStatistics(GRID_CALC_MAX, 0, 0, 0, 2).str(), u"最大値:1e+20");
    EXPECT_EQ(m.CalcSelectionStatistics(GRID_CALC_MIN, 0, 0, 0, 2).str(), u"最小値:-1.5e-07");
    // "Infinity" has eight letters and would become "In,fin,ity" if it were grouped like digits.
    StatsTable words({{u"Infinity", u""}, {u"-Infinity", u""}, {u"1234", u""}});
    EXPECT_EQ(words.CalcSelectionStatistics(GRID_CALC_MAX, 0, 0, 0, 2).str(), u"最大値:Infinity");
    EXPECT_EQ(words.CalcSelectionStatistics(GRID_CALC_MIN, 0, 0, 0, 2).str(), u"最小値:-Infinity");
    StatsTable plain({{u"-1234567.25", u""}, {u"+98765", u""}});
    EXPECT_EQ(plain.CalcSelectionStatistics(GRID_CALC_MIN, 0, 0, 0, 1).str(),
              u"最小値:-1,234,567.25");
}

// NaN comes after every number, as the server and the sort order it: it is the maximum
// wherever it stands and never the minimum.
TEST(GridStatistics, NaNIsTheMaximumAndNeverTheMinimum) {
    // Every comparison with NaN is false, so a plain loop gives a result that depends on where the
    // NaN stands: one in the first row would never be replaced. The same three values are
    // therefore tried with NaN first, in the middle and last.
    const std::vector<std::vector<std::vector<U16>>> tables = {
        {{u"NaN", u""}, {u"1", u""}, {u"-2", u""}},
        {{u"1", u""}, {u"NaN", u""}, {u"-2", u""}},
        {{u"1", u""}, {u"-2", u""}, {u"NaN", u""}},
    };
    for (const auto& rows : tables) {
        // The index is worked out from the element's address, which needs the loop variable to be
        // a reference into the vector and not a copy.
        SCOPED_TRACE(testing::Message() << "NaN in row " << (&rows - tables.data()));
        StatsTable m(rows);
        EXPECT_EQ(m.CalcSelectionStatistics(GRID_CALC_MAX, 0, 0, 0, 2).str(), u"最大値:NaN");
        EXPECT_EQ(m.CalcSelectionStatistics(GRID_CALC_MIN, 0, 0, 0, 2).str(), u"最小値:-2");
    }
    // The exception to the rule: when no number is there to beat it, NaN is the minimum as well,
    // because the range does hold counted values and must not read as empty.
    StatsTable only({{u"NaN", u""}, {u"NaN", u""}});
    POINT cell{9, 9};
    only.CalcStatistic(GRID_CALC_MIN, 0, 0, 0, 1, &cell, nullptr);
    EXPECT_EQ(cell.y, 0) << "among NaNs alone the first keeps the place";
    EXPECT_EQ(only.CalcSelectionStatistics(GRID_CALC_MIN, 0, 0, 0, 1).str(), u"最小値:NaN");
}

// Numeric values that read as one double are told apart by their digits for the maximum and
// the minimum; truly equal values keep the first place.
TEST(GridStatistics, MaxAndMinOfNumericsBeyondADouble) {
    // Near 10^19 neighbouring doubles are 2048 apart, so the three integers ending in 1, 2 and 0
    // all read as the same double, as do 0.10000000000000000001 and 0.1. Only a comparison of the
    // digits separates them. 1.50 and 1.5 are equal in both ways, so the first stays and is shown
    // with its own zero.
    struct Case {
        int type;
        std::vector<const char16_t*> values;
        const char16_t* expected;
    } cases[] = {
        {GRID_CALC_MAX,
         {u"10000000000000000001", u"10000000000000000002", u"10000000000000000000"},
         u"最大値:10,000,000,000,000,000,002"},
        {GRID_CALC_MIN,
         {u"10000000000000000001", u"10000000000000000002", u"10000000000000000000"},
         u"最小値:10,000,000,000,000,000,000"},
        {GRID_CALC_MAX,
         {u"-0.10000000000000000002", u"-0.10000000000000000001"},
         u"最大値:-0.10000000000000000001"},
        {GRID_CALC_MIN, {u"0.10000000000000000001", u"0.1"}, u"最小値:0.1"},
        {GRID_CALC_MAX, {u"1.50", u"1.5"}, u"最大値:1.50"},
    };
    for (const Case& c : cases) {
        std::vector<std::vector<U16>> rows;
        for (const char16_t* v : c.values)
            rows.push_back({v, u""});
        StatsTable m(rows);
        int last = int(c.values.size()) - 1;
        EXPECT_EQ(m.CalcSelectionStatistics(c.type, 0, 0, 0, last).str(), U16(c.expected))
            << "case " << (&c - cases);
    }
}

// Plain decimals are summed exactly, as the server sums numeric values; a value only a double
// can read (an exponent) makes the sum a double's again.
TEST(GridStatistics, SumOfPlainDecimalsIsExact) {
    // The result keeps as many decimals as the longest value, so 12345678901234567.89 + 0.01 ends
    // in .90; doubles of that size are 2 apart and would lose the fraction altogether. Two times
    // 2^63 - 1 passes a signed 64-bit integer, so the exact sum cannot rest on one either. A sum
    // of zero carries no minus sign.
    struct Case {
        const char* name;
        std::vector<U16> values;
        const WCHAR* expected;
    } cases[] = {
        {"beyond a double's digits",
         {u"12345678901234567.89", u"0.01"},
         u"合計:12,345,678,901,234,567.90"},
        {"signs cancel to zero", {u"-0.30", u"0.10", u"0.20"}, u"合計:0.00"},
        {"a negative sum", {u"-1000000000.5", u"0.25"}, u"合計:-1,000,000,000.25"},
        {"past 2^63 in integers",
         {u"9223372036854775807", u"9223372036854775807"},
         u"合計:18,446,744,073,709,551,614"},
        {"an exponent falls back to a double", {u"1e3", u"2.5"}, u"合計:1,002.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<U16>> rows;
        for (const U16& v : c.values)
            rows.push_back({v, u""});
        StatsTable m(rows);
        EXPECT_EQ(m.CalcSelectionStatistics(GRID_CALC_SUM, 0, 0, 0, int(rows.size()) - 1).str(),
                  U16(c.expected));
    }
}

// Former bug: the sum and the average of doubles in exponent form counted the digits after
// the '.' of the text and showed 0, "inf", "-nan" or twenty false digits. They are shown as the
// server writes a double, to the place of the values' last digits.
TEST(GridStatistics, SumAndAverageOfDoublesKeepTheValuesPrecision) {
    // An exponent moves the last decimal place: 1.5e-05 reaches place 6 and 2e-07 place 7, so
    // their sum is shown to place 7, as 1.52e-05. A positive exponent takes places away: 1.25e2
    // has none left, and 0.5 then decides for 125.5. An average gets one place more, so 6e-05 over
    // 3 reads 2.0e-05.
    struct Case {
        const char* name;
        int type;
        std::vector<U16> values;
        const WCHAR* expected;
    } cases[] = {
        {"small exponents", GRID_CALC_SUM, {u"1e-05", u"2e-05", u"3e-05"}, u"合計:6e-05"},
        {"their average, one more place",
         GRID_CALC_AVERAGE,
         {u"1e-05", u"2e-05", u"3e-05"},
         u"平均:2.0e-05"},
        {"places of different values", GRID_CALC_SUM, {u"1.5e-05", u"2e-07"}, u"合計:1.52e-05"},
        {"overflow", GRID_CALC_SUM, {u"1e308", u"1e308"}, u"合計:Infinity"},
        {"negative overflow", GRID_CALC_SUM, {u"-1e308", u"-1e308"}, u"合計:-Infinity"},
        {"infinities cancel", GRID_CALC_SUM, {u"Infinity", u"-Infinity"}, u"合計:NaN"},
        {"average of infinities", GRID_CALC_AVERAGE, {u"Infinity", u"-Infinity"}, u"平均:NaN"},
        {"NaN", GRID_CALC_SUM, {u"NaN", u"1.5"}, u"合計:NaN"},
        {"an infinity among decimals", GRID_CALC_SUM, {u"1.5", u"Infinity"}, u"合計:Infinity"},
        {"seventeen digits at most",
         GRID_CALC_SUM,
         {u"1.2345678901234568e+20", u"3"},
         u"合計:1.2345678901234568e+20"},
        {"large places", GRID_CALC_SUM, {u"1e+20", u"2e+20"}, u"合計:3e+20"},
        {"a fixed-form result", GRID_CALC_SUM, {u"1.25e2", u"0.5"}, u"合計:125.5"},
        {"a fixed-form average", GRID_CALC_AVERAGE, {u"1e3", u"2e3"}, u"平均:1,500.0"},
        {"plain decimals stay exact", GRID_CALC_SUM, {u"0.1", u"0.2"}, u"合計:0.3"},
        {"plain average as before", GRID_CALC_AVERAGE, {u"0.00001", u"0.00002"}, u"平均:0.000015"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<U16>> rows;
        for (const U16& v : c.values)
            rows.push_back({v, u""});
        StatsTable m(rows);
        EXPECT_EQ(m.CalcSelectionStatistics(c.type, 0, 0, 0, int(rows.size()) - 1).str(),
                  U16(c.expected));
    }
    StatsTable m(std::vector<std::vector<U16>>{{u"1.5e-05", u""}});
    // The count starts at -1 to show that the call writes it. "1.5e-05" has one digit after the
    // point, and the exponent adds five.
    int digits = -1;
    POINT cell{0, 0};
    m.CalcStatistic(GRID_CALC_SUM, 0, 0, 0, 0, &cell, &digits);
    EXPECT_EQ(digits, 6) << "the fraction digits of an exponent form";
}

// Former bug: a counted value equal to the largest double (the largest float8) was taken for
// "no value", and its maximum, minimum or sum showed nothing.
TEST(GridStatistics, TheLargestDoubleIsAValue) {
    // The value is DBL_MAX, the same number CalcStatistic returns when nothing was counted, so the
    // two must be told apart by something other than that result. A maximum keeps the cell's own
    // spelling, with or without the plus sign in the exponent; the sum is written anew.
    struct Case {
        int type;
        std::vector<U16> values;
        const WCHAR* expected;
    } cases[] = {
        {GRID_CALC_MAX, {u"1.7976931348623157e+308", u"1"}, u"最大値:1.7976931348623157e+308"},
        {GRID_CALC_MIN, {u"1.7976931348623157e+308", u"\x01"}, u"最小値:1.7976931348623157e+308"},
        {GRID_CALC_SUM, {u"\x01", u"1.7976931348623157e+308"}, u"合計:1.7976931348623157e+308"},
        {GRID_CALC_MAX, {u"-1", u"1.7976931348623157e308"}, u"最大値:1.7976931348623157e308"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        std::vector<std::vector<U16>> rows;
        for (const U16& v : c.values)
            rows.push_back({v, u""});
        StatsTable m(rows);
        EXPECT_EQ(m.CalcSelectionStatistics(c.type, 0, 0, 0, int(rows.size()) - 1).str(),
                  U16(c.expected));
    }
}

// Former bug: a numeric beyond a double's range reads as an infinity, and the tie with a true
// Infinity kept whichever came first: the maximum could name the finite value, the minimum the
// infinity.
TEST(GridStatistics, InfinitiesArePastNumericsBeyondADouble) {
    // A 1 followed by 400 zeros is a finite number, but far above the roughly 1.8e308 a double can
    // hold, so converting it gives infinity.
    const U16 huge = u"1" + U16(400, u'0');
    // The expected text is built with the formatter itself, since 401 digits with separators would
    // be unreadable here. Its grouping is checked by the FormatNumberText tests.
    const U16 shownHuge = FormatNumberText(0, 0, huge.c_str()).str();
    // Each pair has one true infinity and one finite value that read as the same double. For the
    // positive pair both row orders are tried, so that an answer that merely keeps the first of
    // two equals fails in one of them.
    struct Case {
        int type;
        std::vector<U16> values;
        U16 expected;
    } cases[] = {
        {GRID_CALC_MAX, {huge, u"Infinity"}, u"最大値:Infinity"},
        {GRID_CALC_MAX, {u"Infinity", huge}, u"最大値:Infinity"},
        {GRID_CALC_MIN, {u"Infinity", huge}, u"最小値:" + shownHuge},
        {GRID_CALC_MIN, {huge, u"Infinity"}, u"最小値:" + shownHuge},
        {GRID_CALC_MIN, {u"-" + huge, u"-Infinity"}, u"最小値:-Infinity"},
        {GRID_CALC_MAX, {u"-Infinity", u"-" + huge}, u"最大値:-" + shownHuge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        StatsTable m({{c.values[0], u""}, {c.values[1], u""}});
        EXPECT_EQ(m.CalcSelectionStatistics(c.type, 0, 0, 0, 1).str(), c.expected);
    }
}

// Former bug: the average of plain decimals was a double's, so that integers past 2^53 and
// values of fifteen digits and more showed false last digits, values past a double's range an
// average of "Infinity", and halves could round down. It is the exact sum over the count,
// rounded half away from zero, as the server's avg of a numeric.
TEST(GridStatistics, AverageOfPlainDecimalsIsExact) {
    const U16 huge = u"1" + U16(400, u'0');
    // The average is shown with one decimal more than the values. 2^53 is 9007199254740992, and
    // the integer one above it has no double of its own. 0.3 over four cells is 0.075, which
    // rounds to 0.08 at two places, and -0.075 goes to -0.08. 4 / 3 gets a single decimal, 1.3,
    // because its values have none.
    struct Case {
        const char* name;
        std::vector<U16> values;
        U16 expected;
    } cases[] = {
        {"integers past 2^53",
         {u"9007199254740993", u"9007199254740993"},
         u"平均:9,007,199,254,740,993.0"},
        {"fifteen integer digits and two decimals",
         {u"123456789012345.67", u"123456789012345.68"},
         u"平均:123,456,789,012,345.675"},
        {"a half rounds up", {u"0.3", u"0", u"0", u"0"}, u"平均:0.08"},
        {"and down from zero", {u"-0.3", u"0", u"0", u"0"}, u"平均:-0.08"},
        {"a third", {u"1", u"1", u"2"}, u"平均:1.3"},
        {"signs cancel", {u"-1", u"1"}, u"平均:0.0"},
        {"past a double's range",
         {huge, huge},
         u"平均:" + FormatNumberText(0, 0, huge.c_str()).str() + u".0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<U16>> rows;
        for (const U16& v : c.values)
            rows.push_back({v, u""});
        StatsTable m(rows);
        EXPECT_EQ(m.CalcSelectionStatistics(GRID_CALC_AVERAGE, 0, 0, 0, int(rows.size()) - 1).str(),
                  c.expected);
    }
}

// Of the four selected cells only the two in column 0 can be edited. The result is the number of
// cells written, and a skipped cell does not use up a number, so the second one written is 15.
TEST(GridConversions, NumberSequenceSkipsUneditableCells) {
    TestEditableData m({u"a", u"b"}, {{u"", u""}, {u"", u""}});
    m.SetColFlag(1, 0);
    m.m_selCol1 = 0, m.m_selRow1 = 0, m.m_selCol2 = 1, m.m_selRow2 = 1;
    EXPECT_EQ(m.InputSequence(10, 5), 2);
    EXPECT_EQ(Cell(m, 0, 0), u"10");
    EXPECT_EQ(Cell(m, 1, 0), u"15");
    EXPECT_EQ(Cell(m, 0, 1), u"");
    EXPECT_TRUE(m.Undo() == 0);
    EXPECT_EQ(Cell(m, 0, 0), u"") << "one undo step";
    EXPECT_EQ(Cell(m, 1, 0), u"");
}

// A sequence whose last number would pass the signed 64-bit range is refused before any cell
// is written; one that ends at the limit is filled. Only editable cells take numbers, so only
// they count towards the last one.
TEST(GridConversions, SequencePastThe64BitRangeIsRefusedBeforeWriting) {
    // Three cells are written, so the last number is start + 2 * step. LLONG_MAX - 2 with step 1
    // ends exactly at the limit, and LLONG_MAX - 1 passes it by one. LLONG_MAX / 2 + 1 is 2^62,
    // and twice that is 2^63, again one too many. A step of LLONG_MAX would fit once but not
    // twice, and the whole sequence is refused.
    struct Row {
        const char* name;
        __int64 start, step;
        int result;
        const char16_t* last; // the third editable cell's text
    };
    // clang-format off
    const Row rows[] = {
        {"ends at the largest",       LLONG_MAX - 2,  1,                 3, u"9223372036854775807"},
        {"passes the largest",        LLONG_MAX - 1,  1,                -1, u"old"},
        {"ends at the smallest",      LLONG_MIN + 4, -2,                 3, u"-9223372036854775808"},
        {"passes the smallest",       LLONG_MIN + 3, -2,                -1, u"old"},
        {"a step too large to take",  0,             LLONG_MAX / 2 + 1, -1, u"old"},
        {"the largest step once",     0,             LLONG_MAX,         -1, u"old"},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Three rows of an editable and an uneditable column: three numbers, not six.
        TestEditableData m({u"a", u"b"}, {{u"old", u"x"}, {u"old", u"x"}, {u"old", u"x"}});
        // If the uneditable cells were counted as well, the last number would be start + 5 * step
        // and the two sequences that end at a limit would be refused wrongly.
        m.SetColFlag(1, 0);
        m.m_selCol1 = 0, m.m_selRow1 = 0, m.m_selCol2 = 1, m.m_selRow2 = 2;
        EXPECT_EQ(m.InputSequence(row.start, row.step), row.result);
        EXPECT_EQ(Cell(m, 2, 0), row.last);
        // A refusal returns -1 and must leave no trace. An empty undo step would make the user's
        // next undo appear to do nothing.
        if (row.result < 0) {
            EXPECT_EQ(Cell(m, 0, 0), u"old") << "nothing is written";
            EXPECT_FALSE(m.Undo() == 0) << "no undo step";
        }
    }
}

TEST(GridConversions, SequenceRowByRowAroundOneUneditableCell) {
    TestEditableData m({u"a", u"b"}, {{u"", u""}, {u"", u""}});
    // With this flag the column can be edited in inserted rows only, so whether a cell takes a
    // number depends on its row too and cannot be decided once for the column.
    m.SetColFlag(1, GRID_COL_EDITABLE_INSERTED);
    m.InsertRows(0, 1); // row 1 is inserted: its column 1 is editable, row 0's is not
    m.m_selCol1 = 0, m.m_selRow1 = 0, m.m_selCol2 = 1, m.m_selRow2 = 1;
    // The numbers go to (0, 0), (1, 0) and (1, 1). The cell (0, 1) is passed over without using up
    // 15.
    EXPECT_EQ(m.InputSequence(10, 5), 3);
    EXPECT_EQ(Cell(m, 0, 0), u"10");
    EXPECT_EQ(Cell(m, 0, 1), u"");
    EXPECT_EQ(Cell(m, 1, 0), u"15");
    EXPECT_EQ(Cell(m, 1, 1), u"20");
    CheckModelInvariants(m, "after the sequence");
}

// Each conversion returns how many cells it changed, not how many it looked at: the second cell
// has no letters, so ToUpper and ToLower return 1. The steps run on the same table, each starting
// from the text the one before it left.
TEST(GridConversions, CaseAndWidth) {
    TestEditableData m({u"a"}, {{u"abC"}, {u"ｶﾞ１"}});
    m.m_selCol1 = 0, m.m_selRow1 = 0, m.m_selCol2 = 0, m.m_selRow2 = 1;
    EXPECT_EQ(m.ToUpper(), 1);
    EXPECT_EQ(Cell(m, 0, 0), u"ABC");
    // The half-width katakana and its separate voicing mark are two characters and must join into
    // one full-width character, so the text gets shorter here.
    EXPECT_EQ(m.ToZenkaku(1, 1), 2);
    EXPECT_EQ(Cell(m, 1, 0), u"ガ１");
    EXPECT_EQ(Cell(m, 0, 0), u"ＡＢＣ");
    // With 1 and 0 the letters and digits become half-width while the katakana stays full-width.
    // Both cells still change, hence 2.
    EXPECT_EQ(m.ToHankaku(1, 0), 2);
    EXPECT_EQ(Cell(m, 1, 0), u"ガ1");
    EXPECT_EQ(m.ToLower(), 1);
    EXPECT_EQ(Cell(m, 0, 0), u"abc");
    CheckModelInvariants(m, "after conversions");
    CGridData readOnly;
    EXPECT_EQ(readOnly.ToUpper(), 0) << "a read-only model converts nothing";
}

// Gives each test a new 3 x 3 string table with "hit" in its first cell and a compiled pattern for
// it. The pattern belongs to the fixture: SetUp compiles it, the tests only lend it to the search,
// and TearDown frees it once.
class GridSearch : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(m.InitData(3, 3, 1), 0);
        m.SetCellText(0, 0, u"hit", -1);
        prog = RegexCompilePlain(u"hit", 0);
        ASSERT_NE(prog, nullptr);
    }
    void TearDown() override { RegexFree(prog); }
    CStrGridData m;
    // When an ASSERT in SetUp fails, the test body is skipped but TearDown still runs, so the
    // pointer needs a defined value from the start.
    RegexProgram* prog = nullptr;
};

// Starting from the last cell, nothing lies ahead, so the hit in the first cell is reached only
// when wrapping is allowed. The wrapped result is written on a failed search too: it goes from -1
// to 0.
TEST_F(GridSearch, ForwardWrapFromTheLastCell) {
    POINT found{-1, -1};
    int wrapped = -1;
    EXPECT_EQ(m.SearchCells(2, 2, &found, 1, 0, &wrapped, 0, 0, prog), 0);
    EXPECT_EQ(wrapped, 0);
    EXPECT_EQ(m.SearchCells(2, 2, &found, 1, 1, &wrapped, 0, 0, prog), 1);
    EXPECT_EQ(found.x, 0);
    EXPECT_EQ(found.y, 0);
    EXPECT_EQ(wrapped, 1);
}

// The start cell holds the only hit. Normally it is looked at last, after a full round in either
// direction, so repeated searches move on instead of stopping on the same cell. The first 1 after
// the wrapped pointer makes the search look at the start cell first, and then no wrap is reported.
TEST_F(GridSearch, StartCellFoundOnlyAfterWrapping) {
    POINT found{-1, -1};
    int wrapped = 0;
    EXPECT_EQ(m.SearchCells(0, 0, &found, 1, 1, &wrapped, 0, 0, prog), 1);
    EXPECT_EQ(wrapped, 1);
    EXPECT_EQ(m.SearchCells(0, 0, &found, -1, 1, &wrapped, 0, 0, prog), 1);
    EXPECT_EQ(wrapped, 1);
    EXPECT_EQ(m.SearchCells(0, 0, &found, 1, 0, &wrapped, 1, 0, prog), 1);
    EXPECT_EQ(wrapped, 0);
    // SearchCells takes the column before the row, unlike SetCellText. This start is row 5 of a
    // table with three rows, and it is refused although wrapping is allowed.
    EXPECT_EQ(m.SearchCells(0, 5, &found, 1, 1, &wrapped, 1, 0, prog), 0) << "start outside";
}

TEST_F(GridSearch, BackwardAndSelectionOnly) {
    m.SetCellText(1, 2, u"a hit", -1);
    POINT found{-1, -1};
    // From row 2, column 0, going backward leads through the rest of row 2's predecessors to row
    // 1, column 2, the last cell of the row above, well before the hit in the first cell. The
    // pattern matches inside a longer text, and the wrapped pointer may be null.
    EXPECT_EQ(m.SearchCells(0, 2, &found, -1, 0, nullptr, 0, 0, prog), 1);
    EXPECT_EQ(found.x, 2);
    EXPECT_EQ(found.y, 1);
    EXPECT_EQ(m.SearchCells(0, 2, &found, -1, 0, nullptr, 0, 1, prog), 0)
        << "selection-only without a selection finds nothing";
    // The selection covers rows 1 and 2 and columns 1 and 2, with its corners reversed. The search
    // starts at the first cell, which does match but lies outside the selection, so it must be
    // passed over for the one at row 1, column 2.
    m.m_selCol1 = 2, m.m_selRow1 = 1, m.m_selCol2 = 1, m.m_selRow2 = 2;
    EXPECT_EQ(m.SearchCells(0, 0, &found, 1, 1, nullptr, 1, 1, prog), 1);
    EXPECT_EQ(found.x, 2);
    EXPECT_EQ(found.y, 1);
}

// Only the names are searched, so the table needs no rows. "name" also matches within "name2":
// going forward from 1 the next match is 3, from 3 the search wraps round to 1, and backward from
// 1 it wraps to 3. The 1 before the pattern lets the start column match at once.
TEST(GridFindColumn, WrapsAroundTheNames) {
    TestEditableData m({u"id", u"name", u"memo", u"name2"}, {});
    RegexProgram* prog = RegexCompilePlain(u"name", 0);
    int col = -1;
    EXPECT_EQ(m.FindColumn(1, &col, 1, 0, nullptr, 0, prog), 1);
    EXPECT_EQ(col, 3);
    EXPECT_EQ(m.FindColumn(3, &col, 1, 0, nullptr, 0, prog), 1);
    EXPECT_EQ(col, 1);
    EXPECT_EQ(m.FindColumn(1, &col, -1, 0, nullptr, 0, prog), 1);
    EXPECT_EQ(col, 3);
    EXPECT_EQ(m.FindColumn(1, &col, -1, 0, nullptr, 1, prog), 1);
    EXPECT_EQ(col, 1);
    RegexFree(prog);
}

// The column the search starts from is the last one it looks at, as the cell search's start
// cell is: the only column of that name is found again rather than reported missing.
TEST(GridFindColumn, TheStartColumnIsFoundWhenItIsTheOnlyMatch) {
    TestEditableData m({u"id", u"name", u"memo"}, {});
    RegexProgram* prog = RegexCompilePlain(u"name", 0);
    for (int dir : {1, -1}) {
        SCOPED_TRACE(dir);
        int col = -1;
        EXPECT_EQ(m.FindColumn(1, &col, dir, 0, nullptr, 0, prog), 1);
        EXPECT_EQ(col, 1);
    }
    RegexFree(prog);
}

// In the numeric column -2, 9 and 10 are ordered by value and the NULL, which reads as an empty
// text, goes last. In the text column "10" comes before "9", because characters are compared
// there.
TEST(GridSort, NumbersNullsAndTexts) {
    TestEditableData m({u"n", u"t"}, {{u"9", u"9"}, {u"10", u"10"}, {u"-2", u"x"}, {u"\x01", u"y"}},
                       {0});
    int key = 0, dir = 1;
    m.SortData(&key, &dir, 1);
    std::vector<U16> col0;
    for (int r = 0; r < 4; r++)
        col0.push_back(Cell(m, r, 0));
    EXPECT_EQ(col0, (std::vector<U16>{u"-2", u"9", u"10", u""}));
    key = 1;
    m.SortData(&key, &dir, 1);
    EXPECT_EQ(Cell(m, 0, 1), u"10");
    EXPECT_EQ(Cell(m, 1, 1), u"9");
    CheckModelInvariants(m, "after sorting");
}

// NaN sorts after every number, Infinity included, and before NULL, as the server orders it;
// descending turns the whole order round.
TEST(GridSort, NaNSortsAfterEveryNumberAndBeforeNull) {
    // The second column names each row, which is needed because the two NaN cells look alike. In
    // both directions n1 stays before n2: descending reverses the comparison and not the finished
    // list, so equal rows keep their order.
    TestEditableData m({u"f", u"k"},
                       {{u"NaN", u"n1"},
                        {u"1", u"one"},
                        {u"\x01", u"null"},
                        {u"-Infinity", u"-inf"},
                        {u"NaN", u"n2"},
                        {u"Infinity", u"inf"},
                        {u"2.5", u"two"}},
                       {0});
    int key = 0, dir = 1;
    m.SortData(&key, &dir, 1);
    std::vector<U16> order;
    for (int r = 0; r < m.GetRowCount(); r++)
        order.push_back(Cell(m, r, 1));
    EXPECT_EQ(order, (std::vector<U16>{u"-inf", u"one", u"two", u"inf", u"n1", u"n2", u"null"}));
    dir = -1;
    m.SortData(&key, &dir, 1);
    order.clear();
    for (int r = 0; r < m.GetRowCount(); r++)
        order.push_back(Cell(m, r, 1));
    EXPECT_EQ(order, (std::vector<U16>{u"null", u"n1", u"n2", u"inf", u"two", u"one", u"-inf"}));
}

// Numeric values are compared exactly, however many digits they have; a column with a number
// text that is no plain decimal (an exponent) is still ordered by value.
TEST(GridSort, NumericValuesDifferingBeyondEighteenDigitsKeepTheirOrder) {
    // The descending sort starts from the ascending result, so rows with equal values should stand
    // in the same order in both lists. 010.500 equals 10.5 and -0.00 equals 0, which is why 10.5b
    // comes before 10.5a and z2 before z1 each time.
    struct Case {
        const char* name;
        std::vector<std::vector<U16>> rows; // value, label
        std::vector<U16> ascending;         // labels
        std::vector<U16> descending;        // then sorted the other way
    };
    // clang-format off
    const Case cases[] = {
        {"twenty integer digits and a fraction",
         {{u"12345678901234567890.2", u"b"}, {u"12345678901234567890.1", u"a"},
          {u"-12345678901234567890.1", u"-a"}, {u"-12345678901234567890.2", u"-b"}},
         {u"-b", u"-a", u"a", u"b"}, {u"b", u"a", u"-a", u"-b"}},
        {"thirty fraction digits",
         {{u"0.000000000000000000000000000002", u"2"}, {u"0.000000000000000000000000000001", u"1"},
          {u"0", u"0"}, {u"-0.000000000000000000000000000001", u"-1"}},
         {u"-1", u"0", u"1", u"2"}, {u"2", u"1", u"0", u"-1"}},
        {"leading and trailing zeros, signs of zero",
         {{u"010.500", u"10.5b"}, {u"-0.00", u"z2"}, {u"10.5", u"10.5a"}, {u"0", u"z1"},
          {u"9.99999999999999999999", u"9.9"}, {u"-10", u"-10"}},
         {u"-10", u"z2", u"z1", u"9.9", u"10.5b", u"10.5a"},
         {u"10.5b", u"10.5a", u"9.9", u"z2", u"z1", u"-10"}},
        {"NaN, infinities and NULL around them",
         {{u"NaN", u"nan"}, {u"\x01", u"null"}, {u"Infinity", u"inf"},
          {u"99999999999999999999999999", u"big"}, {u"-Infinity", u"-inf"}},
         {u"-inf", u"big", u"inf", u"nan", u"null"}, {u"null", u"nan", u"inf", u"big", u"-inf"}},
        {"an exponent among them: read as numbers",
         {{u"1e+20", u"e20"}, {u"5", u"5"}, {u"-3.5", u"-3.5"}, {u"NaN", u"nan"}},
         {u"-3.5", u"5", u"e20", u"nan"}, {u"nan", u"e20", u"5", u"-3.5"}},
        {"an exponent among integers past 64 bits",
         {{u"99999999999999999999", u"big"}, {u"1e3", u"e3"}, {u"9223372036854775807", u"max"},
          {u"-9223372036854775808", u"min"}, {u"-99999999999999999999", u"-big"}},
         {u"-big", u"min", u"e3", u"max", u"big"}, {u"big", u"max", u"e3", u"min", u"-big"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEditableData m({u"n", u"k"}, c.rows, {0});
        int key = 0, dir = 1;
        m.SortData(&key, &dir, 1);
        std::vector<U16> order;
        for (int r = 0; r < m.GetRowCount(); r++)
            order.push_back(Cell(m, r, 1));
        EXPECT_EQ(order, c.ascending);
        dir = -1;
        m.SortData(&key, &dir, 1);
        std::vector<U16> descending;
        for (int r = 0; r < m.GetRowCount(); r++)
            descending.push_back(Cell(m, r, 1));
        EXPECT_EQ(descending, c.descending) << "equal values keep their order";
    }
}

// A text that is the beginning of another comes first, so "abcd" precedes "abcda". The full-width
// letter is not treated as a plain A: it sorts by its own code, after all the ASCII texts. An
// empty text goes first, whereas a NULL would go last.
TEST(GridSort, LongTextsWithEqualBeginnings) {
    TestEditableData m(
        {u"t"}, {{u"abcde"}, {u"abcda"}, {u"abcd"}, {u"abc"}, {u"\uFF21bc"}, {u"abcdea"}, {u""}});
    int key = 0, dir = 1;
    m.SortData(&key, &dir, 1);
    std::vector<U16> col;
    for (int r = 0; r < m.GetRowCount(); r++)
        col.push_back(Cell(m, r, 0));
    EXPECT_EQ(col,
              (std::vector<U16>{u"", u"abc", u"abcd", u"abcda", u"abcde", u"abcdea", u"\uFF21bc"}));
}

// An integer-only reading would take 1 from "1e+20" and -1 from "-1.5E3", and would put the
// largest value among the smallest.
TEST(GridSort, NumericTextsThatAreNotPlainIntegers) {
    TestEditableData m({u"n", u"k"},
                       {{u"1e+20", u"a"},
                        {u"5", u"b"},
                        {u"-1.5E3", u"c"},
                        {u"1.00", u"z"},
                        {u"1.0", u"y"},
                        {u"20", u"d"}},
                       {0});
    int keys[2] = {0, 1}, dirs[2] = {1, 1};
    m.SortData(keys, dirs, 2);
    std::vector<U16> order;
    for (int r = 0; r < 6; r++)
        order.push_back(Cell(m, r, 1));
    EXPECT_EQ(order, (std::vector<U16>{u"c", u"y", u"z", u"b", u"d", u"a"}))
        << "1e+20 is the largest; 1.0 and 1.00 are equal, so the second key decides";
    dirs[0] = -1;
    m.SortData(keys, dirs, 1);
    EXPECT_EQ(Cell(m, 0, 0), u"1e+20");
    EXPECT_EQ(Cell(m, 5, 0), u"-1.5E3");
}

TEST(GridSort, SortRowsMovesRowsOnlyThroughSwapRows) {
    std::vector<std::vector<U16>> rows;
    // Multiplying by 7 runs through all 26 letters, so rows i and i + 26 share a letter, while
    // their digits always differ. No two rows are equal in both keys, and the two sorts must agree
    // even if one of them does not keep equal rows in order.
    for (int i = 0; i < 50; i++)
        rows.push_back({U16(1, char16_t(u'a' + (i * 7) % 26)), U16(1, char16_t(u'0' + i % 10))});
    TestEditableData bySwaps({u"k", u"n"}, rows), bySort({u"k", u"n"}, rows);
    int keys[2] = {0, 1}, dirs[2] = {1, -1};
    bySwaps.SortRows(keys, dirs, 2, bySwaps.GetRowCount());
    bySort.SortData(keys, dirs, 2);
    EXPECT_EQ(Table(bySwaps), Table(bySort));
    CheckModelInvariants(bySwaps, "sorted by swaps");
    // The number of undo steps a sort by swaps leaves is not fixed here, so the history is emptied
    // and the table compared with a newly built one.
    while (bySwaps.CanUndo())
        bySwaps.Undo();
    TestEditableData fresh({u"k", u"n"}, rows);
    EXPECT_EQ(Table(bySwaps), Table(fresh)) << "every swap was recorded";
}

U16 Number(long long n) {
    std::string digits = std::to_string(n);
    return U16(digits.begin(), digits.end());
}

// A table large enough to be sorted in runs and merges keeps the order of a plain stable sort;
// the order computed apart and put in place afterwards is the same sort, with its undo step.
TEST(GridSort, LargeTableSortedInStepsIsStableAndSortInOrderMatches) {
    std::vector<std::vector<U16>> rows;
    // Twenty-three letters over 20000 rows give about 870 equal keys each, so a merge that loses
    // the order of equal rows shows at once. The number in the second column tells which row it
    // was.
    for (int i = 0; i < 20000; i++)
        rows.push_back({U16(1, char16_t(u'a' + (i * 7919) % 23)), Number(i)});
    std::vector<int> expect(rows.size());
    for (size_t i = 0; i < expect.size(); i++)
        expect[i] = int(i);
    // Comparing with > in a stable sort gives descending letters with equal rows still in their
    // original order; sorting ascending and reversing would turn them round.
    std::stable_sort(expect.begin(), expect.end(),
                     [&rows](int a, int b) { return rows[size_t(a)][0] > rows[size_t(b)][0]; });
    TestEditableData bySort({u"k", u"n"}, rows), inOrder({u"k", u"n"}, rows);
    int key = 0, dir = -1;
    bySort.SortData(&key, &dir, 1);
    // At most five wrong places are reported, since one early mistake could otherwise print
    // thousands of lines.
    int wrong = 0;
    for (int r = 0; r < bySort.GetRowCount() && wrong < 5; r++)
        if (Cell(bySort, r, 1) != rows[size_t(expect[size_t(r)])][1])
            ADD_FAILURE() << "place " << r << " should hold row " << expect[size_t(r)], ++wrong;
    // order[i] is the row that belongs at place i. Computing it moves nothing; SortInOrder then
    // applies it as a separate step, and a single Undo has to bring back the first order.
    std::vector<int> order;
    GridCancelWord run{0};
    ASSERT_TRUE(inOrder.GetSortModel()->ComputeSortOrder(&key, &dir, 1, inOrder.GetRowCount(),
                                                         order, &run));
    EXPECT_EQ(order, expect);
    inOrder.SortInOrder(order);
    EXPECT_EQ(Table(inOrder), Table(bySort));
    EXPECT_TRUE(inOrder.IsModified());
    inOrder.Undo();
    TestEditableData fresh({u"k", u"n"}, rows);
    EXPECT_EQ(Table(inOrder), Table(fresh));
}

// A stop asked for while the order is computed ends it; nothing has moved.
TEST(GridSort, CancelledOrderIsRefused) {
    std::vector<std::vector<U16>> rows;
    // The rows count down from 10000, so an ascending sort would have to move nearly all of them,
    // and "10000" still on top shows that none moved.
    for (int i = 0; i < 10000; i++)
        rows.push_back({Number(10000 - i)});
    TestEditableData m({u"k"}, rows, {0});
    int key = 0, dir = 1;
    std::vector<int> order;
    // The stop is set before the call begins, so the outcome does not depend on timing or threads.
    GridCancelWord stop{1};
    EXPECT_FALSE(m.ComputeSortOrder(&key, &dir, 1, m.GetRowCount(), order, &stop));
    EXPECT_EQ(Cell(m, 0, 0), u"10000");
    EXPECT_FALSE(m.IsModified());
    m.SortInOrder({0, 1}); // an order of the wrong length moves nothing
    EXPECT_EQ(Cell(m, 0, 0), u"10000");
    EXPECT_FALSE(m.IsModified());
}

TEST(GridSort, GenericModelSortsThroughSwapRows) {
    // A string table does not move rows: sorting it changes nothing.
    CStrGridData s;
    ASSERT_EQ(s.InitData(3, 1, 1), 0);
    s.SetCellText(0, 0, u"c", -1);
    s.SetCellText(1, 0, u"a", -1);
    int key = 0, dir = 1;
    s.SortData(&key, &dir, 1);
    EXPECT_EQ(Cell(s, 0, 0), u"c");
}

} // namespace

#include "grid/GridNumber.h"

namespace {
// ReadCellNumber has to give the same double as wcstod, also where the text is not a clean number:
// leading space, hexadecimal, trailing letters, a second point, a lone sign or nothing at all. The
// long values test the rounding: 123456789012345678 is above 2^53, and 1.0000000000000002 is the
// next double after 1.
TEST(GridNumber, ReadsAsTheLibraryDoes) {
    const WCHAR* texts[] = {u"0",
                            u"-12.5",
                            u"3.25",
                            u"1e5",
                            u" 12",
                            u"0x1A",
                            u"12.5ab",
                            u"-0.001",
                            u".5",
                            u"5.",
                            u"1.2.3",
                            u"",
                            u"abc",
                            u"+7",
                            u"123456789012345678",
                            u"0.1",
                            u"99999999999999.9",
                            u"1.0000000000000002",
                            u"-",
                            u"inf"};
    for (const WCHAR* t : texts) {
        SCOPED_TRACE(CString(t).ToUtf8());
        double want = wcstod(t, nullptr);
        double got = ReadCellNumber(t);
        // The values must be equal without tolerance, since a difference in the last bit could
        // change a sort or a tie. NaN is the one value unequal to itself, so two NaN results are
        // accepted by the second half of the condition.
        EXPECT_TRUE(want == got || (want != want && got != got)) << want << " vs " << got;
    }
}
} // namespace
