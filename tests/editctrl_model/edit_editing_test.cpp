// Editing operations of the edit text and their undo records: typing merge, backspace and
// delete over pairs and line breaks, text insertion, replacement, export and box operations.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "EditTestSupport.h"
#include "platform/window/seams.h"

namespace {

// Drives the editing operations of the text model and checks the text, the cursor and the undo
// history after each. The usual path is to load a text, which leaves an empty history, place the
// cursor, edit, and then walk back and forth with Undo and Redo to see where one step ends and the
// next begins. Other tests watch notifications and beeps, or compare computed buffer sizes with
// the text actually copied. The box tests need measured character widths, because a box is bounded
// in pixels. Positions are written column first, while MoveCursorTo takes the line first.
void Type(CEditData& d, const std::u16string& s) {
    for (char16_t c : s)
        d.TypeChar(c);
}

} // namespace

struct MergeCase {
    const char* name;
    const char16_t* typed;
    // Expected text after the first, second and later Undo calls, down to an empty history.
    std::vector<std::u16string> afterEachUndo;
};

// A step grows while the typed characters are all word characters or all the same break character.
// "abc def" is therefore three steps, "abc", the space and "def", and undoing them gives "abc ",
// "abc" and the empty text.
TEST(EditEditing, TypingMergesWordsAndRunsOfOneBreakCharacter) {
    // clang-format off
    const MergeCase cases[] = {
        {"word, space, word", u"abc def", {u"abc ", u"abc", u""}},
        {"three spaces are one step", u"   ", {u""}},
        {"two different breaks are two steps", u"a \t", {u"a ", u"a", u""}},
        {"kana word is one step", u"かなカナ", {u""}},
        {"ideographic space breaks", u"あ\u3000い", {u"あ\u3000", u"あ", u""}},
    };
    // clang-format on
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        CEditData d;
        Load(d, u"");
        Type(d, c.typed);
        EXPECT_EQ(Lines(d), std::u16string(c.typed));
        for (const std::u16string& expect : c.afterEachUndo) {
            EXPECT_EQ(d.Undo(), 0);
            EXPECT_EQ(Lines(d), expect);
        }
        // With every step undone, a further Undo changes nothing and returns 1.
        EXPECT_EQ(d.Undo(), 1);
    }
}

// Without the cursor movement the x would join the step of "ab", and one Undo would remove all
// three letters.
TEST(EditEditing, CursorMovementEndsATypingStep) {
    CEditData d;
    Load(d, u"");
    Type(d, u"ab");
    d.MoveCursorChars(-1);
    Type(d, u"x");
    EXPECT_EQ(Lines(d), u"axb");
    d.Undo();
    EXPECT_EQ(Lines(d), u"ab");
}

TEST(EditEditing, BackspaceOverAPairRemovesBothUnitsAndUndoRestoresThem) {
    CEditData d;
    Load(d, u"a\U0001F600");
    d.MoveCursorTo(0, 3);
    EXPECT_EQ(d.Backspace(), 0);
    EXPECT_EQ(Lines(d), u"a");
    EXPECT_EQ(d.GetCursor(), (EditPos{1, 0}));
    d.Undo();
    EXPECT_EQ(Lines(d), u"a\U0001F600");
    d.Redo();
    EXPECT_EQ(Lines(d), u"a");
}

TEST(EditEditing, BackspaceAtLineStartJoinsAndUndoSplitsAtTheSamePlace) {
    CEditData d;
    Load(d, u"ab\ncd");
    d.MoveCursorTo(1, 0);
    d.Backspace();
    EXPECT_EQ(Lines(d), u"abcd");
    EXPECT_EQ(d.GetCursor(), (EditPos{2, 0}));
    d.Undo();
    EXPECT_EQ(Lines(d), u"ab\ncd");
}

TEST(EditEditing, SuccessiveBackspacesAndDeletesAreOneStepEach) {
    CEditData d;
    Load(d, u"abc\ndef");
    d.MoveCursorTo(1, 1);
    d.Backspace();
    d.Backspace();
    d.Backspace(); // joins: "ab" + "ef"
    EXPECT_EQ(Lines(d), u"abef");
    d.DeleteChar();
    d.DeleteChar();
    EXPECT_EQ(Lines(d), u"ab");
    d.Undo();
    EXPECT_EQ(Lines(d), u"abef");
    d.Undo();
    EXPECT_EQ(Lines(d), u"abc\ndef");
    EXPECT_EQ(d.GetCursor(), (EditPos{1, 1}));
}

