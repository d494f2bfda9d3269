// Edit window painting: pixel probes of selection cells, search hits, marks, line numbers and
// ruled lines, and the attributes the painting builds.
#include "EditWindowFixture.h"
#include "textutil/CStrToken.h"

#include <cstdio>
#include <unistd.h>

#include "platform/base/textconv.h"
#include "tests/support/temp_dir.h"

namespace {

// A tokenizer with the keywords "select" and "from".
struct KeywordTokenForPaint {
    CStrToken token;
    // The list reaches the tokenizer through a real file, since LoadKeywordFile takes a path. If
    // the file can't be opened, the token stays without keywords and the constructor still ends
    // normally.
    KeywordTokenForPaint() {
        TestTempDir dir("qv-ecw-paint");
        std::string path = dir.File("keywords.txt");
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f)
            return;
        std::fputs("select\nfrom\n", f);
        // Closing writes out the buffered text, so it has to come before the load opens the same
        // path.
        std::fclose(f);
        WCHAR err[CStrToken::MESSAGE_CAPACITY] = {};
        token.LoadKeywordFile(Utf8ToUtf16(path).c_str(), err);
    }
};

// Pixels of one colour inside a rectangle of the pane's last paint.
int CountColour(CWnd& wnd, const CRect& r, COLORREF colour) {
    // This reads the picture as it stands and paints nothing, so callers run Probe or another
    // paint first. Without an image the loop never starts and the count is 0.
    const QImage* img = qvwnd::SurfaceImage(&wnd);
    int n = 0;
    for (int y = r.top; img && y < r.bottom; y++) {
        for (int x = r.left; x < r.right; x++) {
            // The rectangle may reach past the picture; the part outside adds nothing to the
            // count.
            if (!img->rect().contains(x, y))
                continue;
            QRgb px = img->pixel(x, y);
            // QRgb and COLORREF keep red and blue in opposite byte order, so the pixel is rebuilt
            // with RGB before the comparison.
            n += RGB(qRed(px), qGreen(px), qBlue(px)) == colour ? 1 : 0;
        }
    }
    return n;
}

} // namespace

TEST_F(EditWindowTest, FullySelectedLinesShowTheirLineBreakAsASelectedCell) {
    Make(u"ab\ncd\nef");
    Select({0, 0}, {1, 2});
    CEditDispData& d = data.GetDispData();
    COLORREF sel = d.GetColor(EDIT_COLOR_SELECT), bg = d.GetColor(EDIT_COLOR_BG);
    int x = edit.GetLeftMargin() + 2 * 8 + 3;
    // The bottom pixel row of each text row holds no glyph pixels.
    auto bottom = [&](int line) {
        return edit.GetTopMargin() + (line + 1) * edit.GetRowHeight() - 1;
    };
    EXPECT_EQ(Probe(x, bottom(0)), sel) << "line 0's break";
    EXPECT_EQ(Probe(x, bottom(1)), sel) << "line 1's break";
    EXPECT_EQ(Probe(x, bottom(2)), bg) << "the selection's last line shows none";
    EXPECT_EQ(Probe(edit.GetLeftMargin() + 3, bottom(2)), sel) << "'e' is selected";
    EXPECT_EQ(Probe(edit.GetLeftMargin() + 8 + 3, bottom(2)), bg) << "'f' is not selected";
    edit.ClearSelection(TRUE);
    EXPECT_EQ(Probe(x, bottom(0)), bg) << "no cached selection survives";
    EXPECT_EQ(Probe(edit.GetLeftMargin() + 3, bottom(0)), bg);
}

TEST_F(EditWindowTest, SearchHitOverTheLineBreakFillsTheCellAfterTheLine) {
    Make(u"ab\ncd");
    // The pattern takes the 'b' together with the break after it, so the hit covers column 1 and
    // the cell past the end of the line.
    ASSERT_EQ(edit.FindNext(u"b\\n", 1, TRUE, TRUE, TRUE), 0);
    // With the selection gone, the probes below can't meet the selection colour in place of the
    // hit colour.
    edit.ClearSelection(TRUE);
    COLORREF hit = data.GetDispData().GetColor(EDIT_COLOR_SEARCH);
    EXPECT_EQ(Probe(edit.GetLeftMargin() + 2 * 8 + 3, PointOf(0, 0).y), hit);
    EXPECT_EQ(Probe(edit.GetLeftMargin() + 8 + 3, PointOf(0, 0).y), hit) << "the 'b' itself";
    EXPECT_NE(Probe(edit.GetLeftMargin() + 3, PointOf(0, 0).y), hit) << "'a' is no hit";
}

