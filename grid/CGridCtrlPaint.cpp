// CGridCtrl painting: headers, cells with their backgrounds, texts, marks and search hits, the
// grid lines and the cursor frame, drawn into a memory bitmap.
#include <algorithm>
#include <iterator>
#include <string>

#include "editctrl/CEditCtrl.h"
#include "editctrl/DrawEditText.h"
#include "grid/CGridCtrl.h"
#include "platform/base/wstr.h"
#include "textutil/CharWidth.h"
#include "textutil/regex/Regex.h"

namespace {

// What a never-filled cell of a new row is drawn as: the table's model saves it as the
// column's default, unlike a cell set to NULL.
const WCHAR kUnfilledMark[] = u"DEFAULT";

// A one-pixel solid pen selected for the lifetime of the object.
class PenScope {
public:
    // Width 0 makes a solid pen one pixel wide whatever the mapping mode. The constructor keeps
    // the pen that was selected before, so scopes can nest as long as they end in reverse order.
    PenScope(CDC* dc, COLORREF colour) : m_dc(dc), m_pen(PS_SOLID, 0, colour) {
        m_old = dc->SelectObject(&m_pen);
    }
    // The destructor body runs before m_pen is destroyed, so the old pen is back in the DC by the
    // time GDI deletes this one. The DC must outlive the scope.
    ~PenScope() { m_dc->SelectObject(m_old); }
    PenScope(const PenScope&) = delete;
    PenScope& operator=(const PenScope&) = delete;

private:
    CDC* m_dc;
    CPen m_pen;
    CPen* m_old;
};

// The NULL-cell colour laid over a row or cell state's colour like a filter (each component
// multiplied), so that a NULL cell stays darker than its neighbours in an edited, inserted,
// deleted or read-only row too.
COLORREF ShadeWith(COLORREF state, COLORREF nullColour) {
    auto part = [](COLORREF c, int shift) { return int((c >> shift) & 0xFF); };
    // Each component is multiplied and scaled back: 200 under 230 gives 46000 / 255 = 180. A
    // component of 255 leaves the other one unchanged, and the result is never brighter than
    // either input.
    auto mix = [&](int shift) { return part(state, shift) * part(nullColour, shift) / 255; };
    return RGB(mix(0), mix(8), mix(16));
}

// LineTo leaves out the end point, so callers can pass an exclusive right or bottom edge as the
// end without drawing outside their rectangle.
void Line(CDC* dc, int x1, int y1, int x2, int y2) {
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
}

// Counts the code units before the first CR, LF or the terminator: "ab\r\ncd" gives 2. Callers
// look at text[n] to tell whether more lines follow.
int FirstLineLength(const WCHAR* text) {
    int n = 0;
    while (text[n] && text[n] != u'\r' && text[n] != u'\n')
        n++;
    return n;
}

} // namespace

void CGridCtrl::OnPaint() {
    // Constructed before any early return, because BeginPaint validates the update region. Without
    // it Windows would go on sending WM_PAINT.
    CPaintDC paintDC(this);
    CRect rc;
    GetClientRect(&rc);
    if (rc.Width() <= 0 || rc.Height() <= 0 || !paintDC.RectVisible(&rc))
        return;
    CDC mem;
    CBitmap bitmap;
    if (!mem.CreateCompatibleDC(&paintDC) ||
        !bitmap.CreateCompatibleBitmap(&paintDC, rc.Width(), rc.Height()))
        return;
    CBitmap* oldBitmap = mem.SelectObject(&bitmap);
    // Text is drawn over backgrounds already filled. Only runs drawn with ETO_OPAQUE paint a
    // background of their own.
    mem.SetBkMode(TRANSPARENT);
    // Drawing goes to the memory DC while visibility is asked of the paint DC, whose clip region
    // is the area to repaint. Parts skipped that way stay undefined in the bitmap, but the BitBlt
    // is clipped to the same region and does not show them.
    DrawAll(&mem, &paintDC);
    paintDC.BitBlt(0, 0, rc.Width(), rc.Height(), &mem, 0, 0, SRCCOPY);
    // The bitmap has to be out of the DC before its destructor runs, as GDI does not delete a
    // bitmap that is still selected.
    mem.SelectObject(oldBitmap);
}

