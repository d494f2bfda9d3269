// Grid window painting: pixel probes of headers, marks, cell backgrounds, texts and the frame.
#include "GridWindowFixture.h"
#include "editctrl/CFontDCHolder.h"
#include "grid/CGridData_SwapRowCol.h"

namespace {

TEST(DarkenColorTest, ScalesTheWeakerComponents) {
    struct Row {
        const char* name;
        COLORREF in, out;
    } rows[] = {
        {"default header", 0xFFE6E6, RGB(184, 184, 255)},
        {"grey", 0x808080, 0x666666},
        {"pure red", 0x0000FF, 0x0000FF},
        {"green strongest", RGB(10, 200, 100), RGB(8, 200, 80)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DarkenColor(row.in, 0.8), row.out);
    }
}

// Colours easy to tell apart on a probe.
class GridPaintTest : public GridWindowTest {
protected:
    void Colours() {
        grid.SetGridColor(GRID_COLOR_BG, RGB(255, 255, 255));
        grid.SetGridColor(GRID_COLOR_HEADER_BG, RGB(230, 230, 255));
        grid.SetGridColor(GRID_COLOR_LINE, RGB(0, 200, 0));
        grid.SetGridColor(GRID_COLOR_SELECT, RGB(200, 200, 0));
        grid.SetGridColor(GRID_COLOR_NULL_CELL, RGB(0, 100, 100));
        grid.SetGridColor(GRID_COLOR_CURSOR_FRAME, RGB(255, 0, 0));
        grid.SetGridColor(GRID_COLOR_HIDDEN_MARK, RGB(0, 0, 255));
        grid.SetGridColor(GRID_COLOR_MARK, RGB(255, 0, 255));
        grid.SetGridColor(GRID_COLOR_HEADER_LINE, RGB(90, 90, 90));
    }
    // A pixel inside the cell clear of its text (the bottom-right corner of the fill).
    CPoint Blank(int col, int row) {
        CRect r;
        grid.GetCellRect(col, row, &r);
        return CPoint(r.right - 2, r.bottom - 2);
    }
    // Whether any pixel of the rectangle has the colour.
    bool Has(const CRect& rect, COLORREF colour) {
        grid.Invalidate(FALSE);
        grid.UpdateWindow();
        const QImage* img = qvwnd::SurfaceImage(&grid);
        for (int y = rect.top; y < rect.bottom; y++)
            for (int x = rect.left; x < rect.right; x++) {
                QRgb px = img->pixel(x, y);
                if (RGB(qRed(px), qGreen(px), qBlue(px)) == colour)
                    return true;
            }
        return false;
    }
    CRect TextArea(int col, int row) {
        CRect r;
        grid.GetCellRect(col, row, &r);
        return CRect(r.left + 2, r.top + 2, r.right - 1, r.bottom - 1);
    }
    // The pixels of a cell's text area as painted now, row by row.
    std::vector<QRgb> TextPixels(int col, int row) {
        grid.Invalidate(FALSE);
        grid.UpdateWindow();
        const QImage* img = qvwnd::SurfaceImage(&grid);
        CRect r = TextArea(col, row);
        std::vector<QRgb> out;
        for (int y = r.top; y < r.bottom; y++)
            for (int x = r.left; x < r.right; x++)
                out.push_back(img->pixel(x, y));
        return out;
    }
};

TEST_F(GridPaintTest, HeadersAndTheDarkenedCursorHeaders) {
    Make(50, 6, kStyle | GCS_CURSORHEADERS);
    Colours();
    grid.MoveCursor(CPoint(2, 3), TRUE, FALSE);
    const int rh = grid.GetRowHeight(), hw = grid.GetRowHeaderWidth(),
              ch = grid.GetColHeaderHeight();
    COLORREF header = RGB(230, 230, 255), dark = DarkenColor(header, 0.8);
    CRect col2;
    grid.GetCellRect(2, 0, &col2);
    struct Row {
        const char* name;
        int x, y;
        COLORREF expected;
    } rows[] = {
        {"column header", hw + 40, 3, header},
        {"cursor column header", col2.left + 40, 3, dark},
        {"row header", 3, ch + rh + 3, header},
        {"cursor row header", 3, ch + 3 * rh + 3, dark},
        {"header bottom line", hw + 40, ch - 1, RGB(90, 90, 90)},
        {"row header right line", hw - 1, ch + rh + 3, RGB(90, 90, 90)},
        {"cell", Blank(1, 1).x, Blank(1, 1).y, RGB(255, 255, 255)},
        {"vertical grid line", hw + 79, ch + rh + 5, RGB(0, 200, 0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Probe(row.x, row.y), row.expected);
    }
}

TEST_F(GridPaintTest, HiddenColumnMarks) {
    Make(20, 5);
    Colours();
    model->SetColVisible(1, 0);
    model->SetColVisible(4, 0);
    grid.RecalcLayout();
    const int hw = grid.GetRowHeaderWidth();
    // Column 2 starts where column 1 would: its header carries the mark at its left edge.
    EXPECT_EQ(Probe(hw + 80, 3), RGB(0, 0, 255));
    EXPECT_EQ(Probe(hw + 80, grid.GetColHeaderHeight() + 5), RGB(255, 255, 255))
        << "no mark below the header";
    // The last column is hidden: the mark stands at the left edge of the empty header area.
    EXPECT_EQ(Probe(hw + 3 * 80, 3), RGB(0, 0, 255));
    EXPECT_EQ(Probe(hw + 3 * 80 + 5, 3), RGB(255, 255, 255));
}

TEST_F(GridPaintTest, CellBackgroundsByState) {
    Make(20, 5, kStyle | GCS_NULLCOLOR);
    Colours();
    model->m_nulls.insert({2, 1});
    grid.MoveCursor(CPoint(0, 0), TRUE, FALSE);
    EXPECT_EQ(Probe(Blank(1, 2).x, Blank(1, 2).y), RGB(0, 100, 100)) << "NULL cell";
    grid.SetGridStyle(kStyle, FALSE);
    EXPECT_EQ(Probe(Blank(1, 2).x, Blank(1, 2).y), RGB(255, 255, 255)) << "without the style";

    qvkeys::TrackModifiers(Qt::ShiftModifier);
    grid.MoveCursor(CPoint(2, 2), TRUE, FALSE);
    qvkeys::TrackModifiers(Qt::NoModifier);
    ASSERT_EQ(Selection(), CRect(0, 0, 2, 2));
    EXPECT_EQ(Probe(Blank(1, 1).x, Blank(1, 1).y), RGB(200, 200, 0)) << "selected";
    EXPECT_EQ(Probe(Blank(2, 2).x, Blank(2, 2).y), RGB(255, 255, 255)) << "the cursor cell";
    EXPECT_EQ(Probe(Blank(3, 1).x, Blank(3, 1).y), RGB(255, 255, 255)) << "outside";

    CRect frame;
    grid.GetCellRect(2, 2, &frame);
    EXPECT_EQ(Probe(frame.left, frame.top + 5), RGB(255, 0, 0)) << "cursor frame, left";
    EXPECT_EQ(Probe(frame.right, frame.bottom), RGB(255, 0, 0)) << "cursor frame, corner";
}

// In every row state a NULL cell is darker than the non-NULL cell beside it, in the state's own
// colour family; with the NULL colouring off the two look alike.
TEST_F(GridPaintTest, NullCellsAreShadedInEveryRowState) {
    Make(20, 6, kStyle | GCS_NULLCOLOR);
    Colours();
    grid.SetGridColor(GRID_COLOR_NULL_CELL, RGB(200, 200, 200));
    grid.SetGridColor(GRID_COLOR_DELETE, RGB(150, 150, 150));
    grid.SetGridColor(GRID_COLOR_INSERT, RGB(220, 220, 255));
    grid.SetGridColor(GRID_COLOR_UPDATE, RGB(255, 220, 220));
    grid.SetGridColor(GRID_COLOR_UNEDITABLE, RGB(240, 240, 240));
    model->m_editable = 1;
    struct Row {
        const char* name;
        int row;
    } rows[] = {{"plain", 1}, {"updated", 2}, {"inserted", 3}, {"deleted", 4}, {"read-only", 5}};
    model->m_modified = {{2, 1}, {2, 2}};
    model->m_inserted = {3};
    model->m_deleted = {4};
    model->m_readOnly = {5};
    for (const Row& r : rows)
        model->m_nulls.insert({r.row, 1}); // column 1 NULL, column 2 not
    grid.MoveCursor(CPoint(0, 0), TRUE, FALSE);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        COLORREF null = Probe(Blank(1, r.row).x, Blank(1, r.row).y);
        COLORREF value = Probe(Blank(2, r.row).x, Blank(2, r.row).y);
        for (int shift : {0, 8, 16})
            EXPECT_LE(int((null >> shift) & 0xFF) + 16, int((value >> shift) & 0xFF))
                << std::hex << null << " beside " << value;
    }
    grid.SetGridStyle(kStyle, FALSE);
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.name) + ", NULL colouring off");
        EXPECT_EQ(Probe(Blank(1, r.row).x, Blank(1, r.row).y),
                  Probe(Blank(2, r.row).x, Blank(2, r.row).y));
    }
}

