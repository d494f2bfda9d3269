// Helpers of the regular-expression tests.
#include "RegexTestUtil.h"

// Line breaks come out as the visible escapes \n and \r, so a failure message stays on one line. A
// surrogate without its partner is not combined and goes through the three-byte branch like other
// units of its size.
std::string Utf8(const std::u16string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        // The bound on i + 1 comes before the read of the second half. For D83D DE00 the sum is
        // 0x10000 + 0xF400 + 0x200 = 0x1F600, and the increment of i consumes that second half.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x80) {
            out += (char)c;
        } else if (c < 0x800) {
            out += (char)(0xC0 | (c >> 6));
            out += (char)(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += (char)(0xE0 | (c >> 12));
            out += (char)(0x80 | ((c >> 6) & 0x3F));
            out += (char)(0x80 | (c & 0x3F));
        } else {
            out += (char)(0xF0 | (c >> 18));
            out += (char)(0x80 | ((c >> 12) & 0x3F));
            out += (char)(0x80 | ((c >> 6) & 0x3F));
            out += (char)(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Captures are cut by column alone, so text must be the single-line string that the program last
// searched. A negative length marks a group that took no part; an empty capture has length 0 and
// adds nothing between the bars.
std::u16string CaptureList(const RegexProgram* program, const std::u16string& text) {
    std::u16string out;
    for (int g = 1; g <= RegexGetGroupCount(program); ++g) {
        if (g > 1)
            out += u"|";
        const RegexCapture* c = RegexGetCapture(program, g);
        if (c->length < 0)
            out += u"-";
        else
            out += text.substr(c->startColumn, c->length);
    }
    return out;
}

SearchOutcome SearchOnce(const std::u16string& pattern, int options, const std::u16string& text,
                         int startColumn) {
    SearchOutcome o;
    RegexProgram* p = RegexCompile(pattern.c_str(), options);
    if (!p) {
        o.result = -100;
        return o;
    }
    o.result = RegexSearchStr(p, text.c_str(), startColumn, &o.column, &o.length);
    // Captures belong to the program and are read before it is freed. For no match and for too
    // complex alike the column is forced to -1.
    if (o.result == 1)
        o.captures = CaptureList(p, text);
    else
        o.column = -1;
    RegexFree(p);
    return o;
}
