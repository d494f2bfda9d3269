// Drawing: pixel probes of fills, XOR, text and blits; fonts and metrics; painting and scrolling.
#include <QBackingStore>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QWindow>
#include <cstring>
#include <gtest/gtest.h>

#include "platform/window/qt/QvGdi.h"
#include "wnd_fixture.h"

namespace {

const COLORREF kRed = RGB(200, 10, 20), kBlue = RGB(10, 20, 220), kWhite = RGB(255, 255, 255);

// A memory DC with a bitmap of its own, filled white.
struct MemDC {
    CDC dc;
    CBitmap bmp;
    CBitmap* old = nullptr;
    MemDC(int w, int h) {
        dc.CreateCompatibleDC(nullptr);
        bmp.CreateCompatibleBitmap(nullptr, w, h);
        old = dc.SelectObject(&bmp);
        dc.FillSolidRect(0, 0, w, h, kWhite);
    }
    ~MemDC() { dc.SelectObject(old); }
};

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

class PaintWnd : public CWnd {
public:
    std::function<void(CPaintDC&)> paint;
    std::vector<CRect> paints;
    void OnPaint() override {
        CPaintDC dc(this);
        paints.push_back(dc.m_ps.rcPaint);
        if (paint)
            paint(dc);
    }
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
};

COLORREF Probe(CWnd& w, int x, int y) {
    const QImage* img = qvwnd::SurfaceImage(&w);
    return img && img->rect().contains(x, y)
               ? COLORREF(
                     RGB(qRed(img->pixel(x, y)), qGreen(img->pixel(x, y)), qBlue(img->pixel(x, y))))
               : CLR_INVALID;
}

} // namespace

TEST(Drawing, FillSolidRectSetsPixelsAndTheBackgroundColour) {
    MemDC m(40, 30);
    m.dc.FillSolidRect(5, 5, 10, 10, kRed);
    EXPECT_EQ(m.dc.GetPixel(5, 5), kRed);
    EXPECT_EQ(m.dc.GetPixel(14, 14), kRed);
    EXPECT_EQ(m.dc.GetPixel(15, 15), kWhite) << "right and bottom edges are exclusive";
    EXPECT_EQ(m.dc.GetBkColor(), kRed)
        << "as in the class library, the fill colour becomes the background";
}

TEST(Drawing, XorLinesAndInversionUndoThemselves) {
    MemDC m(40, 30);
    m.dc.FillSolidRect(0, 0, 40, 30, kBlue);
    CPen pen(PS_SOLID, 1, RGB(255, 255, 255));
    CPen* old = m.dc.SelectObject(&pen);
    m.dc.SetROP2(R2_XORPEN);
    m.dc.MoveTo(2, 10);
    m.dc.LineTo(20, 10);
    EXPECT_EQ(m.dc.GetPixel(2, 10), RGB(245, 235, 35));
    EXPECT_EQ(m.dc.GetPixel(20, 10), kBlue) << "the last pixel of a line is not drawn";
    m.dc.MoveTo(2, 10);
    m.dc.LineTo(20, 10);
    EXPECT_EQ(m.dc.GetPixel(2, 10), kBlue);
    m.dc.SelectObject(old);
    CRect r(1, 1, 6, 6);
    m.dc.InvertRect(&r);
    EXPECT_EQ(m.dc.GetPixel(3, 3), RGB(245, 235, 35));
    m.dc.InvertRect(&r);
    EXPECT_EQ(m.dc.GetPixel(3, 3), kBlue);
}

TEST(Drawing, ExtTextOutColoursClippingAndAdvances) {
    MemDC m(120, 40);
    CFont font;
    LOGFONTW lf = Font(-16, u"Terminal");
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    CFont* old = m.dc.SelectObject(&font);
    m.dc.SetTextColor(kRed);
    m.dc.SetBkColor(kBlue);
    CRect opaque(0, 0, 60, 20);
    const WCHAR block[] = u"\u2588\u2588";
    INT dx[] = {30, 10};
    m.dc.ExtTextOut(0, 0, ETO_OPAQUE, &opaque, block, 2, dx);
    TEXTMETRIC tm;
    m.dc.GetTextMetrics(&tm);
    int mid = tm.tmAscent / 2 + 2;
    EXPECT_EQ(m.dc.GetPixel(3, mid), kRed) << "first glyph in the text colour";
    EXPECT_EQ(m.dc.GetPixel(20, mid), kBlue)
        << "the gap of the advance array is the opaque background";
    EXPECT_EQ(m.dc.GetPixel(33, mid), kRed) << "second glyph 30 pixels on";
    EXPECT_EQ(m.dc.GetPixel(59, 19), kBlue);
    EXPECT_EQ(m.dc.GetPixel(60, 5), kWhite) << "opaque fill stays in its rectangle";

    CRect clip(70, 0, 74, 20);
    m.dc.SetBkMode(TRANSPARENT);
    m.dc.ExtTextOut(70, 0, ETO_CLIPPED, &clip, block, 1, nullptr);
    EXPECT_EQ(m.dc.GetPixel(72, mid), kRed);
    EXPECT_EQ(m.dc.GetPixel(76, mid), kWhite) << "clipped";
    m.dc.SelectObject(old);
}

TEST(Fonts, MonospacedJapaneseHalfWidthIsHalfOfFullWidth) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    struct Row {
        const char16_t* face;
        BYTE pitch;
        bool fixed;
    };
    for (const Row& r :
         {Row{u"Terminal", FIXED_PITCH, true}, Row{u"ＭＳ ゴシック", FIXED_PITCH, true},
          Row{u"ＭＳ Ｐゴシック", VARIABLE_PITCH, false}}) {
        SCOPED_TRACE(CString(r.face).ToUtf8());
        CFont font;
        LOGFONTW lf = Font(-16, r.face, r.pitch);
        font.CreateFontIndirect(&lf);
        dc.SelectObject(&font);
        TEXTMETRIC tm;
        ASSERT_TRUE(dc.GetTextMetrics(&tm));
        EXPECT_EQ((tm.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0, r.fixed);
        EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_TRUETYPE);
        if (r.fixed) {
            EXPECT_EQ(dc.GetTextExtent(u"x", 1).cx, 8);
            EXPECT_EQ(dc.GetTextExtent(u"\u3042", 1).cx, 16);
            EXPECT_EQ(dc.GetTextExtent(u"\uFF76", 1).cx, 8);
            EXPECT_EQ(dc.GetTextExtent(u"xあｶ", 3).cx, 32);
        }
        dc.SelectStockObject(SYSTEM_FONT);
    }
}