TEST_F(EditWindowTest, AnEmptyMatchDoesNotEndALinesHits) {
    Make(u"ab12");
    // The pattern also matches nothing at all at 'a' and at 'b'. The highlight has to step on past
    // those empty matches to reach "12" at columns 2 and 3.
    ASSERT_EQ(edit.FindNext(u"\\d*", 1, TRUE, TRUE, TRUE), 0);
    edit.ClearSelection(TRUE);
    COLORREF hit = data.GetDispData().GetColor(EDIT_COLOR_SEARCH);
    // The result is dropped: the call is here to get the pane painted before CountColour reads its
    // pixels.
    Probe(0, 0);
    const int left = edit.GetLeftMargin(), top = edit.GetTopMargin(), rowH = edit.GetRowHeight();
    // A cell is 8 pixels wide, so cells(2, 2) spans left + 16 up to, but not including, left + 32.
    auto cells = [&](int column, int count) {
        return CRect(left + column * 8, top, left + (column + count) * 8, top + rowH);
    };
    EXPECT_GT(CountColour(edit, cells(2, 2), hit), 0) << "the digits";
    EXPECT_EQ(CountColour(edit, cells(0, 2), hit), 0) << "'ab' is no hit";
}

TEST_F(EditWindowTest, LineEndMarksOnlyAfterTheLastRowOfALine) {
    Make(std::u16string(25, u'a') + u"\nb", ECS_SHOWLINEFEED);
    edit.SetLineMode(EC_LINEMODE_COLUMN, 20, TRUE);
    COLORREF mark = data.GetDispData().GetColor(EDIT_COLOR_MARK);
    int rowH = edit.GetRowHeight(), top = edit.GetTopMargin(), left = edit.GetLeftMargin();
    Probe(0, 0);
    auto cell = [&](int column, int row) {
        return CRect(left + column * 8, top + row * rowH, left + column * 8 + 16,
                     top + (row + 1) * rowH);
    };
    EXPECT_EQ(CountColour(edit, cell(20, 0), mark), 0) << "a wrapped row has no line-end mark";
    EXPECT_GT(CountColour(edit, cell(5, 1), mark), 0) << "the down arrow after the line";
    EXPECT_GT(CountColour(edit, cell(1, 2), mark), 0) << "the left arrow after the last line";
    // The call replaces the whole style word, so ECS_SHOWLINEFEED is passed again beside the new
    // bit.
    edit.SetEditStyle(ECS_SHOWLINEFEED | ECS_SHOWWRAP, 0);
    Probe(0, 0);
    EXPECT_GT(CountColour(edit, cell(20, 0), mark), 0) << "the wrap mark";
}

TEST_F(EditWindowTest, CaretRowNumberIsDrawnOnTheSelectionColour) {
    Make(u"one\ntwo\nthree", ECS_LINENUMBERS);
    data.MoveCursorTo(1, 1);
    CEditDispData& d = data.GetDispData();
    int x = 2; // right of the left gap
    EXPECT_EQ(Probe(x, PointOf(0, 1).y), d.GetColor(EDIT_COLOR_SELECT));
    EXPECT_EQ(Probe(x, PointOf(0, 0).y), d.GetColor(EDIT_COLOR_BG));
    // With two digits of 8 pixels this is 3 * 8 + 1 = 25, while the left margin ends at 4 * 8 + 1
    // = 33. The rectangle is therefore the last digit cell before the text.
    int numberCell = (edit.GetLineNumberDigits() + 1) * edit.GetDigitWidth() + 1;
    CRect number(numberCell, edit.GetTopMargin(), numberCell + edit.GetDigitWidth(),
                 edit.GetTopMargin() + edit.GetRowHeight());
    EXPECT_GT(CountColour(edit, number, d.GetColor(EDIT_COLOR_RULER)), 0) << "'1' in colour 8";
}

