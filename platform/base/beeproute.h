// The warning beep for code without windows (the text models): one process-wide route that
// the window layer installs at start-up; tests may install a recording one.
#pragma once

#include "platform/base/wintypes.h"

// Sounds a beep of the given kind (MB_ICONEXCLAMATION, MB_OK, ...).
typedef void (*MessageBeepRoute)(UINT type);

// Installs the route (nullptr removes it) and returns the one it replaces.
MessageBeepRoute SetMessageBeepRoute(MessageBeepRoute route);

// Beeps through the route; without a route nothing sounds.
void RouteMessageBeep(UINT type);
