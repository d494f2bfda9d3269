// Timings of the edit text model: the cost of one typed character at the end of a 1 M-unit
// and a 10 M-unit text (it must not grow with the text), and replace-all of a literal.
#include <chrono>
#include <cstdio>
#include <string>

#include "editctrl/CEditData.h"

namespace {

using Clock = std::chrono::steady_clock;

// A text of lines of 63 units and a line break, units in all (line breaks not counted).
std::u16string MakeText(size_t units) {
    std::u16string line = u"select name, value from settings where owner = 'quorvin' and x";
    std::u16string text;
    text.reserve(units + units / line.size() + 1);
    size_t n = 0;
    while (n + line.size() <= units) {
        text += line;
        text += u'\n';
        n += line.size();
    }
    return text;
}

// Nanoseconds per keystroke, typing words and spaces at the end of the text.
double TypingCost(size_t units) {
    CEditData d;
    std::u16string text = MakeText(units);
    d.InsertText(text.c_str(), 1);
    d.ClearUndo();
    int last = d.GetLineCount() - 1;
    d.MoveCursorTo(last, d.GetLineLength(last));
    const int keys = 200000;
    static const char16_t kTyped[] = u"word ";
    auto t0 = Clock::now();
    for (int i = 0; i < keys; i++) {
        d.TypeChar(kTyped[i % 5]);
        if (i % 64 == 63)
            d.TypeChar(u'\r');
    }
    auto t1 = Clock::now();
    return std::chrono::duration<double, std::nano>(t1 - t0).count() / keys;
}

double ReplaceAllSeconds(size_t units, int* replaced) {
    CEditData d;
    std::u16string text = MakeText(units);
    d.InsertText(text.c_str(), 1);
    d.ClearUndo();
    RegexProgram* program = RegexCompilePlain(u"settings", 0);
    auto t0 = Clock::now();
    d.ReplaceMatches(u"preferences", 0, nullptr, nullptr, program, 0);
    auto t1 = Clock::now();
    RegexFree(program);
    *replaced = 0;
    for (int i = 0; i < d.GetLineCount(); i++)
        *replaced += std::u16string(d.GetLineText(i)).find(u"preferences") != std::u16string::npos;
    return std::chrono::duration<double>(t1 - t0).count();
}

} // namespace

int main() {
    const size_t mb = 1u << 20;
    double small = TypingCost(mb);
    double large = TypingCost(10 * mb);
    std::printf("typing at the end of  1 M units: %8.1f ns per keystroke\n", small);
    std::printf("typing at the end of 10 M units: %8.1f ns per keystroke\n", large);
    std::printf("ratio 10 M / 1 M: %.2f (goal: at most 1.5)\n", large / small);
    int replaced = 0;
    double seconds = ReplaceAllSeconds(mb, &replaced);
    std::printf("replace-all of a literal over 1 M units (%d matches replaced): %.3f s\n", replaced,
                seconds);
    return 0;
}
