// Measuring a line of the edit text: pixel widths with tab expansion and the character
// boundary nearest to a pixel x.
#pragma once

#include "platform/base/wintypes.h"

class CEditDispData;
class CFontDCHolder;

// Pixel width of the first n units of text (n < 0: up to the terminator). A TAB advances to
// the next multiple of the tab width counted from the start of the text; a surrogate pair
// is one character.
int GetStringWidth(const WCHAR* text, CEditDispData* disp, CFontDCHolder* holder, int n);

// The unit index of the character boundary nearest to pixel x: inside the left half of a
// character the index before it, inside the right half the index after it; beyond the text
// its length.
int GetCharPosFromWidth(const WCHAR* text, CEditDispData* disp, CFontDCHolder* holder, int x);
