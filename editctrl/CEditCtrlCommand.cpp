// CEditCtrl: find, replace, replace all, indent, undo and redo, select all, deleting ranges.
#include "editctrl/CEditCtrl.h"

#include <algorithm>

#include "platform/base/wformat.h"
#include "platform/window/cursor.h"
#include "platform/window/msgbox.h"
#include "textutil/CUndoGroup.h"

namespace {

// Searching, replacing and block edits change the text through m_data, then bring the selection,
// the highlight and the layout into line with it. A search runs from FindMatch through
// PrepareFindStart, which moves the cursor off the present match, to ShowFindResult, which selects
// what was found. Replace first checks that the selection is itself a match, inserts the new text
// over it and calls FindMatch for the next one. Indent is built on ReplaceAll, with patterns that
// match at line starts. Selection positions are stale after a change of text, so they are read
// before it and cleared or corrected after it.
const WCHAR kInvalidPattern[] = u"不正な正規表現です";

} // namespace

// ---- search highlight ------------------------------------------------------------------

void CEditCtrl::SetSearchHighlight(const WCHAR* pattern, BOOL matchCase, BOOL matchWidth,
                                   BOOL regex) {
    m_searchPattern.m_highlight = TRUE;
    m_searchPattern.Compile(pattern, matchCase, matchWidth, regex);
    // Cached lines carry search-hit bits, so without this the lines painted earlier would keep the
    // hits of the previous pattern.
    Disp().GetAttrCache().Invalidate();
    RedrawAll();
}

void CEditCtrl::ClearSearchHighlight() {
    if (!m_searchPattern.m_highlight)
        return;
    m_searchPattern.m_highlight = FALSE;
    // Forgetting the cached lines drops their search-hit bits with everything else; the
    // painting builds them again without hits.
    Disp().GetAttrCache().Invalidate();
    RedrawAll();
}

// ---- find ------------------------------------------------------------------------------

void CEditCtrl::PrepareFindStart(int direction, BOOL regex) {
    CEditDispData& disp = Disp();
    EditPos c = m_data->GetCursor();
    if (HasNonEmptySelection()) {
        if (direction == 1) {
            // Forwards the search resumes one character after the selection's start, not at its
            // end, so overlapping matches are found: in "aaa" with columns 0 to 2 selected, "aa"
            // is next found at column 1.
            m_data->MoveCursorTo(disp.m_selStart.line, disp.m_selStart.column);
            m_data->MoveCursorChars(1);
        } else if (disp.m_selStart.line != disp.m_selEnd.line) {
            m_data->MoveCursorTo(disp.m_selStart.line, disp.m_selStart.column);
        } else {
            // Within one line a backward search starts one character before the selection's end:
            // columns 4 to 7 selected give column 6. A selection over several lines starts from
            // its beginning instead.
            m_data->MoveCursorTo(disp.m_selEnd.line, disp.m_selEnd.column);
            m_data->MoveCursorChars(-1);
        }
    } else if (direction == 1 && regex && disp.HasSelection() && disp.m_selStart == c) {
        // An empty regex match, such as "^", leaves an empty selection at the cursor. Without this
        // step the same match would be found again and again; at the end of the text the search
        // goes on from the top.
        if (m_data->IsCursorAtTextEnd())
            m_data->MoveCursorTo(0, 0);
        else
            m_data->MoveCursorChars(1);
    } else {
        return;
    }
    // A negative caret x makes the next vertical move measure x afresh, which is needed because
    // the cursor has moved sideways.
    m_data->SetCaretX(-1);
}

int CEditCtrl::FindNext(const WCHAR* pattern, int direction, BOOL matchCase, BOOL matchWidth,
                        BOOL regex) {
    return FindMatch(pattern, direction, matchCase, matchWidth, regex, TRUE);
}

// Returns 0 when a match has been selected and 1 otherwise: for a bad direction, an empty or
// invalid pattern, or no match. tellNotFound = FALSE lets Replace run out of matches without a
// message.
int CEditCtrl::FindMatch(const WCHAR* pattern, int direction, BOOL matchCase, BOOL matchWidth,
                         BOOL regex, BOOL tellNotFound) {
    if (direction != 1 && direction != -1)
        return 1;
    CWaitCursor wait;
    if (!pattern || !*pattern) {
        ClearSearchHighlight();
        return 1;
    }
    // Taken before PrepareFindStart moves the cursor, so that a failed search can put it back at
    // the selection's end.
    BOOL hadSelection = HasNonEmptySelection();
    EditPos selEnd = Disp().m_selEnd;
    PrepareFindStart(direction, regex);
    RegexProgram* program = m_searchPattern.Compile(pattern, matchCase, matchWidth, regex);
    if (!program) {
        MessageBox(kInvalidPattern, u"メッセージ", MB_ICONINFORMATION | MB_OK);
        return 1;
    }
    SetSearchHighlight(pattern, matchCase, matchWidth, regex);
    EditPos from = m_data->GetCursor(), pos = {0, 0};
    HWND window = (m_style & ECS_FINDMESSAGE) ? m_hWnd : nullptr;
    int length = m_data->Find(&pos, direction, 1, &from, window, program);
    if (hadSelection && length < 0) {
        m_data->MoveCursorTo(selEnd.line, selEnd.column);
        UpdateCaret(TRUE, FALSE, FALSE);
    }
    if (length == -1 && !tellNotFound)
        return 1;
    return ShowFindResult(length, pos);
}

