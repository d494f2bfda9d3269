// The edit text model: line storage, neutral reads, cursor movement, word moves, the length
// limit and the modified state.
#include <gtest/gtest.h>

#include <climits>

#include "EditTestSupport.h"
#include "platform/window/seams.h"
#include "textutil/CUndoGroup.h"
#include "textutil/CUndoHistory.h"

// Each test sets up a CEditData text, runs one group of operations and compares text, cursor and
// flags with hand-worked results. Load fills the model and Lines reads it back as one string with
// LF breaks. Positions count UTF-16 units, so a character stored as a surrogate pair takes two
// columns. Undo returns 0 after undoing a step and 1 when none is left, which both the loops and
// the single checks rely on. Tests that reach the length limit install a beep hook and remove it
// again before they end.
TEST(EditModel, NewModelHasOneEmptyLineAndOutOfRangeReadsAreNeutral) {
    CEditData d;
    EXPECT_EQ(d.GetLineCount(), 1);
    EXPECT_EQ(d.GetTotal(), 0);
    for (int i : {-1, 1, 100}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::u16string(d.GetLineText(i)), u"");
        EXPECT_EQ(d.GetLineLength(i), 0);
        EXPECT_EQ(d.GetLine(i), CEditLine::SharedEmpty());
        EXPECT_EQ(d.GetLine(i)->m_changeStamp, -1);
        EXPECT_EQ(d.GetCharAt(i, 0), 0u);
    }
    EXPECT_FALSE(d.IsModified());
}

TEST(EditModel, LineArrayKeepsOrderAcrossGapMovesAndGrowth) {
    CEditData d;
    Load(d, u"");
    // Insert lines at scattered places so the gap moves back and forth and the array grows.
    std::u16string expect;
    for (int i = 0; i < 300; i++) {
        int line = (i * 7) % d.GetLineCount();
        d.MoveCursorTo(line, 0);
        std::u16string t = u"L" + std::u16string(1, char16_t(u'a' + i % 26)) + u"\r";
        d.InsertText(t.c_str(), 1);
    }
    EXPECT_EQ(d.GetLineCount(), 301);
    int total = 0;
    for (int i = 0; i < d.GetLineCount(); i++)
        total += d.GetLineLength(i);
    EXPECT_EQ(total, d.GetTotal());
    // Each pass adds two characters and one break, and GetTotal leaves breaks out, so 300 passes
    // give 600.
    EXPECT_EQ(total, 600);
    // Undoing until nothing is left must bring back the empty text, which also takes the line
    // array back through its removals.
    while (d.Undo() == 0) {
    }
    EXPECT_EQ(Lines(d), u"");
}

struct MoveCase {
    const char* name;
    const char16_t* text;
    EditPos from;
    int n;
    EditPos expect;
};

TEST(EditModel, MoveCharsCrossesLineBreaksAndPairsAsOneCharacter) {
    // clang-format off
    const MoveCase cases[] = {
        {"end of line to next line", u"ab\ncd", {2, 0}, 1, {0, 1}},
        {"start of line to previous end", u"ab\ncd", {0, 1}, -1, {2, 0}},
        {"stays at text end", u"ab\ncd", {2, 1}, 1, {2, 1}},
        {"stays at text start", u"ab\ncd", {0, 0}, -1, {0, 0}},
        {"pair forward", u"a\U0001F600b", {1, 0}, 1, {3, 0}},
        {"pair backward", u"a\U0001F600b", {3, 0}, -1, {1, 0}},
        {"several over a break", u"ab\ncd", {1, 0}, 3, {1, 1}},
    };
    // clang-format on
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        CEditData d;
        Load(d, c.text);
        EditPos p = c.from;
        // MoveChars changes p in place and leaves it alone at either end of the text. A break
        // counts as one step: from {1, 0} in "ab\ncd", three steps go to {2, 0}, then {0, 1}, then
        // {1, 1}.
        d.MoveChars(p, c.n);
        EXPECT_EQ(p, c.expect);
    }
}

