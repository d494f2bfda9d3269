// Message numbers and style bits of the edit control that its text model relies on.
#pragma once

// Sent to every pane of a text after each change of the text (wParam 0, lParam 0).
#define ECM_MODIFIEDCHANGED 0x8217u

// First style word: no lexical start states (and no block-comment colouring across lines).
#define ECS_NOCOLOR 0x80u
// First style word: markup text; quotes, keywords and operators count only inside a tag.
#define ECS_MARKUP 0x100u
// Second style word: parentheses are coloured by their nesting depth.
#define ECS2_DEPTHCOLORS 0x02u

// Display-row layout of the text.
#define EC_LINEMODE_NOWRAP 0
#define EC_LINEMODE_WINDOW 1
#define EC_LINEMODE_COLUMN 2