// A never-filled cell of a new row holds no value yet (the table's model saves it as the
// column's default): it was drawn as NULL, like a cell set to NULL, which is saved as NULL. It
// is drawn in its own way: unshaded, with its own mark, whatever the NULL text.
TEST_F(GridPaintTest, NeverFilledCellsOfANewRowAreNotDrawnAsNull) {
    Make(20, 4, kStyle | GCS_NULLCOLOR);
    Colours();
    grid.SetGridColor(GRID_COLOR_INSERT, RGB(220, 220, 255));
    model->m_editable = 1;
    model->m_inserted = {3};
    model->m_nulls = {{3, 1}, {3, 2}};
    model->m_unfilled = {{3, 1}}; // never filled
    model->m_modified = {{3, 2}}; // set to NULL
    grid.SetNullText(u"N");
    grid.MoveCursor(CPoint(0, 0), TRUE, FALSE);
    EXPECT_EQ(Probe(Blank(1, 3).x, Blank(1, 3).y), RGB(220, 220, 255)) << "not shaded as NULL";
    EXPECT_NE(Probe(Blank(2, 3).x, Blank(2, 3).y), RGB(220, 220, 255)) << "the NULL is shaded";
    CRect unfilled = TextArea(1, 3), null = TextArea(2, 3);
    const CRect beyondOneChar(unfilled.left + 16, unfilled.top, unfilled.left + 40,
                              unfilled.bottom);
    EXPECT_TRUE(Has(beyondOneChar, RGB(255, 0, 255))) << "its own mark, longer than the NULL text";
    EXPECT_FALSE(
        Has(CRect(null.left + 16, null.top, null.left + 40, null.bottom), RGB(255, 0, 255)));
    grid.SetNullText(u"");
    EXPECT_TRUE(Has(beyondOneChar, RGB(255, 0, 255)))
        << "the mark does not depend on the NULL text";
    EXPECT_FALSE(Has(null, RGB(255, 0, 255)));
}

