// The backtracking matcher: runs a program's tree from one position on its frame stack.
#pragma once

#include "textutil/regex/RegexProgram.h"

// Steps one search call may take, over all its attempts, before it ends as too complex. Every
// node the matcher runs is a step (a backtrack, a group entry, a recursion call and each
// return from one), and so is each character a back-reference compares: a pattern whose
// alternatives multiply (such as "(a|a)*c") would otherwise run for ever, and a search over a
// long text would restart the count at every start position. The budget keeps the worst search
// call well under a second.
constexpr long REGEX_MAX_STEPS = 10000000;

// One matcher serves the attempts of one search call and holds its step budget.
class RegexMatcher {
public:
    // from: where the search call began (a match never begins before it).
    RegexMatcher(RegexProgram* program, const RegexTextSource* source, const TextPos& from);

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
    Result ExecRun(const RegexNode* n);
    void StepBack(TextPos* pos, const WCHAR** cur) const;
    Result Return();
    int Sub(const RegexNode* body, const TextPos* at, const WCHAR* atText);
    void Adopt(int caller, bool keepPosition);
    bool Push();
    bool Backtrack(int base);
    void CopyFrame(RegexFrame* dst, const RegexFrame* src) const;
    int GroupByName(const WCHAR* name, const RegexFrame* capturedIn) const;
    RegexFrame& Top() { return *RegexFrameAt(m_program, m_program->frameTop); }

    RegexProgram* m_program;
    const RegexTextSource* m_src;
    int m_groups;
    TextPos m_from;
    int m_depth = 0;
    long m_steps = 0;
};
