// CScrollWnd: the scroll-code table, wheel steps, bar visibility, parent-scroll-bar mode.
#include <QApplication>
#include <QCoreApplication>
#include <QScrollBar>
#include <climits>
#include <gtest/gtest.h>

#include "editctrl/CScrollWnd.h"
#include "platform/window/qt/QvWndData.h"
#include "platform/window/window.h"

namespace {

// Creates real windows around GridLike, a CScrollWnd whose content is a plain grid, then sends
// scroll codes, wheel messages and direct ScrollBy calls and checks positions, bar styles and
// pixels. GridLike answers the size questions from fields the tests change, and UpdateScrollBars
// is what brings the bars in line after such a change. Its scroll callbacks record the last move.
// The later tests put the window under a fake splitter and view, where the scroll position is kept
// in shared bars instead of the window's own.
void Pump() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Tests call this with the same name more than once; the result is not checked, so a repeated
// registration does not stop them.
void RegisterClass(LPCWSTR name) {
    WNDCLASSW wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = name;
    AfxRegisterClass(&wc);
}

// Rows of 10 pixels and columns of 8 over a content of rows x cols.
class GridLike : public CScrollWnd {
public:
    int rows = 100, cols = 100, left = 0, top = 0, vmin = 0, line = 1;
    int page = -1; // -1: what fits
    int scrolled = 0, ended = 0;
    BOOL lastTracking = FALSE;
    int lastDx = 0, lastDy = 0;
    CRect Disp() {
        CRect rc;
        GetDispRect(&rc);
        return rc;
    }
    int GetVisibleRows() override {
        // Counts whole rows: a partly visible row is cut off by the division, and a top margin
        // larger than the area gives 0.
        return page >= 0 ? page : std::max(0, (Disp().Height() - top) / 10);
    }
    int GetVisibleCols() override {
        return page >= 0 ? page : std::max(0, (Disp().Width() - left) / 8);
    }
    int GetLeftMargin() override { return left; }
    int GetTopMargin() override { return top; }
    int GetContentWidth() override { return cols * 8 + left; }
    int GetContentHeight() override { return rows * 10 + top; }
    // The result is how far the pixels move, so it is negative when the position grows: from
    // column 0 to 2 the content shifts by -16.
    int GetScrollDeltaX(int o, int n) override { return (o - n) * 8; }
    int GetScrollDeltaY(int o, int n) override { return (o - n) * 10; }
    int GetVScrollMin() override { return vmin; }
    // Positions are indexes, so 100 rows give a maximum of 99, and an empty grid gives 0.
    int GetVScrollMax() override { return std::max(0, rows - 1); }
    int GetVScrollPage() override { return GetVisibleRows(); }
    int GetHScrollMax() override { return std::max(0, cols - 1); }
    int GetHScrollPage() override { return GetVisibleCols(); }
    int GetVScrollLine() override { return line; }
    int GetHScrollLine() override { return line; }
    void OnScrolled(int dx, int dy, BOOL tracking) override {
        ++scrolled;
        lastDx = dx;
        lastDy = dy;
        lastTracking = tracking;
    }
    void OnEndScroll() override { ++ended; }
};

class ScrollWndTest : public ::testing::Test {
protected:
    void Make(DWORD style, int w = 208, int h = 108) {
        RegisterClass(u"QvTestScrollWnd");
        ASSERT_TRUE(wnd.CreateEx(0, u"QvTestScrollWnd", u"", style | WS_VISIBLE, CRect(0, 0, w, h),
                                 nullptr, 0));
        // The bars reflect the grid's fields after this call, so a test that needs other margins
        // sets them before Make.
        wnd.UpdateScrollBars();
        Pump();
    }
    void TearDown() override { wnd.DestroyWindow(); }
    GridLike wnd;
};

} // namespace

