// Edit window: keys, typed characters, keyword completion, mouse selection, brackets, the
// input method's reconversion and links.
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>

#include "EditWindowFixture.h"
#include "platform/base/textconv.h"
#include "platform/window/imm.h"
#include "tests/support/temp_dir.h"
#include "textutil/CStrToken.h"
#include "textutil/CUndoHistory.h"

// Feeds keys, characters, mouse messages, timer ticks and input method events to the edit window
// and checks the text, selection, caret, scroll position and the notifications recorded by parent.
// PointOf turns a column and a line into the point that Mouse sends. The window keeps state
// between messages, so a gesture needs its whole sequence, from the button press to its release. A
// tokenizer given to data belongs to the test, which takes it away again before it ends so that
// data keeps no pointer to a destroyed object.
TEST_F(EditWindowTest, BackspaceAtTheStartAndDeleteAtTheEndChangeNothing) {
    Make(u"ab\ncd");
    Key(VK_BACK);
    data.MoveCursorTo(1, 2);
    Key(VK_DELETE);
    EXPECT_EQ(Text(), u"ab\ncd");
    // Neither key had anything to remove, so the document must not count as modified, no undo step
    // may appear and the parent must not hear of a redraw.
    EXPECT_FALSE(data.IsModified());
    EXPECT_FALSE(data.GetUndo()->CanUndo());
    EXPECT_EQ(parent.Count(ECN_REDRAWN), 0);
    // A line break is one step either way.
    data.MoveCursorTo(1, 0);
    Key(VK_BACK);
    EXPECT_EQ(Text(), u"abcd");
    // Joining the lines left the cursor at column 2, between b and c, so Delete takes the c.
    Key(VK_DELETE);
    EXPECT_EQ(Text(), u"abd");
}

TEST_F(EditWindowTest, SmartHomeAlternatesBetweenTheTextAndTheLineStart) {
    Make(u"    text here");
    data.MoveCursorTo(0, 6);
    // The text starts at column 4. Home goes from 6 to 4, from there to 0, and from 0 back to 4.
    const int want[] = {4, 0, 4, 0};
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE("press " + std::to_string(i + 1));
        Key(VK_HOME);
        EXPECT_EQ(Cursor(), (EditPos{want[i], 0}));
    }
    Key(VK_END);
    EXPECT_EQ(Cursor(), (EditPos{13, 0}));
    Key(VK_HOME, Qt::ControlModifier);
    EXPECT_EQ(Cursor(), (EditPos{0, 0}));
}

TEST_F(EditWindowTest, LeftAndRightWithASelection) {
    Make(u"abcdef");
    struct Row {
        const char* name;
        UINT key;
        Qt::KeyboardModifiers mods;
        EditPos cursor;
        bool selected;
        std::u16string selection;
    };
    // The selection is bcd, columns 1 to 4. Plain Left and Right stop at its ends without going
    // one character further; Shift+Left moves the cursor from 1 to 0 while the anchor stays at 4,
    // which gives abcd.
    const Row rows[] = {
        {"Left clears and stays at the start", VK_LEFT, Qt::NoModifier, {1, 0}, false, u""},
        {"Right clears and goes to the end", VK_RIGHT, Qt::NoModifier, {4, 0}, false, u""},
        {"Shift+Left extends", VK_LEFT, Qt::ShiftModifier, {0, 0}, true, u"abcd"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Select({4, 0}, {1, 0}); // made backwards: the cursor at its start
        ASSERT_EQ(Cursor(), (EditPos{1, 0}));
        Key(r.key, r.mods);
        EXPECT_EQ(Cursor(), r.cursor);
        EXPECT_EQ(bool(edit.HasSelection()), r.selected);
        EXPECT_EQ(Selected(), r.selection);
    }
}

TEST_F(EditWindowTest, ShiftMovementsExtendFromTheAnchor) {
    Make(u"one two\nthree");
    data.MoveCursorTo(0, 4);
    Key(VK_RIGHT, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(Selected(), u"two");
    Key(VK_DOWN, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), u"two\nthree");
    Key(VK_HOME, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), u"two\n");
    Key(VK_RIGHT);
    EXPECT_FALSE(edit.HasSelection());
    EXPECT_GT(parent.Count(ECN_SELCLEARED), 0);
}

