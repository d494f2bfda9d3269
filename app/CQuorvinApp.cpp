// CQuorvinApp: start-up, the process-wide objects, logins, change of connection, shutdown.
#include "app/CQuorvinApp.h"

#include <algorithm>
#include <atomic>

#include "app/AppGlobals.h"
#include "app/AppResources.h"
#include "app/CAboutDlg.h"
#include "app/CConnectInfoDlg.h"
#include "app/CMainFrame.h"
#include "app/CSQLStrToken.h"
#include "app/LoginFlow.h"
#include "app/OptionsCommand.h"
#include "app/QuorvinCommandLine.h"
#include "app/QuorvinDocTemplate.h"
#include "app/TableSelectDialog.h"
#include "platform/base/module.h"
#include "platform/base/msgboxroute.h"
#include "platform/base/sysservices.h"
#include "platform/base/threads.h"
#include "platform/base/wstr.h"
#include "platform/controls/CDialog.h"
#include "platform/framework/CCmdUI.h"
#include "platform/framework/CCommandLineInfo.h"
#include "platform/framework/CDocTemplate.h"
#include "platform/framework/CDocument.h"
#include "platform/framework/CSingleDocTemplate.h"
#include "platform/framework/resources.h"
#include "platform/window/CWnd.h"
#include "platform/window/cursor.h"
#include "platform/window/msgbox.h"
#include "res/resource_frame.h"
#include "tableedit/AppSettings.h"
#include "tableedit/CQuorvinDoc.h"
#include "tableedit/catalog_query.h"

namespace {

const WCHAR kThreadError[] = u"スレッド作成エラー";

int WindowMessageBox(HWND owner, const WCHAR* text, const WCHAR* caption, UINT type) {
    return MessageBoxW(owner, text, caption, type);
}

MessageBoxRoute g_previousRoute = nullptr;

// The client library's load, the command line's login and the new session's transaction, run on
// a thread of their own while the user-interface thread makes the grid font (its faces loaded),
// the document template and the first document's frame, which need none of them. The session
// is the thread's alone until it has been joined.
struct EarlyConnect {
    int loginWanted = 0; // the command line holds "LOGON="
    CString connectString;
    int libraryResult = RC_ERROR;
    WCHAR libraryMessage[PG_MESSAGE_CAPACITY] = {};
    PgSession* session = nullptr;
    WCHAR loginMessage[PG_MESSAGE_CAPACITY] = {};
    int transactionResult = RC_ERROR; // of the session's pg_trans_start
    WCHAR transactionMessage[PG_MESSAGE_CAPACITY] = {};
    // A file opens at start: its table selection starts with the owners, the objects and the
    // columns of the file's table.
    int readCatalogAhead = 0;
    int editOtherOwner = 0;
    CString filePath;
    // The reads ahead run with no window and no Cancel: the user-interface thread cancels them
    // once they have taken longer than kReadAheadBudgetMs (a slow or locked catalog), and the
    // table selection then reads what is missing under its own progress window.
    std::atomic<ULONGLONG> readingSince{0}; // GetTickCount64 when the reads began; 0 before
    CancelState cancelReadAhead{0};
};

constexpr ULONGLONG kReadAheadBudgetMs = 300;

unsigned EarlyConnectThread(void* arg) {
    auto* early = static_cast<EarlyConnect*>(arg);
    early->libraryResult = pg_init_library(early->libraryMessage);
    if (early->libraryResult == RC_OK && early->loginWanted)
        early->session = pg_login(early->connectString, early->loginMessage);
    if (early->session)
        early->transactionResult = pg_trans_start(early->session, early->transactionMessage);
    if (early->transactionResult == RC_OK && early->readCatalogAhead) {
        early->readingSince.store(std::max<ULONGLONG>(GetTickCount64(), 1));
        ReadCatalogAhead(early->session, early->editOtherOwner, early->filePath,
                         &early->cancelReadAhead);
    }
    return 0;
}

// The first document's template, when it is one of a single document.
CSingleDocTemplate* FirstSingleDocTemplate(const std::vector<CDocTemplate*>& templates) {
    return templates.empty() ? nullptr : dynamic_cast<CSingleDocTemplate*>(templates.front());
}

} // namespace

CQuorvinApp::CQuorvinApp() {
    RegisterAppResources();
    m_title = LoadResString(AFX_IDS_APP_TITLE); // "quorvin": also the profile's name
    m_pszAppName = m_title;
}

