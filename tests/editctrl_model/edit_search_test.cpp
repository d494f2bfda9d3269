// Search and replace over the edit text: the text source, forward and backward search with
// the wrap-around questions, and replacement in the text, in a range and in a box.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "EditTestSupport.h"
#include "platform/window/seams.h"

namespace {

// Compiles patterns and runs them against the model, first through its text source, then with
// SearchInLine and Find, and last through ReplaceMatches on the whole text, a range or a box.
// Program owns the compiled pattern and frees it at scope end, so it has to outlive the searches
// that use it. Questions replaces the message box with a fixed answer and records each text shown.
// Find gives the match length and writes its position to its first argument.
struct Program {
    explicit Program(const char16_t* pattern, int options = 0)
        : p(RegexCompile(pattern, options)) {}
    ~Program() { RegexFree(p); }
    RegexProgram* p;
};

// Answers the wrap-around questions and records them.
struct Questions {
    // The hook captures this, so the object must stay in place while it is installed; the
    // destructor takes the hook out again.
    explicit Questions(int answer) {
        SetMessageBoxHook(
            [this, answer](HWND, const CString& text, const CString& caption, UINT type) {
                asked.push_back(text.str());
                EXPECT_EQ(caption.str(), u"Message");
                EXPECT_EQ(type, UINT(MB_ICONQUESTION | MB_OKCANCEL));
                return answer;
            });
    }
    ~Questions() { SetMessageBoxHook({}); }
    std::vector<std::u16string> asked;
};

const std::u16string kAtEnd =
    u"ファイルの終わりまで検索しました。\nファイルの先頭から検索しますか？";
const std::u16string kAtStart =
    u"ファイルの先頭まで検索しました。\nファイルの終わりから検索しますか？";

} // namespace

TEST(EditSearch, SourceEndsAtTheEndOfTheLastLine) {
    CEditData d;
    Load(d, u"ab\ncd");
    const RegexTextSource* src = d.GetRegexSource();
    // TextPos is written line first, then column, the reverse of EditPos.
    TextPos end = {1, 2};
    EXPECT_EQ(std::u16string(src->GetPtr(src->user, &end)), u"");
    // Moving on from the end of the text stays put, which lets a pattern that keeps reading come
    // to a stop.
    src->NextChar(src->user, &end);
    EXPECT_EQ(end.line, 1);
    EXPECT_EQ(end.column, 2);
    TextPos beyond = {2, 0};
    EXPECT_EQ(std::u16string(src->GetPtr(src->user, &beyond)), u"");
    // At the end of a line that is not the last, the source supplies a line feed, and the next
    // step goes to the start of the following line.
    TextPos lineEnd = {0, 2};
    EXPECT_EQ(std::u16string(src->GetPtr(src->user, &lineEnd)), u"\n");
    src->NextChar(src->user, &lineEnd);
    EXPECT_EQ(lineEnd.line, 1);
    EXPECT_EQ(lineEnd.column, 0);
    int length = -1;
    EXPECT_EQ(src->GetLine(src->user, 2, &length), nullptr);
    TextPos a = {0, 1}, b = {1, 1};
    // The units between are "b", the break and "c".
    EXPECT_EQ(src->Distance(src->user, &a, &b), 3);
    // A pattern that keeps taking line feeds stops at the end of the text.
    Program p(u"d\\n*$");
    EXPECT_EQ(RegexSearchSource(p.p, src), 1);
    Program q(u"d\\n");
    // No line feed follows the last line, so a pattern that demands one after "d" finds nothing.
    EXPECT_EQ(RegexSearchSource(q.p, src), 0);
}

TEST(EditSearch, PatternsMatchAcrossLinesWithOneUnitPerBreak) {
    CEditData d;
    Load(d, u"abc\ndef");
    // Matching does not depend on the newline setting: with CRLF the break still counts as one
    // unit, so "c", break and "d" have length 3.
    d.SetLineFeedType(LINE_FEED_CRLF);
    Program p(u"c\\nd");
    int length = 0;
    EXPECT_EQ(d.SearchInLine(0, 0, 1, &length, p.p), 2);
    EXPECT_EQ(length, 3);
}

struct FindCase {
    const char* name;
    const char16_t* text;
    EditPos from;
    int direction;
    EditPos expect;
};

