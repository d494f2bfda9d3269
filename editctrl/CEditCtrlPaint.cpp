// CEditCtrl: painting through a memory bitmap: lines in runs of equal attributes, row ends,
// line numbers, marks, the caret-row line and the attribute marking.
#include "editctrl/CEditCtrl.h"

#include <algorithm>
#include <climits>
#include <new>
#include <vector>

#include "editctrl/DrawEditText.h"
#include "editctrl/EditColorLine.h"
#include "editctrl/EditLexer.h"
#include "editctrl/EditLinks.h"
#include "editctrl/EditMeasure.h"
#include "textutil/CharWidth.h"

namespace {

// First half of a surrogate pair. Both halves have to reach the same drawing call, so the code
// that cuts runs and rows asks here.
bool IsHighUnit(WCHAR c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

// Units that agree in all three fields can share one run, since colours, font and mark are then
// the same.
bool SameAttr(const LineAttr& a, const LineAttr& b) {
    return a.colour == b.colour && a.kind == b.kind && a.flags == b.flags;
}

} // namespace

// Where the drawing of one line stands.
struct CEditCtrl::LineDrawState {
    CLineAttrCache::Entry* entry;
    CDC* dc;
    CDC* paintDC;
    int line;
    const CEditLine* rec;
    // Row within the line, 0 for its first.
    int rowIndex;
    CRect rect; // the current row
    // x of column 0; left of the margin, even below 0, when scrolled sideways.
    int lineLeft;
    // Where the next run starts.
    int x;
    int cur; // units of the line drawn so far
    int bottomLimit;
    // Set when the rows reach bottomLimit; the end of the last visible row is then already drawn.
    bool stop;
};

// Right edge of the text area, measured from the left of the display rectangle, which is also the
// origin of the memory bitmap.
int CEditCtrl::RightLimit() {
    CRect rc;
    GetDispRect(&rc);
    return rc.Width() - m_rightMargin;
}

int CEditCtrl::BottomLimit() {
    CRect rc;
    GetDispRect(&rc);
    return rc.Height() - m_bottomMargin;
}

// ---- the paint -------------------------------------------------------------------------

void CEditCtrl::OnPaint() {
    // Created before the checks, since its constructor and destructor validate the window; without
    // them Windows would send WM_PAINT again and again.
    CPaintDC paintDC(this);
    if (!m_data)
        return;
    CRect rc;
    GetDispRect(&rc);
    rc.OffsetRect(-rc.left, -rc.top);
    if (rc.Width() <= 0 || rc.Height() <= 0 || !paintDC.RectVisible(&rc))
        return;
    CDC mem;
    CBitmap bitmap;
    if (!mem.CreateCompatibleDC(&paintDC) ||
        !bitmap.CreateCompatibleBitmap(&paintDC, rc.Width(), rc.Height()))
        return;
    CBitmap* oldBitmap = mem.SelectObject(&bitmap);
    mem.SetBkMode(TRANSPARENT);
    if (!(m_style & ECS_RULEDLINES))
        DropBackBuffer(); // the background layer exists only for the ruled lines
    if (m_style & ECS_RULEDLINES) {
        BuildBackBuffer(&paintDC, rc.Width(), rc.Height());
        mem.BitBlt(0, 0, rc.Width(), rc.Height(), &m_backDC, 0, 0, SRCCOPY);
    }
    PaintContent(&mem, &paintDC);
    // MarkSearchHits gave up during this paint. Lines drawn earlier may still hold hits in their
    // cached attributes, so the cache is emptied now that no entry is in use, and everything is
    // painted again without hits.
    if (m_searchHitsDropped) {
        m_searchHitsDropped = FALSE;
        Disp().GetAttrCache().Invalidate();
        RedrawAll();
    }
    if ((m_style & ECS_HIDEPOINTER) && m_pointerCountdown > 0) {
        int right =
            Disp().m_lineMode == EC_LINEMODE_COLUMN ? Disp().m_wrapWidth + m_leftGap : RightLimit();
        CRect frame(m_leftGap - 10, m_topGap - 10, right + 10, BottomLimit() + 10);
        CBrush brush(Disp().GetColor(EDIT_COLOR_RULE));
        mem.FrameRect(&frame, &brush);
    }
    paintDC.BitBlt(0, 0, rc.Width(), rc.Height(), &mem, 0, 0, SRCCOPY);
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back before
    // both objects are destroyed.
    mem.SelectObject(oldBitmap);
}

// Deleting the DC first releases the bitmap from it. The size of -1 tells FillArea and DrawRun
// that there is no layer.
void CEditCtrl::DropBackBuffer() {
    m_backDC.DeleteDC();
    m_backBitmap.DeleteObject();
    m_backSize = CSize(-1, -1);
}

// The layer is kept from paint to paint and rebuilt when the size differs. Colours, margins and
// row height are not compared, so a change to them needs DropBackBuffer first. The size is stored
// last: after a failed build it stays -1 and FillArea uses plain colour.
void CEditCtrl::BuildBackBuffer(CDC* paintDC, int width, int height) {
    if (m_backSize.cx == width && m_backSize.cy == height && m_backDC.GetSafeHdc())
        return;
    DropBackBuffer();
    if (!m_backDC.CreateCompatibleDC(paintDC) ||
        !m_backBitmap.CreateCompatibleBitmap(paintDC, width, height)) {
        DropBackBuffer();
        return;
    }
    m_backDC.SelectObject(&m_backBitmap);
    CEditDispData& disp = Disp();
    m_backDC.FillSolidRect(0, 0, width, height, disp.GetColor(EDIT_COLOR_BG));
    if (m_style & ECS_RULEDLINES) {
        int right =
            disp.m_lineMode == EC_LINEMODE_COLUMN ? disp.m_wrapWidth + m_leftMargin : RightLimit();
        CBrush brush(disp.GetColor(EDIT_COLOR_RULE));
        for (int i = 1; i <= GetVisibleRows(); i++) {
            // Last pixel line of row i: with a top margin of 4 and rows 16 high, the first rule
            // lies at 4 + 16 - 1 = 19.
            int y = m_topMargin + i * m_rowHeight - 1;
            if (y + 1 > BottomLimit())
                break;
            CRect rule(m_leftGap, y, right, y + 1);
            m_backDC.FillRect(&rule, &brush);
        }
    }
    m_backSize = CSize(width, height);
}

// With a layer present, background is copied from the same coordinates of it, so cleared areas
// keep their ruled lines. dc must therefore share the layer's origin, as the memory DC of OnPaint
// does. An empty rectangle is skipped.
void CEditCtrl::FillArea(CDC* dc, const RECT& rect, COLORREF colour) {
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    if (m_backSize.cx >= 0 && colour == Disp().GetColor(EDIT_COLOR_BG))
        dc->BitBlt(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, &m_backDC,
                   rect.left, rect.top, SRCCOPY);
    else
        dc->FillSolidRect(&rect, colour);
}

void CEditCtrl::PaintContent(CDC* dc, CDC* paintDC) {
    CEditDispData& disp = Disp();
    CRect rc;
    GetDispRect(&rc);
    rc.OffsetRect(-rc.left, -rc.top);
    dc->SetBkColor(disp.GetColor(EDIT_COLOR_BG));
    CFont* oldFont = dc->SelectObject(&m_fontNormal);
    DrawRuler(dc, paintDC);
    int y = m_topMargin;
    if (disp.m_rowCount > 0 && disp.m_rowMap) {
        int hpos = GetScrollPosition(SB_HORZ);
        int firstRow = std::clamp(GetScrollPosition(SB_VERT), 0, disp.m_rowCount - 1);
        // m_rowMap leads from a row to its line. When the upper rows of that line are scrolled
        // out, its top lies above the margin, so y can start below m_topMargin in value.
        int first = disp.m_rowMap[firstRow];
        int last = GetLastVisibleLine();
        if (GetScrollPosition(SB_VERT) < disp.m_rowCount) {
            y = GetLineTop(first);
            for (int line = first; line <= last; line++)
                y = PaintLine(dc, paintDC, hpos, y, line);
        }
    }
    if (m_style & ECS_CURLINE)
        DrawCaretRowLine(dc, paintDC);
    // y is now the bottom of the last line, so this clears what the text leaves free, or the whole
    // text area when no line was drawn.
    FillArea(dc, CRect(0, std::max(y, m_topMargin), rc.right, rc.bottom),
             disp.GetColor(EDIT_COLOR_BG));
    FillArea(dc, CRect(0, 0, rc.right, m_topGap), disp.GetColor(EDIT_COLOR_BG));
    dc->SelectObject(oldFont);
}

// Answers the y where the next line starts, cut at the bottom limit; a line outside the update
// region is not drawn but still takes its height. The sum is made in 64 bits, since rows times row
// height can exceed an int.
int CEditCtrl::PaintLine(CDC* dc, CDC* paintDC, int hpos, int y, int line) {
    const CEditLine* rec = m_data->GetLine(line);
    CRect rc;
    GetDispRect(&rc);
    int bottom = int(std::min<long long>(BottomLimit(),
                                         (long long)y + (long long)rec->m_rowCount * m_rowHeight));
    CRect band(0, y, rc.Width(), bottom);
    if (y > rc.Height() || bottom < m_topMargin || !paintDC->RectVisible(&band))
        return bottom;
    CLineAttrCache& cache = Disp().GetAttrCache();
    CLineAttrCache::Entry* entry = cache.Find(line);
    std::vector<LineAttr> fallback;
    CLineAttrCache::Entry spare;
    if (entry) {
        // The cached entry already holds colours, kinds, links and search hits. Selection and
        // brackets change without a rebuild, so they are laid over it at every paint.
        MarkSelection(entry, line);
        MarkBrackets(entry, line);
    } else {
        entry = cache.Prepare(line);
        if (!entry) { // no memory for the cached attributes: draw from a plain set
            try {
                fallback.assign(size_t(rec->m_length), LineAttr{0, 0, 0});
            } catch (const std::bad_alloc&) {
                return bottom; // nothing to draw with; the next paint tries again
            }
            // The spare entry borrows the vector's memory for this one call and is not marked as
            // built in the cache.
            spare.attrs = fallback.data();
            spare.capacity = spare.count = rec->m_length;
            entry = &spare;
        }
        BuildAttributes(entry, line, rec->m_text);
        if (entry != &spare)
            cache.MarkBuilt(entry, line);
    }
    DrawLine(entry, dc, paintDC, hpos, y, line);
    // The selection flags come off again, or the cached entry would show an old selection at the
    // next paint. Bracket flags stay until MoveBracketMark clears them.
    if (IsLineSelected(line)) {
        for (int i = 0; i < entry->count; i++)
            entry->attrs[i].flags &= BYTE(~LINE_ATTR_SELECTED);
    }
    if (entry == &spare)
        spare.attrs = nullptr; // the vector frees it
    return bottom;
}

// The order matters: ColorLine lays the base, the marking adds flags to it, and the blank kinds
// and link colours overwrite what it set.
void CEditCtrl::BuildAttributes(CLineAttrCache::Entry* entry, int line, const WCHAR* text) {
    ColorLine(m_data, entry, line, text, m_style, m_style2);
    MarkSelection(entry, line);
    MarkSearchHits(entry, line);
    int length = m_data->GetLineLength(line);
    for (int i = 0; i < length && i < entry->count; i++) {
        if (text[i] == 0x3000)
            entry->attrs[i].kind = LINE_ATTR_WIDE_SPACE;
        else if (text[i] == u'\t')
            entry->attrs[i].kind = LINE_ATTR_TAB;
        else if (text[i] == u' ')
            entry->attrs[i].kind = LINE_ATTR_SPACE;
    }
    MarkLinks(entry, line, text);
    MarkBrackets(entry, line);
}

// ---- one line --------------------------------------------------------------------------

void CEditCtrl::DrawLine(CLineAttrCache::Entry* entry, CDC* dc, CDC* paintDC, int hpos, int y,
                         int line) {
    CEditDispData& disp = Disp();
    const CEditLine* rec = m_data->GetLine(line);
    // The values are positional and must follow the field order of LineDrawState.
    LineDrawState s{entry, dc, paintDC, line, rec, 0, CRect(), 0, 0, 0, BottomLimit(), false};
    s.lineLeft = m_leftMargin - hpos * m_columnWidth;
    s.rect = CRect(s.lineLeft, y, RightLimit(), y + m_rowHeight);
    // The line begins above the text area, so drawing starts at its first visible row. With
    // m_firstRow 10 and scroll position 12 that is row 2, whose first unit is m_rowStarts[1], as
    // the array leaves out row 0.
    if (y < m_topMargin) {
        s.rowIndex =
            std::clamp(GetScrollPosition(SB_VERT) - rec->m_firstRow, 0, rec->m_rowCount - 1);
        s.cur = s.rowIndex > 0 ? rec->m_rowStarts[s.rowIndex - 1] : 0;
        s.rect.top = m_topMargin;
        s.rect.bottom = m_topMargin + m_rowHeight;
    }
    s.x = s.lineLeft;
    if (rec->m_rowCount == 1 && hpos > 0) {
        // A long line scrolled far to the right is drawn from a character well left of the
        // pane (its width blocks give that point's x), not from its start.
        int gap = 4 * disp.GetWidths().GetFullWidth() + 4 * m_columnWidth;
        int startX = 0;
        int start = GetLineDrawStart(
            m_data->GetLine(line), &disp, Holder(),
            int(std::min<long long>((long long)hpos * m_columnWidth, INT_MAX)), gap, &startX);
        if (start > 0) {
            s.cur = start;
            s.x = s.lineLeft + startX;
        }
    }
    COLORREF savedBk = dc->SetBkColor(disp.GetColor(EDIT_COLOR_BG));
    const WCHAR* text = rec->m_text;
    int length = rec->Length();
    while (s.cur < length && text[s.cur] != u'\n' && !s.stop && s.rect.top < s.bottomLimit) {
        // Past the right edge nothing more shows on the last row. Earlier rows are still run
        // through, because the text returns to the left on the next one.
        if (s.rowIndex == rec->m_rowCount - 1 && s.x > RightLimit())
            break;
        const LineAttr a = entry->attrs[s.cur];
        int n = (IsHighUnit(text[s.cur]) && s.cur + 1 < length) ? 2 : 1;
        // Normal units join into a run up to the next change of attributes. Tabs and blanks go one
        // at a time so that each gets its own mark: a, b, tab, c makes three runs.
        if (a.kind == LINE_ATTR_NORMAL) {
            while (s.cur + n < length && text[s.cur + n] != u'\n' &&
                   SameAttr(entry->attrs[s.cur + n], a))
                n++;
            // A change of attributes between the halves of a pair must not split it.
            if (IsHighUnit(text[s.cur + n - 1]) && s.cur + n < length)
                n++;
        }
        CFont* font = SelectRunColours(dc, a);
        CFont* oldFont = font ? dc->SelectObject(font) : nullptr;
        int rowBefore = s.rowIndex, xBefore = s.x;
        DrawWrappedRun(s, text + s.cur, n);
        if (a.kind != LINE_ATTR_NORMAL && !s.stop) {
            // A unit that wrapped to the next row was drawn from lineLeft, so its mark starts
            // there.
            int markX = s.rowIndex == rowBefore ? xBefore : s.lineLeft;
            DrawUnitMark(dc, a.kind, markX, s.rect.top, s.x - markX);
        }
        if (oldFont)
            dc->SelectObject(oldFont);
    }
    dc->SetBkColor(savedBk);
    if (!s.stop)
        DrawRowEnd(entry, dc, paintDC, line, s.rowIndex, s.rect.top, s.x);
    // Comes last, because inverting works on the finished pixels of the line.
    for (const EditPos& f : disp.m_flash) {
        if (f.line == line)
            InvertCell(dc, f.column, f.line);
    }
}

// Colours of one run; answers the font it is drawn with (null: the current one).
CFont* CEditCtrl::SelectRunColours(CDC* dc, const LineAttr& a) {
    CEditDispData& disp = Disp();
    if (a.flags & LINE_ATTR_SELECTED) {
        dc->SetBkColor(disp.GetColor(EDIT_COLOR_SELECT));
        // The XOR turns each colour channel into its opposite: 0x0000FF becomes 0xFFFF00.
        dc->SetTextColor((m_style & ECS_KEEPSELCOLOR) ? a.colour : (a.colour ^ 0xFFFFFF));
    } else {
        bool hit = (a.flags & LINE_ATTR_SEARCH_HIT) != 0;
        dc->SetBkColor(disp.GetColor(hit ? EDIT_COLOR_SEARCH : EDIT_COLOR_BG));
        dc->SetTextColor(a.colour);
    }
    // A bracket inside a link is underlined, not bold, as one font has to be chosen.
    if (a.flags & LINE_ATTR_LINK)
        return &m_fontUnderline;
    return (a.flags & LINE_ATTR_BRACKET) ? &m_fontBold : nullptr;
}

// Cuts the run at the row starts; m_rowStarts[rowIndex] is where the next row begins. A run of 8
// units from 7 with the next row at 10 gives 3 units here and 5 below. A run that ends exactly
// there stays whole, and the following run finds part 0 and just draws the row end.
int CEditCtrl::DrawWrappedRun(LineDrawState& s, const WCHAR* text, int units) {
    const CEditLine* rec = s.rec;
    while (s.rowIndex < rec->m_rowCount - 1 && s.cur + units > rec->m_rowStarts[s.rowIndex]) {
        int part = rec->m_rowStarts[s.rowIndex] - s.cur;
        // A pair that straddles the row start goes to the next row whole.
        if (part > 0 && IsHighUnit(text[part - 1]))
            part--;
        if (part > 0 && s.rect.bottom > m_topMargin)
            s.x =
                DrawRun(s.dc, s.paintDC, text, part, s.x, s.rect.top, s.rect.right, s.rect.bottom);
        DrawRowEnd(s.entry, s.dc, s.paintDC, s.line, s.rowIndex, s.rect.top, s.x);
        s.rowIndex++;
        s.rect.top += m_rowHeight;
        s.rect.bottom = std::min(s.rect.top + m_rowHeight, s.bottomLimit);
        s.x = s.lineLeft;
        text += part;
        units -= part;
        s.cur += part;
        if (s.rect.top >= s.bottomLimit) {
            s.stop = true;
            return s.x;
        }
    }
    if (units > 0) {
        s.x = DrawRun(s.dc, s.paintDC, text, units, s.x, s.rect.top, s.rect.right, s.rect.bottom);
        s.cur += units;
    }
    return s.x;
}

int CEditCtrl::DrawRun(CDC* dc, CDC* paintDC, const WCHAR* text, int units, int left, int top,
                       int right, int bottom) {
    CEditDispData& disp = Disp();
    int hpos = GetScrollPosition(SB_HORZ);
    int saved = dc->SaveDC();
    // Text scrolled sideways starts left of the margin and would run into the line numbers without
    // this clip. RestoreDC lifts it again.
    dc->IntersectClipRect(m_leftMargin, m_topMargin, RightLimit(), BottomLimit());
    int x;
    // The first unit is enough to tell a tab, since DrawLine gives each tab a run of its own.
    if ((m_style & ECS_SMOOTHTEXT) && m_trueType && text[0] != u'\t') {
        x = DrawSmoothText(dc, text, units, left, top, right, bottom);
    } else {
        // Over the layer, text on the plain background is drawn without filling, or the ruled
        // lines beneath would vanish. Selection and search colours are filled in.
        UINT options = (m_backSize.cx >= 0 && dc->GetBkColor() == disp.GetColor(EDIT_COLOR_BG))
                           ? 0
                           : ETO_OPAQUE;
        RECT rect = {left, top, right, bottom};
        x = DrawEditText(disp.m_tabAsSpace, dc, paintDC, text, units, rect, &disp.GetWidths(),
                         m_leftMargin - hpos * m_columnWidth, options, m_caretOffset, 0);
    }
    dc->RestoreDC(saved);
    return x;
}

// Blends each glyph into its background pixel by pixel. The advances come from the same width
// cache that InvertCell uses. The loop ends at the right edge, so the x answered can fall short of
// the full run.
int CEditCtrl::DrawSmoothText(CDC* dc, const WCHAR* text, int units, int left, int top, int right,
                              int bottom) {
    CCharWidthCache& widths = Disp().GetWidths();
    TEXTMETRIC tm{};
    dc->GetTextMetrics(&tm);
    COLORREF fg = dc->GetTextColor(), bg = dc->GetBkColor();
    // FIXED holds the fraction first, so {0, 1} is 1.0.
    const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    std::vector<BYTE> glyph;
    int x = left;
    for (int i = 0; i < units && x < right;) {
        char32_t cp = GetCodePoint(text + i);
        i += cp > 0xFFFF ? 2 : 1;
        int advance = widths.GetAdvance(dc, UINT(cp), nullptr);
        FillArea(dc, CRect(x, top, x + advance, bottom), bg);
        GLYPHMETRICS gm{};
        // The first call asks for the size alone. A space, or a glyph without a bitmap, gets just
        // the background filled above.
        DWORD size = cp == u' ' ? GDI_ERROR
                                : dc->GetGlyphOutline(UINT(cp), GGO_GRAY8_BITMAP, &gm, 0, nullptr,
                                                      &identity);
        if (size != GDI_ERROR && size > 0) {
            glyph.assign(size, 0);
            dc->GetGlyphOutline(UINT(cp), GGO_GRAY8_BITMAP, &gm, size, glyph.data(), &identity);
            // Bitmap rows are padded to 4 bytes: a glyph 10 pixels wide has rows of 12.
            int pitch = int((gm.gmBlackBoxX + 3) & ~3u);
            for (int row = 0; row < int(gm.gmBlackBoxY); row++) {
                for (int col = 0;
                     col < int(gm.gmBlackBoxX) && size_t(row * pitch + col) < glyph.size(); col++) {
                    int w = glyph[size_t(row * pitch + col)];
                    if (w <= 0)
                        continue;
                    // The grey levels run from 0 to 64. With w 16, text 0 and background 255 the
                    // channel becomes 0 + 48 * 255 / 64 = 191.
                    auto mix = [w](int t, int b) { return w * t / 64 + (64 - w) * b / 64; };
                    COLORREF c =
                        RGB(mix(GetRValue(fg), GetRValue(bg)), mix(GetGValue(fg), GetGValue(bg)),
                            mix(GetBValue(fg), GetBValue(bg)));
                    // The y of the glyph origin counts upwards from the baseline: top 100, ascent
                    // 12 and origin 9 put the first bitmap row at 103.
                    dc->SetPixel(x + gm.gmptGlyphOrigin.x + col,
                                 top + tm.tmAscent - gm.gmptGlyphOrigin.y + row, c);
                }
            }
        }
        x += advance;
    }
    return x;
}

// ---- row ends and the left strip -------------------------------------------------------

void CEditCtrl::DrawRowEnd(CLineAttrCache::Entry* entry, CDC* dc, CDC* paintDC, int line,
                           int rowIndex, int y, int x) {
    if (y < m_topMargin)
        return;
    CEditDispData& disp = Disp();
    COLORREF saved = dc->GetBkColor();
    CRect rc;
    GetDispRect(&rc);
    rc.OffsetRect(-rc.left, -rc.top);
    const CEditLine* rec = m_data->GetLine(line);
    // The memory bitmap is new at each paint, so the rest of the row has to be filled as well.
    if (x < rc.right)
        FillArea(dc, CRect(std::max(x, m_leftMargin), y, rc.right, y + m_rowHeight),
                 disp.GetColor(EDIT_COLOR_BG));
    if (x >= m_leftMargin) {
        if (rowIndex == rec->m_rowCount - 1) {
            CRect cell(x, y, std::min(x + m_columnWidth, RightLimit()), y + m_rowHeight);
            int length = rec->Length();
            if (IsLineSelected(line) && !disp.m_box && line != disp.m_selEnd.line)
                FillArea(dc, cell, disp.GetColor(EDIT_COLOR_SELECT));
            else if (length < entry->count && (entry->attrs[length].flags & LINE_ATTR_SEARCH_HIT))
                FillArea(dc, cell, disp.GetColor(EDIT_COLOR_SEARCH));
            if (m_style & ECS_SHOWLINEFEED) {
                if (line == m_data->GetLineCount() - 1)
                    DrawEofMark(dc, rc, y, x);
                else
                    DrawLineEndMark(dc, rc, y, x);
            }
        } else if (m_style & ECS_SHOWWRAP) {
            DrawWrapMark(dc, rc, y, x);
        }
    }
    // The strip is cleared before the change mark and the line number are drawn on it.
    CRect strip(0, y, m_leftMargin, y + m_rowHeight);
    if (paintDC->RectVisible(&strip))
        FillArea(dc, strip, disp.GetColor(EDIT_COLOR_BG));
    if (m_leftGap > 1 && (m_style & ECS_CHANGEMARKS) && m_data->IsLineChanged(line))
        FillArea(dc, CRect(m_leftGap / 2 + 1, y, m_leftGap, y + m_rowHeight),
                 disp.GetColor(EDIT_COLOR_KEYWORD));
    if (m_style & ECS_LINENUMBERS)
        DrawLineNumber(dc, paintDC, line, rowIndex, y);
    dc->SetBkColor(saved);
}

// The caret highlight goes by row, so one row of a wrapped line can have it. The separator is
// drawn on each row and joins into one line, while the number stands on the first row only.
void CEditCtrl::DrawLineNumber(CDC* dc, CDC*, int line, int rowIndex, int y) {
    CEditDispData& disp = Disp();
    const CEditLine* rec = m_data->GetLine(line);
    BOOL caretRow = rec->m_firstRow + rowIndex == RowOfPos(m_data->GetCursor(), FALSE);
    if (caretRow)
        FillArea(dc, CRect(m_leftGap, y, m_leftMargin - m_digitWidth, y + m_rowHeight),
                 disp.GetColor(EDIT_COLOR_SELECT));
    if (rowIndex == 0) {
        CString number;
        number.Format(u"%d", line + 1);
        // Aligned to the right: with 4 digits reserved, 8 pixels a digit and a gap of 6, number 37
        // starts at (4 - 2 + 1) * 8 + 6 = 30.
        int x = (m_lineNumberDigits - number.GetLength() + 1) * m_digitWidth + m_leftGap;
        COLORREF key = disp.GetColor(EDIT_COLOR_KEYWORD);
        dc->SetBkColor(disp.GetColor(caretRow ? EDIT_COLOR_SELECT : EDIT_COLOR_BG));
        dc->SetTextColor(caretRow ? ((m_style & ECS_KEEPSELCOLOR) ? key : key ^ 0xFFFFFF)
                                  : disp.GetColor(EDIT_COLOR_RULER));
        CFont* old = dc->SelectObject(&m_fontNormal);
        dc->ExtTextOut(x, y + m_caretOffset, 0, nullptr, number, nullptr);
        dc->SelectObject(old);
    }
    CPen* oldPen = dc->SelectObject(disp.GetRulerPen());
    int sx = m_leftMargin - m_columnWidth / 2 - 1;
    dc->MoveTo(sx, y);
    dc->LineTo(sx, y + m_rowHeight);
    dc->SelectObject(oldPen);
}

// ---- marks -----------------------------------------------------------------------------

BOOL CEditCtrl::MarkVisible(int x, int y, int w, int h) {
    // A mark that lies partly inside the text area counts as visible.
    return x + w > m_leftMargin && x < RightLimit() && y + h > m_topMargin && y < BottomLimit();
}

// Each kind has its own style bit. Whatever is neither space nor tab is treated as the wide space,
// so callers must not pass LINE_ATTR_NORMAL.
void CEditCtrl::DrawUnitMark(CDC* dc, BYTE kind, int x, int t, int advance) {
    UINT need = kind == LINE_ATTR_SPACE ? ECS_SHOWSPACE
                : kind == LINE_ATTR_TAB ? ECS_SHOWTAB
                                        : ECS_SHOWWIDESPACE;
    if (!(m_style & need) || !MarkVisible(x, t, advance, m_textHeight))
        return;
    int h = m_textHeight, w = Disp().GetWidths().GetColumnWidth();
    CPen* old = dc->SelectObject(Disp().GetMarkPen());
    if (kind == LINE_ATTR_SPACE) {
        POINT p[4] = {{x, t + h - 2},
                      {x, t + h - 1},
                      {x + advance - 2, t + h - 1},
                      {x + advance - 2, t + h - 3}};
        dc->Polyline(p, 4);
    } else if (kind == LINE_ATTR_TAB) {
        // The tip is on the right. LineTo moves the current point, so the pen returns to the tip
        // before the second arm.
        dc->MoveTo(x + w - w / 4 - 1, t + h / 2);
        dc->LineTo(x + w / 4, t + h / 2 + h / 4);
        dc->MoveTo(x + w - w / 4 - 1, t + h / 2);
        dc->LineTo(x + w / 4, t + h / 2 - h / 4);
    } else {
        // The first point is repeated to close the box, which Polyline does not do itself.
        POINT p[5] = {{x + 1, t + 2},
                      {x + advance - 2, t + 2},
                      {x + advance - 2, t + h - 2},
                      {x + 1, t + h - 2},
                      {x + 1, t + 2}};
        dc->Polyline(p, 5);
    }
    dc->SelectObject(old);
}

// Arrow pointing down: with a text height of 16 the stem runs from t + 4 to t + 12, and both arms
// rise by 4 from its foot.
void CEditCtrl::DrawLineEndMark(CDC* dc, const RECT&, int t, int x) {
    int h = m_textHeight, w = Disp().GetWidths().GetColumnWidth();
    if (!MarkVisible(x, t, w, h))
        return;
    CPen* old = dc->SelectObject(Disp().GetMarkPen());
    int x0 = x + w / 2 + 1, yb = t + h - h / 8 - 2;
    dc->MoveTo(x0, t + h / 8 + 2);
    dc->LineTo(x0, yb);
    dc->LineTo(x0 + w / 2, yb - h / 4);
    dc->MoveTo(x0, yb);
    dc->LineTo(x + 1, yb - h / 4);
    dc->SelectObject(old);
}

// Arrow pointing left, two columns wide, hence the doubled width in the visibility test.
void CEditCtrl::DrawEofMark(CDC* dc, const RECT&, int t, int x) {
    int h = m_textHeight, w = Disp().GetWidths().GetColumnWidth();
    if (!MarkVisible(x, t, 2 * w, h))
        return;
    CPen* old = dc->SelectObject(Disp().GetMarkPen());
    int tip = x + w / 4 + 1, mid = t + h / 2;
    dc->MoveTo(x + 2 * w - m_columnWidth / 4 - 3, mid);
    dc->LineTo(tip, mid);
    dc->LineTo(tip + w / 2, mid + h / 4);
    dc->MoveTo(tip, mid);
    dc->LineTo(tip + w / 2, mid - h / 4);
    dc->SelectObject(old);
}

// Arrow head without a stem, its tip on the left.
void CEditCtrl::DrawWrapMark(CDC* dc, const RECT&, int t, int x) {
    int h = m_textHeight, w = Disp().GetWidths().GetColumnWidth();
    if (!MarkVisible(x, t, w, h))
        return;
    CPen* old = dc->SelectObject(Disp().GetMarkPen());
    int tip = x + w / 4, mid = t + h / 2;
    dc->MoveTo(tip, mid);
    dc->LineTo(x + w - m_columnWidth / 4 - 1, mid + h / 4);
    dc->MoveTo(tip, mid);
    dc->LineTo(x + w - m_columnWidth / 4 - 1, mid - h / 4);
    dc->SelectObject(old);
}

void CEditCtrl::InvertCell(CDC* dc, int column, int line) {
    EditPos pos = {column, line};
    // An edit may have removed the stored position. ClampPos then alters the copy, and nothing is
    // inverted.
    m_data->ClampPos(pos);
    if (pos.column != column || pos.line != line)
        return;
    CPoint p = PosToPoint(pos, FALSE);
    char32_t cp = m_data->GetCharAt(line, column);
    // Where there is no character, the cell is as wide as a space.
    int advance = Disp().GetWidths().GetAdvance(nullptr, UINT(cp ? cp : u' '), Holder());
    CRect cell(p.x, p.y + m_caretOffset, p.x + advance, p.y + m_caretOffset + m_textHeight);
    dc->InvertRect(&cell);
}

void CEditCtrl::DrawCaretRowLine(CDC* dc, CDC* paintDC) {
    CEditDispData& disp = Disp();
    CRect rc;
    GetDispRect(&rc);
    // Last pixel line of the caret row: margin 20, caret row 7, scroll position 5 and rows of 16
    // give 20 + 3 * 16 - 1 = 67. A caret row scrolled out above fails the test below.
    int y = m_topMargin + (disp.m_caretRow - GetScrollPosition(SB_VERT) + 1) * m_rowHeight - 1;
    CRect band(m_leftMargin, y, rc.Width(), y + 1);
    if (y <= m_topMargin || y >= rc.Height() || !paintDC->RectVisible(&band))
        return;
    int right = rc.Width();
    // In column mode the line stops at the wrap column: 80 columns with 10 scrolled, 8 pixels each
    // and a margin of 40 end at 600.
    if (disp.m_lineMode == EC_LINEMODE_COLUMN)
        right = int(std::min<long long>(
            right, (long long)m_columnWidth * (disp.m_wrapColumns - GetScrollPosition(SB_HORZ)) +
                       m_leftMargin));
    CPen* old = dc->SelectObject(disp.GetRulerPen());
    dc->MoveTo(m_leftMargin, y);
    dc->LineTo(right, y);
    dc->SelectObject(old);
}

// ---- attribute marking -----------------------------------------------------------------

void CEditCtrl::MarkSelection(CLineAttrCache::Entry* entry, int line) {
    if (!IsLineSelected(line))
        return;
    CEditDispData& disp = Disp();
    int from = 0, to = m_data->GetLineLength(line);
    if (disp.m_box) {
        Holder();
        m_data->GetBoxColumns(line, &from, &to);
    } else {
        if (line == disp.m_selStart.line)
            from = disp.m_selStart.column;
        if (line == disp.m_selEnd.line)
            to = disp.m_selEnd.column;
    }
    for (int i = std::max(from, 0); i < to && i < entry->count; i++)
        entry->attrs[i].flags |= LINE_ATTR_SELECTED;
}

// Repeats the search behind each match; column grows in every round, so the loop ends. It may
// reach lineLength, where a match of the line break itself can begin.
void CEditCtrl::MarkSearchHits(CLineAttrCache::Entry* entry, int line) {
    RegexProgram* program = m_searchPattern.GetProgram();
    if (!m_searchPattern.m_highlight || !program)
        return;
    int lineLength = m_data->GetLineLength(line);
    for (int column = 0; column <= lineLength;) {
        int length = 0;
        int at = m_data->SearchInLine(line, column, 1, &length, program);
        if (at < 0 && m_data->SearchWasTooComplex()) {
            // Every line on show would spend the engine's whole budget at every paint and
            // freeze the window: the highlight ends here.
            m_searchPattern.m_highlight = FALSE;
            // OnPaint reads this after the lines are drawn and paints again without hits.
            m_searchHitsDropped = TRUE;
            break;
        }
        if (at < 0)
            break;
        if (length <= 0) {
            // an empty match marks nothing: the search goes on after its character
            if (at >= lineLength)
                break;
            // Steps over a whole character, so that the next search does not start between the
            // halves of a surrogate pair.
            column = at + EditLexer::CharUnits(m_data->GetLineText(line) + at);
            continue;
        }
        int end = at + length;
        // Index lineLength stands for the line break, hence the + 1. In a line of 5 a match at 3
        // with length 3 marks 3, 4 and 5, and DrawRowEnd colours the last.
        for (int i = at; i < std::min(end, lineLength + 1) && i < entry->count; i++)
            entry->attrs[i].flags |= LINE_ATTR_SEARCH_HIT;
        if (end > lineLength)
            break; // the match runs over the line break
        column = end;
        if (column >= lineLength)
            break;
    }
}

void CEditCtrl::MarkLinks(CLineAttrCache::Entry* entry, int line, const WCHAR* text) {
    if (!(m_style & ECS_LINKS))
        return;
    std::vector<std::pair<int, int>> links;
    try {
        FindLinks(text, m_data->GetLineLength(line), links);
    } catch (const std::bad_alloc&) {
        return; // short of memory: the line shows without its links
    }
    COLORREF colour = Disp().GetColor(EDIT_COLOR_KEYWORD);
    for (const auto& [start, end] : links) {
        for (int i = start; i < end && i < entry->count; i++) {
            entry->attrs[i].flags |= LINE_ATTR_LINK;
            entry->attrs[i].colour = colour;
        }
    }
}

// An empty slot has line -1 and so matches no line. The count check covers a mark whose column an
// edit has cut off.
void CEditCtrl::MarkBrackets(CLineAttrCache::Entry* entry, int line) {
    for (const EditPos& b : Disp().m_brackets) {
        if (b.line == line && b.column >= 0 && b.column < entry->count)
            entry->attrs[b.column].flags |= LINE_ATTR_BRACKET;
    }
}

// ---- the ruler -------------------------------------------------------------------------

void CEditCtrl::DrawRuler(CDC* dc, CDC* paintDC) {
    if (!(m_style & ECS_RULER))
        return;
    CRect strip(0, 0, RightLimit(), m_topMargin);
    if (!paintDC->RectVisible(&strip))
        return;
    CEditDispData& disp = Disp();
    COLORREF bg = disp.GetColor(EDIT_COLOR_BG);
    int base = m_topMargin - 3, right = RightLimit();
    // x of column 0, left of the margin when scrolled sideways. Cells that end before the margin
    // are skipped, and one that straddles it is cut by the clip region.
    int cellsLeft = m_leftMargin - GetScrollPosition(SB_HORZ) * m_columnWidth;
    int cellWidth = 10 * m_columnWidth;
    long long wrap = disp.m_wrapColumns;
    CRect caret(m_caretPoint.x + 1, m_topGap, std::min(right, m_caretPoint.x + m_columnWidth),
                base);
    dc->FillSolidRect(&strip, bg);
    CPen* oldPen = dc->SelectObject(disp.GetRulerPen());
    dc->MoveTo(m_leftGap, base);
    dc->LineTo(m_leftMargin, base);
    int saved = dc->SaveDC();
    dc->IntersectClipRect(m_leftMargin, 0, right, m_topMargin);
    for (long long k = 0; cellsLeft + k * cellWidth < right; k++) {
        int left = int(cellsLeft + k * cellWidth);
        if (left + cellWidth >= m_leftMargin)
            DrawRulerCell(dc, k, left, caret, base);
        if (k * 10 > wrap)
            break;
    }
    dc->RestoreDC(saved);
    dc->SelectObject(oldPen);
}

// One ruler cell of ten columns numbered k x 10: the caret part, the digits and the ticks.
void CEditCtrl::DrawRulerCell(CDC* dc, long long k, int left, const CRect& caret, int base) {
    CEditDispData& disp = Disp();
    COLORREF bg = disp.GetColor(EDIT_COLOR_BG), sel = disp.GetColor(EDIT_COLOR_SELECT);
    COLORREF key = disp.GetColor(EDIT_COLOR_KEYWORD);
    COLORREF hiText = (m_style & ECS_KEEPSELCOLOR) ? key : key ^ 0xFFFFFF;
    int right = RightLimit(), cellRight = left + 10 * m_columnWidth;
    long long wrap = disp.m_wrapColumns;
    int cellsLeft = m_leftMargin - GetScrollPosition(SB_HORZ) * m_columnWidth;
    CRect hit(0, 0, 0, 0);
    if (hit.IntersectRect(caret, CRect(left, m_topGap, cellRight, base)))
        dc->FillSolidRect(&hit, sel);
    CString number;
    number.Format(u"%d", int(k * 10));
    // The digits go out one by one, so that those over the caret's column can take the highlight
    // colours, clipped to their own cell.
    for (int i = 0; i < number.GetLength(); i++) {
        int dx = left + 2 + i * m_columnWidth;
        CRect digit(dx, m_topGap, dx + m_columnWidth, base);
        bool onCaret = hit.IntersectRect(digit, caret) != 0;
        dc->SetBkColor(onCaret ? sel : bg);
        dc->SetTextColor(onCaret ? hiText : disp.GetColor(EDIT_COLOR_RULER));
        dc->ExtTextOut(dx, m_topGap, onCaret ? (ETO_CLIPPED | ETO_OPAQUE) : 0,
                       onCaret ? &digit : nullptr, number.GetString() + i, 1, nullptr);
    }
    long long wrapX = cellsLeft + wrap * m_columnWidth;
    // The base line ends at the wrap column, plus 1 because LineTo leaves out its end pixel. With
    // cellsLeft 40, wrap 35 and 8 pixels a column wrapX is 320, so the cell from 280 to 360 gets
    // its line up to 321.
    int baseRight = int(std::min<long long>(cellRight, wrapX + 1));
    dc->MoveTo(left, base);
    dc->LineTo(baseRight, base);
    dc->MoveTo(left, m_topGap);
    dc->LineTo(left, base);
    // The ticks stop at the wrap column too: with wrap 35 the cell of 30 gets 31 to 35. The fifth
    // is half a row high, the others a quarter.
    for (int j = 1; j < 10 && k * 10 + j <= wrap; j++) {
        int tx = left + j * m_columnWidth;
        if (tx >= right)
            break;
        dc->MoveTo(tx, base);
        dc->LineTo(tx, base - (j == 5 ? m_rowHeight / 2 : m_rowHeight / 4));
    }
}
