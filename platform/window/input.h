// Keyboard and pointer state and synthesised input: key states, key names, SendInput.
//
// GetKeyState and GetAsyncKeyState answer from the state the layer tracked from the input
// events it delivered (modifiers from every key, mouse and wheel event), not from the
// desktop. Key codes follow the Japanese 106/109 keyboard, which this program is used with.
#pragma once

#include "platform/window/winuser.h"

SHORT GetKeyState(int vk);      // 0x8000 while down; bit 0 toggles (Caps Lock and the like)
SHORT GetAsyncKeyState(int vk); // 0x8000 while down
// The key and shift state (0x100 Shift, 0x200 Ctrl, 0x400 Alt) that types ch; -1 when none.
SHORT VkKeyScanW(WCHAR ch);
// MAPVK_VK_TO_VSC, MAPVK_VSC_TO_VK, MAPVK_VK_TO_CHAR.
UINT MapVirtualKeyW(UINT code, UINT mapType);
// The name of a key for menus and the key assignment ("Ctrl", "F5", "A", "Enter", ...).
int GetKeyNameTextW(LONG lParam, LPWSTR buffer, int size);

BOOL GetCursorPos(LPPOINT point);
BOOL SetCursorPos(int x, int y);
UINT GetDoubleClickTime();

// clang-format off
#define MAPVK_VK_TO_VSC  0
#define MAPVK_VSC_TO_VK  1
#define MAPVK_VK_TO_CHAR 2

#define KEYEVENTF_EXTENDEDKEY 0x0001u
#define KEYEVENTF_KEYUP       0x0002u
#define KEYEVENTF_UNICODE     0x0004u
#define MOUSEEVENTF_MOVE       0x0001u
#define MOUSEEVENTF_LEFTDOWN   0x0002u
#define MOUSEEVENTF_LEFTUP     0x0004u
#define MOUSEEVENTF_RIGHTDOWN  0x0008u
#define MOUSEEVENTF_RIGHTUP    0x0010u
#define MOUSEEVENTF_MIDDLEDOWN 0x0020u
#define MOUSEEVENTF_MIDDLEUP   0x0040u
#define MOUSEEVENTF_WHEEL      0x0800u
#define MOUSEEVENTF_ABSOLUTE   0x8000u
#define INPUT_MOUSE    0
#define INPUT_KEYBOARD 1
// clang-format on

struct MOUSEINPUT {
    LONG dx;
    LONG dy;
    DWORD mouseData;
    DWORD dwFlags;
    DWORD time;
    ULONG_PTR dwExtraInfo;
};
struct KEYBDINPUT {
    WORD wVk;
    WORD wScan;
    DWORD dwFlags;
    DWORD time;
    ULONG_PTR dwExtraInfo;
};
struct INPUT {
    DWORD type;
    union {
        MOUSEINPUT mi;
        KEYBDINPUT ki;
    };
};
typedef INPUT* LPINPUT;

// Synthesised input is queued and delivered like real input: keys to the focus window,
// mouse buttons at the pointer position (SetCursorPos) to the window under it.
UINT SendInput(UINT count, LPINPUT inputs, int size);
void keybd_event(BYTE vk, BYTE scan, DWORD flags, ULONG_PTR extraInfo);
void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR extraInfo);
LPARAM GetMessageExtraInfo();
