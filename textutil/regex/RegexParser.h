// Reads a pattern (or a plain text) into the node tree of a program.
#pragma once

#include "textutil/regex/RegexProgram.h"

#include <functional>
#include <string>
#include <vector>

// Upper bounds that keep a pattern from exhausting memory or the stack while it compiles (a
// plain text has no node bound: its runs of characters become string nodes).
constexpr int REGEX_MAX_NODES = 100000;
constexpr int REGEX_MAX_REPEAT = 65535;
constexpr int REGEX_MAX_NESTING = 250;

class RegexParser {
public:
    // plain: the whole text is literal (as inside \Q...\E, without a terminating \E).
    RegexParser(RegexProgram* program, const WCHAR* pattern, bool plain);

    // Builds program->root, the group tables and the group count. false: invalid pattern or
    // one beyond the bounds above.
    bool Parse();
    // Every node made, in the order made.
    const std::vector<RegexNode*>& Nodes() const { return m_nodes; }

private:
    // A piece of tree: entered at first; tail->next is still open. length is the fixed length
    // in characters, or -1 when it varies.
    struct Frag {
        RegexNode* first;
        RegexNode* tail;
        int length;
        bool canBeEmpty;
    };
    typedef std::function<bool(Frag*)> CopyFn;

    bool ParseAlternation(Frag* out);
    bool ParseSequence(Frag* out);
    bool ParseQuoted(Frag* atom, CopyFn* copy, Frag* seq, bool* haveSeq);
    bool ParseAtom(Frag* out, bool* isAtom);
    bool ParseRepeat(Frag* atom, const CopyFn& copy);
    bool ParseBraces(int* min, int* max);
    bool BuildRepeat(Frag* atom, const CopyFn& copy, int min, int max, bool lazy);
    bool BuildLoop(Frag* body, bool plus, bool lazy);
    bool BuildOptionals(const CopyFn& take, int count, bool lazy, Frag* out);
    bool BuildPossessive(Frag* atom, int min, int max);
    bool ParseGroup(Frag* out, bool* isAtom);
    bool ParseGroupBody(Frag* out);
    bool ParseSpecialGroup(Frag* out, bool* isAtom);
    bool ParseOptions(Frag* out, bool* isAtom);
    bool ParseCapture(Frag* out, const std::u16string* name);
    bool ParseLookaround(Frag* out, int kind);
    bool ParseCall(Frag* out);
    bool ParseConditional(Frag* out);
    bool ParseCondition(RegexNode** cond);
    bool ParseEscape(Frag* out);
    bool ParseHex(char32_t* code);
    bool ParseBackref(int firstDigit, Frag* out);
    bool ParseGNumber(Frag* out);
    bool ParseName(char32_t closer, std::u16string* name);
    bool ParseClass(Frag* out);
    bool SkipComments();
    void JoinCrLf();

    RegexNode* NewNode(int kind);
    bool MakeSimple(int kind, int length, bool canBeEmpty, Frag* out);
    bool MakeChar(char32_t c, Frag* out);
    bool MakeEmpty(Frag* out);
    // A string node of the plain text's characters [from, to).
    bool MakeString(size_t from, size_t to, Frag* out);
    static constexpr size_t kPlainRun = 4096;
    bool MakeSetClass(char32_t escape, Frag* out);
    void Append(Frag* seq, bool* have, const Frag& piece);
    const WCHAR* StoreName(const std::u16string& name);
    int GroupByName(const std::u16string& name) const;
    int NodeFlags() const;

    bool AtEnd() const { return m_pos >= m_pat.size(); }
    char32_t Peek(size_t ahead = 0) const {
        return m_pos + ahead < m_pat.size() ? m_pat[m_pos + ahead] : 0;
    }
    bool Eat(char32_t c);

    RegexProgram* m_program;
    std::u32string m_pat;
    size_t m_pos = 0;
    bool m_plain;
    int m_options;
    int m_groupTotal = 0; // capture parentheses opened so far, the eleventh on included
    int m_depth = 0;
    std::vector<RegexNode*> m_nodes;
};
