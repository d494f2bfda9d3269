// Scroll bars with Win32 semantics: ranges, pages, limits, 32-bit positions, user actions.
#include <QScrollBar>
#include <climits>
#include <gtest/gtest.h>

#include "wnd_fixture.h"

namespace {

// Fills in cbSize and sets nTrackPos to 0. Fields whose flag is missing from the mask are ignored
// by SetScrollInfo, so callers pass 0 for them; a call with all zeros makes an empty structure for
// GetScrollInfo to fill.
SCROLLINFO Info(UINT mask, int nMin, int nMax, UINT page, int pos) {
    return SCROLLINFO{sizeof(SCROLLINFO), mask, nMin, nMax, page, pos, 0};
}

// Gives each test a fresh visible window with both of its own scroll bars and an empty log.
class ScrollBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SetUp runs before every test, so from the second one on the name is registered again.
        RegisterTestClass(u"QvTestScroll", CS_DBLCLKS);
        ASSERT_TRUE(w.CreateEx(0, u"QvTestScroll", u"", WS_VISIBLE | WS_VSCROLL | WS_HSCROLL,
                               CRect(0, 0, 200, 150), nullptr, 0));
        Pump(10);
        // Must follow Pump, so that messages of creating and showing the window do not count in
        // the tests.
        w.log.clear();
    }
    void TearDown() override { w.DestroyWindow(); }
    // The Qt bar behind SB_HORZ (0) or SB_VERT (1), for acting on it as a user would. The window
    // keeps it, so the pointer must not be used after the window is gone.
    QScrollBar* Bar(int bar) { return w.GetData()->scroll[bar].bar; }
    RecordingWnd w;
};

} // namespace

TEST_F(ScrollBarTest, RangePageAndPositionTable) {
    // The highest position is nMax - page + 1, with a page of 0 treated as 1 for this sum: 20 - 4
    // + 1 = 17. A page larger than the range is cut to the range's length, so 0 to 9 with page 50
    // gives page 10 and limit 0. The last row is far beyond 16 bits.
    struct Row {
        const char* name;
        int nMin, nMax;
        UINT page;
        int setPos;
        int wantPos, wantLimit;
        UINT wantPage;
    };
    // clang-format off
    const Row rows[] = {
        {"limit is nMax - nPage + 1",          0, 99, 10, 50, 50, 90, 10},
        {"position past the limit is pulled in", 0, 99, 10, 95, 90, 90, 10},
        {"page of 1: the limit is nMax",         0, 99, 1, 99, 99, 99, 1},
        {"page of 0: the limit is nMax",         0, 99, 0, 99, 99, 99, 0},
        {"page larger than the range is cut",    0, 9, 50, 5, 0, 0, 10},
        {"below nMin",                           5, 20, 4, 0, 5, 17, 4},
        {"32-bit positions",                     0, 2000000000, 100, 1999999000, 1999999000, 1999999901, 100},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The mask has no SIF_POS, so the position left by the row before is not replaced here but
        // by SetScrollPos, which pulls it into the new range.
        SCROLLINFO si = Info(SIF_RANGE | SIF_PAGE, r.nMin, r.nMax, r.page, 0);
        w.SetScrollInfo(SB_VERT, &si);
        w.SetScrollPos(SB_VERT, r.setPos);
        SCROLLINFO got = Info(0, 0, 0, 0, 0);
        ASSERT_TRUE(w.GetScrollInfo(SB_VERT, &got, SIF_ALL));
        EXPECT_EQ(got.nPos, r.wantPos);
        EXPECT_EQ(got.nPage, r.wantPage);
        EXPECT_EQ(w.GetScrollLimit(SB_VERT), r.wantLimit);
        EXPECT_EQ(got.nTrackPos, got.nPos) << "not tracking: the track position is the position";
    }
}

// The second call does not mention the position, yet 90 no longer fits: the new limit is 49 - 10 +
// 1 = 40, and the position has to follow it.
TEST_F(ScrollBarTest, ANewRangeKeepsThePositionInside) {
    SCROLLINFO si = Info(SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 90);
    w.SetScrollInfo(SB_HORZ, &si);
    ASSERT_EQ(w.GetScrollPos(SB_HORZ), 90);
    SCROLLINFO smaller = Info(SIF_RANGE | SIF_PAGE, 0, 49, 10, 0);
    w.SetScrollInfo(SB_HORZ, &smaller);
    EXPECT_EQ(w.GetScrollPos(SB_HORZ), 40);
    EXPECT_EQ(Bar(SB_HORZ)->value(), 40) << "the Qt bar shows the position";
}

