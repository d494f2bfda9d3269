// CEditCtrl: typed characters, keys, cursor movement, keyword completion, focus.
#include "editctrl/CEditCtrl.h"

#include <algorithm>

#include "editctrl/EditMeasure.h"
#include "platform/window/caret.h"
#include "platform/window/imm.h"
#include "platform/window/input.h"
#include "textutil/CStrToken.h"
#include "textutil/CUndoGroup.h"

namespace {

// Keyboard and focus messages become edits, caret moves and completions here. Characters come in
// through OnChar and keys through OnKeyDown; Backspace and Escape are handled as keys, so
// InsertChar drops their characters. An edit takes a Record of the old state, changes the text
// through m_data, and hands the old values to NotifyTextChanged before the caret is placed. A move
// with Shift prepares the selection at the old position and extends it to the new one. Completion
// keeps its prefix and index between key presses, which is why other edits call EndCompletion.
bool KeyDown(int vk) {
    // The high bit says that the key is down; the low bit is its toggle state and is masked out.
    return (GetKeyState(vk) & 0x8000) != 0;
}

} // namespace

// ---- typed characters ------------------------------------------------------------------

void CEditCtrl::OnChar(UINT ch, UINT repCnt, UINT flags) {
    if (!KeyDown(VK_CONTROL)) {
        InsertChar(ch);
        CScrollWnd::OnChar(ch, repCnt, flags);
        return;
    }
    if (!(m_style & ECS_CTRLKEYS))
        return;
    // With Ctrl held, a letter arrives as its place in the alphabet: A is 1, C is 3, V is 22, X is
    // 24, Y is 25 and Z is 26.
    switch (ch) {
    case 1:
        SelectAll();
        break;
    case 3:
        Copy();
        break;
    case 22:
        Paste();
        break;
    case 24:
        Cut();
        break;
    case 25:
        Redo();
        break;
    case 26:
        Undo();
        break;
    default:
        break; // other control characters are dropped
    }
}

void CEditCtrl::TypeIntoSelection(UINT ch) {
    CEditDispData& disp = Disp();
    int firstLine = disp.m_selStart.line;
    if (disp.m_selStart.line != disp.m_selEnd.line)
        m_forceFullLayout = TRUE;
    CUndoGroup group;
    // Deleting and typing share one group, so a single undo brings the selected text back.
    group.Begin(m_data->GetUndo(), 0);
    if (disp.m_box) {
        int line = m_data->GetCursor().line, left = 0, right = 0;
        // The box columns are read while the box still exists; the cursor then returns to its left
        // edge on the same line.
        m_data->GetBoxColumns(line, &left, &right);
        m_data->DeleteBox();
        m_data->MoveCursorTo(line, left);
    } else {
        m_data->DeleteRange(disp.m_selStart, disp.m_selEnd, 1);
        m_data->MoveCursorTo(disp.m_selStart.line, disp.m_selStart.column);
    }
    if (ch == u'\t')
        m_data->InsertTab();
    else
        m_data->TypeChar(WCHAR(ch));
    group.End();
    // Cleared only now, since the selection's start was still needed to place the cursor.
    ClearSelection(TRUE);
    RecolorLines(firstLine, m_data->GetCursor().line);
}

