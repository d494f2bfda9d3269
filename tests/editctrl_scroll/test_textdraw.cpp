// The width cache, the font DC holder and DrawEditText (through a DC that records its calls).
#include <QApplication>
#include <gtest/gtest.h>

#include "editctrl/CCharWidthCache.h"
#include "editctrl/CFontDCHolder.h"
#include "editctrl/DrawEditText.h"
#include "platform/window/window.h"

namespace {

// The face is copied with its terminator (length + 1), so it must fit in lfFaceName, 32 units with
// the terminator. A negative height asks for a character height rather than a cell height.
LOGFONTW Font(int height, const char16_t* face, BYTE pitch = FIXED_PITCH) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.lfPitchAndFamily = pitch;
    std::char_traits<char16_t>::copy(lf.lfFaceName, face,
                                     std::char_traits<char16_t>::length(face) + 1);
    return lf;
}

// One recorded ExtTextOut. A call without a rectangle leaves clip empty, and one without a spacing
// array leaves dx empty, so a test can tell these from real values.
struct Call {
    int x, y;
    UINT options;
    CRect clip;
    std::u16string text;
    std::vector<int> dx;
};

// A memory DC that records every ExtTextOut and then draws it.
class RecordingDC : public CDC {
public:
    std::vector<Call> calls;
    CBitmap bmp;
    CFont font;
    // The bitmap must be selected before anything is drawn, because a new memory DC holds only a
    // single pixel. The defaults give the font that the 8 and 16 pixel widths in the tests rest
    // on.
    RecordingDC(int width, int height, int fontHeight = -16, const char16_t* face = u"Terminal") {
        CreateCompatibleDC(nullptr);
        bmp.CreateCompatibleBitmap(nullptr, width, height);
        SelectObject(&bmp);
        LOGFONTW lf = Font(fontHeight, face);
        font.CreateFontIndirect(&lf);
        SelectObject(&font);
    }
    // bmp and font are destroyed before the CDC base, so both are taken out of the DC here.
    // Otherwise the DC would still hold them while they are being deleted.
    ~RecordingDC() override {
        SelectObject(static_cast<CBitmap*>(nullptr));
        SelectStockObject(SYSTEM_FONT);
    }
    // The override sees what DrawEditText draws because it draws through a CDC pointer and this
    // function is virtual. Passing the call on keeps the pixels real, which the colour test reads
    // back.
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCWSTR text, UINT count,
                    const INT* dx) override {
        // The text is taken by count and not up to a terminator, since a run is a slice of a
        // longer string.
        Call c{x, y, options, rect ? CRect(*rect) : CRect(), std::u16string(text, count), {}};
        if (dx)
            c.dx.assign(dx, dx + count);
        calls.push_back(c);
        return CDC::ExtTextOut(x, y, options, rect, text, count, dx);
    }
};

} // namespace

TEST(CharWidthCache, MonospacedJapaneseFont) {
    RecordingDC dc(10, 10);
    CCharWidthCache cache;
    EXPECT_FALSE(cache.IsInitialized());
    cache.Init(&dc);
    EXPECT_EQ(cache.GetXWidth(), 8);
    EXPECT_EQ(cache.GetFullWidth(), 16);
    EXPECT_EQ(cache.GetStoredWidth(u'\t'), 8) << "the TAB entry is the width of x";
    EXPECT_EQ(cache.GetStoredWidth(0xDC00), 0);
    EXPECT_EQ(cache.GetStoredWidth(0), 0);
    // -1 means not measured yet, while 0 is a real width, as for the low surrogate above.
    // GetStoredWidth only looks up; GetCharWidth measures and stores, which is why the same lookup
    // gives 16 further down.
    EXPECT_EQ(cache.GetStoredWidth(0x4E00), -1) << "measured on first use";
    EXPECT_FALSE(cache.IsFixOdd());
    EXPECT_EQ(cache.GetCharWidth(&dc, 0x3042, nullptr), 16);
    EXPECT_EQ(cache.GetCharWidth(&dc, 0xFF76, nullptr), 8)
        << "half-width katakana is half of full width";
    EXPECT_EQ(cache.GetCharWidth(&dc, 0x4E00, nullptr), 16);
    EXPECT_EQ(cache.GetStoredWidth(0x4E00), 16);
    EXPECT_EQ(cache.GetCharWidth(&dc, 0x20BB7, nullptr), dc.GetTextExtent(u"\U00020BB7", 2).cx);
    // 0x0BB7 is the low 16 bits of 0x20BB7. An index cut to 16 bits would have put the pair's
    // width in this entry and spoiled another character.
    EXPECT_EQ(cache.GetStoredWidth(0x0BB7), -1) << "code points above U+FFFF are not stored";
    // Spacing is added to the advance and not to the stored width: x gives 8 + 2 = 10, U+3042
    // gives 16 + 2 x 2 = 20, and a tab of four columns gives 4 x (8 + 2) = 40.
    cache.SetSpacing(2);
    EXPECT_EQ(cache.GetAdvance(&dc, u'x', nullptr), 10);
    EXPECT_EQ(cache.GetAdvance(&dc, 0x3042, nullptr), 20)
        << "twice the spacing after a full-width character";
    EXPECT_EQ(cache.GetTabWidth(), 40);
}

