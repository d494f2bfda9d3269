// The framework tests' application, document, view and frame classes.
#include "test_classes.h"

#include <QCoreApplication>

#include "platform/framework/CMenu.h"
#include "platform/framework/CSingleDocTemplate.h"
#include "platform/framework/resources.h"

// Builds a small application whose command handlers record who answered, so a test can send an id
// and read the result from the log. Each OnCmdMsg tries its own table first and calls its base
// class only when nothing there took the message, which passes the id along the framework's route.
// Handlers share the one TestState that State() creates on first use. SetUp has to come before
// OpenFrame, because it registers the resources and the document template that opening a frame
// relies on.
TestState& State() {
    static TestState s;
    return s;
}

namespace {
void Log(const char* who, UINT id) {
    State().log.push_back(std::string(who) + " " + std::to_string(id));
}
} // namespace

void RegisterTestResources() {
    // The fields are told apart by position, as in MFC document strings, so the empty second one
    // must keep its newline.
    RegisterStringResource(IDR_TEST,
                           u"Test\n\nTest\nTest Files (*.tqv)\n.tqv\nTest.Document\nTest Document");
    RegisterStringResource(CMD_ALL, u"Does everything\nEverything");
    RegisterStringResource(AFX_IDS_IDLEMESSAGE, u"レディ");
    RegisterStringResource(PANE_CONN, u"接続情報の欄");
    RegisterStringResource(PANE_LOCK, u"データロック");
    MenuTemplate menu;
    menu.id = IDR_TEST;
    MenuTemplateItem file{0, u"ファイル(&F)", MF_POPUP, {}};
    file.children = {
        {CMD_ALL, u"All\tCtrl+Q", MF_STRING, {}},
        {CMD_DOC, u"Doc", MF_STRING, {}},
        {0, u"", MF_SEPARATOR, {}},
        {CMD_FRAME, u"Frame", MF_STRING, {}},
        {CMD_APP, u"App", MF_STRING, {}},
        {CMD_NONE, u"None", MF_STRING, {}},
        {CMD_CHECKED, u"Check", MF_STRING, {}},
        {0,
         u"Sub",
         MF_POPUP,
         {{CMD_SUB, u"Sub 1", MF_STRING, {}}, {CMD_SUB2, u"Sub 2", MF_STRING, {}}}},
    };
    // This copies the popup, so its children have to be filled in before.
    menu.items.push_back(file);
    RegisterMenuTemplate(menu);
    RegisterToolBarTemplate(
        ToolBarTemplate{IDR_TEST, {CMD_ALL, CMD_DOC, ID_SEPARATOR, CMD_FRAME, CMD_NONE}, {}});
}

BOOL TestApp::OnCmdMsg(UINT id, int code, void* extra, void* info) {
    // Both ends belong to the range: ids 40010 to 40013 are logged here, while CMD_NONE at 40099
    // is in no table.
    static const CommandEntry<TestApp> table[] = {
        OnCommandRangeEntry(CMD_ALL, CMD_APP, &TestApp::OnAny)};
    return RouteCommand(this, table, id, code, extra, info) ||
           CWinApp::OnCmdMsg(id, code, extra, info);
}
void TestApp::OnAny(UINT id) {
    Log("app", id);
}

IMPLEMENT_DYNCREATE(TestDoc, CDocument)
BOOL TestDoc::OnCmdMsg(UINT id, int code, void* extra, void* info) {
    static const CommandEntry<TestDoc> table[] = {
        OnCommandRangeEntry(CMD_ALL, CMD_DOC, &TestDoc::OnAny),
        OnUpdateEntry(PANE_LOCK, &TestDoc::OnUpdateLock),
    };
    return RouteCommand(this, table, id, code, extra, info) ||
           CDocument::OnCmdMsg(id, code, extra, info);
}
void TestDoc::OnAny(UINT id) {
    Log("doc", id);
}
void TestDoc::OnUpdateLock(CCmdUI* ui) {
    // The text is set whether or not the pane is enabled, so lockShown changes the enabled state
    // alone.
    ui->Enable(State().lockShown);
    ui->SetText(u"Data Lock");
}