void CEditCtrl::InsertChar(UINT ch) {
    // Backspace and Escape belong to OnKeyDown, and a value above 0xFFFF does not fit into one
    // WCHAR.
    if (!m_data || ch == 8 || ch == 27 || ch > 0xFFFF)
        return;
    if (ch == u'\t') {
        if (m_style & ECS_NOTABENTER)
            return;
        // Tab indents a selection over several lines, or unindents it with Shift; a selection
        // within one line is replaced by the tab.
        if (HasNonEmptySelection() && Disp().m_selStart.line != Disp().m_selEnd.line) {
            Indent(KeyDown(VK_SHIFT), Disp().GetWidths().GetTabSize());
            return;
        }
    }
    if (ch == u'\r' && (m_style & ECS_NOTABENTER))
        return;
    if (ch == u'\n')
        return; // a line break is typed as CR
    EditRecord before = Record();
    if (HasNonEmptySelection()) {
        int firstLine = Disp().m_selStart.line;
        TypeIntoSelection(ch);
        before.line = std::min(before.line, firstLine);
    } else {
        if (ch == u'\t')
            m_data->InsertTab();
        else
            m_data->TypeChar(WCHAR(ch));
        EditPos now = m_data->GetCursor();
        // Colours are worked out again only when lines were split or joined, or when the typed
        // character or the one now at the cursor can affect them; plain typing skips that work.
        if (m_data->GetLineCount() != before.lineCount || IsColorRelevant(ch) ||
            IsColorRelevant(m_data->GetCursorChar()))
            RecolorLines(before.line, now.line);
    }
    EndCompletion();
    NotifyTextChanged(before.lineCount, before.length, before.rows, before.line);
    UpdateCaret(TRUE, FALSE, FALSE);
    if ((m_style & ECS_BRACKETFLASH) && ch < 256 && ch != 0 &&
        std::char_traits<char16_t>::find(
            m_data->GetStrToken()->GetBracketString(),
            std::char_traits<char16_t>::length(m_data->GetStrToken()->GetBracketString()),
            char16_t(ch)))
        BracketFlash();
}

// ---- keys ------------------------------------------------------------------------------

void CEditCtrl::OnKeyDown(UINT vk, UINT repCnt, UINT flags) {
    if (!m_data) {
        CScrollWnd::OnKeyDown(vk, repCnt, flags);
        return;
    }
    BOOL shift = KeyDown(VK_SHIFT), ctrl = KeyDown(VK_CONTROL);
    // In this mode keys neither edit nor move the caret; Escape still clears the selection.
    if (m_style & ECS_NOKEYS) {
        if (vk == VK_ESCAPE)
            ClearSelection(TRUE);
        CScrollWnd::OnKeyDown(vk, repCnt, flags);
        return;
    }
    switch (vk) {
    case VK_BACK:
        DeleteBackwards();
        break;
    case VK_DELETE:
        DeleteForwards();
        break;
    case VK_ESCAPE:
        // Escape first gives up a selection; with nothing selected it asks for a keyword
        // completion, backwards with Shift.
        if (HasNonEmptySelection())
            ClearSelection(TRUE);
        else
            KeywordCompletion(shift);
        break;
    case VK_PRIOR:
    case VK_NEXT:
        // With Ctrl the view scrolls and the caret keeps its place in the text. Otherwise the
        // caret moves by one row less than GetVisibleRows, whose count includes a partly shown
        // row: 20 gives 19.
        if (ctrl)
            OnVScroll(vk == VK_PRIOR ? SB_PAGEUP : SB_PAGEDOWN, 0, nullptr);
        else
            MoveCaretByRows((vk == VK_PRIOR ? -1 : 1) * std::max(1, GetVisibleRows() - 1), shift,
                            TRUE);
        break;
    case VK_UP:
    case VK_DOWN:
        if (ctrl)
            OnVScroll(vk == VK_UP ? SB_LINEUP : SB_LINEDOWN, 0, nullptr);
        else
            MoveCaretByRows(vk == VK_UP ? -1 : 1, shift, FALSE);
        break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_HOME:
    case VK_END:
        MoveKey(vk, shift, ctrl);
        break;
    default:
        break;
    }
    CScrollWnd::OnKeyDown(vk, repCnt, flags);
}

