// Shared pieces of the application-shell tests: a fresh profile, the application object,
// recorded message boxes and popups, and the login dialog cancelled as a person would.
#pragma once

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "app/CQuorvinApp.h"
#include "platform/base/CString.h"

class CDialog;
class CLoginDlg;
class CMainFrame;

struct ShownBox {
    CString text, caption;
    UINT type = 0;
};

class AppShellTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs InitInstance with the given arguments after the program name.
    BOOL Start(const std::vector<std::string>& args);
    // Closes the main window and runs ExitInstance.
    void Stop();
    CMainFrame* Frame() const;
    // Lets queued messages and idle work run.
    void Settle();

    QTemporaryDir m_home;
    std::unique_ptr<CQuorvinApp> m_app;
    std::vector<ShownBox> m_boxes;
    int m_loginDialogs = 0; // login dialogs cancelled by the test
    // Answers a login dialog instead of cancelling it.
    std::function<void(CLoginDlg*)> m_onLogin;
    // Answers any other dialog that shows (a person at the keyboard); none: left open.
    std::function<void(CDialog*)> m_onDialog;
    bool m_started = false;
};

// The test server's connection string as a UTF-16 text.
CString ServerConnectString();
