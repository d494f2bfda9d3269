// The progress window of a command on the user-interface thread: shown late, pumped, stopped.
#include <gtest/gtest.h>

#include "grid/CGridCtrl.h"
#include "platform/base/threads.h"
#include "platform/window/seams.h"
#include "platform/window/window.h"
#include "tableedit/CCommonCancelDlg.h"
#include "tableedit/CUiProgress.h"
#include "tests/grid_model/GridTestSupport.h"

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

// A clock that runs on by 20 ms each time it is read, as it would for a command that works
// between the reads; once the progress window of g_running shows, it presses that window's
// Cancel (once).
CUiProgress* g_running = nullptr;
bool g_cancelPressed = false;
ULONGLONG RunningClock() {
    g_now += 20;
    if (g_running && g_running->Window() && !g_cancelPressed) {
        ::PostMessage(g_running->Window(), WM_COMMAND, IDCANCEL, 0);
        g_cancelPressed = true;
    }
    return g_now;
}

// A replace all with a hit every 10,000 rows reports the rows it scanned, not only its hits: its
// progress window shows after half a second, and Cancel (confirmed) leaves the cells and the undo
// history, a redo step included, as before the command.
TEST(UiProgress, ASparseReplaceAllShowsItsWindowAndCancelLeavesTheTableAsBefore) {
    TopWindow top;
    MessageBoxHook old =
        SetMessageBoxHook([](HWND, const CString&, const CString&, UINT) { return IDYES; });
    std::vector<std::vector<U16>> data;
    for (int i = 0; i < 60000; i++)
        data.push_back({u"r", i % 10000 == 5 ? u"hit" : u"-"});
    TestEditableData model({u"id", u"v"}, data);
    model.EnsureColWidths();
    CGridCtrl grid;
    ASSERT_TRUE(grid.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &top, 1));
    grid.SetGridData(&model);
    ASSERT_EQ(grid.SetCellText(0, 1, u"edited", 6), 0);
    grid.UndoEdit();
    ASSERT_TRUE(grid.CanRedo());
    {
        CUiProgress progress(&grid);
        grid.SetProgress(&progress);
        g_running = &progress;
        g_cancelPressed = false;
        SetTickCountHook(RunningClock);
        int count = -1;
        EXPECT_EQ(grid.ReplaceAllCells(u"hit", u"HIT", TRUE, TRUE, FALSE, FALSE, &count), 0);
        SetTickCountHook(nullptr);
        g_running = nullptr;
        grid.SetProgress(nullptr);
        EXPECT_TRUE(g_cancelPressed) << "the progress window showed";
        EXPECT_EQ(progress.Window(), nullptr);
        EXPECT_EQ(count, 0);
    }
    EXPECT_TRUE(top.IsWindowEnabled());
    int hits = 0;
    for (int r = 0; r < model.GetRowCount(); r++)
        hits += U16(model.GetCellText(r, 1)) == u"hit";
    EXPECT_EQ(hits, 6) << "no cell replaced";
    EXPECT_FALSE(grid.CanUndo());
    ASSERT_TRUE(grid.CanRedo());
    grid.RedoEdit();
    EXPECT_EQ(U16(model.GetCellText(0, 1)), u"edited");
    grid.DestroyWindow();
    SetMessageBoxHook(old);
}

} // namespace