CQuorvinApp::~CQuorvinApp() = default;

BOOL CQuorvinApp::InitInstance() {
    // The font configuration's thread ends before the start-up does, whichever way it ends.
    struct ConfigLoaded {
        ~ConfigLoaded() { CFont::WaitConfigLoaded(); }
    } configLoaded;
    // A completion-list thread started during the start-up logs in and reads the catalog only
    // once the first window is on screen (joined before, it ends unread): its second session
    // would otherwise compete with the start-up's own login, reads and table for the server
    // and the processors.
    CSQLStrToken::HoldCatalogReads();
    AfxCallAfterFirstPaint([] { CSQLStrToken::ReleaseCatalogReads(); });
    // The standard message boxes' caption; the profile keeps the application name "quorvin".
    AfxSetAppTitle(u"Quorvin");
    // File arguments name files as the user sees them from where the program was started,
    // whatever start-up folder the settings choose.
    CString startFolder = GetCurrentDirectoryPath();
    g_previousRoute = SetMessageBoxRoute(WindowMessageBox);
    if (!AfxOleInit())
        return FALSE;
    WSADATA wsa;
    WSAStartup(0x0101, &wsa);
    m_socketsStarted = TRUE;

    SetRegistryKey(u"VANTEK\\POSTGRESQL");
    LoadStdProfileSettings(0);
    LoadSettings();
    LoadFontSettings();
    m_settingsLoaded = TRUE;
    // The login runs in the start-up folder, where a connection string's relative file names
    // (certificates, keys) are found.
    SetCurrentDirectoryW(g_settings.INITIAL_DIR);
    HANDLE keywordThread = reinterpret_cast<HANDLE>(
        _beginthreadex(nullptr, 0, KeywordFileThread, nullptr, 0, nullptr));
    if (!keywordThread) {
        AfxMessageBox(kThreadError, MB_OK);
        return FALSE;
    }
    SetTableSelectDialog(RunTableListDialog);
    AddDocTemplate(CreateQuorvinDocTemplate());
    CQuorvinCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    TakeLogonArgument(cmdInfo);
    EarlyConnect early;
    early.loginWanted = FindLogonString(m_args, early.connectString);
    if (cmdInfo.m_nShellCommand == CCommandLineInfo::FileOpen) {
        cmdInfo.m_strFileName = ResolveCommandLinePath(startFolder, cmdInfo.m_strFileName);
        early.readCatalogAhead = 1;
        early.editOtherOwner = g_settings.EDIT_OTHER_OWNER;
        early.filePath = cmdInfo.m_strFileName;
    }
    HANDLE earlyThread = reinterpret_cast<HANDLE>(
        _beginthreadex(nullptr, 0, EarlyConnectThread, &early, 0, nullptr));
    if (!earlyThread)
        EarlyConnectThread(&early);
    CFont::WaitConfigLoaded(); // the font configuration, loading since the process started
    CreateGridFont();
    g_gridFont.PrepareFaces(); // the first window's fonts load meanwhile
    CDialog::PrepareFont();    // and the first dialog's: the login's or the file's selection
    // The frame is made, hidden, while the login runs: it shows once the shell command has
    // filled it. A start-up that ends before drops it unseen.
    CSingleDocTemplate* firstTemplate = FirstSingleDocTemplate(GetDocTemplates());
    if (firstTemplate &&
        (cmdInfo.m_nShellCommand == CCommandLineInfo::FileNew ||
         cmdInfo.m_nShellCommand == CCommandLineInfo::FileOpen) &&
        firstTemplate->PrepareFirstDocument() && earlyThread &&
        WaitForSingleObject(earlyThread, 0) == WAIT_TIMEOUT) {
        // Its window-system window, backing store and cursor are made ahead only while the
        // login still runs. Once it is through they would hold up the open: they are then made at
        // the show.
        firstTemplate->PrepareFirstShow();
        // And the table selection the file runs through, if the login still leaves time.
        if (cmdInfo.m_nShellCommand == CCommandLineInfo::FileOpen &&
            WaitForSingleObject(earlyThread, 0) == WAIT_TIMEOUT)
            PrepareTableListDialog();
    }
    struct DropUnused {
        CSingleDocTemplate* t;
        ~DropUnused() {
            DropPreparedTableListDialog();
            if (t)
                t->DropPreparedDocument();
        }
    } dropUnused{firstTemplate};

    if (earlyThread) {
        while (WaitForSingleObject(earlyThread, 10) == WAIT_TIMEOUT) {
            const ULONGLONG since = early.readingSince.load();
            if (since && GetTickCount64() - since >= kReadAheadBudgetMs)
                early.cancelReadAhead.store(1);
        }
        CloseHandle(earlyThread);
    }
    if (early.libraryResult != RC_OK) {
        wcscpy_s(g_errorText, PG_MESSAGE_CAPACITY, early.libraryMessage);
        AfxMessageBox(g_errorText, MB_OK);
    }
    if (early.session) {
        g_connection = early.session;
        g_connectString = early.connectString;
    } else if (early.loginWanted && early.libraryResult == RC_OK) {
        wcscpy_s(g_errorText, PG_MESSAGE_CAPACITY, early.loginMessage);
    }
    if (!g_connection && !(pg_library_loaded() && DoLogin() == 0))
        SetConnectStatusText(kNotConnectedText);
    WaitForSingleObject(keywordThread, INFINITE);
    CloseHandle(keywordThread);
    if (!g_keywordFileRefusal.IsEmpty())
        AfxMessageBox(g_keywordFileRefusal, MB_OK | MB_ICONEXCLAMATION);

    // The command line's session began its transaction on the thread; the dialog's begins here.
    int failed = 0;
    if (!early.session) {
        failed = OnConnected();
    } else if (early.transactionResult != RC_OK) {
        wcscpy_s(g_errorText, PG_MESSAGE_CAPACITY, early.transactionMessage);
        failed = 1;
    } else {
        failed = AfterTransactionStart();
    }
    if (failed) {
        ShowErrorText();
        return FALSE;
    }
    BOOL started = ProcessStartCommand(cmdInfo);
    DropCatalogReadAhead(); // only the start's own table selection takes them
    if (!started)
        return FALSE;
    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    if (auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd))
        frame->ApplyKeyAssignment();
    if (cmdInfo.m_nShellCommand == CCommandLineInfo::FileOpen)
        BringMainWindowToFront();
    return TRUE;
}