TEST(EditEditing, DeleteAtLineEndJoinsAndUndoLeavesTheCursor) {
    CEditData d;
    Load(d, u"ab\ncd");
    d.MoveCursorTo(0, 2);
    d.DeleteChar();
    EXPECT_EQ(Lines(d), u"abcd");
    d.Undo();
    EXPECT_EQ(Lines(d), u"ab\ncd");
    EXPECT_EQ(d.GetCursor(), (EditPos{2, 0}));
}

TEST(EditEditing, DeleteAtTheEndOfTheTextRemovesNothing) {
    CEditData d;
    Load(d, u"ab");
    d.MoveCursorTo(0, 2);
    EXPECT_EQ(d.DeleteChar(), 0);
    EXPECT_EQ(Lines(d), u"ab");
}

TEST(EditEditing, UndoAndRedoAdvanceByUnitsOverPairs) {
    // A record's length counts UTF-16 units: replaying it must not take the character
    // after a surrogate pair with it.
    CEditData d;
    Load(d, u"QQ");
    d.InsertText(u"\U0001F600\U0001F601", 1);
    EXPECT_EQ(Lines(d), u"\U0001F600\U0001F601QQ");
    d.Undo();
    EXPECT_EQ(Lines(d), u"QQ");
    d.Redo();
    EXPECT_EQ(Lines(d), u"\U0001F600\U0001F601QQ");
    d.MoveCursorTo(0, 0);
    // Two deletes remove four units as one step, so the single Undo below brings both pairs back.
    d.DeleteChar();
    d.DeleteChar();
    EXPECT_EQ(Lines(d), u"QQ");
    d.Undo();
    EXPECT_EQ(Lines(d), u"\U0001F600\U0001F601QQ");
    d.Redo();
    EXPECT_EQ(Lines(d), u"QQ");
}

TEST(EditEditing, InsertTextWithMixedLineBreaksIsOneStep) {
    CEditData d;
    Load(d, u"<>");
    d.MoveCursorTo(0, 1);
    EXPECT_EQ(d.InsertText(u"a\r\nb\nc\rd", 1), 0);
    EXPECT_EQ(d.GetLineCount(), 4);
    EXPECT_EQ(Lines(d), u"<a\nb\nc\nd>");
    EXPECT_EQ(d.GetCursor(), (EditPos{1, 3}));
    // The total leaves out line breaks: the two angle brackets and a, b, c, d make 6.
    EXPECT_EQ(d.GetTotal(), 6);
    d.Undo();
    EXPECT_EQ(Lines(d), u"<>");
    d.Redo();
    EXPECT_EQ(Lines(d), u"<a\nb\nc\nd>");
    EXPECT_EQ(d.GetLineCount(), 4);
}

// Two of the six units are in use, so four of the six new ones fit. The call returns 1 for the
// cut, beeps once, and what was inserted can still be undone.
TEST(EditEditing, InsertionCutShortByTheLimitKeepsWhatFitsAndStillNotifies) {
    CEditData d;
    RecordingPane pane;
    d.GetDispData().AddView(pane.Handle());
    Load(d, u"12");
    d.SetMaxLength(6);
    d.MoveCursorTo(0, 2);
    int beeps = 0;
    SetBeepHook([&](UINT type) {
        beeps++;
        EXPECT_EQ(type, UINT(MB_ICONEXCLAMATION));
    });
    // Drops the notifications that came from loading, so that only the insertion is counted.
    pane.modified = 0;
    EXPECT_EQ(d.InsertText(u"abcdef", 1), 1);
    // The hook refers to the local beep counter and must be removed before that goes out of scope.
    SetBeepHook({});
    EXPECT_EQ(Lines(d), u"12abcd");
    EXPECT_EQ(beeps, 1);
    EXPECT_GE(pane.modified, 1);
    d.Undo();
    EXPECT_EQ(Lines(d), u"12");
    // The pane is declared after the model and is destroyed first, so its handle has to leave the
    // model's pane list here.
    d.GetDispData().RemoveView(pane.Handle());
}