BOOL CGridCtrl::AnyPaneHasFocus() {
    HWND focus = ::GetFocus();
    // Tested first so that a window handle that is still null cannot compare equal to a null
    // focus.
    if (!focus)
        return FALSE;
    if (focus == m_hWnd || (m_editCtrl && focus == m_editCtrl->m_hWnd))
        return TRUE;
    if (!GetUseParentScrollBar())
        return FALSE;
    // Panes that share the parent's scroll bar act as one grid here, so focus in any window of the
    // model's list counts. Empty slots in the list are skipped.
    for (HWND other : m_model->m_wnds)
        if (other && other == focus)
            return TRUE;
    return FALSE;
}

// The order matters: cells leave their last pixel row and column for the grid lines, and the
// cursor frame comes last so that neither fills nor lines cover it. The painted column and row
// counts are taken once and shared by the steps.
void CGridCtrl::DrawAll(CDC* dc, CDC* paintDC) {
    int cols = GetPaintedCols(), rows = GetPaintedRows();
    CFont* oldFont = dc->SelectObject(&m_font);
    COLORREF oldBk = dc->GetBkColor();
    const COLORREF* color = m_model->GetDispData()->color;
    if ((m_style & GCS_COLHEADER) && (m_style & GCS_ROWHEADER)) {
        CRect corner(0, 0, m_rowHeaderWidth, m_colHeaderHeight);
        // The corner shows whether the grid has focus. COLORREF(-1) stands for no focus colour of
        // its own, and the plain background colour is used then.
        COLORREF fill = color[GRID_COLOR_HEADER_BG];
        if (AnyPaneHasFocus())
            fill = color[GRID_COLOR_FOCUS_CORNER] == COLORREF(-1) ? color[GRID_COLOR_BG]
                                                                  : color[GRID_COLOR_FOCUS_CORNER];
        if (paintDC->RectVisible(&corner))
            dc->FillSolidRect(&corner, fill);
    }
    if (m_style & GCS_COLHEADER)
        DrawColHeader(dc, paintDC, cols);
    if (m_style & GCS_ROWHEADER)
        DrawRowHeader(dc, paintDC, rows);
    // MFC's FillSolidRect leaves its colour behind as the DC's background colour, so the value
    // from before the headers is put back.
    dc->SetBkColor(oldBk);
    DrawCells(dc, paintDC, cols, rows);
    dc->SelectObject(oldFont);
    DrawGridLines(dc, paintDC, cols, rows);
    DrawCursorFrame(dc, paintDC, cols, rows);
}

void CGridCtrl::DrawCursorFrame(CDC* dc, CDC* paintDC, int cols, int rows) {
    int hpos = GetScrollPosition(SB_HORZ), vpos = GetScrollPosition(SB_VERT);
    int col = m_model->m_cursorCol, row = m_model->m_cursorRow;
    // A negative cursor index means there is no cell to frame, and a cursor scrolled out of view
    // is not drawn either.
    if (col < 0 || row < 0 || col < hpos || col > hpos + cols || row < vpos || row > vpos + rows)
        return;
    CRect r;
    GetCellRect(col, row, &r);
    // The frame runs along r.right and r.bottom, which a RECT excludes, so the tested area is one
    // pixel larger each way.
    CRect probe(r.left, r.top, r.right + 1, r.bottom + 1);
    if (!paintDC->RectVisible(&probe))
        return;
    PenScope pen(dc, m_model->GetDispData()->color[GRID_COLOR_CURSOR_FRAME]);
    // Polyline does not close a figure, so the first corner is repeated as the fifth point.
    POINT outline[5] = {{r.left, r.top},
                        {r.right, r.top},
                        {r.right, r.bottom},
                        {r.left, r.bottom},
                        {r.left, r.top}};
    dc->Polyline(outline, 5);
}

// ---- headers -----------------------------------------------------------------------------