// The shell command of the start-up. A search-condition file that cannot be opened, loaded or
// run (or whose dialog the user cancelled) leaves the program running with an empty document.
BOOL CQuorvinApp::ProcessStartCommand(CQuorvinCommandLineInfo& info) {
    SetOpenDocumentRunsQuery(info.m_bRunQuery);
    BOOL done = ProcessShellCommand(info);
    SetOpenDocumentRunsQuery(0); // later File > Open never runs a file unseen
    if (!done && info.m_nShellCommand == CCommandLineInfo::FileOpen && !m_pMainWnd) {
        info.m_nShellCommand = CCommandLineInfo::FileNew;
        done = ProcessShellCommand(info);
    }
    return done && m_pMainWnd;
}

void CQuorvinApp::TakeLogonArgument(CCommandLineInfo& info) {
    if (info.m_strFileName.Find(u"LOGON=") == 0) {
        info.m_strFileName.Empty();
        info.m_nShellCommand = CCommandLineInfo::FileNew;
    }
}

void CQuorvinApp::BringMainWindowToFront() {
    HWND main = m_pMainWnd->m_hWnd;
    DWORD mainThread = GetWindowThreadProcessId(main, nullptr);
    DWORD foreThread = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
    BOOL attached = AttachThreadInput(mainThread, foreThread, TRUE);
    m_pMainWnd->BringWindowToTop();
    if (attached)
        AttachThreadInput(mainThread, foreThread, FALSE);
}

int CQuorvinApp::ExitInstance() {
    Disconnect();
    g_sqlToken.FreeCompletionLists();
    if (!m_threadGivenUp)
        pg_free_library(nullptr);
    if (m_socketsStarted)
        WSACleanup();
    m_socketsStarted = FALSE;
    if (m_settingsLoaded && !SaveExitSettings())
        ReportSettingsNotSaved(nullptr);
    SetMessageBoxRoute(g_previousRoute);
    g_previousRoute = nullptr;
    return CWinApp::ExitInstance();
}

void CQuorvinApp::Disconnect() {
    if (m_hCompletionThread && !JoinCompletionListThread(m_hCompletionThread))
        m_threadGivenUp = TRUE;
    m_hCompletionThread = nullptr;
    DropCatalogReadAhead();
    if (!g_connection)
        return;
    pg_logout(g_connection);
    g_connection = nullptr;
    SetConnectStatusText(kNotConnectedText);
}

