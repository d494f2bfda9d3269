// CControlBar: creation inside the frame and the idle update message.
#include "platform/framework/CControlBar.h"

#include <QWidget>

#include "platform/framework/CFrameWnd.h"

// Puts a bar's window over a Qt widget inside a frame and turns the idle message into an update of
// the bar's items. CreateBar ends by asking the frame for a new layout, in which the frame
// measures the bar with CalcHeight.
IMPLEMENT_DYNAMIC_ROOT(CControlBar)

int CControlBar::CalcHeight() const {
    QWidget* w = GetWidget();
    return w ? w->sizeHint().height() : 0;
}

LRESULT CControlBar::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_IDLEUPDATECMDUI) {
        // A hidden bar, or one whose parent is no frame, skips the work, but the message counts as
        // handled. wp carries disableIfNoHandler.
        if (CFrameWnd* frame = GetOwnerFrame(); frame && IsWindowVisible())
            OnUpdateCmdUI(frame, BOOL(wp));
        return 0;
    }
    return CWnd::WindowProc(msg, wp, lp);
}

CFrameWnd* CControlBar::GetOwnerFrame() const {
    return dynamic_cast<CFrameWnd*>(GetParent());
}

BOOL CControlBar::CreateBar(QWidget* widget, CWnd* parent, DWORD style, UINT id) {
    // Set before the window exists, because RecalcLayout below reads the alignment from it.
    m_dwBarStyle = style & (CBRS_ALIGN_ANY | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC |
                            CBRS_SIZE_FIXED | CBRS_GRIPPER);
    DWORD wndStyle = (style & ~(CBRS_ALIGN_ANY | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC |
                                CBRS_SIZE_FIXED | CBRS_GRIPPER)) |
                     WS_CHILD;
    RECT rc{0, 0, 0, 0};
    if (!CreateFromWidget(widget, 0, nullptr, wndStyle, rc, parent, id))
        return FALSE;
    if (CFrameWnd* frame = GetOwnerFrame())
        frame->RecalcLayout();
    return TRUE;
}
