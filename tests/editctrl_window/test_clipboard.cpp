// Edit window: Copy, Cut, Paste with the box flag, outside text, and drag and drop.
#include <cstring>

#include "EditWindowFixture.h"

namespace {

// Puts text (and, when given, a box flag block) on the clipboard as another program would.
void PutClipboard(const std::u16string& text, const std::u16string* flag = nullptr) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // One extra unit holds the terminator, and each unit takes 2 bytes: "A\nB" needs (3 + 1) x 2 =
    // 8.
    HGLOBAL block = GlobalAlloc(GHND, (text.size() + 1) * 2);
    std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * 2);
    GlobalUnlock(block);
    // The clipboard owns the block from here on, so it is not freed in this function.
    SetClipboardData(CF_UNICODETEXT, block);
    if (flag) {
        // The flag block has a fixed size of 20 bytes, which ClipboardFlag also checks. That
        // leaves room for 9 units and a terminator; GHND zeroes the rest.
        HGLOBAL f = GlobalAlloc(GHND, 20);
        std::memcpy(GlobalLock(f), flag->c_str(), (flag->size() + 1) * 2);
        GlobalUnlock(f);
        SetClipboardData(RegisterClipboardFormatW(EDITCTRL_BOX_FORMAT), f);
    }
    CloseClipboard();
}

std::u16string ClipboardText() {
    std::u16string out;
    // The marker keeps a clipboard that could not be opened apart from one that holds no text,
    // which gives an empty string.
    if (!OpenClipboard(nullptr))
        return u"<closed>";
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
        // The text is copied into out before the unlock, since the pointer is valid only while the
        // block is locked.
        out = static_cast<const WCHAR*>(GlobalLock(h));
        GlobalUnlock(h);
    }
    CloseClipboard();
    return out;
}

std::u16string ClipboardFlag() {
    std::u16string out;
    if (!OpenClipboard(nullptr))
        return u"<closed>";
    if (HANDLE h = GetClipboardData(RegisterClipboardFormatW(EDITCTRL_BOX_FORMAT))) {
        out = static_cast<const WCHAR*>(GlobalLock(h));
        EXPECT_EQ(GlobalSize(h), 20u);
        GlobalUnlock(h);
    }
    CloseClipboard();
    return out;
}

} // namespace

TEST_F(EditWindowTest, BoxCopyPastesAsABox) {
    Make(u"abcd\nefgh\nijkl\n\n");
    edit.SelectRange({1, 0}, {3, 1}, TRUE);
    ASSERT_TRUE(data.GetDispData().m_box);
    edit.Copy();
    EXPECT_EQ(ClipboardText(), u"bc\nfg\n");
    EXPECT_EQ(ClipboardFlag(), u"TRUE");
    data.MoveCursorTo(2, 4);
    edit.ClearSelection(TRUE);
    edit.Paste();
    EXPECT_EQ(Text(), u"abcd\nefgh\nijklbc\n    fg\n");
}