TEST_F(ScrollWndTest, ScrollCodeTable) {
    Make(WS_VSCROLL | WS_HSCROLL);
    // A page step keeps one row of overlap: from 20 with a page of 10 it goes to 20 + 10 - 1 = 29,
    // or back to 20 - 10 + 1 = 11. With a page of 0 or 1 that formula would give no forward step,
    // so a move of at least one is expected.
    struct Row {
        const char* name;
        int from;
        UINT code;
        int pos;
        int page; // -1: what fits
        int want;
        bool tracking;
    };
    // clang-format off
    const Row rows[] = {
        {"line up",                      5, SB_LINEUP, 0, -1, 4, false},
        {"line down",                    5, SB_LINEDOWN, 0, -1, 6, false},
        {"page up: p - page + 1",       20, SB_PAGEUP, 0, 10, 11, false},
        {"page down: p + page - 1",     20, SB_PAGEDOWN, 0, 10, 29, false},
        {"page down with a page of 1",   5, SB_PAGEDOWN, 0, 1, 6, false},
        {"page down with a page of 0",   5, SB_PAGEDOWN, 0, 0, 6, false},
        {"page up with a page of 0",     5, SB_PAGEUP, 0, 0, 4, false},
        {"thumb track follows pos",      5, SB_THUMBTRACK, 42, -1, 42, true},
        {"thumb position moves nothing", 5, SB_THUMBPOSITION, 42, -1, 5, false},
        {"top",                         30, SB_TOP, 0, -1, 0, false},
        {"end scroll",                   5, SB_ENDSCROLL, 0, -1, 5, false},
        {"no code",                      5, 0xFF, 0, -1, 5, false},
    };
    // clang-format on
    for (bool vertical : {true, false}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(vertical ? "vertical " : "horizontal ") + r.name);
            int bar = vertical ? SB_VERT : SB_HORZ;
            // The start position is set with the natural page size, and the row's own page applies
            // just to the code being tested.
            wnd.page = -1;
            wnd.SetScrollPos(bar, r.from);
            ASSERT_EQ(wnd.GetScrollPosition(bar), r.from);
            wnd.page = r.page;
            int ended = wnd.ended;
            // The vertical code goes in the high byte and the horizontal one in the low byte, with
            // 0xFF for an axis that gets none. The "no code" row therefore passes 0xFFFF.
            UINT codes = vertical ? ((r.code << 8) | 0xFF) : (0xFF00 | r.code);
            wnd.OnScrollCode(codes, r.pos);
            EXPECT_EQ(wnd.GetScrollPosition(bar), r.want);
            // The tracking flag is recorded by OnScrolled, so after a code that moves nothing it
            // would still hold an earlier row's value.
            if (r.want != r.from) {
                EXPECT_EQ(bool(wnd.lastTracking), r.tracking);
            }
            EXPECT_EQ(wnd.ended - ended, r.code == SB_ENDSCROLL ? 1 : 0);
        }
    }
}

TEST_F(ScrollWndTest, BottomStopsAtTheLimitAndTopAtTheMinimum) {
    Make(WS_VSCROLL | WS_HSCROLL);
    wnd.OnScrollCode((SB_BOTTOM << 8) | SB_BOTTOM, 0);
    EXPECT_EQ(wnd.GetScrollPosition(SB_VERT), wnd.GetScrollLimit(SB_VERT));
    // At the limit the last row, 99, is at the bottom of the page: with a page of 9 the limit
    // would be 91.
    EXPECT_EQ(wnd.GetScrollLimit(SB_VERT), 99 - wnd.GetVScrollPage() + 1);
    EXPECT_EQ(wnd.GetScrollPosition(SB_HORZ), wnd.GetScrollLimit(SB_HORZ));
    wnd.vmin = 3;
    wnd.OnScrollCode((SB_TOP << 8) | 0xFF, 0);
    EXPECT_EQ(wnd.GetScrollPosition(SB_VERT), 3);
}

