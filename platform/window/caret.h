// The caret: one per application, drawn by the layer over the window that created it.
//
// The blink time is this program's own setting (the desktop's is never read or changed):
// SetCaretBlinkTime changes it for this process only; GetCaretBlinkTime answers it.
#pragma once

#include "platform/window/winuser.h"

// bitmap: null for a solid caret, (HBITMAP)1 for a grey one, else a bitmap drawn XOR.
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
BOOL ShowCaret(HWND hwnd); // the caret shows when the show count reaches 0 (it starts at -1)
BOOL HideCaret(HWND hwnd);
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(LPPOINT point);
UINT GetCaretBlinkTime();
BOOL SetCaretBlinkTime(UINT milliseconds);