int CEditCtrl::ShowFindResult(int length, EditPos pos) {
    if (length == -1) {
        if (m_style & ECS_FINDMESSAGE)
            MessageBox(u"見つかりません", u"検索", MB_ICONINFORMATION | MB_OK);
        return 1;
    }
    // -1 is a plain miss and may be reported; other negative lengths end without a message. Zero
    // is a valid length and gives an empty selection.
    if (length < 0)
        return 1;
    EditPos end = pos;
    m_data->AdvancePos(end, length);
    int row = RowOfPos(pos, FALSE);
    // EnsureVisible is given a column in units of m_columnWidth, not a character index: 120 pixels
    // of text before the match with 8-pixel columns give 15.
    EnsureVisible(RowTextWidth(row, pos.column - RowStart(row)) / m_columnWidth, row);
    StartSelection(pos.column, pos.line);
    ExtendSelection(TRUE, end.column, end.line);
    return 0;
}

// ---- replace ---------------------------------------------------------------------------

int CEditCtrl::Replace(const WCHAR* pattern, const WCHAR* replacement, int direction,
                       BOOL matchCase, BOOL matchWidth, BOOL regex, BOOL all, BOOL selectionOnly) {
    if (all)
        return ReplaceAll(pattern, replacement, matchCase, matchWidth, regex, selectionOnly);
    RegexProgram* program = m_searchPattern.Compile(pattern, matchCase, matchWidth, regex);
    if (!program) {
        MessageBox(kInvalidPattern, u"メッセージ", MB_ICONINFORMATION | MB_OK);
        return 1;
    }
    SetSearchHighlight(pattern, matchCase, matchWidth, regex);
    CEditDispData& disp = Disp();
    BOOL selected = HasNonEmptySelection();
    // Starting at the selection's beginning lets Find meet the selected match again. This check
    // runs forwards whatever the direction; direction counts only for the search after the
    // replacement.
    EditPos start = selected ? disp.m_selStart : m_data->GetCursor();
    EditPos selectionEnd = selected ? disp.m_selEnd : m_data->GetCursor();
    EditPos pos = {0, 0};
    HWND window = (m_style & ECS_FINDMESSAGE) ? m_hWnd : nullptr;
    int length = m_data->Find(&pos, 1, 1, &start, window, program);
    // Text is replaced only if the match covers exactly the selection, or is empty at the cursor
    // with nothing selected. With columns 3 to 4 selected and a match at 3 to 5, this call just
    // selects the match and the next call replaces it.
    if (length >= 0 && pos == start && (length == 0 || selected)) {
        EditPos end = pos;
        m_data->AdvancePos(end, length);
        if (end == selectionEnd) {
            CString text = replacement ? replacement : u"";
            if (regex && m_data->ExpandMatch(text, pos, length, replacement ? replacement : u"",
                                             program) != 0)
                return 1;
            if (!selected) { // an empty match at the cursor: the empty selection is the match
                StartSelection(pos.column, pos.line);
            }
            InsertText(text, FALSE);
            // The next match is selected when there is one; having replaced, this is no
            // "not found", even after the last match.
            FindMatch(pattern, direction, matchCase, matchWidth, regex, FALSE);
            return 0;
        }
    }
    return ShowFindResult(length, pos);
}

// Returns TRUE only when the pattern does not compile; finding nothing, or having no selection to
// work in, still gives FALSE. The program compiled here belongs to this call and is freed at its
// end, apart from the one in m_searchPattern.
BOOL CEditCtrl::ReplaceAll(const WCHAR* pattern, const WCHAR* replacement, BOOL matchCase,
                           BOOL matchWidth, BOOL regex, BOOL selectionOnly) {
    RegexProgram* program = CompileSearchPattern(pattern, matchCase, matchWidth, regex);
    if (!program) {
        MessageBox(kInvalidPattern, u"メッセージ", MB_ICONINFORMATION | MB_OK);
        return TRUE;
    }
    CEditDispData& disp = Disp();
    const WCHAR* templ = replacement ? replacement : u"";
    if (selectionOnly) {
        if (HasNonEmptySelection()) {
            Holder(); // the box columns are measured with this window's font
            m_data->ReplaceMatches(templ, regex ? 1 : 0, &disp.m_selStart, &disp.m_selEnd, program,
                                   disp.m_box ? 1 : 0);
            // The anchor and the last mouse position are tied to the selection's ends again after
            // the replacing, so extending the selection later goes on from valid places.
            if (disp.m_anchor != disp.m_selStart)
                disp.m_anchor = disp.m_selEnd;
            if (disp.m_mousePos1.line != -1)
                disp.m_mousePos2 = disp.m_selEnd;
        }
    } else {
        m_data->ReplaceMatches(templ, regex ? 1 : 0, nullptr, nullptr, program, 0);
        ClearSelection(FALSE);
    }
    ResetLayout(FALSE);
    RegexFree(program);
    return FALSE;
}