TEST_F(GridPaintTest, NoFrameWithoutACursor) {
    Make(5, 0);
    Colours();
    EXPECT_FALSE(Has(CRect(0, 0, 300, 200), RGB(255, 0, 0)));
}

TEST_F(GridPaintTest, NullTextNumbersAndFirstLines) {
    Make(20, 5, kStyle | GCS_SHOWLINEFEED);
    Colours();
    grid.SetGridColor(GRID_COLOR_TEXT, RGB(0, 0, 0));
    grid.MoveCursor(CPoint(4, 10), TRUE, FALSE);
    model->m_numeric.insert(1);
    model->Set(1, 1, u"12");
    model->m_nulls.insert({2, 1});
    model->Set(3, 0, u"ab\ncd");
    model->Set(4, 0, u"ab");
    grid.SetNullText(u"(null)");
    CRect num = TextArea(1, 1);
    EXPECT_TRUE(Has(CRect(num.right - 18, num.top, num.right, num.bottom), RGB(0, 0, 0)))
        << "a number ends at the right of its cell";
    EXPECT_FALSE(Has(CRect(num.left, num.top, num.left + 40, num.bottom), RGB(0, 0, 0)));
    CRect nul = TextArea(1, 2);
    EXPECT_TRUE(Has(CRect(nul.left, nul.top, nul.left + 16, nul.bottom), RGB(255, 0, 255)))
        << "the NULL text in the mark colour, left-aligned in a numeric column";
    CRect two = TextArea(0, 3);
    EXPECT_TRUE(Has(CRect(two.left + 16, two.top, two.left + 28, two.bottom), RGB(255, 0, 255)))
        << "the line-feed mark after the first line";
    CRect one = TextArea(0, 4);
    EXPECT_FALSE(Has(CRect(one.left + 16, one.top, one.left + 28, one.bottom), RGB(255, 0, 255)));
    grid.SetNullText(u"");
    EXPECT_FALSE(Has(nul, RGB(255, 0, 255))) << "without a NULL text the display text shows";
}

