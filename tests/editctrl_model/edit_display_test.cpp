// Display data of the edit text: measuring, wrapping into rows, panes, the attribute cache
// and the display column.
#include <gtest/gtest.h>

#include <climits>

#include "EditTestSupport.h"
#include "editctrl/EditMeasure.h"

// Checks how the edit text model turns text into pixels, rows and columns, and what display data
// it keeps for its panes. The fixture measures a fixed font first, because the width, hit-test and
// wrap checks take their numbers from the width cache inside the model's display data. The later
// tests use a bare model without measured widths and cover pane slots, clearing the selection,
// growth of the row map, the attribute cache and the caret bitmap.
class EditDisplay : public ::testing::Test {
protected:
    void SetUp() override { m_widths = std::make_unique<MeasuredWidths>(d); }
    CEditData d;
    std::unique_ptr<MeasuredWidths> m_widths;
};

TEST_F(EditDisplay, WidthsOfTheTestFont) {
    CCharWidthCache& w = d.GetDispData().GetWidths();
    ASSERT_EQ(w.GetXWidth(), 8);
    ASSERT_EQ(w.GetFullWidth(), 16);
    ASSERT_EQ(w.GetStoredWidth(u'あ'), 16);
}

struct PosCase {
    const char* name;
    const char16_t* text;
    int x;
    int expect;
};

// The result moves on once x reaches the middle of a character: in "abc" the second letter covers
// 8 to 16, so 11 gives 1 and 12 gives 2. The wide character in "aあb" covers 8 to 24, so its middle
// is 16. The tab ends at 32, which puts 33 in the left half of the b.
TEST_F(EditDisplay, CharPosFromWidthRoundsToTheNearerBoundary) {
    // clang-format off
    const PosCase cases[] = {
        {"left half of a letter", u"abc", 11, 1},
        {"right half of a letter", u"abc", 12, 2},
        {"left half of a wide character", u"aあb", 15, 1},
        {"right half of a wide character", u"aあb", 17, 2},
        {"beyond the text", u"abc", 500, 3},
        {"negative x", u"abc", -5, 0},
        {"a pair counts two units", u"\U0001F600b", 500, 3},
        {"a tab runs to the tab stop", u"\tb", 33, 1},
    };
    // clang-format on
    for (const PosCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetCharPosFromWidth(c.text, &d.GetDispData(), nullptr, c.x), c.expect);
    }
}

// Tab stops lie 32 pixels apart: "a\tb" is 32 + 8 = 40, and a tab after "abcd", already at 32,
// runs on to 64. The last argument limits the units counted; -1 takes the whole text.
TEST_F(EditDisplay, StringWidthExpandsTabsFromTheStartOfTheText) {
    CEditDispData* disp = &d.GetDispData();
    EXPECT_EQ(GetStringWidth(u"ab", disp, nullptr, -1), 16);
    EXPECT_EQ(GetStringWidth(u"a\tb", disp, nullptr, -1), 40);
    EXPECT_EQ(GetStringWidth(u"abcd\t", disp, nullptr, -1), 64);
    EXPECT_EQ(GetStringWidth(u"あいう", disp, nullptr, 2), 32);
}

struct WrapCase {
    const char* name;
    const char16_t* text;
    int width;
    // First unit of every row after row 0, so a line that does not wrap has an empty list.
    std::vector<int> rowStarts;
};

// A row takes characters while their sum stays within the width. At 40, two full-width characters
// use 32 and a third would need 48, so rows start at 2 and 4.
TEST_F(EditDisplay, WrappingAtAWidthWithFullWidthCharacters) {
    // clang-format off
    const WrapCase cases[] = {
        {"no wrap width", u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", INT_MAX, {}},
        {"exactly as wide stays one row", u"abcd", 32, {}},
        {"full-width characters", u"あいうえお", 40, {2, 4}},
        {"mixed widths", u"aあいb", 24, {2}},
        {"a character wider than the width gets a row", u"あい", 10, {1}},
        {"empty line", u"", 8, {}},
    };
    // clang-format on
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.name);
        Load(d, c.text);
        d.GetDispData().m_wrapWidth = c.width;
        int rows = d.WrapLine(0, nullptr);
        // Must stop on a wrong count, since the loop below indexes m_rowStarts by the expected
        // number of rows.
        ASSERT_EQ(rows, int(c.rowStarts.size()) + 1);
        const CEditLine* line = d.GetLine(0);
        EXPECT_EQ(line->m_rowCount, rows);
        for (size_t i = 0; i < c.rowStarts.size(); i++)
            EXPECT_EQ(line->m_rowStarts[i], c.rowStarts[i]) << i;
    }
    // Re-wrapping without a width goes back to one row.
    d.GetDispData().m_wrapWidth = INT_MAX;
    EXPECT_EQ(d.WrapLine(0, nullptr), 1);
}

