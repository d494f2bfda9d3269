// The UTF-16 formatter against the specifiers the program's messages use.
#include <gtest/gtest.h>

#include "platform/base/CString.h"
#include "platform/base/textconv.h"
#include "platform/base/wformat.h"

namespace {

// Checks the UTF-16 formatter through its entry points: FormatString for the result of each
// specifier, swprintf_s for a fixed buffer, and CString for setting and then extending text. Table
// results and the CString text go through U8 before they are compared, so a mismatch prints as
// UTF-8; the buffer test compares UTF-16 units directly.
std::string U8(const std::u16string& s) { return Utf16ToUtf8(s); }

TEST(Format, SpecifierTable) {
    struct Row {
        const char* name;
        std::u16string got;
        std::u16string want;
    };
    // Every FormatString call runs while this array is built, before the loop sets a trace, so a
    // crash there names no row. Widths count the sign (-42 in %06d gives -00042), the tie 2.5
    // rounds to the even 2, and %.1s counts UTF-16 units, so a pair that needs two yields nothing.
    const Row rows[] = {
        {"count message", FormatString(u"%d件選択されました。", 1234), u"1234件選択されました。"},
        {"string count", FormatString(u"%s行処理されました。", u"3"), u"3行処理されました。"},
        {"width 6", FormatString(u"[%6d]", 42), u"[    42]"},
        {"left width", FormatString(u"[%-6d]", 42), u"[42    ]"},
        {"zero pad", FormatString(u"[%06d]", -42), u"[-00042]"},
        {"I64d", FormatString(u"%I64d", (long long)9007199254740993LL), u"9007199254740993"},
        {"lld negative", FormatString(u"%lld", (long long)-5000000000LL), u"-5000000000"},
        {"star precision", FormatString(u"%.*f", 2, 3.14159), u"3.14"},
        {"star precision 0", FormatString(u"%.*f", 0, 2.5), u"2"},
        {"version", FormatString(u"%u.%u.%u.%u", 1u, 2u, 30u, 4000u), u"1.2.30.4000"},
        {"hex", FormatString(u"%x %X %08x", 255u, 255u, 0xabcu), u"ff FF 00000abc"},
        {"char", FormatString(u"%c%c", int(u'あ'), int(u'A')), u"あA"},
        {"string width", FormatString(u"[%5s|%-5s]", u"ab", u"cd"), u"[   ab|cd   ]"},
        {"string precision", FormatString(u"%.2s", u"abcdef"), u"ab"},
        {"precision keeps pairs", FormatString(u"%.1s", u"\U00020BB7x"), u""},
        {"null string", FormatString(u"%s", static_cast<const WCHAR*>(nullptr)), u"(null)"},
        {"narrow string", FormatString(u"%S", "h\xC3\xA9"), u"h\u00e9"},
        {"percent", FormatString(u"100%%"), u"100%"},
        {"conn text", FormatString(u"%s@%s:%s.%s", u"u", u"h", u"5432", u"db"), u"u@h:5432.db"},
        {"unsigned", FormatString(u"%u", 4000000000u), u"4000000000"},
        {"long", FormatString(u"%ld", 123456789L), u"123456789"},
        {"size_t", FormatString(u"%zu", size_t(77)), u"77"},
        {"g", FormatString(u"%g", 0.5), u"0.5"},
        {"plus", FormatString(u"%+d", 5), u"+5"},
        {"star width", FormatString(u"[%*d]", 4, 7), u"[   7]"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(U8(r.got), U8(r.want));
    }
}

TEST(Format, BoundedBufferCutsOnCharacterBoundary) {
    WCHAR buf[4];
    EXPECT_EQ(swprintf_s(buf, u"%s", u"ab"), 2);
    EXPECT_EQ(std::u16string(buf), u"ab");
    // Four units hold three characters and the terminator, so abcdef is cut to abc; the call
    // returns -1 but still leaves a terminated string.
    EXPECT_EQ(swprintf_s(buf, u"%s", u"abcdef"), -1);
    EXPECT_EQ(std::u16string(buf), u"abc");
    // "ab" + a surrogate pair does not fit in 3 units: the pair is dropped whole.
    EXPECT_EQ(swprintf_s(buf, u"ab\U00020BB7"), -1);
    EXPECT_EQ(std::u16string(buf), u"ab");
}

TEST(Format, CStringFormatAndAppend) {
    CString s;
    s.Format(u"%d行", 3);
    // AppendFormat must add to the 3行 already there, not replace it.
    s.AppendFormat(u"/%s", u"終");
    EXPECT_EQ(U8(s.str()), U8(u"3行/終"));
}

} // namespace