TEST_F(ScrollWndTest, ARequestThatChangesNothingReturnsFalseAndMovesNoPixels) {
    Make(WS_VSCROLL | WS_HSCROLL);
    wnd.InvalidateRect(nullptr, FALSE);
    // Painting now empties the update region, so the later check can tell whether ScrollBy
    // invalidated anything.
    wnd.UpdateWindow();
    {
        CClientDC dc(&wnd);
        // The block is drawn straight to the surface and is not part of what the window paints, so
        // it shows whether pixels were moved.
        dc.FillSolidRect(0, 0, 20, 10, RGB(200, 0, 0));
    }
    int before = wnd.scrolled;
    // Both positions are at their minimum, so there is no room to go back.
    EXPECT_FALSE(wnd.ScrollBy(-1, -1, FALSE));
    EXPECT_EQ(wnd.scrolled, before);
    CRect upd;
    EXPECT_FALSE(wnd.GetUpdateRect(&upd)) << "nothing was invalidated";
    const QImage* img = qvwnd::SurfaceImage(&wnd);
    ASSERT_TRUE(img);
    // The mask drops the alpha byte. QImage keeps red in the high colour byte, so a red of 200
    // reads as 0xC80000.
    EXPECT_EQ(img->pixel(5, 5) & 0xFFFFFF, 0xC80000u);
    EXPECT_TRUE(wnd.ScrollBy(0, 2, FALSE));
    EXPECT_EQ(wnd.scrolled, before + 1);
    EXPECT_EQ(wnd.lastDy, 2);
    // Two rows are 20 pixels, so the 10-pixel block has left the window and background is expected
    // here.
    EXPECT_EQ(img->pixel(5, 5) & 0xFFFFFF, 0xFFFFFFu) << "the content moved up 20 pixels";
}

TEST_F(ScrollWndTest, MarginStripsScrollAlongOneAxis) {
    // Margins are set before the window is made, so its first bar update already counts them.
    wnd.left = 16;
    wnd.top = 12;
    Make(WS_VSCROLL | WS_HSCROLL);
    {
        CClientDC dc(&wnd);
        dc.FillSolidRect(0, 22, 16, 10, RGB(0, 0, 200)); // the left strip, one row below the top
        dc.FillSolidRect(40, 0, 8, 12, RGB(0, 200, 0));  // the top strip
    }
    const QImage* img = qvwnd::SurfaceImage(&wnd);
    ASSERT_TRUE(wnd.ScrollBy(1, 1, FALSE));
    // The block covered y 22 to 32 and now covers 12 to 22. Its x is unchanged although the same
    // call also scrolled sideways.
    EXPECT_EQ(img->pixel(5, 12 + 5) & 0xFFFFFF, 0x0000C8u) << "left strip moved up one row";
    // The block moved from x 40 to 32 and kept its height position, as the top strip follows
    // horizontal scrolling alone.
    EXPECT_EQ(img->pixel(32 + 2, 5) & 0xFFFFFF, 0x00C800u) << "top strip moved left one column";
}

TEST_F(ScrollWndTest, WheelSteps) {
    Make(WS_VSCROLL | WS_HSCROLL);
    struct Row {
        const char* name;
        std::vector<short> deltas;
        // A notch of 120 makes three lines, so 40 units make one and the rest is carried. With
        // {60, 60} the first gives one line and leaves 20; the second makes 80, which is two more.
        int want; // position change from 50
    };
    // clang-format off
    const Row rows[] = {
        {"one notch away scrolls three up",  {120}, -3},
        {"one notch toward scrolls three down", {-120}, 3},
        {"half a notch away",                {60}, -1},
        {"half a notch toward",              {-60}, 1},
        {"a small delta alone scrolls nothing either way", {30}, 0},
        {"a small negative delta",           {-30}, 0},
        {"touchpad: twelve tens up make a notch",   {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10}, -3},
        {"touchpad: twelve tens down make a notch", {-10, -10, -10, -10, -10, -10, -10, -10, -10, -10, -10, -10}, 3},
        {"two halves make a notch",          {60, 60}, -3},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        wnd.SetScrollPos(SB_VERT, 50);
        // A delta of 1 against the row's direction drops the rest of the row before. It must not
        // be carried itself: 120 less 1 would fall short of the third line.
        wnd.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, short(r.deltas.front() > 0 ? -1 : 1)),
                        0); // reset the rest
        // Sets the starting position again in case the reset message moved it.
        wnd.SetScrollPos(SB_VERT, 50);
        for (short d : r.deltas)
            wnd.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(d)), 0);
        EXPECT_EQ(wnd.GetScrollPosition(SB_VERT) - 50, r.want);
    }
}

