// CEditCtrl: mouse selection and auto-scroll, timers, the pointer, links, brackets, reconversion.
#include "editctrl/CEditCtrl.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "editctrl/CharStateCache.h"
#include "editctrl/EditLinks.h"
#include "platform/window/cursor.h"
#include "platform/window/imm.h"
#include "platform/window/input.h"
#include "platform/window/shell.h"
#include "textutil/CStrToken.h"
#include "textutil/CUndoHistory.h"

// ---- the left button -------------------------------------------------------------------

void CEditCtrl::OnLButtonDown(UINT flags, CPoint point) {
    if (!HasFocusNow())
        SetFocus();
    // A click during an IME composition completes it and does nothing more; the context is given
    // back before that early return.
    HIMC imc = ImmGetContext(m_hWnd);
    BOOL composing =
        ImmGetOpenStatus(imc) && ImmGetCompositionStringW(imc, GCS_COMPSTR, nullptr, 0) > 0;
    if (composing)
        ImmNotifyIME(imc, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
    ImmReleaseContext(m_hWnd, imc);
    if (composing)
        return;
    BOOL shift = (flags & MK_SHIFT) != 0;
    // KillTimer succeeds while the timer from OnLButtonDblClk still runs, so one call both detects
    // a third click in time and uses it up.
    if (KillTimer(ECT_TRIPLECLICK)) {
        EditPos hit;
        HitTest(TRUE, point.x, point.y, &hit);
        if (hit == m_dblClickPos) {
            ClearSelection(TRUE);
            m_data->MoveCursorTo(hit.line, hit.column);
            BeginDragSelect(FALSE);
            SelectLine(hit.line);
            return;
        }
    }
    if ((m_style & ECS_DRAGDROP) && PtInSelection(point.x, point.y)) {
        // A press on the selection that starts no drag is a plain click after all.
        if (!StartDrag())
            PlaceCaretAtPoint(shift, point.x, point.y);
        return;
    }
    if (flags & MK_CONTROL)
        Disp().m_nextBox = 1;
    PlaceCaretAtPoint(shift, point.x, point.y);
    BeginDragSelect(FALSE);
    CScrollWnd::OnLButtonDown(flags, point);
}

// m_mouseSelecting runs 0 (idle), 1 (pressed), 2 (dragging). The step to 2 comes from the first
// OnMouseMove or from an auto-scroll tick outside the text. wordMode asks DragTo to widen to whole
// words, which it does under ECS_WORDDRAG.
void CEditCtrl::BeginDragSelect(BOOL wordMode) {
    CEditDispData& disp = Disp();
    if (!HasNonEmptySelection()) {
        EditPos c = m_data->GetCursor();
        StartSelection(c.column, c.line);
    }
    disp.m_mouseSelecting = 1;
    disp.m_selectMode = wordMode ? 1 : 0;
    // Capture brings in the mouse messages from outside the window; the timer covers a pointer
    // that rests there and sends none.
    SetCapture();
    SetTimer(ECT_AUTOSCROLL, 100);
}

void CEditCtrl::EndDragSelect() {
    KillTimer(ECT_AUTOSCROLL);
    if (::GetCapture() == m_hWnd)
        ReleaseCapture();
    Disp().m_mouseSelecting = 0;
    if ((m_style & ECS_COPYONSELECT) && HasNonEmptySelection())
        CopySelection();
}

void CEditCtrl::OnMouseMove(UINT flags, CPoint point) {
    CEditDispData& disp = Disp();
    if (m_data && disp.m_mouseSelecting) {
        // The first move after the press merely arms the drag, so a single move message after a
        // click leaves the selection alone.
        if (disp.m_mouseSelecting == 1)
            disp.m_mouseSelecting = 2;
        else
            DragTo(FALSE, point.x, point.y);
    } else if (m_data) {
        // Windows also sends move messages without movement, hence the comparison. A count of 3
        // lasts three ECT_HIDEPOINTER ticks, and further moves do not lengthen it. OnPaint draws a
        // frame while the count is above 0, so the change needs a redraw.
        if ((m_style & ECS_HIDEPOINTER) && m_pointerCountdown == 0 &&
            (point.x != m_lastPointer.x || point.y != m_lastPointer.y)) {
            m_pointerCountdown = 3;
            Redraw(FALSE);
        }
        m_lastPointer = point;
        SetPointerShape();
    }
    CScrollWnd::OnMouseMove(flags, point);
}

void CEditCtrl::DragTo(BOOL ensureVisible, int x, int y) {
    CEditDispData& disp = Disp();
    EditPos end;
    HitTest(TRUE, x, y, &end);
    int last = m_data->GetLineCount() - 1;
    if ((m_style & ECS_LINENUMBERS) && end.line > disp.m_anchor.line && x >= 0 &&
        x < m_leftMargin && y >= m_topMargin)
        end =
            end.line < last ? EditPos{0, end.line + 1} : EditPos{m_data->GetLineLength(last), last};
    m_data->MoveCursorTo(end.line, end.column);
    if ((m_style & ECS_WORDDRAG) && disp.m_selectMode) {
        CStrToken* token = m_data->GetStrToken();
        EditPos c = m_data->GetCursor();
        // The caret goes to a word edge when it stands inside a word, with no break character on
        // either side. The direction leads away from the anchor, so the word is taken in whole.
        if (c.column > 0 && !m_data->IsCursorAtLineEnd() &&
            !token->IsBreakChar(m_data->GetCursorChar()) &&
            !token->IsBreakChar(m_data->GetPrevChar()))
            m_data->MoveWord(c < disp.m_anchor ? -1 : 1);
    }
    UpdateCaret(ensureVisible, TRUE, FALSE);
    EditPos c = m_data->GetCursor();
    ExtendSelection(FALSE, c.column, c.line);
    if (disp.m_box) {
        // The box edge is kept in pixels from the start of the text, so it does not depend on the
        // scroll position and may lie beyond a line's end. With x 250, margin 50, 10 columns
        // scrolled and 8 pixels a column it is 200 + 80 = 280.
        disp.m_boxX2 = std::max(0, x - m_leftMargin + GetScrollPosition(SB_HORZ) * m_columnWidth);
        InvalidateLines(disp.m_selStart.line, disp.m_selEnd.line);
    }
}

void CEditCtrl::OnLButtonUp(UINT flags, CPoint point) {
    if (m_data && Disp().m_mouseSelecting)
        EndDragSelect();
    CScrollWnd::OnLButtonUp(flags, point);
}

// Works from the cursor that the first click of the pair placed, not from the point. A link is
// opened, a non-empty selection is cleared, and otherwise the word is selected and a triple click
// prepared for.
void CEditCtrl::OnLButtonDblClk(UINT flags, CPoint point) {
    EditPos c = m_data->GetCursor();
    if ((m_style & ECS_LINKS) && IsLinkAt(c)) {
        CString link = LinkTextAt(c);
        if (link.IsEmpty())
            return;
        static const char16_t* const kSchemes[] = {u"http://", u"https://", u"ftp://", u"www."};
        bool known = false;
        for (const char16_t* scheme : kSchemes)
            known = known || link.Find(scheme) == 0;
        if (!known)
            link = CString(u"mailto:") + link;
        else if (link.Find(u"www.") == 0)
            link = CString(u"http://") + link; // the desktop opens addresses with a scheme only
        ShellExecuteW(m_hWnd, nullptr, link, nullptr, nullptr, SW_SHOWNORMAL);
        return;
    }
    if (HasNonEmptySelection()) {
        ClearSelection(TRUE);
        return;
    }
    // Taken from the cursor before SelectWord can move it: OnLButtonDown compares the third click
    // with this position, and the notification reports it.
    m_dblClickPos = c;
    SetTimer(ECT_TRIPLECLICK, GetDoubleClickTime());
    BeginDragSelect(TRUE);
    SelectWord();
    Notify(ECN_WORDDBLCLK, WPARAM(m_dblClickPos.column), LPARAM(m_dblClickPos.line));
    CScrollWnd::OnLButtonDblClk(flags, point);
}

void CEditCtrl::OnRButtonDown(UINT flags, CPoint point) {
    if (!HasFocusNow())
        SetFocus();
    if (Disp().m_mouseSelecting)
        EndDragSelect();
    if (!PtInSelection(point.x, point.y))
        PlaceCaretAtPoint((flags & MK_SHIFT) != 0, point.x, point.y);
    CScrollWnd::OnRButtonDown(flags, point);
}

// ---- timers ----------------------------------------------------------------------------

void CEditCtrl::OnTimer(UINT_PTR id) {
    switch (id) {
    case ECT_AUTOSCROLL: {
        POINT p;
        GetCursorPos(&p);
        ScreenToClient(&p);
        CRect rc;
        GetDispRect(&rc);
        CRect text(m_leftMargin, m_topMargin, rc.right - m_rightMargin, rc.bottom - m_bottomMargin);
        // Inside the text OnMouseMove does the dragging. Outside, each tick drags again with
        // ensureVisible set, so the text goes on scrolling while the pointer rests.
        if (text.PtInRect(p))
            return;
        CEditDispData& disp = Disp();
        if (disp.m_mouseSelecting == 1)
            disp.m_mouseSelecting = 2;
        if (disp.m_mouseSelecting == 2)
            DragTo(TRUE, p.x, p.y);
        break;
    }
    case ECT_TRIPLECLICK:
        KillTimer(ECT_TRIPLECLICK);
        break;
    case ECT_BRACKETFLASH: {
        // One shot: the timer ends at its first tick, and the flashed lines are repainted without
        // inverted cells. Line -1 marks an empty slot.
        KillTimer(ECT_BRACKETFLASH);
        CEditDispData& disp = Disp();
        for (EditPos& p : disp.m_flash) {
            if (p.line >= 0)
                InvalidateLine(p.line);
            p = {-1, -1};
        }
        break;
    }
    case ECT_HIDEPOINTER:
        // The count stops at 0, and later ticks do nothing until it is set again, as OnMouseMove
        // does. The tick that reaches 0 hides the pointer and repaints to remove the frame.
        if (m_pointerCountdown > 0 && --m_pointerCountdown == 0) {
            SetPointerShape();
            Redraw(FALSE);
        }
        break;
    default:
        break;
    }
    CScrollWnd::OnTimer(id);
}

// ---- the pointer and links -------------------------------------------------------------

void CEditCtrl::SetPointerShape() {
    if (!m_hWnd || !m_data)
        return;
    if ((m_style & ECS_HIDEPOINTER) && m_pointerCountdown == 0) {
        ::SetCursor(nullptr);
        return;
    }
    if (!(m_style & (ECS_HIDEPOINTER | ECS_LINKS)))
        return;
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(&p);
    CRect rc;
    GetDispRect(&rc);
    CRect text(m_leftMargin, m_topMargin, rc.right - m_rightMargin, rc.bottom - m_bottomMargin);
    if (!text.PtInRect(p))
        return;
    EditPos hit;
    HitTest(TRUE, p.x, p.y, &hit);
    // The length check keeps the blank space right of the text from showing the link pointer.
    bool overLink =
        (m_style & ECS_LINKS) && hit.column < m_data->GetLineLength(hit.line) && IsLinkAt(hit);
    ::SetCursor(overLink ? GetLinkCursor() : LoadCursorW(nullptr, IDC_IBEAM));
}

// Searches the line anew at each call. The ranges are half open: a link from 5 to 12 covers
// columns 5 to 11. When memory runs out the answer is FALSE, and LinkTextAt likewise gives an
// empty string.
BOOL CEditCtrl::IsLinkAt(EditPos pos) {
    std::vector<std::pair<int, int>> links;
    try {
        FindLinks(m_data->GetLineText(pos.line), m_data->GetLineLength(pos.line), links);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    for (const auto& [start, end] : links) {
        if (pos.column >= start && pos.column < end)
            return TRUE;
    }
    return FALSE;
}

CString CEditCtrl::LinkTextAt(EditPos pos) {
    std::vector<std::pair<int, int>> links;
    const WCHAR* text = m_data->GetLineText(pos.line);
    try {
        FindLinks(text, m_data->GetLineLength(pos.line), links);
    } catch (const std::bad_alloc&) {
        return CString();
    }
    for (const auto& [start, end] : links) {
        if (pos.column >= start && pos.column < end)
            return CString(text + start, end - start);
    }
    return CString();
}

// ---- brackets --------------------------------------------------------------------------

namespace {

// The bracket searches walk the text's cursor. This guard puts it back as it was with the
// typing run and the remembered caret x untouched, so that looking for a bracket after each
// keystroke neither splits the typing into undo steps nor forgets the column of vertical moves.
class KeptCursor {
public:
    explicit KeptCursor(CEditData* data)
        : m_data(data), m_cursor(data->GetCursor()), m_caretX(data->GetCaretX()),
          m_kind(data->GetUndo() ? data->GetUndo()->CurrentKind() : 0) {}
    // The move comes first, because it disturbs the caret x and the typing run that the two
    // setters then put back.
    ~KeptCursor() {
        m_data->MoveCursorTo(m_cursor.line, m_cursor.column);
        m_data->SetCaretX(m_caretX);
        if (CUndoHistory* undo = m_data->GetUndo())
            undo->SetCurrentKind(m_kind);
    }
    KeptCursor(const KeptCursor&) = delete;
    KeptCursor& operator=(const KeptCursor&) = delete;

private:
    CEditData* m_data;
    EditPos m_cursor;
    int m_caretX;
    int m_kind;
};

} // namespace

// A bracket whose character has any other state starts no flash and is not taken as the mark under
// the caret.
BOOL CEditCtrl::InCode(EditPos pos) {
    CharStateCache cache;
    return m_data->GetCharState(pos.line, pos.column, &cache) == CHAR_STATE_CODE;
}

// Flashes the bracket just before the caret together with its opening partner: DrawLine inverts
// the cells in m_flash until ECT_BRACKETFLASH clears them. The previous flash is ended first, as
// its timer would cut the new one short. A blink time of 0 turns the flash off.
void CEditCtrl::BracketFlash() {
    if (m_blinkTime == 0)
        return;
    CEditDispData& disp = Disp();
    KillTimer(ECT_BRACKETFLASH);
    for (EditPos& p : disp.m_flash) {
        if (p.line >= 0)
            InvalidateLine(p.line);
        p = {-1, -1};
    }
    EditPos cursor = m_data->GetCursor();
    if (cursor.column == 0)
        return;
    KeptCursor kept(m_data);
    EditPos typed = {cursor.column - 1, cursor.line};
    WCHAR close = m_data->GetLineText(typed.line)[typed.column];
    WCHAR open = GetOpenBracket(close);
    if (!open || !InCode(typed))
        return;
    m_data->MoveCursorTo(typed.line, typed.column);
    EditPos match;
    bool found = m_data->FindBracket(open, close, 1, nullptr, -1, &match);
    m_data->MoveCursorTo(cursor.line, cursor.column);
    if (!found)
        return;
    disp.m_flash[0] = match;
    disp.m_flash[1] = typed;
    InvalidateLine(match.line);
    InvalidateLine(typed.line);
    SetTimer(ECT_BRACKETFLASH, m_blinkTime);
}

// Finds the nearest opening mark that encloses the caret. FindBracket moves the cursor, so it is
// put back for each pair, and each find pulls the limit closer. With { at column 0, ( at 2 and the
// caret after them, a { found first is replaced by the (; in the other order the { lies beyond the
// limit. mark and closer are written on success only.
BOOL CEditCtrl::FindOpeningMark(EditPos cursor, EditPos limit, EditPos* mark, WCHAR* closer) {
    const WCHAR* closers = m_data->GetStrToken()->GetBracketString();
    BOOL found = FALSE;
    for (int i = 0; closers[i]; i++) {
        WCHAR open = GetOpenBracket(closers[i]);
        if (!open)
            continue;
        EditPos pos;
        m_data->MoveCursorTo(cursor.line, cursor.column);
        if (m_data->FindBracket(open, closers[i], 1, &limit, -1, &pos)) {
            *mark = pos;
            *closer = closers[i];
            limit = pos; // later pairs must be nearer
            found = TRUE;
        }
    }
    m_data->MoveCursorTo(cursor.line, cursor.column);
    return found;
}

// Forward counterpart of FindOpeningMark. closer restricts the search to the partner of the
// opening mark already found; 0 tries every pair and keeps the nearest.
BOOL CEditCtrl::FindClosingMark(EditPos cursor, EditPos limit, WCHAR closer, EditPos* mark) {
    const WCHAR* closers = m_data->GetStrToken()->GetBracketString();
    WCHAR here = m_data->GetLineText(cursor.line)[cursor.column];
    BOOL found = FALSE;
    for (int i = 0; closers[i]; i++) {
        if (closer && closers[i] != closer)
            continue;
        WCHAR open = GetOpenBracket(closers[i]);
        if (!open)
            continue;
        if (here == closers[i] && InCode(cursor)) {
            *mark = cursor;
            return TRUE;
        }
        // With the caret on an opening mark, the first closing mark ahead ends that inner pair and
        // the second ends the pair around it. In ((a)b) with the caret on the second (, the search
        // passes the ) after a and stops at the one after b.
        int count = (here == open && InCode(cursor)) ? 2 : 1;
        EditPos pos;
        m_data->MoveCursorTo(cursor.line, cursor.column);
        if (m_data->FindBracket(closers[i], open, count, &limit, 1, &pos)) {
            *mark = pos;
            limit = pos;
            found = TRUE;
        }
    }
    m_data->MoveCursorTo(cursor.line, cursor.column);
    return found;
}

// Cached attributes outlive a paint, so the flag of the old mark is cleared here, with a column
// check because the line may have become shorter. The new mark gets its flag from MarkBrackets at
// the repaint. An unchanged mark costs no repaint.
void CEditCtrl::MoveBracketMark(int index, EditPos pos) {
    CEditDispData& disp = Disp();
    EditPos old = disp.m_brackets[index];
    if (old == pos)
        return;
    if (old.line >= 0) {
        if (CLineAttrCache::Entry* e = disp.GetAttrCache().Find(old.line))
            if (old.column >= 0 && old.column < e->count)
                e->attrs[old.column].flags &= BYTE(~LINE_ATTR_BRACKET);
        InvalidateLine(old.line);
    }
    disp.m_brackets[index] = pos;
    if (pos.line >= 0)
        InvalidateLine(pos.line);
}

// Looks for the pair within the rows on show. With the caret out of view, or several lines but at
// most one row, the marks stay as they were.
void CEditCtrl::BracketHighlight() {
    CEditDispData& disp = Disp();
    if ((disp.m_rowCount <= 1 && m_data->GetLineCount() > 1) || !m_hWnd)
        return;
    EditPos cursor = m_data->GetCursor();
    if (cursor.line < GetFirstVisibleLine() || cursor.line > GetLastVisibleLine())
        return;
    int firstRow = std::clamp(GetScrollPosition(SB_VERT), 0, std::max(0, disp.m_rowCount - 1));
    EditPos firstVisible = {RowStart(firstRow), disp.m_rowMap[firstRow]};
    // The last row on show may lie past the text: from row 90 with 20 visible rows it is 109, and
    // with 100 rows in all the limit stays at the end of the text.
    long long lastRowL = (long long)firstRow + m_visibleRows - 1;
    int lastLine = m_data->GetLineCount() - 1;
    EditPos lastVisible = {m_data->GetLineLength(lastLine), lastLine};
    if (lastRowL < disp.m_rowCount)
        lastVisible = {RowEnd(int(lastRowL)), disp.m_rowMap[lastRowL]};
    EditPos open = {-1, -1}, close = {-1, -1};
    WCHAR closer = 0;
    KeptCursor kept(m_data);
    // The opening mark decides which closing mark is sought; without one the nearest of any kind
    // is taken. Either mark may be shown alone.
    if (FindOpeningMark(cursor, firstVisible, &open, &closer)) {
        if (!FindClosingMark(cursor, lastVisible, closer, &close))
            close = {-1, -1};
    } else if (!FindClosingMark(cursor, lastVisible, 0, &close)) {
        close = {-1, -1};
    }
    m_data->MoveCursorTo(cursor.line, cursor.column);
    MoveBracketMark(0, open);
    MoveBracketMark(1, close);
}

// ---- reconversion ----------------------------------------------------------------------

LRESULT CEditCtrl::OnImeRequest(WPARAM wp, LPARAM lp) {
    if (wp != IMR_RECONVERTSTRING)
        return CScrollWnd::WindowProc(WM_IME_REQUEST, wp, lp);
    CEditDispData& disp = Disp();
    if (!HasNonEmptySelection() || disp.m_box || disp.m_selStart.line != disp.m_selEnd.line)
        return 0;
    DWORD n = DWORD(disp.m_selEnd.column - disp.m_selStart.column);
    // The IME asks first without a buffer, for the size, then with one of that size. It is a
    // 32-byte header, n UTF-16 units and a 2-byte terminator, so 3 units need 6 + 34 = 40 bytes.
    if (!lp)
        return LRESULT(n * 2 + 34);
    m_data->MoveCursorTo(disp.m_selStart.line, disp.m_selStart.column);
    UpdateCaret(TRUE, TRUE, FALSE);
    auto* rs = reinterpret_cast<RECONVERTSTRING*>(lp);
    rs->dwSize = n * 2 + 34;
    rs->dwVersion = 0;
    rs->dwStrLen = n;
    rs->dwStrOffset = 32;
    rs->dwCompStrLen = n;
    // This offset and the target's count from the start of the string, so 0 with length n makes
    // the whole selection both composition and target.
    rs->dwCompStrOffset = 0;
    rs->dwTargetStrLen = n;
    rs->dwTargetStrOffset = 0;
    auto* units = reinterpret_cast<WCHAR*>(reinterpret_cast<BYTE*>(rs) + 32);
    std::memcpy(units, m_data->GetLineText(disp.m_selStart.line) + disp.m_selStart.column, n * 2);
    units[n] = 0;
    return lp;
}
