// ColorLine: the syntax colours of one line of the edit text, written into its attributes.
#pragma once

#include "editctrl/CLineAttrCache.h"
#include "platform/base/wintypes.h"

class CEditData;

// Fills the colours of the line's attributes from the tokenizer's rules and the colour table
// (plain text stays 0 unless its colour is not 0), and gives the attribute after the last
// unit handled the kind LINE_ATTR_LINE_END. style and style2 are the pane's two style words
// (ECS_NOCOLOR, ECS_MARKUP, ECS2_DEPTHCOLORS). The edit window's painting calls it for every
// line whose attributes it builds.
void ColorLine(CEditData* data, CLineAttrCache::Entry* entry, int line, const WCHAR* text,
               UINT style, UINT style2);