// The a ends at column 1, the wide character at 3, the tab fills up to the stop at 4 and b ends at
// 5. An index past the end, such as 99, gives the end column.
TEST_F(EditDisplay, DisplayColumnCountsWideCharactersTwiceAndExpandsTabs) {
    Load(d, u"aあ\tb");
    EXPECT_EQ(d.GetDisplayColumn(0, 1), 1);
    EXPECT_EQ(d.GetDisplayColumn(0, 2), 3);
    EXPECT_EQ(d.GetDisplayColumn(0, 3), 4);
    EXPECT_EQ(d.GetDisplayColumn(0, 4), 5);
    EXPECT_EQ(d.GetDisplayColumn(0, 99), 5);
}

TEST(EditDispData, AFifthPaneIsRefused) {
    CEditData d;
    CEditDispData& disp = d.GetDispData();
    HWND h[5];
    for (int i = 0; i < 5; i++)
        h[i] = reinterpret_cast<HWND>(uintptr_t(100 + i));
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(disp.AddView(h[i]), i);
    // EDIT_MAX_PANES is the answer for "no slot", both for a refused pane and for removing an
    // unknown handle.
    EXPECT_EQ(disp.AddView(h[4]), EDIT_MAX_PANES);
    for (int i = 0; i < 4; i++)
        EXPECT_NE(disp.GetView(i), h[4]);
    EXPECT_EQ(disp.RemoveView(h[1]), 1);
    EXPECT_EQ(disp.RemoveView(h[4]), EDIT_MAX_PANES);
    EXPECT_EQ(disp.AddView(h[4]), 1);
}

TEST(EditDispData, SelectionClearAndRowReserve) {
    CEditData d;
    CEditDispData& disp = d.GetDispData();
    disp.m_selStart = {1, 0};
    disp.m_selEnd = {2, 0};
    disp.m_box = 1;
    disp.m_anchor = {3, 0};
    disp.ClearSelection();
    EXPECT_FALSE(disp.HasSelection());
    EXPECT_EQ(disp.m_box, 0);
    EXPECT_EQ(disp.m_anchor, (EditPos{3, 0}));
    EXPECT_EQ(disp.ReserveRows(10), 1);
    EXPECT_EQ(disp.m_rowMapCapacity, 1024);
    // Asking for exactly the current capacity still grows the map.
    EXPECT_EQ(disp.ReserveRows(1024), 1);
    EXPECT_EQ(disp.m_rowMapCapacity, 2048);
}

TEST(EditDispData, AttributeEntriesAreValidUntilTheLineChanges) {
    CEditData d;
    Load(d, u"abc\ndef");
    CLineAttrCache& cache = d.GetDispData().GetAttrCache();
    EXPECT_EQ(cache.Find(0), nullptr);
    CLineAttrCache::Entry* e = cache.Prepare(0);
    ASSERT_NE(e, nullptr);
    // Three units plus one entry for the line end.
    EXPECT_EQ(e->count, 4);
    e->attrs[0].colour = 5;
    cache.MarkBuilt(e, 0);
    EXPECT_EQ(cache.Find(0), e);
    EXPECT_EQ(cache.Find(1), nullptr); // one entry: line 1 shares it but it was built for 0
    d.MoveCursorTo(0, 1);
    d.TypeChar(u'x');
    EXPECT_EQ(cache.Find(0), nullptr);
    e = cache.Prepare(0);
    // Prepare hands the entry out cleared, so the colour 5 stored before the edit is gone.
    EXPECT_EQ(e->attrs[0].colour, 0u);
    cache.MarkBuilt(e, 0);
    EXPECT_EQ(cache.Find(0), e);
    cache.Invalidate();
    EXPECT_EQ(cache.Find(0), nullptr);
    EXPECT_EQ(cache.Find(5), nullptr);
}

TEST(EditDispData, CaretBitmapIsKeptForTheSameSizeAndKey) {
    CEditData d;
    CEditDispData& disp = d.GetDispData();
    CBitmap* a = disp.GetCaretBitmap(2, 16, 7);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(disp.GetCaretBitmap(2, 16, 7), a);
    EXPECT_EQ(disp.m_caretBitmapKey, 7);
    ASSERT_NE(disp.GetCaretBitmap(3, 16, 7), nullptr);
    EXPECT_EQ(disp.m_caretBitmapWidth, 3);
}
