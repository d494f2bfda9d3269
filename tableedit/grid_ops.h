// The grid window's operations that the table view calls where the grid window may not offer
// them yet: each goes to the CGridCtrl operation of the same name when there is one, and
// otherwise reports "not done" so that the command stays harmless.
#pragma once

#include "grid/CGridCtrl.h"

namespace grid_ops {

template <class G>
int ReplaceText(G& g, const WCHAR* text, const WCHAR* replacement, int dir, int matchCase,
                int matchWidth, int regex, int all, int inSelection, int* count, int* wrapped) {
    if constexpr (requires { g.ReplaceText(text, replacement, dir, matchCase, matchWidth, regex,
                                           all, inSelection, count, wrapped); })
        return g.ReplaceText(text, replacement, dir, matchCase, matchWidth, regex, all,
                             inSelection, count, wrapped);
    if (count)
        *count = 0;
    if (wrapped)
        *wrapped = 0;
    return 1;
}

template <class G> void InsertNewline(G& g) {
    if constexpr (requires { g.InsertNewline(); })
        g.InsertNewline();
}

} // namespace grid_ops
