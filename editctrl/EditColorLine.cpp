// ColorLine: token by token colour decisions for one line of the edit text.
#include "editctrl/EditColorLine.h"

#include "editctrl/CEditData.h"
#include "editctrl/EditLexer.h"
#include "editctrl/editconst.h"
#include "textutil/CStrToken.h"

using namespace EditLexer;

namespace {

// Walks a line token by token and writes each token's colour into the line's attributes. ColorLine
// seeds a ColorState from the flags and parenthesis depth stored with the line, then hands it to
// TokenColor, which picks a colour entry and moves the state on. The end of a block comment is the
// exception: ColorLine clears it once the closer has been painted. The state lives for one call
// and is not written back to the line.
struct ColorState {
    bool inComment;
    bool inTag;
    int depth;
    bool lineComment = false;
};

// The colour-table entry of one token; sets *length to the token's units.
int TokenColor(CStrToken* token, const WCHAR* line, int at, bool tags, bool depthColors,
               ColorState& s, int* length) {
    const WCHAR* t = line + at;
    bool quoteChar = token->IsQuoteChar(t) != 0;
    // A quote that does not start a string is one ordinary unit.
    int plain = quoteChar ? CharUnits(t) : TokenLength(token, t);
    // In markup, a quote in the text between tags starts no string.
    if (quoteChar && !s.inComment && (!tags || s.inTag)) {
        *length = token->GetStringLength(line, at);
        return EDIT_COLOR_STRING;
    }
    if (s.inComment) {
        *length = CloserAt(token, t) ? token->GetCloseCommentLen() : plain;
        return EDIT_COLOR_COMMENT;
    }
    if (token->IsLineCommentStart(t)) {
        s.lineComment = true;
        *length = plain;
        return EDIT_COLOR_COMMENT;
    }
    // Tested before the tag check below, so a comment opener that begins with "<" does not also
    // open a tag.
    if (OpenerAt(token, t)) {
        s.inComment = true;
        *length = token->GetOpenCommentLen();
        return EDIT_COLOR_COMMENT;
    }
    *length = plain;
    bool lookUp = !tags || s.inTag;
    if (tags && !s.inTag && t[0] == u'<') {
        s.inTag = true; // this "<" opens the tag (it is not the comment opener)
        lookUp = true;
    }
    // lookUp is already decided, so the ">" itself still gets its operator colour.
    if (tags && s.inTag && t[0] == u'>')
        s.inTag = false; // closes the tag after this token
    if (!lookUp)
        return EDIT_COLOR_TEXT;
    int keywordLength = 0;
    int type = token->GetKeywordType(t, &keywordLength, *length);
    if (type == 1 || type == 2) {
        *length = keywordLength > 0 ? keywordLength : *length;
        return type == 1 ? EDIT_COLOR_KEYWORD : EDIT_COLOR_KEYWORD2;
    }
    if (t[0] >= 256 || !token->GetCharClass(CStrToken::TABLE_OPERATOR, t[0]))
        return EDIT_COLOR_TEXT;
    // The depth rises after "(" is coloured and falls before ")" is, so a pair matches: opened at
    // depth 4, both take EDIT_COLOR_PAREN1 + 1. A ")" at depth 0 gets the operator colour.
    if (depthColors && t[0] == u'(')
        return EDIT_COLOR_PAREN1 + (s.depth++ % 3);
    if (depthColors && t[0] == u')' && s.depth > 0)
        return EDIT_COLOR_PAREN1 + (--s.depth % 3);
    return EDIT_COLOR_OPERATOR;
}

} // namespace

void ColorLine(CEditData* data, CLineAttrCache::Entry* entry, int line, const WCHAR* text,
               UINT style, UINT style2) {
    if (!entry || !entry->attrs || !text)
        return;
    const CEditLine* rec = data->GetLine(line);
    bool tags = (style & ECS_MARKUP) != 0;
    ColorState s = {!(style & ECS_NOCOLOR) && (rec->m_flags & LINE_FLAG_IN_COMMENT),
                    tags && (rec->m_flags & LINE_FLAG_IN_TAG), rec->m_parenDepth};
    CStrToken* token = data->GetStrToken();
    const CEditDispData& disp = data->GetDispData();
    int limit = entry->count > 0 ? entry->count - 1 : 0; // the terminator's attribute
    int p = 0;
    while (p < limit && text[p] && text[p] != u'\n') {
        int length = 1;
        // Taken before TokenColor can set inComment, so an opener spelled like the closer does not
        // end its own comment.
        bool closer = s.inComment && CloserAt(token, text + p);
        int colorIndex = s.lineComment ? EDIT_COLOR_COMMENT
                                       : TokenColor(token, text, p, tags,
                                                    (style2 & ECS2_DEPTHCOLORS) != 0, s, &length);
        if (s.lineComment)
            length = limit - p;
        // A zero length would keep the loop at p forever.
        if (length <= 0)
            length = 1;
        // A token may reach past the attributes; the last one is kept for the line end.
        if (p + length > limit)
            length = limit - p;
        COLORREF colour = disp.GetColor(colorIndex);
        for (int i = p; i < p + length && colour != 0; i++)
            entry->attrs[i].colour = colour;
        if (closer)
            s.inComment = false;
        p += length;
    }
    entry->attrs[p].kind = LINE_ATTR_LINE_END;
}
