// The one Qt-key -> virtual-key table and the tracked key state (platform only).
#pragma once

#include <QKeyEvent>
#include <QString>

#include "platform/window/winuser.h"

namespace qvkeys {
// The virtual key of a Qt key event (0 when the key has none, e.g. text-only events).
UINT VirtualKey(int qtKey, Qt::KeyboardModifiers mods);
// The key-message lParam bits (repeat count 1, scan code, extended key, Alt, previous state).
LPARAM KeyLParam(UINT vk, bool press, bool autoRepeat, bool alt);
// The WM_CHAR units of a key press (Windows rules: Ctrl+letter control codes, Backtab as
// Tab, none for Alt chords and for keys without a character).
QString Characters(const QKeyEvent* e, UINT vk);
void SetKeyDown(UINT vk, bool down);
void TrackModifiers(Qt::KeyboardModifiers mods);
void TrackButtons(Qt::MouseButtons buttons);
} // namespace qvkeys
