// CLineWidthBlocks: a long line cut into blocks of units with the pixel width and display
// columns of each, so that measuring a prefix of the line adds up blocks and measures inside
// one block only.
//
// A block's figures do not depend on where it starts: a block without a tab adds its width;
// a block with a tab adds the width before its first tab, moves to the next tab stop, then
// adds the width from that stop to its end (tab stops are multiples of the tab width, so the
// width after a stop is the same from any stop). Characters are read from the line's start
// exactly as the plain measuring loop reads them: a surrogate pair belongs to the block of its
// high unit, and a block whose first unit is the low half of such a pair skips it.
//
// The line record keeps its blocks and tells them of every change to its text; a change marks
// the blocks it touches (and their neighbours, whose pairs may change) to be measured again.
// The figures hold for one state of the width cache (its generation): after a font, spacing
// or tab change every block is measured again on the next question.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/wintypes.h"

class CCharWidthCache;
class CFontDCHolder;

class CLineWidthBlocks {
public:
    // A line shorter than this is measured directly and keeps no blocks.
    static constexpr int kMinLineUnits = 4096;

    CLineWidthBlocks() = default;
    CLineWidthBlocks(const CLineWidthBlocks&) = delete;
    CLineWidthBlocks& operator=(const CLineWidthBlocks&) = delete;

    // The line's text changed: n units came in at column, or n units went from column.
    void TextInserted(int column, int n);
    void TextRemoved(int column, int n);

    // Measures what is out of date for the line's text (NUL-terminated, length units). FALSE
    // when the blocks cannot answer (a NUL inside the line, no memory): measure directly then.
    BOOL Refresh(const WCHAR* text, int length, CCharWidthCache& widths, CFontDCHolder* holder);

    // After a successful Refresh of the same text: the pixel x and the display column after
    // the first n units (n < 0 or beyond the end: the whole line), tabs counted from the start.
    void Prefix(const WCHAR* text, int n, CCharWidthCache& widths, CFontDCHolder* holder, int* x,
                int* columns) const;
    // After a successful Refresh: the character boundary nearest to pixel x, as
    // GetCharPosFromWidth answers it.
    int CharPosFromWidth(const WCHAR* text, int x, CCharWidthCache& widths,
                         CFontDCHolder* holder) const;
    // After a successful Refresh: the start of the last block that begins at least minGap
    // pixels left of pixel x (0 when none does), and the pixel x of that start.
    int BlockStartBefore(const WCHAR* text, int x, int minGap, CCharWidthCache& widths,
                         int* startX) const;

    int BlockCount() const { return int(m_blocks.size()); }

private:
    struct Block {
        int32_t units;
        int32_t pre;     // pixels before the first tab, all of them without one
        int32_t post;    // pixels from the stop after the first tab to the end
        int32_t preCols; // display columns alike
        int32_t postCols;
        bool hasTab;
        bool dirty;
    };
    static constexpr int kBlockUnits = 512;

    int FindBlock(int column, int* start) const;
    void MarkDirty(int first, int last);
    BOOL Relayout(int length);
    BOOL Measure(Block& block, const WCHAR* text, int start, CCharWidthCache& widths,
                 CFontDCHolder* holder) const;
    static void Apply(const Block& block, int tab, int tabColumns, int* x, int* columns);

    std::vector<Block> m_blocks;
    uint32_t m_generation = 0; // of the width cache the figures were measured with; 0 none
    bool m_needsLayout = true; // block sizes are to be set again (new, or after a change)
};
