// System metrics and colours as the layer's widgets have them.
#pragma once

#include "platform/window/winuser.h"

int GetSystemMetrics(int index);
COLORREF GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);