TEST_F(ScrollWndTest, HorizontalWheelOnlyWhileEnabledAndAlwaysPassedOn) {
    RegisterClass(u"QvTestScrollWnd");
    // Counts the wheel messages that reach the parent, which happens when the child hands them to
    // default processing.
    struct Parent : CWnd {
        int hwheels = 0, wheels = 0;
        LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
            hwheels += m == WM_MOUSEHWHEEL;
            wheels += m == WM_MOUSEWHEEL;
            return CWnd::WindowProc(m, w, l);
        }
    } parent;
    parent.CreateEx(0, u"QvTestScrollWnd", u"", WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0);
    ASSERT_TRUE(wnd.CreateEx(0, u"QvTestScrollWnd", u"",
                             WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, CRect(0, 0, 208, 108),
                             &parent, 1));
    wnd.UpdateScrollBars();
    wnd.SetScrollPos(SB_HORZ, 10);
    wnd.SendMessage(WM_MOUSEHWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(wnd.GetScrollPosition(SB_HORZ), 10) << "disabled";
    EXPECT_EQ(parent.hwheels, 1);
    wnd.m_hWheelEnabled = TRUE;
    wnd.SendMessage(WM_MOUSEHWHEEL, MAKEWPARAM(0, 120), 0);
    // Here 120 units make four steps, 30 for each, and a positive delta increases the position,
    // the opposite of the vertical wheel.
    EXPECT_EQ(wnd.GetScrollPosition(SB_HORZ), 14) << "+120 is four steps right";
    // Half a step, so the position stays, but the message must still reach the parent.
    wnd.SendMessage(WM_MOUSEHWHEEL, MAKEWPARAM(0, WORD(-15)), 0);
    EXPECT_EQ(wnd.GetScrollPosition(SB_HORZ), 14);
    EXPECT_EQ(parent.hwheels, 3) << "always default processing";
    wnd.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(parent.wheels, 0) << "the vertical wheel is handled without default processing";
    // The fixture's window outlives the local parent, so it is destroyed here while the parent
    // still exists.
    wnd.DestroyWindow();
    parent.DestroyWindow();
}

TEST(ScrollWndBars, VisibilityTable) {
    RegisterClass(u"QvTestScrollWnd");
    struct Row {
        const char* name;
        DWORD style;
        DWORD flags;
        int rows, cols;
        bool vShown, vScrolls, hShown, hScrolls;
    };
    // client 200 x 100 without bars: 10 rows of 10, 25 columns of 8
    // clang-format off
    const Row rows[] = {
        {"fits, created without bars: none shown, no scrolling", 0, 0, 5, 10, false, false, false, false},
        {"too tall, created without: the bar appears",           0, 0, 50, 10, true, true, false, false},
        {"fits, created with bars: kept, but disabled",          WS_VSCROLL | WS_HSCROLL, 0, 5, 10, true, false, true, false},
        {"exactly as tall, created without: no bar to scroll",   0, 0, 10, 10, false, false, false, false},
        {"too wide, horizontal scrolling without a bar",         0, SCROLLWND_HSCROLL_NOBAR, 5, 60, false, false, false, true},
        {"a vertical bar makes the horizontal one needed",       0, 0, 50, 24, true, true, true, true},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        GridLike w;
        w.rows = r.rows;
        w.cols = r.cols;
        // A window created with bars gets their thickness added, so its client area is 200 x 100
        // like the others.
        int extra = r.style ? GetSystemMetrics(SM_CXVSCROLL) : 0;
        ASSERT_TRUE(w.CreateEx(0, u"QvTestScrollWnd", u"", WS_VISIBLE | r.style,
                               CRect(0, 0, 200 + extra, 100 + extra), nullptr, 0));
        w.SetScrollWndFlags(w.GetScrollWndFlags() | r.flags);
        w.UpdateScrollBars();
        // A bar that appears changes the client size, so a second call checks that the outcome is
        // stable and does not flip back.
        w.UpdateScrollBars();
        EXPECT_EQ((w.GetStyle() & WS_VSCROLL) != 0, r.vShown);
        EXPECT_EQ((w.GetStyle() & WS_HSCROLL) != 0, r.hShown);
        // ScrollBy returns true when the position moved, so this tests real scrolling, apart from
        // whether a bar is shown.
        EXPECT_EQ(bool(w.ScrollBy(0, 1, FALSE)), r.vScrolls);
        EXPECT_EQ(bool(w.ScrollBy(1, 0, FALSE)), r.hScrolls);
        if (r.style & WS_VSCROLL) {
            // The bar is examined just for windows created with one; elsewhere it might not exist.
            EXPECT_EQ(w.GetData()->scroll[SB_VERT].bar->isEnabled(), r.vScrolls);
        }
        w.DestroyWindow();
    }
}