TEST(Fonts, PositiveHeightIsTheCellHeight) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont font;
    LOGFONTW lf = Font(24, u"Terminal");
    font.CreateFontIndirect(&lf);
    dc.SelectObject(&font);
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    EXPECT_NEAR(tm.tmHeight, 24, 1);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    LOGFONTW back{};
    font.GetLogFont(&back);
    EXPECT_EQ(back.lfHeight, 24);
}

// A font loads its face only when it is first measured or drawn; its description reads the
// same before and after, and a copy of it (a stock object) shares the one loaded face.
TEST(Fonts, AFaceIsLoadedOnFirstUse) {
    CFont font;
    LOGFONTW lf = Font(-15, u"Terminal");
    lf.lfWeight = FW_BOLD;
    lf.lfUnderline = 1;
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    ASSERT_NE(font.GetData(), nullptr);
    LOGFONTW before{};
    ASSERT_EQ(font.GetLogFont(&before), int(sizeof(LOGFONTW)));
    EXPECT_EQ(font.GetData()->font, nullptr) << "the description alone loaded the face";
    EXPECT_EQ(std::memcmp(&before, &lf, sizeof lf), 0);

    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&font);
    TEXTMETRIC tm{};
    ASSERT_TRUE(dc.GetTextMetrics(&tm));
    EXPECT_GT(tm.tmHeight, 0);
    EXPECT_GE(tm.tmWeight, FW_BOLD);
    QvFontData* loaded = QvFontOf(&font);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(font.GetData()->font.get(), loaded);
    EXPECT_TRUE(loaded->font.underline());
    EXPECT_EQ(std::memcmp(&loaded->lf, &lf, sizeof lf), 0);
    LOGFONTW after{};
    font.GetLogFont(&after);
    EXPECT_EQ(std::memcmp(&after, &lf, sizeof lf), 0);
    dc.SelectStockObject(SYSTEM_FONT);

    // Asked ahead (as the start-up does while it waits for the login), the face loads at once.
    CFont ahead;
    ASSERT_TRUE(ahead.CreateFontIndirect(&lf));
    ahead.PrepareFaces();
    ASSERT_NE(ahead.GetData()->font, nullptr);
    EXPECT_EQ(std::memcmp(&ahead.GetData()->font->lf, &lf, sizeof lf), 0);

    CFont stock, copy;
    ASSERT_TRUE(copy.CreateStockObject(ANSI_FIXED_FONT));
    ASSERT_TRUE(stock.CreateStockObject(ANSI_FIXED_FONT));
    EXPECT_EQ(QvFontOf(&copy), QvFontOf(&stock));
}

// Font objects of one description (each dialog, editor and pane makes its own) load and
// measure it once between them; another description, or the same face in another size or
// weight, is a font of its own.
TEST(Fonts, FontObjectsOfOneDescriptionShareTheLoadedFont) {
    LOGFONTW lf = Font(-14, u"Terminal");
    CFont first, second, bold, larger;
    ASSERT_TRUE(first.CreateFontIndirect(&lf));
    LOGFONTW tail = lf; // what follows the face name's end is no part of the description
    tail.lfFaceName[LF_FACESIZE - 2] = u'x';
    ASSERT_TRUE(second.CreateFontIndirect(&tail));
    LOGFONTW b = lf;
    b.lfWeight = FW_BOLD;
    ASSERT_TRUE(bold.CreateFontIndirect(&b));
    LOGFONTW l = lf;
    l.lfHeight = -20;
    ASSERT_TRUE(larger.CreateFontIndirect(&l));
    QvFontData* loaded = QvFontOf(&first);
    ASSERT_NE(loaded, nullptr);
    const int x = loaded->Advance(u'x');
    EXPECT_EQ(QvFontOf(&second), loaded);
    EXPECT_NE(QvFontOf(&bold), loaded);
    EXPECT_NE(QvFontOf(&larger), loaded);
    EXPECT_GT(QvFontOf(&larger)->Advance(u'x'), x);
    const uint64_t id = loaded->id;
    first.DeleteObject();
    second.DeleteObject();
    CFont later; // made after the others went (a dialog after the last one closed)
    ASSERT_TRUE(later.CreateFontIndirect(&lf));
    ASSERT_NE(QvFontOf(&later), nullptr);
    EXPECT_EQ(QvFontOf(&later)->id, id) << "the description was loaded again";
    EXPECT_EQ(QvFontOf(&later)->Advance(u'x'), x);
}

