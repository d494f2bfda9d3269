// CEditCtrl: rows of positions, hit testing, the caret and keeping it in view, the selection.
#include "editctrl/CEditCtrl.h"

#include <algorithm>
#include <climits>

#include "editctrl/CFontDCHolder.h"
#include "editctrl/EditMeasure.h"
#include "platform/window/caret.h"
#include "platform/window/imm.h"

namespace {

// Rounds toward minus infinity, where plain C++ division rounds toward zero: with b = 16, a = -1
// gives -1 and a = -17 gives -2. HitTest relies on this so that a point just above the text falls
// in the row before, not in the same row. b must be positive.
int FloorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

// ---- rows and points -------------------------------------------------------------------

int CEditCtrl::RowOfPos(EditPos pos, BOOL preferRowEnd) const {
    // m_rowStarts holds the start columns of the second and later rows of a wrapped line, so it
    // has one entry fewer than m_rowCount. With starts {10, 20}, column 10 passes the first entry
    // and gives the second row.
    const CEditLine* rec = m_data->GetLine(pos.line);
    int k = 0;
    while (k < rec->m_rowCount - 1 && rec->m_rowStarts && rec->m_rowStarts[k] <= pos.column)
        k++;
    // A wrap column belongs to two places, the end of one row and the start of the next. In the
    // example above, preferRowEnd takes column 10 back to the first row, so the caret can stand
    // after that row's last character.
    if (preferRowEnd && k > 0 && rec->m_rowStarts[k - 1] == pos.column)
        k--;
    return rec->m_firstRow + k;
}

int CEditCtrl::RowStart(int row) const {
    CEditDispData& disp = Disp();
    if (!disp.m_rowMap || row < 0 || row >= disp.m_rowCount)
        return 0;
    const CEditLine* rec = m_data->GetLine(disp.m_rowMap[row]);
    int k = row - rec->m_firstRow;
    return (k <= 0 || !rec->m_rowStarts) ? 0 : rec->m_rowStarts[k - 1];
}

int CEditCtrl::RowEnd(int row) const {
    CEditDispData& disp = Disp();
    if (!disp.m_rowMap || row < 0 || row >= disp.m_rowCount)
        return m_data->GetLineLength(0);
    const CEditLine* rec = m_data->GetLine(disp.m_rowMap[row]);
    int k = row - rec->m_firstRow;
    // The end is exclusive: it equals the start of the next row of the same line, or the line
    // length on its last row.
    return (k >= rec->m_rowCount - 1 || !rec->m_rowStarts) ? rec->Length() : rec->m_rowStarts[k];
}

// Pixel width of the first units of a row's text (tabs counted from the row's start).
int CEditCtrl::RowTextWidth(int row, int units) {
    CEditDispData& disp = Disp();
    int line = (disp.m_rowMap && row >= 0 && row < disp.m_rowCount) ? disp.m_rowMap[row] : 0;
    if (units <= 0)
        return 0;
    int start = RowStart(row);
    // A row that begins its line is measured through the line record. A continuation row is
    // measured from its own first character, which is why tabs restart there.
    if (start == 0)
        return GetLineWidth(m_data->GetLine(line), &disp, Holder(), units);
    return GetStringWidth(m_data->GetLineText(line) + start, &disp, Holder(), units);
}

// Gives client pixels for a position, which may lie outside the window. The vertical scroll
// position counts rows and the horizontal one counts columns, hence the two multipliers. pos is a
// copy, so clamping it doesn't touch the caller's value.
CPoint CEditCtrl::PosToPoint(EditPos pos, BOOL preferRowEnd) {
    m_data->ClampPos(pos);
    int row = RowOfPos(pos, preferRowEnd);
    int x = m_leftMargin + RowTextWidth(row, pos.column - RowStart(row)) -
            GetScrollPosition(SB_HORZ) * m_columnWidth;
    int y = m_topMargin + (row - GetScrollPosition(SB_VERT)) * m_rowHeight;
    return CPoint(x, y);
}

// Finds the text position under a client point and always succeeds, because row and column are
// forced into the text. clamp matters just for points above the top margin: TRUE lets them reach
// rows scrolled off the top, FALSE holds them at the first visible row. With row height 16, top
// margin 4 and first row 10, y = -13 gives row 8 or row 10.
BOOL CEditCtrl::HitTest(BOOL clamp, int x, int y, EditPos* pos) {
    CEditDispData& disp = Disp();
    int first = GetScrollPosition(SB_VERT);
    int row = FloorDiv(y - m_topMargin, m_rowHeight > 0 ? m_rowHeight : 1) + first;
    if (!clamp && y < m_topMargin)
        row = first;
    row = std::clamp(row, 0, std::max(0, disp.m_rowCount - 1));
    int line = (disp.m_rowMap && disp.m_rowCount > 0) ? disp.m_rowMap[row] : 0;
    int start = RowStart(row), end = RowEnd(row);
    // Computed in 64 bits since the scroll position times the column width can exceed an int on a
    // very long line. Points left of the text become width 0, the row's first column.
    long long cx =
        (long long)x - m_leftMargin + (long long)GetScrollPosition(SB_HORZ) * m_columnWidth;
    int px = int(std::clamp<long long>(cx, 0, INT_MAX));
    int column = start == 0 ? GetLineCharPos(m_data->GetLine(line), &disp, Holder(), px)
                            : start + GetCharPosFromWidth(m_data->GetLineText(line) + start, &disp,
                                                          Holder(), px);
    *pos = {std::min(column, end), line};
    // The text measured for a continuation row runs on to the end of the line, so the min with end
    // is what keeps the hit in the row that was pointed at.
    m_data->ClampPos(*pos);
    return TRUE;
}

BOOL CEditCtrl::PtInSelection(int x, int y) {
    // HitTest moves a margin point onto the nearest text, so margins are ruled out before it is
    // called.
    if (!HasNonEmptySelection() || x < m_leftMargin || y < m_topMargin)
        return FALSE;
    EditPos hit;
    HitTest(TRUE, x, y, &hit);
    CEditDispData& disp = Disp();
    if (disp.m_box) {
        if (hit.line < disp.m_selStart.line || hit.line > disp.m_selEnd.line)
            return FALSE;
        // A box has its own column span in each line, and the span is half open like the plain
        // selection below: the character at the right edge is not part of it.
        int left = 0, right = 0;
        m_data->GetBoxColumns(hit.line, &left, &right);
        return hit.column >= left && hit.column < right;
    }
    return disp.m_selStart <= hit && hit < disp.m_selEnd;
}

BOOL CEditCtrl::IsLineSelected(int line) const {
    // The end line counts even when the selection stops at its column 0, as it does after
    // SelectLine on a line other than the last.
    return HasNonEmptySelection() && line >= Disp().m_selStart.line && line <= Disp().m_selEnd.line;
}

// ---- the caret -------------------------------------------------------------------------

void CEditCtrl::CreateEditCaret(BOOL recreate) {
    if (!m_hWnd)
        return;
    if (recreate) {
        HideCaret();
        ::DestroyCaret();
    }
    int height = m_textHeight;
    BOOL imeOpen = FALSE;
    if (m_style & ECS_IMECARETCOLOR) {
        HIMC imc = ImmGetContext(m_hWnd);
        imeOpen = ImmGetOpenStatus(imc);
        ImmReleaseContext(m_hWnd, imc);
    }
    if (imeOpen) {
        // Windows draws a caret by XOR with what is on screen, so the bitmap has to hold caret
        // colour XOR background. A caret of 0x0000FF on 0xFFFFFF needs the key 0xFFFF00, which
        // turns white back into 0x0000FF.
        int key =
            int((Disp().GetColor(EDIT_COLOR_CARET) ^ Disp().GetColor(EDIT_COLOR_BG)) & 0xFFFFFF);
        if (CBitmap* bitmap = Disp().GetCaretBitmap(m_caretWidth, height, key))
            CreateCaret(bitmap);
        else
            CreateGrayCaret(m_caretWidth, height);
    } else {
        CreateSolidCaret(m_caretWidth, height);
    }
    if (m_style & ECS_NOBLINK)
        SetCaretBlinkTime(86400000);
    ShowCaret();
}

// Brings the view, the caret and the row markings in line with the cursor. Without focus nothing
// happens unless evenUnfocused is set, and even then the system caret stays untouched, as it
// belongs to the focused window.
void CEditCtrl::UpdateCaret(BOOL ensureVisible, BOOL evenUnfocused, BOOL preferRowEnd) {
    if (!m_hWnd || !m_data)
        return;
    BOOL focus = HasFocusNow();
    if (!focus && !evenUnfocused)
        return;
    EditPos cursor = m_data->GetCursor();
    int row = RowOfPos(cursor, preferRowEnd);
    int rowWidth = RowTextWidth(row, cursor.column - RowStart(row));
    // Clears the ruler mark at the old x; PlaceCaret overwrites m_caretPoint and then invalidates
    // the new one.
    if (focus)
        InvalidateRuler(m_caretPoint.x);
    if (ensureVisible) {
        // A scroll here would place the caret from OnScrolled too; this call places it
        // after the scroll anyway, and measuring a long line twice per keystroke is slow.
        m_ensuringCaretVisible = TRUE;
        // Has to precede PlaceCaret, which works out the caret point from the scroll positions.
        EnsureVisible(rowWidth / m_columnWidth, row);
        m_ensuringCaretVisible = FALSE;
    }
    if (focus)
        PlaceCaret(row, rowWidth);
    OnCaretUpdated();
    CEditDispData& disp = Disp();
    if (row != disp.m_caretRow) {
        int oldRow = disp.m_caretRow;
        InvalidateLineNumber(oldRow);
        InvalidateLineNumber(row);
        if (m_style & ECS_CURLINE) {
            // oldRow was stored by an earlier call and the map may have shrunk since, so it is
            // checked before it is used as an index.
            if (oldRow >= 0 && oldRow < disp.m_rowCount && disp.m_rowMap)
                InvalidateLine(disp.m_rowMap[oldRow]);
            InvalidateLine(cursor.line);
        }
        disp.m_caretRow = row;
    }
    if (m_style & ECS_BRACKETHIGHLIGHT)
        BracketHighlight();
}

// Moves the caret of the focused pane to the cursor shown in the row (parked above the pane
// when that point lies outside the text area) and tells the parent.
void CEditCtrl::PlaceCaret(int row, int rowWidth) {
    EditPos cursor = m_data->GetCursor();
    int x = m_leftMargin + rowWidth - GetScrollPosition(SB_HORZ) * m_columnWidth;
    int y = (row - GetScrollPosition(SB_VERT)) * m_rowHeight + m_topMargin + m_caretOffset;
    CRect rc;
    GetDispRect(&rc);
    // Only y is changed for a parked caret. x keeps its true value, so the ruler still follows the
    // cursor.
    if (x < m_leftMargin || x >= rc.right - m_rightMargin || y < m_topMargin ||
        y >= rc.bottom - m_bottomMargin)
        y = -m_rowHeight;
    CRect old(m_caretPoint.x, m_caretPoint.y, m_caretPoint.x + m_caretWidth,
              m_caretPoint.y + m_textHeight);
    InvalidateRect(&old, FALSE);
    m_caretPoint = CPoint(x, y);
    SetCaretPos(m_caretPoint);
    // Reads m_caretPoint, so it must follow the assignment above.
    PlaceCompositionWindow();
    InvalidateRuler(x);
    Notify(ECN_CARETMOVED, WPARAM(m_data->GetDisplayColumn(cursor.line, cursor.column)),
           LPARAM(cursor.line));
}

// Scrolls by the least amount that brings the cell into view, in columns and rows. On the right a
// spare column is kept: with p = 0 and w = 80, column 79 exceeds 78 and scrolls by 1.
void CEditCtrl::EnsureVisible(int column, int row) {
    int p = GetScrollPosition(SB_HORZ), q = GetScrollPosition(SB_VERT);
    int v = GetVisibleRows(), w = GetVisibleCols();
    int dx = 0, dy = 0;
    if (column < p)
        dx = column - p;
    else if (column > p + w - 2)
        dx = column - p - w + 2;
    // d is the distance kept from the bottom, so the last row allowed is q + v - d. It must not
    // exceed v: with v = 2 and d = 3, a caret on row q would itself count as too low and be
    // scrolled off the top. That is why small windows get smaller values.
    int d = v < 2 ? 1 : ((m_style & ECS_EXTRAROW) && v > 2 ? 3 : 2);
    if (row < q)
        dy = row - q;
    else if (row > q + v - d)
        dy = row + d - q - v;
    if (dx || dy)
        ScrollBy(dx, dy, FALSE);
}

void CEditCtrl::PlaceCompositionWindow() {
    if (!HasFocusNow())
        return;
    HIMC imc = ImmGetContext(m_hWnd);
    COMPOSITIONFORM form{};
    if (m_caretPoint.x < 0) {
        form.dwStyle = CFS_DEFAULT;
    } else {
        form.dwStyle = CFS_POINT;
        form.ptCurrentPos = m_caretPoint;
        // A caret at or beyond the right edge of the input area has no room for a composition, so
        // it starts at the left edge one row down.
        if (m_caretPoint.x >= m_imeArea.right)
            form.ptCurrentPos = CPoint(m_imeArea.left, m_caretPoint.y + m_rowHeight);
    }
    ImmSetCompositionWindow(imc, &form);
    form.dwStyle = CFS_RECT;
    form.rcArea = m_imeArea;
    ImmSetCompositionWindow(imc, &form);
    ImmReleaseContext(m_hWnd, imc);
}

// ---- the selection ---------------------------------------------------------------------

void CEditCtrl::ClearSelection(BOOL invalidate) {
    if (HasNonEmptySelection()) {
        CEditDispData& disp = Disp();
        // Must come before disp.ClearSelection, which discards the line range to repaint.
        if (invalidate)
            InvalidateLines(disp.m_selStart.line, disp.m_selEnd.line);
        disp.ClearSelection();
        Notify(ECN_SELCLEARED, 0, 0);
    }
    EndCompletion();
}

void CEditCtrl::StartSelection(int column, int line) {
    CEditDispData& disp = Disp();
    // Saved and put back around ClearSelection, so a mouse selection in progress and its mode
    // survive the start of a new range.
    int selecting = disp.m_mouseSelecting, mode = disp.m_selectMode;
    ClearSelection(TRUE);
    disp.m_mouseSelecting = selecting;
    disp.m_selectMode = mode;
    EditPos pos = {column, line};
    m_data->ClampPos(pos);
    disp.m_anchor = disp.m_selStart = disp.m_selEnd = pos;
    // m_nextBox is a one-shot request: a caller sets it just before this call, and it is used up
    // here so the next selection is a plain one.
    disp.m_box = disp.m_nextBox;
    disp.m_nextBox = 0;
    disp.m_boxX1 = disp.m_boxX2 =
        GetLineWidth(m_data->GetLine(pos.line), &disp, Holder(), pos.column);
    // Line -1 marks that no word range is active. ExtendSelection tests for it.
    disp.m_mousePos1 = disp.m_mousePos2 = {-1, -1};
}

void CEditCtrl::ExtendSelection(BOOL moveCaret, int column, int line) {
    CEditDispData& disp = Disp();
    EditPos pos = {column, line};
    m_data->ClampPos(pos);
    EditPos oldStart = disp.m_selStart, oldEnd = disp.m_selEnd;
    EditPos from = disp.m_anchor;
    EditPos start, end;
    if (disp.m_mousePos1.line != -1) { // a word range: whole words
        // The starting word stays selected whichever way the range grows. For a word at columns 4
        // to 9, moving to 2 selects 2 to 9, moving to 12 selects 4 to 12, and moving to 6 leaves 4
        // to 9.
        EditPos ws = disp.m_mousePos1, we = disp.m_mousePos2;
        if (pos < ws)
            start = pos, end = we;
        else if (we < pos)
            start = ws, end = pos;
        else
            start = ws, end = we;
    } else {
        start = std::min(from, pos);
        end = std::max(from, pos);
    }
    disp.m_selStart = start;
    disp.m_selEnd = end;
    if (disp.m_box)
        disp.m_boxX2 = GetLineWidth(m_data->GetLine(pos.line), &disp, Holder(), pos.column);
    int first = start.line, last = end.line;
    // Repaints the union of old and new ranges, so lines that have just left the selection lose
    // their highlight too.
    if (oldStart.line != -1) {
        first = std::min(first, oldStart.line);
        last = std::max(last, oldEnd.line);
    }
    InvalidateLines(first, last);
    Notify(ECN_SELCLEARED, 0, 0);
    if (moveCaret) {
        m_data->MoveCursorTo(pos.line, pos.column);
        UpdateCaret(TRUE, TRUE, FALSE);
    }
}

// With shift and no selection, the anchor is taken from the cursor, so this has to run before the
// cursor moves. An existing selection keeps its anchor when shift is down.
void CEditCtrl::PrepareSelection(BOOL shift) {
    if (!shift) {
        ClearSelection(TRUE);
    } else if (!HasNonEmptySelection()) {
        EditPos c = m_data->GetCursor();
        StartSelection(c.column, c.line);
    }
}

void CEditCtrl::SelectRange(EditPos anchor, EditPos cursor, BOOL box) {
    Disp().m_nextBox = box ? 1 : 0;
    StartSelection(anchor.column, anchor.line);
    ExtendSelection(TRUE, cursor.column, cursor.line);
}

void CEditCtrl::SelectWord() {
    m_data->MoveWord(1);
    EditPos end = m_data->GetCursor();
    m_data->MoveWord(-1);
    EditPos start = m_data->GetCursor();
    if (end < start)
        std::swap(start, end);
    StartSelection(start.column, start.line);
    ExtendSelection(TRUE, end.column, end.line);
    // Set last because StartSelection resets them. From here on ExtendSelection keeps this word
    // whole.
    Disp().m_mousePos1 = start;
    Disp().m_mousePos2 = end;
}

void CEditCtrl::SelectLine(int line) {
    int last = m_data->GetLineCount() - 1;
    line = std::clamp(line, 0, last);
    StartSelection(0, line);
    // Ending at column 0 of the next line takes in the line break. The last line has no next one
    // and ends at its length.
    if (line < last)
        ExtendSelection(TRUE, 0, line + 1);
    else
        ExtendSelection(TRUE, m_data->GetLineLength(line), line);
}

void CEditCtrl::PlaceCaretAtPoint(BOOL shift, int x, int y) {
    EditPos hit;
    HitTest(TRUE, x, y, &hit);
    PrepareSelection(shift);
    m_data->MoveCursorTo(hit.line, hit.column);
    if (shift)
        ExtendSelection(FALSE, hit.column, hit.line);
    // A click past the end of a wrapped row hits the wrap column, and the caret should stay on the
    // clicked row. Within two columns of the left margin the same column means the start of the
    // row, so the preference is off there.
    UpdateCaret(TRUE, FALSE, x >= m_leftMargin + 2 * m_columnWidth);
    // The line number zone ends one and a half columns before the text; doubling both sides avoids
    // the fraction. With a margin of 60 and columns of 8, x must be below 48.
    if (!shift && (m_style & ECS_LINENUMBERS) && y >= m_topMargin && x >= 0 &&
        2 * x < 2 * m_leftMargin - 3 * m_columnWidth)
        SelectLine(m_data->GetCursor().line);
}
