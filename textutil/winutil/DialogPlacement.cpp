#include "textutil/winutil/DialogPlacement.h"

#include <algorithm>

#include "platform/window/CWnd.h"
#include "platform/window/placement.h"
#include "platform/window/sysmetrics.h"

void PlaceStoredSize(CWnd& wnd, int width, int height, int minWidth, int minHeight) {
    RECT work{};
    // The window's rectangle is its inside; the frame comes around it.
    const int edgeX = GetSystemMetrics(SM_CXEDGE), edgeY = GetSystemMetrics(SM_CYEDGE);
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    const int frameX = 2 * edgeX, frameY = caption + 2 * edgeY;
    // The screen the dialog was put on (centred over its owner), not always the first one.
    CRect now;
    wnd.GetWindowRect(&now);
    if (!GetWorkAreaAt(now, &work) ||
        work.right - work.left <= frameX + minWidth ||
        work.bottom - work.top <= frameY + minHeight) {
        wnd.SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
        return;
    }
    const int workWidth = work.right - work.left, workHeight = work.bottom - work.top;
    width = std::min(width, workWidth - frameX);
    height = std::min(height, workHeight - frameY);
    // the frame centred, the inside where the frame's left edge and caption end
    wnd.SetWindowPos(nullptr, work.left + (workWidth - frameX - width) / 2 + edgeX,
                     work.top + (workHeight - frameY - height) / 2 + caption + edgeY, width,
                     height, SWP_NOZORDER);
}
