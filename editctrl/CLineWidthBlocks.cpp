// CLineWidthBlocks: keeping the blocks of a long line in step with its text, measuring them,
// and answering prefix widths, display columns and hit positions from them.
#include "editctrl/CLineWidthBlocks.h"

#include <algorithm>
#include <new>

#include "editctrl/CCharWidthCache.h"
#include "textutil/CharWidth.h"

namespace {

bool IsHigh(WCHAR c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLow(WCHAR c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// The low half of a pair whose high unit lies before start: read with the character before.
int SkipAtStart(const WCHAR* text, int start) {
    return start > 0 && IsLow(text[start]) && IsHigh(text[start - 1]) ? 1 : 0;
}

int TabWidthOf(const CCharWidthCache& widths) {
    return widths.GetTabWidth();
}

int TabColumnsOf(const CCharWidthCache& widths) {
    return widths.GetTabSize() > 0 ? widths.GetTabSize() : 1;
}

// One character at text[i], read as the plain loops read it: its units, its advance from
// pixel x and display column col (a tab moves to the next stop).
int Step(const WCHAR* text, int i, CCharWidthCache& widths, CFontDCHolder* holder, int tab,
         int tabColumns, int* x, int* col) {
    WCHAR c = text[i];
    if (c == u'\t') {
        if (tab > 0)
            *x = (*x / tab + 1) * tab;
        *col = (*col / tabColumns + 1) * tabColumns;
        return 1;
    }
    int units = 1;
    int width = c < 0xD800 || c > 0xDFFF ? widths.GetStoredWidth(c) : -1;
    if (width < 0) {
        char32_t cp = GetCodePoint(text + i);
        units = cp > 0xFFFF ? 2 : 1;
        width = widths.GetCharWidth(nullptr, UINT(cp), holder);
    }
    *x += widths.AdvanceOf(width);
    *col += width < widths.GetFullWidth() ? 1 : 2;
    return units;
}

} // namespace

// ---- following the text ----------------------------------------------------------------

// The block that holds column (at a boundary the one before it, so that text typed at a
// block's end joins that block), and its first unit; -1 with no blocks.
int CLineWidthBlocks::FindBlock(int column, int* start) const {
    int s = 0;
    int last = int(m_blocks.size()) - 1;
    for (int b = 0; b < last; b++) {
        if (column <= s + m_blocks[size_t(b)].units) {
            *start = s;
            return b;
        }
        s += m_blocks[size_t(b)].units;
    }
    *start = s;
    return last;
}

void CLineWidthBlocks::MarkDirty(int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, int(m_blocks.size()) - 1);
    for (int b = first; b <= last; b++)
        m_blocks[size_t(b)].dirty = true;
}

void CLineWidthBlocks::TextInserted(int column, int n) {
    if (n <= 0)
        return;
    m_needsLayout = true;
    if (m_blocks.empty())
        return; // laid out from the text on the next question
    int start = 0;
    int b = FindBlock(column, &start);
    m_blocks[size_t(b)].units += n;
    MarkDirty(b - 1, b + 1);
}

void CLineWidthBlocks::TextRemoved(int column, int n) {
    if (n <= 0 || m_blocks.empty())
        return;
    m_needsLayout = true;
    int s = 0;
    int first = -1, last = -1;
    for (int b = 0; b < int(m_blocks.size()) && s < column + n; b++) {
        Block& block = m_blocks[size_t(b)];
        int end = s + block.units;
        int from = std::max(s, column), to = std::min(end, column + n);
        if (from < to) {
            block.units -= to - from;
            if (first < 0)
                first = b;
            last = b;
        }
        s = end;
    }
    if (first < 0)
        return;
    MarkDirty(first - 1, last + 1);
    m_blocks.erase(std::remove_if(m_blocks.begin(), m_blocks.end(),
                                  [](const Block& block) { return block.units <= 0; }),
                   m_blocks.end());
}

// ---- measuring -------------------------------------------------------------------------

// Splits long changed blocks and folds short ones into the next; new blocks come from the
// text's length. Block sizes do not change what a prefix measures, only how much one change
// costs.
BOOL CLineWidthBlocks::Relayout(int length) {
    long long total = 0;
    for (const Block& block : m_blocks)
        total += block.units;
    try {
        if (total != length) { // a fresh line (or one whose changes were not told): start over
            m_blocks.clear();
            for (int s = 0; s < length; s += kBlockUnits)
                m_blocks.push_back(
                    Block{std::min(kBlockUnits, length - s), 0, 0, 0, 0, false, true});
            return TRUE;
        }
        std::vector<Block> laid;
        laid.reserve(m_blocks.size() + 8);
        for (size_t b = 0; b < m_blocks.size(); b++) {
            Block block = m_blocks[b];
            if (block.dirty && block.units < kBlockUnits / 4 && b + 1 < m_blocks.size() &&
                block.units + m_blocks[b + 1].units <= 2 * kBlockUnits) {
                m_blocks[b + 1].units += block.units;
                m_blocks[b + 1].dirty = true;
                continue;
            }
            while (block.dirty && block.units > 2 * kBlockUnits) {
                laid.push_back(Block{kBlockUnits, 0, 0, 0, 0, false, true});
                block.units -= kBlockUnits;
            }
            laid.push_back(block);
        }
        m_blocks.swap(laid);
    } catch (const std::bad_alloc&) {
        m_blocks.clear();
        return FALSE;
    }
    return TRUE;
}

BOOL CLineWidthBlocks::Measure(Block& block, const WCHAR* text, int start, CCharWidthCache& widths,
                               CFontDCHolder* holder) const {
    const int tab = TabWidthOf(widths), tabColumns = TabColumnsOf(widths);
    int x = 0, col = 0;
    block.hasTab = false;
    const int end = start + block.units;
    for (int i = start + SkipAtStart(text, start); i < end;) {
        if (text[i] == 0)
            return FALSE; // the plain loops stop at a NUL: no block figures for such a line
        if (text[i] == u'\t' && !block.hasTab) {
            block.hasTab = true;
            block.pre = x;
            block.preCols = col;
            x = col = 0; // from the stop after this tab
            i++;
            continue;
        }
        i += Step(text, i, widths, holder, tab, tabColumns, &x, &col);
    }
    if (block.hasTab) {
        block.post = x;
        block.postCols = col;
    } else {
        block.pre = x;
        block.preCols = col;
        block.post = block.postCols = 0;
    }
    block.dirty = false;
    return TRUE;
}

BOOL CLineWidthBlocks::Refresh(const WCHAR* text, int length, CCharWidthCache& widths,
                               CFontDCHolder* holder) {
    if (m_generation != widths.GetGeneration()) {
        MarkDirty(0, int(m_blocks.size()) - 1);
        m_generation = widths.GetGeneration();
    }
    if (m_needsLayout) {
        if (!Relayout(length))
            return FALSE;
        m_needsLayout = false;
    }
    int start = 0;
    for (Block& block : m_blocks) {
        if (block.dirty && !Measure(block, text, start, widths, holder)) {
            block.dirty = true;
            return FALSE;
        }
        start += block.units;
    }
    return TRUE;
}

void CLineWidthBlocks::Apply(const Block& block, int tab, int tabColumns, int* x, int* columns) {
    *x += block.pre;
    *columns += block.preCols;
    if (block.hasTab) {
        if (tab > 0)
            *x = (*x / tab + 1) * tab;
        *columns = (*columns / tabColumns + 1) * tabColumns;
        *x += block.post;
        *columns += block.postCols;
    }
}

// ---- answers ---------------------------------------------------------------------------

void CLineWidthBlocks::Prefix(const WCHAR* text, int n, CCharWidthCache& widths,
                              CFontDCHolder* holder, int* x, int* columns) const {
    const int tab = TabWidthOf(widths), tabColumns = TabColumnsOf(widths);
    int px = 0, col = 0, start = 0;
    for (const Block& block : m_blocks) {
        int end = start + block.units;
        if (n >= 0 && end > n) {
            for (int i = start + SkipAtStart(text, start); i < n;)
                i += Step(text, i, widths, holder, tab, tabColumns, &px, &col);
            break;
        }
        Apply(block, tab, tabColumns, &px, &col);
        start = end;
    }
    *x = px;
    *columns = col;
}

int CLineWidthBlocks::CharPosFromWidth(const WCHAR* text, int x, CCharWidthCache& widths,
                                       CFontDCHolder* holder) const {
    const int tab = TabWidthOf(widths), tabColumns = TabColumnsOf(widths);
    int left = 0, col = 0, start = 0;
    for (const Block& block : m_blocks) {
        int end = start + block.units;
        int right = left, endCol = col;
        Apply(block, tab, tabColumns, &right, &endCol);
        if (right > x) { // every character before ends at or left of x: the answer is here
            int i = start + SkipAtStart(text, start);
            while (i < end) {
                int before = left, unused = 0;
                int units = Step(text, i, widths, holder, tab, tabColumns, &left, &unused);
                int advance = left - before;
                if (before + advance > x)
                    return x < before + advance / 2 ? i : i + units;
                i += units;
            }
            return i;
        }
        left = right;
        col = endCol;
        start = end;
    }
    return start;
}

int CLineWidthBlocks::BlockStartBefore(const WCHAR* text, int x, int minGap,
                                       CCharWidthCache& widths, int* startX) const {
    const int tab = TabWidthOf(widths), tabColumns = TabColumnsOf(widths);
    int left = 0, col = 0, start = 0;
    int best = 0, bestX = 0;
    for (const Block& block : m_blocks) {
        if ((long long)left > (long long)x - minGap)
            break;
        best = start + SkipAtStart(text, start);
        bestX = left;
        Apply(block, tab, tabColumns, &left, &col);
        start += block.units;
    }
    *startX = bestX;
    return best;
}
