// Measuring a line of the edit text: pixel widths with tab expansion and the character
// boundary nearest to a pixel x.
#pragma once

#include "platform/base/wintypes.h"

class CEditDispData;
class CFontDCHolder;
struct CEditLine;

// Pixel width of the first n units of text (n < 0: up to the terminator). A TAB advances to
// the next multiple of the tab width counted from the start of the text; a surrogate pair
// is one character.
int GetStringWidth(const WCHAR* text, CEditDispData* disp, CFontDCHolder* holder, int n);

// The unit index of the character boundary nearest to pixel x: inside the left half of a
// character the index before it, inside the right half the index after it; beyond the text
// its length.
int GetCharPosFromWidth(const WCHAR* text, CEditDispData* disp, CFontDCHolder* holder, int x);

// The same answers for a whole line from its start, through the line's width blocks when it
// is long (a change then costs the blocks it touched, not the line): the pixel width of the
// first n units (n < 0: the whole line), the display column after them (a full-width
// character counts 2, a tab moves to the next multiple of the tab size), and the character
// boundary nearest to pixel x.
int GetLineWidth(CEditLine* line, CEditDispData* disp, CFontDCHolder* holder, int n);
int GetLineDisplayColumn(CEditLine* line, CEditDispData* disp, CFontDCHolder* holder, int n);
int GetLineCharPos(CEditLine* line, CEditDispData* disp, CFontDCHolder* holder, int x);
// The first unit of a character that starts well left of pixel x (at least minGap pixels)
// and its pixel x, for drawing a long line from there; 0 and 0 without width blocks.
int GetLineDrawStart(CEditLine* line, CEditDispData* disp, CFontDCHolder* holder, int x, int minGap,
                     int* startX);