TEST(CharWidthCache, FullWidthOnePixelShortIsStoredTwoColumnsWide) {
    // At 15 pixels the monospaced font's own glyphs have x = 8 and U+3042 = 15 = 2 x 8 - 1;
    // the window layer already lays a fixed-pitch font's full-width characters on two
    // columns, so the cache finds nothing odd to fix.
    RecordingDC dc(10, 10, -15);
    // These two assertions hold the premise. With a font that measures otherwise, the expectations
    // below would say nothing about the cache.
    ASSERT_EQ(dc.GetTextExtent(u"x", 1).cx, 8);
    ASSERT_EQ(dc.GetTextExtent(u"\u3042", 1).cx, 16);
    CCharWidthCache cache;
    cache.Init(&dc);
    EXPECT_FALSE(cache.IsFixOdd());
    EXPECT_EQ(cache.GetOddWidth(), 15);
    EXPECT_EQ(cache.GetCharWidth(&dc, 0x3042, nullptr), 16);
    EXPECT_EQ(cache.GetCharWidth(&dc, 0x65E5, nullptr), 16);
    EXPECT_EQ(cache.GetCharWidth(&dc, u'x', nullptr), 8);
}

TEST(CharWidthCache, VariablePitchFontNeverFixesOddWidths) {
    RecordingDC dc(10, 10, -15, u"ＭＳ Ｐゴシック");
    CCharWidthCache cache;
    cache.Init(&dc);
    EXPECT_FALSE(cache.IsFixOdd());
    // At the same height the monospaced face gives 15 here; 0 means there is no odd width to look
    // for.
    EXPECT_EQ(cache.GetOddWidth(), 0);
}

TEST(CharWidthCache, MeasuresThroughTheHolderOrGivesZero) {
    CCharWidthCache cache;
    EXPECT_EQ(GetCodePointWidth(nullptr, u'x', nullptr), 0) << "no DC and no holder";
    RecordingDC dc(10, 10);
    cache.Init(&dc);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"QvTestHolder";
    AfxRegisterClass(&wc);
    CWnd w;
    w.CreateEx(0, u"QvTestHolder", u"", 0, CRect(0, 0, 20, 20), nullptr, 0);
    CFont font;
    LOGFONTW lf = Font(-16, u"Terminal");
    font.CreateFontIndirect(&lf);
    {
        // The block ends the holder's life while the window and the font still exist. Both are
        // declared outside because the holder is given only their addresses.
        CFontDCHolder holder(&w, &font);
        EXPECT_FALSE(holder.HasDC()) << "taken only when needed";
        // With no DC passed in and a character this test has not measured before, the cache has to
        // ask the holder, and that request is what makes HasDC turn true.
        EXPECT_EQ(cache.GetCharWidth(nullptr, 0x3044, &holder), 16);
        EXPECT_TRUE(holder.HasDC());
        EXPECT_EQ(holder.GetDC()->GetCurrentFont(), &font);
    }
    CFontDCHolder early(nullptr, &font);
    EXPECT_EQ(GetCodePointWidth(nullptr, 0x3046, &early), 16)
        << "a window not made yet still measures";
    w.DestroyWindow();
}

