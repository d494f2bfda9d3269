// UTF-8/UTF-16 conversion at capacity limits and the Japanese code pages.
#include <cstring>
#include <gtest/gtest.h>

#include "platform/base/textconv.h"
#include "platform/base/winconst.h"

namespace {

// Checks conversion between UTF-8, UTF-16 and the Japanese code pages, as whole strings and into
// buffers of a given capacity. The bounded cases move the capacity across a character of four
// bytes or two units, which must be written whole or not at all. The code page cases convert both
// ways, then check the Windows-style calls for sizes and failures.
const char kKanjiPair[] = "\xF0\xA0\xAE\xB7"; // U+20BB7, a surrogate pair in UTF-16

TEST(Utf, Utf8ToUtf16AtCapacity) {
    std::string src = std::string("a") + kKanjiPair + "b";
    struct Row {
        size_t cap;
        std::u16string want;
        bool complete;
    };
    // The capacity includes the terminator: 3 leaves two units, room for a but only half the pair,
    // so the result is a alone. With 4 the pair fits but b is lost, so the result is still
    // incomplete.
    const Row rows[] = {
        {0, u"", false}, {1, u"", false},          {2, u"a", false},
        {3, u"a", false}, {4, u"a\U00020BB7", false}, {5, u"a\U00020BB7b", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.cap);
        WCHAR buf[8] = {u'X', u'X', u'X', u'X', u'X', u'X', u'X', u'X'};
        bool complete = true;
        size_t n = Utf8ToUtf16(src.data(), src.size(), buf, r.cap, &complete);
        EXPECT_EQ(n, r.want.size());
        EXPECT_EQ(complete, r.complete);
        if (r.cap > 0) {
            EXPECT_EQ(std::u16string(buf), r.want);
        } else {
            EXPECT_EQ(buf[0], u'X'); // nothing written
        }
        EXPECT_EQ(buf[r.cap < 8 ? r.cap : 7], r.cap < 8 ? u'X' : buf[7]); // never beyond cap
    }
}

TEST(Utf, Utf16ToUtf8AtCapacity) {
    std::u16string src = u"あ\U00020BB7";
    // あ is 3 bytes, the pair 4.
    struct Row {
        size_t cap;
        size_t want;
    };
    // Of 7 bytes, あ takes 3 and the terminator 1, which leaves 3, one short of the pair; 8 holds 3
    // + 4 + 1.
    const Row rows[] = {{1, 0}, {3, 0}, {4, 3}, {7, 3}, {8, 7}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.cap);
        char buf[16];
        std::memset(buf, 'X', sizeof buf);
        size_t n = Utf16ToUtf8(src.data(), src.size(), buf, r.cap);
        EXPECT_EQ(n, r.want);
        EXPECT_EQ(buf[n], '\0');
        EXPECT_EQ(buf[r.cap], 'X');
    }
    EXPECT_EQ(Utf8LengthOfUtf16(src.data(), src.size()), 7u);
    EXPECT_EQ(Utf16LengthOfUtf8("\xE3\x81\x82\xF0\xA0\xAE\xB7", 7), 3u);
}

TEST(Utf, InvalidInputBecomesReplacement) {
    // The literal is split because a hex escape takes every hex digit that follows, and b is one.
    EXPECT_EQ(Utf8ToUtf16(std::string_view("a\xFF" "b")), u"a\uFFFDb");
    EXPECT_EQ(Utf8ToUtf16(std::string_view("\xE3\x81")), u"\uFFFD\uFFFD"); // truncated sequence
    // The replacement is per byte, not per sequence: three bytes give three U+FFFD.
    EXPECT_EQ(Utf8ToUtf16(std::string_view("\xED\xA0\x80")), u"\uFFFD\uFFFD\uFFFD"); // encoded surrogate
    EXPECT_EQ(Utf16ToUtf8(std::u16string_view(u"\xD800x", 2)), "\xEF\xBF\xBDx"); // lone surrogate
    EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(u"日本語\U0001F600")), u"日本語\U0001F600");
}

TEST(CodePage, Cp932IsTheWindowsTable) {
    struct Row {
        const char* bytes;
        std::u16string want;
    };
    // Bytes 5C and 7E must stay backslash and tilde, and 81 60 must be the fullwidth tilde U+FF5E,
    // not the wave dash U+301C. Each row must also encode back to the same bytes.
    const Row rows[] = {
        {"\x5C", u"\\"},       {"\x7E", u"~"},         {"\x81\x60", u"\uFF5E"},
        {"\x87\x40", u"\u2460"}, {"\x82\xA0", u"あ"},    {"\xB6\xDE", u"ｶﾞ"},
        {"\x93\xFA\x96\x7B", u"日本"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.bytes);
        std::u16string out;
        ASSERT_TRUE(DecodeCodePage(CP_SJIS, r.bytes, out));
        EXPECT_EQ(out, r.want);
        std::string back;
        ASSERT_TRUE(EncodeCodePage(CP_SJIS, r.want, back));
        EXPECT_EQ(back, r.bytes);
    }
}

TEST(CodePage, EucAndJis) {
    std::u16string text = u"漢字かなカナ abc";
    for (UINT cp : {UINT(CP_EUCJP), UINT(CP_JIS)}) {
        SCOPED_TRACE(cp);
        std::string bytes;
        ASSERT_TRUE(EncodeCodePage(cp, text, bytes));
        std::u16string back;
        ASSERT_TRUE(DecodeCodePage(cp, bytes, back));
        EXPECT_EQ(back, text);
    }
    std::string jis;
    EncodeCodePage(CP_JIS, u"あ", jis);
    // ESC $ B selects the two-byte set, $" is あ, and ESC ( B returns to ASCII at the end.
    EXPECT_EQ(jis, "\x1B$B$\"\x1B(B");
}

TEST(CodePage, InvalidBytesAndWindowsContract) {
    std::u16string out;
    ASSERT_TRUE(DecodeCodePage(CP_SJIS, std::string_view("a\x81z\xFD", 4), out));
    EXPECT_EQ(out.front(), u'a');
    EXPECT_NE(out.find(u'\uFFFD'), std::u16string::npos);

    const char src[] = "\x82\xA0\x82\xA2"; // あい
    // A zero-size destination asks for the length: four bytes make two units, with no terminator
    // counted.
    EXPECT_EQ(MultiByteToWideChar(CP_SJIS, 0, src, 4, nullptr, 0), 2);
    WCHAR one[1];
    EXPECT_EQ(MultiByteToWideChar(CP_SJIS, 0, src, 4, one, 1), 0); // does not fit
    WCHAR two[3] = {};
    EXPECT_EQ(MultiByteToWideChar(CP_SJIS, 0, src, 4, two, 3), 2);
    EXPECT_EQ(std::u16string(two, 2), u"あい");
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\xFF", 1, two, 3), 0);

    char narrow[8];
    BOOL usedDefault = FALSE;
    // The three units are a and one surrogate pair; the whole pair becomes a single default
    // character, so n is 2.
    int n = WideCharToMultiByte(CP_SJIS, 0, u"a\U0001F600", 3, narrow, 8, nullptr, &usedDefault);
    EXPECT_EQ(std::string(narrow, size_t(n)), "a?");
    EXPECT_TRUE(usedDefault);
}

} // namespace