TEST(ScrollWndBars, ContentExactlyAsTallAsTheClientEnablesTheBar) {
    RegisterClass(u"QvTestScrollWnd");
    GridLike w;
    w.rows = 10;
    w.cols = 10; // no horizontal bar to take height away
    int cx = GetSystemMetrics(SM_CXVSCROLL);
    w.CreateEx(0, u"QvTestScrollWnd", u"", WS_VISIBLE | WS_VSCROLL, CRect(0, 0, 200 + cx, 100),
               nullptr, 0);
    w.UpdateScrollBars();
    // Ten rows fill the 100 pixels exactly. A bar present from creation is enabled at that size,
    // while a window without one does not get it. At nine rows the bar is disabled.
    EXPECT_TRUE(w.IsVScrollable());
    EXPECT_TRUE(w.GetData()->scroll[SB_VERT].bar->isEnabled());
    w.rows = 9;
    w.UpdateScrollBars();
    EXPECT_FALSE(w.IsVScrollable());
    w.DestroyWindow();
}

namespace {

// A splitter with shared bars, a view in one pane, the scrolling window filling the view.
class FakeSplitter : public CWnd, public ISplitterScrollBars {
public:
    DWORD scrollStyle = WS_VSCROLL | WS_HSCROLL;
    int rowCount = 1, colCount = 1, layouts = 0;
    // Indexed by SB_HORZ and SB_VERT, which are 0 and 1.
    CScrollBar bars[2];
    CWnd* view = nullptr;
    DWORD GetScrollStyle() const override { return scrollStyle; }
    void SetScrollStyle(DWORD s) override { scrollStyle = s; }
    // Counted so that a test can tell that a style change led to one new layout.
    void RecalcLayout() override { ++layouts; }
    int GetRowCount() const override { return rowCount; }
    int GetColumnCount() const override { return colCount; }
    // Passes the shared bar's action to the view as WM_VSCROLL with the bar's handle in lParam.
    // The view then hands the code to the pane, which does the scrolling.
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override {
        if (view && bar)
            view->SendMessage(WM_VSCROLL, MAKEWPARAM(code, pos),
                              reinterpret_cast<LPARAM>(bar->m_hWnd));
    }
};

class FakeView : public CWnd {
public:
    // Both pointers have to be set before the pane uses the view, since the methods below follow
    // them without a check.
    FakeSplitter* splitter = nullptr;
    CScrollWnd* pane = nullptr;
    CScrollBar* GetScrollBarCtrl(int bar) const override {
        return (bar == SB_HORZ || bar == SB_VERT) ? &splitter->bars[bar] : nullptr;
    }
    // The thumb position is not passed on; the pane gets the code alone.
    void OnVScroll(UINT code, UINT, CScrollBar*) override { pane->OnParentVScroll(code); }
};

} // namespace

