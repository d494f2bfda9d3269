// CUndoRecord: one record of an undo step, a block of g_undoRecordPool.
#pragma once

#include "platform/base/wintypes.h"

// A plain record: the history links and initialises it, the users (edit text, grid model)
// write their operation code, values and text and replay it. Records live in
// g_undoRecordPool and their text in g_undoTextPool; neither has a constructor or destructor.
struct CUndoRecord {
    int m_step;         // the history's step counter when the record was made
    int m_kind;         // operation code; 0 = group marker, every other value is the user's
    int m_value1;       // the user's (the edit text keeps the line, the grid model the row)
    int m_value2;       // the user's (column)
    int m_textLen;      // UTF-16 units in m_text; 1 on a deferred group's head marks it deferred
    unsigned m_textCap; // bytes allocated for m_text
    WCHAR* m_text;      // from g_undoTextPool, or nullptr; not terminated unless appended
    const void* m_valuePtr; // the user's pointer (the grid model: the cell's previous value)
    CUndoRecord* m_next;    // the record made after this one in the same step
    CUndoRecord* m_prev;    // the record made before it

    // Every field empty, with the given step number and operation code.
    void Init(int step, int kind);
    // Makes the text buffer bytes long (32 when bytes is 0), keeping the text that fits;
    // 0, or 1 when no block could be had (buffer and capacity unchanged).
    int ReserveText(unsigned bytes);
    // Appends count units (count < 0: up to the terminator). The buffer then always has room
    // for one more unit, so a user may append a 0 unit as text. 0, or 1 when memory is short
    // (text unchanged).
    int AppendText(const WCHAR* text, int count);
    // Returns the text buffer to g_undoTextPool.
    void FreeText();
};
