// Message boxes for code without windows (the text utilities, the models): one process-wide
// route that the window layer installs at start-up; tests may install a recording one.
#pragma once

#include "platform/base/wintypes.h"

// Shows a message box and returns the button pressed (IDOK, IDCANCEL, ...).
typedef int (*MessageBoxRoute)(HWND owner, const WCHAR* text, const WCHAR* caption, UINT type);

// Installs the route (nullptr removes it) and returns the one it replaces.
MessageBoxRoute SetMessageBoxRoute(MessageBoxRoute route);

// Shows the box through the route. Without a route the text and caption go to standard error
// as UTF-8 and the result is IDOK, so nothing waits for a person who cannot see a window.
int RouteMessageBox(HWND owner, const WCHAR* text, const WCHAR* caption, UINT type);
