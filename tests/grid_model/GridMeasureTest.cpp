// Measuring cell texts with the model's width cache, for fitting column widths.
#include <gtest/gtest.h>

#include <string>

#include "editctrl/CFontDCHolder.h"
#include "grid/CStrGridData.h"
#include "platform/window/window.h"

namespace {

// A string table measured in a 16-pixel monospaced CJK font: 'x' 8 pixels, U+3042 16.
class Measured : public testing::Test {
protected:
    // A fatal failure in here makes gtest skip the test body, so the tests can rely on the font,
    // the DC and the three-row, one-column table.
    void SetUp() override {
        LOGFONTW lf{};
        lf.lfHeight = -16;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = SHIFTJIS_CHARSET;
        lf.lfPitchAndFamily = FIXED_PITCH;
        std::u16string face = u"ＭＳ ゴシック";
        // The count of size() + 1 takes the terminating zero along with the name.
        std::char_traits<char16_t>::copy(lf.lfFaceName, face.c_str(), face.size() + 1);
        ASSERT_TRUE(font.CreateFontIndirect(&lf));
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        // The font has to be in the DC before the width cache is initialised from it and the two
        // sample widths are read.
        dc.SelectObject(&font);
        model.GetDispData()->widthCache.Init(&dc);
        x = model.GetDispData()->widthCache.GetCharWidth(&dc, u'x', nullptr);
        full = model.GetDispData()->widthCache.GetCharWidth(&dc, 0x3042, nullptr);
        // With x at 0, expectations written as multiples of x would compare 0 with 0 and prove
        // nothing.
        ASSERT_GT(x, 0);
        ASSERT_EQ(model.InitData(3, 1, 1), 0);
    }
    // Members are destroyed in reverse order, so the DC goes before the font still selected into
    // it.
    CFont font;
    CDC dc;
    CStrGridData model;
    int x = 0, full = 0;
};

TEST_F(Measured, TextWidthsLimitsAndLineEnds) {
    struct Case {
        const char* name;
        const WCHAR* text;
        int limit;
        int expected; // in units of x: -1 means full-width + x
    } cases[] = {
        {"ascii", u"abc", 1000, 3},
        {"line feed adds the mark", u"ab\ncd", 1000, 4},
        {"carriage return too", u"a\rb", 1000, 3},
        {"limit", u"abcdefgh", 20, -2},
        {"empty", u"", 1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int w = model.MeasureText(c.text, c.limit, &dc, nullptr, nullptr);
        EXPECT_EQ(w, c.expected == -2 ? c.limit : c.expected * x);
    }
    EXPECT_EQ(model.MeasureText(u"aあ", 1000, &dc, nullptr, nullptr), x + full);
    const WCHAR* text = u"abcd";
    EXPECT_EQ(model.MeasureText(text, 1000, &dc, nullptr, text + 2), 2 * x) << "end pointer";
}

TEST_F(Measured, ColumnWidthsStopAtTheLimitAndOnCancel) {
    CFontDCHolder holder(nullptr, &font);
    model.SetCellText(0, 0, u"ab", -1);
    model.SetCellText(1, 0, u"abcd   ", -1);
    model.SetCellText(2, 0, u"a\nabcdefgh", -1);
    // Row 1 gives the 7: four letters and three blanks. Row 2 measured in full, with its line feed
    // mark, would give 10.
    EXPECT_EQ(model.GetColTextWidth(0, 1000, &holder, nullptr), 7 * x);
    EXPECT_EQ(model.GetColFirstLineWidth(0, 1000, &holder, nullptr), 4 * x)
        << "trailing blanks of a one-line text are not measured";
    EXPECT_EQ(model.GetColTextWidth(0, 3 * x, &holder, nullptr), 3 * x);
    GridCancelWord cancel{1};
    EXPECT_EQ(model.GetColTextWidth(0, 1000, &holder, &cancel), 0) << "stopped before any row";
}

} // namespace
