// CEditData: multi-line insertion, range deletion and replacement, and text export.
#include "editctrl/CEditData.h"

#include <cstdlib>
#include <cstring>

#include "textutil/CUndoGroup.h"
#include "textutil/CUndoHistory.h"

namespace {

const WCHAR kCR = u'\r';

// The end of the segment that starts at p (the next CR, LF or the end of the text).
int SegmentEnd(const WCHAR* text, int p, int n) {
    // In "a\r\nb" the first segment ends at 1 and SkipBreak goes on from there to 3.
    while (p < n && text[p] != u'\r' && text[p] != u'\n')
        p++;
    return p;
}

// Past the line break at p: CR LF, CR or LF.
int SkipBreak(const WCHAR* text, int p, int n) {
    if (text[p] == u'\r' && p + 1 < n && text[p + 1] == u'\n')
        return p + 2;
    return p + 1;
}

// A growing array of line records; releases whatever it still holds when it ends.
class LineBatch {
public:
    // Lines still counted here belong to the batch, so an early return from the caller frees them
    // all. After Disown the count is 0 and only the array itself is freed.
    ~LineBatch() {
        for (int i = 0; i < m_count; i++)
            m_items[i]->Release();
        std::free(m_items);
    }
    int Add(const WCHAR* text, int n) {
        if (m_count == m_capacity) {
            int capacity = m_capacity ? m_capacity * 2 : 256;
            // The result goes to a separate variable because a failed realloc leaves the old array
            // allocated, and the destructor still needs it.
            auto* items = static_cast<CEditLine**>(
                std::realloc(m_items, size_t(capacity) * sizeof(CEditLine*)));
            if (!items)
                return 1;
            m_items = items;
            m_capacity = capacity;
        }
        CEditLine* line = CEditLine::New();
        if (!line)
            return 1;
        if (line->InsertChars(0, text, n) != 0) {
            line->Release();
            return 1;
        }
        line->m_flags |= LINE_FLAG_CHANGED;
        m_items[m_count++] = line;
        return 0;
    }
    CEditLine* const* Items() const { return m_items; }
    int Count() const { return m_count; }
    void Disown() { m_count = 0; }

private:
    CEditLine** m_items = nullptr;
    int m_count = 0;
    int m_capacity = 0;
};

} // namespace

int CEditData::InsertMultilineN(const WCHAR* text, int n) {
    CEditLine* line = LineOrNull(m_cursor.line);
    if (!line)
        return 1;
    int firstEnd = SegmentEnd(text, 0, n);
    int startCol = m_cursor.column;
    if (firstEnd == n) {
        if (line->InsertChars(startCol, text, n) != 0)
            return 1;
        AppendToRecord(text, n);
        m_total += n;
        m_cursor.column += n;
        StampLine(m_cursor.line);
        return 0;
    }
    // Build every further line first, so that a shortage changes nothing.
    LineBatch batch;
    int units = firstEnd;
    for (int p = SkipBreak(text, firstEnd, n);; p = SkipBreak(text, p, n)) {
        int start = p;
        p = SegmentEnd(text, p, n);
        if (batch.Add(text + start, p - start) != 0)
            return 1;
        units += p - start;
        if (p == n)
            break;
    }
    int added = batch.Count();
    // Measured before InsertLines, while the line holds just its pasted segment; this length
    // becomes the cursor's column.
    int lastSegment = batch.Items()[added - 1]->Length();
    if (m_lines.GrowFor(added) != 0 || line->InsertChars(startCol, text, firstEnd) != 0)
        return 1;
    if (m_lines.InsertLines(batch.Items(), added, m_cursor.line, startCol + firstEnd) != 0) {
        // Takes the first segment out again, so a failed insertion leaves the cursor line with its
        // old text.
        line->DeleteChars(startCol, firstEnd);
        return 1;
    }
    // From here on the lines belong to the text; without this the batch would release lines that
    // are in use.
    batch.Disown();
    RecordInserted(text, n);
    m_total += units;
    int startLine = m_cursor.line;
    m_cursor = {lastSegment, startLine + added};
    for (int i = startLine; i <= startLine + added; i++)
        StampLine(i);
    return 0;
}