void CGridCtrl::DrawColHeader(CDC* dc, CDC* paintDC, int cols) {
    int width = 0, height = 0;
    ClientSize(&width, &height);
    const COLORREF* color = m_model->GetDispData()->color;
    int hpos = GetScrollPosition(SB_HORZ), x = m_rowHeaderWidth;
    for (int i = 0; i < cols; i++) {
        int w = m_model->GetColWidth(hpos + i);
        DrawColHeaderCell(dc, paintDC, hpos + i, CRect(x, 0, x + w, m_colHeaderHeight));
        x += w;
    }
    // The space right of the last column has to be filled too, or undefined bitmap contents would
    // be copied to the window.
    if (x < width) {
        CRect rest(x, 0, width, m_colHeaderHeight);
        if (paintDC->RectVisible(&rest)) {
            dc->FillSolidRect(&rest, color[GRID_COLOR_BG]);
            // A hidden column is normally marked by the column that follows it, in
            // DrawColHeaderCell. The last column has no follower, so its mark is drawn here, at
            // the start of the empty space.
            int last = m_model->GetColCount() - 1;
            if (last >= 0 && IsHidden(last))
                DrawHiddenMark(dc, x, 0, m_colHeaderHeight);
        }
    }
    // Drawn after the cells, whose fills reach down to m_colHeaderHeight and would cover the line.
    CRect bottom(0, m_colHeaderHeight - 1, width, m_colHeaderHeight);
    if (paintDC->RectVisible(&bottom)) {
        PenScope pen(dc, color[GRID_COLOR_HEADER_LINE]);
        Line(dc, 0, m_colHeaderHeight - 1, width, m_colHeaderHeight - 1);
    }
}

void CGridCtrl::DrawColHeaderCell(CDC* dc, CDC* paintDC, int col, const RECT& rect) {
    if (!paintDC->RectVisible(&rect))
        return;
    const COLORREF* color = m_model->GetDispData()->color;
    const WCHAR* text = GetHeaderText(col);
    COLORREF bg = color[GRID_COLOR_HEADER_BG];
    if ((m_style & GCS_CURSORHEADERS) && col == m_model->m_cursorCol)
        bg = DarkenColor(bg, 0.8);
    dc->FillSolidRect(&rect, bg);
    dc->SetTextColor(m_model->GetRowHeaderTextColor(col));
    // The bottom of the clip comes from m_rowHeight, not from rect.bottom, so the name keeps to
    // one row's height at the top even when the header is taller.
    CRect clip(rect.left + m_marginLeft, rect.top + m_marginTop, rect.right - m_marginRight,
               rect.top + m_rowHeight - m_marginBottom);
    DrawHeaderName(dc, clip.left, clip.top, clip, text, ETO_CLIPPED | ETO_OPAQUE);
    {
        PenScope pen(dc, color[GRID_COLOR_HEADER_LINE]);
        Line(dc, rect.right - 1, rect.top, rect.right - 1, rect.bottom);
    }
    // The mark lies on this column's left edge, where the hidden column would have been.
    if (col > 0 && IsHidden(col - 1))
        DrawHiddenMark(dc, rect.left, rect.top, rect.bottom);
}

// A name of several lines shows them on its one line, each break as the line-feed mark: two
// columns whose names differ only after a line break (or by a break against a blank) do not
// read alike, in the column header nor in the transposed view's row header.
void CGridCtrl::DrawHeaderName(CDC* dc, int x, int top, const RECT& clip, const WCHAR* text,
                               UINT options) {
    // The same width of an 'x' that DrawLineFeedMark bases its shape on, so the text after a mark
    // starts clear of it.
    const int markWidth = m_model->GetDispData()->widthCache.GetAdvance(dc, UINT(u'x'), nullptr);
    for (const WCHAR* line = text; clip.right > x;) {
        const int n = FirstLineLength(line);
        dc->ExtTextOut(x, top, options, &clip, line, UINT(n), nullptr);
        options &= ~UINT(ETO_OPAQUE); // the opaque fill is the whole cell's, once
        x += dc->GetTextExtent(line, n).cx;
        // Stops at the end of the name or where the next mark would not fit; the lines after that
        // are left out as well.
        if (line[n] == 0 || x + markWidth > clip.right)
            break;
        DrawLineFeedMark(dc, x, top);
        x += markWidth;
        // CR LF counts as one break, a lone CR or LF as one too. "ab\r\ncd" draws "ab", a mark,
        // then steps 4 units on to "cd"; "a\n\nb" gets two marks, with an empty line between them.
        line += n + (line[n] == u'\r' && line[n + 1] == u'\n' ? 2 : 1);
    }
}

