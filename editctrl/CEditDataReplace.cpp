// CEditData: replacing every match in the text, in a range or in a box, as one undo group.
#include "editctrl/CEditData.h"

#include <algorithm>

#include "textutil/CUndoGroup.h"
#include "textutil/CUndoHistory.h"

namespace {

// One match: start, length, and its own replacement when templates are expanded.
struct Match {
    EditPos start = {-1, -1};
    int length = 0;
    CString replacement;
};

// Units after the last line break of a text, and whether it holds one.
int UnitsAfterLastBreak(const std::u16string& s, bool* hasBreak) {
    size_t at = s.find_last_of(u"\r\n");
    *hasBreak = at != std::u16string::npos;
    return int(*hasBreak ? s.size() - at - 1 : s.size());
}

} // namespace

// The state of one ReplaceMatches run.
class EditReplaceRun {
public:
    EditReplaceRun(CEditData& m, const WCHAR* templ, int expand, EditPos* rangeStart,
                   EditPos* rangeEnd, RegexProgram* program, int box)
        : m(m), m_templ(templ), m_expand(expand == 1), m_rangeStart(rangeStart),
          m_rangeEnd(rangeEnd), m_program(program), m_box(box == 1 && rangeStart && rangeEnd) {
        m_perMatch = m_expand && RegexHasReplaceSpecials(templ);
    }
    int Run();

private:
    enum class Step { Replace, Skip, NextLine, Finish };

    bool Ranged() const { return m_rangeStart && m_rangeEnd; }
    bool SearchFrom(EditPos from, Match& match);
    bool SkipOn(EditPos from, Match& match);
    Step CheckRange(const Match& match, EditPos end);
    bool FindPending(const Match& match, EditPos end, Match& pending);
    void Start();
    bool ReplaceOne(Match& match, EditPos end, EditPos& previous, int* result);
    int Replace(const Match& match, EditPos end, bool havePending, Match& pending, bool* lost);
    void Finish(EditPos entry);

    CEditData& m;
    const WCHAR* m_templ;
    bool m_expand;
    bool m_perMatch = false;
    EditPos* m_rangeStart;
    EditPos* m_rangeEnd;
    RegexProgram* m_program;
    bool m_box;
    bool m_failed = false;
    bool m_tooComplex = false; // a search gave up: the run stops and the user is told
    int m_endTail = 0;         // units from the range end to the end of its line
    int m_boxLine = -1;        // line whose box columns are taken
    int m_boxLeft = 0;
    int m_boxRightTail = 0; // units from the box's right column to the end of that line
    CUndoGroup m_group;
};

bool EditReplaceRun::SearchFrom(EditPos from, Match& match) {
    int length = 0;
    int column = m.SearchInLine(from.line, from.column, 1, &length, m_program);
    if (column >= 0) {
        match.start = {column, from.line};
    } else if (m.SearchWasTooComplex()) {
        m_tooComplex = true;
        return false;
    } else {
        length = m.SearchLines(&match.start, 1, from.line + 1, m.GetLineCount() - from.line - 1,
                               m_program);
        m_tooComplex = m.SearchWasTooComplex() != 0;
        if (length < 0)
            return false;
    }
    match.length = length;
    if (m_perMatch &&
        m.ExpandMatch(match.replacement, match.start, match.length, m_templ, m_program) != 0) {
        m_failed = true; // no replacement text: stop rather than replace with nothing
        return false;
    }
    return true;
}

// Moves the search one character past a match start; false at the end of the text.
bool EditReplaceRun::SkipOn(EditPos from, Match& match) {
    EditPos next = from;
    m.MoveChars(next, 1);
    if (next == from)
        return false;
    m.m_cursor = next;
    return SearchFrom(next, match);
}

EditReplaceRun::Step EditReplaceRun::CheckRange(const Match& match, EditPos end) {
    if (!Ranged())
        return Step::Replace;
    if (end.line > m_rangeEnd->line)
        return Step::Finish;
    if (!m_box)
        return end.line == m_rangeEnd->line && end.column > m_rangeEnd->column ? Step::Finish
                                                                               : Step::Replace;
    if (match.start.line != end.line)
        return Step::Skip;
    int line = match.start.line;
    if (line != m_boxLine) {
        int right = 0;
        m.GetBoxColumns(line, &m_boxLeft, &right);
        m_boxLine = line;
        m_boxRightTail = m.GetLineLength(line) - right;
    }
    if (match.start.column < m_boxLeft)
        return Step::Skip;
    if (m.GetLineLength(line) - end.column < m_boxRightTail)
        return line == m_rangeEnd->line ? Step::Finish : Step::NextLine;
    return Step::Replace;
}