TEST(EditModel, ClampAndLineMovesKeepPositionsOnCharacterBoundaries) {
    CEditData d;
    Load(d, u"x\U0001F600y\nabc\n0123456789AB");
    EditPos inside = {2, 0};
    d.ClampPos(inside);
    EXPECT_EQ(inside, (EditPos{1, 0}));
    // The line is limited to 2, and the column to that line's length of 12.
    EditPos far = {99, 99};
    d.ClampPos(far);
    EXPECT_EQ(far, (EditPos{12, 2}));
    // Column 10 does not exist in "abc", so the move up ends at that line's length, 3.
    EditPos p = {10, 2};
    d.MoveLines(p, -1);
    EXPECT_EQ(p, (EditPos{3, 1}));
    EditPos q = {2, 2};
    d.MoveLines(q, -2);
    EXPECT_EQ(q, (EditPos{1, 0})); // column 2 lies inside the pair
    // MoveCursorTo takes the line first, the reverse of EditPos. From the same place where
    // MoveLines reached column 3, MoveCursorLines is expected at column 0, so the two are not
    // interchangeable.
    d.MoveCursorTo(2, 10);
    d.MoveCursorLines(-1);
    EXPECT_EQ(d.GetCursor(), (EditPos{0, 1}));
}

struct WordCase {
    const char* name;
    const char16_t* text;
    int direction;
    int from;
    // The expected column after each successive move, so the list's length is also the number of
    // moves.
    std::vector<int> stops;
};

TEST(EditModel, WordMovesFollowCharacterClasses) {
    // clang-format off
    const WordCase cases[] = {
        {"letters and a space", u"abc def", 1, 0, {3, 4, 7}},
        {"back over letters and a space", u"abc def", -1, 7, {4, 3, 0}},
        {"hiragana then katakana", u"ひらがなカタカナ", 1, 0, {4, 8}},
        {"katakana with prolonged sound mark", u"カーテンです", 1, 0, {4, 6}},
        {"prolonged mark after hiragana", u"らーめんラーメン", 1, 0, {4, 8}},
        {"kanji then hiragana", u"漢字かな", 1, 0, {2, 4}},
        {"full-width digits then punctuation", u"１２！？ａ", 1, 0, {2, 4, 5}},
        {"half-width katakana", u"ｶﾀｶﾅabc", 1, 0, {4, 7}},
    };
    // clang-format on
    for (const WordCase& c : cases) {
        SCOPED_TRACE(c.name);
        CEditData d;
        Load(d, c.text);
        d.MoveCursorTo(0, c.from);
        // The cursor is not put back between moves; each one starts where the last stopped. For
        // "abc def" the space is a stop of its own: 3, then 4, then 7.
        for (int stop : c.stops) {
            d.MoveWord(c.direction);
            EXPECT_EQ(d.GetCursor().column, stop);
        }
    }
}

TEST(EditModel, WordMovesPassLineEndsOnlyFromTheEnd) {
    CEditData d;
    Load(d, u"ab\ncd");
    d.MoveCursorTo(0, 2);
    // One move from the line end just crosses the break; it does not run on through "cd". The move
    // back from column 0 mirrors this.
    d.MoveWord(1);
    EXPECT_EQ(d.GetCursor(), (EditPos{0, 1}));
    d.MoveWord(-1);
    EXPECT_EQ(d.GetCursor(), (EditPos{2, 0}));
}

struct LimitCase {
    const char* name;
    const char16_t* text;
    int newline;
    bool acceptsChar;
    bool acceptsBreak;
};