// Column names from the catalog may hold line breaks: the header shows every line on its one
// line with the line-feed mark between them, so that "ab\ncd" and "ab\nef" read apart.
TEST_F(GridPaintTest, AHeaderShowsEveryLineOfItsNameWithTheLineFeedMark) {
    Make(3, 5, kStyle, 700, 300, 120);
    Colours();
    grid.SetGridColor(GRID_COLOR_TEXT, RGB(0, 0, 0));
    model->m_names = {u"ab\ncd", u"ab\nef", u"ab\r\ncd", u"ab", u"ab\rcd"};
    grid.Invalidate(FALSE);
    const int ch = grid.GetColHeaderHeight();
    auto header = [&](int col) {
        CRect r;
        grid.GetCellRect(col, 0, &r);
        return CRect(r.left + 1, 0, r.right - 2, ch - 2);
    };
    auto pixels = [&](int col) {
        grid.Invalidate(FALSE);
        grid.UpdateWindow();
        const QImage* img = qvwnd::SurfaceImage(&grid);
        CRect r = header(col);
        std::vector<QRgb> out;
        for (int y = r.top; y < r.bottom; y++)
            for (int x = r.left; x < r.right; x++)
                out.push_back(img->pixel(x, y));
        return out;
    };
    EXPECT_NE(pixels(0), pixels(1)) << "names that differ in their second line";
    EXPECT_EQ(pixels(0), pixels(2)) << "CR LF is one break";
    EXPECT_EQ(pixels(0), pixels(4)) << "a lone CR is a break";
    EXPECT_TRUE(Has(header(0), RGB(255, 0, 255))) << "the line-feed mark";
    EXPECT_FALSE(Has(header(3), RGB(255, 0, 255))) << "a name of one line has none";
    CRect after = header(0);
    after.left += 40; // past "ab" and the mark
    EXPECT_TRUE(Has(after, RGB(0, 0, 0))) << "the second line is drawn";
}

// Former bug: 9223372036854775807 in a narrow column showed its leading digits only, a number
// of its own. A number wider than its cell fills the cell with '#' as a spreadsheet does, so
// its cell looks like that of a '#' run too long for the cell; a number that fits shows itself.
TEST_F(GridPaintTest, ANumberTooWideForItsCellIsShownCut) {
    Make(20, 3);
    Colours();
    grid.SetGridColor(GRID_COLOR_TEXT, RGB(0, 0, 0));
    grid.MoveCursor(CPoint(2, 10), TRUE, FALSE);
    model->m_numeric.insert(1);
    model->Set(1, 1, u"9223372036854775807");
    model->Set(2, 1, U16(40, u'#'));
    model->Set(3, 1, u"1234567");
    auto pixels = [this](int row) { return TextPixels(1, row); };
    EXPECT_TRUE(Has(TextArea(1, 1), RGB(0, 0, 0))) << "the cut number shows a mark";
    EXPECT_EQ(pixels(1), pixels(2)) << "drawn as the cell's width of '#'";
    EXPECT_NE(pixels(3), pixels(2)) << "a number that fits is drawn as it stands";
    CRect fits = TextArea(1, 3);
    EXPECT_FALSE(Has(CRect(fits.left, fits.top, fits.left + 8, fits.bottom), RGB(0, 0, 0)))
        << "right-aligned";
}