// With expanded templates the next match is found in the text before this replacement.
bool EditReplaceRun::FindPending(const Match& match, EditPos end, Match& pending) {
    m.m_cursor = end;
    if (match.length == 0) {
        if (end.line == m.GetLineCount() - 1 && end.column == m.GetLineLength(end.line))
            return false;
        m.MoveChars(m.m_cursor, 1);
    }
    return SearchFrom(m.m_cursor, pending);
}

int EditReplaceRun::Replace(const Match& match, EditPos end, bool havePending, Match& pending,
                            bool* lost) {
    m_group.Begin(m.m_undo, 0);
    int linesBefore = m.GetLineCount();
    int r = m.DeleteRange(match.start, end, 1);
    const WCHAR* text = m_perMatch ? match.replacement.str().c_str() : m_templ;
    if (r == 0)
        r = m.InsertText(text, 0);
    if (r != 0)
        return r;
    int lineDelta = m.GetLineCount() - linesBefore;
    if (havePending) {
        if (pending.start.line == end.line) {
            bool hasBreak = false;
            int after = UnitsAfterLastBreak(std::u16string(text), &hasBreak);
            pending.start.column += after - end.column + (hasBreak ? 0 : match.start.column);
        }
        pending.start.line += lineDelta;
        EditPos clamped = pending.start;
        m.ClampPos(clamped);
        *lost = clamped != pending.start;
    }
    if (Ranged()) {
        m_rangeEnd->line += lineDelta;
        if (m_rangeEnd->line == match.start.line)
            m_rangeEnd->column = m.GetLineLength(match.start.line) - m_endTail;
    }
    return 0;
}

void EditReplaceRun::Start() {
    if (!Ranged()) {
        m.m_cursor = {0, 0};
        return;
    }
    m_endTail = m.GetLineLength(m_rangeEnd->line) - m_rangeEnd->column;
    m.m_cursor = *m_rangeStart;
    if (m_box) {
        int right = 0;
        m.GetBoxColumns(m_rangeStart->line, &m.m_cursor.column, &right);
    }
}

// Replaces one match and finds the next; false when the run ends.
bool EditReplaceRun::ReplaceOne(Match& match, EditPos end, EditPos& previous, int* result) {
    Match pending;
    bool havePending = m_expand && FindPending(match, end, pending);
    bool lost = false;
    *result = Replace(match, end, havePending, pending, &lost);
    if (*result != 0 || lost)
        return false;
    if (m_expand) {
        // The pending match stands after the replacement; one at the replaced match's own
        // start is empty and is passed over.
        previous = match.start;
        match = std::move(pending);
        return havePending;
    }
    // The search goes on behind the inserted text; an empty match right there is passed
    // over, or it would be replaced again and again.
    previous = m.m_cursor;
    return SearchFrom(m.m_cursor, match);
}

int EditReplaceRun::Run() {
    EditPos entry = m.m_cursor;
    Start();
    int result = 0;
    Match match;
    EditPos previous = {-1, -1}; // where the previous replaced match started
    bool found = SearchFrom(m.m_cursor, match);
    while (found) {
        if (match.length == 0 && match.start == previous) {
            found = SkipOn(match.start, match);
            continue;
        }
        EditPos end = match.start;
        m.AdvancePos(end, match.length);
        Step step = CheckRange(match, end);
        if (step == Step::Finish)
            break;
        if (step == Step::Skip) {
            found = SkipOn(match.start, match);
        } else if (step == Step::NextLine) {
            m.m_cursor = {0, match.start.line + 1};
            found = SearchFrom(m.m_cursor, match);
        } else {
            found = ReplaceOne(match, end, previous, &result);
        }
    }
    Finish(entry);
    m.m_searchTooComplex = m_tooComplex ? 1 : 0;
    if (m_tooComplex) {
        // The replacements made so far stay, as one undo step.
        EditReportTooComplex(nullptr);
    }
    return result != 0 ? result : (m_failed || m_tooComplex ? 1 : 0);
}

void EditReplaceRun::Finish(EditPos entry) {
    m.EndTypingMerge();
    m.m_caretX = -1;
    EditPos target = entry;
    if (Ranged() && entry != *m_rangeStart)
        target = *m_rangeEnd;
    m.ClampPos(target);
    m.m_cursor = target;
    m_group.End();
}

int CEditData::ReplaceMatches(const WCHAR* templ, int expand, EditPos* rangeStart,
                              EditPos* rangeEnd, RegexProgram* program, int box) {
    m_searchTooComplex = 0;
    if (!templ || !program || (!rangeStart != !rangeEnd))
        return 0;
    EditReplaceRun run(*this, templ, expand, rangeStart, rangeEnd, program, box);
    return run.Run();
}