void CGridCtrl::DrawHiddenMark(CDC* dc, int x, int top, int bottom) {
    PenScope pen(dc, m_model->GetDispData()->color[GRID_COLOR_HIDDEN_MARK]);
    Line(dc, x, top, x, bottom);
}

void CGridCtrl::DrawRowHeader(CDC* dc, CDC* paintDC, int rows) {
    int width = 0, height = 0;
    ClientSize(&width, &height);
    const COLORREF* color = m_model->GetDispData()->color;
    int vpos = GetScrollPosition(SB_VERT), y = m_colHeaderHeight;
    // y advances in the loop header so that a row skipped by the continue still takes up its
    // height.
    for (int i = 0; i < rows; i++, y += m_rowHeight) {
        CRect cell(0, y, m_rowHeaderWidth, y + m_rowHeight);
        if (!paintDC->RectVisible(&cell))
            continue;
        int row = vpos + i;
        const WCHAR* text = m_model->GetRowHeaderText(row);
        if (!text)
            text = u"";
        COLORREF bg = color[GRID_COLOR_HEADER_BG];
        if ((m_style & GCS_CURSORHEADERS) && row == m_model->m_cursorRow)
            bg = DarkenColor(bg, 0.8);
        dc->FillSolidRect(&cell, bg);
        dc->SetTextColor(color[GRID_COLOR_TEXT]);
        // Leading blanks are not drawn but turned into an offset of one digit width each. Numbers
        // padded with blanks then line up even where the font's blank is narrower than its digits:
        // "  7" starts two digit widths in, " 12" one.
        int blanks = 0;
        while (text[blanks] == u' ')
            blanks++;
        DrawHeaderName(dc, m_marginLeft + blanks * m_digitWidth, y + m_marginTop, cell,
                       text + blanks, ETO_CLIPPED);
        PenScope pen(dc, color[GRID_COLOR_HEADER_LINE]);
        Line(dc, 0, cell.bottom - 1, m_rowHeaderWidth, cell.bottom - 1);
    }
    CRect rest(0, y, m_rowHeaderWidth, height);
    if (y < height && paintDC->RectVisible(&rest))
        dc->FillSolidRect(&rest, color[GRID_COLOR_BG]);
    // Drawn after the rows, whose fills cover this last pixel column. The line runs the full
    // height, through the corner and the empty space below the rows.
    CRect strip(m_rowHeaderWidth - 2, 0, m_rowHeaderWidth, height);
    if (paintDC->RectVisible(&strip)) {
        PenScope pen(dc, color[GRID_COLOR_HEADER_LINE]);
        Line(dc, m_rowHeaderWidth - 1, 0, m_rowHeaderWidth - 1, height);
    }
}

// ---- cells -------------------------------------------------------------------------------

