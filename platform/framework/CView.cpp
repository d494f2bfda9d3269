// CView: document link, activation in the frame, painting through OnDraw, shared scroll bars.
#include "platform/framework/CView.h"

#include "platform/framework/CDocument.h"
#include "platform/framework/CFrameWnd.h"
#include "platform/framework/CSplitterWnd.h"
#include "platform/framework/frameconst.h"
#include "platform/window/CDC.h"

// Ties a window to a document and keeps the frame's active view in step with the user's focus and
// clicks. Create passes a creation context through to OnCreate, which registers the view with the
// current document. Commands are tried on the view and then on the document, and painting is
// handed to OnDraw. On teardown OnDestroy tells the frame, PostNcDestroy deletes the object, and
// the destructor takes it off the document, so a view must be allocated with new.
IMPLEMENT_DYNAMIC_ROOT(CView)

CView::CView() = default;

CView::~CView() {
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

CFrameWnd* CView::GetParentFrame() const {
    for (CWnd* w = GetParent(); w; w = w->GetParent())
        if (auto* f = dynamic_cast<CFrameWnd*>(w))
            return f;
    return nullptr;
}

void CView::OnInitialUpdate() {
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, LPARAM, CObject*) {
    Invalidate(TRUE);
}

void CView::OnActivateView(BOOL activate, CView*, CView*) {
    // Focus already in the view or in one of its children stays where it is; otherwise activation
    // would pull the caret out of a child control.
    if (activate && GetFocus() != this && !(GetFocus() && IsChild(GetFocus())))
        SetFocus();
}

BOOL CView::PreCreateWindow(CREATESTRUCT&) {
    return TRUE;
}

BOOL CView::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                   CWnd* parent, UINT id, void* context) {
    // Filled by position, with height before width and top before left: a rect of left 10, top 20,
    // right 110, bottom 70 gives 50, 100, 20, 10.
    CREATESTRUCT cs{context,
                    nullptr,
                    nullptr,
                    parent ? parent->m_hWnd : nullptr,
                    int(rect.bottom - rect.top),
                    int(rect.right - rect.left),
                    int(rect.top),
                    int(rect.left),
                    LONG(style),
                    windowName,
                    className,
                    0};
    if (!PreCreateWindow(cs))
        return FALSE;
    // Only the class, name and styles are taken back from cs. Changes that PreCreateWindow makes
    // to position, size or parent have no effect.
    return CWnd::CreateEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, DWORD(cs.style), rect, parent,
                          id, context);
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocument ? m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
}

LRESULT CView::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_INITIALUPDATE) {
        OnInitialUpdate();
        return 0;
    }
    // Activation comes before the message is handled, so a click handler already runs with this
    // view active.
    if (msg == WM_MOUSEACTIVATE || msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN)
        ActivateInFrame();
    return CWnd::WindowProc(msg, wp, lp);
}

BOOL CView::OnCommand(WPARAM wp, LPARAM lp) {
    // The high word is the notification code: wp 0x00018003 gives code 1 and command 0x8003. Code
    // 0 with a control handle in lp goes to the base class.
    int code = int(short(HIWORD(wp)));
    if (code == 1 || (code == 0 && !lp)) // a menu item or an accelerator of a popup the view owns
        return OnCmdMsg(LOWORD(wp), CN_COMMAND, nullptr, nullptr);
    return CWnd::OnCommand(wp, lp);
}

int CView::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // The cast is unchecked, so whatever is passed to Create as context must be a CCreateContext
    // or null. A failed base creation returns before the document learns of the view.
    auto* context = cs ? static_cast<CCreateContext*>(cs->lpCreateParams) : nullptr;
    if (context && context->m_pCurrentDoc)
        context->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy() {
    // Done before the base handling, while the parent chain still leads to the frame.
    if (CFrameWnd* frame = GetParentFrame())
        frame->OnViewDestroyed(this);
    CWnd::OnDestroy();
}

void CView::PostNcDestroy() {
    delete this;
}

void CView::OnPaint() {
    CPaintDC dc(this);
    OnDraw(&dc);
}

void CView::OnSetFocus(CWnd* oldWnd) {
    CWnd::OnSetFocus(oldWnd);
    ActivateInFrame();
}

CScrollBar* CView::GetScrollBarCtrl(int bar) const {
    // Only the direct parent is asked; a view nested deeper in a pane gets its own bars.
    if (auto* splitter = dynamic_cast<CSplitterWnd*>(GetParent()))
        return splitter->GetScrollBarCtrl(const_cast<CView*>(this), bar);
    return CWnd::GetScrollBarCtrl(bar);
}

void CView::ActivateInFrame() {
    CFrameWnd* frame = GetParentFrame();
    // Focus and mouse messages both lead here, often for one click; the test makes the repeat do
    // nothing.
    if (frame && frame->GetActiveView() != this)
        frame->SetActiveView(this, FALSE);
}
