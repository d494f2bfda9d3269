// A small application for the framework tests: app, document, view and frame classes that
// log which of them answered a command, with resources registered once.
#pragma once

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/framework/CCmdUI.h"
#include "platform/framework/CDocument.h"
#include "platform/framework/CFrameWnd.h"
#include "platform/framework/CStatusBar.h"
#include "platform/framework/CToolBar.h"
#include "platform/framework/CView.h"
#include "platform/framework/CWinApp.h"

// clang-format off
enum : UINT {
    CMD_ALL     = 40010, // view, document, frame and application all handle it
    CMD_DOC     = 40011, // document, frame and application
    CMD_FRAME   = 40012, // frame and application
    CMD_APP     = 40013, // application only
    CMD_NONE    = 40099, // nobody
    CMD_SUB     = 40020, // first item of the submenu
    CMD_SUB2    = 40021,
    CMD_CHECKED = 40030, // the view checks it and renames it
    PANE_CONN   = 59144,
    PANE_LOCK   = 59145,
    IDR_TEST    = 128,
};
// clang-format on

struct TestState {
    std::vector<std::string> log;  // "view 40010", ...
    std::vector<LPARAM> viewHints; // OnUpdate hints seen by any view
    BOOL allEnabled = TRUE;        // the view's update handler of CMD_ALL
    BOOL subEnabled = TRUE;        // whether the submenu is usable
    BOOL lockShown = FALSE;        // the document's update handler of PANE_LOCK
};
TestState& State();
void RegisterTestResources();

class TestApp : public CWinApp {
public:
    TestApp() : CWinApp(u"quorvin") {}
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* info) override;
    void OnAny(UINT id);
};

class TestDoc : public CDocument {
    DECLARE_DYNCREATE(TestDoc)
public:
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* info) override;
    void OnAny(UINT id);
    void OnUpdateLock(CCmdUI* ui);
    int newCount = 0;
    BOOL OnNewDocument() override {
        ++newCount;
        return CDocument::OnNewDocument();
    }
    BOOL openAnswer = TRUE; // what opening a file answers
    BOOL OnOpenDocument(LPCWSTR path) override {
        return CDocument::OnOpenDocument(path) && openAnswer;
    }
};

class TestView : public CView {
    DECLARE_DYNCREATE(TestView)
public:
    void OnDraw(CDC*) override {}
    void OnUpdate(CView*, LPARAM hint, CObject*) override { State().viewHints.push_back(hint); }
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* info) override;
    void OnAny(UINT id);
    void OnUpdateAll(CCmdUI* ui);
    void OnUpdateSub(CCmdUI* ui);
    void OnUpdateChecked(CCmdUI* ui);
};

class TestFrame : public CFrameWnd {
    DECLARE_DYNCREATE(TestFrame)
public:
    CStatusBar m_status;
    CToolBar m_tool;
    int OnCreate(LPCREATESTRUCT cs) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* info) override;
    void OnAny(UINT id);
    void OnUpdateConn(CCmdUI* ui);
    void OnContextMenu(CWnd* wnd, CPoint point) override {
        m_contextMenus.push_back(point);
        CFrameWnd::OnContextMenu(wnd, point);
    }
    std::vector<CPoint> m_contextMenus; // screen points of WM_CONTEXTMENU
};

// A fresh application with its document template, per-test config and data folders.
class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A new document in a new main frame.
    TestFrame* OpenFrame();
    QTemporaryDir m_home;
    TestApp* m_app = nullptr;
};