TEST_F(EditWindowTest, RuledLinesUnderEveryRow) {
    Make(u"a\nb", ECS_RULEDLINES);
    COLORREF rule = data.GetDispData().GetColor(EDIT_COLOR_RULE);
    // The rule lies on the last pixel row of a text row. Probing 40 pixels to the right keeps
    // clear of the one-letter lines.
    int y = edit.GetTopMargin() + edit.GetRowHeight() - 1;
    EXPECT_EQ(Probe(edit.GetLeftMargin() + 40, y), rule);
    // Two rows further down is row 2, which the two-line text doesn't reach.
    EXPECT_EQ(Probe(edit.GetLeftMargin() + 40, y + 2 * edit.GetRowHeight()), rule)
        << "also below the text";
    EXPECT_EQ(Probe(edit.GetLeftMargin() + 40, y - 3), data.GetDispData().GetColor(EDIT_COLOR_BG));
}

TEST_F(EditWindowTest, LinksAreMarkedBeyondTheirPrefixOnly) {
    Make(u"http:// and http://a.b/(x) end, me@host.jp", ECS_LINKS);
    Probe(0, 0);
    CLineAttrCache::Entry* e = data.GetDispData().GetAttrCache().Find(0);
    ASSERT_NE(e, nullptr);
    std::u16string marks;
    for (int i = 0; i < data.GetLineLength(0); i++)
        marks += (e->attrs[i].flags & LINE_ATTR_LINK) ? u'L' : u'.';
    EXPECT_EQ(marks, u"............LLLLLLLLLLLLL.......LLLLLLLLLL");
    EXPECT_EQ(e->attrs[12].colour, data.GetDispData().GetColor(EDIT_COLOR_KEYWORD));
}

TEST_F(EditWindowTest, BracketHighlightMarksThePairAroundTheCaret) {
    CStrToken token;
    token.SetBracketChars(u")]");
    data.SetStrToken(&token);
    Make(u"f(a[b]c) x", ECS_BRACKETHIGHLIGHT);
    // Moving the focus to the parent first makes the pane gain it anew on the next line.
    parent.SetFocus();
    edit.SetFocus();
    // The units are f0 (1 a2 [3 b4 ]5 c6 )7. A caret at 3 stands before the '[', so the nearest
    // pair around it is the outer one, 1 and 7; at 4 it is the inner one, 3 and 5.
    data.MoveCursorTo(0, 3);
    edit.UpdateCaret(FALSE, TRUE, FALSE);
    CEditDispData& d = data.GetDispData();
    EXPECT_EQ(d.m_brackets[0], (EditPos{1, 0}));
    EXPECT_EQ(d.m_brackets[1], (EditPos{7, 0}));
    data.MoveCursorTo(0, 4);
    edit.UpdateCaret(FALSE, TRUE, FALSE);
    EXPECT_EQ(d.m_brackets[0], (EditPos{3, 0}));
    EXPECT_EQ(d.m_brackets[1], (EditPos{5, 0}));
    // Column 9 lies after the closing parenthesis, so no pair surrounds the caret and both entries
    // take line -1, the value for no bracket.
    data.MoveCursorTo(0, 9);
    edit.UpdateCaret(FALSE, TRUE, FALSE);
    EXPECT_EQ(d.m_brackets[0].line, -1);
    EXPECT_EQ(d.m_brackets[1].line, -1);
    edit.SetEditStyle(0, 0);
    // The token is a local of this test, while data belongs to the fixture and outlives it, so the
    // pointer is taken back before the token goes.
    data.SetStrToken(nullptr);
}

TEST_F(EditWindowTest, SmoothTextBlendsGlyphsIntoTheBackground) {
    Make(u"WWW");
    if (!edit.IsTrueType())
        GTEST_SKIP() << "the font here is no outline font";
    edit.SetEditStyle(ECS_SMOOTHTEXT, 0);
    // Red text on a white ground: a COLORREF holds red in its low byte. Any pixel a glyph touches,
    // fully or in part, then differs from pure white.
    data.GetDispData().SetColor(EDIT_COLOR_TEXT, 0x0000FF);
    edit.SetColor(EDIT_COLOR_BG, 0xFFFFFF);
    Probe(0, 0);
    CRect cell(edit.GetLeftMargin(), edit.GetTopMargin(), edit.GetLeftMargin() + 24,
               edit.GetTopMargin() + edit.GetRowHeight());
    // Only exact white is counted, so a blended edge pixel counts as glyph. The two bounds
    // together ask for both glyph pixels and untouched ground inside the three cells.
    int white = CountColour(edit, cell, 0xFFFFFF);
    EXPECT_LT(white, cell.Width() * cell.Height()) << "glyph pixels were set";
    EXPECT_GT(white, 0) << "the cells were filled with the background first";
}

