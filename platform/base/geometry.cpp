// Rectangle functions with the Windows rules: right and bottom are exclusive.
#include "platform/base/wintypes.h"

#include <algorithm>

// Combines, tests and moves rectangles by plain edge arithmetic, where zero width, zero height or
// swapped edges all count as empty. Intersection and union write an all-zero rectangle and return
// FALSE when nothing is left. The CRect members pass their own object to the global functions as
// the destination.
BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b) {
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    // Rectangles that only touch do not intersect: 0..10 and 10..20 give left 10 and right 10.
    if (r.left >= r.right || r.top >= r.bottom) {
        *dst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *dst = r;
    return TRUE;
}

BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b) {
    // Empty inputs are kept out of the minima and maxima; otherwise an all-zero rectangle would
    // stretch the union to the origin.
    bool ea = IsRectEmpty(a), eb = IsRectEmpty(b);
    if (ea && eb) {
        *dst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    if (ea) {
        *dst = *b;
        return TRUE;
    }
    if (eb) {
        *dst = *a;
        return TRUE;
    }
    *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
    return TRUE;
}

BOOL PtInRect(const RECT* r, POINT p) {
    return p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}
BOOL IsRectEmpty(const RECT* r) { return r->left >= r->right || r->top >= r->bottom; }
BOOL SetRect(RECT* r, int l, int t, int rr, int b) {
    *r = RECT{l, t, rr, b};
    return TRUE;
}
BOOL OffsetRect(RECT* r, int dx, int dy) {
    r->left += dx, r->right += dx, r->top += dy, r->bottom += dy;
    return TRUE;
}
BOOL InflateRect(RECT* r, int dx, int dy) {
    // Negative amounts shrink and may cross the edges: 0..4 with dx -3 becomes 3..1, which counts
    // as empty.
    r->left -= dx, r->right += dx, r->top -= dy, r->bottom += dy;
    return TRUE;
}
BOOL EqualRect(const RECT* a, const RECT* b) {
    return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

void CRect::NormalizeRect() {
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
}
// The :: is needed because the member's name hides the global function.
BOOL CRect::IntersectRect(const RECT& a, const RECT& b) { return ::IntersectRect(this, &a, &b); }
BOOL CRect::UnionRect(const RECT& a, const RECT& b) { return ::UnionRect(this, &a, &b); }
