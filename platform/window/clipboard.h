// The clipboard with Win32 semantics over the Qt clipboard, and global memory blocks.
//
// CF_UNICODETEXT is the clipboard's text; CF_TEXT and CF_OEMTEXT are the same text in code
// page 932. Registered formats (RegisterClipboardFormatW) travel as private MIME types, so
// they round-trip inside the program. Only one window has the clipboard open at a time:
// OpenClipboard fails while another window holds it, EmptyClipboard and SetClipboardData
// fail unless the caller opened it; data set is published by CloseClipboard.
#pragma once

#include "platform/window/winuser.h"

// clang-format off
#define CF_TEXT        1
#define CF_BITMAP      2
#define CF_OEMTEXT     7
#define CF_UNICODETEXT 13
#define CF_HDROP       15
#define GMEM_FIXED     0x0000u
#define GMEM_MOVEABLE  0x0002u
#define GMEM_ZEROINIT  0x0040u
#define GHND           (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR           (GMEM_FIXED | GMEM_ZEROINIT)
// clang-format on

// The class library's texts for the three clipboard failures, shown with AfxMessageBox.
inline constexpr const WCHAR* AFX_IDP_FAILED_TO_OPEN_CLIPBOARD = u"Cannot open the Clipboard";
inline constexpr const WCHAR* AFX_IDP_FAILED_TO_EMPTY_CLIPBOARD = u"Cannot empty the Clipboard";
inline constexpr const WCHAR* AFX_IDP_FAILED_TO_SET_CLIPBOARD = u"Unable to set Clipboard data";

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
LPVOID GlobalLock(HGLOBAL mem);
BOOL GlobalUnlock(HGLOBAL mem);
SIZE_T GlobalSize(HGLOBAL mem);
HGLOBAL GlobalFree(HGLOBAL mem); // null on success

// Same name, same id (0xC000 and up) for the life of the process.
UINT RegisterClipboardFormatW(LPCWSTR name);
int GetClipboardFormatNameW(UINT format, LPWSTR name, int maxCount);
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// The clipboard takes the block (the caller must not free it); answers it, or null on failure.
HANDLE SetClipboardData(UINT format, HANDLE mem);
// A block owned by the clipboard, valid until the clipboard is closed; needs OpenClipboard.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
HWND GetOpenClipboardWindow();
