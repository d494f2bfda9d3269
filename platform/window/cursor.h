// Mouse pointer shapes: the standard cursors, cursors from bit masks, SetCursor, the wait cursor.
#pragma once

#include "platform/window/winuser.h"

// name: one of the IDC_ values (instance ignored).
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
#define LoadCursor LoadCursorW
// Monochrome masks, rows padded to 16 bits (AND plane 1 = transparent; XOR plane 1 = white).
HCURSOR CreateCursor(HINSTANCE instance, int xHot, int yHot, int width, int height,
                     const void* andPlane, const void* xorPlane);
BOOL DestroyCursor(HCURSOR cursor);
// Sets the pointer of the window that has the capture, else of the window under the pointer.
// A null cursor hides the pointer.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
int ShowCursor(BOOL show);

// The hourglass for the lifetime of the object.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    void Restore();
};