TEST(EditSearch, FindForwardAndBackwardWithinTheText) {
    // clang-format off
    const FindCase cases[] = {
        {"forward on the same line", u"xax xa", {1, 0}, 1, {4, 0}},
        {"forward on a later line", u"ab\n\nxa", {1, 0}, 1, {0, 2}},
        {"backward on the same line", u"xa xa", {4, 0}, -1, {0, 0}},
        {"backward takes the last match before the cursor", u"xa xa xa", {7, 0}, -1, {3, 0}},
        {"backward on an earlier line", u"xa xa\nbb", {1, 1}, -1, {3, 0}},
    };
    // clang-format on
    Program p(u"xa");
    // Backward, a match has to end by the start position. In "xa xa xa" from column 7, the match
    // at 6 runs to column 8 and is passed over, so the result is 3.
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.name);
        CEditData d;
        Load(d, c.text);
        EditPos found = {-1, -1};
        // The start position is passed in and wrapping is off, so the cursor plays no part and no
        // window is needed.
        EXPECT_EQ(d.Find(&found, c.direction, 0, &c.from, nullptr, p.p), 2);
        EXPECT_EQ(found, c.expect);
    }
}

TEST(EditSearch, ForwardWrapAsksAndFindsTheMatchBeforeTheCursor) {
    CEditData d;
    Load(d, u"one\ntwo xa yy");
    d.MoveCursorTo(1, 8);
    Program p(u"xa");
    Questions q(IDOK);
    // A stand-alone value that is merely non-null; the hook answers in place of a real box, so it
    // is not used as a window.
    HWND owner = reinterpret_cast<HWND>(1);
    EditPos found = {-1, -1};
    // Without a start position the search begins at the cursor, column 8, which is past the match
    // at 4. The match is reached after the question is answered with OK.
    EXPECT_EQ(d.Find(&found, 1, 1, nullptr, owner, p.p), 2);
    EXPECT_EQ(found, (EditPos{4, 1}));
    ASSERT_EQ(q.asked.size(), 1u);
    EXPECT_EQ(q.asked[0], kAtEnd);
}

TEST(EditSearch, BackwardWrapFromTheStartSearchesFromTheLastLine) {
    CEditData d;
    Load(d, u"ab\ncd xa\nef");
    Program p(u"xa");
    Questions q(IDOK);
    EditPos found = {-1, -1};
    EXPECT_EQ(d.Find(&found, -1, 1, nullptr, reinterpret_cast<HWND>(1), p.p), 2);
    EXPECT_EQ(found, (EditPos{3, 1}));
    ASSERT_EQ(q.asked.size(), 1u);
    EXPECT_EQ(q.asked[0], kAtStart);
}

TEST(EditSearch, CancelAtTheQuestionReturnsDeclinedAndLeavesTheCursor) {
    Program p(u"xa");
    for (int direction : {1, -1}) {
        SCOPED_TRACE(direction);
        CEditData d;
        Load(d, u"xa\nbb\ncc");
        d.MoveCursorTo(1, 1);
        Questions q(IDCANCEL);
        EditPos found = {-1, -1};
        // The starting point is the text end for forward and the text start for backward, so the
        // question comes up at once. It differs from the cursor, which must stay where it is.
        EditPos from = direction == 1 ? EditPos{2, 2} : EditPos{0, 0};
        EXPECT_EQ(d.Find(&found, direction, 1, &from, reinterpret_cast<HWND>(1), p.p),
                  EDIT_FIND_DECLINED);
        EXPECT_EQ(d.GetCursor(), (EditPos{1, 1}));
        EXPECT_EQ(q.asked.size(), 1u);
    }
}

TEST(EditSearch, WithoutWrapOrWindowNothingIsAsked) {
    CEditData d;
    Load(d, u"xa\nbb");
    d.MoveCursorTo(1, 0);
    Program p(u"xa");
    Questions q(IDCANCEL);
    EditPos found = {-1, -1};
    EXPECT_EQ(d.Find(&found, 1, 0, nullptr, reinterpret_cast<HWND>(1), p.p), -1);
    EXPECT_EQ(d.Find(&found, 1, 1, nullptr, nullptr, p.p), 2);
    EXPECT_EQ(found, (EditPos{0, 0}));
    // A direction of 0 finds nothing, even with wrapping on.
    EXPECT_EQ(d.Find(&found, 0, 1, nullptr, nullptr, p.p), -1);
    EXPECT_TRUE(q.asked.empty());
}

