// CEditData: the regular-expression text source over the lines and the line searches.
#include "editctrl/CEditData.h"

#include <new>

#include "editctrl/EditMeasure.h"
#include "platform/window/msgbox.h"

namespace {

// Presents the model's lines to the regular-expression engine through a set of callbacks and
// builds the text searches on them. Find tries the line of the start position with SearchInLine,
// then lets SearchLines go through the other lines one at a time; a backward search takes the
// first match on a line and walks on from it in LastMatchInLine. Two outcomes share the result -1:
// no match, and a search the engine gave up. Only m_searchTooComplex tells them apart, so callers
// must test it before they go on to other text. ExpandMatch turns a match into its replacement
// text.
const WCHAR kLineFeed[] = u"\n";
const WCHAR kEmpty[] = u"";

bool IsHigh(WCHAR c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLow(WCHAR c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// One search by the program's entry from *start for a match that begins on the limit's line:
// 1 such a match, 0 none, REGEX_TOO_COMPLEX.
int SearchOnLine(RegexProgram* program, const RegexTextSource* source, TextPos* start, TextPos* end,
                 const TextPos* limit) {
    int r = RegexSearchEntry(program, source, start, end, limit);
    if (r == REGEX_TOO_COMPLEX)
        return r;
    // A match may end on a later line, but one that begins on another line counts as none for this
    // line.
    return r == 1 && start->line == limit->line ? 1 : 0;
}

} // namespace

// The callbacks of the model's RegexTextSource. The engine sees one LF between two lines and
// nothing after the last line, whatever the model's newline type.
struct EditRegexSourceOps {
    static CEditData* Model(void* user) { return static_cast<CEditData*>(user); }

    static const WCHAR* GetPtr(void* user, const TextPos* pos) {
        CEditData* m = Model(user);
        if (pos->line < 0 || pos->line >= m->GetLineCount())
            return kEmpty;
        const CEditLine* line = m->GetLine(pos->line);
        // A negative column is read as 0. A column at or past the line's length gives the line
        // feed, or on the last line the end of its text.
        int col = pos->column < 0 ? 0 : pos->column;
        if (col < line->Length())
            return line->m_text + col;
        return pos->line == m->GetLineCount() - 1 ? line->m_text + line->Length() : kLineFeed;
    }
    static const WCHAR* GetLine(void* user, int line, int* length) {
        CEditData* m = Model(user);
        if (line >= m->GetLineCount())
            return nullptr;
        *length = m->GetLineLength(line);
        return m->GetLineText(line);
    }
    static const WCHAR* NextChar(void* user, TextPos* pos) {
        CEditData* m = Model(user);
        int length = m->GetLineLength(pos->line);
        if (pos->line >= 0 && pos->line < m->GetLineCount() && pos->column < length) {
            const WCHAR* text = m->GetLineText(pos->line);
            // A surrogate pair is one step: with a pair at column 1 the position goes from 1 to 3.
            // When the line's last unit is a high surrogate the unit behind it is read too, so the
            // line text needs a terminator.
            pos->column += IsHigh(text[pos->column]) && IsLow(text[pos->column + 1]) ? 2 : 1;
        } else if (pos->line < m->GetLineCount() - 1) {
            *pos = {pos->line + 1, 0};
        }
        // At the end of the last line the position stays: the text ends there.
        return GetPtr(user, pos);
    }
    static const WCHAR* PrevChar(void* user, TextPos* pos) {
        CEditData* m = Model(user);
        if (pos->column > 0) {
            const WCHAR* text = m->GetLineText(pos->line);
            bool pair =
                pos->column >= 2 && IsLow(text[pos->column - 1]) && IsHigh(text[pos->column - 2]);
            pos->column -= pair ? 2 : 1;
        } else if (pos->line == 0) {
            // At the start of the text the position stays where it is and the caller gets the
            // empty text.
            return kEmpty;
        } else {
            pos->line--;
            pos->column = m->GetLineLength(pos->line);
        }
        return GetPtr(user, pos);
    }
    static const WCHAR* NextLine(void* user, TextPos* pos) {
        CEditData* m = Model(user);
        if (pos->line >= m->GetLineCount() - 1)
            return nullptr;
        *pos = {pos->line + 1, 0};
        return GetPtr(user, pos);
    }
    // Counts the units from a to b with one unit for each line break, the same measure AdvancePos
    // walks by. From column 3 of a 5-unit line to column 2 of the next it is 5 - 3 + 1 + 2 = 5.
    // The position a must not be on a later line than b.
    static int Distance(void* user, const TextPos* a, const TextPos* b) {
        CEditData* m = Model(user);
        if (a->line == b->line)
            return b->column - a->column;
        int d = m->GetLineLength(a->line) - a->column + 1;
        for (int i = a->line + 1; i < b->line; i++)
            d += m->GetLineLength(i) + 1;
        return d + b->column;
    }
    static int IsLineStart(void*, const TextPos* pos) { return pos->column == 0; }

    // The selection ordered, or false without a non-empty one.
    static bool Selection(CEditData* m, EditPos* s, EditPos* e) {
        const CEditDispData& d = m->GetDispData();
        if (!d.HasSelection() || d.IsSelectionEmpty())
            return false;
        *s = d.m_selStart < d.m_selEnd ? d.m_selStart : d.m_selEnd;
        *e = d.m_selStart < d.m_selEnd ? d.m_selEnd : d.m_selStart;
        return true;
    }
    // Where the selected part of a line begins (edge 0) or ends (edge 1); -1 outside.
    static int SelectedEdge(void* user, int line, int edge) {
        CEditData* m = Model(user);
        EditPos s, e;
        if (!Selection(m, &s, &e) || line < s.line || line > e.line)
            return -1;
        // A box has its own columns on each line, so the columns of the selection's two ends can't
        // be used here.
        if (m->GetDispData().m_box) {
            int left = 0, right = 0;
            m->GetBoxColumns(line, &left, &right);
            return edge == 0 ? left : right;
        }
        if (edge == 0)
            return line == s.line ? s.column : 0;
        return line == e.line ? e.column : m->GetLineLength(line);
    }
    static int IsRangeStart(void* user, const TextPos* pos) {
        EditPos s, e;
        if (!Selection(Model(user), &s, &e) || pos->line != s.line)
            return 0;
        // Goes through SelectedEdge rather than comparing with s.column, so that a box is tested
        // against its left column.
        return pos->column == SelectedEdge(user, pos->line, 0);
    }
    static int IsRangeEnd(void* user, const TextPos* pos) {
        EditPos s, e;
        if (!Selection(Model(user), &s, &e) || pos->line != e.line)
            return 0;
        return pos->column == SelectedEdge(user, pos->line, 1);
    }
    static int IsRangeLineStart(void* user, const TextPos* pos) {
        int edge = SelectedEdge(user, pos->line, 0);
        // The edge is -1 outside the selection; the sign test keeps that value from being compared
        // as a column.
        return edge >= 0 && pos->column == edge;
    }
    static int IsRangeLineEnd(void* user, const TextPos* pos) {
        int edge = SelectedEdge(user, pos->line, 1);
        return edge >= 0 && pos->column == edge;
    }
};

void CEditData::InitRegexSource() {
    // The source holds a plain pointer to this model, so it is valid only while the model stays at
    // this address. The searches and ExpandMatch need it filled in first.
    m_regexSource.user = this;
    m_regexSource.GetPtr = &EditRegexSourceOps::GetPtr;
    m_regexSource.GetLine = &EditRegexSourceOps::GetLine;
    m_regexSource.NextChar = &EditRegexSourceOps::NextChar;
    m_regexSource.PrevChar = &EditRegexSourceOps::PrevChar;
    m_regexSource.NextLine = &EditRegexSourceOps::NextLine;
    m_regexSource.Distance = &EditRegexSourceOps::Distance;
    m_regexSource.IsLineStart = &EditRegexSourceOps::IsLineStart;
    m_regexSource.IsRangeStart = &EditRegexSourceOps::IsRangeStart;
    m_regexSource.IsRangeEnd = &EditRegexSourceOps::IsRangeEnd;
    m_regexSource.IsRangeLineStart = &EditRegexSourceOps::IsRangeLineStart;
    m_regexSource.IsRangeLineEnd = &EditRegexSourceOps::IsRangeLineEnd;
}

void CEditData::GetBoxColumns(int line, int* left, int* right) {
    CEditLine* rec = GetLine(line);
    // The two x positions may be stored in either order; sorting them first makes *left come from
    // the smaller one.
    int x1 = m_disp.m_boxX1 < m_disp.m_boxX2 ? m_disp.m_boxX1 : m_disp.m_boxX2;
    int x2 = m_disp.m_boxX1 < m_disp.m_boxX2 ? m_disp.m_boxX2 : m_disp.m_boxX1;
    *left = GetLineCharPos(rec, &m_disp, m_disp.GetFontDC(), x1);
    *right = GetLineCharPos(rec, &m_disp, m_disp.GetFontDC(), x2);
}

void EditReportTooComplex(HWND owner) {
    MessageBoxW(owner, REGEX_TOO_COMPLEX_TEXT, u"メッセージ", MB_ICONINFORMATION | MB_OK);
}

// Returns the start column of a match and sets *length, or returns -1 and leaves *length alone.
// Direction 1 takes the first match from column on; any other value searches from the line's start
// and keeps the last match that fits before column. The flag is reset on entry, so it speaks only
// for the latest search.
int CEditData::SearchInLine(int line, int column, int direction, int* length,
                            RegexProgram* program) {
    m_searchTooComplex = 0;
    TextPos limit = {line, GetLineLength(line)};
    TextPos start = {line, direction == 1 ? column : 0};
    TextPos end = {0, 0};
    int r = SearchOnLine(program, &m_regexSource, &start, &end, &limit);
    if (r == 1) {
        RegexSetLastMatch(program, &start, &end);
        if (direction != 1)
            r = LastMatchInLine(line, column, program, start, end);
    }
    // A search the engine gave up is no answer about this line: the caller must stop.
    if (r == REGEX_TOO_COMPLEX)
        m_searchTooComplex = 1;
    if (r != 1)
        return -1;
    *length = EditRegexSourceOps::Distance(this, &start, &end);
    return start.column;
}

// The backward search's walk from the line's first match [start, end) on to its last match
// that ends on the line at or before column (with column 0 or less: its last match). 1 with
// start and end set to it; 0 when the first match does not fit; REGEX_TOO_COMPLEX.
int CEditData::LastMatchInLine(int line, int column, RegexProgram* program, TextPos& start,
                               TextPos& end) {
    auto fits = [&](const TextPos& e) { return e.line == line && e.column <= column; };
    // A column of 0 or less switches these tests off, which is how SearchLines asks for the last
    // match of a whole line.
    if (column > 0 && (!fits(end) || (start.line == end.line && start.column == end.column)))
        return 0;
    TextPos limit = {line, GetLineLength(line)};
    for (;;) {
        // NextChar doesn't move at the end of the last line, so without this test the loop could
        // find the same empty match forever.
        if (start.column >= GetLineLength(line) && line == GetLineCount() - 1)
            return 1;
        // Steps on from the match's start, not its end, so overlapping matches count. For "aa" in
        // "aaa" with column 3, the first match is 0 to 2, the next 1 to 3, and a search from 2
        // finds none: the result starts at 1.
        TextPos next = start;
        EditRegexSourceOps::NextChar(this, &next);
        if (next.line != line)
            return 1;
        TextPos e2 = {0, 0};
        int r = SearchOnLine(program, &m_regexSource, &next, &e2, &limit);
        if (r != 1)
            return r == REGEX_TOO_COMPLEX ? r : 1;
        RegexSetLastMatch(program, &next, &e2);
        if (column > 0 && !fits(e2))
            return 1;
        start = next;
        end = e2;
    }
}

int CEditData::SearchLines(EditPos* pos, int direction, int firstLine, int count,
                           RegexProgram* program) {
    m_searchTooComplex = 0;
    for (int i = 0; i < count; i++) {
        int line = firstLine + i * direction;
        if (line < 0 || line >= GetLineCount())
            break;
        int length = 0;
        int column = SearchInLine(line, 0, direction, &length, program);
        if (column >= 0) {
            *pos = {column, line};
            return length;
        }
        if (m_searchTooComplex)
            break; // later lines must not be taken for the next match
    }
    return -1;
}

// Returns the match's length, -1 when there is none, or EDIT_FIND_DECLINED when the user refuses
// to wrap or the engine gave up.
int CEditData::Find(EditPos* pos, int direction, int wrap, const EditPos* from, HWND window,
                    RegexProgram* program) {
    m_searchTooComplex = 0;
    if (direction != 1 && direction != -1)
        return -1;
    EditPos f = from ? *from : m_cursor;
    ClampPos(f);
    int length = 0;
    int last = GetLineCount() - 1;
    // A backward search from column 0 must skip its own line: column 0 would make LastMatchInLine
    // accept matches that lie after the start position.
    if (direction == 1 || f.column > 0) {
        int column = SearchInLine(f.line, f.column, direction, &length, program);
        if (column >= 0) {
            *pos = {column, f.line};
            return length;
        }
    }
    int r = m_searchTooComplex ? -1
            : direction == 1   ? SearchLines(pos, 1, f.line + 1, last - f.line, program)
                               : SearchLines(pos, -1, f.line - 1, f.line, program);
    if (r < 0 && wrap == 1 && !m_searchTooComplex) {
        // Without a window the search wraps without asking.
        if (window) {
            const WCHAR* question =
                direction == 1
                    ? u"ファイルの終わりまで検索しました。\nファイルの先頭から検索しますか？"
                    : u"ファイルの先頭まで検索しました。\nファイルの終わりから検索しますか？";
            if (MessageBoxW(window, question, u"Message", MB_ICONQUESTION | MB_OKCANCEL) != IDOK)
                return EDIT_FIND_DECLINED;
        }
        r = direction == 1 ? SearchLines(pos, 1, 0, f.line + 1, program)
                           : SearchLines(pos, -1, last, last - f.line + 1, program);
    }
    if (m_searchTooComplex) {
        EditReportTooComplex(window);
        return EDIT_FIND_DECLINED;
    }
    return r;
}

// Moves by n units, a line break counting as one, and stops at the end of the text. This turns a
// match's start and length back into its end.
void CEditData::AdvancePos(EditPos& pos, int n) const {
    int last = GetLineCount() - 1;
    for (; n > 0; n--) {
        if (pos.column < GetLineLength(pos.line))
            pos.column++;
        else if (pos.line < last)
            pos = {0, pos.line + 1};
        else
            break;
    }
}

int CEditData::ExpandMatch(CString& out, EditPos pos, int length, const WCHAR* templ,
                           RegexProgram* program) {
    EditPos endPos = pos;
    AdvancePos(endPos, length);
    TextPos start = {pos.line, pos.column};
    TextPos end = {endPos.line, endPos.column};
    // The first call has no buffer and only gives the size; the second one writes the text.
    int units = RegexExpandReplace(&m_regexSource, &start, &end, templ, program, nullptr);
    try {
        std::u16string buffer(size_t(units > 0 ? units : 1), u'\0');
        RegexExpandReplace(&m_regexSource, &start, &end, templ, program, buffer.data());
        // Cuts the buffer at its first zero unit, so that no unused units end up in the string.
        buffer.resize(std::char_traits<char16_t>::length(buffer.c_str()));
        out = CString(std::move(buffer));
    } catch (const std::bad_alloc&) {
        out = CString();
        // The nonzero result lets the replace run stop instead of putting in an empty text.
        return 1;
    }
    return 0;
}
