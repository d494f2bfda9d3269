// CQuorvinApp: the application object: start-up, the logged-in session, changing the
// connection, and shutdown.
#pragma once

#include "platform/framework/CWinApp.h"

class CCmdUI;
class CCommandLineInfo;
class CQuorvinCommandLineInfo;
class CObject;

class CQuorvinApp : public CWinApp {
public:
    CQuorvinApp();
    ~CQuorvinApp() override;

    // The start-up in order; FALSE ends the program (ExitInstance still runs).
    BOOL InitInstance() override;
    // The shutdown in order; copes with a start-up that stopped at any point.
    int ExitInstance() override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;

    // Joins the completion-list thread and closes the current session.
    void Disconnect();
    // The step after a login: transaction, completion-list thread, connection text. 0 done or
    // nothing connected, 1 failed with the message in g_errorText.
    int OnConnected();
    // Stores the connection text and shows it as the main window's text.
    void SetConnectStatusText(const WCHAR* text);
    // UpdateAllViews(nullptr, hint, object) on every document of every template.
    void UpdateAllDocuments(LPARAM hint, CObject* object);
    // The login dialog: 0 when the user logged in (the previous session is closed and the new
    // one installed), non-zero when the user cancelled (nothing changed).
    int DoLogin();

    // Commands
    void ShowAbout();
    void OnFont();
    void OnOptions();
    void OnLoginInfo();
    void OnReconnect();

    HANDLE m_hCompletionThread = nullptr; // the running completion-list thread, or none

private:
    void ShowErrorText();
    // Turns a first file argument "LOGON=..." into the new-file command.
    void TakeLogonArgument(CCommandLineInfo& info);
    // OnConnected once the session's transaction has started: the completion-list thread and
    // the connection text; 0 done, 1 failed with the message in g_errorText.
    int AfterTransactionStart();
    BOOL ProcessStartCommand(CQuorvinCommandLineInfo& info);
    void BringMainWindowToFront();

    // A completion-list thread was given up at a join: it may still be inside the client
    // library, which must then stay loaded.
    BOOL m_threadGivenUp = FALSE;
    // The settings were read: only then are the exit settings written back.
    BOOL m_settingsLoaded = FALSE;
    BOOL m_socketsStarted = FALSE;
    CString m_title;
};