int CQuorvinApp::OnConnected() {
    if (!g_connection)
        return 0;
    CWaitCursor wait;
    if (pg_trans_start(g_connection, g_errorText) != RC_OK)
        return 1;
    return AfterTransactionStart();
}

int CQuorvinApp::AfterTransactionStart() {
    if (m_hCompletionThread && !JoinCompletionListThread(m_hCompletionThread))
        m_threadGivenUp = TRUE;
    m_hCompletionThread = StartCompletionListThread();
    if (!m_hCompletionThread) {
        wcscpy_s(g_errorText, PG_MESSAGE_CAPACITY, kThreadError);
        return 1;
    }
    SetConnectStatusText(BuildConnectText(g_connection));
    return 0;
}

void CQuorvinApp::SetConnectStatusText(const WCHAR* text) {
    g_connectText = text;
    if (m_pMainWnd && IsWindow(m_pMainWnd->m_hWnd))
        m_pMainWnd->SetWindowText(g_connectText);
}

void CQuorvinApp::UpdateAllDocuments(LPARAM hint, CObject* object) {
    for (CDocTemplate* t : GetDocTemplates())
        if (CDocument* doc = t->GetFirstDocument())
            doc->UpdateAllViews(nullptr, hint, object);
}

int CQuorvinApp::DoLogin() {
    PgSession* session = nullptr;
    CString connectString;
    if (RunLoginDialog(g_settings.SHARE_CONNECT_INFO, &session, &connectString) != 0)
        return 1;
    if (g_connection)
        Disconnect();
    g_connection = session;
    g_connectString = connectString;
    return 0;
}

void CQuorvinApp::ShowErrorText() {
    AfxMessageBox(g_errorText, MB_OK);
}

void CQuorvinApp::ShowAbout() {
    ShowAboutBox(AfxGetMainWnd());
}

void CQuorvinApp::OnFont() {
    if (ChooseGridFont(AfxGetMainWnd()))
        UpdateAllDocuments(HINT_FONT_CHANGED, HintObject<HINT_FONT_CHANGED>(&g_gridFont));
}

void CQuorvinApp::OnOptions() {
    OptionsCommandHooks hooks;
    hooks.resetIndicators = [this] {
        if (auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd))
            frame->ResetIndicators();
    };
    hooks.optionsChanged = [this] { UpdateAllDocuments(HINT_OPTIONS_CHANGED, nullptr); };
    RunOptionsCommand(this, AfxGetMainWnd(), hooks);
}

void CQuorvinApp::OnLoginInfo() {
    RunConnectInfoDialog(AfxGetMainWnd());
}

void CQuorvinApp::OnReconnect() {
    // Each document ends its cell editing and asks before it lets pending edits go; one that
    // keeps them sets the flag, and the connection then stays as it is.
    int refused = 0;
    UpdateAllDocuments(HINT_BEFORE_RECONNECT, HintObject<HINT_BEFORE_RECONNECT>(&refused));
    if (refused)
        return;
    if (DoLogin() == 0) {
        if (OnConnected() != 0) {
            // The new session stays current: the status shows it, not the one that went.
            SetConnectStatusText(BuildConnectText(g_connection));
            ShowErrorText();
        }
    } else if (g_connection && !pg_connection_lost(g_connection)) {
        // The old session stays, and the documents have let their tables go: the rows those
        // had locked are let go too, in a fresh transaction as after any table selection.
        if (pg_trans_start(g_connection, g_errorText) != RC_OK)
            ShowErrorText();
    }
    UpdateAllDocuments(HINT_AFTER_RECONNECT, nullptr);
}

BOOL CQuorvinApp::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    // clang-format off
    static const CommandEntry<CQuorvinApp> table[] = {
        OnCommandEntry(ID_APP_ABOUT,    &CQuorvinApp::ShowAbout),
        OnCommandEntry(ID_FONT_SETTING, &CQuorvinApp::OnFont),
        OnCommandEntry(ID_OPTIONS,      &CQuorvinApp::OnOptions),
        OnCommandEntry(ID_LOGIN_INFO,   &CQuorvinApp::OnLoginInfo),
        OnCommandEntry(ID_RECONNECT,    &CQuorvinApp::OnReconnect),
    };
    // clang-format on
    return RouteCommand(this, table, nID, nCode, pExtra, pHandlerInfo) ||
           CWinApp::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
