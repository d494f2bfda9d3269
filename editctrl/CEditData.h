// CEditData: the text model of the edit control: lines, cursor, length limit, newline type,
// undo, search and the display state that the panes of one text share.
#pragma once

#include <climits>
#include <cstdint>

#include "editctrl/CEditDispData.h"
#include "editctrl/CEditLine.h"
#include "editctrl/CEditLineArray.h"
#include "editctrl/EditPos.h"
#include "platform/base/CString.h"
#include "platform/base/wintypes.h"
#include "textutil/regex/Regex.h"

class CStrToken;
class CUndoHistory;
struct CUndoRecord;
struct CharStateCache;

// Operation codes of the edit text's undo records. Positions are stored line first; every
// line break inside a record's text is one CR.
enum : int {
    EDIT_UNDO_GROUP = 0,
    EDIT_UNDO_INSERT = 1,    // at the insertion start; the inserted units
    EDIT_UNDO_BACKSPACE = 2, // at the leftmost point; the removed units in removal order
    EDIT_UNDO_DELETE = 3,    // at the removal start; the removed units in text order
    EDIT_UNDO_CURSOR = 4,    // a cursor position
};

// Lexical state of one character (GetCharState).
enum : int {
    CHAR_STATE_CODE = 1,
    CHAR_STATE_BLOCK_COMMENT = 2,
    CHAR_STATE_LINE_COMMENT = 3,
    CHAR_STATE_STRING = 4,
};

// Result of Find when it stopped without a result and the user knows why: declined to wrap
// around, or was told that the pattern is too complex for the text.
#define EDIT_FIND_DECLINED (-2)

// Tells the user that a search stopped because its pattern was too complex for the text.
void EditReportTooComplex(HWND owner);

// Compares at most n units, stopping after a NUL in both: the difference of the first
// unequal units, else 0.
int StrCompareN(const WCHAR* a, const WCHAR* b, int n);

class CEditData {
public:
    CEditData();
    virtual ~CEditData();
    CEditData(const CEditData&) = delete;
    CEditData& operator=(const CEditData&) = delete;

    // ---- Setup and whole-text operations
    void ResetText();
    void SetMaxLength(int n); // INT_MAX, 0 or less: no limit
    int GetMaxLength() const { return m_maxLength; }
    int SetLineFeedType(int type); // returns the newline length
    int GetLineFeedType() const { return m_newlineType; }
    const WCHAR* GetNewline() const { return m_newline; }
    int GetNewlineLength() const { return m_newlineLength; }
    void ClearUndo();
    void SetUndoLevels(int n);
    void ClearAll();
    bool IsModified();
    void NotifyModified();
    void MarkClean();
    void MarkLineChanged(int line);
    CUndoHistory* GetUndo() const { return m_undo; }
    CStrToken* GetStrToken() const { return m_token; }
    void SetStrToken(CStrToken* token);
    CEditDispData& GetDispData() { return m_disp; }
    const CEditDispData& GetDispData() const { return m_disp; }
    int GetReplayMode() const { return m_replayMode; }
    int GetCleanStep() const { return m_cleanStep; }

    // ---- Read accessors (an index outside the text reads the shared empty line)
    int GetLineCount() const { return m_lines.Count(); }
    int GetTotal() const { return m_total; }
    CEditLine* GetLine(int i) const;
    const WCHAR* GetLineText(int i) const { return GetLine(i)->m_text; }
    int GetLineLength(int i) const { return GetLine(i)->Length(); }
    uint32_t GetLineFlags(int i, uint32_t mask) const { return GetLine(i)->m_flags & mask; }
    bool IsLineChanged(int i) const { return GetLine(i)->m_changeStamp != -1; }
    int GetCurrentStep() const;
    char32_t GetCursorChar() const;
    char32_t GetPrevChar() const;
    char32_t GetCharAt(int line, int column) const;
    bool IsCursorAtLineEnd() const;
    bool IsCursorAtTextEnd() const;
    int GetDisplayColumn(int line, int column);
    // Space the text takes against the length limit: line breaks at the newline length.
    int GetUsedLength() const;

    EditPos GetCursor() const { return m_cursor; }
    int GetCaretX() const { return m_caretX; }
    void SetCaretX(int x) { m_caretX = x; }
    int GetWidestWidth() const { return m_widestWidth; }
    CEditLine* GetWidestLine() const { return m_widestLine; }
    void SetWidestLine(CEditLine* line, int width);

    // ---- Cursor and positions
    void ClampPos(EditPos& pos) const;
    void MoveCursorTo(int line, int column);
    void MoveChars(EditPos& pos, int n) const;
    void MoveLines(EditPos& pos, int n) const;
    void MoveCursorChars(int n);
    void MoveCursorLines(int n);
    void MoveWord(int direction);
    void SkipBlanks(int direction);
    int GetCharClass(char32_t cp) const;
    static bool CharClassesMatch(int a, int b);

    // ---- Editing (0, or 1 when refused or out of memory)
    int InsertChar(WCHAR unit);
    int SplitLine();
    int TypeChar(WCHAR ch);
    int InsertTab();
    int Backspace();
    int DeleteBefore();
    int DeleteChar();
    virtual int InsertText(const WCHAR* text, int resetCaretX);
    int InsertMultiline(const WCHAR* text);
    int DeleteRange(EditPos from, EditPos to, int record);
    int ReplaceRange(EditPos from, EditPos to, const WCHAR* text);
    void AddCursorRecord();
    int SetAllText(const WCHAR* text);