TEST_F(EditWindowTest, VerticalMovesKeepTheirColumn) {
    Make(u"abcdefgh\nab\nabcdefgh");
    data.MoveCursorTo(0, 6);
    Key(VK_DOWN);
    EXPECT_EQ(Cursor(), (EditPos{2, 1}));
    Key(VK_DOWN);
    EXPECT_EQ(Cursor(), (EditPos{6, 2})) << "the remembered x survives the short line";
    Key(VK_UP);
    Key(VK_UP);
    EXPECT_EQ(Cursor(), (EditPos{6, 0}));
    Key(VK_UP);
    EXPECT_EQ(Cursor(), (EditPos{6, 0})) << "clamped to the text";
}

TEST_F(EditWindowTest, PageDownWithOneVisibleRowMovesOneRow) {
    Make(u"1\n2\n3\n4", 0, 200, 17, 0);
    // The usual step, the visible rows less one, would be 0 here and the key would do nothing; it
    // must move at least one row.
    ASSERT_EQ(edit.GetVisibleRows(), 1);
    Key(VK_NEXT);
    EXPECT_EQ(Cursor(), (EditPos{0, 1}));
    Key(VK_NEXT);
    EXPECT_EQ(Cursor(), (EditPos{0, 2}));
}

TEST_F(EditWindowTest, PageDownMovesByVisibleRowsLessOne) {
    std::u16string text;
    for (int i = 0; i < 50; i++)
        text += u"line\n";
    Make(text, 0, 300, 16 * 10 + 1);
    // Asked of the window instead of worked out from the height, so the test does not depend on
    // how much of it the margins take.
    int page = edit.GetVisibleRows() - 1;
    Key(VK_NEXT);
    EXPECT_EQ(Cursor().line, page);
    EXPECT_EQ(edit.GetScrollPosition(SB_VERT), page) << "the view follows by the same rows";
    Key(VK_NEXT, Qt::ControlModifier);
    EXPECT_EQ(Cursor().line, page) << "Ctrl+PageDown scrolls without moving the caret";
    EXPECT_GT(edit.GetScrollPosition(SB_VERT), page);
    Key(VK_UP, Qt::ControlModifier);
    EXPECT_EQ(Cursor().line, page);
}

TEST_F(EditWindowTest, TabReplacesAOneLineSelectionAndIndentsSeveralLines) {
    Make(u"abc\ndef");
    // Within one line Tab is an ordinary character and types over the b.
    Select({1, 0}, {2, 0});
    Char(u'\t');
    EXPECT_EQ(Text(), u"a\tc\ndef");
    // As soon as the selection reaches into a second line, Tab indents: the tabs go to the line
    // starts, not to column 1 where the selection begins.
    Select({1, 0}, {1, 1});
    Char(u'\t');
    EXPECT_EQ(Text(), u"\ta\tc\n\tdef");
    EXPECT_TRUE(edit.HasSelection()) << "the indented lines stay selected";
    Char(u'\t', Qt::ShiftModifier);
    EXPECT_EQ(Text(), u"a\tc\ndef");
    edit.Undo();
    EXPECT_EQ(Text(), u"\ta\tc\n\tdef");
}

TEST_F(EditWindowTest, NoTabEnterLeavesTabAndEnterToTheParent) {
    Make(u"ab", ECS_NOTABENTER);
    data.MoveCursorTo(0, 1);
    Char(u'\t');
    Char(u'\r');
    Char(u'x');
    EXPECT_EQ(Text(), u"axb");
    // The style does more than hold back the two keys: it also sets this scroll window flag.
    EXPECT_TRUE(edit.GetScrollWndFlags() & SCROLLWND_HSCROLL_NOBAR);
}

