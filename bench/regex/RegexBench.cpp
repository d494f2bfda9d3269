// Times searches over 10 MB of mixed Japanese and ASCII text with this engine, PCRE2 (16-bit,
// interpreter) and std::regex, and prints the times and their ratios.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include "textutil/regex/Regex.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace {

// The text as lines, searched through a source like the edit text's.
class Lines {
public:
    explicit Lines(const std::u16string& text) {
        size_t start = 0;
        for (size_t i = 0; i <= text.size(); ++i) {
            if (i == text.size() || text[i] == u'\n') {
                m_lines.push_back(text.substr(start, i - start));
                start = i + 1;
            }
        }
        m_source = RegexTextSource{this,     GetPtr,      GetLine, NextChar, PrevChar, NextLine,
                                   Distance, IsLineStart, nullptr, nullptr,  nullptr,  nullptr};
    }
    const RegexTextSource* Source() const { return &m_source; }

private:
    static Lines* Self(void* u) { return static_cast<Lines*>(u); }
    static const WCHAR* GetPtr(void* u, const TextPos* p) {
        Lines* s = Self(u);
        if (p->line < 0 || p->line >= (int)s->m_lines.size())
            return u"";
        const std::u16string& l = s->m_lines[p->line];
        if (p->column < (int)l.size())
            return l.c_str() + p->column;
        return p->line + 1 == (int)s->m_lines.size() ? u"" : u"\n";
    }
    static const WCHAR* GetLine(void* u, int line, int* length) {
        Lines* s = Self(u);
        if (line < 0 || line >= (int)s->m_lines.size())
            return nullptr;
        *length = (int)s->m_lines[line].size();
        return s->m_lines[line].c_str();
    }
    static const WCHAR* NextChar(void* u, TextPos* p) {
        Lines* s = Self(u);
        const WCHAR* c = GetPtr(u, p);
        if (p->column >= (int)s->m_lines[p->line].size()) {
            ++p->line;
            p->column = 0;
        } else {
            p->column += (c[0] >= 0xD800 && c[0] <= 0xDBFF) ? 2 : 1;
        }
        return GetPtr(u, p);
    }
    static const WCHAR* PrevChar(void* u, TextPos* p) {
        Lines* s = Self(u);
        if (p->column > 0)
            --p->column;
        else if (p->line > 0)
            p->column = (int)s->m_lines[--p->line].size();
        else
            return u"";
        return GetPtr(u, p);
    }
    static const WCHAR* NextLine(void* u, TextPos* p) {
        if (p->line + 1 >= (int)Self(u)->m_lines.size())
            return nullptr;
        ++p->line;
        p->column = 0;
        return GetPtr(u, p);
    }
    static int Distance(void* u, const TextPos* a, const TextPos* b) {
        Lines* s = Self(u);
        if (a->line == b->line)
            return b->column - a->column;
        int d = (int)s->m_lines[a->line].size() - a->column + 1;
        for (int l = a->line + 1; l < b->line; ++l)
            d += (int)s->m_lines[l].size() + 1;
        return d + b->column;
    }
    static int IsLineStart(void*, const TextPos* p) { return p->column == 0; }

    std::vector<std::u16string> m_lines;
    RegexTextSource m_source;
};