// The font configuration loaded on a thread of its own, as the program does from its start:
// fonts measured once it is loaded, or while it still loads, are the fonts of the table; the
// thread is one however often it is asked for, and waiting for it when none runs returns.
TEST(Fonts, ConfigurationLoadedAheadGivesTheSameFonts) {
    CFont::WaitConfigLoaded();
    struct Case {
        const char* what;
        bool waited;
        int height;
    };
    const Case cases[] = {{"measured once loaded", true, -16},
                          {"measured while loading", false, -32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFont::LoadConfigAhead();
        CFont::LoadConfigAhead();
        if (c.waited)
            CFont::WaitConfigLoaded();
        LOGFONTW lf = Font(c.height, u"Terminal");
        CFont font;
        ASSERT_TRUE(font.CreateFontIndirect(&lf));
        QvFontData* f = QvFontOf(&font);
        ASSERT_NE(f, nullptr);
        CFont::WaitConfigLoaded();
        CFont::WaitConfigLoaded();
        // Noto Sans Mono CJK JP: half-width exactly half of full-width.
        const int half = -c.height / 2;
        EXPECT_EQ(f->face, CString(u"Noto Sans Mono CJK JP"));
        EXPECT_EQ(f->cell, half);
        EXPECT_EQ(f->Advance(u'x'), half);
        EXPECT_EQ(f->Advance(u'\u3042'), 2 * half);
        EXPECT_EQ(f->Advance(u'\uFF76'), half);
        EXPECT_GT(f->tm.tmHeight, 0);
    }
}

TEST(Drawing, GlyphBitmapsHaveSixtyFiveLevels) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont font;
    LOGFONTW lf = Font(-16, u"Terminal");
    font.CreateFontIndirect(&lf);
    dc.SelectObject(&font);
    GLYPHMETRICS gm{};
    MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    DWORD size = dc.GetGlyphOutline(u'\u2588', GGO_GRAY8_BITMAP, &gm, 0, nullptr, &identity);
    ASSERT_NE(size, GDI_ERROR);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> buf(size);
    ASSERT_EQ(dc.GetGlyphOutline(u'\u2588', GGO_GRAY8_BITMAP, &gm, size, buf.data(), &identity),
              size);
    EXPECT_EQ(size, ((gm.gmBlackBoxX + 3) & ~3u) * gm.gmBlackBoxY);
    BYTE top = *std::max_element(buf.begin(), buf.end());
    EXPECT_EQ(top, 64);
    EXPECT_GT(gm.gmCellIncX, 0);
}