TEST_F(EditWindowTest, PlainCopyAndOutsideTextPasteAsPlainText) {
    Make(u"one\ntwo");
    Select({1, 0}, {2, 1});
    edit.Copy();
    EXPECT_EQ(ClipboardText(), u"ne\ntw");
    EXPECT_EQ(ClipboardFlag(), u"FALSE");
    struct Row {
        const char* name;
        bool withFlag;
        std::u16string flag;
    };
    // Only the exact text "TRUE" makes a box. A missing flag or another spelling pastes as plain
    // text, so "A\nB" at column 1 of "xy" splits the line into "xA" and "By".
    const Row rows[] = {{"no private format", false, u""},
                        {"a lower-case flag is not a box", true, u"true"},
                        {"FALSE", true, u"FALSE"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        data.SetAllText(u"xy\rzw");
        // The text was replaced in the data without the pane, so the pane has to reload before the
        // cursor is placed and the paste runs.
        edit.ReloadDisplay(FALSE);
        data.MoveCursorTo(0, 1);
        PutClipboard(u"A\nB", r.withFlag ? &r.flag : nullptr);
        edit.Paste();
        EXPECT_EQ(Text(), u"xA\nBy\nzw");
        EXPECT_EQ(Cursor(), (EditPos{1, 1}));
    }
}

TEST_F(EditWindowTest, CopyWithoutASelection) {
    Make(u"first\nlast");
    PutClipboard(u"before");
    data.MoveCursorTo(0, 2);
    edit.Copy();
    EXPECT_EQ(ClipboardText(), u"before") << "nothing is copied without the copy-line style";
    // With this style and no selection, Copy takes the whole line of the cursor with its line
    // break, whatever the column.
    edit.SetEditStyle(ECS_COPYLINE, 0);
    edit.Copy();
    EXPECT_EQ(ClipboardText(), u"first\n");
    data.MoveCursorTo(1, 1);
    edit.Copy();
    EXPECT_EQ(ClipboardText(), u"last") << "the last line has no line break";
}

TEST_F(EditWindowTest, CopyClearsTheSelectionOnlyWithTheStyleAndCutIsUnaffected) {
    Make(u"abcdef", ECS_COPYCLEARSEL | ECS_CTRLKEYS);
    Select({0, 0}, {3, 0});
    // Character 3 is what Ctrl+C produces, so this goes through the keyboard path and not through
    // a direct Copy.
    Char(3, Qt::ControlModifier);
    EXPECT_EQ(ClipboardText(), u"abc");
    EXPECT_FALSE(edit.HasSelection());
    Select({3, 0}, {6, 0});
    // Cut also copies, but the style must not drop the selection before the deletion, or "def"
    // would stay in the text.
    edit.Cut();
    EXPECT_EQ(ClipboardText(), u"def");
    EXPECT_EQ(Text(), u"abc");
    edit.SetEditStyle(ECS_CTRLKEYS, 0);
    Select({0, 0}, {1, 0});
    Char(3, Qt::ControlModifier);
    EXPECT_TRUE(edit.HasSelection());
}

TEST_F(EditWindowTest, CutWithoutASelectionDoesNothing) {
    Make(u"abc");
    PutClipboard(u"kept");
    edit.Cut();
    EXPECT_EQ(Text(), u"abc");
    EXPECT_EQ(ClipboardText(), u"kept");
}

TEST_F(EditWindowTest, ClipboardHeldElsewhereShowsTheMessage) {
    Make(u"abc");
    Select({0, 0}, {2, 0});
    // The clipboard is held open under the parent's window, so the pane's own attempt to open it
    // fails.
    ASSERT_TRUE(OpenClipboard(parent.m_hWnd));
    edit.Copy();
    // Closed before the assertions, so that a failing one cannot leave the clipboard open for
    // later tests.
    CloseClipboard();
    ASSERT_EQ(boxes.size(), 1u);
    // The first 25 characters are exactly this phrase; what follows it, including the caption, is
    // not compared.
    EXPECT_EQ(boxes[0].substr(0, 25), u"Cannot open the Clipboard");
    EXPECT_EQ(Text(), u"abc");
}

TEST_F(EditWindowTest, CutKeepsTheSelectionWhenTheCopyFailed) {
    Make(u"abc");
    Select({0, 0}, {2, 0});
    ASSERT_TRUE(OpenClipboard(parent.m_hWnd));
    edit.Cut();
    CloseClipboard();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].substr(0, 25), u"Cannot open the Clipboard");
    EXPECT_EQ(Text(), u"abc") << "nothing copied, nothing deleted";
    EXPECT_EQ(Selected(), u"ab");
    // With the clipboard free again, the same selection can be cut without selecting anew, which
    // is the use of keeping it.
    edit.Cut();
    EXPECT_EQ(Text(), u"c");
    EXPECT_EQ(ClipboardText(), u"ab");
}

TEST_F(EditWindowTest, CopyOnSelectCopiesWhenTheButtonIsReleased) {
    Make(u"hello world", ECS_COPYONSELECT);
    PutClipboard(u"");
    Mouse(WM_LBUTTONDOWN, PointOf(0, 0));
    Mouse(WM_MOUSEMOVE, PointOf(5, 0), MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, PointOf(5, 0), MK_LBUTTON);
    // No Copy is called here; the release does it. The point for column 5 is in the left half of
    // its cell, so the selection ends before the blank.
    Mouse(WM_LBUTTONUP, PointOf(5, 0));
    EXPECT_EQ(ClipboardText(), u"hello");
}

// Drags run through the seam: the hook plays the drop on a window of the test's choice.
class DragDropTest : public EditWindowTest {
protected:
    void TearDown() override {
        SetDragDropHook(m_oldHook);
        EditWindowTest::TearDown();
    }
    // Must be called before the mouse press, because the press on a selection starts the drag and
    // the hook runs inside it. The values are captured by copy, since this function has returned
    // by then.
    void DropOn(HWND target, CPoint point, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        m_oldHook = SetDragDropHook([=](const COleDataSource& src, DROPEFFECT allowed) {
            // Control is given both as a key flag and as a tracked modifier, so code that reads
            // either one sees the same state.
            DWORD keys = MK_LBUTTON | ((mods & Qt::ControlModifier) ? MK_CONTROL : 0);
            qvkeys::TrackModifiers(mods);
            // The result goes back to the dragging pane, which learns from it whether the text was
            // moved.
            DROPEFFECT e = QvDeliverDrop(target, src, point, keys, allowed);
            qvkeys::TrackModifiers(Qt::NoModifier);
            return e;
        });
    }
    DragDropHook m_oldHook;
};