std::u16string MakeText(size_t bytes) {
    static const char16_t* words[] = {
        u"the",  u"table",  u"row",  u"column", u"value", u"edit",     u"grid",
        u"東京", u"大阪",   u"京都", u"データ", u"検索",  u"置換",     u"行",
        u"列",   u"です",   u"ます", u"、",     u"。",    u"テーブル", u"ＡＢＣ",
        u"ｶﾀｶﾅ", u"select", u"from", u"where",  u"漢字",  u"ひらがな", u"update"};
    std::mt19937 rng(12345);
    std::u16string t;
    size_t units = bytes / 2;
    int lineLength = 0;
    while (t.size() < units) {
        unsigned r = rng() % 1000;
        if (r < 30) {
            t += std::u16string(u"0123456789").substr(rng() % 5, 1 + rng() % 5);
        } else if (r == 30) {
            t += (rng() % 2) ? u"Quorvin" : u"QUORVIN";
        } else {
            t += words[rng() % (sizeof words / sizeof words[0])];
        }
        lineLength += 4;
        if (lineLength > 70) {
            t += u'\n';
            lineLength = 0;
        } else {
            t += u' ';
        }
    }
    return t;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Counts the matches through the line source; -1 for an invalid pattern.
long Ours(const std::u16string& pattern, int options, const Lines& lines, double* seconds) {
    auto t0 = std::chrono::steady_clock::now();
    RegexProgram* p = RegexCompile(pattern.c_str(), options);
    if (!p)
        return -1;
    long count = 0;
    TextPos from{0, 0}, noLimit{-1, -1};
    for (;;) {
        TextPos s = from, e;
        if (RegexSearchEntry(p, lines.Source(), &s, &e, &noLimit) != 1)
            break;
        ++count;
        from = e;
        if (e.line == s.line && e.column == s.column)
            ++from.column;
    }
    RegexFree(p);
    *seconds = Seconds(t0);
    return count;
}

long Pcre(const std::u16string& pattern, bool caseless, const std::u16string& text,
          double* seconds) {
    auto t0 = std::chrono::steady_clock::now();
    int error;
    PCRE2_SIZE offset;
    uint32_t flags = PCRE2_UTF | (caseless ? PCRE2_CASELESS : 0);
    pcre2_code* re =
        pcre2_compile((PCRE2_SPTR)pattern.c_str(), pattern.size(), flags, &error, &offset, nullptr);
    if (!re)
        return -1;
    pcre2_match_data* md = pcre2_match_data_create_from_pattern(re, nullptr);
    long count = 0;
    PCRE2_SIZE start = 0;
    while (start <= text.size()) {
        int rc = pcre2_match(re, (PCRE2_SPTR)text.c_str(), text.size(), start, PCRE2_NO_UTF_CHECK,
                             md, nullptr);
        if (rc < 0)
            break;
        PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
        ++count;
        start = ov[1] > ov[0] ? ov[1] : ov[0] + 1;
    }
    pcre2_match_data_free(md);
    pcre2_code_free(re);
    *seconds = Seconds(t0);
    return count;
}

long StdRegex(const std::u16string& pattern, bool caseless, const std::wstring& text,
              double* seconds) {
    auto t0 = std::chrono::steady_clock::now();
    std::wstring wp(pattern.begin(), pattern.end());
    std::wregex re(wp,
                   caseless ? std::regex::ECMAScript | std::regex::icase : std::regex::ECMAScript);
    long count =
        std::distance(std::wsregex_iterator(text.begin(), text.end(), re), std::wsregex_iterator());
    *seconds = Seconds(t0);
    return count;
}

} // namespace

int main() {
    const std::u16string text = MakeText(10 * 1024 * 1024);
    const Lines lines(text);
    // std::regex runs on the first tenth of the text; its time is scaled up.
    std::wstring tenth(text.begin(), text.begin() + text.size() / 10);
    struct Search {
        const char* name;
        std::u16string pattern;
        bool caseless;
    };
    const Search searches[] = {
        {"literal", u"Quorvin", false},
        {"case-folded literal", u"quorvin", true},
        {"class run", u"[0-9]+", false},
        {"alternation", u"東京|大阪|京都", false},
    };
    std::printf("text: %zu UTF-16 units (%zu MB)\n", text.size(), text.size() * 2 >> 20);
    std::printf("%-20s %10s %10s %10s %8s %12s\n", "search", "matches", "ours ms", "pcre2 ms",
                "ratio", "std::regex ms");
    for (const Search& s : searches) {
        double ours = 0, pcre = 0, stdr = 0;
        long n1 = Ours(s.pattern, s.caseless ? REGEX_IGNORE_CASE : 0, lines, &ours);
        long n2 = Pcre(s.pattern, s.caseless, text, &pcre);
        StdRegex(s.pattern, s.caseless, tenth, &stdr);
        std::printf("%-20s %10ld %10.1f %10.1f %8.2f %12.1f%s\n", s.name, n1, ours * 1e3,
                    pcre * 1e3, ours / pcre, stdr * 1e4, n1 == n2 ? "" : "  (counts differ)");
    }
    std::printf("ratio = ours / pcre2 (below 1: faster); std::regex scaled from a tenth\n");
    return 0;
}
