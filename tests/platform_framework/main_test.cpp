// The program's entry: InitInstance, the message loop until the main frame goes, ExitInstance.
#include <QCoreApplication>
#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/framework/CCommandLineInfo.h"
#include "platform/framework/CSingleDocTemplate.h"
#include "test_classes.h"

namespace {

// Runs a whole application through AfxWinMain and checks the start, the command line and the exit
// code. InitInstance opens the first document and posts the exit command, the loop handles it, and
// ExitInstance supplies the result. What happened is kept in a static log that the test reads
// afterwards.
struct RunLog {
    bool initRan = false;
    int exitCalls = 0;
    CString cmdLine;
};
RunLog& Seen() {
    static RunLog log;
    return log;
}

class LoopApp : public CWinApp {
public:
    LoopApp() : CWinApp(u"quorvin") {}
    BOOL InitInstance() override {
        Seen().initRan = true;
        Seen().cmdLine = m_lpCmdLine;
        RegisterTestResources();
        AddDocTemplate(new CSingleDocTemplate(IDR_TEST, RUNTIME_CLASS(TestDoc),
                                              RUNTIME_CLASS(TestFrame), RUNTIME_CLASS(TestView)));
        CCommandLineInfo info;
        ParseCommandLine(info);
        if (!ProcessShellCommand(info))
            return FALSE;
        // The open done by ProcessShellCommand has set m_pMainWnd, so this must come after it.
        m_pMainWnd->ShowWindow(SW_SHOW);
        // Posted rather than sent, so it waits until the loop runs.
        m_pMainWnd->PostMessage(WM_COMMAND, ID_APP_EXIT); // a person choosing the exit command
        return TRUE;
    }
    int ExitInstance() override {
        ++Seen().exitCalls;
        // A nonzero value shows that AfxWinMain passes this result on.
        return 7;
    }
};

} // namespace

TEST(AfxWinMain, RunsTheLoopUntilTheMainFrameCloses) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    LoopApp app;
    char arg0[] = "quorvin";
    char arg1[] = "LOGON=host=h";
    char* argv[] = {arg0, arg1, nullptr};
    EXPECT_EQ(AfxWinMain(2, argv), 7);
    EXPECT_TRUE(Seen().initRan);
    EXPECT_EQ(Seen().exitCalls, 1);
    EXPECT_EQ(Seen().cmdLine, CString(u"LOGON=host=h"));
    EXPECT_EQ(app.m_pMainWnd, nullptr);
}
