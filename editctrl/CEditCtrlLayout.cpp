// CEditCtrl: metrics, margins, scrolling answers, wrapping into rows, relayout, invalidation.
#include "editctrl/CEditCtrl.h"

#include <algorithm>
#include <climits>

#include "editctrl/CFontDCHolder.h"
#include "editctrl/EditMeasure.h"
#include "platform/window/imm.h"
#include "platform/window/msgbox.h"

namespace {

// Font and window size are turned into margins, wrap width, display rows and scroll ranges, and
// changed areas are marked for painting. RecalcMetrics sets the order, since each step uses the
// one before: font, margins, wrap width, rows, visible rows, scroll bars, caret. Rows and lines
// are linked both ways: m_rowMap gives the line of a row, and a line record holds its first row
// and row count. After an edit NotifyTextChanged lets UpdateAfterEdit choose between remeasuring
// one line and the full path, then tells the other panes. Invalidating methods with "Own" in their
// names stay in this pane; their counterparts also send to the others.
int DecimalDigits(int n) {
    int digits = 1;
    for (; n >= 10; n /= 10)
        digits++;
    return digits;
}

// Products of rows or columns and pixels are formed in 64 bits and limited here, so a very long
// text gives INT_MAX and not a wrapped negative number.
int ClampInt(long long v) {
    return int(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

} // namespace

// ---- metrics ---------------------------------------------------------------------------

void CEditCtrl::RecalcMetrics() {
    if (!m_hWnd || !m_data)
        return;
    CEditDispData& disp = Disp();
    disp.SetFontDC(nullptr);
    MeasureFont();
    CalcMargins();
    CRect rc;
    GetDispRect(&rc);
    if (disp.m_lineMode == EC_LINEMODE_WINDOW) {
        // Uses the margins and the column width, so it must come after MeasureFont and
        // CalcMargins.
        SetWrapWidth(rc.Width());
    } else if (disp.m_lineMode == EC_LINEMODE_COLUMN) {
        if (disp.m_wrapColumns < 1)
            disp.m_wrapColumns = 80;
        long long w = (long long)disp.m_wrapColumns * m_columnWidth;
        // 80 columns of 8 pixels give 640; a product beyond the int range falls back to 400
        // pixels.
        disp.m_wrapWidth = (w <= 0 || w > INT_MAX) ? 400 : int(w);
        UpdateImeArea();
    }
    RecalcDispRows(TRUE, 0, 0);
    CalcVisibleRows();
    UpdateScrollBars();
    // The caret exists only while the window has focus, so it is rebuilt for the new metrics just
    // in that case.
    if (HasFocusNow()) {
        CreateEditCaret(TRUE);
        UpdateCaret(FALSE, FALSE, FALSE);
    }
    LOGFONTW lf{};
    m_fontNormal.GetLogFont(&lf);
    HIMC imc = ImmGetContext(m_hWnd);
    ImmSetCompositionFontW(imc, &lf);
    ImmReleaseContext(m_hWnd, imc);
    DropBackBuffer();
    InvalidateAll();
}

// The width cache and the pane's metrics from the normal font.
void CEditCtrl::MeasureFont() {
    CDC* dc = GetDC();
    CFont* old = dc->SelectObject(&m_fontNormal);
    TEXTMETRIC tm{};
    dc->GetTextMetrics(&tm);
    m_trueType = (tm.tmPitchAndFamily & TMPF_TRUETYPE) ? TRUE : FALSE;
    CCharWidthCache& widths = Disp().GetWidths();
    widths.Init(dc);
    int digit = widths.GetCharWidth(dc, u'0', nullptr);
    m_digitWidth = widths.AdvanceOf(digit);
    m_textHeight = tm.tmHeight + tm.tmExternalLeading;
    m_rowHeight = m_textHeight + m_lineSpacing;
    // The average width gets the same extra that AdvanceOf adds to a digit: a digit of 7 advancing
    // by 9 and an average of 8 give 10.
    m_columnWidth = tm.tmAveCharWidth + (widths.AdvanceOf(digit) - digit);
    // Other methods divide by this width, so it must not be zero.
    if (m_columnWidth <= 0)
        m_columnWidth = 1;
    // The old font must go back into the DC before the DC is released, or m_fontNormal would stay
    // selected in it.
    dc->SelectObject(old);
    ReleaseDC(dc);
}

void CEditCtrl::CalcMargins() {
    int lines = m_data ? m_data->GetLineCount() : 1;
    // At least two digits are reserved, so the margin does not change until the text reaches 100
    // lines.
    m_lineNumberDigits = std::max(2, DecimalDigits(lines));
    // Room for two more digits surrounds the number: 120 lines, a digit width of 8 and a gap of 4
    // give (3 + 2) * 8 + 4 = 44.
    m_leftMargin = (m_style & ECS_LINENUMBERS) ? (m_lineNumberDigits + 2) * m_digitWidth + m_leftGap
                                               : m_leftGap;
    m_topMargin = (m_style & ECS_RULER) ? m_rowHeight + m_topGap - m_caretOffset + 4 : m_topGap;
}

void CEditCtrl::CalcVisibleRows() {
    CRect rc;
    GetDispRect(&rc);
    int rowHeight = m_rowHeight > 0 ? m_rowHeight : 1;
    // The added row stands for one partly shown at the bottom: 310 pixels with 20-pixel rows give
    // 15 + 1 = 16. GetVScrollPage takes it off again.
    m_visibleRows = (rc.Height() - m_bottomMargin - m_topMargin) / rowHeight + 1;
}

BOOL CEditCtrl::ShowsWholeText() {
    if (!m_data)
        return TRUE;
    CRect rc;
    GetDispRect(&rc);
    int rowHeight = m_rowHeight > 0 ? m_rowHeight : 1;
    // Here a partly shown row does not count, so the extra row of CalcVisibleRows is left out.
    long long wholeRows = (rc.Height() - m_bottomMargin - m_topMargin) / rowHeight;
    long long width = (long long)rc.Width() - m_leftMargin - m_rightMargin;
    return Disp().m_rowCount <= wholeRows && m_data->GetWidestWidth() <= width;
}

int CEditCtrl::GetVisibleRows() {
    return m_visibleRows;
}

int CEditCtrl::GetVisibleCols() {
    CRect rc;
    GetDispRect(&rc);
    return (rc.Width() - m_rightMargin - m_leftMargin) / m_columnWidth + 1;
}

// ---- scrolling answers -----------------------------------------------------------------

int CEditCtrl::GetHScrollMax() {
    long long cols = (long long)m_data->GetWidestWidth() / m_columnWidth + 1;
    // Wrapped text needs no range beyond the wrap column; without wrapping m_wrapColumns is
    // INT_MAX and the widest line decides. A width of 805 with 8-pixel columns gives 101, or 80
    // when wrapped at 80.
    return ClampInt(std::min<long long>(cols, Disp().m_wrapColumns));
}

int CEditCtrl::GetContentWidth() {
    return ClampInt(((long long)GetHScrollMax() + 1) * m_columnWidth + m_leftMargin);
}

int CEditCtrl::GetContentHeight() {
    long long rows = Disp().m_rowCount + ((m_style & ECS_EXTRAROW) ? 1 : 0);
    return ClampInt(rows * m_rowHeight + m_topMargin);
}

int CEditCtrl::GetScrollDeltaX(int oldPos, int newPos) {
    // Old minus new gives the movement of the picture: going from position 5 to 8 with 8-pixel
    // columns moves it by -24.
    return ClampInt(((long long)oldPos - newPos) * m_columnWidth);
}

int CEditCtrl::GetScrollDeltaY(int oldPos, int newPos) {
    return ClampInt(((long long)oldPos - newPos) * m_rowHeight);
}

int CEditCtrl::GetVScrollMax() {
    // Positions count from 0, so 50 rows end at 49, or at 50 when an extra row is shown after the
    // text.
    return (m_style & ECS_EXTRAROW) ? Disp().m_rowCount : Disp().m_rowCount - 1;
}

int CEditCtrl::GetVScrollPage() {
    return GetVisibleRows() - 1;
}
int CEditCtrl::GetHScrollPage() {
    return GetVisibleCols() - 1;
}

void CEditCtrl::OnScrolled(int dx, int, BOOL) {
    if (InParentMode() && dx != 0)
        SendToPanes(ECM_PANE_REDRAW, TRUE, 0);
    if (!m_ensuringCaretVisible)
        UpdateCaret(FALSE, FALSE, FALSE);
    SetPointerShape();
    Notify(ECN_SCROLLED, 0, 0);
}

void CEditCtrl::OnHScroll(UINT sbCode, UINT pos, CScrollBar*) {
    // The scroll bar is looked up here and the argument is ignored, so a caller may pass null, as
    // OnKeyDown does for OnVScroll.
    CScrollWnd::OnHScroll(sbCode, pos, GetScrollBarCtrl(SB_HORZ));
}

void CEditCtrl::OnVScroll(UINT sbCode, UINT pos, CScrollBar*) {
    CScrollWnd::OnVScroll(sbCode, pos, GetScrollBarCtrl(SB_VERT));
}

// ---- wrapping --------------------------------------------------------------------------

void CEditCtrl::SetWrapWidth(int clientWidth) {
    CEditDispData& disp = Disp();
    // One column is kept free at the right: 652 pixels between the margins with 8-pixel columns
    // give 81 - 1 = 80.
    int columns = (clientWidth - m_rightMargin - m_leftMargin) / m_columnWidth - 1;
    // A very narrow window still wraps at 20 columns, so rows can be wider than the pane.
    if (columns < 20)
        columns = 20;
    disp.m_wrapColumns = columns;
    long long w = (long long)columns * m_columnWidth;
    disp.m_wrapWidth = (w <= 0 || w > INT_MAX) ? 400 : int(w);
}

void CEditCtrl::SetLineMode(int mode, int columns, BOOL relayout) {
    if (!m_data)
        return;
    CEditDispData& disp = Disp();
    disp.m_lineMode = mode;
    if (mode == EC_LINEMODE_WINDOW) {
        // Without a window the width stays 0, and SetWrapWidth falls back to its 20 columns.
        CRect rc(0, 0, 0, 0);
        if (m_hWnd)
            GetDispRect(&rc);
        SetWrapWidth(rc.Width());
    } else if (mode == EC_LINEMODE_COLUMN) {
        disp.m_wrapColumns = columns > 0 ? columns : 80;
        long long w = (long long)disp.m_wrapColumns * m_columnWidth;
        disp.m_wrapWidth = (w <= 0 || w > INT_MAX) ? 400 : int(w);
    } else {
        // INT_MAX in both values stands for no wrapping; GetHScrollMax relies on it.
        disp.m_wrapColumns = INT_MAX;
        disp.m_wrapWidth = INT_MAX;
    }
    if (relayout)
        ResetLayout(FALSE);
    UpdateImeArea();
}

int CEditCtrl::CalcLineRows(int line) {
    // Nothing can be measured without a window, so a line counts as one row until the layout is
    // done again.
    if (!m_hWnd)
        return 1;
    CEditLine* rec = m_data->GetLine(line);
    CFontDCHolder* holder = Holder();
    rec->m_width = GetLineWidth(rec, &Disp(), holder, -1);
    // This only raises the recorded maximum. A widest line that got shorter is noticed by the scan
    // at the end of RecalcDispRows.
    if (rec->m_width > m_data->GetWidestWidth())
        m_data->SetWidestLine(rec, rec->m_width);
    return m_data->WrapLine(line, holder);
}

// Rebuilds the row map from firstLine down to the end of the text. Only countToRemeasure lines, or
// the whole rest with remeasureAll, are wrapped anew; the others keep their row count but get a
// new first row, as a change above shifts them.
void CEditCtrl::RecalcDispRows(BOOL remeasureAll, int firstLine, int countToRemeasure) {
    int count = m_data->GetLineCount();
    if (firstLine < 0)
        firstLine = 0;
    if (firstLine >= count)
        return;
    CEditDispData& disp = Disp();
    long long row = 0;
    for (int i = 0; i < firstLine; i++)
        row += m_data->GetLine(i)->m_rowCount;
    for (int i = firstLine; i < count; i++) {
        CEditLine* rec = m_data->GetLine(i);
        int rows = rec->m_rowCount;
        if (remeasureAll || countToRemeasure > 0) {
            rows = CalcLineRows(i);
            countToRemeasure--;
        }
        // A line takes up at least one row, even an empty one, so that each line can be found
        // through the map.
        if (rows < 1)
            rows = 1;
        if (row + rows >= INT_MAX || !disp.ReserveRows(int(row + rows))) {
            MessageBox(u"メモリが確保できません", u"メッセージ", MB_ICONINFORMATION);
            return;
        }
        rec->m_firstRow = int(row);
        rec->m_rowCount = rows;
        for (int r = 0; r < rows; r++)
            disp.m_rowMap[row + r] = i;
        row += rows;
    }
    // The whole text is compared again, since the former widest line may have been shortened or
    // removed.
    CEditLine* widest = m_data->GetLine(0);
    for (int i = 1; i < count; i++) {
        CEditLine* rec = m_data->GetLine(i);
        if (rec->m_width > widest->m_width)
            widest = rec;
    }
    m_data->SetWidestLine(widest, widest->m_width);
    disp.m_rowCount = int(row);
}

// ---- the layout after an edit ----------------------------------------------------------

void CEditCtrl::UpdateAfterEdit(int oldLineCount, int oldLength, int oldRows, int firstLine,
                                BOOL rewrap) {
    (void)oldLength;
    int lines = m_data->GetLineCount();
    int cursorLine = m_data->GetCursor().line;
    // The flag holds for one edit: it is read and reset here, so the next plain edit can take the
    // short path again.
    BOOL forced = m_forceFullLayout;
    m_forceFullLayout = FALSE;
    // The short path needs an unchanged line count and a cursor line that is not the widest.
    // Shortening the widest line could make another one the widest, and only the full scan finds
    // that.
    if (!forced && lines == oldLineCount &&
        m_data->GetLine(cursorLine) != m_data->GetWidestLine()) {
        int rows = CalcLineRows(cursorLine);
        // A line going from 2 rows to 3 pushes the lines below it down by one row, so the map is
        // rebuilt and the whole pane redrawn; with the same row count one line is enough.
        if (rows != oldRows) {
            if (rewrap)
                RecalcDispRows(FALSE, firstLine, 1);
            Redraw(TRUE);
        } else {
            m_data->GetLine(cursorLine)->m_rowCount = rows;
        }
        UpdateScrollBars();
        InvalidateOwnLine(cursorLine);
        return;
    }
    // Added lines and the one they were split from are remeasured: three new lines give 3 + 1 = 4.
    // After a deletion the difference is zero or less, and two lines are taken.
    if (rewrap)
        RecalcDispRows(FALSE, firstLine, std::max(lines - oldLineCount + 1, 2));
    // The line count may have gained or lost a digit, which changes the width of the line number
    // margin.
    CalcMargins();
    UpdateScrollBars();
    Disp().GetAttrCache().Invalidate();
    InvalidateAll();
}

void CEditCtrl::NotifyTextChanged(int oldLineCount, int oldLength, int oldRows, int firstLine) {
    // Read first, because UpdateAfterEdit resets the flag.
    BOOL forced = m_forceFullLayout;
    UpdateAfterEdit(oldLineCount, oldLength, oldRows, firstLine, TRUE);
    if (InParentMode()) {
        // Another pane has no record of a forced layout: a line count that cannot be the
        // current one sends it down the full path as well.
        int values[4] = {forced ? -1 : oldLineCount, oldLength, oldRows, firstLine};
        // The array lives only in this block, so a receiving pane may use the pointer during the
        // call but must not keep it.
        SendToPanes(ECM_PANE_TEXTCHANGED, reinterpret_cast<WPARAM>(values), 0);
    }
}

void CEditCtrl::RecolorLines(int first, int last) {
    if ((m_style & ECS_NOCOLOR) || !m_data)
        return;
    int changed = 0;
    m_data->UpdateLineStates(first, last, m_style, m_style2, &changed);
    // A changed line state can alter colours further down, as an opened comment does, so a change
    // redraws the panes entirely and not just the given lines.
    if (changed)
        RedrawAll();
}

// ---- relayouts -------------------------------------------------------------------------

void CEditCtrl::ResetLayout(BOOL ensureVisible) {
    Relayout(ensureVisible, TRUE);
    SendToPanes(ECM_PANE_RELAYOUT, ensureVisible, 0);
}

// Unlike ResetLayout, this concerns one pane alone; the other panes are not told to lay out again.
void CEditCtrl::ReloadDisplay(BOOL ensureVisible) {
    if (!m_hWnd)
        return;
    // A selection of the text that was replaced means nothing in the new one (a paste would
    // replace whatever now lies at its positions).
    ClearSelection(FALSE);
    Disp().GetAttrCache().Invalidate();
    CalcMargins();
    RecalcDispRows(TRUE, 0, 0);
    RecolorLines(0, -1);
    CalcVisibleRows();
    UpdateScrollBars();
    UpdateCaret(ensureVisible, FALSE, FALSE);
    DropBackBuffer();
    InvalidateAll();
}

void CEditCtrl::Relayout(BOOL ensureVisible, BOOL rewrap) {
    if (!m_hWnd)
        return;
    Disp().GetAttrCache().Invalidate();
    CalcMargins();
    // Without rewrap the rows and colours stay as they are, and just the margins, scroll bars,
    // caret and painting are renewed.
    if (rewrap) {
        RecalcDispRows(TRUE, 0, 0);
        RecolorLines(0, -1);
    }
    CalcVisibleRows();
    UpdateScrollBars();
    UpdateCaret(ensureVisible, FALSE, FALSE);
    DropBackBuffer();
    UpdateImeArea();
    InvalidateAll();
}

void CEditCtrl::OnSize(UINT type, int cx, int cy) {
    CScrollWnd::OnSize(type, cx, cy);
    // A zero width, as when the window is minimized, would wrap the text at the minimum of 20
    // columns for nothing.
    if (cx == 0 || !m_data)
        return;
    // Only in this mode do the rows depend on the window's width; otherwise the costly remeasuring
    // is skipped.
    if (Disp().m_lineMode == EC_LINEMODE_WINDOW) {
        CRect rc;
        GetDispRect(&rc);
        SetWrapWidth(rc.Width());
        RecalcDispRows(TRUE, 0, 0);
    }
    CalcVisibleRows();
    UpdateScrollBars();
    UpdateCaret(FALSE, TRUE, FALSE);
    UpdateImeArea();
    // The class asks for a whole redraw on every size change (CS_HREDRAW | CS_VREDRAW).
    DropBackBuffer();
    Invalidate(FALSE);
}

void CEditCtrl::UpdateImeArea() {
    if (!m_hWnd)
        return;
    CRect rc;
    GetDispRect(&rc);
    rc.left = m_leftMargin;
    rc.top = m_topMargin;
    // With a fixed wrap column the area ends there and not at the window's edge: a margin of 44
    // and 80 columns of 8 pixels give 684.
    if (m_data && Disp().m_lineMode == EC_LINEMODE_COLUMN)
        rc.right = ClampInt(m_leftMargin + (long long)Disp().m_wrapColumns * m_columnWidth);
    m_imeArea = rc;
}

// ---- redrawing and invalidation --------------------------------------------------------

void CEditCtrl::InvalidateAll() {
    if (!m_hWnd)
        return;
    Invalidate(TRUE);
    Notify(ECN_REDRAWN, 0, 0);
}

void CEditCtrl::RedrawAll() {
    SendToPanes(ECM_PANE_REDRAW, TRUE, 0);
    InvalidateAll();
}

void CEditCtrl::Redraw(BOOL erase) {
    if (!m_hWnd)
        return;
    Invalidate(erase);
    Notify(ECN_REDRAWN, 0, 0);
}

void CEditCtrl::InvalidateLine(int line) {
    InvalidateOwnLine(line);
    SendToPanes(ECM_PANE_INVALIDATELINE, WPARAM(line), 0);
}

void CEditCtrl::InvalidateLines(int first, int last) {
    InvalidateOwnLines(first, last);
    SendToPanes(ECM_PANE_INVALIDATELINES, WPARAM(first), LPARAM(last));
}

void CEditCtrl::InvalidateLineNumber(int row) {
    InvalidateOwnLineNumber(row);
    SendToPanes(ECM_PANE_INVALIDATELINENUM, WPARAM(row), 0);
}

void CEditCtrl::InvalidateRuler(int x) {
    InvalidateOwnRuler(x);
    SendToPanes(ECM_PANE_INVALIDATERULER, WPARAM(x), 0);
}

void CEditCtrl::InvalidateOwnLine(int line) {
    InvalidateOwnLines(line, line);
}

void CEditCtrl::InvalidateOwnLines(int first, int last) {
    if (!m_hWnd || !m_data)
        return;
    if (first > last)
        std::swap(first, last);
    // Lines outside the view are cut off first; if none is left, nothing needs painting.
    first = std::max(first, GetFirstVisibleLine());
    last = std::min(last, GetLastVisibleLine());
    if (first > last)
        return;
    CRect rc;
    GetDispRect(&rc);
    int top = GetLineTop(first);
    const CEditLine* rec = m_data->GetLine(last);
    // The bottom is that of the line's last row, so a wrapped line is covered in full.
    long long bottom = GetLineTop(last) + (long long)rec->m_rowCount * m_rowHeight;
    CRect text(m_leftMargin, std::max(top, m_topMargin), rc.right,
               int(std::min<long long>(bottom, rc.bottom)));
    if (text.top < text.bottom) {
        InvalidateRect(&text, FALSE);
        // The rectangle above starts right of the line numbers; this adds the narrow strip at the
        // window's left edge for the same rows, leaving the numbers alone.
        CRect strip(0, text.top, m_leftGap, text.bottom);
        InvalidateRect(&strip, FALSE);
    }
}

void CEditCtrl::InvalidateOwnLineNumber(int row) {
    if (!m_hWnd)
        return;
    int first = GetScrollPosition(SB_VERT);
    if (row < first || row >= first + m_visibleRows)
        return;
    // Rows are placed relative to the first one shown: row 12 with the view starting at row 10, a
    // top margin of 24 and 20-pixel rows has its top at 64.
    int top = m_topMargin + (row - first) * m_rowHeight;
    CRect cell(0, top, m_leftMargin, top + m_rowHeight);
    InvalidateRect(&cell, FALSE);
}

void CEditCtrl::InvalidateOwnRuler(int x) {
    if (!m_hWnd)
        return;
    CRect rc;
    GetDispRect(&rc);
    if (x < m_leftMargin || x > rc.right)
        return;
    CRect cell(x, 0, x + m_columnWidth, m_topMargin);
    InvalidateRect(&cell, FALSE);
}

int CEditCtrl::GetFirstVisibleLine() {
    CEditDispData& disp = Disp();
    if (disp.m_rowCount <= 0 || !disp.m_rowMap)
        return 0;
    // The scroll position may lie past the last row, as with the extra row or after text was
    // deleted, so it is limited before the map is read.
    int row = std::clamp(GetScrollPosition(SB_VERT), 0, disp.m_rowCount - 1);
    return disp.m_rowMap[row];
}

int CEditCtrl::GetLastVisibleLine() {
    CEditDispData& disp = Disp();
    if (disp.m_rowCount <= 0 || !disp.m_rowMap)
        return m_data->GetLineCount() - 1;
    long long row = (long long)GetScrollPosition(SB_VERT) + m_visibleRows - 1;
    // A view reaching below the text ends with the last line; the map has no entry there.
    if (row >= disp.m_rowCount)
        return m_data->GetLineCount() - 1;
    return disp.m_rowMap[std::max<long long>(row, 0)];
}

int CEditCtrl::GetLineTop(int line) {
    long long first = m_data->GetLine(line)->m_firstRow;
    // The result is negative for a line starting above the view: first row 3, scroll position 5, a
    // margin of 4 and 20-pixel rows give 4 - 40 = -36. InvalidateOwnLines therefore limits it to
    // the top margin.
    return ClampInt(m_topMargin + (first - GetScrollPosition(SB_VERT)) * m_rowHeight);
}
