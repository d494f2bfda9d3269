// The optimiser of a parsed tree and the choice of a program's search strategy.
#pragma once

#include "textutil/regex/RegexProgram.h"

#include <vector>

// Removes empty nodes from chains, factors a literal that both sides of an alternation begin
// with, builds first-character tables for branches and joins runs of literals into strings.
// false when memory runs out.
bool RegexOptimize(RegexProgram* program, const std::vector<RegexNode*>& nodes);
// Chooses the strategy (mode, entry and its data) from the tree. false when memory runs out.
bool RegexChooseStrategy(RegexProgram* program);
// Literals of up to this many units are searched by their first and last units; longer ones
// with the skip table.
constexpr int REGEX_SHORT_LITERAL = 32;
// Makes the program a skip-table search (mode 3) for the units of a literal; caseFold folds
// the literal and the text as the matcher does.
bool RegexSetLiteral(RegexProgram* program, const WCHAR* units, int length, bool caseFold);
// The search entry of a strategy mode.
RegexEntry RegexEntryForMode(int mode);
