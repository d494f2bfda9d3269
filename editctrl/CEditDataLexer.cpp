// CEditData: line start states (block comment, tag, parenthesis depth), the lexical state
// of one character, and the bracket search that counts only brackets in code.
#include "editctrl/CEditData.h"

#include "editctrl/CharStateCache.h"
#include "editctrl/EditLexer.h"
#include "editctrl/editconst.h"
#include "textutil/CStrToken.h"

using namespace EditLexer;

namespace {

// The start states of a line, as the pass computes them.
struct LineStates {
    bool inComment = false;
    bool inTag = false;
    int depth = 0;
};

struct ScanMode {
    bool tags;
    bool depth;
};

// Fast skip over units that cannot start a comment or a string, counting parentheses.
int SkipPlain(CStrToken* token, const WCHAR* text, int p, ScanMode mode, LineStates& s) {
    while (text[p]) {
        WCHAR c = text[p];
        if (token->GetCharClass(CStrToken::TABLE_COMMENT_QUOTE, c) ||
            (mode.tags && (c == u'<' || c == u'>')))
            break;
        if (mode.depth && !s.inTag) {
            if (c == u'(')
                s.depth++;
            else if (c == u')' && s.depth > 0)
                s.depth--;
        }
        p += CharUnits(text + p);
    }
    return p;
}

// Scans one line from the states at its start to the states at its end.
void ScanLine(CStrToken* token, const WCHAR* text, ScanMode mode, LineStates& s) {
    int p = 0;
    for (;;) {
        if (s.inComment) {
            while (text[p] && !CloserAt(token, text + p))
                p++;
            if (!text[p])
                return;
            p += token->GetCloseCommentLen();
            s.inComment = false;
            continue;
        }
        p = SkipPlain(token, text, p, mode, s);
        if (!text[p])
            return;
        if (mode.tags && text[p] == u'<' && !OpenerAt(token, text + p)) {
            s.inTag = true;
            p++;
        } else if (mode.tags && text[p] == u'>') {
            s.inTag = false;
            p++;
        } else if (token->IsQuoteChar(text + p)) {
            p += (!mode.tags || s.inTag) ? token->GetStringLength(text, p) : 1;
        } else if (token->IsLineCommentStart(text + p)) {
            return;
        } else if (OpenerAt(token, text + p)) {
            if (CloserAt(token, text + p)) {
                p += token->GetCloseCommentLen();
            } else {
                s.inComment = true;
                p += token->GetOpenCommentLen();
            }
        } else {
            int n = TokenLength(token, text + p);
            p += n > 0 ? n : 1;
        }
    }
}

} // namespace

namespace {

bool StatesDiffer(const CEditLine* rec, const LineStates& s, ScanMode mode) {
    return ((rec->m_flags & LINE_FLAG_IN_COMMENT) != 0) != s.inComment ||
           (mode.tags && ((rec->m_flags & LINE_FLAG_IN_TAG) != 0) != s.inTag) ||
           (mode.depth && rec->m_parenDepth != s.depth);
}

void StoreStates(CEditLine* rec, const LineStates& s, ScanMode mode) {
    uint32_t flags = rec->m_flags & ~uint32_t(LINE_FLAG_IN_COMMENT);
    if (s.inComment)
        flags |= LINE_FLAG_IN_COMMENT;
    if (mode.tags)
        flags = (flags & ~uint32_t(LINE_FLAG_IN_TAG)) | (s.inTag ? uint32_t(LINE_FLAG_IN_TAG) : 0u);
    rec->m_flags = flags;
    if (mode.depth)
        rec->m_parenDepth = s.depth;
}

} // namespace

void CEditData::UpdateLineStates(int firstLine, int lastLine, UINT style, UINT style2,
                                 int* changed) {
    if (changed)
        *changed = 0;
    if (style & ECS_NOCOLOR)
        return;
    ScanMode mode = {(style & ECS_MARKUP) != 0, (style2 & ECS2_DEPTHCOLORS) != 0};
    int count = GetLineCount();
    if (lastLine < 0 || lastLine >= count)
        lastLine = count - 1;
    // Start one line before the first with that line's stored states (at line 0 with none).
    int line = firstLine > 0 ? (firstLine <= count ? firstLine - 1 : count - 1) : 0;
    LineStates s;
    if (line > 0) {
        const CEditLine* rec = GetLine(line);
        s = {(rec->m_flags & LINE_FLAG_IN_COMMENT) != 0, (rec->m_flags & LINE_FLAG_IN_TAG) != 0,
             rec->m_parenDepth};
    }
    bool any = false;
    for (; line < count; line++) {
        CEditLine* rec = m_lines.At(line);
        bool differs = StatesDiffer(rec, s, mode);
        if (line > lastLine) {
            // Past the range the pass goes on (to the end) only when the next line disagrees.
            if (!differs)
                break;
            lastLine = count - 1;
        }
        if (differs) {
            StoreStates(rec, s, mode);
            any = true;
        }
        ScanLine(m_token, rec->m_text, mode, s);
    }
    if (any) {
        m_disp.GetAttrCache().Invalidate();
        if (changed)
            *changed = 1;
    }
}