class DrawEditTextTest : public ::testing::Test {
protected:
    // Wide enough for the longest text used here, 250 characters of 8 pixels = 2000, inside
    // rectangles that end at 2100.
    RecordingDC dc{2200, 40};
    CCharWidthCache cache;
    // The cache takes its base widths from the font selected in dc, so Init has to run before a
    // test draws.
    void SetUp() override { cache.Init(&dc); }
};

TEST_F(DrawEditTextTest, TabStops) {
    struct Row {
        const char* name;
        int xOffset;
        BOOL tabAsSpace;
        int wantWidth;
    };
    // tab size 4 and columns of 8 pixels: stops every 32
    for (const Row& r : {Row{"a TAB at x = 8 is 24 wide", 8, FALSE, 24},
                         Row{"a TAB at x = 31 is 1 wide", 31, FALSE, 1},
                         Row{"a TAB on a stop is a whole stop", 32, FALSE, 32},
                         Row{"a TAB as a blank is one blank", 8, TRUE, 8}}) {
        SCOPED_TRACE(r.name);
        dc.calls.clear();
        RECT rect{0, 0, 400, 20};
        // The last argument is where drawing starts, and the result is where it ends. From 8 the
        // next stop is 32, so the tab is 24 wide; from 32, already a stop, it runs on to 64.
        int x = DrawEditText(r.tabAsSpace, &dc, &dc, u"\t", 1, rect, &cache, 0, ETO_OPAQUE, 2,
                             r.xOffset);
        EXPECT_EQ(x, r.xOffset + r.wantWidth);
        ASSERT_EQ(dc.calls.size(), 1u);
        // A tab is drawn as one blank whose clip rectangle covers the whole gap, so ETO_OPAQUE
        // paints the gap in the background colour.
        EXPECT_EQ(dc.calls[0].text, u" ");
        EXPECT_EQ(dc.calls[0].clip, CRect(r.xOffset, 0, r.xOffset + r.wantWidth, 20));
        EXPECT_EQ(dc.calls[0].y, 2) << "the y offset";
        EXPECT_TRUE(dc.calls[0].options & ETO_OPAQUE);
    }
}

TEST_F(DrawEditTextTest, RunsOfAtMost99Units) {
    std::u16string text(250, u'a');
    RECT rect{0, 0, 2100, 20};
    int x = DrawEditText(FALSE, &dc, &dc, text.c_str(), 250, rect, &cache, 0, 0, 0, 0);
    EXPECT_EQ(x, 2000);
    // 250 units split into 99 + 99 + 52. Each run starts where the one before ended, so the second
    // is at 99 x 8 = 792.
    ASSERT_EQ(dc.calls.size(), 3u);
    EXPECT_EQ(dc.calls[0].text.size(), 99u);
    EXPECT_EQ(dc.calls[1].text.size(), 99u);
    EXPECT_EQ(dc.calls[2].text.size(), 52u);
    EXPECT_EQ(dc.calls[1].x, 99 * 8);
    EXPECT_EQ(dc.calls[0].dx, std::vector<int>(99, 8));
}

TEST_F(DrawEditTextTest, APairIsTakenWholeAndMeasuredOnItsFirstUnit) {
    // The 98 letters take units 0 to 97, so the pair falls on 98 and 99, across the limit. The run
    // grows to 100 units, and "b" opens the next one.
    std::u16string text(98, u'a');
    text += u"\U00020BB7b";
    RECT rect{0, 0, 2100, 20};
    DrawEditText(FALSE, &dc, &dc, text.c_str(), int(text.size()), rect, &cache, 0, 0, 0, 0);
    ASSERT_EQ(dc.calls.size(), 2u);
    EXPECT_EQ(dc.calls[0].text.size(), 100u) << "the pair is not split at the 99th unit";
    int pair = cache.GetCharWidth(&dc, 0x20BB7, nullptr);
    EXPECT_EQ(dc.calls[0].dx[98], pair);
    // The second unit gets 0 because the first already carries the full advance; any other value
    // would push the following text right.
    EXPECT_EQ(dc.calls[0].dx[99], 0);
    EXPECT_EQ(dc.calls[1].text, u"b");
}