IMPLEMENT_DYNCREATE(TestView, CView)
BOOL TestView::OnCmdMsg(UINT id, int code, void* extra, void* info) {
    static const CommandEntry<TestView> table[] = {
        OnCommandRangeEntry(CMD_ALL, CMD_ALL, &TestView::OnAny),
        OnUpdateEntry(CMD_ALL, &TestView::OnUpdateAll),
        OnCommandRangeEntry(CMD_SUB, CMD_SUB2, &TestView::OnAny),
        OnUpdateEntry(CMD_SUB, &TestView::OnUpdateSub),
        OnCommandRangeEntry(CMD_CHECKED, CMD_CHECKED, &TestView::OnAny),
        OnUpdateEntry(CMD_CHECKED, &TestView::OnUpdateChecked),
    };
    return RouteCommand(this, table, id, code, extra, info) ||
           CView::OnCmdMsg(id, code, extra, info);
}
void TestView::OnAny(UINT id) {
    Log("view", id);
}
void TestView::OnUpdateAll(CCmdUI* ui) {
    ui->Enable(State().allEnabled);
}
void TestView::OnUpdateSub(CCmdUI* ui) {
    if (ui->m_pSubMenu) { // the submenu's own item, enabled by position in its parent
        // The popup was registered with id 0, so it is addressed by its position in the parent
        // menu. Returning afterwards keeps Enable for updates of the item itself.
        ui->m_pMenu->EnableMenuItem(
            ui->m_nIndex,
            MF_BYPOSITION | (State().subEnabled ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
        return;
    }
    ui->Enable(State().subEnabled);
}
void TestView::OnUpdateChecked(CCmdUI* ui) {
    ui->SetCheck(1);
    ui->SetText(u"Checked now");
}

IMPLEMENT_DYNCREATE(TestFrame, CFrameWnd)
int TestFrame::OnCreate(LPCREATESTRUCT cs) {
    if (CFrameWnd::OnCreate(cs) == -1)
        return -1;
    // The last two panes get their text from update handlers: PANE_CONN from the frame, PANE_LOCK
    // from the document.
    static const UINT indicators[] = {ID_SEPARATOR, PANE_CONN, PANE_LOCK};
    if (!m_tool.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_FLYBY) ||
        !m_tool.LoadToolBar(IDR_TEST))
        return -1;
    if (!m_status.Create(this) || !m_status.SetIndicators(indicators, 3))
        return -1;
    return 0;
}
BOOL TestFrame::OnCmdMsg(UINT id, int code, void* extra, void* info) {
    static const CommandEntry<TestFrame> table[] = {
        OnCommandRangeEntry(CMD_ALL, CMD_FRAME, &TestFrame::OnAny),
        OnUpdateEntry(PANE_CONN, &TestFrame::OnUpdateConn),
    };
    return RouteCommand(this, table, id, code, extra, info) ||
           CFrameWnd::OnCmdMsg(id, code, extra, info);
}
void TestFrame::OnAny(UINT id) {
    Log("frame", id);
}
void TestFrame::OnUpdateConn(CCmdUI* ui) {
    ui->SetText(u"user@host:5432.db");
}

void FrameworkTest::SetUp() {
    ASSERT_TRUE(m_home.isValid());
    // Both folders are redirected before the application object exists, so lookups from its
    // constructor onwards see the temporary ones.
    qputenv("XDG_CONFIG_HOME", (m_home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (m_home.path() + "/data").toUtf8());
    RegisterTestResources();
    // The state outlives each test, so the previous log and flags are replaced with the defaults.
    State() = TestState{};
    m_app = new TestApp;
    m_app->AddDocTemplate(new CSingleDocTemplate(
        IDR_TEST, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestFrame), RUNTIME_CLASS(TestView)));
}

void FrameworkTest::TearDown() {
    // The main window is null when a test opened no frame. Otherwise it goes first, and its queued
    // events are delivered while the application still exists.
    if (m_app->m_pMainWnd)
        m_app->m_pMainWnd->DestroyWindow();
    QCoreApplication::processEvents();
    delete m_app;
}

TestFrame* FrameworkTest::OpenFrame() {
    if (!m_app->OpenDocumentFile(nullptr))
        return nullptr;
    // The cast gives null for a main window of another class, so callers must check the result.
    return dynamic_cast<TestFrame*>(m_app->m_pMainWnd);
}
