// CEditData: positions, cursor movement, character classes and word movement.
#include "editctrl/CEditData.h"

#include "editctrl/EditMeasure.h"
#include "textutil/CStrToken.h"
#include "textutil/CUndoHistory.h"
#include "textutil/CharWidth.h"

namespace {

bool IsHigh(WCHAR c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLow(WCHAR c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Character classes of word movement.
enum : int {
    CLASS_END = 0,
    CLASS_BREAK = 1,
    CLASS_BLANK = 2,
    CLASS_LATIN = 3,
    CLASS_WIDE_PUNCT = 10,
    CLASS_WIDE_ALNUM = 11,
    CLASS_HIRAGANA = 12,
    CLASS_KATAKANA = 13,
    CLASS_HALF_KANA = 14,
    CLASS_OTHER = 15,
    CLASS_PROLONG = 16,
};

} // namespace

// With the kind at 0, the next TypeChar, Backspace or DeleteChar opens a record of its own instead
// of extending the last one. Until a record is opened, AppendToRecord also writes nothing.
void CEditData::EndTypingMerge() {
    m_undo->SetCurrentKind(0);
}

// The line is brought into range before the column, because the column's limit is the length of
// that line. A column equal to the length is valid and means the line's end.
void CEditData::ClampPos(EditPos& pos) const {
    if (pos.line >= GetLineCount())
        pos.line = GetLineCount() - 1;
    if (pos.line < 0)
        pos.line = 0;
    const CEditLine* line = GetLine(pos.line);
    if (pos.column > line->Length())
        pos.column = line->Length();
    if (pos.column < 0)
        pos.column = 0;
    // A position between the two halves of a surrogate pair moves back before the pair, so that no
    // edit starts in the middle of a character.
    if (pos.column > 0 && pos.column < line->Length() && IsHigh(line->m_text[pos.column - 1]) &&
        IsLow(line->m_text[pos.column]))
        pos.column--;
}

void CEditData::MoveCursorTo(int line, int column) {
    EndTypingMerge();
    m_cursor = {column, line};
    ClampPos(m_cursor);
    m_caretX = -1;
}

// A surrogate pair counts as one step and so does a line break. Moving stops quietly at either end
// of the text, however much of n is left.
void CEditData::MoveChars(EditPos& pos, int n) const {
    ClampPos(pos);
    int last = GetLineCount() - 1;
    for (; n > 0; n--) {
        const CEditLine* line = GetLine(pos.line);
        if (pos.column < line->Length()) {
            // At the last unit this reads the line's terminating zero, which is no low surrogate,
            // so the step is then 1.
            bool pair = IsHigh(line->m_text[pos.column]) && IsLow(line->m_text[pos.column + 1]);
            pos.column += pair ? 2 : 1;
        } else if (pos.line < last) {
            pos = {0, pos.line + 1};
        } else {
            return;
        }
    }
    for (; n < 0; n++) {
        const CEditLine* line = GetLine(pos.line);
        if (pos.column > 0) {
            bool pair = pos.column >= 2 && IsLow(line->m_text[pos.column - 1]) &&
                        IsHigh(line->m_text[pos.column - 2]);
            pos.column -= pair ? 2 : 1;
        } else if (pos.line > 0) {
            pos = {GetLineLength(pos.line - 1), pos.line - 1};
        } else {
            return;
        }
    }
}

// The position must already be valid, as it is not clamped here. From column 3 of a line of 5
// units, n = 4 uses 2 units and the break, ending at column 1 of the next line. Zero or negative n
// moves nothing.
void CEditData::MoveUnits(EditPos& pos, int n) const {
    // Every unit counts one and every line break one: the length of a record's text.
    int last = GetLineCount() - 1;
    while (n > 0) {
        int room = GetLineLength(pos.line) - pos.column;
        if (n <= room) {
            pos.column += n;
            return;
        }
        if (pos.line >= last) {
            pos.column += room;
            return;
        }
        n -= room + 1;
        pos = {0, pos.line + 1};
    }
}

void CEditData::MoveLines(EditPos& pos, int n) const {
    pos.line += n;
    ClampPos(pos);
}

void CEditData::MoveCursorChars(int n) {
    EndTypingMerge();
    MoveChars(m_cursor, n);
    m_caretX = -1;
}

// The column is set to 0 whatever it was before, so this goes to the start of a line rather than
// straight up or down.
void CEditData::MoveCursorLines(int n) {
    EndTypingMerge();
    MoveLines(m_cursor, n);
    m_cursor.column = 0;
    m_caretX = -1;
}

// The order of the tests matters: blanks are sorted out before IsBreakChar can claim them, and
// break characters before the ranges that follow.
int CEditData::GetCharClass(char32_t cp) const {
    if (cp == 0)
        return CLASS_END;
    if (cp == u'\t' || cp == u' ')
        return CLASS_BLANK;
    if (m_token->IsBreakChar(cp))
        return CLASS_BREAK;
    if (cp < 0x100)
        return CLASS_LATIN;
    if (cp >= 0x3040 && cp <= 0x309F)
        return CLASS_HIRAGANA;
    // This code point lies inside the katakana range tested next, so it has to be picked out first
    // to get its own class.
    if (cp == 0x30FC)
        return CLASS_PROLONG;
    if ((cp >= 0x30A0 && cp <= 0x30FF) || (cp >= 0x31F0 && cp <= 0x31FF))
        return CLASS_KATAKANA;
    if ((cp >= 0xFF01 && cp <= 0xFF0F) || (cp >= 0xFF1A && cp <= 0xFF20) ||
        (cp >= 0xFF3B && cp <= 0xFF40) || (cp >= 0xFF5B && cp <= 0xFF60))
        return CLASS_WIDE_PUNCT;
    if ((cp >= 0xFF10 && cp <= 0xFF19) || (cp >= 0xFF21 && cp <= 0xFF3A) ||
        (cp >= 0xFF41 && cp <= 0xFF5A))
        return CLASS_WIDE_ALNUM;
    if (cp >= 0xFF61 && cp <= 0xFF9F)
        return CLASS_HALF_KANA;
    return CLASS_OTHER;
}

// The match is not transitive: the prolonged sound mark goes with hiragana and with katakana, but
// those two do not go with each other. MoveWord has to allow for this.
bool CEditData::CharClassesMatch(int a, int b) {
    if (a == b)
        return true;
    auto kana = [](int c) { return c == CLASS_HIRAGANA || c == CLASS_KATAKANA; };
    return (a == CLASS_PROLONG && kana(b)) || (b == CLASS_PROLONG && kana(a));
}

// A run of blanks counts as a run of its own and is not skipped along with the word before it;
// SkipBlanks does that separately. Zero is treated as backward.
void CEditData::MoveWord(int direction) {
    EndTypingMerge();
    if (direction > 0) {
        char32_t b = GetCursorChar();
        MoveChars(m_cursor, 1);
        for (char32_t c = GetCursorChar();
             c != 0 && CharClassesMatch(GetCharClass(c), GetCharClass(b)); c = GetCursorChar()) {
            // A run that begins with the prolonged sound mark takes the class of the first
            // character after it. Otherwise a mark followed by hiragana and then katakana would
            // pass as one word, since both match the mark.
            if (GetCharClass(b) == CLASS_PROLONG)
                b = c;
            MoveChars(m_cursor, 1);
        }
    } else if (m_cursor.line != 0 || m_cursor.column != 0) {
        MoveChars(m_cursor, -1);
        char32_t b = GetCursorChar();
        while (m_cursor.line != 0 || m_cursor.column != 0) {
            MoveChars(m_cursor, -1);
            char32_t c = GetCursorChar();
            if (c == 0 || !CharClassesMatch(GetCharClass(c), GetCharClass(b))) {
                // The step back went one character too far, into the neighbouring run, so it is
                // undone and the cursor rests on the first character of the word.
                MoveChars(m_cursor, 1);
                break;
            }
            if (GetCharClass(b) == CLASS_PROLONG)
                b = c;
        }
    }
    m_caretX = -1;
}

void CEditData::SkipBlanks(int direction) {
    EndTypingMerge();
    if (direction > 0) {
        // The loop ends at the end of the text as well, because character 0 has the class
        // CLASS_END, not CLASS_BLANK.
        while (GetCharClass(GetCursorChar()) == CLASS_BLANK)
            MoveChars(m_cursor, 1);
    } else {
        while (m_cursor.line != 0 || m_cursor.column != 0) {
            MoveChars(m_cursor, -1);
            if (GetCharClass(GetCursorChar()) != CLASS_BLANK) {
                MoveChars(m_cursor, 1);
                break;
            }
        }
    }
    m_caretX = -1;
}

// The clamp works on a local copy, so an out-of-range line or column gives the nearest valid
// position's display column without moving the cursor.
int CEditData::GetDisplayColumn(int line, int column) {
    EditPos pos = {column, line};
    ClampPos(pos);
    return GetLineDisplayColumn(GetLine(pos.line), &m_disp, m_disp.GetFontDC(), pos.column);
}
