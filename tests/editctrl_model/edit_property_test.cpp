// Random editing against a std::u16string reference: typing, insertions, deletions, box
// operations, and undo and redo back to the original text and forward to the final one.
#include <gtest/gtest.h>

#include <random>

#include "EditTestSupport.h"
#include "platform/window/seams.h"

namespace {

// Random operations go both to the model and to a simple string with a cursor offset, and Check
// compares text, cursor, line count and total after each step. The string holds LF breaks, while
// EditPos holds column and line, so Offset converts between them. Box operations have no
// counterpart in the string; there it copies the model, and the undo tests cover them. Each run is
// seeded from the test parameter, so a failing seed can be repeated.
bool IsHigh(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLow(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Turns CRLF, a lone CR and a lone LF into one LF each, so "a\r\nb\rc\nd" becomes "a\nb\nc\nd".
// The LF after a CR is skipped, as it would otherwise count as a second break.
std::u16string Normalize(const std::u16string& s) {
    std::u16string out;
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] == u'\r') {
            out += u'\n';
            if (i + 1 < s.size() && s[i + 1] == u'\n')
                i++;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The reference: the text with LF breaks and the cursor as an offset into it.
struct Reference {
    std::u16string text;
    size_t cursor = 0;

    // Steps over p.line breaks, then adds the column. In "ab\ncd", {1, 1} gives 3 + 1 = 4. The
    // line must exist in the text, because a failed find would wrap the offset round to 0.
    size_t Offset(EditPos p) const {
        size_t off = 0;
        for (int line = 0; line < p.line; line++)
            off = text.find(u'\n', off) + 1;
        return off + size_t(p.column);
    }
    void Insert(const std::u16string& s) {
        text.insert(cursor, s);
        cursor += s.size();
    }
    void Backspace() {
        if (cursor == 0)
            return;
        // Both halves of a pair go at once; a lone surrogate counts as one unit.
        size_t n = (cursor >= 2 && IsLow(text[cursor - 1]) && IsHigh(text[cursor - 2])) ? 2 : 1;
        text.erase(cursor - n, n);
        cursor -= n;
    }
    void Delete() {
        if (cursor >= text.size())
            return;
        size_t n =
            (cursor + 1 < text.size() && IsHigh(text[cursor]) && IsLow(text[cursor + 1])) ? 2 : 1;
        text.erase(cursor, n);
    }
};

class EditProperty : public ::testing::TestWithParam<int> {
protected:
    // A failed ASSERT returns from Check but not from its callers, so the test loops also look at
    // HasFatalFailure.
    void Check(const char* op) {
        SCOPED_TRACE(op);
        ASSERT_EQ(Lines(d), ref.text);
        ASSERT_EQ(ref.Offset(d.GetCursor()), ref.cursor);
        int breaks = int(std::count(ref.text.begin(), ref.text.end(), u'\n'));
        ASSERT_EQ(d.GetLineCount(), breaks + 1);
        ASSERT_EQ(d.GetTotal(), int(ref.text.size()) - breaks);
    }
    EditPos RandomPos() {
        int line = int(rng() % unsigned(d.GetLineCount()));
        // The column runs from 0 to one past the line end, so clamping gets used, and the divisor
        // is at least 2 even for an empty line. ClampPos also moves a column out of the middle of
        // a pair.
        EditPos p = {int(rng() % unsigned(d.GetLineLength(line) + 2)), line};
        d.ClampPos(p);
        return p;
    }
    void RandomBox() {
        CEditDispData& disp = d.GetDispData();
        EditPos a = RandomPos(), b = RandomPos();
        disp.m_selStart = a;
        disp.m_selEnd = b;
        disp.m_box = 1;
        // The two edges are drawn separately, so the left one can be the larger.
        disp.m_boxX1 = int(rng() % 64);
        disp.m_boxX2 = int(rng() % 64);
    }
    void Step();

    std::mt19937 rng;
    CEditData d;
    Reference ref;
};

void EditProperty::Step() {
    static const char16_t* kPieces[] = {u"foo", u"\r\n",         u"\n",       u"\r", u"\U0001F600",
                                        u"x y", u"a\r\nb\rc\nd", u"かな漢字", u"\t"};
    static const char16_t kTyped[] = u"ab  xyあ\t\r";
    switch (rng() % 12) {
    case 0:
    case 1:
    case 2: {
        // The size is reduced by one to leave out the terminating null.
        char16_t c = kTyped[rng() % (std::size(kTyped) - 1)];
        d.TypeChar(c);
        ref.Insert(c == u'\r' ? u"\n" : std::u16string(1, c));
        return Check("type");
    }
    case 3:
        // Nothing is compared between the halves; the reference takes the pair as a whole.
        d.TypeChar(0xD83D);
        d.TypeChar(0xDE03);
        ref.Insert(u"\U0001F603");
        return Check("type pair");
    case 4: {
        std::u16string s = kPieces[rng() % std::size(kPieces)];
        d.InsertText(s.c_str(), 1);
        ref.Insert(Normalize(s));
        return Check("insert");
    }
    case 5:
        d.Backspace();
        ref.Backspace();
        return Check("backspace");
    case 6:
        if (!d.IsCursorAtTextEnd()) {
            d.DeleteChar();
            ref.Delete();
        }
        return Check("delete");
    case 7:
    case 8: {
        EditPos p = RandomPos();
        d.MoveCursorTo(p.line, p.column);
        // The reference takes its cursor from where the model put it after the move.
        ref.cursor = ref.Offset(d.GetCursor());
        return Check("move");
    }
    case 9: {
        EditPos a = RandomPos(), b = RandomPos();
        d.DeleteRange(a, b, 1);
        // The reference text is still unchanged here, so both offsets refer to the text before the
        // deletion. The positions may come in either order, hence the min and max.
        size_t x = ref.Offset(a), y = ref.Offset(b);
        ref.text.erase(std::min(x, y), std::max(x, y) - std::min(x, y));
        ref.cursor = std::min(x, y);
        return Check("delete range");
    }
    default: {
        // Box operations: the reference follows the model, the undo check below covers them.
        RandomBox();
        if (rng() % 2)
            d.DeleteBox();
        else
            d.PasteBox(u"P\nQR\n");
        // A selection left here would carry over into the steps that follow.
        d.GetDispData().ClearSelection();
        ref.text = Lines(d);
        ref.cursor = ref.Offset(d.GetCursor());
        return Check("box");
    }
    }
}

} // namespace

TEST_P(EditProperty, RandomEditsMatchTheReferenceAndUndoRestoresTheOriginal) {
    static const char16_t* kStarts[] = {u"", u"one\r\ntwo\r\nthree", u"a\nb\n\nc", u"x\ry\rz",
                                        u"\U0001F600a\U0001F601\nb"};
    rng.seed(unsigned(GetParam()));
    MeasuredWidths widths(d);
    SetBeepHook([](UINT) {});
    std::u16string start = kStarts[GetParam() % std::size(kStarts)];
    Load(d, start);
    ref.text = Normalize(start);
    ref.cursor = 0;
    ASSERT_EQ(Lines(d), ref.text);
    for (int i = 0; i < 400 && !HasFatalFailure(); i++)
        Step();
    std::u16string final = Lines(d);
    int undone = 0;
    // Undoes the whole history, counting the steps; redo must then give the same count and the
    // same final text.
    while (d.Undo() == 0)
        undone++;
    EXPECT_EQ(Lines(d), Normalize(start));
    EXPECT_FALSE(d.IsModified());
    int redone = 0;
    while (d.Redo() == 0)
        redone++;
    EXPECT_EQ(redone, undone);
    EXPECT_EQ(Lines(d), final);
    SetBeepHook({});
}

TEST_P(EditProperty, UndoThenRedoReturnsToEachIntermediateText) {
    rng.seed(unsigned(GetParam()) * 7919u + 1u);
    MeasuredWidths widths(d);
    Load(d, u"start\ntext");
    ref.text = u"start\ntext";
    for (int i = 0; i < 150 && !HasFatalFailure(); i++) {
        Step();
        if (rng() % 10 != 0)
            continue;
        std::u16string now = Lines(d);
        // Up to four steps are undone, fewer if the history runs out, and just that many are
        // redone.
        int k = int(rng() % 4) + 1, done = 0;
        for (; done < k && d.Undo() == 0; done++) {
        }
        for (int j = 0; j < done; j++)
            ASSERT_EQ(d.Redo(), 0);
        ASSERT_EQ(Lines(d), now);
        ref.text = now;
        // Undo and redo move the model's cursor, so the reference takes it over before the next
        // step.
        ref.cursor = ref.Offset(d.GetCursor());
    }
}

// Range leaves out its upper end, so the seeds are 1 to 10, and each of the five start texts is
// used twice.
INSTANTIATE_TEST_SUITE_P(Seeds, EditProperty, ::testing::Range(1, 11));
