// Edit window: a long line's measured widths after edits, font and tab changes and undo equal
// those of a fresh window over the same text (caret x, hit positions, display columns, the
// horizontal range), and a long line scrolled to the right is drawn where its caret says.
#include "EditWindowFixture.h"

#include <algorithm>
#include <functional>

namespace {

// A long line of mixed characters: ASCII, tabs, full-width, a surrogate pair.
std::u16string LongLine(int units) {
    const std::u16string piece = u"abc\tあいう d\xD840\xDC0B"
                                 u"efgh\t\tｶﾅ　xyz";
    std::u16string s;
    while (int(s.size()) < units)
        s += piece;
    s.resize(size_t(units));
    if (s.back() >= 0xD800 && s.back() <= 0xDBFF)
        s.back() = u'q';
    return s;
}

// Lone halves of surrogate pairs with a unit between: "H x L" again and again.
std::u16string HalvesLine(int triples) {
    std::u16string s;
    for (int i = 0; i < triples; i++)
        s += u"\xD840x\xDC0B";
    return s;
}

LOGFONTW TestFont(int height) {
    LOGFONTW lf{};
    lf.lfHeight = -height;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.lfPitchAndFamily = FIXED_PITCH;
    std::u16string face = u"ＭＳ ゴシック";
    face.copy(lf.lfFaceName, face.size());
    return lf;
}

// What a pane measures of every line: x of sample columns from the line's start, the column
// hit at sample x positions, display columns, the line widths and the horizontal range.
struct Figures {
    std::vector<int> values;
    int hScrollMax = 0;
};

Figures Measure(CEditCtrl& edit, CEditData& data) {
    Figures f;
    int hscroll = edit.GetScrollPosition(SB_HORZ) * edit.GetColumnWidth();
    for (int line = 0; line < data.GetLineCount(); line++) {
        int length = data.GetLineLength(line);
        std::vector<int> columns = {0, 1, 2, length / 3, length / 2, length - 1, length};
        for (int b = 511; b < length && b < 12000; b += 512) {
            columns.push_back(b);
            columns.push_back(b + 1);
            columns.push_back(b + 2);
        }
        for (int c : columns) {
            c = std::clamp(c, 0, length);
            CPoint p = edit.PosToPoint({c, line}, FALSE);
            int x = p.x - edit.GetLeftMargin() + hscroll;
            f.values.push_back(x);
            f.values.push_back(data.GetDisplayColumn(line, c));
            EditPos hit;
            edit.HitTest(TRUE, p.x + 3, p.y + 1, &hit);
            f.values.push_back(hit.column);
        }
        f.values.push_back(data.GetLine(line)->m_width);
    }
    f.hScrollMax = edit.GetHScrollMax();
    return f;
}

} // namespace

