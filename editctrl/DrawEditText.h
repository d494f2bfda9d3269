// DrawEditText: draws one row of text with tab expansion through ExtTextOut, in runs of at most 99
// units.
#pragma once

#include "platform/window/CDC.h"

class CCharWidthCache;

// Draws n units of text (no line break) in one row of rect, from rect.left + xOffset, the
// text's top at rect.top + yOffset; tab stops count from tabOrigin. A TAB is one blank wide
// with tabAsSpace. clipDC answers the visibility tests (RectVisible). options: ETO_OPAQUE or 0
// (ETO_CLIPPED is always added). Colours and font are those selected in dc. Answers the x
// reached; nothing is drawn when rect.left > rect.right.
int DrawEditText(BOOL tabAsSpace, CDC* dc, CDC* clipDC, LPCWSTR text, int n, const RECT& rect,
                 CCharWidthCache* widths, int tabOrigin, UINT options, int yOffset, int xOffset);