void CGridCtrl::DrawCells(CDC* dc, CDC* paintDC, int cols, int rows) {
    int width = 0, height = 0;
    ClientSize(&width, &height);
    COLORREF oldBk = dc->GetBkColor();
    COLORREF bg = m_model->GetDispData()->color[GRID_COLOR_BG];
    int hpos = GetScrollPosition(SB_HORZ), vpos = GetScrollPosition(SB_VERT);
    int y = m_colHeaderHeight;
    for (int i = 0; i < rows; i++, y += m_rowHeight) {
        CRect band(m_rowHeaderWidth, y, width, y + m_rowHeight);
        if (!paintDC->RectVisible(&band))
            continue;
        int x = m_rowHeaderWidth;
        for (int j = 0; j < cols; j++) {
            int w = m_model->GetColWidth(hpos + j);
            if (w > 0)
                DrawCell(dc, paintDC, vpos + i, hpos + j, CRect(x, y, x + w, y + m_rowHeight));
            // Added even when the cell is not visible, since the next column's position depends on
            // it. A column of width 0 draws nothing and takes no space.
            x += w;
        }
        CRect rest(x, y, width, y + m_rowHeight);
        if (x < width && paintDC->RectVisible(&rest))
            dc->FillSolidRect(&rest, bg);
    }
    // With no rows y is still the bottom of the column header, so the whole area below it is
    // filled here.
    CRect below(0, y, width, height);
    if (y < height && paintDC->RectVisible(&below))
        dc->FillSolidRect(&below, bg);
    dc->SetBkColor(oldBk);
}

void CGridCtrl::DrawCell(CDC* dc, CDC* paintDC, int row, int col, const RECT& rect) {
    // The last pixel row and column of the cell are left to DrawGridLines, which draws at bottom -
    // 1 and right - 1.
    CRect fill(rect.left, rect.top, rect.right - 1, rect.bottom - 1);
    if (!paintDC->RectVisible(&fill))
        return;
    dc->FillSolidRect(&fill, GetCellBackground(row, col));
    CRect text(rect.left + m_marginLeft, rect.top + m_marginTop, rect.right - m_marginRight,
               rect.bottom - m_marginBottom);
    DrawCellText(dc, paintDC, text, row, col);
}

// The first rule that applies wins: selection, then the model's own cell colours, then the editing
// state of the row or cell, then NULL, then the plain background.
COLORREF CGridCtrl::GetCellBackground(int row, int col) {
    const COLORREF* color = m_model->GetDispData()->color;
    if (IsCellDrawnSelected(row, col))
        return color[GRID_COLOR_SELECT];
    if (m_model->HasCellColor())
        return m_model->GetCellBkColor(row, col);
    // An unfilled cell does not count as NULL here, in keeping with DrawCellText, which shows it
    // with its own mark.
    bool null = (m_style & GCS_NULLCOLOR) && m_model->IsNull(row, col) &&
                !m_model->IsCellUnfilled(row, col);
    if (m_model->IsEditable()) {
        // In the swapped view a record runs down a column, so the record index is the column. The
        // cell queries still take row and column as drawn.
        int r = (m_style & GCS_SWAPROWCOL) ? col : row;
        int state = -1;
        // Deletion outranks the other states. A modified cell in an inserted row does not get the
        // update colour, as the row is new as a whole; it shows as inserted, or as uneditable if
        // it cannot be edited.
        if (m_model->IsRowDeleted(r))
            state = GRID_COLOR_DELETE;
        else if (m_model->IsCellModified(row, col) && !m_model->IsRowInserted(r))
            state = GRID_COLOR_UPDATE;
        else if (!m_model->IsCellEditable(row, col))
            state = GRID_COLOR_UNEDITABLE;
        else if (m_model->IsRowInserted(r))
            state = GRID_COLOR_INSERT;
        if (state >= 0)
            return null ? ShadeWith(color[state], color[GRID_COLOR_NULL_CELL]) : color[state];
    }
    return null ? color[GRID_COLOR_NULL_CELL] : color[GRID_COLOR_BG];
}

BOOL CGridCtrl::IsCellDrawnSelected(int row, int col) {
    bool cursor = row == m_model->m_cursorRow && col == m_model->m_cursorCol;
    // The cursor cell follows a rule of its own: it is filled as selected only in an inactive pane
    // of a shared view. Elsewhere the frame alone marks it, even inside a selected range.
    if (cursor)
        return GetUseParentScrollBar() && !m_activePane;
    return (m_style & GCS_ROWHEADERSELECT) && m_model->IsCellSelected(row, col);
}