// Each CR LF, CR or LF is stored as a single CR, so "a\r\nb" takes 3 units. MoveUnits counts a
// break as one unit too, which lets a record's length be used to find the end of its text.
void CEditData::RecordInserted(const WCHAR* text, int n) {
    if (m_undo->CurrentKind() == 0)
        return;
    for (int p = 0;;) {
        int end = SegmentEnd(text, p, n);
        AppendToRecord(text + p, end - p);
        if (end == n)
            return;
        AppendToRecord(&kCR, 1);
        p = SkipBreak(text, end, n);
    }
}

// Must run before the text is removed, with both positions valid and in order. Breaks are stored
// as a single CR, as in RecordInserted. After a failure the record may hold part of the text,
// which the caller clears.
int CEditData::RecordRemoved(EditPos from, EditPos to) {
    CUndoRecord* rec = m_undo->CurrentRecord();
    if (!rec)
        return 1;
    const CEditLine* line = GetLine(from.line);
    if (from.line == to.line)
        return rec->AppendText(line->m_text + from.column, to.column - from.column);
    if (rec->AppendText(line->m_text + from.column, line->Length() - from.column) != 0)
        return 1;
    for (int i = from.line + 1; i <= to.line; i++) {
        line = GetLine(i);
        int n = i == to.line ? to.column : line->Length();
        if (rec->AppendText(&kCR, 1) != 0 || rec->AppendText(line->m_text, n) != 0)
            return 1;
    }
    return 0;
}

// Returns the units removed, without line breaks, for m_total. Cutting from column 4 of a 10-unit
// line, across a line of 7, to column 3 of the last gives 6 + 7 + 3 = 16.
int CEditData::JoinLines(EditPos from, EditPos to) {
    // from's line keeps its head and takes to's tail; the buffer was sized beforehand.
    CEditLine* first = LineOrNull(from.line);
    CEditLine* last = LineOrNull(to.line);
    int removed = first->Length() - from.column + to.column;
    for (int i = from.line + 1; i < to.line; i++)
        removed += GetLineLength(i);
    int tail = last->Length() - to.column;
    first->NoteReplaced(from.column, first->Length() - from.column, tail);
    // Copies one unit more than the tail to bring the terminating zero along. m_length includes
    // that zero, hence the + 1 below.
    std::memcpy(first->m_text + from.column, last->m_text + to.column, size_t(tail + 1) * 2);
    first->m_length = from.column + tail + 1;
    first->m_flags |= LINE_FLAG_CHANGED;
    // The index stays the same because the lines below move up after each removal. The loop takes
    // out to's line too, as its tail has already been copied.
    for (int i = from.line + 1; i <= to.line; i++) {
        ForgetWidestLine(LineOrNull(from.line + 1));
        m_lines.RemoveAt(from.line + 1);
    }
    return removed;
}

// The positions may be out of range or in reverse order. With record at 1 the text is saved for
// undo before it is removed; with other values no record is written. The cursor ends at the start
// of the range even if the range was empty.
int CEditData::DeleteRange(EditPos from, EditPos to, int record) {
    ClampPos(from);
    ClampPos(to);
    if (to < from)
        std::swap(from, to);
    if (from != to) {
        if (from.line != to.line) {
            // Make room for the joined line first: a shortage leaves the text as it was.
            CEditLine* first = LineOrNull(from.line);
            // Units of the joined line with its terminating zero: column 4 joined to a 10-unit
            // line at column 3 needs 4 + 7 + 1 = 12. m_capacity is in bytes, so this is compared
            // as 24.
            int units = from.column + GetLineLength(to.line) - to.column + 1;
            if (first->m_capacity < 2 * units && first->Resize(2 * units + 2) != 0)
                return 1;
        }
        if (record == 1) {
            if (OpenRecord(EDIT_UNDO_DELETE, from) != 0)
                return 1;
            if (RecordRemoved(from, to) != 0) {
                // An incomplete record could not be replayed: keep it empty, change nothing.
                m_undo->CurrentRecord()->m_textLen = 0;
                return 1;
            }
        }
        if (from.line == to.line) {
            LineOrNull(from.line)->DeleteChars(from.column, to.column - from.column);
            m_total -= to.column - from.column;
        } else {
            m_total -= JoinLines(from, to);
        }
    }
    if (from == to && record == 1)
        EndTypingMerge(); // the cursor moves: a typing run must not go on elsewhere
    m_cursor = from;
    m_caretX = -1;
    if (record == 1)
        StampLine(from.line);
    else
        MarkLineChanged(from.line);
    NotifyModified();
    return 0;
}