TEST_F(EditWindowTest, TypingOverASelectionOfSeveralLinesIsOneUndoStep) {
    Make(u"abc\ndef\nghi");
    Select({1, 0}, {2, 2});
    Char(u'X');
    EXPECT_EQ(Text(), u"aXi");
    EXPECT_EQ(data.GetDispData().m_rowCount, 1);
    EXPECT_FALSE(edit.HasSelection());
    // Removing the selection and typing the X are two changes, yet one undo must take back both
    // and bring the rows from 1 to 3 again.
    edit.Undo();
    EXPECT_EQ(Text(), u"abc\ndef\nghi");
    EXPECT_EQ(data.GetDispData().m_rowCount, 3);
}

TEST_F(EditWindowTest, CtrlKeysOnlyWithTheStyle) {
    Make(u"abc");
    // A control character is the place of its letter in the alphabet: 1 is Ctrl+A, 22 Ctrl+V, 24
    // Ctrl+X, 25 Ctrl+Y and 26 Ctrl+Z.
    Char(1, Qt::ControlModifier);
    EXPECT_FALSE(edit.HasSelection());
    EXPECT_EQ(Text(), u"abc") << "a control character is not typed";
    edit.SetEditStyle(ECS_CTRLKEYS, 0);
    Char(1, Qt::ControlModifier);
    EXPECT_EQ(Selected(), u"abc");
    Char(24, Qt::ControlModifier); // cut
    EXPECT_EQ(Text(), u"");
    Char(22, Qt::ControlModifier); // paste
    Char(22, Qt::ControlModifier);
    EXPECT_EQ(Text(), u"abcabc");
    // Each paste is a step of its own, so the undo takes back only the second abc.
    Char(26, Qt::ControlModifier); // undo
    EXPECT_EQ(Text(), u"abc");
    Char(25, Qt::ControlModifier); // redo
    EXPECT_EQ(Text(), u"abcabc");
}

TEST_F(EditWindowTest, NoKeysOnlyClearsTheSelectionWithEscape) {
    Make(u"abc", ECS_NOKEYS);
    Select({0, 0}, {2, 0});
    Key(VK_DELETE);
    // Left would clear a selection if it were handled, so the selection still being there shows
    // that the key was ignored.
    Key(VK_LEFT);
    EXPECT_EQ(Text(), u"abc");
    EXPECT_TRUE(edit.HasSelection());
    Key(VK_ESCAPE);
    EXPECT_FALSE(edit.HasSelection());
}

namespace {

// A tokenizer with keywords from a temporary keyword file.
struct KeywordToken {
    CStrToken token;
    explicit KeywordToken(const char* lines) {
        // The directory object lives only until the constructor returns, so the file is written,
        // closed and loaded in here.
        TestTempDir dir("qv-ecw-kw");
        std::string path = dir.File("keywords.txt");
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f)
            return;
        std::fputs(lines, f);
        // Closed before loading, because the lines may still be in the stream's buffer and the
        // loader would find the file incomplete.
        std::fclose(f);
        std::u16string wide = Utf8ToUtf16(path);
        WCHAR err[CStrToken::MESSAGE_CAPACITY] = {};
        ok = token.LoadKeywordFile(wide.c_str(), err) == 0;
    }
    // Stays false when the file cannot be opened or loaded, so test it before using token. The
    // initializer runs before the constructor's body and does not undo a true set there.
    bool ok = false;
};

} // namespace

TEST_F(EditWindowTest, EscapeCyclesThroughTheKeywordsOfTheWord) {
    KeywordToken kw("select\nsequence\nset\nupdate\n");
    ASSERT_TRUE(kw.ok);
    data.SetStrToken(&kw.token);
    Make(u"x se");
    data.MoveCursorTo(0, 4);
    // se begins select, sequence and set but not update. Escape puts them in one after the other;
    // once they are used up, the typed se returns.
    const std::u16string forwards[] = {u"x select", u"x sequence", u"x set", u"x se"};
    for (const std::u16string& want : forwards) {
        Key(VK_ESCAPE);
        EXPECT_EQ(Text(), want);
    }
    EXPECT_FALSE(edit.IsCompletionRunning()) << "the keywords ran out: the typed word is back";
    Key(VK_ESCAPE, Qt::ShiftModifier);
    EXPECT_EQ(Text(), u"x set") << "Shift+Escape starts from the last keyword";
    // Typing a character accepts the keyword shown and ends the completion.
    Char(u' ');
    EXPECT_FALSE(edit.IsCompletionRunning());
    EXPECT_EQ(Text(), u"x set ");
    data.SetStrToken(nullptr);
}