void CGridCtrl::DrawCellText(CDC* dc, CDC* paintDC, const RECT& rect, int row, int col) {
    const COLORREF* color = m_model->GetDispData()->color;
    const WCHAR* text = m_model->GetDispText(row, col);
    if (!text)
        text = u"";
    // Tested before NULL, so a cell that is both gets the unfilled mark. Both marks go through
    // DrawRunPlain, so the search highlight does not touch text that is not the cell's value.
    if (m_model->IsCellUnfilled(row, col)) {
        dc->SetTextColor(color[GRID_COLOR_MARK]);
        DrawRunPlain(dc, paintDC, rect, kUnfilledMark, int(std::size(kUnfilledMark)) - 1, 0, 0);
        return;
    }
    // With an empty NULL text the cell goes on as an ordinary one, drawing whatever GetDispText
    // returned.
    if (m_nullTextLen > 0 && m_model->IsNull(row, col)) {
        dc->SetTextColor(color[GRID_COLOR_MARK]);
        DrawRunPlain(dc, paintDC, rect, m_nullText.GetString(), m_nullTextLen, 0, 0);
        return;
    }
    COLORREF fg = m_model->GetCellTextColor(row, col);
    // The current record's colour replaces the model's text colour. This comes before the
    // inversion below, so a selected cell inverts whichever colour won.
    if (m_curRowColor) {
        bool inRecord =
            (m_style & GCS_SWAPROWCOL) ? col == m_model->m_cursorCol : row == m_model->m_cursorRow;
        if (inRecord)
            fg = color[GRID_COLOR_CURROW_TEXT];
    }
    if ((m_style & GCS_INVERTSELTEXT) && IsCellDrawnSelected(row, col))
        fg = 0xFFFFFF - fg;
    dc->SetTextColor(fg);
    if (m_model->IsTextCell(row, col) == 0) {
        // A number is right-aligned. One wider than its cell is not cut to its leading digits,
        // which read as another number: the cell is filled with '#' instead, as spreadsheets
        // show it (the editor and a wider column show it whole).
        int limit = rect.right - rect.left;
        int w = m_model->MeasureText(text, limit + 1, dc, nullptr, nullptr);
        if (w > limit) {
            int mark =
                std::max(1, m_model->GetDispData()->widthCache.GetAdvance(dc, u'#', nullptr));
            // A limit of 50 with a '#' 8 wide gives 6 marks and a shift of 2, which keeps them
            // flush right. A limit of 5 still gives one mark, left for the clipping to cut.
            std::u16string marks(size_t(std::max(1, limit / mark)), u'#');
            int shift = std::max(0, limit - int(marks.size()) * mark);
            DrawRunPlain(dc, paintDC, rect, marks.c_str(), int(marks.size()), shift, 0);
            return;
        }
        // The unused width becomes the shift that aligns the number right: a limit of 50 and a
        // width of 30 start it 20 pixels in.
        DrawTextRun(dc, paintDC, rect, text, int(wcslen(text)), limit - w);
        return;
    }
    int len = FirstLineLength(text);
    int endX = DrawTextRun(dc, paintDC, rect, text, len, 0);
    if (m_style & (GCS_SHOWSPACE | GCS_SHOW2BYTESPACE | GCS_SHOWTAB))
        DrawMarks(dc, rect, text);
    // text[len] is not 0 only when a line break ended the first line. The mark goes where the
    // drawn text ended, if that is still inside the cell.
    if ((m_style & GCS_SHOWLINEFEED) && text[len] != 0 && endX < rect.right)
        DrawLineFeedMark(dc, endX, rect.top);
}

int CGridCtrl::DrawRunPlain(CDC* dc, CDC* paintDC, const RECT& rect, const WCHAR* text, int len,
                            int shift, UINT options) {
    // In a very narrow column the margins cross and leave no room. The left edge is returned, as
    // if an empty text had been drawn.
    if (rect.left > rect.right)
        return rect.left;
    GridDispData* disp = m_model->GetDispData();
    return DrawEditText(disp->tabAsSpace, dc, paintDC, text, len, rect, &disp->widthCache,
                        rect.left, options, 0, shift);
}