// A combining mark is drawn on the character before it, so it never begins a run of its own.
TEST_F(DrawEditTextTest, ACombiningMarkStaysInTheRunOfItsBase) {
    std::u16string text(98, u'a');
    text += u"e\u0301\u0302b";
    // The marks must have no advance, or the lengths and the position checked below would mean
    // something else. With "e" the run reaches 99 units, and the two marks extend it to 101.
    ASSERT_EQ(cache.GetAdvance(&dc, 0x301, nullptr), 0);
    RECT rect{0, 0, 2100, 20};
    DrawEditText(FALSE, &dc, &dc, text.c_str(), int(text.size()), rect, &cache, 0, 0, 0, 0);
    ASSERT_EQ(dc.calls.size(), 2u);
    EXPECT_EQ(dc.calls[0].text.size(), 101u) << "the base and both marks";
    EXPECT_EQ(dc.calls[1].text, u"b");
    EXPECT_EQ(dc.calls[1].x, 99 * 8);
}

TEST_F(DrawEditTextTest, MixedTextClippingAndInvisibleRuns) {
    RECT rect{10, 0, 40, 20};
    int x = DrawEditText(FALSE, &dc, &dc, u"あいx\tz", 5, rect, &cache, 10, ETO_OPAQUE, 0, 0);
    EXPECT_EQ(x, 40) << "stops at the right edge";
    ASSERT_GE(dc.calls.size(), 1u);
    // The widths are not shortened at the edge: 16 + 16 + 8 = 40 pixels from x = 10 would reach
    // 50, and the clip rectangle cuts the drawing at 40. The tab and "z" lie beyond it.
    EXPECT_EQ(dc.calls[0].dx, (std::vector<int>{16, 16, 8}));
    EXPECT_EQ(dc.calls[0].clip, CRect(10, 0, 40, 20)) << "clipped to the rectangle";

    dc.calls.clear();
    RECT backwards{50, 0, 40, 20};
    EXPECT_EQ(DrawEditText(FALSE, &dc, &dc, u"abc", 3, backwards, &cache, 0, 0, 0, 0), 50);
    EXPECT_TRUE(dc.calls.empty()) << "left beyond right draws nothing";

    // The first DC is drawn on and the second is asked what is visible, so the two can differ.
    // "abcd" covers 0 to 32, wholly left of 100.
    CDC clipDC; // answers visibility: only x 100..200 is visible
    CBitmap b;
    clipDC.CreateCompatibleDC(nullptr);
    b.CreateCompatibleBitmap(nullptr, 300, 20);
    clipDC.SelectObject(&b);
    clipDC.IntersectClipRect(100, 0, 200, 20);
    RECT wide{0, 0, 300, 20};
    std::u16string t = u"abcd\tefgh";
    DrawEditText(FALSE, &dc, &clipDC, t.c_str(), int(t.size()), wide, &cache, 0, 0, 0, 0);
    for (const Call& c : dc.calls)
        EXPECT_NE(c.text, u"abcd") << "a run outside the visible area is skipped";
    // b is destroyed before clipDC, so it has to be deselected first.
    clipDC.SelectObject(static_cast<CBitmap*>(nullptr));
}

TEST_F(DrawEditTextTest, DrawsInTheSelectedColours) {
    dc.SetTextColor(RGB(200, 0, 0));
    dc.SetBkColor(RGB(0, 0, 200));
    RECT rect{0, 0, 100, 20};
    DrawEditText(FALSE, &dc, &dc, u"\u2588\t", 2, rect, &cache, 0, ETO_OPAQUE, 0, 0);
    EXPECT_EQ(dc.GetPixel(3, 8), RGB(200, 0, 0));
    // x = 20 lies in the tab whether the block before it is 8 or 16 pixels wide, as the tab runs
    // to 32. The block shows the text colour, the tab the background colour.
    EXPECT_EQ(dc.GetPixel(20, 8), RGB(0, 0, 200)) << "the tab's cell is opaque";
}
