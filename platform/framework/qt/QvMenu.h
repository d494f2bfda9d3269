// The Qt side of menus: popups and the frame's menu bar built from the menu data (platform only).
#pragma once

#include <QPoint>
#include <QSize>

#include "platform/base/CString.h"

class QMenuBar;
class QWidget;

namespace qvmenu {

struct ItemView {
    UINT id = 0;
    CString text;
    bool separator = false;
    HMENU sub = nullptr;
    bool enabled = true;
    bool checked = false;
};

int ItemCount(HMENU menu);
bool ItemInfo(HMENU menu, int position, ItemView* out);

// Runs a popup at the screen point; answers the chosen id, 0 for none.
UINT ExecPopup(HMENU menu, HWND owner, int x, int y, UINT flags);
// Where a popup of the given size goes for a point and the TPM_ alignment flags: the point is
// its left, centre or right and its top, middle or bottom.
QPoint PopupOrigin(QSize size, int x, int y, UINT flags);
// A menu bar showing menu for owner (a frame); Refresh rebuilds it after SetMenu / DrawMenuBar.
QMenuBar* CreateMenuBar(QWidget* parent);
void RefreshMenuBar(QMenuBar* bar, HMENU menu, HWND owner);

} // namespace qvmenu