int CGridCtrl::DrawTextRun(CDC* dc, CDC* paintDC, const RECT& rect, const WCHAR* text, int len,
                           int shift) {
    if (rect.left > rect.right)
        return rect.left;
    const COLORREF* color = m_model->GetDispData()->color;
    RegexProgram* prog = m_searchPattern.GetProgram();
    // The search is skipped when there is no usable pattern or when hits would have the
    // background's colour and not be seen.
    if (!m_searchPattern.m_highlight || !prog || color[GRID_COLOR_SEARCH] == color[GRID_COLOR_BG])
        return DrawRunPlain(dc, paintDC, rect, text, len, shift, 0);
    // The left edge of piece moves along as runs are drawn. With "foo bar foo" and a hit on "bar",
    // the plain run covers 0 to 4, the hit 4 to 7, and the rest after the loop 7 to 11.
    CRect piece = rect;
    int pos = 0;
    // one source for all the hits, so that a long cell text is measured once; no hit may
    // begin after the first line
    RegexStrSource source;
    RegexInitStrSource(&source, text);
    const TextPos limit{0, len - 1};
    // pos: the first character not drawn yet; from: where the next search starts
    for (int from = 0; from < len;) {
        TextPos s{0, from}, e{0, from};
        int found = RegexSearchEntry(prog, &source.source, &s, &e, &limit);
        if (found == REGEX_TOO_COMPLEX) {
            // A pattern too complex for this text would cost every cell of every paint the
            // engine's whole budget and freeze the window: the highlight goes, and the grid is
            // drawn again without it.
            m_searchPattern.m_highlight = FALSE;
            RedrawAll(TRUE);
            break;
        }
        if (found != 1)
            break;
        int at = s.column, hitLen = e.column - s.column;
        if (at >= len)
            break;
        if (hitLen <= 0) {
            // an empty match marks nothing: the search goes on after its character
            from = at + (at + 1 < len && IsHighSurrogate(text[at]) && IsLowSurrogate(text[at + 1])
                             ? 2
                             : 1);
            continue;
        }
        if (at > pos) {
            piece.left = DrawRunPlain(dc, paintDC, piece, text + pos, at - pos, shift, 0);
            // The shift places only the first run. Later runs start at piece.left, which already
            // contains it.
            shift = 0;
        }
        // A hit may run on past the first line and is cut there: with len 5, a hit at 3 of length
        // 4 draws 2 units. pos then becomes 7, which ends the loop and leaves no rest to draw.
        int n = std::min(hitLen, len - at);
        COLORREF oldBk = dc->SetBkColor(color[GRID_COLOR_SEARCH]);
        // One pixel shorter than the text area, so the opaque highlight ends above its last pixel
        // row.
        CRect hit(piece.left, piece.top, piece.right, rect.bottom - 1);
        int end = DrawRunPlain(dc, paintDC, hit, text + at, n, shift, ETO_OPAQUE);
        dc->SetBkColor(oldBk);
        shift = 0;
        piece.left = end;
        pos = from = at + hitLen;
    }
    if (pos < len)
        piece.left = DrawRunPlain(dc, paintDC, piece, text + pos, len - pos, shift, 0);
    return piece.left;
}

// ---- marks -------------------------------------------------------------------------------