void CEditCtrl::MoveKey(UINT vk, BOOL shift, BOOL ctrl) {
    CEditDispData& disp = Disp();
    EditPos c = m_data->GetCursor();
    // A plain Left or Right with the cursor at an end of the selection goes to the matching edge,
    // not one character on: with columns 4 to 9 selected, Left gives 4 and Right gives 9.
    if ((vk == VK_LEFT || vk == VK_RIGHT) && !ctrl && !shift && HasNonEmptySelection() &&
        (disp.m_selStart == c || disp.m_selEnd == c)) {
        EditPos to = vk == VK_LEFT ? disp.m_selStart : disp.m_selEnd;
        ClearSelection(TRUE);
        m_data->MoveCursorTo(to.line, to.column);
        UpdateCaret(TRUE, FALSE, FALSE);
        return;
    }
    // Must run before the cursor moves, while the old position is still current.
    PrepareSelection(shift);
    int last = m_data->GetLineCount() - 1;
    switch (vk) {
    case VK_LEFT:
        // The order is mirrored in the two directions so that both stop at the beginning of a
        // word: leftwards the blanks are passed first, rightwards the word.
        if (ctrl) {
            m_data->SkipBlanks(-1);
            m_data->MoveWord(-1);
        } else {
            m_data->MoveCursorChars(-1);
        }
        break;
    case VK_RIGHT:
        if (ctrl) {
            m_data->MoveWord(1);
            m_data->SkipBlanks(1);
        } else {
            m_data->MoveCursorChars(1);
        }
        break;
    case VK_HOME:
        if (ctrl)
            m_data->MoveCursorTo(0, 0);
        else
            SmartHome();
        break;
    default: // VK_END
        if (ctrl)
            m_data->MoveCursorTo(last, m_data->GetLineLength(last));
        else
            m_data->MoveCursorTo(c.line, m_data->GetLineLength(c.line));
        break;
    }
    EditPos now = m_data->GetCursor();
    if (shift)
        ExtendSelection(FALSE, now.column, now.line);
    UpdateCaret(TRUE, FALSE, vk == VK_END && !ctrl);
}

// Home switches between the first non-blank character and column 0: in a line indented by four
// blanks, column 6 goes to 4, and the next press goes to 0.
void CEditCtrl::SmartHome() {
    EditPos c = m_data->GetCursor();
    m_data->MoveCursorTo(c.line, 0);
    m_data->SkipBlanks(1);
    EditPos now = m_data->GetCursor();
    if (now.line != c.line) // a line of blanks only: its end
        m_data->MoveCursorTo(c.line, m_data->GetLineLength(c.line));
    if (m_data->GetCursor().column == c.column && c.column != 0)
        m_data->MoveCursorTo(c.line, 0);
}

void CEditCtrl::MoveCaretByRows(int rows, BOOL shift, BOOL scroll) {
    EditPos c = m_data->GetCursor();
    int row = RowOfPos(c, FALSE);
    // The x of an earlier vertical move is reused, so passing a short row does not pull the caret
    // left for good. A negative value means there is none and the present position is measured.
    int x = m_data->GetCaretX();
    if (x < 0)
        x = RowTextWidth(row, c.column - RowStart(row));
    int target = std::clamp(row + rows, 0, std::max(0, Disp().m_rowCount - 1));
    int line = Disp().m_rowMap ? Disp().m_rowMap[target] : 0;
    int start = RowStart(target), end = RowEnd(target);
    // The first row is measured through the line record; a continuation row is measured from its
    // own first character, so the row's start is added back.
    int column = start == 0 ? GetLineCharPos(m_data->GetLine(line), &Disp(), Holder(), x)
                            : start + GetCharPosFromWidth(m_data->GetLineText(line) + start,
                                                          &Disp(), Holder(), x);
    // A short row ends before x, and the column must not run on into the next row.
    column = std::min(column, end);
    PrepareSelection(shift);
    m_data->MoveCursorTo(line, column);
    if (shift)
        ExtendSelection(FALSE, m_data->GetCursor().column, line);
    // Scrolling by as many rows as the caret moved, fewer near the ends of the text, keeps it at
    // the same height in the window.
    if (scroll)
        ScrollBy(0, target - row, FALSE);
    UpdateCaret(TRUE, FALSE, x >= 2 * m_columnWidth);
    m_data->SetCaretX(x);
}

// ---- deleting --------------------------------------------------------------------------

// What follows a one-character deletion: the change is announced and the line recoloured when
// the character or a joined line can change its colours.
void CEditCtrl::AfterCharDeleted(const EditRecord& before, char32_t removed) {
    EndCompletion();
    int line = m_data->GetCursor().line;
    NotifyTextChanged(before.lineCount, before.length, before.rows, line);
    if (IsColorRelevant(removed) || m_data->GetLineCount() != before.lineCount)
        RecolorLines(line, line);
    UpdateCaret(TRUE, FALSE, FALSE);
}

void CEditCtrl::DeleteBackwards() {
    EditPos c = m_data->GetCursor();
    if (HasNonEmptySelection()) {
        DeleteSelection();
        return;
    }
    if (c.line == 0 && c.column == 0)
        return;
    EditRecord before = Record();
    // Read before the deletion, because the character decides afterwards whether colours must be
    // worked out again.
    char32_t removed = m_data->GetPrevChar();
    m_data->Backspace();
    AfterCharDeleted(before, removed);
}