// Hiding a bar must do three things together: clear the style bit, give the bar's width back to
// the client area, and send WM_SIZE so that the window lays itself out again.
TEST_F(ScrollBarTest, ShowAndEnable) {
    CRect before;
    w.GetClientRect(&before);
    w.ShowScrollBar(SB_VERT, FALSE);
    Pump(5);
    EXPECT_FALSE(w.GetStyle() & WS_VSCROLL);
    CRect after;
    w.GetClientRect(&after);
    EXPECT_EQ(after.Width(), before.Width() + GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_FALSE(w.Only({WM_SIZE}).empty()) << "the client area changed";
    w.ShowScrollBar(SB_VERT, TRUE);
    EXPECT_TRUE(w.GetStyle() & WS_VSCROLL);
    w.EnableScrollBar(SB_VERT, ESB_DISABLE_BOTH);
    EXPECT_FALSE(Bar(SB_VERT)->isEnabled());
    w.EnableScrollBar(SB_VERT, ESB_ENABLE_BOTH);
    EXPECT_TRUE(Bar(SB_VERT)->isEnabled());
}

// In Win32 a bar reports what the user did, and the program decides where to scroll. Nothing here
// handles WM_VSCROLL, so both the stored position and the Qt bar must stay at 100, although Qt
// would move the slider by itself.
TEST_F(ScrollBarTest, UserActionsSendCodesAndTheBarDoesNotMoveByItself) {
    SCROLLINFO si = Info(SIF_RANGE | SIF_PAGE | SIF_POS, 0, 1000, 10, 100);
    w.SetScrollInfo(SB_VERT, &si);
    struct Row {
        QAbstractSlider::SliderAction action;
        UINT code;
    };
    const Row rows[] = {{QAbstractSlider::SliderSingleStepSub, SB_LINEUP},
                        {QAbstractSlider::SliderSingleStepAdd, SB_LINEDOWN},
                        {QAbstractSlider::SliderPageStepSub, SB_PAGEUP},
                        {QAbstractSlider::SliderPageStepAdd, SB_PAGEDOWN},
                        {QAbstractSlider::SliderToMinimum, SB_TOP},
                        {QAbstractSlider::SliderToMaximum, SB_BOTTOM}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        w.log.clear();
        Bar(SB_VERT)->triggerAction(r.action);
        auto msgs = w.Only({WM_VSCROLL});
        // Each action gives its own code and then SB_ENDSCROLL, which tells the program that the
        // action is over.
        ASSERT_EQ(msgs.size(), 2u);
        EXPECT_EQ(LOWORD(msgs[0].wp), r.code);
        EXPECT_EQ(LOWORD(msgs[1].wp), SB_ENDSCROLL);
        EXPECT_EQ(msgs[0].lp, 0) << "the window's own bar";
        EXPECT_EQ(w.GetScrollPos(SB_VERT), 100);
        EXPECT_EQ(Bar(SB_VERT)->value(), 100);
    }
}

// The high word of wParam has room for 16 bits, so a track position of 1500000000 cannot travel in
// the message. The handler has to ask GetScrollInfo for it while the message is being handled.
TEST_F(ScrollBarTest, ThumbTrackingReportsThe32BitTrackPosition) {
    SCROLLINFO si = Info(SIF_RANGE | SIF_PAGE | SIF_POS, 0, 2000000000, 10, 0);
    w.SetScrollInfo(SB_VERT, &si);
    QScrollBar* bar = Bar(SB_VERT);
    int trackSeen = -1;
    w.answer = [&](UINT msg, WPARAM wp, LPARAM, LRESULT&) {
        if (msg == WM_VSCROLL && LOWORD(wp) == SB_THUMBTRACK) {
            SCROLLINFO t = Info(0, 0, 0, 0, 0);
            w.GetScrollInfo(SB_VERT, &t, SIF_TRACKPOS | SIF_POS);
            trackSeen = t.nTrackPos;
            // The position proper stays where it was during a drag; nTrackPos alone follows the
            // thumb.
            EXPECT_EQ(t.nPos, 0);
        }
        return false;
    };
    // With the slider marked as down, the next change of its position counts as dragging.
    // Releasing it then ends the drag with SB_THUMBPOSITION and SB_ENDSCROLL.
    bar->setSliderDown(true);
    bar->setSliderPosition(1500000000);
    EXPECT_EQ(trackSeen, 1500000000);
    bar->setSliderDown(false);
    auto msgs = w.Only({WM_VSCROLL});
    // Read from the end, because the number of track messages before the last two is not fixed.
    ASSERT_GE(msgs.size(), 3u);
    EXPECT_EQ(LOWORD(msgs[msgs.size() - 2].wp), SB_THUMBPOSITION);
    EXPECT_EQ(LOWORD(msgs.back().wp), SB_ENDSCROLL);
}

// A scroll bar control reports to its parent, with its own handle in lParam so that the parent can
// tell several bars apart. A window's own bar sends 0 there.
TEST(ScrollBarControl, ActionsGoToTheParentWithTheBarHandle) {
    RecordingWnd parent;
    parent.Create(nullptr, u"", 0, CRect(0, 0, 100, 100), nullptr, 0);
    CScrollBar bar;
    ASSERT_TRUE(bar.Create(SBS_VERT | WS_VISIBLE, CRect(80, 0, 96, 100), &parent, 9));
    SCROLLINFO si = Info(SIF_RANGE | SIF_PAGE | SIF_POS, 0, 50, 5, 3);
    bar.SetScrollInfo(&si);
    // 50 - 5 + 1 = 46, the same rule as for a window's own bar.
    EXPECT_EQ(bar.GetScrollLimit(), 46);
    auto* qbar = static_cast<QScrollBar*>(bar.GetWidget());
    qbar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    auto msgs = parent.Only({WM_VSCROLL});
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(LOWORD(msgs[0].wp), SB_LINEDOWN);
    EXPECT_EQ(reinterpret_cast<HWND>(msgs[0].lp), bar.m_hWnd);
    EXPECT_EQ(bar.GetScrollPos(), 3);
    parent.DestroyWindow();
}