// ---- indent ----------------------------------------------------------------------------

void CEditCtrl::Indent(BOOL unindent, int tabSize) {
    if (!HasNonEmptySelection())
        return;
    BOOL box = Disp().m_box;
    // Whole lines are taken so that "^" applies to the first line too, even if the selection began
    // in its middle. A box keeps its columns.
    if (!box)
        SelectLinesOfSelection();
    if (unindent) {
        CString pattern;
        // With tabSize 4 this removes one tab or up to four blanks from each line start; a line
        // with two blanks loses just those two.
        pattern.Format(box ? u"\\=^((\\t)|(\\s{1,%d}))" : u"^((\\t)|(\\s{1,%d}))", tabSize);
        CUndoGroup group;
        group.Begin(m_data->GetUndo(), 0);
        // Recorded inside the group, so one undo takes back the cursor record together with the
        // replacements.
        m_data->AddCursorRecord();
        ReplaceAll(pattern, u"", TRUE, TRUE, TRUE, TRUE);
        group.End();
    } else {
        CString tab;
        tab.Format(u"%c", 9);
        ReplaceAll(box ? u"\\=^" : u"^", tab, TRUE, TRUE, TRUE, TRUE);
    }
}

void CEditCtrl::SelectLinesOfSelection() {
    CEditDispData& disp = Disp();
    if (!HasNonEmptySelection()) {
        int line = m_data->GetCursor().line;
        // EditPos lists the column first, while MoveCursorTo takes the line first.
        SelectRange({m_data->GetLineLength(line), line}, {0, line}, FALSE);
        return;
    }
    int first = disp.m_selStart.line;
    int last = disp.m_selEnd.line;
    if (disp.m_selEnd.column == 0 && last > first)
        last--;
    SelectRange({m_data->GetLineLength(last), last}, {0, first}, FALSE);
}

// ---- undo, select all, deleting --------------------------------------------------------

void CEditCtrl::Undo() {
    m_data->Undo();
    // An undo step can change lines anywhere, so the selection and the completion are dropped and
    // the whole text is laid out again.
    ClearSelection(TRUE);
    EndCompletion();
    ResetLayout(TRUE);
}

void CEditCtrl::Redo() {
    m_data->Redo();
    ClearSelection(TRUE);
    EndCompletion();
    ResetLayout(TRUE);
}

void CEditCtrl::SelectAll() {
    int last = m_data->GetLineCount() - 1;
    StartSelection(m_data->GetLineLength(last), last);
    ExtendSelection(FALSE, 0, 0);
    RedrawAll();
}

// While a box is selected, start and end are ignored and the box is deleted instead. Both are
// passed by value, so clearing the selection below cannot alter them.
void CEditCtrl::DeleteRange(EditPos start, EditPos end) {
    EditRecord before = Record();
    CEditDispData& disp = Disp();
    if (HasNonEmptySelection() && disp.m_box) {
        int first = disp.m_selStart.line, last = disp.m_selEnd.line;
        int line = m_data->GetCursor().line, left = 0, right = 0;
        m_data->GetBoxColumns(line, &left, &right);
        m_data->DeleteBox();
        m_data->MoveCursorTo(line, left);
        RecalcDispRows(FALSE, first, last - first + 1);
        RedrawAll();
        // The record is taken anew after the rows were rebuilt, so the notification does not see
        // the same change in row count twice.
        before = {before.lineCount, m_data->GetLineLength(line), m_data->GetLine(line)->m_rowCount,
                  line};
    } else {
        m_data->DeleteRange(start, end, 1);
    }
    NotifyTextChanged(before.lineCount, before.length, before.rows, m_data->GetCursor().line);
    ClearSelection(TRUE);
    EndCompletion();
    UpdateCaret(TRUE, FALSE, FALSE);
    int line = m_data->GetCursor().line;
    RecolorLines(line, line);
}

void CEditCtrl::DeleteSelection() {
    if (HasNonEmptySelection())
        DeleteRange(Disp().m_selStart, Disp().m_selEnd);
}