TEST_F(EditWindowTest, CaretRowLineAndRulerAreDrawnInTheRulerColour) {
    Make(u"abc\ndef", ECS_CURLINE | ECS_RULER);
    COLORREF ruler = data.GetDispData().GetColor(EDIT_COLOR_RULER);
    // The caret is on row 0, and 50 pixels to the right is past the 24 that "abc" takes, so the
    // probe meets the underline and no glyph.
    int y = edit.GetTopMargin() + edit.GetRowHeight() - 1;
    EXPECT_EQ(Probe(edit.GetLeftMargin() + 50, y), ruler) << "the caret row's underline";
    CRect band(edit.GetLeftMargin(), 0, 200, edit.GetTopMargin());
    EXPECT_GT(CountColour(edit, band, ruler), 20) << "ruler ticks and numbers";
}

namespace {

// A memory DC that records every text output with the colours and font it was drawn with.
class RecordingDC : public CDC {
public:
    struct Out {
        int x, y;
        std::u16string text;
        COLORREF textColour, bkColour;
        bool underline;
        LONG weight;
    };
    std::vector<Out> outs;
    // The bitmap is selected into the DC so that the painting has a surface of the asked size to
    // draw on.
    RecordingDC(int width, int height) {
        CreateCompatibleDC(nullptr);
        m_bitmap.CreateCompatibleBitmap(this, width, height);
        SelectObject(&m_bitmap);
    }
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCWSTR text, UINT count,
                    const INT* dx) override {
        // Colours and font are read at the moment of the call, because the painting changes them
        // from one run to the next. With no font selected the record shows no underline and weight
        // 0.
        LOGFONTW lf{};
        if (CFont* f = GetCurrentFont())
            f->GetLogFont(&lf);
        outs.push_back({x, y, std::u16string(text, count), GetTextColor(), GetBkColor(),
                        lf.lfUnderline != 0, lf.lfWeight});
        // The call is passed on after recording, so the painting goes on as on any other DC.
        return CDC::ExtTextOut(x, y, options, rect, text, count, dx);
    }
    // The outputs whose text holds the given text.
    std::vector<Out> With(const std::u16string& s) const {
        // A text that the painting splits over two outputs is not found, and the result may be
        // empty, so tests check that before they take element 0.
        std::vector<Out> r;
        for (const Out& o : outs)
            if (o.text.find(s) != std::u16string::npos)
                r.push_back(o);
        return r;
    }

private:
    CBitmap m_bitmap;
};

} // namespace

TEST_F(EditWindowTest, RulerNumbersStopAfterTheWrapColumn) {
    Make(u"abc", ECS_RULER, 1000, 200);
    // The DC is 1000 pixels wide, room for more than 120 cells of 8, so it is the wrap column and
    // not the edge that ends the numbers.
    edit.SetLineMode(EC_LINEMODE_COLUMN, 80, TRUE);
    RecordingDC dc(1000, 200);
    edit.PaintContent(&dc, &dc);
    std::u16string digits;
    // Outputs above the top margin belong to the ruler. Their texts are joined in drawing order:
    // "0", "10", "20" and so on up to "90".
    for (const RecordingDC::Out& o : dc.outs)
        if (o.y < edit.GetTopMargin())
            digits += o.text;
    EXPECT_EQ(digits, u"0102030405060708090") << "cells 0 to 90, no 100";
}

