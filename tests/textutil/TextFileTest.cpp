// Tests of encoding detection, the chunked decoders and CTextFile's line reading.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <iconv.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/support/temp_dir.h"
#include "textutil/CKanjiDecoder.h"
#include "textutil/CTextFile.h"
#include "textutil/KanjiCode.h"

// Converters opened in this process: the code-page conversions reach iconv_open through this
// definition, which counts and hands on to the C library's.
std::atomic<int> g_converterOpens{0};

// The dynamic linker looks in the executable before the C library, so a call to this name binds
// here. The signature and C linkage have to stay those of the C library, or callers would no
// longer resolve to this definition.
extern "C" iconv_t iconv_open(const char* to, const char* from) {
    using Open = iconv_t (*)(const char*, const char*);
    // RTLD_NEXT starts the search after the object that holds this code. An ordinary lookup could
    // return this very function, and the call below would then recurse without end. The static
    // makes the lookup happen once, on the first call, under the language's thread-safe
    // initialisation.
    static const Open real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "iconv_open"));
    // Counted before the call is handed on, so an open that fails counts as well.
    ++g_converterOpens;
    return real(to, from);
}

namespace {

using Bytes = std::string;

// clang-format off
// One text and its bytes in the code pages (made by an independent encoder).
const std::u16string kText = u"日本語のテキスト、ABC。\r\n漢字かなカナ123\n\\End of 行\r\n";
// Many second bytes lie in the ASCII range, such as 0x65 in 0x83 0x65, so a reader has to track
// pairs and cannot judge a byte alone. The 0x5C after the lone 0x0A is a real backslash at the
// start of the third line.
const Bytes kSjis =
    "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x65\x83\x4C\x83\x58\x83\x67\x81\x41\x41\x42\x43\x81\x42"
    "\x0D\x0A\x8A\xBF\x8E\x9A\x82\xA9\x82\xC8\x83\x4A\x83\x69\x31\x32\x33\x0A\x5C\x45\x6E\x64\x20"
    "\x6F\x66\x20\x8D\x73\x0D\x0A";
// Both bytes of a two-byte character have the high bit set. They are the values of the ISO-2022-JP
// text plus 0x80: 0x46 0x7C there is 0xC6 0xFC here.
const Bytes kEuc =
    "\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xCE\xA5\xC6\xA5\xAD\xA5\xB9\xA5\xC8\xA1\xA2\x41\x42\x43\xA1\xA3"
    "\x0D\x0A\xB4\xC1\xBB\xFA\xA4\xAB\xA4\xCA\xA5\xAB\xA5\xCA\x31\x32\x33\x0A\x5C\x45\x6E\x64\x20"
    "\x6F\x66\x20\xB9\xD4\x0D\x0A";
// ESC $ B (1B 24 42) switches to two-byte characters and ESC ( B (1B 28 42) back to ASCII. Without
// the escapes, 0x46 0x7C would read as "F|", so the decoder's mode has to survive from one piece
// to the next. This text returns to ASCII before each line end.
const Bytes kJis =
    "\x1B\x24\x42\x46\x7C\x4B\x5C\x38\x6C\x24\x4E\x25\x46\x25\x2D\x25\x39\x25\x48\x21\x22\x1B\x28"
    "\x42\x41\x42\x43\x1B\x24\x42\x21\x23\x1B\x28\x42\x0D\x0A\x1B\x24\x42\x34\x41\x3B\x7A\x24\x2B"
    "\x24\x4A\x25\x2B\x25\x4A\x1B\x28\x42\x31\x32\x33\x0A\x5C\x45\x6E\x64\x20\x6F\x66\x20\x1B\x24"
    "\x42\x39\x54\x1B\x28\x42\x0D\x0A";
// clang-format on

Bytes Utf8(const std::u16string& s) {
    Bytes out;
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        // Joins a surrogate pair into one code point. For D842 DFB7: 0x42 << 10 is 0x10800, plus
        // 0x10000 is 0x20800, plus 0x3B7 is 0x20BB7. The low half is taken without a check, so the
        // text passed in has to be well formed; a high half in last place goes on to the
        // three-byte branch.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size()) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            // The low half is used up here; without this step it would be encoded a second time by
            // itself.
            ++i;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // For U+3042 the three bytes are 0xE0 | 3 = E3, 0x80 | 1 = 81 and 0x80 | 2 = 82.
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Writes units, not characters, so a surrogate pair comes out as two units in their order. No
// signature is added; callers that want one put FF FE or FE FF in front.
Bytes Utf16(const std::u16string& s, bool bigEndian) {
    Bytes out;
    for (char16_t c : s) {
        char hi = char(c >> 8), lo = char(c & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

// The pointer is a view into the string and ends with it. The length has to travel separately,
// because the UTF-16 samples contain zero bytes.
const BYTE* B(const Bytes& b) {
    return reinterpret_cast<const BYTE*>(b.data());
}

// Decodes the input as consecutive pieces through one decoder, so whatever it holds back at the
// end of a piece meets the bytes of the next. For 8 bytes and cuts {2, 5} the pieces are [0,2),
// [2,5) and [5,8); with no cuts there is one piece.
std::u16string DecodeInPieces(int code, const Bytes& bytes, const std::vector<size_t>& cuts) {
    CKanjiDecoder decoder(code);
    std::u16string out;
    size_t from = 0;
    for (size_t cut : cuts) {
        // The offsets must not decrease and must not pass the end of the bytes: the subtraction is
        // unsigned and would wrap to a huge length.
        decoder.Decode(B(bytes) + from, cut - from, out);
        from = cut;
    }
    decoder.Decode(B(bytes) + from, bytes.size() - from, out);
    // Until this call the decoder cannot know that no more bytes follow. A sequence left open at
    // the end, such as the E3 81 in "a\xE3\x81", is settled no earlier than here.
    decoder.Finish(out);
    return out;
}

// The code serves two ways: as the answer expected from detection and as the decoder's input.
struct Encoded {
    const char* name;
    int code;
    Bytes bytes;
};

// UTF-16 without a signature is absent here and has a test with a text of its own. UTF-8 appears
// twice with different codes, so the detected code also tells whether the signature was present.
std::vector<Encoded> AllEncodings() {
    return {
        {"Shift_JIS", KANJI_SJIS, kSjis},
        {"EUC-JP", KANJI_EUC, kEuc},
        {"ISO-2022-JP", KANJI_JIS, kJis},
        {"UTF-8 with signature", KANJI_UTF8, "\xEF\xBB\xBF" + Utf8(kText)},
        {"UTF-8", KANJI_UTF8_NOSIG, Utf8(kText)},
        {"UTF-16LE with signature", KANJI_UNICODE, "\xFF\xFE" + Utf16(kText, false)},
        {"UTF-16BE with signature", KANJI_UTF16BE, "\xFE\xFF" + Utf16(kText, true)},
    };
}

TEST(KanjiCodeTest, DetectsEveryEncodingOfOneText) {
    for (const Encoded& e : AllEncodings()) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(DetectKanjiCode(B(e.bytes), e.bytes.size()), e.code);
    }
}

TEST(KanjiCodeTest, DetectionTable) {
    struct Row {
        const char* name;
        // Samples with zero bytes pass their length explicitly, since the constructor from a plain
        // literal would stop at the first zero.
        Bytes sample;
        // The rows fix the order of the decisions. An escape at the start means JIS, but the same
        // escape after 0xB0 does not. The bytes E3 81 A6 E3 83 81 fit two UTF-8 characters and
        // also split into Shift_JIS units, and that tie goes to Shift_JIS. Input that each scorer
        // turns down ends as EUC-JP, while empty and ASCII input ends as Shift_JIS.
        int code;
    } rows[] = {
        {"empty", "", KANJI_SJIS},
        {"ASCII only", "select 1;\r\n", KANJI_SJIS},
        {"one ASCII byte", "a", KANJI_SJIS},
        {"UTF-16LE without signature", Bytes("A\0B\0", 4), KANJI_UNICODE_NOSIG},
        {"UTF-16BE without signature", Bytes("\0A\0B", 4), KANJI_UTF16BE_NOSIG},
        {"JIS escape at the start", "\x1B$B$\"\x1B(B", KANJI_JIS},
        {"JIS escape after a high byte", "\xB0\x1B$B$\"\x1B(Babcdef", KANJI_SJIS},
        {"equal Shift_JIS and UTF-8 scores", "\xE3\x81\xA6\xE3\x83\x81zzzzz", KANJI_SJIS},
        {"no scorer accepts it", "ab\xFF\xFF\xFF\xFFxyzw", KANJI_EUC},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(DetectKanjiCode(B(r.sample), r.sample.size()), r.code);
    }
    // Calls the scorer directly, which shows that the tie is already resolved there and not by the
    // steps around it.
    Bytes tie = "\xE3\x81\xA6\xE3\x83\x81zzzzz";
    EXPECT_EQ(DetectKanjiCodeByScore(B(tie), tie.size()), KANJI_SJIS);
    // The scorer may answer "unknown", whereas full detection gives a Shift_JIS result even for
    // one ASCII byte.
    EXPECT_EQ(DetectKanjiCodeByScore(B(kSjis), 4), KANJI_UNKNOWN); // too short to score
}

TEST(KanjiCodeTest, UnsignedUtf16OfAsciiLikeText) {
    // Katakana and the yen sign never make two bytes of 0x01-0x7F in a row in either order.
    const std::u16string text = u"ABC￥カタカナ￥\r\nxyz￥データ￥\r\n";
    // The same text in both byte orders: 'A' is 41 00 in little-endian and 00 41 in big-endian,
    // and the detected code has to tell them apart.
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        Bytes bytes = Utf16(text, big);
        int code = DetectKanjiCode(B(bytes), bytes.size());
        EXPECT_EQ(code, big ? KANJI_UTF16BE_NOSIG : KANJI_UNICODE_NOSIG);
        EXPECT_EQ(DecodeInPieces(code, bytes, {}), text);
    }
}

TEST(KanjiCodeTest, LineEndTypes) {
    struct Row {
        std::u16string text;
        // The largest number of units to look at. With "ab\r\n", 2 stops before the CR, and 3 sees
        // the CR but not the LF and so reports a lone CR. The value 99 exceeds each text, so the
        // search has to stop at the terminator.
        int count;
        int type;
    } rows[] = {
        {u"ab\r\ncd", 99, LINE_FEED_CRLF}, {u"ab\ncd\r\n", 99, LINE_FEED_LF},
        {u"ab\rcd\n", 99, LINE_FEED_CR},   {u"abcd", 99, LINE_FEED_NONE},
        {u"ab\r\n", 2, LINE_FEED_NONE},    {u"ab\r\n", 3, LINE_FEED_CR},
        {u"", 99, LINE_FEED_NONE},
    };
    for (const Row& r : rows) {
        // Narrowing unit by unit is right here because the texts are pure ASCII.
        SCOPED_TRACE(std::string(r.text.begin(), r.text.end()) + "/" + std::to_string(r.count));
        EXPECT_EQ(GetLineEndType(r.text.c_str(), r.count), r.type);
        // Rows with 99 are in effect unlimited, so the variant without a count has to agree with
        // them. The shorter counts have no counterpart there.
        if (r.count == 99) {
            EXPECT_EQ(GetStrLineEndType(r.text.c_str()), r.type);
        }
    }
    EXPECT_EQ(std::u16string(GetLineEndTypeName(LINE_FEED_CRLF)), u"CR+LF(\\r\\n)");
    EXPECT_EQ(std::u16string(GetKanjiCodeName(KANJI_UTF16BE_NOSIG)), u"UTF16BE(no signature)");
}

TEST(KanjiDecoderTest, EveryCutGivesTheSameText) {
    for (const Encoded& e : AllEncodings()) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(DecodeInPieces(e.code, e.bytes, {}), kText);
        // Offsets 0 and size are included, which makes one of the two pieces empty; an empty piece
        // must change nothing. ASSERT stops at the first bad offset instead of printing a failure
        // for each later one.
        for (size_t cut = 0; cut <= e.bytes.size(); ++cut)
            ASSERT_EQ(DecodeInPieces(e.code, e.bytes, {cut}), kText) << "cut at " << cut;
        // One cut splits a three-byte character as 1+2 or 2+1. Cutting everywhere gives 1+1+1, so
        // a partly read character has to survive more than one call.
        std::vector<size_t> everyByte;
        for (size_t i = 1; i < e.bytes.size(); ++i)
            everyByte.push_back(i);
        EXPECT_EQ(DecodeInPieces(e.code, e.bytes, everyByte), kText);
    }
}

TEST(KanjiDecoderTest, SpecialSequences) {
    struct Row {
        const char* name;
        int code;
        // Some literals are written in two parts because a hex escape swallows each hex digit
        // after it: "\x8F" directly followed by "A" would be read as \x8FA.
        Bytes bytes;
        // Bad input is treated differently per encoding. Shift_JIS, EUC-JP and ISO-2022-JP drop
        // what they cannot read and keep the ordinary byte after it, so "a\x82\nb" still has its
        // line feed. UTF-8 gives one question mark per invalid byte, so ED A0 80 becomes three.
        std::u16string text;
    } rows[] = {
        {"CP932 mapping of backslash, tilde, wave dash, circled one", KANJI_SJIS,
         "\\~\x81\x60\x87\x40", u"\\~\uFF5E\u2460"},
        {"Shift_JIS half-width katakana", KANJI_SJIS, "\xB6\xC0", u"ｶﾀ"},
        {"Shift_JIS lead byte before a line feed is dropped", KANJI_SJIS, "a\x82\nb", u"a\nb"},
        {"Shift_JIS lead byte at the end is dropped", KANJI_SJIS, "ab\x82", u"ab"},
        {"EUC-JP half-width katakana", KANJI_EUC, "\x8E\xB6\x8E\xC0", u"ｶﾀ"},
        {"EUC-JP JIS X 0212 is dropped", KANJI_EUC, "a\x8F\xB0\xA1z", u"az"},
        {"EUC-JP stray 8F at the end keeps what follows", KANJI_EUC,
         "a\x8F"
         "A",
         u"aA"},
        {"ISO-2022-JP lone ESC at the end", KANJI_JIS, "ab\x1B", u"ab"},
        {"ISO-2022-JP katakana set", KANJI_JIS, "\x1B(I\x36\x40\x1B(Bx", u"ｶﾀx"},
        {"ISO-2022-JP shift out and in", KANJI_JIS,
         "a\x0E\x36\x40\x0F"
         "b",
         u"aｶﾀb"},
        {"ISO-2022-JP line end inside kanji mode", KANJI_JIS, "\x1B$B$\"\r\n$\"\x1B(B",
         u"あ\r\nあ"},
        {"ISO-2022-JP unknown escape is dropped", KANJI_JIS,
         "a\x1B"
         "Nb",
         u"ab"},
        {"UTF-8 four bytes give a surrogate pair", KANJI_UTF8_NOSIG, "\xF0\xA0\xAE\xB7",
         u"\U00020BB7"},
        {"UTF-8 invalid bytes become question marks", KANJI_UTF8_NOSIG,
         "a\xFF\x80"
         "b\xC0\xAF",
         u"a??b??"},
        {"UTF-8 encoded surrogate is invalid", KANJI_UTF8_NOSIG, "\xED\xA0\x80", u"???"},
        {"UTF-8 incomplete sequence at the end", KANJI_UTF8_NOSIG, "a\xE3\x81", u"a??"},
        {"UTF-8 signature only once", KANJI_UTF8,
         "\xEF\xBB\xBF\xEF\xBB\xBF"
         "a",
         u"\uFEFFa"},
        {"UTF-16 without its signature keeps the first unit", KANJI_UNICODE, Bytes("a\0b\0", 4),
         u"ab"},
        {"UTF-16 odd last byte is dropped", KANJI_UNICODE_NOSIG, Bytes("a\0b", 3), u"a"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(DecodeInPieces(r.code, r.bytes, {}), r.text);
        // The result for damaged input must not depend on where a chunk ends, so each inner offset
        // is tried. EXPECT lets the remaining offsets run after a failure.
        for (size_t cut = 1; cut < r.bytes.size(); ++cut)
            EXPECT_EQ(DecodeInPieces(r.code, r.bytes, {cut}), r.text) << "cut at " << cut;
    }
}

// A temporary folder with files written byte by byte.
class TextFileTest : public testing::Test {
protected:
    // A fatal failure here makes the framework skip the test body, so no test runs without its
    // folder.
    void SetUp() override {
        ASSERT_TRUE(m_temp.Ok());
        m_dir = m_temp.Path();
    }
    // The number of files written so far names the next one (f0.txt, f1.txt), so one test can
    // write several without overwriting. The returned path is widened byte by byte, which is right
    // for an ASCII path.
    std::u16string Write(const Bytes& bytes) {
        std::string path = m_dir + "/f" + std::to_string(m_files.size()) + ".txt";
        // Binary mode states that the bytes go out as given; the tests depend on exact CR and LF
        // positions.
        FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::fclose(f);
        m_files.push_back(path);
        return std::u16string(path.begin(), path.end());
    }
    // Lines come back with their line ends attached. A failed open gives a marker line that no
    // expected list contains, so it surfaces in the caller's comparison.
    static std::vector<std::u16string> ReadAll(const std::u16string& path, int* code = nullptr) {
        CTextFile file;
        std::vector<std::u16string> lines;
        if (!file.Open(path.c_str(), u"r"))
            return {u"<not opened>"};
        // Asked before the first read: the encoding is already decided by Open.
        if (code)
            *code = file.GetKanjiCode();
        std::u16string line;
        while (file.ReadLine(line))
            lines.push_back(line);
        // The call that finds the end also has to empty the caller's string, so the previous line
        // does not linger in it.
        EXPECT_TRUE(line.empty());
        return lines;
    }
    TestTempDir m_temp{"qv-textfile"};
    std::string m_dir;
    std::vector<std::string> m_files;
};

TEST_F(TextFileTest, EveryEncodingReadsTheSameLines) {
    const std::vector<std::u16string> expected = {u"日本語のテキスト、ABC。\r\n",
                                                  u"漢字かなカナ123\n", u"\\End of 行\r\n"};
    for (const Encoded& e : AllEncodings()) {
        SCOPED_TRACE(e.name);
        int code = 0;
        EXPECT_EQ(ReadAll(Write(e.bytes), &code), expected);
        EXPECT_EQ(code, e.code);
    }
}

TEST_F(TextFileTest, ChunkBoundaries) {
    // Fills offsets 0 to 4094, so the next byte lands on 4095, the last of a 4096-byte chunk, and
    // the one after it opens the next chunk.
    const Bytes a4095(4095, 'a');
    const std::u16string u4095(4095, u'a');
    const std::u16string u4094(4094, u'a');
    struct Row {
        const char* name;
        // Prefixes count towards the position. The UTF-8 row has 3 signature bytes and 4092
        // letters, which puts E3 at 4095 and its two followers in the next chunk. The UTF-16 rows
        // have 2 + 2 * 2043 = 4088 bytes in front, so the next unit takes 4088 and 4089 and its
        // partner starts at 4090.
        Bytes bytes;
        std::vector<std::u16string> lines;
    } rows[] = {
        {"CR at byte 4095, LF at 4096", a4095 + "\r\nx\r\n", {u4095 + u"\r\n", u"x\r\n"}},
        {"CR at byte 4095, then no LF", a4095 + "\rx\n", {u4095 + u"\r", u"x\n"}},
        {"CR as the very last byte at 4095", a4095 + "\r", {u4095 + u"\r"}},
        {"Shift_JIS lead byte at 4095",
         a4095 + "\x82\xA0\x82\xA2\r\n",
         {u4095 + u"\u3042\u3044\r\n"}},
        {"UTF-8 sequence split at 4096",
         "\xEF\xBB\xBF" + Bytes(4092, 'a') + "\xE3\x81\x82\n",
         {std::u16string(4092, u'a') + u"あ\n"}},
        {"escape split at 4096", Bytes(4094, 'a') + "\x1B$B$\"\x1B(B\n", {u4094 + u"あ\n"}},
        {"JIS character split at 4096",
         Bytes(4092, 'a') + "\x1B$B$\"\x1B(B\n",
         {std::u16string(4092, u'a') + u"あ\n"}},
        {"surrogate pair split at 4090",
         "\xFF\xFE" + Utf16(std::u16string(2043, u'a') + u"\U00020BB7\n", false),
         {std::u16string(2043, u'a') + u"\U00020BB7\n"}},
        {"UTF-16 CR at the chunk end",
         "\xFF\xFE" + Utf16(std::u16string(2043, u'a') + u"\r\nz", false),
         {std::u16string(2043, u'a') + u"\r\n", u"z"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(ReadAll(Write(r.bytes)), r.lines);
    }
}

TEST_F(TextFileTest, LongLinesAndLastLineWithoutLineEnd) {
    std::u16string longLine;
    Bytes sjis;
    // 6000 two-byte characters make a line of 12000 bytes, which spans several chunks before its
    // line end appears.
    for (int i = 0; i < 6000; ++i) {
        longLine += u"漢";
        sjis += "\x8A\xBF";
    }
    EXPECT_EQ(ReadAll(Write(sjis + "\r\nlast")),
              (std::vector<std::u16string>{longLine + u"\r\n", u"last"}));
    EXPECT_EQ(ReadAll(Write(Bytes(100000, 'q'))),
              std::vector<std::u16string>{std::u16string(100000, u'q')});
    // CR, LF and CR LF may be mixed in one file, and each ends a line. The empty line at the end
    // is returned as "\r\n", while an empty file below gives no line at all.
    EXPECT_EQ(ReadAll(Write("a\rb\nc\r\n\r\n")),
              (std::vector<std::u16string>{u"a\r", u"b\n", u"c\r\n", u"\r\n"}));
    EXPECT_EQ(ReadAll(Write("")), std::vector<std::u16string>{});
}

// A pair the CP932 table lacks (0x85 0x40) in every line, so in every chunk of the file: the
// pairs are dropped and the file is decoded in whole chunks, through one converter as a clean
// file is, instead of character by character with a converter each.
TEST_F(TextFileTest, UnmappedShiftJisPairsAreDroppedWithOneConverterPerFile) {
    // 18 bytes a line, or 20 with the extra pair, times 2000 gives 36000 and 40000 bytes, so both
    // files need many chunks of 4096 bytes.
    const Bytes line = "\x93\xFA\x96\x7B\x8C\xEA select 1;\r\n";             // 日本語
    const Bytes unmapped = "\x93\xFA\x85\x40\x96\x7B\x8C\xEA select 1;\r\n"; // 日?本語
    Bytes clean, withPairs;
    for (int i = 0; i < 2000; ++i) {
        clean += line;
        withPairs += unmapped;
    }
    const std::vector<std::u16string> expected(2000, u"日本語 select 1;\r\n");
    struct Row {
        const char* name;
        const Bytes& bytes;
    } rows[] = {{"clean", clean}, {"an unmapped pair in every line", withPairs}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::u16string path = Write(r.bytes);
        // Taken after the file is written and directly before the read, so the difference counts
        // this read alone.
        int before = g_converterOpens;
        EXPECT_EQ(ReadAll(path), expected);
        // The lower bound proves that the counting definition is really reached. Without it, a
        // count stuck at 0 would satisfy the upper bound.
        EXPECT_GE(g_converterOpens - before, 1);
        EXPECT_LE(g_converterOpens - before, 2) << "converters opened for one file";
    }
}

TEST_F(TextFileTest, OpenModesAndReopening) {
    std::u16string path = Write("one\ntwo\n");
    CTextFile file;
    // An unknown mode is refused although the file exists, and the object then behaves as closed.
    EXPECT_EQ(file.Open(path.c_str(), u"x"), 0);
    std::u16string line;
    EXPECT_EQ(file.ReadLine(line), nullptr);
    ASSERT_EQ(file.Open(path.c_str(), u"rb"), 1);
    EXPECT_EQ(file.GetMode(), u"rb");
    EXPECT_EQ(file.GetKanjiCode(), KANJI_SJIS);
    ASSERT_NE(file.ReadLine(line), nullptr);
    EXPECT_EQ(line, u"one\n");
    // Opening again with the kept name and mode starts from the beginning.
    std::u16string name = file.GetFileName(), mode = file.GetMode();
    file.Close();
    EXPECT_EQ(file.ReadLine(line), nullptr);
    ASSERT_EQ(file.Open(name.c_str(), mode.c_str()), 1);
    CString first;
    ASSERT_NE(file.ReadLine(first), nullptr);
    EXPECT_EQ(first.str(), u"one\n");
    EXPECT_EQ(file.Open((path + u".missing").c_str(), u"r"), 0);
    // Linux lets a directory be opened for reading and fails only when it is read, so a result of
    // 0 needs more than a successful open call.
    EXPECT_EQ(file.Open(std::u16string(m_dir.begin(), m_dir.end()).c_str(), u"r"), 0);

    std::u16string created = path + u".new";
    m_files.push_back(std::string(created.begin(), created.end()));
    // Write mode creates the file. There is nothing to detect, so the code stays unknown, and
    // reading from it gives null at once.
    ASSERT_EQ(file.Open(created.c_str(), u"w"), 1);
    EXPECT_EQ(file.GetKanjiCode(), KANJI_UNKNOWN);
    EXPECT_EQ(file.ReadLine(line), nullptr);
    file.Close();
    EXPECT_EQ(access(std::string(created.begin(), created.end()).c_str(), F_OK), 0);
}

} // namespace