// A text fits if its characters plus the newline length per break stay within 10. Two lines of 4
// use 4 + 2 + 4 = 10 with CRLF, but 9 with LF, where one more character fits. Typing a break needs
// 2 free units even with LF: it is refused at 9 used and accepted at 8.
TEST(EditModel, LengthLimitCountsLineBreaksAtTheNewlineLength) {
    // clang-format off
    const LimitCase cases[] = {
        {"9 units CRLF", u"123456789", LINE_FEED_CRLF, true, false},
        {"10 units CRLF", u"1234567890", LINE_FEED_CRLF, false, false},
        {"two lines of 4 CRLF (used 10)", u"1234\n5678", LINE_FEED_CRLF, false, false},
        {"two lines of 4 LF (used 9)", u"1234\n5678", LINE_FEED_LF, true, false},
        {"8 units LF: a break needs 2", u"12345678", LINE_FEED_LF, true, true},
    };
    // clang-format on
    RecordingPane pane;
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        int beeps = 0;
        SetBeepHook([&](UINT) { beeps++; });
        for (bool lineBreak : {false, true}) {
            CEditData d;
            Load(d, c.text);
            d.SetLineFeedType(c.newline);
            d.SetMaxLength(10);
            // Column 99 is past the end, so the cursor lands at the end of the last line.
            d.MoveCursorTo(d.GetLineCount() - 1, 99);
            // A character raises the total and a break raises the line count, so the sum grows by
            // one for either kind when it is accepted.
            int before = d.GetTotal() + d.GetLineCount();
            beeps = 0;
            int r = d.TypeChar(lineBreak ? u'\r' : u'x');
            bool accepted = lineBreak ? c.acceptsBreak : c.acceptsChar;
            EXPECT_EQ(r, accepted ? 0 : 1) << (lineBreak ? "break" : "char");
            EXPECT_EQ(d.GetTotal() + d.GetLineCount(), before + (accepted ? 1 : 0));
            EXPECT_EQ(beeps, accepted ? 0 : 1);
        }
        // The hook refers to beeps, which goes out of scope with this pass, so it has to be
        // removed first.
        SetBeepHook({});
    }
}

TEST(EditModel, LimitRefusingALowSurrogateTakesBackItsHighSurrogate) {
    CEditData d;
    Load(d, u"12345678");
    d.SetMaxLength(9);
    d.MoveCursorTo(0, 8);
    SetBeepHook([](UINT) {});
    // The high half fits as the ninth unit; the low half would be the tenth. Refusing the low half
    // alone would leave an unpaired surrogate in the text.
    EXPECT_EQ(d.TypeChar(0xD83D), 0);
    EXPECT_EQ(d.TypeChar(0xDE00), 1);
    SetBeepHook({});
    EXPECT_EQ(Lines(d), u"12345678");
    EXPECT_EQ(d.GetTotal(), 8);
    // A step is still there to undo, but it must not change the text, as the typed half is already
    // gone.
    EXPECT_EQ(d.Undo(), 0);
    EXPECT_EQ(Lines(d), u"12345678");
}

TEST(EditModel, MaxLengthIntMaxAndZeroMeanNoLimit) {
    CEditData d;
    d.SetMaxLength(INT_MAX);
    EXPECT_EQ(d.GetMaxLength(), -1);
    // Zero also means unlimited, so typing 50 characters must not be refused.
    d.SetMaxLength(0);
    Load(d, u"");
    for (int i = 0; i < 50; i++)
        EXPECT_EQ(d.TypeChar(u'a'), 0);
    EXPECT_EQ(d.GetTotal(), 50);
}

TEST(EditModel, UndoBackToTheCleanStepClearsStampsAndModified) {
    CEditData d;
    Load(d, u"one\ntwo\nthree");
    d.MoveCursorTo(1, 3);
    d.TypeChar(u'x');
    d.MoveCursorTo(2, 0);
    d.TypeChar(u'y');
    EXPECT_TRUE(d.IsModified());
    EXPECT_TRUE(d.IsLineChanged(1));
    EXPECT_TRUE(d.IsLineChanged(2));
    EXPECT_FALSE(d.IsLineChanged(0));
    // The two characters are separate steps: after one undo the text still differs from the loaded
    // one, and the second reaches the clean step.
    d.Undo();
    EXPECT_TRUE(d.IsModified());
    d.Undo();
    EXPECT_FALSE(d.IsModified());
    for (int i = 0; i < 3; i++)
        EXPECT_FALSE(d.IsLineChanged(i)) << i;
    d.Redo();
    EXPECT_TRUE(d.IsModified());
    EXPECT_TRUE(d.IsLineChanged(1));
}

TEST(EditModel, CleanStepDiscardedByTheRingReadsModified) {
    // Two levels: only the last step can be undone, so after two changes the clean text is
    // out of reach and undoing the last change must not read as unmodified.
    CEditData d;
    d.TypeChar(u'a');
    // The space does not join the step of the letter before it, so one undo removes the space and
    // leaves "a".
    d.TypeChar(u' ');
    EXPECT_EQ(d.Undo(), 0);
    EXPECT_EQ(Lines(d), u"a");
    EXPECT_TRUE(d.IsModified());
    EXPECT_EQ(d.Undo(), 1);
    EXPECT_TRUE(d.IsModified());
    d.Redo();
    EXPECT_TRUE(d.IsModified());
}