// Former bug: e and U+0301 showed the accent on the character after the e. A combining mark
// is drawn on its base: composed with it where Unicode composes them, so that the cell looks
// like the one of the precomposed é, else centred on the base, never reaching the next column.
TEST_F(GridPaintTest, CombiningMarksSitOnTheirBase) {
    Make(20, 2, kStyle, 600, 400, 120);
    Colours();
    grid.SetGridColor(GRID_COLOR_TEXT, RGB(0, 0, 0));
    grid.MoveCursor(CPoint(1, 10), TRUE, FALSE);
    struct Row {
        const char* name;
        U16 combined, precomposed;
    } rows[] = {
        {"acute", u"e\u0301x", u"\u00E9x"},
        {"diaeresis, a mark this face gives an advance", u"a\u0308b", u"\u00E4b"},
        {"voiced mark on kana", u"\u304B\u3099x", u"\u304Cx"},
    };
    auto pixels = [this](int row) { return TextPixels(0, row); };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        model->Set(1, 0, row.combined);
        model->Set(2, 0, row.precomposed);
        EXPECT_EQ(pixels(1), pixels(2));
    }
    // x with U+0301 has no precomposed form: the accent is drawn, within the x's column.
    model->Set(1, 0, u"x\u0301");
    model->Set(2, 0, u"x");
    std::vector<QRgb> accented = pixels(1), plain = pixels(2);
    const int width = TextArea(0, 1).Width();
    int first = width, last = -1;
    for (size_t i = 0; i < accented.size(); i++)
        if (accented[i] != plain[i]) {
            first = std::min(first, int(i % size_t(width)));
            last = std::max(last, int(i % size_t(width)));
        }
    EXPECT_LE(first, last) << "the accent is drawn";
    EXPECT_GE(first, 0);
    EXPECT_LT(last, 8) << "within the first column (8 pixels): on the x";
}

TEST_F(GridPaintTest, SearchHitsOnlyInTheFirstLine) {
    Make(20, 3);
    Colours();
    grid.SetGridColor(GRID_COLOR_SEARCH, RGB(0, 255, 255));
    grid.MoveCursor(CPoint(2, 10), TRUE, FALSE);
    model->Set(1, 0, u"xxab");
    model->Set(2, 0, u"xx\nab");
    CSearchPattern& pattern = grid.GetSearchPattern();
    ASSERT_NE(pattern.Compile(u"ab", TRUE, TRUE, FALSE), nullptr);
    pattern.m_highlight = TRUE;
    CRect hit = TextArea(0, 1);
    EXPECT_TRUE(Has(CRect(hit.left + 17, hit.top, hit.left + 31, hit.bottom), RGB(0, 255, 255)));
    EXPECT_FALSE(Has(CRect(hit.left, hit.top, hit.left + 15, hit.bottom), RGB(0, 255, 255)));
    EXPECT_FALSE(Has(TextArea(0, 2), RGB(0, 255, 255))) << "a hit in the second line";
    model->Set(3, 0, u"abxxab\nab");
    CRect two = TextArea(0, 3);
    EXPECT_TRUE(Has(CRect(two.left + 1, two.top, two.left + 15, two.bottom), RGB(0, 255, 255)));
    EXPECT_FALSE(Has(CRect(two.left + 17, two.top, two.left + 31, two.bottom), RGB(0, 255, 255)));
    EXPECT_TRUE(Has(CRect(two.left + 33, two.top, two.left + 47, two.bottom), RGB(0, 255, 255)))
        << "every hit of the first line";
    grid.SetGridColor(GRID_COLOR_SEARCH, RGB(255, 255, 255));
    grid.SetGridColor(GRID_COLOR_BG, RGB(255, 255, 255));
    EXPECT_FALSE(Has(hit, RGB(0, 255, 255)));
}