TEST(EditEditing, LimitedInsertionCountsCrLfAsOneBreak) {
    CEditData d;
    Load(d, u"");
    d.SetMaxLength(6); // CR LF newlines: "ab", break (2), "cd" uses 6
    SetBeepHook([](UINT) {});
    // A second break would raise the use from 6 to 8, so the insertion stops before it and reports
    // the cut with 1.
    EXPECT_EQ(d.InsertText(u"ab\r\ncd\r\nef", 1), 1);
    SetBeepHook({});
    EXPECT_EQ(Lines(d), u"ab\ncd");
}

TEST(EditEditing, EditsNotifyEveryPane) {
    CEditData d;
    RecordingPane a, b;
    d.GetDispData().AddView(a.Handle());
    d.GetDispData().AddView(b.Handle());
    d.TypeChar(u'x');
    d.Backspace();
    d.InsertText(u"y", 1);
    // Each of the three edits notifies a pane exactly once.
    EXPECT_EQ(a.modified, 3);
    EXPECT_EQ(b.modified, 3);
    d.GetDispData().RemoveView(a.Handle());
    d.GetDispData().RemoveView(b.Handle());
}

TEST(EditEditing, SetAllTextThenUndoRestoresTextAndCursor) {
    CEditData d;
    Load(d, u"old\ntext");
    d.MoveCursorTo(1, 2);
    d.SetAllText(u"new");
    EXPECT_EQ(Lines(d), u"new");
    EXPECT_EQ(d.GetCursor(), (EditPos{0, 0}));
    d.Undo();
    EXPECT_EQ(Lines(d), u"old\ntext");
    EXPECT_EQ(d.GetCursor(), (EditPos{2, 1}));
    d.Redo();
    EXPECT_EQ(Lines(d), u"new");
}

TEST(EditEditing, DeleteRangeAcrossLinesRecordsTheRemovedText) {
    CEditData d;
    Load(d, u"abc\ndef\nghi");
    EXPECT_EQ(d.DeleteRange({1, 0}, {2, 2}, 1), 0);
    EXPECT_EQ(Lines(d), u"ai");
    EXPECT_EQ(d.GetTotal(), 2);
    EXPECT_EQ(d.GetCursor(), (EditPos{1, 0}));
    d.Undo();
    EXPECT_EQ(Lines(d), u"abc\ndef\nghi");
    EXPECT_EQ(d.GetTotal(), 9);
}

TEST(EditEditing, DeleteRangeJoinsIntoALineThatNeverHeldText) {
    CEditData d;
    Load(d, u"\nabc\ndef");
    ASSERT_EQ(d.GetLine(0)->m_capacity, 0); // the shared empty string
    EXPECT_EQ(d.DeleteRange({0, 0}, {1, 1}, 1), 0);
    EXPECT_EQ(Lines(d), u"bc\ndef");
    d.Undo();
    EXPECT_EQ(Lines(d), u"\nabc\ndef");
    // Reversed ends are taken in text order.
    EXPECT_EQ(d.DeleteRange({2, 2}, {1, 1}, 1), 0);
    EXPECT_EQ(Lines(d), u"\naf");
}

TEST(EditEditing, ExportUsesTheNewlineType) {
    CEditData d;
    Load(d, u"a\nb");
    EXPECT_EQ(d.GetAllText().str(), u"a\r\nb");
    d.SetLineFeedType(LINE_FEED_LF);
    EXPECT_EQ(d.GetAllText().str(), u"a\nb");
    d.SetLineFeedType(LINE_FEED_CR);
    EXPECT_EQ(d.GetAllText().str(), u"a\rb");
    EXPECT_EQ(d.SetLineFeedType(99), 2);
    Load(d, u"abc\ndefg\nhi");
    EditPos from = {1, 0}, to = {2, 2};
    int bytes = d.GetRangeSize(from, to);
    // Units are 2 for "bc", 4 for "defg", 2 for "hi" and two for each CR LF, 12 in all. At two
    // bytes each that is 24, plus 2 for the terminator.
    EXPECT_EQ(bytes, 2 * (2 + 4 + 2 + 2 * 2) + 2);
    std::u16string buffer(size_t(bytes / 2), u'#');
    d.CopyRange(from, to, buffer.data());
    EXPECT_EQ(std::u16string(buffer.c_str()), u"bc\r\ndefg\r\nhi");
    // Column 99 is cut back to the line end, leaving "bc" and the terminator, 6 bytes.
    EXPECT_EQ(d.GetRangeSize({1, 0}, {99, 0}), size_t(2 * 2 + 2));
}