TEST(Painting, InvalidatedRegionIsRepaintedThroughWmPaint) {
    RegisterTestClass(u"QvTestPaint", 0);
    PaintWnd w;
    w.paint = [](CPaintDC& dc) {
        CRect all(0, 0, 200, 100);
        EXPECT_TRUE(dc.RectVisible(&dc.m_ps.rcPaint));
        dc.FillSolidRect(&all, kRed); // clipped to the update region
    };
    ASSERT_TRUE(w.CreateEx(0, u"QvTestPaint", u"", WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
    Pump(30);
    ASSERT_FALSE(w.paints.empty()) << "the first show paints";
    EXPECT_EQ(Probe(w, 150, 50), kRed);
    w.paint = [](CPaintDC& dc) {
        CRect all(0, 0, 200, 100);
        CRect outside(100, 60, 120, 80);
        EXPECT_FALSE(dc.RectVisible(&outside));
        dc.FillSolidRect(&all, kBlue);
    };
    w.paints.clear();
    CRect part(10, 10, 30, 20);
    w.InvalidateRect(&part, FALSE);
    CRect upd;
    EXPECT_TRUE(w.GetUpdateRect(&upd));
    EXPECT_EQ(upd, part);
    w.UpdateWindow();
    ASSERT_EQ(w.paints.size(), 1u);
    EXPECT_EQ(w.paints[0], part);
    EXPECT_EQ(Probe(w, 15, 15), kBlue);
    EXPECT_EQ(Probe(w, 150, 50), kRed) << "outside the update region nothing changed";
    EXPECT_FALSE(w.GetUpdateRect(&upd));
    w.DestroyWindow();
}

TEST(Painting, ClientDCDrawingShowsWithoutWmPaint) {
    RegisterTestClass(u"QvTestPaint", 0);
    PaintWnd w;
    w.CreateEx(0, u"QvTestPaint", u"", WS_VISIBLE, CRect(0, 0, 100, 60), nullptr, 0);
    Pump(30);
    w.paints.clear();
    {
        CClientDC dc(&w);
        CRect r(0, 0, 10, 10);
        dc.InvertRect(&r);
    }
    Pump(30);
    EXPECT_TRUE(w.paints.empty()) << "a client DC's drawing must not be repainted over";
    EXPECT_NE(Probe(w, 5, 5), Probe(w, 50, 50));
    w.DestroyWindow();
}

TEST(Painting, ScrollWindowMovesPixelsAndInvalidatesTheUncoveredStrip) {
    RegisterTestClass(u"QvTestPaint", 0);
    PaintWnd w;
    int paintsWithBand = 0;
    w.paint = [&](CPaintDC& dc) {
        CRect all(0, 0, 100, 100);
        dc.FillSolidRect(&all, kWhite);
        CRect band(0, 40, 100, 50);
        dc.FillSolidRect(&band, kRed);
        ++paintsWithBand;
    };
    w.CreateEx(0, u"QvTestPaint", u"", WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0);
    Pump(30);
    ASSERT_EQ(Probe(w, 50, 45), kRed);
    w.paint = nullptr; // what the exposed strip shows is left to the next paint
    w.paints.clear();
    CRect area(0, 10, 100, 100);
    w.ScrollWindow(0, -20, &area, &area);
    EXPECT_EQ(Probe(w, 50, 25), kRed) << "the band moved up 20 pixels";
    EXPECT_EQ(Probe(w, 50, 5), kWhite) << "outside the scrolled area nothing moved";
    CRect upd;
    ASSERT_TRUE(w.GetUpdateRect(&upd));
    EXPECT_EQ(upd, CRect(0, 80, 100, 100));
    w.UpdateWindow();
    ASSERT_EQ(w.paints.size(), 1u);
    EXPECT_EQ(w.paints[0], CRect(0, 80, 100, 100));
    w.DestroyWindow();
}

// A window that paints its whole client from a memory bitmap, as the grid does, draws only
// inside its update region; a region of several rectangles after a scroll (and after a DC
// without a clip) included.
TEST(Painting, AFullBlitAfterAScrollStaysInsideAnUpdateRegionOfSeveralRectangles) {
    RegisterTestClass(u"QvTestPaint", 0);
    PaintWnd w;
    COLORREF fill = kWhite;
    w.paint = [&](CPaintDC& dc) {
        CDC mem;
        mem.CreateCompatibleDC(&dc);
        CBitmap bmp;
        bmp.CreateCompatibleBitmap(&dc, 100, 100);
        CBitmap* old = mem.SelectObject(&bmp);
        mem.FillSolidRect(0, 0, 100, 100, fill);
        dc.BitBlt(0, 0, 100, 100, &mem, 0, 0, SRCCOPY);
        mem.SelectObject(old);
    };
    w.CreateEx(0, u"QvTestPaint", u"", WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0);
    Pump(30);
    ASSERT_EQ(Probe(w, 50, 50), kWhite);
    {
        CClientDC dc(&w); // draws without a clip
        dc.FillSolidRect(0, 0, 1, 1, kWhite);
    }
    CRect area(0, 10, 100, 100);
    w.ScrollWindow(0, -10, &area, &area);
    fill = kRed;
    CRect cell(20, 20, 30, 30);
    w.InvalidateRect(&cell, FALSE); // with the uncovered strip: two rectangles
    w.UpdateWindow();
    EXPECT_EQ(Probe(w, 25, 25), kRed);
    EXPECT_EQ(Probe(w, 50, 95), kRed) << "the uncovered strip";
    EXPECT_EQ(Probe(w, 50, 50), kWhite) << "outside the update region";
    EXPECT_EQ(Probe(w, 50, 5), kWhite) << "outside the update region";
    w.DestroyWindow();
}

TEST(Painting, BitBltCopiesAMemoryBitmapToTheWindow) {
    RegisterTestClass(u"QvTestPaint", 0);
    PaintWnd w;
    w.paint = [](CPaintDC& dc) {
        CDC mem;
        mem.CreateCompatibleDC(&dc);
        CBitmap bmp;
        bmp.CreateCompatibleBitmap(&dc, 50, 50);
        CBitmap* old = mem.SelectObject(&bmp);
        mem.FillSolidRect(0, 0, 50, 50, kBlue);
        mem.FillSolidRect(10, 10, 5, 5, kRed);
        dc.BitBlt(0, 0, 50, 50, &mem, 0, 0, SRCCOPY);
        mem.SelectObject(old);
    };
    w.CreateEx(0, u"QvTestPaint", u"", WS_VISIBLE, CRect(0, 0, 50, 50), nullptr, 0);
    Pump(30);
    EXPECT_EQ(Probe(w, 12, 12), kRed);
    EXPECT_EQ(Probe(w, 30, 30), kBlue);
    w.DestroyWindow();
}

// Waits for the first WM_PAINT of a window just shown.
bool WaitForPaint(const PaintWnd& w) {
    QElapsedTimer clock;
    clock.start();
    while (w.paints.empty() && clock.elapsed() < 10000)
        Pump();
    return !w.paints.empty();
}

// A window's surface, made or grown, is white wherever nothing drew, on the screen as to a DC
// that reads it; its pixels are written only once something draws on or reads it raw.
TEST(Painting, ANewOrGrownSurfaceIsWhiteWhereNothingDrewAndIsWrittenOnlyWhenDrawnOn) {
    RegisterTestClass(u"QvTestPaint", 0);
    PaintWnd w; // paints nothing and erases nothing
    ASSERT_TRUE(w.CreateEx(0, u"QvTestPaint", u"", WS_VISIBLE, CRect(0, 0, 80, 50), nullptr, 0));
    ASSERT_TRUE(WaitForPaint(w));
    QvSurface* s = qvwnd::ClientSurface(&w);
    EXPECT_EQ(s->blank, QRegion(0, 0, 80, 50)) << "a paint that drew nothing wrote the surface";
    const QImage shown = w.GetClientWidget()->grab().toImage();
    EXPECT_EQ(shown.pixel(40, 25) & 0xFFFFFFu, 0xFFFFFFu) << "shown white";
    {
        CClientDC dc(&w);
        EXPECT_EQ(dc.GetPixel(40, 25), kWhite);
        EXPECT_FALSE(s->blank.isEmpty()) << "reading a pixel wrote the surface";
        dc.FillSolidRect(0, 0, 20, 20, kRed);
    }
    EXPECT_TRUE(s->blank.isEmpty()) << "drawing writes the surface first";
    EXPECT_EQ(Probe(w, 5, 5), kRed);
    EXPECT_EQ(Probe(w, 40, 25), kWhite);

    w.MoveWindow(0, 0, 120, 70, FALSE);
    s = qvwnd::ClientSurface(&w);
    EXPECT_EQ(s->blank, QRegion(0, 0, 120, 70) - QRegion(0, 0, 80, 50)) << "only the new part";
    EXPECT_EQ(Probe(w, 5, 5), kRed) << "what the surface held stays";
    EXPECT_EQ(Probe(w, 100, 60), kWhite);
    EXPECT_EQ(Probe(w, 40, 25), kWhite);
    w.DestroyWindow();
}

// A paint that draws a small part of a large surface writes only the blank pixels of its update
// region, as a splitter paints the box between its scroll bars; the rest stays blank and white.
TEST(Painting, APaintWritesOnlyTheBlankPixelsOfItsUpdateRegion) {
    RegisterTestClass(u"QvTestPaint", 0);
    PaintWnd w;
    ASSERT_TRUE(w.CreateEx(0, u"QvTestPaint", u"", WS_VISIBLE, CRect(0, 0, 200, 120), nullptr, 0));
    ASSERT_TRUE(WaitForPaint(w));
    // One paint over the whole window, clipped to the box that was invalidated.
    w.paint = [&w](CPaintDC& dc) {
        dc.FillSolidRect(0, 0, 200, 120, kRed);
        w.paint = nullptr;
    };
    const size_t before = w.paints.size();
    CRect box(180, 100, 200, 120);
    w.InvalidateRect(&box, FALSE);
    w.UpdateWindow();
    ASSERT_GT(w.paints.size(), before);
    QvSurface* s = qvwnd::ClientSurface(&w);
    EXPECT_EQ(s->blank, QRegion(0, 0, 200, 120) - QRegion(180, 100, 20, 20));
    const QImage shown = w.GetClientWidget()->grab().toImage();
    EXPECT_EQ(shown.pixel(190, 110) & 0xFFFFFFu, QvColor(kRed).rgb() & 0xFFFFFFu) << "the box";
    EXPECT_EQ(shown.pixel(100, 60) & 0xFFFFFFu, 0xFFFFFFu) << "the rest shown white";
    EXPECT_EQ(Probe(w, 190, 110), kRed);
    EXPECT_EQ(Probe(w, 100, 60), kWhite) << "the rest reads white";
    EXPECT_EQ(Probe(w, 179, 99), kWhite);
    w.DestroyWindow();
}

// A paint through a buffer of the whole window, as the grid paints, hands its pixels to the
// window without copying them; drawing on either afterwards does not reach the other.
TEST(Painting, AWholeWindowBlitFromABufferSharesItsPixelsAndTheTwoStayApart) {
    RegisterTestClass(u"QvTestPaint", 0);
    PaintWnd w;
    COLORREF fill = kBlue;
    bool shared = false;
    COLORREF bufferAfter = CLR_INVALID;
    w.paint = [&](CPaintDC& dc) {
        MemDC buffer(60, 40);
        buffer.dc.FillSolidRect(0, 0, 60, 40, fill);
        dc.BitBlt(0, 0, 60, 40, &buffer.dc, 0, 0, SRCCOPY);
        shared = qvwnd::ClientSurface(&w)->image.constBits() ==
                 QvBitmapSurface(&buffer.bmp)->image.constBits();
        buffer.dc.FillSolidRect(0, 0, 10, 10, kRed); // the buffer, after the blit
        dc.FillSolidRect(30, 20, 5, 5, kRed);        // the window, while the buffer lives
        bufferAfter = buffer.dc.GetPixel(31, 21);
    };
    ASSERT_TRUE(w.CreateEx(0, u"QvTestPaint", u"", WS_VISIBLE, CRect(0, 0, 60, 40), nullptr, 0));
    ASSERT_TRUE(WaitForPaint(w));
    EXPECT_TRUE(shared) << "the whole-window blit copied the buffer";
    EXPECT_EQ(Probe(w, 5, 5), kBlue) << "drawing on the buffer after the blit reached the window";
    EXPECT_EQ(Probe(w, 31, 21), kRed);
    EXPECT_EQ(bufferAfter, kBlue) << "drawing on the window reached the buffer";
    EXPECT_EQ(Probe(w, 50, 30), kBlue);

    fill = kWhite; // a part of the window only: copied inside its update region
    w.paints.clear();
    CRect part(40, 0, 60, 10);
    w.InvalidateRect(&part, FALSE);
    w.UpdateWindow();
    ASSERT_EQ(w.paints.size(), 1u);
    EXPECT_FALSE(shared);
    EXPECT_EQ(Probe(w, 50, 5), kWhite);
    EXPECT_EQ(Probe(w, 50, 30), kBlue) << "outside the update region";
    w.DestroyWindow();
}

TEST(Fonts, CjkCellsHoldDescendersAndTheUnderscore) {
    // Qt's line metrics of the CJK fonts are far taller than their glyphs; the cell is the
    // em box widened to the ink of everyday characters, and nothing of them is clipped.
    for (int height : {-12, -16, -18}) {
        SCOPED_TRACE(height);
        MemDC m(60, 40);
        CFont font;
        LOGFONTW lf = Font(height, u"Terminal");
        font.CreateFontIndirect(&lf);
        m.dc.SelectObject(&font);
        TEXTMETRIC tm;
        m.dc.GetTextMetrics(&tm);
        EXPECT_LE(tm.tmHeight, -height + 5) << "not the far taller line height";
        for (const char16_t* text : {u"_", u"g", u"|"}) {
            m.dc.FillSolidRect(0, 0, 60, 40, kWhite);
            m.dc.SetTextColor(RGB(0, 0, 0));
            m.dc.SetBkMode(TRANSPARENT);
            CRect cell(0, 0, 20, tm.tmHeight);
            m.dc.ExtTextOut(0, 0, ETO_CLIPPED, &cell, text, 1, nullptr);
            int inkInLastRows = 0, inkBelow = 0;
            m.dc.SetBkMode(TRANSPARENT);
            m.dc.ExtTextOut(30, 0, 0, nullptr, text, 1, nullptr); // the same glyph unclipped
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 20; ++x)
                    if (m.dc.GetPixel(x, y) != kWhite && y >= tm.tmAscent)
                        ++inkInLastRows;
            for (int y = tm.tmHeight; y < 40; ++y)
                for (int x = 30; x < 50; ++x)
                    if (m.dc.GetPixel(x, y) != kWhite)
                        ++inkBelow;
            EXPECT_EQ(inkBelow, 0) << CString(text).ToUtf8() << " reaches below the cell";
            if (text[0] != u'|') {
                EXPECT_GT(inkInLastRows, 0) << CString(text).ToUtf8() << " lost below the baseline";
            }
        }
        m.dc.SelectStockObject(SYSTEM_FONT);
    }
}

namespace {

// A line of a grid font and the cells of each of its characters: letters the Japanese face
// draws proportionally (Latin-1, Greek, Cyrillic), a dash it draws wide, kana, an emoji
// (a surrogate pair) no installed face holds, a control character.
struct GridChar {
    const char16_t* text;
    int cells;
};
// clang-format off
const GridChar kGridLine[] = {
    {u"a", 1}, {u"b", 1}, {u"c", 1}, {u"\u00E9", 1}, {u"\u00C5", 1}, {u"\u03B1", 1},
    {u"\u0416", 1}, {u"\u2014", 2}, {u"\u3042", 2}, {u"\U0001F600", 2}, {u"\x01", 1},
    {u"x", 1},
};
// clang-format on

// The first and last pixel column holding ink (any colour but white) in [left, right), or
// {-1, -1} without ink.
std::pair<int, int> InkColumns(CDC& dc, int left, int right, int height) {
    std::pair<int, int> ink{-1, -1};
    for (int x = left; x < right; ++x)
        for (int y = 0; y < height; ++y)
            if (dc.GetPixel(x, y) != kWhite) {
                if (ink.first < 0)
                    ink.first = x;
                ink.second = x;
                break;
            }
    return ink;
}

} // namespace

TEST(Fonts, GridFontKeepsLettersOutsideItsFaceOnTheColumnGrid) {
    for (int height : {-13, -16, -18}) {
        SCOPED_TRACE(height);
        MemDC m(400, 40);
        CFont font;
        LOGFONTW lf = Font(height, u"Terminal");
        ASSERT_TRUE(font.CreateFontIndirect(&lf));
        CFont* old = m.dc.SelectObject(&font);
        TEXTMETRIC tm;
        m.dc.GetTextMetrics(&tm);
        ASSERT_FALSE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH) << "a fixed-pitch font";
        const int cell = m.dc.GetTextExtent(u"x", 1).cx;
        ASSERT_GT(cell, 0);
        std::u16string line;
        int cells = 0;
        for (const GridChar& c : kGridLine) {
            SCOPED_TRACE(CString(c.text).ToUtf8());
            int units = int(std::char_traits<char16_t>::length(c.text));
            EXPECT_EQ(m.dc.GetTextExtent(c.text, units).cx, c.cells * cell);
            if (units == 1) {
                INT w = 0;
                m.dc.GetCharWidth(c.text[0], c.text[0], &w);
                EXPECT_EQ(w, c.cells * cell);
            }
            line += c.text;
            cells += c.cells;
        }
        EXPECT_EQ(m.dc.GetTextExtent(line.c_str(), int(line.size())).cx, cells * cell);

        // Each character alone among blanks of the same cells: its ink lies in its cells.
        m.dc.SetTextColor(RGB(0, 0, 0));
        m.dc.SetBkMode(TRANSPARENT);
        int column = 0;
        for (const GridChar& c : kGridLine) {
            SCOPED_TRACE(CString(c.text).ToUtf8());
            std::u16string probe;
            for (const GridChar& other : kGridLine)
                probe += &other == &c ? c.text : other.cells == 2 ? u"\u3000" : u" ";
            m.dc.FillSolidRect(0, 0, 400, 40, kWhite);
            m.dc.ExtTextOut(0, 0, 0, nullptr, probe.c_str(), UINT(probe.size()), nullptr);
            auto [first, last] = InkColumns(m.dc, 0, 400, 40);
            ASSERT_GE(first, 0) << "drawn";
            EXPECT_GE(first, column * cell) << "starts in its cells";
            EXPECT_LT(last, (column + c.cells) * cell) << "ends in its cells";
            if (c.cells == 1 && c.text[0] > 0x7F) {
                EXPECT_GE(last - first + 1, cell / 2) << "a letter, not a sliver";
            }
            column += c.cells;
        }

        // The whole line, with the font's own advances and with an advance array as the
        // grid and the edit control pass: the last character stays in the last cell.
        std::vector<INT> dx;
        for (size_t i = 0; i < line.size(); ++i)
            dx.push_back(i + 1 < line.size() && line[i] >= 0xD800 && line[i] <= 0xDBFF
                             ? m.dc.GetTextExtent(&line[i], 2).cx
                         : i > 0 && line[i] >= 0xDC00 && line[i] <= 0xDFFF
                             ? 0
                             : m.dc.GetTextExtent(&line[i], 1).cx);
        const INT* const arrays[] = {nullptr, dx.data()};
        for (const INT* advances : arrays) {
            SCOPED_TRACE(advances ? "advance array" : "own advances");
            m.dc.FillSolidRect(0, 0, 400, 40, kWhite);
            m.dc.ExtTextOut(0, 0, 0, nullptr, line.c_str(), UINT(line.size()), advances);
            auto [first, last] = InkColumns(m.dc, (cells - 1) * cell, 400, 40);
            EXPECT_GE(first, (cells - 1) * cell);
            EXPECT_LT(last, cells * cell) << "nothing drifts past the line's cells";
        }
        m.dc.SelectObject(old);
    }
}

