// Fuzz target of the regular-expression engine: compile, search every match and expand a
// template, over UTF-16 input split into options, pattern, text and template.
#include "textutil/regex/Regex.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Input: UTF-16 units (little-endian byte pairs); the first unit's low bits are the options,
// then pattern, text and template separated by U+0001. Bounded so that a pattern's
// backtracking over the text stays quick.
constexpr size_t kMaxPattern = 48;
constexpr size_t kMaxText = 20;

void SearchAll(RegexProgram* p, const std::u16string& text, const std::u16string& templ) {
    RegexTextSource src;
    RegexInitStrSource(&src, text.c_str());
    int column = 0;
    for (int n = 0; n < 64 && column <= (int)text.size(); ++n) {
        int at = -1, length = -1;
        int r = RegexSearchStr(p, text.c_str(), column, &at, &length);
        if (r == REGEX_TOO_COMPLEX)
            return; // the same again would only take as long
        if (r != 1)
            break;
        if (at < column || length < 0 || at + length > (int)text.size())
            __builtin_trap();
        TextPos s, e;
        RegexGetLastMatch(p, &s, &e);
        int count = RegexExpandReplace(&src, &s, &e, templ.c_str(), p, nullptr);
        std::vector<WCHAR> out(count);
        if (RegexExpandReplace(&src, &s, &e, templ.c_str(), p, out.data()) != count ||
            out[count - 1] != 0)
            __builtin_trap();
        column = at + (length > 0 ? length : 1);
    }
    RegexTestStr(p, text.c_str());
    RegexSearchSource(p, &src);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    std::vector<std::u16string> parts(1);
    int options = data[0] & 7;
    for (size_t i = 2; i + 1 < size; i += 2) {
        char16_t u = (char16_t)(data[i] | (data[i + 1] << 8));
        if (u == 1 && parts.size() < 3)
            parts.emplace_back();
        else if (u != 0)
            parts.back() += u;
    }
    parts.resize(3);
    if (parts[0].size() > kMaxPattern || parts[1].size() > kMaxText)
        return 0;
    if (RegexProgram* p = RegexCompile(parts[0].c_str(), options)) {
        SearchAll(p, parts[1], parts[2]);
        RegexFree(p);
    }
    if (RegexProgram* p = RegexCompilePlain(parts[0].c_str(), options)) {
        SearchAll(p, parts[1], parts[2]);
        RegexFree(p);
    }
    return 0;
}
