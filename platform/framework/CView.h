// CView: a window showing a document; it routes commands to its document after itself.
#pragma once

#include "platform/framework/CCreateContext.h"
#include "platform/framework/CRuntimeClass.h"
#include "platform/window/CWnd.h"

class CDocument;
class CFrameWnd;
class CSplitterWnd;

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CView();
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    // The frame the view lives in (the top-level frame window), or nullptr.
    CFrameWnd* GetParentFrame() const;

    virtual void OnInitialUpdate(); // OnUpdate(nullptr, 0, nullptr)
    // The default invalidates the whole view.
    virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
    virtual void OnDraw(CDC* dc) = 0;
    virtual void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView);
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                UINT id, void* context = nullptr) override;

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    BOOL OnCommand(WPARAM wp, LPARAM lp) override;
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void PostNcDestroy() override; // views are made on the heap and delete themselves
    void OnPaint() override;
    void OnSetFocus(CWnd* oldWnd) override;
    // Panes of a splitter use the splitter's shared bars.
    CScrollBar* GetScrollBarCtrl(int bar) const override;

    CDocument* m_pDocument = nullptr;

protected:
    void ActivateInFrame();
};
