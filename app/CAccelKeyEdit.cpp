// CAccelKeyEdit: every key, Tab, Enter and Esc included, becomes a key text.
#include "app/CAccelKeyEdit.h"

#include "app/AccelTable.h"
#include "platform/window/input.h"

LRESULT CAccelKeyEdit::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_GETDLGCODE:
        return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        SetWindowText(MakeKeyText(UINT(wp), GetKeyState(VK_MENU) < 0, GetKeyState(VK_CONTROL) < 0,
                                  GetKeyState(VK_SHIFT) < 0));
        return 0;
    case WM_CHAR:
        return 0;
    default:
        return CEdit::WindowProc(msg, wp, lp);
    }
}
