// CEditLine: one line of the edit text, its buffer in the line-text pool and its layout state.
#pragma once

#include <cstdint>

#include "platform/base/wintypes.h"

class CLineWidthBlocks;

// Bits of CEditLine::m_flags.
enum : uint32_t {
    LINE_FLAG_IN_COMMENT = 0x01, // the line begins inside a block comment
    LINE_FLAG_IN_TAG = 0x04,     // the line begins inside a markup tag
    LINE_FLAG_CHANGED = 0x08,    // the text changed since its attributes were last built
};

// One line record, taken from g_lineRecordPool. The text holds no line break and is always
// NUL-terminated; a line that never held text points to the shared empty string, which has
// capacity 0 and is never written or freed.
struct CEditLine {
    WCHAR* m_text;
    int32_t m_capacity;    // bytes of the text block, 0 for the shared empty string
    int32_t m_length;      // UTF-16 units including the terminating NUL
    int32_t m_width;       // pixel width of the whole line, kept by the layout
    uint32_t m_flags;      // LINE_FLAG_*
    int32_t m_parenDepth;  // parenthesis depth at the start of the line
    int32_t m_changeStamp; // undo step of the change since the last clean point; -1 none
    int32_t m_firstRow;    // first display row of the line
    int32_t m_rowCount;    // display rows of the line, 1 when not wrapped
    int32_t* m_rowStarts;  // unit offset of every display row after the first; null for 1
    int32_t m_rowStartsCapacity;
    CLineWidthBlocks* m_widthBlocks; // width blocks of a long line (owned); null until measured

    // A fresh record from the pool, or null when the pool is exhausted.
    static CEditLine* New();
    // The record that stands for every line index outside the text.
    static CEditLine* SharedEmpty();
    static WCHAR* SharedEmptyText();

    // Line length in units, terminator not counted.
    int Length() const { return m_length - 1; }

    // Insert n units at column; 0, or 1 when the buffer cannot grow (the line is unchanged).
    int InsertChars(int column, const WCHAR* text, int n);
    // Remove n units from column; never fails (a buffer that cannot shrink stays as it is).
    void DeleteChars(int column, int n);
    // Make the buffer hold bytes; a new block only when the size class changes. 0 or 1.
    int Resize(int bytes);
    // Display-row starts: forget them, or append one (0, or 1 without memory).
    void ClearRowStarts();
    int AppendRowStart(int offset);
    // The text from column on was replaced: removed units went, inserted units came.
    void NoteReplaced(int column, int removed, int inserted);
    // Free the text, the row starts and the width blocks and return the record to the pool.
    void Release();

private:
    void Init();
};