// A pattern that also matches nothing (\d*) finds an empty match before the first digit: the
// hits after it are marked all the same.
TEST_F(GridPaintTest, AnEmptyMatchDoesNotEndACellsHits) {
    Make(20, 3);
    Colours();
    grid.SetGridColor(GRID_COLOR_SEARCH, RGB(0, 255, 255));
    grid.MoveCursor(CPoint(2, 10), TRUE, FALSE);
    model->Set(1, 0, u"ab12");
    model->Set(2, 0, u"\U0001F600x12");
    CSearchPattern& pattern = grid.GetSearchPattern();
    ASSERT_NE(pattern.Compile(u"\\d*", TRUE, TRUE, TRUE), nullptr);
    pattern.m_highlight = TRUE;
    struct Case {
        int row;
        int digits; // where the digits start, in pixels (the emoji is two cells wide)
    } cases[] = {{1, 16}, {2, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        CRect cell = TextArea(0, c.row);
        EXPECT_TRUE(Has(CRect(cell.left + c.digits + 1, cell.top, cell.left + c.digits + 15,
                              cell.bottom),
                        RGB(0, 255, 255)));
        EXPECT_FALSE(Has(CRect(cell.left, cell.top, cell.left + c.digits - 1, cell.bottom),
                         RGB(0, 255, 255)));
    }
}

TEST_F(GridPaintTest, BlankTabAndFullWidthBlankMarks) {
    Make(20, 3);
    Colours();
    grid.MoveCursor(CPoint(2, 10), TRUE, FALSE);
    model->Set(1, 0, u" ");
    model->Set(2, 0, u"\t");
    model->Set(3, 0, u"\u3000");
    struct Row {
        const char* name;
        int row;
        DWORD style;
    } rows[] = {
        {"blank", 1, GCS_SHOWSPACE},
        {"tab", 2, GCS_SHOWTAB},
        {"full-width blank", 3, GCS_SHOW2BYTESPACE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        grid.SetGridStyle(kStyle, FALSE);
        EXPECT_FALSE(Has(TextArea(0, row.row), RGB(255, 0, 255)));
        grid.SetGridStyle(kStyle | row.style, FALSE);
        EXPECT_TRUE(Has(TextArea(0, row.row), RGB(255, 0, 255)));
    }
}

TEST_F(GridPaintTest, TextColoursOfTheCursorRowAndOfSelectedCells) {
    Make(20, 3, kStyle | GCS_INVERTSELTEXT);
    Colours();
    grid.SetGridColor(GRID_COLOR_TEXT, RGB(0, 0, 0));
    grid.SetGridColor(GRID_COLOR_CURROW_TEXT, RGB(220, 0, 0));
    grid.SetGridColor(GRID_COLOR_SELECT, RGB(0, 0, 120));
    for (int r = 0; r < 6; r++)
        model->Set(r, 0, u"WWWW");
    grid.MoveCursor(CPoint(1, 2), TRUE, FALSE);
    EXPECT_TRUE(Has(TextArea(0, 2), RGB(220, 0, 0))) << "the cursor row's colour";
    EXPECT_FALSE(Has(TextArea(0, 3), RGB(220, 0, 0)));
    EXPECT_TRUE(Has(TextArea(0, 3), RGB(0, 0, 0)));
    qvkeys::TrackModifiers(Qt::ShiftModifier);
    grid.MoveCursor(CPoint(0, 5), TRUE, FALSE);
    qvkeys::TrackModifiers(Qt::NoModifier);
    EXPECT_TRUE(Has(TextArea(0, 4), RGB(255, 255, 255))) << "inverted on the selection";
    EXPECT_FALSE(Has(TextArea(0, 4), RGB(0, 0, 0)));
    grid.SetGridColor(GRID_COLOR_TEXT, RGB(0, 0, 0));
    grid.MoveCursor(CPoint(1, 2), TRUE, FALSE);
    EXPECT_FALSE(Has(TextArea(0, 2), RGB(220, 0, 0))) << "setting the text colour ends it";
}

} // namespace

TEST_F(GridPaintTest, LettersOutsideTheJapaneseFaceKeepTheColumnGrid) {
    // Latin-1, Greek and Cyrillic letters the Japanese face draws proportionally, a dash it
    // draws wide, kana and an emoji: 14 columns of 8 pixels, as wide as 14 ASCII letters.
    Make(3, 1, kStyle, 600, 400, 200);
    Colours();
    grid.SetGridColor(GRID_COLOR_TEXT, RGB(0, 0, 0));
    grid.MoveCursor(CPoint(0, 2), TRUE, FALSE);
    const WCHAR* mixed = u"abc\u00E9\u00C5\u03B1\u0416\u2014\u3042\U0001F600x";
    model->Set(0, 0, mixed);
    model->Set(1, 0, u"abcdefghijklmn");
    {
        CFontDCHolder holder(&grid, grid.GetGridFont()); // as column widths are fitted
        EXPECT_EQ(model->MeasureText(mixed, 1000, nullptr, &holder, nullptr), 14 * 8);
        EXPECT_EQ(model->MeasureText(u"abcdefghijklmn", 1000, nullptr, &holder, nullptr), 14 * 8);
    }
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        CRect r;
        grid.GetCellRect(0, row, &r);
        int left = r.left + 2; // the cell's left margin
        EXPECT_TRUE(Has(CRect(left + 13 * 8, r.top, left + 14 * 8, r.bottom - 1), RGB(0, 0, 0)))
            << "the last character in the 14th column";
        EXPECT_FALSE(Has(CRect(left + 14 * 8, r.top, r.right - 1, r.bottom - 1), RGB(0, 0, 0)))
            << "nothing drifts past it";
    }
}