TEST(ScrollWndParentBars, PositionsLiveInTheSplittersSharedBars) {
    RegisterClass(u"QvTestScrollWnd");
    FakeSplitter sp;
    sp.CreateEx(0, u"QvTestScrollWnd", u"", WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0);
    sp.bars[SB_HORZ].Create(SBS_HORZ | WS_VISIBLE, CRect(0, 184, 284, 200), &sp, 1);
    sp.bars[SB_VERT].Create(SBS_VERT | WS_VISIBLE, CRect(284, 0, 300, 184), &sp, 2);
    FakeView view;
    view.splitter = &sp;
    view.CreateEx(0, u"QvTestScrollWnd", u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), &sp, 3);
    GridLike pane;
    view.pane = &pane;
    sp.view = &view;
    // Parent mode is chosen before the window is created, so the pane has it from the start.
    pane.SetUseParentScrollBar(TRUE);
    pane.rows = 5; // fits in the pane
    ASSERT_TRUE(pane.CreateEx(0, u"QvTestScrollWnd", u"", WS_CHILD | WS_VISIBLE,
                              CRect(0, 0, 200, 100), &view, 4));

    // The content fits, so with a single row of panes the bar would go; a second row keeps it,
    // because the bar is shared.
    sp.rowCount = 2;
    pane.UpdateScrollBars();
    EXPECT_TRUE(sp.scrollStyle & WS_VSCROLL) << "two rows of panes keep the shared bar";
    sp.rowCount = 1;
    int layouts = sp.layouts;
    pane.UpdateScrollBars();
    EXPECT_FALSE(sp.scrollStyle & WS_VSCROLL);
    EXPECT_EQ(sp.layouts, layouts + 1) << "the splitter lays its panes out again";

    pane.rows = 100;
    pane.UpdateScrollBars();
    EXPECT_TRUE(sp.scrollStyle & WS_VSCROLL);
    CRect disp;
    pane.GetDispRect(&disp);
    CRect viewRect;
    view.GetClientRect(&viewRect);
    // The pane fills the view and the bars lie outside it in the splitter, so no space is taken
    // from the display area.
    EXPECT_EQ(disp, viewRect);
    ASSERT_TRUE(pane.ScrollBy(0, 5, FALSE));
    EXPECT_EQ(sp.bars[SB_VERT].GetScrollPos(), 5);
    EXPECT_EQ(pane.GetScrollPosition(SB_VERT), 5);
    EXPECT_EQ(pane.GetData()->scroll[SB_VERT].nPos, 0) << "the pane's own bar is not used";

    auto* qbar = static_cast<QScrollBar*>(sp.bars[SB_VERT].GetWidget());
    // Acts like a click on the bar's arrow and so runs the whole path: bar, splitter, view, pane.
    // One step takes the position from 5 to 6.
    qbar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(pane.GetScrollPosition(SB_VERT), 6) << "the shared bar's action scrolls the pane";
    // Destroying the splitter's window takes its child windows with it, so the view and pane need
    // no call of their own.
    sp.DestroyWindow();
}

TEST(ScrollWndRightButton, ThePressGoesToTheParentInItsCoordinates) {
    RegisterClass(u"QvTestScrollWnd");
    struct Parent : CWnd {
        std::vector<std::pair<WPARAM, LPARAM>> presses;
        LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
            if (m == WM_RBUTTONDOWN)
                presses.push_back({w, l});
            return CWnd::WindowProc(m, w, l);
        }
    } parent;
    parent.CreateEx(0, u"QvTestScrollWnd", u"", WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0);
    GridLike child;
    child.CreateEx(0, u"QvTestScrollWnd", u"", WS_CHILD | WS_VISIBLE, CRect(10, 20, 110, 120),
                   &parent, 1);
    Pump();
    // The child sits at (10, 20) in the parent, so its point (5, 5) must arrive as (15, 25), with
    // the key flags unchanged.
    child.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT, MAKELPARAM(5, 5));
    ASSERT_EQ(parent.presses.size(), 1u);
    EXPECT_EQ(parent.presses[0].first, WPARAM(MK_RBUTTON | MK_SHIFT));
    EXPECT_EQ(GET_X_LPARAM(parent.presses[0].second), 15);
    EXPECT_EQ(GET_Y_LPARAM(parent.presses[0].second), 25);
    parent.DestroyWindow();
}