TEST(EditEditing, UndoAndRedoWithoutStepsReturnOne) {
    CEditData d;
    EXPECT_EQ(d.Undo(), 1);
    EXPECT_EQ(d.Redo(), 1);
    d.TypeChar(u'a');
    EXPECT_EQ(d.Redo(), 1);
    EXPECT_EQ(d.Undo(), 0);
    EXPECT_EQ(d.Undo(), 1);
    EXPECT_EQ(Lines(d), u"");
}

class EditBox : public ::testing::Test {
protected:
    void SetUp() override { m_widths = std::make_unique<MeasuredWidths>(d); }
    // A box from x1 to x2 pixels (8 per column) over lines first..last.
    void Box(int first, int last, int col1, int col2) {
        CEditDispData& disp = d.GetDispData();
        // The ends only supply the lines; the columns come from the pixel edges set below.
        disp.m_selStart = {0, first};
        disp.m_selEnd = {0, last};
        disp.m_box = 1;
        disp.m_boxX1 = col1 * 8;
        disp.m_boxX2 = col2 * 8;
    }
    CEditData d;
    std::unique_ptr<MeasuredWidths> m_widths;
};

TEST_F(EditBox, CopyEndsEveryLineWithLineFeed) {
    Load(d, u"abcdef\nghijkl\nmn");
    Box(0, 2, 1, 3);
    int bytes = d.GetBoxTextSize();
    // The size allows two units for each break although CopyBox writes a single LF, so the buffer
    // may be larger than the text. Here 12 units are reserved and 9 used, terminator included.
    EXPECT_EQ(bytes, 2 * ((2 + 2) + (2 + 2) + (1 + 2)) + 2);
    std::u16string buffer(size_t(bytes / 2), u'#');
    d.CopyBox(buffer.data());
    EXPECT_EQ(std::u16string(buffer.c_str()), u"bc\nhi\nn\n");
}

TEST_F(EditBox, DeleteIsOneStep) {
    Load(d, u"abcdef\nghijkl\nmn");
    Box(0, 2, 1, 3);
    EXPECT_EQ(d.DeleteBox(), 0);
    EXPECT_EQ(Lines(d), u"adef\ngjkl\nm");
    d.Undo();
    EXPECT_EQ(Lines(d), u"abcdef\nghijkl\nmn");
}

TEST_F(EditBox, PasteBelowTheLastLineAddsPaddedLines) {
    Load(d, u"one\nabcdef");
    d.MoveCursorTo(1, 4);
    Box(1, 1, 4, 4); // a box of no width at the cursor
    EXPECT_EQ(d.PasteBox(u"X\nY\r\nZ\n"), 0);
    EXPECT_EQ(Lines(d), u"one\nabcdXef\n    Y\n    Z");
    d.Undo();
    EXPECT_EQ(Lines(d), u"one\nabcdef");
}

// The box covers "bc", "hi" and "no". The first two are replaced by "12" and "34"; the third has
// no pasted line to match and is just deleted, giving "mpqr".
TEST_F(EditBox, PasteReplacesTheBoxUnitsLineByLine) {
    Load(d, u"abcdef\nghijkl\nmnopqr");
    Box(0, 2, 1, 3);
    EXPECT_EQ(d.PasteBox(u"12\n34"), 0);
    EXPECT_EQ(Lines(d), u"a12def\ng34jkl\nmpqr");
    d.Undo();
    EXPECT_EQ(Lines(d), u"abcdef\nghijkl\nmnopqr");
}