// A face of the substitution table names only the installed Japanese family that stands for it
// (a font of more families has Qt sort every installed font for fallbacks as it loads), and
// characters that family lacks still reach other faces; a face the table does not know is
// asked for first, with the Japanese family and DejaVu behind it.
TEST(Fonts, AKnownFaceIsOneInstalledFamilyThatStillFallsBack) {
    struct Case {
        const char16_t* face;
        BYTE pitch;
        QStringList families;
    };
    const Case cases[] = {
        {u"Terminal", FIXED_PITCH, {QStringLiteral("Noto Sans Mono CJK JP")}},
        {u"ＭＳ ゴシック", FIXED_PITCH, {QStringLiteral("Noto Sans Mono CJK JP")}},
        {u"ＭＳ Ｐゴシック", VARIABLE_PITCH, {QStringLiteral("Noto Sans CJK JP")}},
        {u"Unknown Face",
         FIXED_PITCH,
         {QStringLiteral("Unknown Face"), QStringLiteral("Noto Sans Mono CJK JP"),
          QStringLiteral("DejaVu Sans Mono")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.face).ToUtf8());
        CFont font;
        LOGFONTW lf = Font(-16, c.face, c.pitch);
        ASSERT_TRUE(font.CreateFontIndirect(&lf));
        QvFontData* f = QvFontOf(&font);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->font.families(), c.families);
        QFontMetrics metrics(f->font);
        EXPECT_TRUE(metrics.inFontUcs4(0x3042)) << "hiragana";
        EXPECT_TRUE(metrics.inFontUcs4(0x0531)) << "Armenian, which only DejaVu has here";
    }
}

