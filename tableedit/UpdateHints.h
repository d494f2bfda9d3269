// The update hints that the document, the frame and the application send to the table views.
#pragma once

// clang-format off
// Update hints (UpdateAllViews); the object passed with each is given after it.
#define HINT_FRAME_MOVED        115   // none
#define HINT_SPLITTER_CHANGED   202   // none
#define HINT_FONT_CHANGED       1001  // the new CFont
#define HINT_SAVE_FAILED        1002  // SaveFailCell* (column, row), (-1, -1) when no row
#define HINT_END_CELL_EDIT      1003  // int* or none: set to 1 by a view whose editor stays open
#define HINT_NEW_RESULT         1004  // (CObject*)1 when the table or its columns changed, else 0
#define HINT_RECALC_SELECTION   1008  // none
#define HINT_OPTIONS_CHANGED    1010  // none
#define HINT_BEFORE_RECONNECT   1020  // int*: set to 1 by a document that keeps its edits
#define HINT_AFTER_RECONNECT    1021  // none
#define HINT_SWAP_ROWCOL        1401  // none
#define HINT_REDRAW             1402  // none
#define HINT_SHOW_FILTER_DLG    1403  // none
#define HINT_FILTER_OFF         1404  // none
// clang-format on