void CGridCtrl::DrawMarks(CDC* dc, const RECT& rect, const WCHAR* text) {
    CCharWidthCache& cache = m_model->GetDispData()->widthCache;
    PenScope pen(dc, m_model->GetDispData()->color[GRID_COLOR_MARK]);
    const int H = m_lineHeight, top = rect.top, right = rect.right;
    int x = rect.left;
    // Walks by code point and adds up the same cached advances for every character, marked or not,
    // to keep the marks under the right ones.
    for (const WCHAR* p = text; *p && *p != u'\r' && *p != u'\n'; p += CodePointUnits(p)) {
        UINT cp = UINT(GetCodePoint(p));
        int adv = cache.GetAdvance(dc, cp, nullptr);
        // Marks stop at the first character that does not fit whole, even if the text itself is
        // drawn partly.
        if (x + adv > right)
            break;
        if (cp == u'\t' && (m_style & GCS_SHOWTAB)) {
            int w = cache.GetAdvance(dc, UINT(u'x'), nullptr);
            // An arrow head pointing right, its tip at x2. With w 8 and H 16 it spans x + 2 to x +
            // 5, and its two strokes go 4 pixels up and down from the middle.
            int x1 = x + w / 4, x2 = x + w - w / 4 - 1, m = top + H / 2;
            if (x2 <= right) {
                Line(dc, x2, m, x1, m + H / 4);
                Line(dc, x2, m, x1, m - H / 4);
            }
        } else if (cp == u' ' && (m_style & GCS_SHOWSPACE)) {
            int y = top + H - 1, x2 = x + adv - 2;
            if (x2 < right) {
                // A flat tray under the blank. Polyline leaves out its last point, so ending at y
                // - 2 makes the right side rise to y - 1, level with the left.
                POINT pts[4] = {{x, y - 1}, {x, y}, {x2, y}, {x2, y - 2}};
                dc->Polyline(pts, 4);
            } else if (x < right) {
                POINT pts[3] = {{x, y - 1}, {x, y}, {right, y}};
                dc->Polyline(pts, 3);
            }
        } else if (cp == 0x3000 && (m_style & GCS_SHOW2BYTESPACE)) {
            // The box keeps off the neighbouring characters: an advance of 16 puts its sides at x
            // + 1 and x + 14.
            int x1 = x + 1, x2 = x1 + adv - 3, y1 = top + 2, y2 = top + H - 2;
            if (x2 < right) {
                POINT pts[5] = {{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}, {x1, y1}};
                dc->Polyline(pts, 5);
            } else if (x1 < right) {
                POINT pts[3] = {{x1, y1}, {x1, y2}, {right, y2}};
                dc->Polyline(pts, 3);
                Line(dc, right - 1, y1, x1, y1);
            }
        }
        x += adv;
    }
}

void CGridCtrl::DrawLineFeedMark(CDC* dc, int x, int top) {
    const int H = m_lineHeight;
    int w = m_model->GetDispData()->widthCache.GetAdvance(dc, UINT(u'x'), nullptr);
    // A down arrow: g is the shaft, b its tip. With w 8 and H 16 the shaft stands at x + 5 from
    // top + 4 to top + 12, and the arms go back up to top + 8, 4 pixels to either side.
    int c = w / 2, g = x + c + 1, h = H / 8, b = top + H - h - 2;
    PenScope pen(dc, m_model->GetDispData()->color[GRID_COLOR_MARK]);
    Line(dc, g, top + h + 2, g, b);
    Line(dc, g, b, g + c, b - H / 4);
    Line(dc, g, b, x + 1, b - H / 4);
}

// ---- grid lines --------------------------------------------------------------------------

void CGridCtrl::DrawGridLines(CDC* dc, CDC* paintDC, int cols, int rows) {
    int width = 0, height = 0;
    ClientSize(&width, &height);
    PenScope pen(dc, m_model->GetDispData()->color[GRID_COLOR_LINE]);
    for (int i = 0; i < rows; i++) {
        // The last pixel row of each row: with a header of 20 and rows of 18 the first line is at
        // 37, just below the cell's fill.
        int y = m_colHeaderHeight + (i + 1) * m_rowHeight - 1;
        CRect band(m_rowHeaderWidth, y - m_rowHeight + 1, width, y + 1);
        if (paintDC->RectVisible(&band))
            Line(dc, m_rowHeaderWidth, y, width, y);
    }
    // Vertical lines end with the last painted row, while the horizontal ones run on to the right
    // edge of the client area.
    int end = rows * m_rowHeight + m_colHeaderHeight;
    int x = m_rowHeaderWidth, hpos = GetScrollPosition(SB_HORZ);
    for (int j = 0; j < cols; j++) {
        // A column of width 0 leaves x unchanged, so its line falls on the one before it and
        // nothing extra shows.
        x += m_model->GetColWidth(hpos + j);
        CRect strip(x - 1, m_colHeaderHeight, x, end);
        if (paintDC->RectVisible(&strip))
            Line(dc, x - 1, m_colHeaderHeight, x - 1, end);
    }
}
