// CEditData: typing, line breaks, backspace and delete, text insertion, range deletion and
// replacement, with the undo records they write.
#include "editctrl/CEditData.h"

#include <cstdlib>

#include "platform/base/winconst.h"
#include "platform/base/wstr.h"
#include "platform/window/msgbox.h"
#include "textutil/CStrToken.h"
#include "textutil/CUndoGroup.h"
#include "textutil/CUndoHistory.h"

namespace {

bool IsHigh(WCHAR c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLow(WCHAR c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

const WCHAR kCR = u'\r';

} // namespace

// On failure no position is written, so the values of the earlier record stay as they were.
// Callers must then leave the text alone, as the change would have no record.
int CEditData::OpenRecord(int kind, EditPos at) {
    if (m_undo->NewRecord(kind, 0) != 0)
        return 1;
    SetRecordPos(at);
    SyncClean();
    return 0;
}

void CEditData::SetRecordPos(EditPos at) {
    if (CUndoRecord* rec = m_undo->CurrentRecord()) {
        rec->m_value1 = at.line;
        rec->m_value2 = at.column;
    }
}

// Kind 0 means that no record is open for adding, so text changed in that state must not end up in
// the record before it.
void CEditData::AppendToRecord(const WCHAR* text, int n) {
    CUndoRecord* rec = m_undo->CurrentRecord();
    if (m_undo->CurrentKind() != 0 && rec && n > 0)
        rec->AppendText(text, n);
}

// A line break counts 2 units and anything else 1. With 9 of 10 used, a letter still fits (10 <=
// 10) but a break does not (11). Replay is exempt, since it restores text that had been accepted
// before.
bool CEditData::LimitAccepts(bool lineBreak) const {
    if (!HasLimit() || m_replayMode != 0)
        return true;
    return GetUsedLength() + (lineBreak ? 2 : 1) <= m_maxLength;
}

// Needed because units are checked one at a time: with one unit of room left, a pair's high half
// is accepted and its low half refused.
void CEditData::RefuseUnit(WCHAR unit) {
    MessageBeep(MB_ICONEXCLAMATION);
    CEditLine* line = LineOrNull(m_cursor.line);
    int col = m_cursor.column;
    if (!line || !IsLow(unit) || col == 0 || !IsHigh(line->m_text[col - 1]))
        return;
    // The high surrogate before the cursor would stay without its partner: take it back.
    CUndoRecord* rec = m_undo->CurrentRecord();
    // The record loses the high surrogate too, but only if it really ends with that unit, so that
    // it goes on matching the text.
    if (m_undo->CurrentKind() == EDIT_UNDO_INSERT && rec && rec->m_textLen > 0 &&
        rec->m_text[rec->m_textLen - 1] == line->m_text[col - 1])
        rec->m_textLen--;
    line->DeleteChars(col - 1, 1);
    m_cursor.column--;
    m_total--;
    MarkLineChanged(m_cursor.line);
}

// CR is the line break here and LF is ignored, so CR LF fed unit by unit makes one break. Returns
// 1 both for a refused unit and for a shortage of memory.
int CEditData::InsertChar(WCHAR unit) {
    if (unit == u'\n')
        return 0;
    if (!LimitAccepts(unit == u'\r')) {
        RefuseUnit(unit);
        return 1;
    }
    if (unit == u'\r')
        return SplitLine();
    CEditLine* line = LineOrNull(m_cursor.line);
    if (!line || line->InsertChars(m_cursor.column, &unit, 1) != 0)
        return 1;
    m_cursor.column++;
    m_total++;
    AppendToRecord(&unit, 1);
    MarkLineChanged(m_cursor.line);
    return 0;
}

// Everything that can fail comes before the first change to the current line: room in the list,
// the new record and the copy of the tail. m_total stays the same, as it counts units without line
// breaks.
int CEditData::SplitLine() {
    CEditLine* cur = LineOrNull(m_cursor.line);
    if (!cur || m_lines.GrowFor(1) != 0)
        return 1;
    CEditLine* added = CEditLine::New();
    if (!added)
        return 1;
    int col = m_cursor.column;
    int tail = cur->Length() - col;
    if (tail > 0) {
        if (added->InsertChars(0, cur->m_text + col, tail) != 0) {
            added->Release();
            return 1;
        }
        cur->DeleteChars(col, tail);
        added->m_flags = cur->m_flags;
        cur->m_flags = 0;
    }
    cur->m_flags |= LINE_FLAG_CHANGED;
    added->m_flags |= LINE_FLAG_CHANGED;
    m_lines.InsertAt(m_cursor.line + 1, added);
    cur->m_changeStamp = added->m_changeStamp = GetCurrentStep();
    m_cursor = {0, m_cursor.line + 1};
    AppendToRecord(&kCR, 1);
    return 0;
}

// Typing joins the open insert record if the character repeats the last one or if neither is a
// break character. Where a space is a break character, "ab" is one record, the spaces after it a
// second and the next word a third.
int CEditData::TypeChar(WCHAR ch) {
    bool join = m_undo->CurrentKind() == EDIT_UNDO_INSERT &&
                (ch == m_lastTyped ||
                 (!m_token->IsBreakChar(ch) && !m_token->IsBreakChar(char32_t(m_lastTyped))));
    if (!join && OpenRecord(EDIT_UNDO_INSERT, m_cursor) != 0)
        return 1;
    m_lastTyped = ch;
    int r = InsertChar(ch);
    m_caretX = -1;
    NotifyModified();
    return r;
}

int CEditData::InsertTab() {
    return TypeChar(u'\t');
}

// Removes one unit, or at column 0 the line break before it. Units reach the record in the order
// they are removed, so taking away "abc" from the end stores "cba".
int CEditData::DeleteBefore() {
    CEditLine* line = LineOrNull(m_cursor.line);
    if (!line)
        return 1;
    if (m_cursor.column > 0) {
        WCHAR unit = line->m_text[m_cursor.column - 1];
        AppendToRecord(&unit, 1);
        line->DeleteChars(m_cursor.column - 1, 1);
        m_cursor.column--;
        m_total--;
        MarkLineChanged(m_cursor.line);
        return 0;
    }
    if (m_cursor.line == 0)
        return 0;
    CEditLine* prev = LineOrNull(m_cursor.line - 1);
    int prevLength = prev->Length();
    // The text is copied to the previous line before anything is recorded or removed, so a failure
    // here leaves both lines complete.
    if (prev->InsertChars(prevLength, line->m_text, line->Length()) != 0)
        return 1;
    AppendToRecord(&kCR, 1);
    prev->m_flags = line->m_flags | LINE_FLAG_CHANGED;
    ForgetWidestLine(line);
    m_lines.RemoveAt(m_cursor.line);
    m_cursor = {prevLength, m_cursor.line - 1};
    MarkLineChanged(m_cursor.line);
    return 0;
}

int CEditData::Backspace() {
    if (m_undo->CurrentKind() != EDIT_UNDO_BACKSPACE &&
        OpenRecord(EDIT_UNDO_BACKSPACE, m_cursor) != 0)
        return 1;
    const WCHAR* text = GetLineText(m_cursor.line);
    WCHAR removed = m_cursor.column > 0 ? text[m_cursor.column - 1] : 0;
    int r = DeleteBefore();
    // Fetched again because the cursor may now be on the previous line.
    text = GetLineText(m_cursor.line);
    // Having lost its low surrogate, the pair must lose the high one as well, so one Backspace
    // takes a whole character.
    if (r == 0 && IsLow(removed) && m_cursor.column > 0 && IsHigh(text[m_cursor.column - 1]))
        r = DeleteBefore();
    // The record's position follows the cursor backwards with each step, so it marks the start of
    // all the text removed so far.
    SetRecordPos(m_cursor);
    m_caretX = -1;
    NotifyModified();
    return r;
}

int CEditData::DeleteChar() {
    // At the end of the text there is nothing after the cursor to remove.
    if (IsCursorAtTextEnd())
        return 0;
    if (m_undo->CurrentKind() != EDIT_UNDO_DELETE && OpenRecord(EDIT_UNDO_DELETE, m_cursor) != 0)
        return 1;
    CEditLine* line = LineOrNull(m_cursor.line);
    int col = m_cursor.column;
    int r = 0;
    // A pair is removed in one go and recorded in reading order. Through DeleteBefore its halves
    // would be stored reversed, unlike the rest of a delete record.
    if (col + 1 < line->Length() && IsHigh(line->m_text[col]) && IsLow(line->m_text[col + 1])) {
        AppendToRecord(line->m_text + col, 2);
        line->DeleteChars(col, 2);
        m_total -= 2;
        MarkLineChanged(m_cursor.line);
    } else {
        // Stepping over the character and deleting backwards also covers the line's end, where the
        // step goes to the next line and DeleteBefore joins the two.
        MoveChars(m_cursor, 1);
        r = DeleteBefore();
    }
    SetRecordPos(m_cursor);
    m_caretX = -1;
    NotifyModified();
    return r;
}

// Empty or null text opens no record and succeeds. A resetCaretX other than 1 keeps m_caretX, but
// only if the insertion succeeds.
int CEditData::InsertText(const WCHAR* text, int resetCaretX) {
    if (!text || !*text) {
        if (resetCaretX == 1)
            m_caretX = -1;
        NotifyModified();
        return 0;
    }
    if (OpenRecord(EDIT_UNDO_INSERT, m_cursor) != 0)
        return 1;
    // With a limit the text goes in unit by unit, so that as much as fits is kept; without one,
    // whole lines are built and inserted together.
    int r = HasLimit() ? InsertLimited(text) : InsertMultiline(text);
    EndTypingMerge();
    if (r != 0 || resetCaretX == 1)
        m_caretX = -1;
    // Also after a cut-short insertion: the units that fitted are in the text.
    NotifyModified();
    return r;
}

int CEditData::InsertLimited(const WCHAR* text) {
    for (const WCHAR* p = text; *p; p++) {
        if (*p != u'\n') {
            if (InsertChar(*p) != 0)
                return 1;
            continue;
        }
        // The CR before this LF has already split the line. An LF on its own makes a break below,
        // which InsertChar would not do.
        if (p > text && p[-1] == u'\r')
            continue;
        if (!LimitAccepts(true)) {
            RefuseUnit(*p);
            return 1;
        }
        if (SplitLine() != 0)
            return 1;
    }
    return 0;
}

int CEditData::InsertMultiline(const WCHAR* text) {
    return text ? InsertMultilineN(text, int(wcslen(text))) : 0;
}
