// Lexical helpers of the edit text over its tokenizer.
#include "editctrl/EditLexer.h"

#include "editctrl/CEditData.h"
#include "textutil/CStrToken.h"
#include "textutil/CharWidth.h"

namespace EditLexer {

// Splits text into the units the colouring steps over, asking the tokenizer which characters
// quote, break or delimit comments. A surrogate pair counts as one character throughout, while a
// lone surrogate counts as one unit.
int CharUnits(const WCHAR* text) {
    if (!*text)
        return 0;
    return (text[0] >= 0xD800 && text[0] <= 0xDBFF && text[1] >= 0xDC00 && text[1] <= 0xDFFF) ? 2
                                                                                              : 1;
}

int TokenLength(CStrToken* token, const WCHAR* text) {
    if (!*text)
        return 0;
    if (token->IsQuoteChar(text))
        return token->GetQuotedLength(text, 1);
    if (token->IsBreakChar(GetCodePoint(text)))
        return CharUnits(text);
    int n = 0;
    // The first character is known not to be a break, so the result is at least 1.
    while (text[n] && !token->IsBreakChar(GetCodePoint(text + n)))
        n += CharUnits(text + n);
    return n;
}

bool OpenerAt(CStrToken* token, const WCHAR* text) {
    int n = token->GetOpenCommentLen();
    // Without n > 0, an empty opener would match at every position.
    return n > 0 && StrCompareN(text, token->GetOpenComment(), n) == 0;
}

bool CloserAt(CStrToken* token, const WCHAR* text) {
    int n = token->GetCloseCommentLen();
    return n > 0 && StrCompareN(text, token->GetCloseComment(), n) == 0;
}

} // namespace EditLexer