    // ---- Export
    size_t GetRangeSize(EditPos from, EditPos to) const; // bytes, terminator included
    void CopyRange(EditPos from, EditPos to, WCHAR* buffer) const;
    CString GetAllText() const;

    // ---- Box (column block) operations over the display state's box selection
    void GetBoxColumns(int line, int* left, int* right);
    size_t GetBoxTextSize(); // bytes, terminator included
    void CopyBox(WCHAR* buffer);
    int DeleteBox();
    void PadToX(int x);
    int PasteBox(const WCHAR* text);

    // ---- Undo and redo
    int Undo();
    int Redo();

    // ---- Search and replace
    const RegexTextSource* GetRegexSource() const { return &m_regexSource; }
    int SearchInLine(int line, int column, int direction, int* length, RegexProgram* program);
    int SearchLines(EditPos* pos, int direction, int firstLine, int count, RegexProgram* program);
    int Find(EditPos* pos, int direction, int wrap, const EditPos* from, HWND window,
             RegexProgram* program);
    // 1 when the latest SearchInLine, SearchLines, Find or ReplaceMatches stopped because the
    // pattern was too complex for the text, else 0. SearchInLine and SearchLines then report
    // no match and tell nobody; Find and ReplaceMatches tell the user.
    int SearchWasTooComplex() const { return m_searchTooComplex; }
    void AdvancePos(EditPos& pos, int n) const;
    int ExpandMatch(CString& out, EditPos pos, int length, const WCHAR* templ,
                    RegexProgram* program);
    // 0; the failure code of a deletion or insertion; or 1 when the run stopped short (no
    // memory for an expansion, or a pattern too complex for the text, which the user is told).
    // The replacements made before a stop stay, as one undo step.
    int ReplaceMatches(const WCHAR* templ, int expand, EditPos* rangeStart, EditPos* rangeEnd,
                       RegexProgram* program, int box);

    // ---- Lexical states and brackets
    void UpdateLineStates(int firstLine, int lastLine, UINT style, UINT style2, int* changed);
    int GetCharState(int line, int column, CharStateCache* cache);
    bool FindBracket(WCHAR down, WCHAR up, int count, const EditPos* limit, int direction,
                     EditPos* pos);

    // ---- Wrapping into display rows
    int FitChars(const WCHAR* text, int width, CFontDCHolder* holder);
    int WrapLine(int line, CFontDCHolder* holder);

private:
    CEditLine* LineOrNull(int i) const { return m_lines.At(i); }
    bool HasLimit() const { return m_maxLength > 0; }
    bool LimitAccepts(bool lineBreak) const;
    void RefuseUnit(WCHAR unit);
    int OpenRecord(int kind, EditPos at);
    void AppendToRecord(const WCHAR* text, int n);
    void SetRecordPos(EditPos at);
    void EndTypingMerge();
    void StampLine(int line);
    void ForgetWidestLine(const CEditLine* line);
    int InsertLimited(const WCHAR* text);
    int InsertMultilineN(const WCHAR* text, int n);
    void RecordInserted(const WCHAR* text, int n);
    int JoinLines(EditPos from, EditPos to);
    int RecordRemoved(EditPos from, EditPos to);
    void MoveUnits(EditPos& pos, int n) const;
    void DeleteUnrecorded(EditPos at, int units);
    void ReplayUndo(const CUndoRecord* rec);
    void ReplayRedo(const CUndoRecord* rec);
    void InsertReversed(const CUndoRecord* rec);
    void InsertRecordText(const CUndoRecord* rec);
    void SyncClean();
    int PasteRemaining(const WCHAR* segment, int boxLeftX);
    void InitRegexSource();
    int LastMatchInLine(int line, int column, RegexProgram* program, TextPos& start, TextPos& end);
    bool StepBracketPos(EditPos& p, int direction) const;
    friend struct EditRegexSourceOps;
    friend class EditReplaceRun;

    CEditLineArray m_lines;
    int32_t m_total = 0;
    int32_t m_maxLength = -1;
    CUndoHistory* m_undo = nullptr;
    EditPos m_cursor = {0, 0};
    int32_t m_widestWidth = 0;
    CEditLine* m_widestLine = nullptr;
    int32_t m_caretX = 0;
    CStrToken* m_token = nullptr;
    int32_t m_cleanStep = 0;
    int32_t m_replayMode = 0; // 0 normal, 1 undo replay, 2 redo replay
    int32_t m_lastTyped = 0;
    CEditDispData m_disp;
    RegexTextSource m_regexSource;
    int32_t m_searchTooComplex = 0;
    int32_t m_newlineType = LINE_FEED_CRLF;
    WCHAR m_newline[3] = {u'\r', u'\n', 0};
    int32_t m_newlineLength = 2;

    // Undos (positive) or redos (negative) from the current state to the clean one;
    // kCleanLost once the clean state left the history.
    static constexpr int kCleanLost = INT_MIN;
    int32_t m_cleanDistance = 0;
    int32_t m_seenStep = 0; // highest step number seen current
    int32_t m_seenSlot = 0; // the history's current slot at the last look
};