TEST_F(EditWindowTest, TripleClickSelectsTheWholeLine) {
    Make(u"one two\nthree four");
    struct Row {
        int line;
        std::u16string want;
    };
    const Row rows[] = {{0, u"one two\n"}, {1, u"three four"}};
    for (const Row& r : rows) {
        SCOPED_TRACE("line " + std::to_string(r.line));
        CPoint p = PointOf(1, r.line);
        // Down, up, double click, up is how a double click arrives. A further press at the same
        // point then counts as the third click and takes the line.
        Mouse(WM_LBUTTONDOWN, p);
        Mouse(WM_LBUTTONUP, p);
        Mouse(WM_LBUTTONDBLCLK, p);
        Mouse(WM_LBUTTONUP, p);
        EXPECT_EQ(parent.Count(ECN_WORDDBLCLK), r.line + 1);
        EXPECT_FALSE(Selected().empty()) << "the double click selected a word";
        Mouse(WM_LBUTTONDOWN, p);
        Mouse(WM_LBUTTONUP, p);
        EXPECT_EQ(Selected(), r.want);
        // A single click at the start of the text drops the selection, so the next round begins
        // without one.
        Mouse(WM_LBUTTONDOWN, PointOf(0, 0));
        Mouse(WM_LBUTTONUP, PointOf(0, 0));
    }
}

TEST_F(EditWindowTest, DoubleClickSelectsTheWordAndDragExtendsByWords) {
    Make(u"alpha beta gamma", ECS_WORDDRAG);
    CPoint p = PointOf(7, 0);
    Mouse(WM_LBUTTONDOWN, p);
    Mouse(WM_LBUTTONUP, p);
    Mouse(WM_LBUTTONDBLCLK, p);
    EXPECT_EQ(Selected(), u"beta");
    ASSERT_FALSE(parent.notes.empty());
    auto it = std::find_if(parent.notes.begin(), parent.notes.end(),
                           [](const NotifyParent::Note& n) { return n.code == ECN_WORDDBLCLK; });
    ASSERT_NE(it, parent.notes.end());
    // The notification carries the clicked column, 7, and not 6, where the word beta starts.
    EXPECT_EQ(it->wp, 7u);
    EXPECT_EQ(it->lp, 0);
    Mouse(WM_MOUSEMOVE, PointOf(13, 0), MK_LBUTTON); // arms the drag
    Mouse(WM_MOUSEMOVE, PointOf(13, 0), MK_LBUTTON);
    EXPECT_EQ(Selected(), u"beta gamma");
    // Dragging back to the other side keeps the word first clicked: beta stays whole, alpha joins
    // it and gamma is given up.
    Mouse(WM_MOUSEMOVE, PointOf(2, 0), MK_LBUTTON);
    EXPECT_EQ(Selected(), u"alpha beta");
    Mouse(WM_LBUTTONUP, PointOf(2, 0));
    EXPECT_EQ(data.GetDispData().m_mouseSelecting, 0);
}

TEST_F(EditWindowTest, DragAboveTheTextScrollsUpByTheRowsAbove) {
    std::u16string text;
    for (int i = 0; i < 60; i++)
        text += u"row\n";
    Make(text, 0, 300, 200);
    edit.ScrollBy(0, 30, FALSE);
    ASSERT_EQ(edit.GetScrollPosition(SB_VERT), 30);
    CPoint p = PointOf(1, 35);
    Mouse(WM_LBUTTONDOWN, p);
    // Three rows above the top margin.
    CPoint above(p.x, edit.GetTopMargin() - 3 * edit.GetRowHeight() + 1);
    // A timer message carries no position, so the real pointer has to be placed, in screen
    // coordinates. ClientToScreen changes its argument, hence the copy; above is needed again for
    // the release.
    CPoint screen = above;
    edit.ClientToScreen(&screen);
    SetCursorPos(screen.x, screen.y);
    // The tick is sent by hand, so the test need not wait for the timer. Three rows above the
    // margin scroll three rows a tick: 30, 27, 24.
    edit.SendMessage(WM_TIMER, ECT_AUTOSCROLL, 0);
    EXPECT_EQ(edit.GetScrollPosition(SB_VERT), 27);
    edit.SendMessage(WM_TIMER, ECT_AUTOSCROLL, 0);
    EXPECT_EQ(edit.GetScrollPosition(SB_VERT), 24);
    EXPECT_EQ(Cursor().line, 24);
    Mouse(WM_LBUTTONUP, above);
    EXPECT_EQ(Selected().size(), size_t(35 - 24) * 4);
}