TEST(Fonts, ProportionalFontKeepsItsOwnAdvances) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont font;
    LOGFONTW lf = Font(-16, u"ＭＳ Ｐゴシック", VARIABLE_PITCH);
    font.CreateFontIndirect(&lf);
    dc.SelectObject(&font);
    EXPECT_NE(dc.GetTextExtent(u"i", 1).cx, dc.GetTextExtent(u"W", 1).cx);
    dc.SelectStockObject(SYSTEM_FONT);
}

// The grid and the edit control lay a text out in its stored order, each character at the x its
// advances give (the caret, a click, a selection): a direction control in a value takes no room
// and must not turn the characters after it round, or a cell holding U+202E "0001" reads "1000"
// and a digit typed at its end shows at its start.
TEST(Drawing, DirectionControlsLeaveTheCharactersInTheirStoredOrder) {
    struct Case {
        const char16_t* withControls;
        const char16_t* shown;
    };
    const Case cases[] = {
        {u"\u202E0001", u"0001"},             // right-to-left override
        {u"ab\u202Ecd\u202Cef", u"abcdef"},   // override and its end
        {u"x\u2067\u202Eyz\u2069w", u"xyzw"}, // inside an isolate
        {u"\u202B12-34\u202C", u"12-34"},     // right-to-left embedding
        {u"\u200F-1", u"-1"},                 // right-to-left mark
        {u"\u061C-5", u"-5"},                 // Arabic letter mark
    };
    for (int height : {-13, -16}) {
        SCOPED_TRACE(height);
        MemDC with(200, 30), without(200, 30);
        CFont font;
        LOGFONTW lf = Font(height, u"Terminal");
        ASSERT_TRUE(font.CreateFontIndirect(&lf));
        CFont* oldWith = with.dc.SelectObject(&font);
        CFont* oldWithout = without.dc.SelectObject(&font);
        for (const Case& c : cases) {
            SCOPED_TRACE(CString(c.withControls).ToUtf8());
            const std::u16string text(c.withControls), plain(c.shown);
            ASSERT_EQ(with.dc.GetTextExtent(text.c_str(), int(text.size())).cx,
                      without.dc.GetTextExtent(plain.c_str(), int(plain.size())).cx)
                << "the controls take no room";
            std::vector<INT> dx;
            for (char16_t u : text)
                dx.push_back(with.dc.GetTextExtent(&u, 1).cx);
            const bool arrays[] = {false, true};
            for (bool useArray : arrays) {
                SCOPED_TRACE(useArray ? "advance array" : "own advances");
                with.dc.FillSolidRect(0, 0, 200, 30, kWhite);
                without.dc.FillSolidRect(0, 0, 200, 30, kWhite);
                with.dc.ExtTextOut(2, 2, 0, nullptr, text.c_str(), UINT(text.size()),
                                   useArray ? dx.data() : nullptr);
                without.dc.ExtTextOut(2, 2, 0, nullptr, plain.c_str(), UINT(plain.size()), nullptr);
                int differing = 0;
                for (int y = 0; y < 30; ++y)
                    for (int x = 0; x < 200; ++x)
                        if (with.dc.GetPixel(x, y) != without.dc.GetPixel(x, y))
                            ++differing;
                EXPECT_EQ(differing, 0) << "drawn as the text without its controls";
            }
        }
        with.dc.SelectObject(oldWith);
        without.dc.SelectObject(oldWithout);
    }
}

