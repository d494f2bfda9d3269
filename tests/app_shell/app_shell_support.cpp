// Shared pieces of the application-shell tests.
#include "app_shell_support.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "app/AppGlobals.h"
#include "app/CLoginDlg.h"
#include "app/CMainFrame.h"
#include "platform/framework/CMenu.h"
#include "platform/window/seams.h"
#include "tests/support/pg_fixture.h"

CString ServerConnectString() {
    return CString::FromUtf8(QvTestConnString());
}

void AppShellTest::SetUp() {
    ASSERT_TRUE(m_home.isValid());
    ASSERT_FALSE(QvTestConnString().empty()) << "QUORVIN_TEST_PG is not set";
    qputenv("XDG_CONFIG_HOME", (m_home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (m_home.path() + "/data").toUtf8());
    SetMessageBoxHook([this](HWND, const CString& text, const CString& caption, UINT type) {
        m_boxes.push_back({text, caption, type});
        return IDOK;
    });
    // A login dialog that opens is cancelled by "a person" as soon as it shows.
    auto* timer = new QTimer(qApp);
    timer->setObjectName("login-canceller");
    QObject::connect(timer, &QTimer::timeout, [this] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            if (auto* dlg = dynamic_cast<CLoginDlg*>(CWnd::FromWidget(w))) {
                ++m_loginDialogs;
                if (m_onLogin) {
                    auto answer = m_onLogin;
                    answer(dlg);
                } else {
                    dlg->EndDialog(IDCANCEL);
                }
            } else if (auto* other = dynamic_cast<CDialog*>(CWnd::FromWidget(w));
                       other && m_onDialog) {
                auto answer = m_onDialog;
                answer(other);
            }
        }
    });
    timer->start(20);
    m_app = std::make_unique<CQuorvinApp>();
}

void AppShellTest::TearDown() {
    Stop();
    if (auto* timer = qApp->findChild<QTimer*>("login-canceller"))
        delete timer;
    m_app.reset();
    SetMessageBoxHook({});
    SetTrackPopupMenuHook({});
    g_connectString.Empty();
    g_connectText.Empty();
    g_selectionSummaryText.Empty();
    m_onDialog = nullptr;
    m_onLogin = nullptr;
}

BOOL AppShellTest::Start(const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>("quorvin")};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    m_app->SetCommandLine(int(argv.size()), argv.data());
    m_started = true;
    return m_app->InitInstance();
}

void AppShellTest::Stop() {
    if (!m_started)
        return;
    if (m_app->m_pMainWnd)
        m_app->m_pMainWnd->DestroyWindow();
    QCoreApplication::processEvents();
    m_app->ExitInstance();
    m_started = false;
}

CMainFrame* AppShellTest::Frame() const {
    return dynamic_cast<CMainFrame*>(m_app->m_pMainWnd);
}

void AppShellTest::Settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    if (m_app->m_pMainWnd)
        m_app->OnIdle(0);
}
