// The input-method bridge: composition window and font, open status, completing a composition.
//
// A Qt input-method event becomes WM_IME_STARTCOMPOSITION, one WM_IME_CHAR per UTF-16 unit of
// the committed text and WM_IME_ENDCOMPOSITION; while a composition is open the layer shows
// its text itself at the composition position in the composition font, so windows never
// draw preedit text. An input context belongs to one window; its handle is the window's.
#pragma once

#include "platform/window/wingdi.h"
#include "platform/window/winuser.h"

struct COMPOSITIONFORM {
    DWORD dwStyle;
    POINT ptCurrentPos;
    RECT rcArea;
};
typedef COMPOSITIONFORM* LPCOMPOSITIONFORM;

struct RECONVERTSTRING {
    DWORD dwSize;
    DWORD dwVersion;
    DWORD dwStrLen;
    DWORD dwStrOffset;
    DWORD dwCompStrLen;
    DWORD dwCompStrOffset;
    DWORD dwTargetStrLen;
    DWORD dwTargetStrOffset;
};

// clang-format off
#define CFS_DEFAULT        0x0000u
#define CFS_RECT           0x0001u
#define CFS_POINT          0x0002u
#define CFS_FORCE_POSITION 0x0020u
#define NI_COMPOSITIONSTR  0x0015u
#define CPS_COMPLETE       0x0001u
#define CPS_CONVERT        0x0002u
#define CPS_REVERT         0x0003u
#define CPS_CANCEL         0x0004u
#define GCS_COMPSTR        0x0008u
#define GCS_CURSORPOS      0x0080u
#define GCS_RESULTSTR      0x0800u
#define IMN_SETOPENSTATUS        0x0008u
#define IMN_SETCOMPOSITIONFONT   0x000Au
#define IMN_SETCOMPOSITIONWINDOW 0x000Bu
#define IMR_COMPOSITIONWINDOW 0x0001u
#define IMR_RECONVERTSTRING   0x0004u
#define ISC_SHOWUICOMPOSITIONWINDOW 0x80000000u
// clang-format on

HIMC ImmGetContext(HWND hwnd);
BOOL ImmReleaseContext(HWND hwnd, HIMC imc);
BOOL ImmSetCompositionWindow(HIMC imc, const COMPOSITIONFORM* form);
BOOL ImmGetCompositionWindow(HIMC imc, LPCOMPOSITIONFORM form);
BOOL ImmSetCompositionFontW(HIMC imc, const LOGFONTW* font);
BOOL ImmGetCompositionFontW(HIMC imc, LPLOGFONTW font);
BOOL ImmGetOpenStatus(HIMC imc);
BOOL ImmSetOpenStatus(HIMC imc, BOOL open); // sends WM_IME_NOTIFY IMN_SETOPENSTATUS on a change
// NI_COMPOSITIONSTR with CPS_COMPLETE commits the open composition, CPS_CANCEL drops it.
BOOL ImmNotifyIME(HIMC imc, DWORD action, DWORD index, DWORD value);
// GCS_COMPSTR: the open composition; GCS_RESULTSTR: the last committed text. Answers the size
// in bytes; with a null buffer or size 0 only the size.
LONG ImmGetCompositionStringW(HIMC imc, DWORD index, LPVOID buffer, DWORD bufferSize);
