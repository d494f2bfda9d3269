// Mixed line breaks kept through an edit: each line found unchanged among the loaded ones keeps
// its own break.
#include "editctrl/KeptLineBreaks.h"

#include <algorithm>

#include "editctrl/CEditData.h"
#include "editctrl/EditPos.h"

namespace {

enum : unsigned char { kBreakCRLF = 1, kBreakLF = 2, kBreakCR = 3 };

const WCHAR* BreakText(unsigned char kind) {
    return kind == kBreakLF ? u"\n" : kind == kBreakCR ? u"\r" : u"\r\n";
}

// The line breaks of text in order.
std::vector<unsigned char> ScanBreaks(const WCHAR* text) {
    std::vector<unsigned char> kinds;
    for (const WCHAR* p = text; *p; p++) {
        if (*p == u'\r' && p[1] == u'\n') {
            kinds.push_back(kBreakCRLF);
            p++;
        } else if (*p == u'\r') {
            kinds.push_back(kBreakCR);
        } else if (*p == u'\n') {
            kinds.push_back(kBreakLF);
        }
    }
    return kinds;
}

int LineFeedTypeOf(unsigned char kind) {
    return kind == kBreakLF ? LINE_FEED_LF : kind == kBreakCR ? LINE_FEED_CR : LINE_FEED_CRLF;
}

// The lines of text between its breaks.
std::vector<std::u16string> SplitLines(const WCHAR* text) {
    std::vector<std::u16string> lines(1);
    for (const WCHAR* p = text; *p; p++) {
        if (*p == u'\r' || *p == u'\n') {
            if (*p == u'\r' && p[1] == u'\n')
                p++;
            lines.emplace_back();
        } else {
            lines.back() += *p;
        }
    }
    return lines;
}

// The kind most breaks have; of kinds met equally often, the one met first.
unsigned char MostCommonBreak(const std::vector<unsigned char>& kinds) {
    int count[4] = {};
    for (unsigned char k : kinds)
        count[k]++;
    unsigned char best = kinds.empty() ? (unsigned char)kBreakCRLF : kinds[0];
    for (unsigned char k : kinds)
        if (count[k] > count[best])
            best = k;
    return best;
}

// Pairs the lines of two runs that are equal, keeping their order (a longest common
// subsequence): pairs[i] is the old line of new line i, or -1. Runs too long for the table
// stay unpaired.
void PairEqualLines(const std::vector<std::u16string>& old, size_t o0, size_t o1,
                    const std::vector<std::u16string_view>& now, size_t n0, size_t n1,
                    std::vector<int>& pairs) {
    size_t k = o1 - o0, m = n1 - n0;
    if (k == 0 || m == 0 || k * m > 4000000)
        return;
    std::vector<unsigned short> table((k + 1) * (m + 1), 0);
    auto at = [&](size_t i, size_t j) -> unsigned short& { return table[i * (m + 1) + j]; };
    for (size_t i = k; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            at(i, j) = old[o0 + i] == now[n0 + j] ? at(i + 1, j + 1) + 1
                                                  : std::max(at(i + 1, j), at(i, j + 1));
    for (size_t i = 0, j = 0; i < k && j < m;) {
        if (old[o0 + i] == now[n0 + j])
            pairs[n0 + j++] = int(o0 + i++);
        else if (at(i + 1, j) >= at(i, j + 1))
            i++;
        else
            j++;
    }
}

} // namespace

int KeptLineBreaks::Load(const WCHAR* text) {
    std::vector<unsigned char> kinds = ScanBreaks(text ? text : u"");
    Clear();
    if (std::any_of(kinds.begin(), kinds.end(), [&](unsigned char k) { return k != kinds[0]; })) {
        m_breaks = kinds;
        m_lines = SplitLines(text);
    }
    return kinds.empty() ? LINE_FEED_LF : LineFeedTypeOf(kinds[0]);
}

void KeptLineBreaks::Clear() {
    m_breaks.clear();
    m_lines.clear();
}

CString KeptLineBreaks::Text(const CEditData& d) const {
    std::vector<std::u16string_view> lines;
    for (int i = 0; i < d.GetLineCount(); i++)
        lines.emplace_back(d.GetLineText(i), size_t(d.GetLineLength(i)));
    std::vector<unsigned char> breaks = Breaks(lines);
    std::u16string all;
    for (size_t i = 0; i < lines.size(); i++) {
        if (i > 0)
            all += BreakText(breaks[i - 1]);
        all.append(lines[i]);
    }
    return CString(std::move(all));
}

// A line found unchanged among the loaded ones keeps the break it had; so does a line
// edited in place (as many lines changed as stand between unchanged ones); every other line
// (a new one, or the former last line) takes the cell's most common kind.
std::vector<unsigned char>
KeptLineBreaks::Breaks(const std::vector<std::u16string_view>& now) const {
    const std::vector<std::u16string>& old = m_lines;
    size_t n = now.size(), o = old.size();
    std::vector<int> pairs(n, -1); // the loaded line of each edited line, or -1
    size_t head = 0, tail = 0;
    while (head < n && head < o && now[head] == old[head]) {
        pairs[head] = int(head);
        head++;
    }
    while (tail < n - head && tail < o - head && now[n - 1 - tail] == old[o - 1 - tail]) {
        pairs[n - 1 - tail] = int(o - 1 - tail);
        tail++;
    }
    if (n - tail - head == o - tail - head) {
        for (size_t i = head; i < n - tail; i++)
            pairs[i] = int(i);
    } else {
        PairEqualLines(old, head, o - tail, now, head, n - tail, pairs);
    }
    unsigned char common = MostCommonBreak(m_breaks);
    std::vector<unsigned char> breaks(n > 0 ? n - 1 : 0, common);
    for (size_t i = 0; i + 1 < n; i++)
        if (pairs[i] >= 0 && size_t(pairs[i]) < m_breaks.size())
            breaks[i] = m_breaks[size_t(pairs[i])];
    // The break before the first unchanged line of the end is the one that stood there, also
    // when the lines before it were joined or split. When either text has no changed line in
    // between, that break is the last one of the unchanged start, which keeps its own.
    if (tail > 0 && n - tail > head && o - tail > head)
        breaks[n - tail - 1] = m_breaks[o - tail - 1];
    return breaks;
}