TEST(Painting, UpdateWindowPaintsAtOnceEvenBeforeQtShowsTheWindow) {
    RegisterTestClass(u"QvTestPaint", 0);
    PaintWnd w;
    w.paint = [](CPaintDC& dc) { dc.FillSolidRect(&dc.m_ps.rcPaint, kRed); };
    ASSERT_TRUE(w.CreateEx(0, u"QvTestPaint", u"", WS_VISIBLE, CRect(0, 0, 60, 40), nullptr, 0));
    w.paints.clear(); // no event processed yet: Qt has not exposed the window
    CRect part(0, 0, 10, 10);
    w.InvalidateRect(&part, FALSE);
    w.UpdateWindow();
    ASSERT_EQ(w.paints.size(), 1u);
    EXPECT_EQ(w.paints[0], part);
    CRect upd;
    EXPECT_FALSE(w.GetUpdateRect(&upd));
    EXPECT_EQ(Probe(w, 5, 5), kRed);
    w.DestroyWindow();
}

// A hidden frame made ahead gets its window-system window and a backing store of its size, and
// stays hidden, with the arrow as before; a frame that will show maximised gets no backing
// store of the size it will not have.
TEST(Painting, APreparedFrameHasItsBackingStoreAndStaysHidden) {
    RegisterTestClass(u"QvTestPaint", 0);
    PaintWnd frame, maximised;
    ASSERT_TRUE(frame.CreateEx(0, u"QvTestPaint", u"", WS_OVERLAPPED, CRect(0, 0, 120, 80),
                               nullptr, 0));
    ASSERT_TRUE(maximised.CreateEx(0, u"QvTestPaint", u"", WS_OVERLAPPED | WS_MAXIMIZE,
                                   CRect(0, 0, 120, 80), nullptr, 0));
    frame.PrepareFirstShow();
    maximised.PrepareFirstShow();
    QWidget* w = frame.GetWidget();
    EXPECT_TRUE(w->testAttribute(Qt::WA_WState_Created)) << "no window-system window made";
    ASSERT_NE(w->backingStore(), nullptr);
    EXPECT_EQ(w->backingStore()->size(), w->size());
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(frame.IsWindowVisible());
    EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor) << "the wait cursor stayed on the frame";
    QWidget* m = maximised.GetWidget();
    EXPECT_TRUE(!m->backingStore() || m->backingStore()->size() != m->size());
    frame.ShowWindow(SW_SHOW);
    Pump(20);
    EXPECT_TRUE(w->isVisible());
    frame.DestroyWindow();
    maximised.DestroyWindow();
}