TEST_F(EditWindowTest, CtrlDragMakesABoxSelection) {
    Make(u"abcdef\nabcdef\nabcdef");
    // Ctrl counts at the press only: the moves carry just the left button and the selection is a
    // box all the same. The first move starts the drag, the second extends it.
    Mouse(WM_LBUTTONDOWN, PointOf(1, 0), MK_CONTROL);
    Mouse(WM_MOUSEMOVE, PointOf(3, 2), MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, PointOf(3, 2), MK_LBUTTON);
    Mouse(WM_LBUTTONUP, PointOf(3, 2));
    CEditDispData& d = data.GetDispData();
    ASSERT_TRUE(d.m_box);
    for (int line = 0; line < 3; line++) {
        int left = 0, right = 0;
        data.GetBoxColumns(line, &left, &right);
        EXPECT_EQ(left, 1);
        EXPECT_EQ(right, 3);
    }
    EXPECT_TRUE(edit.PtInSelection(PointOf(2, 1).x, PointOf(2, 1).y));
    EXPECT_FALSE(edit.PtInSelection(PointOf(4, 1).x, PointOf(4, 1).y));
}

TEST_F(EditWindowTest, LineNumberStripSelectsWholeLines) {
    Make(u"one\ntwo\nthree", ECS_LINENUMBERS);
    CPoint strip(2, PointOf(0, 1).y);
    Mouse(WM_LBUTTONDOWN, strip);
    Mouse(WM_LBUTTONUP, strip);
    EXPECT_EQ(Selected(), u"two\n");
}

TEST_F(EditWindowTest, HitTestOnWrappedRows) {
    Make(std::u16string(30, u'a') + u"\nb");
    edit.SetLineMode(EC_LINEMODE_COLUMN, 20, TRUE);
    ASSERT_EQ(data.GetDispData().m_rowCount, 3);
    EditPos hit;
    // A column is 8 pixels wide and a row 16 high, so the point is in column 2 of the second row.
    // The first row holds 20 characters, which makes it column 22 of the line.
    edit.HitTest(TRUE, edit.GetLeftMargin() + 2 * 8 + 1, edit.GetTopMargin() + 16 + 3, &hit);
    EXPECT_EQ(hit, (EditPos{22, 0}));
    edit.HitTest(TRUE, 390, edit.GetTopMargin() + 3, &hit);
    EXPECT_EQ(hit, (EditPos{20, 0})) << "the first row ends at the start of the next";
    // Points outside the text still give a line: the last one when far below, the first when
    // above.
    edit.HitTest(TRUE, 5, 1000, &hit);
    EXPECT_EQ(hit.line, 1);
    edit.HitTest(FALSE, 5, -40, &hit);
    EXPECT_EQ(hit.line, 0);
    // Column 20 is both the end of row 0 and the start of row 1. FALSE picks the later row, TRUE
    // the earlier.
    EXPECT_EQ(edit.RowOfPos({20, 0}, FALSE), 1);
    EXPECT_EQ(edit.RowOfPos({20, 0}, TRUE), 0);
}

