#include "textutil/winutil/DialogPlacement.h"

#include <algorithm>

#include "platform/window/CWnd.h"
#include "platform/window/placement.h"
#include "platform/window/sysmetrics.h"

void PlaceStoredSize(CWnd& wnd, int width, int height, int minSize) {
    RECT work{};
    const int frameX = 2 * GetSystemMetrics(SM_CXEDGE);
    const int frameY = GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYEDGE);
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0) ||
        work.right - work.left <= frameX + minSize || work.bottom - work.top <= frameY + minSize) {
        wnd.SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
        return;
    }
    const int workWidth = work.right - work.left, workHeight = work.bottom - work.top;
    width = std::min(width, workWidth - frameX);
    height = std::min(height, workHeight - frameY);
    wnd.SetWindowPos(nullptr, work.left + (workWidth - width) / 2,
                     work.top + (workHeight - height) / 2, width, height, SWP_NOZORDER);
}
