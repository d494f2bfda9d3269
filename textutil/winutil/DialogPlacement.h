// Where a dialog that keeps its size opens: the size stored when it last closed, cut to its
// screen's work area, centred over its owner. Centred at its first size and grown from there, a
// dialog's buttons could fall off the screen, and a size stored on a larger screen would not fit.
#pragma once

#include "platform/window/CWnd.h"

// Sizes wnd to width x height, at most the work area less the window manager's frame (its
// caption and edges), and centres it over its owner, else in the work area, its frame inside
// the work area. The work area is that of the owner's screen, else of the screen wnd is on.
// Where the work area cannot hold minWidth x minHeight, wnd is only sized, where it is. The
// answer is the size wnd took when the work area cut it, else an empty size: a dialog that
// closes at that size was never sized by the user, and the size stored for a larger screen stays.
CSize PlaceStoredSize(CWnd& wnd, int width, int height, int minWidth, int minHeight);
