// CGridData: measuring cell texts with the grid's width cache, for fitting column widths.
#include "grid/CGridData.h"

#include <algorithm>

#include "grid/GridProgress.h"
#include "platform/base/threads.h"
#include "platform/base/wstr.h"
#include "textutil/CharWidth.h"

// Measures cell texts in pixels through the shared width cache and finds the widest one in a
// column, up to a limit. Both column scans pass each row's display text to MeasureText, which
// stops at the first line break or once the limit is passed. Before each row they consult the
// cancel word, so a cancelled scan returns the widest text seen so far.
int CGridData::MeasureText(const WCHAR* text, int limit, CDC* dc, CFontDCHolder* holder,
                           const WCHAR* end) {
    CCharWidthCache& cache = m_dispData->widthCache;
    int width = 0;
    for (const WCHAR* p = text; *p && (!end || p < end); p += CodePointUnits(p)) {
        if (*p == u'\r' || *p == u'\n')
            return width + 2 * cache.GetCharWidth(dc, UINT(u'x'), holder);
        width += cache.GetAdvance(dc, UINT(GetCodePoint(p)), holder);
        if (width > limit)
            return limit;
    }
    return width;
}

bool GridCancelRequested(GridCancelWord* cancel) {
    if (!cancel)
        return false;
    // The value 2 holds the calling thread here, polled every half second; once it changes, 1
    // means cancel and anything else lets the scan go on.
    while (cancel->load() == 2)
        Sleep(500);
    return cancel->load() == 1;
}

int CGridData::GetColTextWidth(int col, int limit, CFontDCHolder* holder, GridCancelWord* cancel,
                               CGridProgressScope* progress, long long done) {
    int widest = 0;
    const int rows = GetRowCount();
    for (int r = 0; r < rows; r++) {
        // done offsets this column's rows, so with done 200 row 5 reports step 205.
        if (GridCancelRequested(cancel) || (progress && !progress->Go(done + r)))
            return widest;
        const WCHAR* text = GetDispText(r, col);
        int w = MeasureText(text ? text : u"", limit, nullptr, holder, nullptr);
        // Wider rows could not change a result already at the limit, so the remaining ones are
        // skipped.
        if (w >= limit)
            return w;
        widest = std::max(widest, w);
    }
    return widest;
}

int CGridData::GetColFirstLineWidth(int col, int limit, CFontDCHolder* holder,
                                    GridCancelWord* cancel) {
    int widest = 0;
    const int rows = GetRowCount();
    for (int r = 0; r < rows; r++) {
        if (GridCancelRequested(cancel))
            return widest;
        const WCHAR* text = GetDispText(r, col);
        if (!text)
            text = u"";
        const WCHAR* end = nullptr;
        // Only text without a line feed loses its trailing spaces: "ab  " measures as "ab", and
        // all spaces as 0.
        if (!wcschr(text, u'\n')) {
            end = text + wcslen(text);
            while (end > text && end[-1] == u' ')
                end--;
        }
        int w = MeasureText(text, limit, nullptr, holder, end);
        if (w >= limit)
            return w;
        widest = std::max(widest, w);
    }
    return widest;
}
