#include "textutil/winutil/DialogPlacement.h"

#include <algorithm>

#include "platform/window/CWnd.h"
#include "platform/window/placement.h"
#include "platform/window/sysmetrics.h"

CSize PlaceStoredSize(CWnd& wnd, int width, int height, int minWidth, int minHeight) {
    RECT work{};
    // The window's rectangle is its inside; the frame comes around it.
    const int edgeX = GetSystemMetrics(SM_CXEDGE), edgeY = GetSystemMetrics(SM_CYEDGE);
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    const int frameX = 2 * edgeX, frameY = caption + 2 * edgeY;
    // A dialog opens over its owner, on the owner's screen; one without an owner on the screen
    // it was put on.
    CWnd* owner = wnd.GetParent();
    if (owner && !owner->GetSafeHwnd())
        owner = nullptr;
    CRect around;
    (owner ? *owner : wnd).GetWindowRect(&around);
    if (!GetWorkAreaAt(around, &work) || work.right - work.left <= frameX + minWidth ||
        work.bottom - work.top <= frameY + minHeight) {
        wnd.SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
        return CSize();
    }
    const int askedWidth = width, askedHeight = height;
    const int workWidth = work.right - work.left, workHeight = work.bottom - work.top;
    width = std::min(width, workWidth - frameX);
    height = std::min(height, workHeight - frameY);
    if (!owner)
        around = work;
    const CPoint centre = around.CenterPoint();
    // the frame centred, the inside where the frame's left edge and caption end, and the whole
    // frame inside the work area
    const int left = std::clamp(centre.x - (width + frameX) / 2 + edgeX, int(work.left) + edgeX,
                                int(work.right) - edgeX - width);
    const int top = std::clamp(centre.y - (height + frameY) / 2 + caption + edgeY,
                               int(work.top) + caption + edgeY, int(work.bottom) - edgeY - height);
    wnd.SetWindowPos(nullptr, left, top, width, height, SWP_NOZORDER);
    if (width == askedWidth && height == askedHeight)
        return CSize();
    CRect placed;
    wnd.GetWindowRect(&placed);
    return placed.Size();
}