TEST_F(EditWindowTest, ReconversionAnswersOneLineSelectionsOnly) {
    Make(u"漢字かな\nnext");
    Select({1, 0}, {3, 0});
    // A null lParam asks for the size only: 32 bytes of RECONVERTSTRING, two characters of 2 bytes
    // each and a 2-byte terminator make 38.
    LRESULT size = edit.SendMessage(WM_IME_REQUEST, IMR_RECONVERTSTRING, 0);
    EXPECT_EQ(size, 2 * 2 + 34);
    // Filled with 0xAA so that the terminator checked below can be 0 only if the window wrote it.
    std::vector<BYTE> buffer(size_t(size), 0xAA);
    LRESULT r = edit.SendMessage(WM_IME_REQUEST, IMR_RECONVERTSTRING,
                                 reinterpret_cast<LPARAM>(buffer.data()));
    EXPECT_EQ(r, reinterpret_cast<LPARAM>(buffer.data()));
    const auto* rs = reinterpret_cast<const RECONVERTSTRING*>(buffer.data());
    EXPECT_EQ(rs->dwSize, 38u);
    EXPECT_EQ(rs->dwStrLen, 2u);
    EXPECT_EQ(rs->dwStrOffset, 32u);
    EXPECT_EQ(rs->dwTargetStrLen, 2u);
    const auto* units = reinterpret_cast<const WCHAR*>(buffer.data() + 32);
    EXPECT_EQ(std::u16string(units, 2), u"字か");
    EXPECT_EQ(units[2], 0);
    EXPECT_EQ(Cursor(), (EditPos{1, 0})) << "the cursor went to the selection start";
    // This selection crosses a line break, so the request for the size is answered with 0.
    Select({1, 0}, {2, 1});
    EXPECT_EQ(edit.SendMessage(WM_IME_REQUEST, IMR_RECONVERTSTRING, 0), 0);
}

TEST_F(EditWindowTest, ImeCharactersAreTypedAndEachCompositionIsOneStep) {
    Make(u"");
    edit.SendMessage(WM_IME_STARTCOMPOSITION, 0, 0);
    edit.SendMessage(WM_IME_CHAR, u'日', 0);
    edit.SendMessage(WM_IME_CHAR, u'本', 0);
    edit.SendMessage(WM_IME_ENDCOMPOSITION, 0, 0);
    edit.SendMessage(WM_IME_STARTCOMPOSITION, 0, 0);
    edit.SendMessage(WM_IME_CHAR, u'語', 0);
    edit.SendMessage(WM_IME_ENDCOMPOSITION, 0, 0);
    EXPECT_EQ(Text(), u"日本語");
    edit.Undo();
    EXPECT_EQ(Text(), u"日本");
}

// A commit of the input method arrives unit by unit; it is one undo step however its
// characters would group when typed, and also when it replaces a selection.
TEST_F(EditWindowTest, OneImeCommitIsOneUndoStep) {
    struct Row {
        const char* name;
        std::u16string text;
        EditPos anchor, cursor; // selected before the composition (equal: none)
        std::u16string committed, after;
    } rows[] = {{"punctuation inside", u"", {0, 0}, {0, 0}, u"今日は、晴れ。", u"今日は、晴れ。"},
                {"over a selection", u"xabcx", {1, 0}, {4, 0}, u"日本、語", u"x日本、語x"},
                {"at the end of a text", u"ab", {2, 0}, {2, 0}, u"漢字", u"ab漢字"}};
    Make(u"");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        data.SetAllText(row.text.c_str());
        // The rows share one document. Without this, the history of the row before would still be
        // there for Undo.
        data.ClearUndo();
        edit.ResetLayout(FALSE);
        data.MoveCursorTo(0, 2);
        if (row.anchor != row.cursor)
            Select(row.anchor, row.cursor);
        QWidget* w = edit.GetClientWidget();
        // Text still being composed comes before the commit. It must leave nothing in the
        // document, nor a second undo step.
        QInputMethodEvent pre(QString::fromUtf16(u"にほん"), {});
        QApplication::sendEvent(w, &pre);
        QInputMethodEvent commit;
        commit.setCommitString(QString::fromUtf16(row.committed.c_str()));
        // sendEvent delivers the event before it returns, so the text can be checked without
        // running the event loop.
        QApplication::sendEvent(w, &commit);
        EXPECT_EQ(Text(), row.after);
        edit.Undo();
        EXPECT_EQ(Text(), row.text) << "one undo takes the whole commit back";
    }
}

