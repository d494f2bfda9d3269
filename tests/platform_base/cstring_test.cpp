// CString: clamping at the edges and the class library's behaviour the program relies on.
#include <gtest/gtest.h>

#include "platform/base/CString.h"

namespace {

// Checks that positions and lengths outside the text are cut to what is there, while a search or a
// character read beyond the end gives -1 or 0. The other tests cover editing, splitting, buffer
// access and UTF-8.
TEST(CString, OutOfRangeIsClamped) {
    CString s(u"abcdef");
    EXPECT_EQ(s.Left(-1), u"");
    EXPECT_EQ(s.Left(99), u"abcdef");
    EXPECT_EQ(s.Mid(4), u"ef");
    // The start is raised to 0 and the count stays 3, so the result is not shortened to one
    // character.
    EXPECT_EQ(s.Mid(-2, 3), u"abc");
    EXPECT_EQ(s.Mid(9), u"");
    EXPECT_EQ(s.Right(2), u"ef");
    EXPECT_EQ(s.GetAt(6), 0);
    EXPECT_EQ(s.Find(u'c', 10), -1);
    CString d(u"abc");
    d.Delete(1, 99);
    EXPECT_EQ(d, u"a");
    d.Insert(99, u"z");
    EXPECT_EQ(d, u"az");
}

TEST(CString, EditingOperations) {
    CString s(u"  a,b,,c  ");
    s.Trim();
    EXPECT_EQ(s, u"a,b,,c");
    EXPECT_EQ(s.Replace(u",", u"、"), 3);
    EXPECT_EQ(s, u"a、b、、c");
    CString t(u"x'y'z");
    t.Replace(u"'", u"''");
    EXPECT_EQ(t, u"x''y''z");
    CString u(u"abc");
    EXPECT_EQ(u.CompareNoCase(u"ABC"), 0);
    EXPECT_EQ(CString(u"ａ").CompareNoCase(u"Ａ") == 0, false); // folding is ASCII here
    // Carries the position between calls; the double blank gives no empty token, and -1 marks the
    // end.
    int pos = 0;
    CString in(u"a b  c");
    EXPECT_EQ(in.Tokenize(u" ", pos), u"a");
    EXPECT_EQ(in.Tokenize(u" ", pos), u"b");
    EXPECT_EQ(in.Tokenize(u" ", pos), u"c");
    EXPECT_EQ(in.Tokenize(u" ", pos), u"");
    EXPECT_EQ(pos, -1);
}

TEST(CString, BufferAndUtf8) {
    CString s;
    WCHAR* p = s.GetBuffer(10);
    p[0] = u'あ';
    p[1] = 0;
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 1);
    EXPECT_EQ(CString::FromUtf8("日本").ToUtf8(), "日本");
}

} // namespace