TEST_F(DragDropTest, MovingWithinOneLineLandsWhereThePointWas) {
    Make(u"abcXYdef", ECS_DRAGDROP);
    Select({3, 0}, {5, 0});
    // Column 7 lies before "f". Taking out "XY" shifts that point left by 2 to column 5, so the
    // text goes in after "abcde".
    DropOn(edit.m_hWnd, PointOf(7, 0));
    Mouse(WM_LBUTTONDOWN, PointOf(3, 0));
    EXPECT_EQ(Text(), u"abcdeXYf");
    EXPECT_EQ(Selected(), u"XY") << "the dropped text is selected";
    edit.Undo();
    EXPECT_EQ(Text(), u"abcXYdef") << "the move is one undo step";
}

TEST_F(DragDropTest, MovingToALaterLine) {
    Make(u"ab\ncd\nef", ECS_DRAGDROP);
    Select({1, 0}, {1, 1}); // "b\nc"
    DropOn(edit.m_hWnd, PointOf(1, 2));
    Mouse(WM_LBUTTONDOWN, PointOf(1, 0));
    EXPECT_EQ(Text(), u"ad\neb\ncf");
}

// The lines of a moved selection join: a point after it on its last line moves to the joined
// line, not only left (it used to land one line too low and columns off).
TEST_F(DragDropTest, MovingToThePointAfterTheSelectionOnItsLastLine) {
    Make(u"ab\ncdXY", ECS_DRAGDROP);
    Select({1, 0}, {1, 1}); // "b\nc"
    DropOn(edit.m_hWnd, PointOf(3, 1));
    Mouse(WM_LBUTTONDOWN, PointOf(1, 0));
    EXPECT_EQ(Text(), u"adXb\ncY");
    EXPECT_EQ(Selected(), u"b\nc");
}

TEST_F(DragDropTest, DroppingIntoTheSelectionOnlyPlacesTheCaretUnlessCopying) {
    Make(u"abcdef", ECS_DRAGDROP);
    Select({1, 0}, {4, 0});
    DropOn(edit.m_hWnd, PointOf(2, 0));
    Mouse(WM_LBUTTONDOWN, PointOf(1, 0));
    EXPECT_EQ(Text(), u"abcdef");
    EXPECT_FALSE(edit.HasSelection());
    EXPECT_EQ(Cursor(), (EditPos{1, 0})) << "no drop: the caret goes to the press point";
    Select({1, 0}, {4, 0});
    // With Control nothing is removed, so a point inside the selection is valid: "bcd" goes in at
    // column 2, between "ab" and "cdef".
    DropOn(edit.m_hWnd, PointOf(2, 0), Qt::ControlModifier);
    Mouse(WM_LBUTTONDOWN, PointOf(1, 0));
    EXPECT_EQ(Text(), u"abbcdcdef") << "a copy is inserted there";
}

TEST_F(DragDropTest, MovingToAnotherTextDeletesHereOnce) {
    Make(u"keep MOVE keep", ECS_DRAGDROP);
    CEditData other;
    other.SetAllText(u"[]");
    CEditCtrl target;
    target.SetEditData(&other);
    // The second pane lies below the first, which ends at 200, and shares its parent. It only
    // accepts drops, while the first only starts drags, so each style is tested by itself.
    ASSERT_TRUE(target.Create(WS_CHILD | WS_VISIBLE, CRect(0, 220, 400, 300), &parent, 9));
    target.SetEditStyle(ECS_ACCEPTDROP, 0);
    CPoint p = target.PosToPoint({1, 0}, FALSE);
    Select({5, 0}, {9, 0});
    DropOn(target.m_hWnd, CPoint(p.x + 1, p.y + 4));
    Mouse(WM_LBUTTONDOWN, PointOf(6, 0));
    // Both blanks around the word remain, which shows that exactly the selected text was deleted.
    EXPECT_EQ(Text(), u"keep  keep");
    std::u16string got(other.GetLineText(0), size_t(other.GetLineLength(0)));
    EXPECT_EQ(got, u"[MOVE]");
    target.DestroyWindow();
}

TEST_F(DragDropTest, DropsNeedAStyleAndText) {
    Make(u"abc");
    COleDataSource src;
    HGLOBAL block = GlobalAlloc(GHND, 4);
    // Four bytes are the letter and its terminator, 2 bytes each.
    std::memcpy(GlobalLock(block), u"x", 4);
    GlobalUnlock(block);
    src.CacheGlobalData(CF_UNICODETEXT, block);
    // Without the style the drop is refused, and the same source can be offered again below.
    EXPECT_EQ(QvDeliverDrop(edit.m_hWnd, src, PointOf(1, 0), 0, DROPEFFECT_COPY | DROPEFFECT_MOVE),
              DROPEFFECT_NONE);
    edit.SetEditStyle(ECS_ACCEPTDROP, 0);
    // With no key held and both effects allowed, the pane chooses the move. No pane started this
    // drag, so only the insertion shows.
    EXPECT_EQ(QvDeliverDrop(edit.m_hWnd, src, PointOf(1, 0), 0, DROPEFFECT_COPY | DROPEFFECT_MOVE),
              DROPEFFECT_MOVE);
    EXPECT_EQ(Text(), u"axbc");
    EXPECT_EQ(Selected(), u"x");
}