// Looking for brackets after each keystroke does not cut the typing into steps.
TEST_F(EditWindowTest, BracketHighlightKeepsTheUndoStepsOfTyping) {
    // Types the same text into an emptied document under the given style and counts the undos
    // until none is left. A bracket search that ended a run of typing would give a higher count
    // than the plain style. The limit of 100 ends the loop if undoing makes no progress.
    auto stepsOfTyping = [this](UINT style) {
        data.SetAllText(u"");
        data.ClearUndo();
        edit.SetEditStyle(style, 0);
        edit.ResetLayout(FALSE);
        Type(u"abc def(gh) ij\nkl");
        int steps = 0;
        while (data.GetUndo()->CanUndo() && steps < 100) {
            edit.Undo();
            steps++;
        }
        EXPECT_EQ(Text(), u"");
        return steps;
    };
    Make(u"");
    edit.SetFocus();
    int plain = stepsOfTyping(0);
    // The text has 17 characters, so fewer than ten steps shows that typing is grouped at all.
    // Otherwise equal counts below would prove nothing.
    EXPECT_LT(plain, 10);
    EXPECT_EQ(stepsOfTyping(ECS_BRACKETHIGHLIGHT), plain);
    EXPECT_EQ(stepsOfTyping(ECS_BRACKETFLASH), plain);
}

TEST_F(EditWindowTest, BracketFlashFindsTheOpenerInCodeOnly) {
    CStrToken token;
    token.SetBracketChars(u")");
    token.SetOpenComment(u"/*");
    token.SetCloseComment(u"*/");
    data.SetStrToken(&token);
    Make(u"(a", ECS_BRACKETFLASH);
    CEditDispData& d = data.GetDispData();
    data.MoveCursorTo(0, 2);
    Char(u')');
    // The first entry is the opener and the second the bracket just typed. A line of -1 means that
    // nothing flashes, which is what the timer tick brings about.
    EXPECT_EQ(d.m_flash[0], (EditPos{0, 0}));
    EXPECT_EQ(d.m_flash[1], (EditPos{2, 0}));
    edit.SendMessage(WM_TIMER, ECT_BRACKETFLASH, 0);
    EXPECT_EQ(d.m_flash[0].line, -1);
    // The comment is never closed, so the opener at column 3 and the bracket typed at column 5
    // both lie inside it.
    data.SetAllText(u"/* (a");
    edit.ReloadDisplay(FALSE);
    data.MoveCursorTo(0, 5);
    Char(u')');
    EXPECT_EQ(d.m_flash[0].line, -1) << "inside a comment nothing flashes";
    edit.SetEditStyle(0, 0);
    data.SetStrToken(nullptr);
}

TEST_F(EditWindowTest, DoubleClickOnALinkOpensIt) {
    Make(u"see www.example.com/x and mail user@example.com now", ECS_LINKS);
    std::vector<std::u16string> opened;
    // The hook collects the addresses in a local vector, so the previous hook is put back as soon
    // as the clicks are done.
    UrlOpenHook old = SetUrlOpenHook([&](const CString& url) {
        opened.push_back(url.str());
        return TRUE;
    });
    for (int column : {6, 36}) {
        data.MoveCursorTo(0, column);
        Mouse(WM_LBUTTONDBLCLK, PointOf(column, 0));
    }
    SetUrlOpenHook(old);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], u"http://www.example.com/x");
    EXPECT_EQ(opened[1], u"mailto:user@example.com");
    EXPECT_FALSE(edit.HasSelection()) << "a link is opened, not selected";
}