void CEditCtrl::DeleteForwards() {
    if (HasNonEmptySelection()) {
        DeleteSelection();
        return;
    }
    if (m_data->IsCursorAtTextEnd())
        return;
    EditRecord before = Record();
    char32_t removed = m_data->GetCursorChar();
    m_data->DeleteChar();
    AfterCharDeleted(before, removed);
}

// ---- keyword completion ----------------------------------------------------------------

void CEditCtrl::KeywordCompletion(BOOL backwards) {
    CStrToken* token = m_data->GetStrToken();
    EditPos c = m_data->GetCursor();
    // Completion needs text before the cursor and a break character at it, so it does not start in
    // the middle of a word.
    if (c.column == 0 || !token->IsBreakChar(m_data->GetCursorChar()))
        return;
    EditRecord before = Record();
    // Undoing brings back the typed prefix, which the next candidate then replaces; without it
    // candidates would be stacked on each other.
    if (m_completionIndex != -1)
        m_data->Undo(); // the previous completion goes; the index stays
    c = m_data->GetCursor();
    m_data->MoveWord(-1);
    EditPos start = m_data->GetCursor();
    // The cursor was moved only to find where the word begins and goes back before anything is
    // replaced.
    m_data->MoveCursorTo(c.line, c.column);
    if (start.line != c.line)
        start = {0, c.line};
    // The prefix is copied on the first press alone. Later presses search with the same one,
    // though a whole keyword stood in the text meanwhile.
    if (m_completionIndex == -1) {
        size_t bytes = m_data->GetRangeSize(start, c);
        if (bytes > 200) {
            NotifyTextChanged(before.lineCount, before.length, before.rows, before.line);
            return;
        }
        m_data->CopyRange(start, c, m_completionPrefix);
    }
    WCHAR keyword[100] = {};
    // The buffer size is given in bytes, 200 for 100 characters.
    m_completionIndex = token->FindCompletionKeyword(m_completionPrefix, m_completionIndex, keyword,
                                                     int(sizeof keyword), backwards ? 1 : 0);
    if (m_completionIndex >= 0)
        m_data->ReplaceRange(start, c, keyword);
    // Needed even when no keyword was found, since the undo above may have changed the line.
    NotifyTextChanged(before.lineCount, before.length, before.rows, before.line);
    UpdateScrollBars();
    InvalidateLine(m_data->GetCursor().line);
    UpdateCaret(TRUE, FALSE, FALSE);
}

// ---- focus -----------------------------------------------------------------------------

void CEditCtrl::OnSetFocus(CWnd* oldWnd) {
    CScrollWnd::OnSetFocus(oldWnd);
    if (!m_data)
        return;
    // Windows has one caret for a message queue, so it is created on gaining focus and destroyed
    // on losing it.
    CreateEditCaret(FALSE);
    UpdateCaret(FALSE, FALSE, FALSE);
    if (m_fontNormal.GetSafeHandle()) {
        LOGFONTW lf{};
        m_fontNormal.GetLogFont(&lf);
        // The input method gets the pane's font, so text being composed looks like the text around
        // it.
        HIMC imc = ImmGetContext(m_hWnd);
        ImmSetCompositionFontW(imc, &lf);
        ImmReleaseContext(m_hWnd, imc);
        Notify(ECN_SETFOCUS, WPARAM(oldWnd ? oldWnd->m_hWnd : nullptr), 0);
    }
}

void CEditCtrl::OnKillFocus(CWnd* newWnd) {
    CScrollWnd::OnKillFocus(newWnd);
    HideCaret();
    ::DestroyCaret();
    // The blink time is a system-wide setting, so it is put back for the other windows.
    SetCaretBlinkTime(GetSystemBlinkTime());
    // Losing focus in the middle of a drag ends it, so that the selection does not keep following
    // the mouse.
    if (m_data && Disp().m_mouseSelecting)
        EndDragSelect();
    Notify(ECN_KILLFOCUS, WPARAM(newWnd ? newWnd->m_hWnd : nullptr), 0);
}