namespace {

// The token at p in one lexical state: its length, its units' state and the state after it.
struct StateToken {
    int length;
    int state;
    int next;
};

StateToken NextStateToken(CStrToken* token, const WCHAR* text, int p, int length, int state) {
    if (state == CHAR_STATE_LINE_COMMENT)
        return {length - p, CHAR_STATE_LINE_COMMENT, CHAR_STATE_LINE_COMMENT};
    if (state == CHAR_STATE_BLOCK_COMMENT) {
        if (CloserAt(token, text + p))
            return {token->GetCloseCommentLen(), CHAR_STATE_BLOCK_COMMENT, CHAR_STATE_CODE};
        return {1, CHAR_STATE_BLOCK_COMMENT, CHAR_STATE_BLOCK_COMMENT};
    }
    if (token->IsQuoteChar(text + p))
        return {token->GetStringLength(text, p), CHAR_STATE_STRING, CHAR_STATE_CODE};
    if (token->IsLineCommentStart(text + p))
        return {length - p, CHAR_STATE_LINE_COMMENT, CHAR_STATE_LINE_COMMENT};
    if (OpenerAt(token, text + p))
        return {token->GetOpenCommentLen(), CHAR_STATE_BLOCK_COMMENT, CHAR_STATE_BLOCK_COMMENT};
    return {TokenLength(token, text + p), CHAR_STATE_CODE, CHAR_STATE_CODE};
}

} // namespace

int CEditData::GetCharState(int line, int column, CharStateCache* cache) {
    if (cache && cache->line == line && cache->scanned > column && column >= 0)
        return cache->states[column];
    const CEditLine* rec = GetLine(line);
    const WCHAR* text = rec->m_text;
    int length = rec->Length();
    int p = 0;
    int state = (rec->m_flags & LINE_FLAG_IN_COMMENT) ? CHAR_STATE_BLOCK_COMMENT : CHAR_STATE_CODE;
    if (cache && cache->line == line && cache->scan == text) {
        p = cache->scanned;
        state = cache->state;
    } else if (cache) {
        cache->line = line;
        cache->scan = text;
        cache->scanned = 0;
    }
    while (p < length) {
        StateToken t = NextStateToken(m_token, text, p, length, state);
        if (t.length <= 0)
            t.length = 1;
        if (p + t.length > length)
            t.length = length - p;
        if (cache && cache->scanned == p && cache->Reserve(p + t.length)) {
            for (int i = p; i < p + t.length; i++)
                cache->states[i] = BYTE(t.state);
            cache->scanned = p + t.length;
            cache->state = t.next;
        }
        if (column < p + t.length)
            return t.state;
        p += t.length;
        state = t.next;
    }
    return state;
}

// One unit back (a low surrogate onto its high surrogate; from column 0 to the end of the
// previous line) or one character forward (from a line end to the next line); false at the
// text's end.
bool CEditData::StepBracketPos(EditPos& p, int direction) const {
    const WCHAR* text = GetLineText(p.line);
    if (direction < 0) {
        if (p.column > 0) {
            p.column--;
            if (p.column > 0 && text[p.column] >= 0xDC00 && text[p.column] <= 0xDFFF &&
                text[p.column - 1] >= 0xD800 && text[p.column - 1] <= 0xDBFF)
                p.column--;
        } else if (p.line > 0) {
            p = {GetLineLength(p.line - 1), p.line - 1};
        } else {
            return false;
        }
        return true;
    }
    if (p.column < GetLineLength(p.line))
        p.column += CharUnits(text + p.column);
    else if (p.line < GetLineCount() - 1)
        p = {0, p.line + 1};
    else
        return false;
    return true;
}

bool CEditData::FindBracket(WCHAR down, WCHAR up, int count, const EditPos* limit, int direction,
                            EditPos* pos) {
    int last = GetLineCount() - 1;
    EditPos lim = direction < 0 ? EditPos{0, 0} : EditPos{GetLineLength(last), last};
    if (limit && limit->line >= 0 && limit->line <= last)
        lim = *limit;
    EditPos p = m_cursor;
    ClampPos(p);
    CharStateCache cache;
    while (StepBracketPos(p, direction)) {
        if (direction < 0 ? p < lim : lim < p)
            return false;
        WCHAR c = GetLineText(p.line)[p.column];
        if (c == 0 || (c != down && c != up))
            continue; // other characters need no state
        if (GetCharState(p.line, p.column, &cache) != CHAR_STATE_CODE)
            continue;
        count += c == up ? 1 : -1;
        if (count == 0) {
            *pos = p;
            return true;
        }
    }
    return false;
}
