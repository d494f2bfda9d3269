// The text source over one terminated string: the whole string is line 0.
#include "textutil/regex/RegexProgram.h"

#include "textutil/regex/RegexStep.h"

namespace {

const WCHAR* Text(void* user) {
    return (const WCHAR*)user;
}

int Length(const WCHAR* t) {
    int n = 0;
    while (t[n])
        ++n;
    return n;
}

const WCHAR* StrGetPtr(void* user, const TextPos* pos) {
    if (pos->line != 0 || pos->column < 0)
        return kRegexEmptyText;
    return Text(user) + pos->column;
}

const WCHAR* StrGetLine(void* user, int line, int* length) {
    if (line != 0)
        return nullptr;
    if (length)
        *length = Length(Text(user));
    return Text(user);
}

const WCHAR* StrNextChar(void* user, TextPos* pos) {
    const WCHAR* p = StrGetPtr(user, pos);
    if (!*p)
        return p;
    bool two = (RegexIsHigh(p[0]) && RegexIsLow(p[1])) || (p[0] == u'\r' && p[1] == u'\n');
    pos->column += two ? 2 : 1;
    return Text(user) + pos->column;
}

// Steps back one character; the carriage return of a CR LF pair is passed back over, so that
// the pair is one character, as when stepping forward.
const WCHAR* StrPrevChar(void* user, TextPos* pos) {
    if (pos->line != 0 || pos->column <= 0)
        return nullptr;
    const WCHAR* t = Text(user);
    int c = pos->column - 1;
    if (c > 0 && RegexIsLow(t[c]) && RegexIsHigh(t[c - 1]))
        --c;
    else if (c > 0 && t[c] == u'\r' && t[c + 1] == u'\n')
        c -= (c > 1 && RegexIsLow(t[c - 1]) && RegexIsHigh(t[c - 2])) ? 2 : 1;
    pos->column = c;
    return t + c;
}

const WCHAR* StrNextLine(void* user, TextPos* pos) {
    const WCHAR* t = Text(user);
    const WCHAR* p = StrGetPtr(user, pos);
    while (*p && *p != u'\n')
        ++p;
    if (!*p)
        return nullptr;
    pos->line = 0;
    pos->column = (int)(p - t) + 1;
    return p + 1;
}

int StrDistance(void*, const TextPos* a, const TextPos* b) {
    return b->column - a->column;
}

int StrIsLineStart(void* user, const TextPos* pos) {
    if (pos->column <= 0)
        return 1;
    return pos->line == 0 && Text(user)[pos->column - 1] == u'\n';
}

} // namespace

void RegexInitStrSource(RegexTextSource* source, const WCHAR* text) {
    if (!source)
        return;
    source->user = (void*)(text ? text : kRegexEmptyText);
    source->GetPtr = StrGetPtr;
    source->GetLine = StrGetLine;
    source->NextChar = StrNextChar;
    source->PrevChar = StrPrevChar;
    source->NextLine = StrNextLine;
    source->Distance = StrDistance;
    source->IsLineStart = StrIsLineStart;
    source->IsRangeStart = nullptr;
    source->IsRangeEnd = nullptr;
    source->IsRangeLineStart = nullptr;
    source->IsRangeLineEnd = nullptr;
}