namespace {

// The transposed view shows the column names in its row header: a name of several lines shows
// them all with the line-feed mark, as the column header does, so that "ab\ncd" reads apart
// from "abcd" and "ab cd".
TEST_F(GridPaintTest, TheTransposedRowHeaderMarksTheLineBreaksOfAName) {
    Make(2, 4, kStyle | GCS_SWAPROWCOL);
    Colours();
    grid.SetGridColor(GRID_COLOR_TEXT, RGB(0, 0, 0));
    model->m_names = {u"ab\ncd", u"abcd", u"ab cd", u"ab\r\ncd"};
    CGridData_SwapRowCol swapped;
    swapped.SetInner(model.get());
    swapped.EnsureColWidths();
    grid.SetGridData(&swapped);
    const int rh = grid.GetRowHeight(), ch = grid.GetColHeaderHeight();
    auto header = [&](int row) {
        return CRect(1, ch + row * rh + 1, grid.GetRowHeaderWidth() - 3, ch + (row + 1) * rh - 2);
    };
    auto pixels = [&](int row) {
        grid.Invalidate(FALSE);
        grid.UpdateWindow();
        const QImage* img = qvwnd::SurfaceImage(&grid);
        CRect r = header(row);
        std::vector<QRgb> out;
        for (int y = r.top; y < r.bottom; y++)
            for (int x = r.left; x < r.right; x++)
                out.push_back(img->pixel(x, y));
        return out;
    };
    EXPECT_NE(pixels(0), pixels(1)) << "a line break is not nothing";
    EXPECT_NE(pixels(0), pixels(2)) << "a line break is not a blank";
    EXPECT_EQ(pixels(0), pixels(3)) << "CR LF is one break";
    EXPECT_TRUE(Has(header(0), RGB(255, 0, 255))) << "the line-feed mark";
    EXPECT_FALSE(Has(header(1), RGB(255, 0, 255))) << "a name of one line has none";
    grid.SetGridData(model.get());
}

} // namespace