struct ReplaceCase {
    const char* name;
    const char16_t* text;
    const char16_t* pattern;
    const char16_t* templ;
    // With 1, backslash sequences such as \1 and \n in the replacement are expanded; the rows with
    // 0 use plain text.
    int expand;
    const char16_t* expect;
};

// After each replacement the search goes on behind the inserted text, so "a" to "aa" ends. For
// "x*" in "abc" there is an empty match before each letter and one at the end, four in all, which
// gives "-a-b-c-".
TEST(EditReplace, ReplaceAllInTheWholeText) {
    // clang-format off
    const ReplaceCase cases[] = {
        {"empty matches get the replacement once each", u"abc", u"x*", u"-", 1, u"-a-b-c-"},
        {"doubling a letter does not loop", u"aXa\na", u"a", u"aa", 0, u"aaXaa\naa"},
        {"doubling with a template does not loop", u"aba", u"(a)", u"\\1\\1", 1, u"aabaa"},
        {"captures across lines", u"k1=v1\nk2=v2", u"(\\w+)=(\\w+)", u"\\2:\\1", 1, u"v1:k1\nv2:k2"},
        {"a match over a line break", u"ab\ncd", u"b\\nc", u"_", 1, u"a_d"},
        {"a replacement with a line break", u"a;b", u";", u"\\n", 1, u"a\nb"},
        {"removal", u"a1b22c", u"\\d+", u"", 1, u"abc"},
    };
    // clang-format on
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        CEditData d;
        Load(d, c.text);
        Program p(c.pattern);
        ASSERT_NE(p.p, nullptr);
        // Null range pointers select the whole text; the last argument of 0 means no box.
        EXPECT_EQ(d.ReplaceMatches(c.templ, c.expand, nullptr, nullptr, p.p, 0), 0);
        EXPECT_EQ(Lines(d), std::u16string(c.expect));
        EXPECT_EQ(d.Undo(), 0);
        EXPECT_EQ(Lines(d), std::u16string(c.text));
        EXPECT_EQ(d.Undo(), 1) << "all replacements form one step";
    }
}

TEST(EditReplace, NothingReplacedLeavesTheHistoryAlone) {
    CEditData d;
    Load(d, u"abc");
    Program p(u"zz");
    EXPECT_EQ(d.ReplaceMatches(u"y", 0, nullptr, nullptr, p.p, 0), 0);
    // The replacement returns 0 here too, so the missing undo step is what shows that nothing was
    // recorded.
    EXPECT_EQ(d.Undo(), 1);
    EXPECT_FALSE(d.IsModified());
}

TEST(EditReplace, RangeOverLinesKeepsItsEndRelativeToTheEndOfItsLine) {
    CEditData d;
    Load(d, u"a1 a2\na3 a4 a5\na6");
    Program p(u"a(\\d)");
    EditPos start = {3, 0}; // from "a2"
    // The end lies 3 units before the end of its 8-unit line. That line grows to 12, so the end is
    // written back as 12 - 3 = 9.
    EditPos end = {5, 1};   // up to after "a4"
    d.MoveCursorTo(2, 0);   // the cursor on entry is not the range start
    EXPECT_EQ(d.ReplaceMatches(u"<\\1\\1>", 1, &start, &end, p.p, 0), 0);
    EXPECT_EQ(Lines(d), u"a1 <22>\n<33> <44> a5\na6");
    EXPECT_EQ(end, (EditPos{9, 1}));
    EXPECT_EQ(d.GetCursor(), end);
}

TEST(EditReplace, RangeStartCursorReturnsToTheEntryCursor) {
    CEditData d;
    Load(d, u"xx xx xx");
    Program p(u"x");
    EditPos start = {0, 0}, end = {5, 0};
    // The cursor equals the range start, and in that case it stays there instead of moving to the
    // end. The four doubled letters move the end from 5 to 9.
    d.MoveCursorTo(0, 0);
    EXPECT_EQ(d.ReplaceMatches(u"yy", 0, &start, &end, p.p, 0), 0);
    EXPECT_EQ(Lines(d), u"yyyy yyyy xx");
    EXPECT_EQ(end, (EditPos{9, 0}));
    EXPECT_EQ(d.GetCursor(), (EditPos{0, 0}));
}

