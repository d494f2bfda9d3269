// Lexical helpers of the edit text over its tokenizer: tokens, openers and closers.
#pragma once

#include "platform/base/wintypes.h"

class CStrToken;

namespace EditLexer {

// Units of the token at text: a quoted run at a quote character; otherwise the units up to
// the next break character, or a break character alone. 0 at the terminator.
int TokenLength(CStrToken* token, const WCHAR* text);
bool OpenerAt(CStrToken* token, const WCHAR* text);
bool CloserAt(CStrToken* token, const WCHAR* text);
// Units of the character at text (2 for a surrogate pair, 0 at the terminator).
int CharUnits(const WCHAR* text);

} // namespace EditLexer
