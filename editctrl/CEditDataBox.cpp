// CEditData: the column-block (box) operations: size, copy, delete, padding and paste.
#include "editctrl/CEditData.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "editctrl/EditMeasure.h"
#include "textutil/CUndoGroup.h"

namespace {

// The pasted text cut at LF (a CR just before an LF dropped); a final LF adds no segment.
std::vector<std::u16string> BoxSegments(const std::u16string& text) {
    // For example "ab\r\ncd\n" gives "ab" and "cd", while "a\n\nb" gives "a", an empty segment and
    // "b". Empty text gives no segments at all.
    std::vector<std::u16string> segments;
    size_t start = 0;
    while (start < text.size()) {
        size_t lf = text.find(u'\n', start);
        size_t end = lf == std::u16string::npos ? text.size() : lf;
        // The test end > start keeps text[end - 1] inside this segment, so an empty first segment
        // does not read before the string. A CR at the very end of the text, with no LF after it,
        // stays in the segment.
        size_t cut =
            (end > start && text[end - 1] == u'\r' && lf != std::u16string::npos) ? end - 1 : end;
        segments.push_back(text.substr(start, cut - start));
        if (lf == std::u16string::npos)
            break;
        start = lf + 1;
    }
    return segments;
}

} // namespace

// The result is in bytes, starting at 2 for the terminating zero. Two lines with box widths 3 and
// 5 and an m_newlineLength of 2 give 2 + 10 + 14 = 26. A negative selection line skips the loop,
// leaving just the terminator.
size_t CEditData::GetBoxTextSize() {
    int first = std::min(m_disp.m_selStart.line, m_disp.m_selEnd.line);
    int last = std::max(m_disp.m_selStart.line, m_disp.m_selEnd.line);
    size_t bytes = 2;
    for (int line = first; line >= 0 && line <= last; line++) {
        int left = 0, right = 0;
        GetBoxColumns(line, &left, &right);
        bytes += 2 * size_t(right - left + m_newlineLength);
    }
    return bytes;
}

// The caller provides the buffer; nothing here checks its size. Columns are worked out anew for
// each line, since the same box can cover different columns on different lines.
void CEditData::CopyBox(WCHAR* buffer) {
    int first = std::min(m_disp.m_selStart.line, m_disp.m_selEnd.line);
    int last = std::max(m_disp.m_selStart.line, m_disp.m_selEnd.line);
    WCHAR* out = buffer;
    for (int line = first; line >= 0 && line <= last; line++) {
        int left = 0, right = 0;
        GetBoxColumns(line, &left, &right);
        std::memcpy(out, GetLineText(line) + left, size_t(right - left) * 2);
        out += right - left;
        *out++ = u'\n';
    }
    *out = 0;
}

// Lines are handled from the bottom up, so the cursor, which DeleteRange puts at the start of what
// it removed, ends on the topmost line that had text in the box. The first failure stops the loop.
int CEditData::DeleteBox() {
    int first = std::min(m_disp.m_selStart.line, m_disp.m_selEnd.line);
    int last = std::max(m_disp.m_selStart.line, m_disp.m_selEnd.line);
    CUndoGroup group;
    group.Begin(m_undo, 0);
    int result = 0;
    for (int line = last; line >= first && line >= 0 && result == 0; line--) {
        int left = 0, right = 0;
        GetBoxColumns(line, &left, &right);
        if (left < right)
            result = DeleteRange({left, line}, {right, line}, 1);
    }
    EndTypingMerge();
    m_caretX = -1;
    return result;
}

// Spaces go in through TypeChar, so they are recorded for undo, and a run of them joins one
// record. With a space 8 wide and a gap of 20, 20 / 8 gives two spaces.
void CEditData::PadToX(int x) {
    CFontDCHolder* holder = m_disp.GetFontDC();
    int cursorX = GetLineWidth(GetLine(m_cursor.line), &m_disp, holder, m_cursor.column);
    int space = m_disp.GetWidths().GetAdvance(nullptr, u' ', holder);
    // A zero or negative advance must not reach the division below.
    if (space <= 0 || 2 * (x - cursorX) <= space)
        return;
    for (int n = (x - cursorX) / space; n > 0; n--)
        TypeChar(u' ');
}

int CEditData::PasteBox(const WCHAR* text) {
    if (!text)
        return 1;
    std::vector<std::u16string> segments;
    try {
        segments = BoxSegments(std::u16string(text));
    } catch (const std::bad_alloc&) {
        return 1;
    }
    CUndoGroup group;
    group.Begin(m_undo, 0);
    // The selection may have been dragged in either direction, so lines and x positions are put in
    // order first.
    int first = std::min(m_disp.m_selStart.line, m_disp.m_selEnd.line);
    int last = std::max(m_disp.m_selStart.line, m_disp.m_selEnd.line);
    int boxX = std::min(m_disp.m_boxX1, m_disp.m_boxX2);
    size_t next = 0;
    for (int line = first; line >= 0 && line <= last; line++) {
        int left = 0, right = 0;
        GetBoxColumns(line, &left, &right);
        EndTypingMerge(); // padding on this line must not join the padding of the last one
        m_cursor = {left, line};
        if (left < right && DeleteRange({left, line}, {right, line}, 1) != 0)
            return 1;
        PadToX(boxX);
        // When the segments run out before the box's lines do, the remaining lines still lose
        // their box text and are padded, but get nothing inserted.
        if (next < segments.size() && InsertText(segments[next].c_str(), 0) != 0)
            return 1;
        next++;
    }
    for (; next < segments.size(); next++) {
        if (PasteRemaining(segments[next].c_str(), boxX) != 0)
            return 1;
    }
    EndTypingMerge();
    m_caretX = -1;
    return 0;
}

// A segment beyond the box's lines goes below the cursor line at the box's left x.
int CEditData::PasteRemaining(const WCHAR* segment, int boxLeftX) {
    EndTypingMerge();
    if (m_cursor.line < GetLineCount() - 1) {
        int line = m_cursor.line + 1;
        // The column comes from the x position, not from the column used on the line above. On a
        // shorter line, PadToX then fills the distance with spaces.
        int column = GetLineCharPos(GetLine(line), &m_disp, m_disp.GetFontDC(), boxLeftX);
        m_cursor = {column, line};
        ClampPos(m_cursor);
    } else {
        m_cursor.column = GetLineLength(m_cursor.line);
        // On the last line there is nothing below to paste into, so a break is inserted at its
        // end, which leaves the cursor at column 0 of a new line.
        if (InsertText(u"\r", 0) != 0)
            return 1;
    }
    PadToX(boxLeftX);
    return InsertText(segment, 0);
}