TEST(EditReplace, BoxReplacesOnlyMatchesInsideTheBox) {
    CEditData d;
    MeasuredWidths widths(d);
    Load(d, u"aaaaaa\naaaaaa\naaaaaa");
    CEditDispData& disp = d.GetDispData();
    disp.m_selStart = {0, 0};
    disp.m_selEnd = {0, 1};
    disp.m_box = 1;
    disp.m_boxX1 = 2 * 8;
    disp.m_boxX2 = 5 * 8; // columns 2 to 5
    Program p(u"aa");
    EditPos start = disp.m_selStart, end = disp.m_selEnd;
    EXPECT_EQ(d.ReplaceMatches(u"B", 0, &start, &end, p.p, 1), 0);
    // "aa" at 2 is inside; "aa" at 4 crosses the right edge and is not replaced.
    EXPECT_EQ(Lines(d), u"aaBaa\naaBaa\naaaaaa");
}

TEST(EditReplace, BoxSkipsMatchesThatSpanLines) {
    CEditData d;
    MeasuredWidths widths(d);
    Load(d, u"ab\ncd\nab");
    CEditDispData& disp = d.GetDispData();
    disp.m_selStart = {0, 0};
    disp.m_selEnd = {0, 2};
    disp.m_box = 1;
    disp.m_boxX1 = 0;
    disp.m_boxX2 = 2 * 8;
    Program p(u"b\\n?");
    EditPos start = disp.m_selStart, end = disp.m_selEnd;
    EXPECT_EQ(d.ReplaceMatches(u"X", 1, &start, &end, p.p, 1), 0);
    EXPECT_EQ(Lines(d), u"ab\ncd\naX");
}

TEST(EditSearch, RangeAssertionsFollowTheSelection) {
    CEditData d;
    Load(d, u"abab\nabab");
    CEditDispData& disp = d.GetDispData();
    disp.m_selStart = {2, 0};
    disp.m_selEnd = {2, 1};
    Program p(u"\\=Aab");
    int length = 0;
    EXPECT_EQ(d.SearchInLine(0, 0, 1, &length, p.p), 2);
    Program q(u"ab\\=z");
    EXPECT_EQ(d.SearchInLine(1, 0, 1, &length, q.p), 0);
    Program r(u"\\=^ab");
    EXPECT_EQ(d.SearchInLine(1, 0, 1, &length, r.p), 0);
    disp.ClearSelection();
    EXPECT_EQ(d.SearchInLine(0, 0, 1, &length, p.p), -1);
}

TEST(EditReplace, LiteralReplaceAllMatchesAPlainStringReplace) {
    static const char16_t* kPatterns[] = {u"ab", u"a", u"bb", u"aba"};
    static const char16_t* kReplacements[] = {u"", u"x", u"ab", u"aab", u"\n", u"ba\nb"};
    std::mt19937 rng(42);
    for (int round = 0; round < 200; round++) {
        std::u16string text;
        for (int n = int(rng() % 30); n > 0; n--)
            text += u"ab\n"[rng() % 3];
        std::u16string pattern = kPatterns[rng() % std::size(kPatterns)];
        std::u16string repl = kReplacements[rng() % std::size(kReplacements)];
        std::u16string expect = text;
        // The reference goes on behind the text it inserted, the same rule the model must follow;
        // otherwise "a" replaced by "aab" would never finish.
        for (size_t at = expect.find(pattern); at != std::u16string::npos;
             at = expect.find(pattern, at + repl.size())) {
            expect.replace(at, pattern.size(), repl);
        }
        SCOPED_TRACE(::testing::Message() << "round " << round);
        CEditData d;
        Load(d, text);
        RegexProgram* p = RegexCompilePlain(pattern.c_str(), 0);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(d.ReplaceMatches(repl.c_str(), 0, nullptr, nullptr, p, 0), 0);
        RegexFree(p);
        EXPECT_EQ(Lines(d), expect);
        // Equal texts can mean no match or a replacement by the same text, such as "ab" by "ab",
        // so the undo check is left out for both.
        if (expect != text) {
            EXPECT_EQ(d.Undo(), 0);
            EXPECT_EQ(Lines(d), text);
        }
    }
}