TEST_F(EditWindowTest, LongLineWidthsFollowEditsFontTabsAndUndo) {
    const std::u16string halves = HalvesLine(1500) + std::u16string(4000, u'a');
    Make(LongLine(9000) + u"\n" + halves + u"\n" + halves, 0, 400, 200);
    int fontHeight = 16, tabSize = data.GetDispData().GetWidths().GetTabSize();
    edit.SetFocus();

    // A fresh pane over the edited text, with the same font and tab size.
    auto expectFresh = [&](const char* step) {
        SCOPED_TRACE(step);
        CEditData freshData;
        freshData.SetLineFeedType(LINE_FEED_LF);
        std::u16string crText;
        for (char16_t c : Text())
            crText += c == u'\n' ? u'\r' : c;
        freshData.SetAllText(crText.c_str());
        freshData.GetDispData().GetWidths().SetTabSize(tabSize);
        CEditCtrl fresh;
        fresh.SetEditData(&freshData);
        ASSERT_TRUE(fresh.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL,
                                 CRect(0, 0, 400, 200), &parent, 2));
        LOGFONTW lf = TestFont(fontHeight);
        fresh.SetFont(&lf);
        fresh.ResetLayout(FALSE);
        Figures want = Measure(fresh, freshData);
        Figures got = Measure(edit, data);
        EXPECT_EQ(got.hScrollMax, want.hScrollMax);
        ASSERT_EQ(got.values.size(), want.values.size());
        for (size_t i = 0; i < want.values.size(); i++)
            ASSERT_EQ(got.values[i], want.values[i]) << "figure " << i;
        fresh.DestroyWindow();
    };
    auto insert = [&](int line, int column, const std::u16string& s) {
        data.MoveCursorTo(line, column);
        edit.InsertText(s.c_str(), FALSE);
    };

    struct Step {
        const char* name;
        std::function<void()> act;
    };
    // clang-format off
    const Step steps[] = {
        {"measured once", [&] {}},
        {"typed in the middle", [&] { data.MoveCursorTo(0, 4500); Type(u"xy\tあ"); }},
        {"typed at the end", [&] { data.MoveCursorTo(0, data.GetLineLength(0)); Type(u"zz\t"); }},
        {"backspace over a block boundary", [&] {
            data.MoveCursorTo(0, 1026);
            for (int i = 0; i < 6; i++) Key(VK_BACK);
        }},
        {"a range across blocks deleted", [&] { Select({100, 0}, {2900, 0}); Key(VK_DELETE); }},
        {"a long text with tabs pasted", [&] { insert(0, 700, LongLine(3000)); }},
        {"a pair made of two halves typed apart", [&] {
            insert(0, 2048, u"\xD840");
            insert(0, 2049, u"\xDC0B");
        }},
        {"a pair made by deleting between its halves", [&] {
            insert(0, 3000, u"\xD840-\xDC0B");
            Select({3001, 0}, {3002, 0});
            Key(VK_DELETE);
        }},
        {"pairs closed by deleting between their halves", [&] {
            // From the right, so that no later change to the left measures a block again.
            for (int i = 1499; i >= 0; i--) {
                data.MoveCursorTo(1, 3 * i + 1);
                Key(VK_DELETE);
            }
            EXPECT_EQ(std::u16string(data.GetLineText(1), 4), u"\xD840\xDC0B\xD840\xDC0B");
        }},
        {"high halves typed before every low half", [&] {
            for (int i = 1499; i >= 0; i--)
                insert(2, 3 * i + 2, u"\xD840");
            EXPECT_EQ(std::u16string(data.GetLineText(2), 4), u"\xD840x\xD840\xDC0B");
        }},
        {"the line split", [&] { data.MoveCursorTo(0, 5000); Type(u"\n"); }},
        {"the lines joined by a range", [&] { Select({4000, 0}, {10, 1}); Key(VK_DELETE); }},
        {"tab size 8", [&] {
            tabSize = 8;
            data.GetDispData().GetWidths().SetTabSize(8);
            edit.ResetLayout(FALSE);
        }},
        {"a larger font", [&] {
            fontHeight = 20;
            LOGFONTW lf = TestFont(fontHeight);
            edit.SetFont(&lf);
        }},
        {"every edit undone", [&] { for (int i = 0; i < 40; i++) edit.Undo(); }},
        {"every edit redone", [&] { for (int i = 0; i < 40; i++) edit.Redo(); }},
        {"undone again after a tab change", [&] {
            tabSize = 3;
            data.GetDispData().GetWidths().SetTabSize(3);
            edit.ResetLayout(FALSE);
            for (int i = 0; i < 40; i++) edit.Undo();
        }},
    };
    // clang-format on
    for (const Step& step : steps) {
        step.act();
        expectFresh(step.name);
    }
}

TEST_F(EditWindowTest, LongLineScrolledRightDrawsTheSelectionUnderItsColumns) {
    // No tabs: a tab would snap a misplaced x back to its stop.
    std::u16string text = LongLine(9000);
    std::replace(text.begin(), text.end(), u'\t', u'T');
    Make(text, 0, 400, 200);
    edit.SetFocus();
    EditPos from = {6000, 0}, to = {6004, 0};
    while (data.GetLineText(0)[from.column] >= 0xDC00 && data.GetLineText(0)[from.column] <= 0xDFFF)
        from.column++, to.column++;
    Select(from, to);
    PumpEvents();
    ASSERT_GT(edit.GetScrollPosition(SB_HORZ), 1000) << "the pane follows the caret";
    CEditDispData& d = data.GetDispData();
    COLORREF sel = d.GetColor(EDIT_COLOR_SELECT), bg = d.GetColor(EDIT_COLOR_BG);
    CPoint start = edit.PosToPoint(from, FALSE), end = edit.PosToPoint(to, FALSE);
    int bottom = start.y + edit.GetRowHeight() - 1; // the pixel row below the glyphs
    ASSERT_GT(start.x, edit.GetLeftMargin());
    EXPECT_EQ(Probe(start.x + 1, bottom), sel) << "the selection's first cell";
    EXPECT_EQ(Probe(end.x - 2, bottom), sel) << "the selection's last cell";
    EXPECT_EQ(Probe(start.x - 2, bottom), bg) << "before the selection";
    EXPECT_EQ(Probe(end.x + 1, bottom), bg) << "after the selection";
}