TEST_F(EditWindowTest, TextRunsTakeTheirColoursAndFonts) {
    KeywordTokenForPaint kw;
    data.SetStrToken(&kw.token);
    Make(u"select x\nfrom www.a.jp", ECS_LINKS | ECS_LINENUMBERS);
    CEditDispData& d = data.GetDispData();
    Select({0, 0}, {3, 0});
    data.MoveCursorTo(1, 0);
    RecordingDC dc(400, 200);
    edit.PaintContent(&dc, &dc);
    auto sel = dc.With(u"sel");
    ASSERT_FALSE(sel.empty());
    // The exclusive or flips each of the 24 colour bits; 0x0000FF, for example, would turn into
    // 0xFFFF00.
    EXPECT_EQ(sel[0].textColour, d.GetColor(EDIT_COLOR_KEYWORD) ^ 0xFFFFFF) << "inverted keyword";
    EXPECT_EQ(sel[0].bkColour, d.GetColor(EDIT_COLOR_SELECT));
    auto ect = dc.With(u"ect");
    ASSERT_FALSE(ect.empty());
    EXPECT_EQ(ect[0].textColour, d.GetColor(EDIT_COLOR_KEYWORD));
    auto link = dc.With(u"www.a.jp");
    ASSERT_FALSE(link.empty());
    EXPECT_TRUE(link[0].underline);
    EXPECT_EQ(link[0].textColour, d.GetColor(EDIT_COLOR_KEYWORD));
    // The text itself holds no digits, so these can only be the line numbers.
    auto one = dc.With(u"1"), two = dc.With(u"2");
    ASSERT_FALSE(one.empty());
    ASSERT_FALSE(two.empty());
    EXPECT_EQ(one[0].textColour, d.GetColor(EDIT_COLOR_RULER)) << "another row's number";
    EXPECT_EQ(two[0].textColour, d.GetColor(EDIT_COLOR_KEYWORD) ^ 0xFFFFFF) << "the caret row's";
    EXPECT_EQ(two[0].bkColour, d.GetColor(EDIT_COLOR_SELECT));
    edit.SetEditStyle(ECS_LINKS | ECS_LINENUMBERS | ECS_KEEPSELCOLOR, 0);
    Select({0, 0}, {3, 0});
    // A new recorder keeps the outputs of the first paint out of this search.
    RecordingDC keep(400, 200);
    edit.PaintContent(&keep, &keep);
    sel = keep.With(u"sel");
    ASSERT_FALSE(sel.empty());
    EXPECT_EQ(sel[0].textColour, d.GetColor(EDIT_COLOR_KEYWORD)) << "the colour is kept";
    data.SetStrToken(nullptr);
}

TEST_F(EditWindowTest, AColourSetAfterThePaintShowsOnCachedLines) {
    Make(u"abc");
    edit.SetColor(EDIT_COLOR_TEXT, 0x000000);
    RecordingDC first(400, 200);
    edit.PaintContent(&first, &first);
    ASSERT_FALSE(first.With(u"abc").empty());
    EXPECT_EQ(first.With(u"abc")[0].textColour, 0x000000u);
    edit.SetColor(EDIT_COLOR_TEXT, 0x0000FF);
    // The text is the same as in the first paint, so only the new colour can make this output
    // differ.
    RecordingDC second(400, 200);
    edit.PaintContent(&second, &second);
    ASSERT_FALSE(second.With(u"abc").empty());
    EXPECT_EQ(second.With(u"abc")[0].textColour, 0x0000FFu) << "the cached line took the colour";
}

