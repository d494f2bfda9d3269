// A text source over lines with a selection, for the engine's tests.
#include "LinesSource.h"

namespace {
// Stands for the break at the end of a line, which has no unit of its own in m_lines.
const WCHAR kLf[] = u"\n";
const WCHAR kEmpty[] = u"";
LinesSource* Self(void* user) {
    return static_cast<LinesSource*>(user);
}
} // namespace

LinesSource::LinesSource(std::vector<std::u16string> lines) : m_lines(std::move(lines)) {
    // The fields are filled by position, so their order must match RegexTextSource. The stored
    // this comes back as user in each callback, so the object must stay in place while its source
    // is in use.
    m_source =
        RegexTextSource{this,     GetPtr,      GetLine,    NextChar, PrevChar,       NextLine,
                        Distance, IsLineStart, RangeStart, RangeEnd, RangeLineStart, RangeLineEnd};
}

void LinesSource::Select(TextPos start, TextPos end) {
    m_selected = true;
    m_start = start;
    m_end = end;
}

int LinesSource::LineLength(int line) const {
    // A line out of range counts as empty, so callers need no check of their own.
    return line >= 0 && line < (int)m_lines.size() ? (int)m_lines[line].size() : 0;
}

const WCHAR* LinesSource::GetPtr(void* user, const TextPos* pos) {
    LinesSource* s = Self(user);
    if (pos->line < 0 || pos->line >= (int)s->m_lines.size())
        return kLf;
    const std::u16string& t = s->m_lines[pos->line];
    if (pos->column < (int)t.size())
        return t.c_str() + pos->column;
    // With lines "aaa" and "bbb", {0, 3} reads as a line feed and {1, 3} as the end of the text.
    return pos->line + 1 == (int)s->m_lines.size() ? kEmpty : kLf;
}

const WCHAR* LinesSource::GetLine(void* user, int line, int* length) {
    LinesSource* s = Self(user);
    if (line >= (int)s->m_lines.size())
        return nullptr;
    if (line < 0) {
        *length = 0;
        return kEmpty;
    }
    *length = (int)s->m_lines[line].size();
    return s->m_lines[line].c_str();
}

const WCHAR* LinesSource::NextChar(void* user, TextPos* pos) {
    LinesSource* s = Self(user);
    const WCHAR* p = GetPtr(user, pos);
    if (pos->column >= s->LineLength(pos->line)) {
        ++pos->line;
        pos->column = 0;
    } else {
        // A high surrogate moves two units, so a pair is one step.
        pos->column += (p[0] >= 0xD800 && p[0] <= 0xDBFF) ? 2 : 1;
    }
    return GetPtr(user, pos);
}

const WCHAR* LinesSource::PrevChar(void* user, TextPos* pos) {
    LinesSource* s = Self(user);
    if (pos->column > 0) {
        const std::u16string& t = s->m_lines[pos->line];
        // Both halves must be there for a step of two; the column test comes first so that column
        // - 2 is never negative.
        pos->column -=
            (pos->column >= 2 && t[pos->column - 1] >= 0xDC00 && t[pos->column - 1] <= 0xDFFF &&
             t[pos->column - 2] >= 0xD800 && t[pos->column - 2] <= 0xDBFF)
                ? 2
                : 1;
    } else if (pos->line > 0) {
        --pos->line;
        // Lands on the column where GetPtr reads the line break.
        pos->column = s->LineLength(pos->line);
    } else {
        return kEmpty;
    }
    return GetPtr(user, pos);
}

const WCHAR* LinesSource::NextLine(void* user, TextPos* pos) {
    LinesSource* s = Self(user);
    // On the last line pos stays as it was.
    if (pos->line + 1 >= (int)s->m_lines.size())
        return nullptr;
    ++pos->line;
    pos->column = 0;
    return GetPtr(user, pos);
}

int LinesSource::Distance(void* user, const TextPos* a, const TextPos* b) {
    LinesSource* s = Self(user);
    if (a->line == b->line)
        return b->column - a->column;
    // The 1 is the line break. In "aaa", "bbb", "cxc", from {0, 1} to {2, 2}: 3 - 1 + 1 = 3, then
    // 4 for "bbb", then 2, giving 9.
    int d = s->LineLength(a->line) - a->column + 1;
    for (int l = a->line + 1; l < b->line; ++l)
        d += s->LineLength(l) + 1;
    return d + b->column;
}

int LinesSource::IsLineStart(void*, const TextPos* pos) {
    return pos->column == 0;
}

int LinesSource::RangeStart(void* user, const TextPos* pos) {
    LinesSource* s = Self(user);
    return s->m_selected && pos->line == s->m_start.line && pos->column == s->m_start.column;
}

int LinesSource::RangeEnd(void* user, const TextPos* pos) {
    LinesSource* s = Self(user);
    return s->m_selected && pos->line == s->m_end.line && pos->column == s->m_end.column;
}

int LinesSource::RangeLineStart(void* user, const TextPos* pos) {
    LinesSource* s = Self(user);
    if (!s->m_selected || pos->line < s->m_start.line || pos->line > s->m_end.line)
        return 0;
    return pos->column == (pos->line == s->m_start.line ? s->m_start.column : 0);
}

int LinesSource::RangeLineEnd(void* user, const TextPos* pos) {
    LinesSource* s = Self(user);
    if (!s->m_selected || pos->line < s->m_start.line || pos->line > s->m_end.line)
        return 0;
    // Lines before the selection's last end at their full length, the last one at m_end.column.
    return pos->column == (pos->line == s->m_end.line ? s->m_end.column : s->LineLength(pos->line));
}