TEST(EditModel, CleanStateLeftAmongRedoStepsIsLostByANewChange) {
    CEditData d;
    Load(d, u"");
    d.TypeChar(u'a');
    d.MarkClean();
    // The clean mark sits on "a", so going back to the empty text counts as modified, although the
    // test began there.
    d.Undo();
    EXPECT_TRUE(d.IsModified());
    d.TypeChar(u'b'); // the redo step that held the clean text is gone
    EXPECT_TRUE(d.IsModified());
    d.Undo();
    EXPECT_TRUE(d.IsModified());
}

TEST(EditModel, NewUndoLevelsKeepOnlyACleanText) {
    CEditData d;
    d.SetUndoLevels(10);
    EXPECT_FALSE(d.IsModified());
    d.TypeChar(u'a');
    d.SetUndoLevels(10); // the changed text stays modified with a fresh history
    EXPECT_TRUE(d.IsModified());
    EXPECT_EQ(d.Undo(), 1);
    // Unlike SetUndoLevels, ClearUndo takes the current text as the clean one, even though it
    // holds a typed character.
    d.ClearUndo();
    EXPECT_FALSE(d.IsModified());
    d.ClearAll();
    EXPECT_EQ(Lines(d), u"");
    EXPECT_FALSE(d.IsModified());
    EXPECT_EQ(d.GetMaxLength(), -1);
}

TEST(EditModel, CharacterReadsAroundTheCursor) {
    CEditData d;
    Load(d, u"a\U0001F600\nb");
    d.MoveCursorTo(0, 1);
    EXPECT_EQ(d.GetCursorChar(), char32_t(0x1F600));
    EXPECT_EQ(d.GetPrevChar(), char32_t(u'a'));
    // The pair covers columns 1 and 2, so column 3 is the line end. The following line does not
    // show through: the character read there is 0.
    d.MoveCursorTo(0, 3);
    EXPECT_TRUE(d.IsCursorAtLineEnd());
    EXPECT_FALSE(d.IsCursorAtTextEnd());
    EXPECT_EQ(d.GetCursorChar(), 0u);
    EXPECT_EQ(d.GetPrevChar(), char32_t(0x1F600));
    d.MoveCursorTo(1, 1);
    EXPECT_TRUE(d.IsCursorAtTextEnd());
    d.MoveCursorTo(0, 0);
    EXPECT_EQ(d.GetPrevChar(), 0u);
    EXPECT_EQ(d.GetCharAt(0, -1), 0u);
    EXPECT_EQ(d.GetCharAt(1, 1), 0u);
}

TEST(EditModel, GroupsOpenedByTheOwnerCountAsOneStepEach) {
    CEditData d;
    Load(d, u"abc");
    d.MoveCursorTo(0, 3);
    {
        CUndoGroup group;
        group.Begin(d.GetUndo(), 1); // deferred: enters the ring when it ends
        // Typed outside a group, the space would start a new step; here the three characters come
        // back out with one undo.
        d.TypeChar(u'x');
        d.TypeChar(u' ');
        d.TypeChar(u'y');
    }
    EXPECT_TRUE(d.IsModified());
    {
        CUndoGroup group;
        group.Begin(d.GetUndo(), 0);
        // The insertion and the backspace leave a single "z", and one undo has to reverse both.
        d.InsertText(u"zz", 1);
        d.Backspace();
    }
    {
        CUndoGroup group; // records nothing: dropped
        group.Begin(d.GetUndo(), 0);
    }
    EXPECT_EQ(Lines(d), u"abcx yz");
    // This must undo the "zz" group. Had the empty group entered the history, this call would have
    // changed nothing.
    d.Undo();
    EXPECT_EQ(Lines(d), u"abcx y");
    EXPECT_TRUE(d.IsModified());
    d.Undo();
    EXPECT_EQ(Lines(d), u"abc");
    EXPECT_FALSE(d.IsModified());
    d.Redo();
    EXPECT_TRUE(d.IsModified());
}