TEST_F(EditWindowTest, LettersOutsideTheJapaneseFaceKeepTheColumnGrid) {
    // Latin-1, Greek and Cyrillic letters the Japanese face draws proportionally, a dash it
    // draws wide, kana and an emoji (a surrogate pair); then three of the letters alone.
    Make(u"abc\u00E9\u00C5\u03B1\u0416\u2014\u3042\U0001F600x\n \u00E9\n \u03B1\n \u0416");
    const int left = edit.GetLeftMargin(), rowHeight = edit.GetRowHeight();
    struct Start {
        int unit, column;
    };
    // The dash at unit 7, the kana at 8 and the emoji at 9 take two columns each, which puts 'x'
    // at column 13 and the end of the line at 14. Unit 10 is left out because it is the second
    // half of the emoji's pair.
    const Start kStarts[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3},  {4, 4},   {5, 5},
                             {6, 6}, {7, 7}, {8, 9}, {9, 11}, {11, 13}, {12, 14}};
    for (const Start& s : kStarts) {
        SCOPED_TRACE(s.unit);
        EXPECT_EQ(data.GetDisplayColumn(0, s.unit), s.column);
        EXPECT_EQ(edit.PosToPoint({s.unit, 0}, FALSE).x, left + s.column * 8);
    }

    // The ink of each row: the lone letters fill their one cell, and the last character of
    // the first row stays in its cell.
    Probe(0, 0);
    const QImage* img = qvwnd::SurfaceImage(&edit);
    ASSERT_NE(img, nullptr);
    const COLORREF bg = data.GetDispData().GetColor(EDIT_COLOR_BG);
    // Gives the first and last pixel column of the row, from the given x on, that hold anything
    // but background, or -1 and -1 when there is none.
    auto ink = [&](int line, int from) {
        std::pair<int, int> span{-1, -1};
        int top = edit.GetTopMargin() + line * rowHeight;
        for (int x = from; x < img->width(); ++x)
            for (int y = top; y < top + rowHeight && y < img->height(); ++y) {
                QRgb px = img->pixel(x, y);
                if (RGB(qRed(px), qGreen(px), qBlue(px)) != bg) {
                    span.second = x;
                    if (span.first < 0)
                        span.first = x;
                    // One pixel is enough to count a column; this leaves the inner loop only, and
                    // the scan goes on with the next x.
                    break;
                }
            }
        return span;
    };
    for (int line : {1, 2, 3}) {
        SCOPED_TRACE(line);
        auto [first, last] = ink(line, left);
        // A space comes before each lone letter, so its cell runs from left + 8 to left + 16.
        EXPECT_GE(first, left + 8);
        EXPECT_LT(last, left + 16) << "inside its half-width cell";
        EXPECT_GE(last - first + 1, 4) << "a letter, not a sliver";
    }
    // The scan starts at the cell of the 'x'. If nothing is drawn there or later, first is -1 and
    // the next check fails.
    auto [first, last] = ink(0, left + 13 * 8);
    EXPECT_GE(first, left + 13 * 8) << "'x' drawn";
    EXPECT_LT(last, left + 14 * 8) << "nothing drifts past the row's columns";

    parent.SetFocus();
    edit.SetFocus();
    PumpEvents();
    data.MoveCursorTo(0, 12);
    edit.UpdateCaret(TRUE, FALSE, FALSE);
    EXPECT_EQ(CWnd::GetCaretPos().x, left + 14 * 8) << "the caret after the row";
    parent.SetFocus();
}

// The highlight runs the pattern over every line it paints. A pattern too complex for the
// lines would spend the engine's whole budget on each of them at every paint: the first such
// line ends the highlight instead, and the window keeps answering.
TEST_F(EditWindowTest, HighlightEndsWhereThePatternIsTooComplexForALine) {
    struct Case {
        const char* name;
        const char16_t* pattern;
        bool lightHit; // the first line holds a text the pattern matches at once
        // What FindNext returns: 0 for a match, 1 in the case where the pattern is too complex for
        // the very first line.
        int findResult;
        bool highlightAfterPaint;
    };
    // Each long line has 30 letters 'a' and then "cb". The nested repeat can split such a run in
    // 2^29 ways before it gives up on a 'b', whereas "(a+)+c" succeeds at the first try.
    const Case cases[] = {
        {"too complex for every line", u"(a+)+b", false, 1, false},
        {"found on a light line, too complex for the others", u"(a+)+b", true, 0, false},
        {"a pattern the lines are not too complex for", u"(a+)+c", false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The light line lets the search succeed at once, so the highlight is on until the paint
        // comes to the first long line.
        std::u16string text = c.lightHit ? u"ab\r" : u"";
        for (int i = 0; i < 20; i++)
            text += std::u16string(30, u'a') + u"cb\r";
        // The window is made in the first round only. Later rounds reuse it, which is why cursor,
        // highlight and selection are reset below.
        if (!edit.m_hWnd)
            Make(u"");
        data.SetAllText(text.c_str());
        data.MoveCursorTo(0, 0);
        edit.ClearSearchHighlight();
        edit.ClearSelection(TRUE);
        EXPECT_EQ(edit.FindNext(c.pattern, 1, TRUE, TRUE, TRUE), c.findResult);
        // The paint is what runs the pattern over the lines, so the flag is read only after it.
        Probe(3, 3);
        EXPECT_EQ(bool(edit.GetSearchPattern().m_highlight), c.highlightAfterPaint);
    }
}
