// The progress window of a command on the user-interface thread: shown late, pumped, stopped.
#include <gtest/gtest.h>

#include "platform/base/threads.h"
#include "platform/window/seams.h"
#include "platform/window/window.h"
#include "tableedit/CCommonCancelDlg.h"
#include "tableedit/CUiProgress.h"

namespace {

ULONGLONG g_now = 1000;
ULONGLONG TestClock() {
    return g_now;
}

// A plain top-level window standing in for the program's frame.
struct TopWindow : CWnd {
    TopWindow() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"QvUiProgressTop";
        AfxRegisterClass(&wc);
        EXPECT_TRUE(
            CreateEx(0, u"QvUiProgressTop", u"", WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    }
};

TEST(UiProgress, ShowsAfterHalfASecondAndStopsOnAConfirmedCancel) {
    TopWindow top;
    std::vector<CString> questions;
    MessageBoxHook old = SetMessageBoxHook([&](HWND, const CString& text, const CString&, UINT) {
        questions.push_back(text);
        return IDYES;
    });
    SetTickCountHook(TestClock);
    {
        CUiProgress progress(&top);
        progress.Begin(u"置換しています...", 1000);
        // a command that ends within half a second never shows a window
        g_now += CUiProgress::kShowAfterMs - 1;
        EXPECT_EQ(progress.Step(100), 1);
        EXPECT_EQ(progress.Window(), nullptr);
        EXPECT_TRUE(top.IsWindowEnabled());
        g_now += 1;
        EXPECT_EQ(progress.Step(200), 1);
        HWND shown = progress.Window();
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(IsWindowVisible(shown));
        EXPECT_FALSE(top.IsWindowEnabled()) << "only the progress window takes input";
        // Cancel pressed: the next step that handles the waiting messages asks and stops
        ::PostMessage(shown, WM_COMMAND, IDCANCEL, 0);
        g_now += CUiProgress::kPumpEveryMs;
        EXPECT_EQ(progress.Step(300), 0);
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0], CString(u"キャンセルしますか"));
        progress.End();
        EXPECT_EQ(progress.Window(), nullptr);
        EXPECT_FALSE(IsWindow(shown));
        EXPECT_TRUE(top.IsWindowEnabled());
        // the next command starts afresh
        progress.Begin(u"コピーしています...", 10);
        g_now += 10 * CUiProgress::kShowAfterMs;
        EXPECT_EQ(progress.Step(5), 1);
        EXPECT_NE(progress.Window(), nullptr);
    } // a progress that goes while shown closes its window and gives the input back
    EXPECT_TRUE(top.IsWindowEnabled());
    SetTickCountHook(nullptr);
    SetMessageBoxHook(old);
}

} // namespace
