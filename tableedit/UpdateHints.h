// The update hints that the document, the frame and the application send to the table views,
// and the one typed way to pass and to read the object that goes with each.
#pragma once

#include <cstdint>
#include <type_traits>

// clang-format off
// Update hints (UpdateAllViews); the object passed with each is given after it.
#define HINT_FRAME_MOVED        115   // none
#define HINT_SPLITTER_CHANGED   202   // none
#define HINT_FONT_CHANGED       1001  // CFont*: the new font
#define HINT_SAVE_FAILED        1002  // const SaveFailCell*: (-1, -1) when no row is at fault
#define HINT_END_CELL_EDIT      1003  // int* or none: set to 1 by a view whose editor stays open
#define HINT_NEW_RESULT         1004  // flag: the table or its columns changed
#define HINT_RECALC_SELECTION   1008  // none
#define HINT_OPTIONS_CHANGED    1010  // none
#define HINT_BEFORE_RECONNECT   1020  // int*: set to 1 by a document that keeps its edits
#define HINT_AFTER_RECONNECT    1021  // none
#define HINT_SWAP_ROWCOL        1401  // none
#define HINT_REDRAW             1402  // none
#define HINT_SHOW_FILTER_DLG    1403  // none
#define HINT_FILTER_OFF         1404  // none
// clang-format on

class CFont;
class CObject;
struct SaveFailCell;

// HintPayload<HINT>::type is what the object of that hint points to. The sender wraps it with
// HintObject<HINT> and a view reads it back with HintPayloadOf<HINT>, so a sender and a reader
// that disagree on the type do not compile. A hint not named here passes no object.
template <long Hint> struct HintPayload;
template <> struct HintPayload<HINT_FONT_CHANGED> { using type = CFont; };
template <> struct HintPayload<HINT_SAVE_FAILED> { using type = const SaveFailCell; };
template <> struct HintPayload<HINT_END_CELL_EDIT> { using type = int; };
template <> struct HintPayload<HINT_BEFORE_RECONNECT> { using type = int; };

template <long Hint>
CObject* HintObject(typename HintPayload<Hint>::type* payload) {
    using Bare = std::remove_const_t<typename HintPayload<Hint>::type>;
    return reinterpret_cast<CObject*>(const_cast<Bare*>(payload));
}

template <long Hint>
typename HintPayload<Hint>::type* HintPayloadOf(CObject* object) {
    return reinterpret_cast<typename HintPayload<Hint>::type*>(object);
}

// HINT_NEW_RESULT passes a flag in the object's place.
inline CObject* NewResultHintObject(bool tableChanged) {
    return reinterpret_cast<CObject*>(std::intptr_t(tableChanged ? 1 : 0));
}
inline bool NewResultTableChanged(CObject* object) {
    return reinterpret_cast<std::intptr_t>(object) == 1;
}
