// Where top-level windows go: the screen's work area, the place a new main window gets when its
// creator leaves it to the system, and a window's placement (show state, normal rectangle).
#pragma once

#include "platform/window/winuser.h"

// Position or size left to the system: a top-level window then gets the default place of a new
// main window (two thirds of the work area, at least 1024 x 700 where it allows, centred).
#define CW_USEDEFAULT (static_cast<int>(0x80000000))

#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3

// The show state and the normal (neither maximised nor minimised) rectangle of a window, in
// screen coordinates as MoveWindow takes them.
struct WINDOWPLACEMENT {
    UINT length;
    UINT flags;
    UINT showCmd; // SW_SHOWNORMAL, SW_SHOWMINIMIZED or SW_SHOWMAXIMIZED
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);

#define SPI_GETWORKAREA 0x0030
// SPI_GETWORKAREA: the primary screen without its panels, into the RECT at param. Other actions
// are not supported (FALSE).
BOOL SystemParametersInfoW(UINT action, UINT uiParam, void* param, UINT winIni);
// The work area (the screen without its panels) of the screen that holds the most of rc, else
// of the screen nearest to rc's centre, as MonitorFromRect with MONITOR_DEFAULTTONEAREST and
// GetMonitorInfo give it.
BOOL GetWorkAreaAt(const RECT& rc, RECT* work);