// Here units counts each line break as one, as in a record's text, and not by the length of
// m_newline.
void CEditData::DeleteUnrecorded(EditPos at, int units) {
    EditPos end = at;
    MoveUnits(end, units);
    DeleteRange(at, end, 0);
}

// Chained only when there is an earlier record to chain to. If no record can be made the method
// just returns, and callers carry on without it.
void CEditData::AddCursorRecord() {
    int chain = m_undo->CurrentRecord() ? 1 : 0;
    if (m_undo->NewRecord(EDIT_UNDO_CURSOR, chain) != 0)
        return;
    SetRecordPos(m_cursor);
    SyncClean();
}

int CEditData::ReplaceRange(EditPos from, EditPos to, const WCHAR* text) {
    CUndoGroup group;
    group.Begin(m_undo, 0);
    // Has to come before DeleteRange, which moves the cursor and would leave the old position
    // unrecorded.
    AddCursorRecord();
    int r = DeleteRange(from, to, 1);
    // Needs no position, because DeleteRange has left the cursor at the start of the removed
    // range. Empty text makes this a plain deletion.
    if (r == 0)
        r = InsertText(text, 1);
    group.End();
    return r;
}

int CEditData::SetAllText(const WCHAR* text) {
    int last = GetLineCount() - 1;
    int r = ReplaceRange({0, 0}, {GetLineLength(last), last}, text);
    // Empty text leaves the delete record open for adding, so it is closed before the cursor is
    // set to the start.
    EndTypingMerge();
    m_cursor = {0, 0};
    m_caretX = -1;
    return r;
}

// Bytes, including 2 for the terminating zero. For lines of 5, 7 and 4 units, from column 2 to
// column 3, with an m_newlineLength of 2, that is 2 * (3 + 7 + 3 + 2 * 2) + 2 = 36. The positions
// must be in order.
size_t CEditData::GetRangeSize(EditPos from, EditPos to) const {
    if (from.line == to.line) {
        int end = to.column < GetLineLength(to.line) ? to.column : GetLineLength(to.line);
        size_t units = end > from.column ? size_t(end - from.column) : 0;
        return 2 * units + 2;
    }
    int last = to.column < GetLineLength(to.line) ? to.column : GetLineLength(to.line);
    size_t units = size_t(GetLineLength(from.line) - from.column + last);
    for (int i = from.line + 1; i < to.line; i++)
        units += size_t(GetLineLength(i));
    size_t breaks = size_t(to.line - from.line);
    return 2 * (units + breaks * size_t(m_newlineLength)) + 2;
}

// Needs a buffer of at least GetRangeSize bytes for the same positions. An end column past its
// line is cut to the line's length in both methods, so that size and content agree.
void CEditData::CopyRange(EditPos from, EditPos to, WCHAR* buffer) const {
    WCHAR* out = buffer;
    auto put = [&out](const WCHAR* s, int n) {
        // An empty or negative length, such as a start column past the end of the line, copies
        // nothing.
        if (n > 0) {
            std::memcpy(out, s, size_t(n) * 2);
            out += n;
        }
    };
    const WCHAR* text = GetLineText(from.line);
    if (from.line == to.line) {
        int end = to.column < GetLineLength(to.line) ? to.column : GetLineLength(to.line);
        put(text + from.column, end - from.column);
    } else {
        put(text + from.column, GetLineLength(from.line) - from.column);
        for (int i = from.line + 1; i <= to.line; i++) {
            put(m_newline, m_newlineLength);
            int n = GetLineLength(i);
            put(GetLineText(i), i == to.line && to.column < n ? to.column : n);
        }
    }
    *out = 0;
}

CString CEditData::GetAllText() const {
    std::u16string all;
    all.reserve(size_t(GetUsedLength()));
    for (int i = 0; i < GetLineCount(); i++) {
        // The separator goes between lines only, so the result has no break added at its end and a
        // single empty line gives an empty string.
        if (i > 0)
            all.append(m_newline, size_t(m_newlineLength));
        all.append(GetLineText(i), size_t(GetLineLength(i)));
    }
    return CString(std::move(all));
}