TEST_F(EditWindowTest, FocusedCaretReportsDisplayColumnsAndPlacesTheComposition) {
    Make(u"\tあb\nx");
    // The focus goes to the parent first, so that giving it to the edit window is a real change
    // and is notified.
    parent.SetFocus();
    edit.SetFocus();
    PumpEvents();
    ASSERT_EQ(::GetFocus(), edit.m_hWnd);
    EXPECT_GT(parent.Count(ECN_SETFOCUS), 0);
    // Whatever came with the focus is dropped, so the single ECN_CARETMOVED below belongs to the
    // move that follows.
    parent.notes.clear();
    data.MoveCursorTo(0, 3);
    edit.UpdateCaret(TRUE, FALSE, FALSE);
    ASSERT_EQ(parent.Count(ECN_CARETMOVED), 1);
    const NotifyParent::Note& n = parent.notes.back();
    EXPECT_EQ(n.wp, 7u) << "tab to 4, the full-width character counts 2, then b";
    EXPECT_EQ(n.lp, 0);
    CPoint caret = CWnd::GetCaretPos();
    // The same position in pixels: 32 for the tab, 16 for the full-width character and 8 for b, 56
    // from the left margin.
    EXPECT_EQ(caret.x, edit.GetLeftMargin() + 4 * 8 + 16 + 8);
    EXPECT_EQ(caret.y, edit.GetTopMargin());
    HIMC imc = ImmGetContext(edit.m_hWnd);
    COMPOSITIONFORM form{};
    ImmGetCompositionWindow(imc, &form);
    ImmReleaseContext(edit.m_hWnd, imc);
    EXPECT_EQ(form.dwStyle, CFS_RECT);
    EXPECT_EQ(form.rcArea.left, edit.GetImeArea().left);
    edit.SetFont(edit.GetNormalFont());
    parent.SetFocus();
    EXPECT_GT(parent.Count(ECN_KILLFOCUS), 0);
}

TEST_F(EditWindowTest, HiddenPointerComesBackWhenMoved) {
    Make(u"abc", ECS_HIDEPOINTER);
    for (int i = 0; i < 3; i++)
        edit.SendMessage(WM_TIMER, ECT_HIDEPOINTER, 0);
    int redrawn = parent.Count(ECN_REDRAWN);
    EXPECT_GT(redrawn, 0) << "hiding redraws the pane (the frame goes)";
    Mouse(WM_MOUSEMOVE, CPoint(30, 5));
    EXPECT_GT(parent.Count(ECN_REDRAWN), redrawn) << "moving shows it again";
    edit.SendMessage(WM_TIMER, ECT_HIDEPOINTER, 0);
    // The one extra redraw is from showing the pointer. If the three earlier ticks still counted
    // after the move, this tick would hide it again and add another.
    EXPECT_EQ(parent.Count(ECN_REDRAWN), redrawn + 1) << "one tick is not enough to hide it";
}

// Keys as the desktop delivers them: a Qt key event becomes the key message and its characters.
TEST_F(EditWindowTest, QtKeyEventsEditThroughTheWindowLayer) {
    Make(u"", ECS_CTRLKEYS);
    QWidget* client = edit.GetClientWidget();
    // Sends a press and its release straight to the client widget. The text travels beside the key
    // code, as Qt delivers it, and Delete and Escape carry a character too, 0x7F and 0x1B, which
    // must not end up in the document.
    auto press = [&](int key, Qt::KeyboardModifiers mods, const QString& text) {
        QKeyEvent down(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(client, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, QString());
        QApplication::sendEvent(client, &up);
    };
    press(Qt::Key_A, Qt::NoModifier, "a");
    press(Qt::Key_B, Qt::NoModifier, "b");
    press(Qt::Key_Return, Qt::NoModifier, "\r");
    press(Qt::Key_C, Qt::NoModifier, "c");
    EXPECT_EQ(Text(), u"ab\nc");
    // The first Backspace removes the c, the second the line break before it.
    press(Qt::Key_Backspace, Qt::NoModifier, "\b");
    press(Qt::Key_Backspace, Qt::NoModifier, "\b");
    EXPECT_EQ(Text(), u"ab");
    press(Qt::Key_Home, Qt::NoModifier, QString());
    press(Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7F)));
    EXPECT_EQ(Text(), u"b") << "Delete removes one character and types nothing";
    press(Qt::Key_Escape, Qt::NoModifier, QString(QChar(0x1B)));
    press(Qt::Key_A, Qt::ControlModifier, "a");
    EXPECT_EQ(Selected(), u"b");
    // Escape and Ctrl+A changed no text and left no undo step, so Ctrl+Z takes back the Delete and
    // the a returns.
    press(Qt::Key_Z, Qt::ControlModifier, "z");
    EXPECT_EQ(Text(), u"ab");
}