// A frame shown and updated at once paints the windows inside it too, as on Windows, while
// the window manager maps it: Qt's first paint then has only the pixels to show.
TEST(Painting, UpdateWindowPaintsTheWindowsOnShowInsideItBeforeQtShowsThem) {
    RegisterTestClass(u"QvTestPaint", 0);
    PaintWnd frame, pane, cell, hidden, frozen, frozenCell, popup;
    ASSERT_TRUE(frame.CreateEx(0, u"QvTestPaint", u"", 0, CRect(0, 0, 120, 80), nullptr, 0));
    ASSERT_TRUE(pane.CreateEx(0, u"QvTestPaint", u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 60),
                              &frame, 1));
    ASSERT_TRUE(cell.CreateEx(0, u"QvTestPaint", u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20),
                              &pane, 2));
    ASSERT_TRUE(
        hidden.CreateEx(0, u"QvTestPaint", u"", WS_CHILD, CRect(90, 0, 110, 20), &frame, 3));
    ASSERT_TRUE(frozen.CreateEx(0, u"QvTestPaint", u"", WS_CHILD | WS_VISIBLE,
                                CRect(90, 30, 120, 80), &frame, 4));
    ASSERT_TRUE(frozenCell.CreateEx(0, u"QvTestPaint", u"", WS_CHILD | WS_VISIBLE,
                                    CRect(0, 0, 10, 10), &frozen, 5));
    // An owned popup is a window of its own: its owner's update does not paint it.
    ASSERT_TRUE(popup.CreateEx(0, u"QvTestPaint", u"", WS_POPUP | WS_VISIBLE,
                               CRect(200, 200, 240, 230), &frame, 0));
    frozen.SetRedraw(FALSE);
    frame.ShowWindow(SW_SHOW); // no event processed yet: Qt has not exposed the frame
    for (PaintWnd* w : {&frame, &pane, &cell, &hidden, &frozen, &frozenCell, &popup}) {
        w->paints.clear();
        w->paint = [](CPaintDC& dc) { dc.FillSolidRect(&dc.m_ps.rcPaint, kRed); };
        w->Invalidate(FALSE); // as a document's first update does
    }
    frame.UpdateWindow();
    EXPECT_EQ(frame.paints.size(), 1u);
    ASSERT_EQ(pane.paints.size(), 1u) << "a window inside the frame waited for Qt's paint";
    EXPECT_EQ(pane.paints[0], CRect(0, 0, 80, 60));
    ASSERT_EQ(cell.paints.size(), 1u) << "a window two levels down waited for Qt's paint";
    EXPECT_EQ(Probe(cell, 5, 5), kRed);
    EXPECT_TRUE(hidden.paints.empty()) << "a hidden window was painted";
    EXPECT_TRUE(frozen.paints.empty()) << "a window with its redraw off was painted";
    EXPECT_TRUE(frozenCell.paints.empty()) << "a window inside one with its redraw off was painted";
    EXPECT_TRUE(popup.paints.empty()) << "the owner's update painted an owned popup";
    CRect upd;
    EXPECT_FALSE(pane.GetUpdateRect(&upd));
    EXPECT_TRUE(frozenCell.GetUpdateRect(&upd)) << "the frozen window's child lost its region";
    QWindow* top = frame.GetData()->outer->windowHandle();
    ASSERT_NE(top, nullptr);
    QElapsedTimer clock;
    clock.start();
    while (!top->isExposed() && clock.elapsed() < 10000)
        Pump();
    ASSERT_TRUE(top->isExposed());
    Pump(30);
    EXPECT_EQ(pane.paints.size(), 1u) << "Qt's paint drew again what was already drawn";
    popup.DestroyWindow();
    frozen.SetRedraw(TRUE);

    // A redraw asked for the window alone leaves the windows inside it to their own paints.
    pane.paints.clear();
    cell.paints.clear();
    pane.Invalidate(FALSE);
    cell.Invalidate(FALSE);
    pane.RedrawWindow(nullptr, nullptr, RDW_UPDATENOW);
    EXPECT_EQ(pane.paints.size(), 1u);
    EXPECT_TRUE(cell.paints.empty());
    pane.RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_EQ(cell.paints.size(), 1u);
    for (PaintWnd* w : {&frozenCell, &frozen, &hidden, &cell, &pane, &frame})
        w->DestroyWindow();
}

// A grid laid out several times while its frame was still hidden painted every time (and the
// frame's start-up with it); a window that is not on show is painted once it shows.
TEST(Painting, UpdateWindowOfAWindowInAHiddenParentWaitsUntilItShows) {
    RegisterTestClass(u"QvTestPaint", 0);
    PaintWnd parent, child;
    ASSERT_TRUE(parent.CreateEx(0, u"QvTestPaint", u"", 0, CRect(0, 0, 80, 60), nullptr, 0));
    ASSERT_TRUE(child.CreateEx(0, u"QvTestPaint", u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 60, 40),
                               &parent, 1));
    child.paint = [](CPaintDC& dc) { dc.FillSolidRect(&dc.m_ps.rcPaint, kRed); };
    for (int layout = 0; layout < 3; ++layout) {
        child.Invalidate(FALSE);
        child.UpdateWindow();
    }
    EXPECT_TRUE(child.paints.empty()) << "a window in a hidden parent was painted";
    CRect upd;
    EXPECT_TRUE(child.GetUpdateRect(&upd)) << "the region waits for the show";
    parent.ShowWindow(SW_SHOW);
    QElapsedTimer clock;
    clock.start();
    while (child.paints.empty() && clock.elapsed() < 10000)
        Pump();
    ASSERT_EQ(child.paints.size(), 1u);
    EXPECT_EQ(child.paints[0], CRect(0, 0, 60, 40));
    EXPECT_EQ(Probe(child, 5, 5), kRed);
    child.DestroyWindow();
    parent.DestroyWindow();
}

TEST(Painting, InvalidatingDuringWmPaintIsNotLost) {
    RegisterTestClass(u"QvTestPaint", 0);
    PaintWnd w;
    ASSERT_TRUE(w.CreateEx(0, u"QvTestPaint", u"", WS_VISIBLE, CRect(0, 0, 60, 40), nullptr, 0));
    Pump(30);
    bool again = true;
    w.paint = [&](CPaintDC& dc) {
        dc.FillSolidRect(&dc.m_ps.rcPaint, kBlue);
        if (again) {
            again = false;
            CRect later(40, 20, 50, 30);
            w.InvalidateRect(&later, FALSE);
            w.UpdateWindow(); // inside WM_PAINT: waits for the next paint
        }
    };
    w.paints.clear();
    CRect first(0, 0, 10, 10);
    w.InvalidateRect(&first, FALSE);
    w.UpdateWindow();
    Pump(30);
    ASSERT_EQ(w.paints.size(), 2u);
    EXPECT_EQ(w.paints[1], CRect(40, 20, 50, 30));
    EXPECT_EQ(Probe(w, 45, 25), kBlue);
    w.DestroyWindow();
}
