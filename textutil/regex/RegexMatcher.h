// The backtracking matcher: runs a program's tree from one position on its frame stack.
#pragma once

#include "textutil/regex/RegexProgram.h"

// Backtracking steps one attempt may take before the search ends as too complex: a pattern
// whose alternatives multiply (such as "(a|a)*c") would otherwise run for ever on a short text.
constexpr long REGEX_MAX_BACKTRACKS = 10000000;

// One matcher serves the attempts of one search.
class RegexMatcher {
public:
    RegexMatcher(RegexProgram* program, const RegexTextSource* source);

    // One attempt at pos, where cur is the source's text and prev the previous character
    // (or kRegexPrevUnknown). 1: *start and *end hold the match and the program its captures;
    // 0: no match here; REGEX_TOO_COMPLEX: the frames ran out.
    int Attempt(const TextPos& pos, const WCHAR* cur, const WCHAR* prev, TextPos* start,
                TextPos* end);

private:
    enum Result { NEXT, FAIL, MATCHED, EXHAUSTED };

    int Run(int base);
    Result Exec(const RegexNode* n);
    Result ExecText(const RegexNode* n);
    Result ExecAnchor(const RegexNode* n);
    Result ExecBranch(const RegexNode* n);
    Result ExecGuard(const RegexNode* n);
    Result ExecGroupClose(const RegexNode* n);
    Result ExecBackref(const RegexNode* n, int group);
    Result ExecLookahead(const RegexNode* n);
    Result ExecLookbehind(const RegexNode* n);
    Result ExecConditional(const RegexNode* n);
    Result ExecCall(const RegexNode* n);
    Result ExecPossessive(const RegexNode* n);
    Result Return();
    int Sub(const RegexNode* body, const TextPos* at, const WCHAR* atText);
    void Adopt(int caller, bool keepPosition);
    bool Push();
    bool Backtrack(int base);
    void CopyFrame(RegexFrame* dst, const RegexFrame* src) const;
    int GroupByName(const WCHAR* name, const RegexFrame* capturedIn) const;
    RegexFrame& Top() { return m_program->frames[m_program->frameTop]; }

    RegexProgram* m_program;
    const RegexTextSource* m_src;
    int m_groups;
    int m_depth = 0;
    long m_backtracks = 0;
};
