// CGridCtrl: class registration, creation, model, options, metrics, layout, scrolling answers,
// invalidation and the messages between the grid windows of one model.
#include "grid/CGridCtrl.h"

#include <algorithm>
#include <climits>

#include "editctrl/CEditCtrl.h"
#include "editctrl/CEditData.h"
#include "editctrl/CFontDCHolder.h"
#include "platform/window/imm.h"
#include "platform/window/input.h"

// Shows a CGridData model in a scrolling window and keeps its measurements, scroll answers and
// repainting in step. Font, margin and size changes run down one path: RecalcMetrics measures the
// font, RecalcHeaderMetrics sizes the headers, and RecalcLayout updates the scroll bars, visible
// rows and editor. Cursor, selection, colours and column widths live in the model, so windows
// attached to the same model share them. Redraw methods first send a message to the other panes
// and then call their Invalidate counterpart, which touches this window alone.
IMPLEMENT_DYNAMIC_ROOT(CGridCtrl)

namespace {

void RegisterGridCtrlClass() {
    WNDCLASSW wc{};
    // A class can be registered only once for an instance, so later grids find it here and leave.
    if (GetClassInfoW(AfxGetInstanceHandle(), GRIDCTRL_CLASSNAME, &wc))
        return;
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_BYTEALIGNCLIENT | CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(5));
    wc.lpszClassName = GRIDCTRL_CLASSNAME;
    AfxRegisterClass(&wc);
}

// clang-format off
const LOGFONTW kDefaultFont = {
    -18, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, OUT_CHARACTER_PRECIS,
    CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, FIXED_PITCH, u"Terminal"};
// clang-format on

} // namespace

// Scales the weaker channels and keeps a single strongest red or green; greys scale in all three.
// With factor 0.5, RGB(200,100,50) becomes (200,50,25) and RGB(100,100,100) becomes (50,50,50).
// Other colours, ties for strongest included, keep blue. Results are cut to whole numbers and
// capped at 255.
COLORREF DarkenColor(COLORREF colour, double factor) {
    int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    auto scale = [factor](int v) { return std::min(255, int(v * factor)); };
    if (r == g && g == b) {
        r = scale(r);
        g = scale(g);
        b = scale(b);
    } else if (r > g && r > b) {
        g = scale(g);
        b = scale(b);
    } else if (g > r && g > b) {
        r = scale(r);
        b = scale(b);
    } else {
        r = scale(r);
        g = scale(g);
    }
    return RGB(r, g, b);
}

// ---- creation and destruction ------------------------------------------------------------

CGridCtrl::CGridCtrl() : m_model(&g_defaultGridData) {
    // The model pointer already refers to the shared default model here, which ResetCursor needs
    // because it writes to the model.
    RegisterGridCtrlClass();
    ResetCursor();
}

CGridCtrl::~CGridCtrl() {
    // The window goes first, while the members its handlers use still exist.
    if (m_hWnd)
        DestroyWindow();
    delete m_editCtrl;
    delete m_editData;
}

BOOL CGridCtrl::Create(LPCWSTR, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                       UINT id, void*) {
    return CWnd::Create(GRIDCTRL_CLASSNAME, windowName, style, rect, parent, id, nullptr);
}

int CGridCtrl::OnCreate(LPCREATESTRUCT cs) {
    if (CScrollWnd::OnCreate(cs) == -1)
        return -1;
    // The model must know the window before the layout below, and the font and editor must exist
    // before RecalcMetrics, which measures the one and passes it to the other.
    m_model->AttachWnd(m_hWnd);
    m_model->EnsureColWidths();
    // A font given before the window was made is the one it measures; the default otherwise.
    if (!m_font.GetSafeHandle())
        m_font.CreateFontIndirect(&kDefaultFont);
    if (m_model->IsEditable())
        CreateEditor();
    RecalcMetrics();
    return 0;
}

void CGridCtrl::OnDestroy() {
    // Saved before the base handler runs, so that DetachWnd does not depend on what is left in
    // m_hWnd.
    HWND self = m_hWnd;
    CScrollWnd::OnDestroy();
    m_model->DetachWnd(self);
    m_font.DeleteObject();
}

// Null selects the default model. The open edit is settled while m_model is still the old one, and
// only then does the window move from one model's list to the other's. Returns 0 without a window,
// otherwise what RecalcLayout returns.
int CGridCtrl::SetGridData(CGridData* model) {
    if (IsEditorShown() && !EditingEnded()) {
        // The model the editor's cell belongs to is leaving: a refused text goes with it.
        ResetEditor();
        m_editCtrl->ShowWindow(SW_HIDE);
    }
    if (m_hWnd)
        m_model->DetachWnd(m_hWnd);
    m_model = model ? model : &g_defaultGridData;
    if (m_hWnd)
        m_model->AttachWnd(m_hWnd);
    m_model->EnsureColWidths();
    ResetCursor();
    if (!m_hWnd)
        return 0;
    if (m_model->IsEditable())
        CreateEditor();
    if (m_model->GetRowCount() > 0 && m_model->GetColCount() > 0)
        MoveCursor(CPoint(0, 0), TRUE, FALSE);
    return RecalcLayout();
}

void CGridCtrl::ResetCursor() {
    // These fields belong to the model, so a reset also takes the cursor and selection from other
    // windows showing it; -1 means no cell.
    m_model->m_cursorCol = -1;
    m_model->m_cursorRow = -1;
    m_model->m_dragging = 0;
    m_model->m_dragMode = GRID_DRAG_CELLS;
    m_model->m_selCol1 = m_model->m_selRow1 = -1;
    m_model->m_selCol2 = m_model->m_selRow2 = -1;
    m_refocusEditor = FALSE;
    m_resizeState = 0;
}

// ---- options -----------------------------------------------------------------------------

int CGridCtrl::SetGridStyle(DWORD style, BOOL relayout) {
    // Stored before the layout, which reads the header bits from it.
    m_style = style;
    if (relayout)
        RecalcLayout();
    if (!m_editCtrl || !m_editCtrl->m_hWnd)
        return 0;
    // The modified-colour bit belongs to the open edit.
    UINT kept = m_editCtrl->GetEditStyle() & ECS_MODIFIEDCOLOR;
    m_editCtrl->SetEditStyle(EditorStyleFromGrid() | kept, 0);
    return 0;
}

// Makes a font of its own from the description, so the caller keeps the one passed in. Null or an
// unreadable font returns FALSE and leaves the present font in place.
BOOL CGridCtrl::SetFont(CFont* font) {
    LOGFONTW lf{};
    if (!font || !font->GetLogFont(&lf))
        return FALSE;
    m_font.DeleteObject();
    BOOL made = m_font.CreateFontIndirect(&lf);
    // Before the window exists this returns at once, and OnCreate measures the font later.
    RecalcMetrics();
    return made;
}

void CGridCtrl::SetCellMargins(int top, int bottom, int left, int right) {
    m_marginTop = top;
    m_marginBottom = bottom;
    m_marginLeft = left;
    m_marginRight = right;
    // The margins are part of the row height and the row header width, so both are worked out
    // again.
    RecalcMetrics();
}

void CGridCtrl::SetGridColor(int index, COLORREF colour) {
    if (index < 0 || index >= GRID_COLOR_CNT)
        return;
    GridDispData* disp = m_model->GetDispData();
    disp->color[index] = colour;
    // The text colour also overwrites the current row's text colour. A caller that wants the two
    // to differ must set the text colour first and the current row's second.
    if (index == GRID_COLOR_TEXT) {
        m_model->m_textColor = colour;
        disp->color[GRID_COLOR_CURROW_TEXT] = colour;
        m_curRowColor = FALSE;
    } else if (index == GRID_COLOR_CURROW_TEXT) {
        m_curRowColor = colour != disp->color[GRID_COLOR_TEXT];
    }
}

void CGridCtrl::SetNullText(const WCHAR* text) {
    // Null becomes an empty text. The stored length has to change with the text.
    m_nullText = text ? text : u"";
    m_nullTextLen = m_nullText.GetLength();
}

// ---- metrics and layout ------------------------------------------------------------------

void CGridCtrl::RecalcMetrics() {
    // Measuring needs a device context of the window. Until there is one, the setters only store
    // their values.
    if (!m_hWnd)
        return;
    CClientDC dc(this);
    CFont* old = dc.SelectObject(&m_font);
    TEXTMETRICW tm{};
    dc.GetTextMetrics(&tm);
    CCharWidthCache& cache = m_model->GetDispData()->widthCache;
    // The cached widths belong to the font now selected, so the cache is set up again before the
    // digit is measured.
    cache.Init(&dc);
    m_digitWidth = cache.GetAdvance(&dc, UINT(u'0'), nullptr);
    // The grid's font must not stay selected in the context, or a later DeleteObject on it could
    // fail.
    dc.SelectObject(old);
    m_lineHeight = tm.tmHeight + tm.tmExternalLeading;
    // Margins of 1 and 1 with a font height of 18 give rows of 21 pixels.
    m_rowHeight = m_marginTop + m_marginBottom + tm.tmHeight + 1;
    RecalcHeaderMetrics();
    if (m_editCtrl && m_editCtrl->m_hWnd)
        m_editCtrl->SetFont(&m_font, TRUE);
    LOGFONTW lf{};
    if (m_font.GetLogFont(&lf)) {
        // Text being composed in an input method is then drawn in the grid's font. A context
        // obtained here must be released again.
        if (HIMC imc = ImmGetContext(m_hWnd)) {
            ImmSetCompositionFontW(imc, &lf);
            ImmReleaseContext(m_hWnd, imc);
        }
    }
    RecalcLayout();
}

void CGridCtrl::RecalcHeaderMetrics() {
    m_colHeaderHeight = (m_style & GCS_COLHEADER) ? m_rowHeight : 0;
    if (!(m_style & GCS_ROWHEADER)) {
        m_rowHeaderWidth = 0;
    } else if (m_style & GCS_SWAPROWCOL) {
        // The header texts cannot be measured without a window, so the earlier width stays.
        if (!m_hWnd)
            return;
        CFontDCHolder holder(this, &m_font);
        int widest = 0;
        // Measures the header text of every row, so the cost of each layout grows with the row
        // count in this style.
        for (int r = 0, n = m_model->GetRowCount(); r < n; r++) {
            const WCHAR* text = m_model->GetRowHeaderText(r);
            widest = std::max(widest, m_model->MeasureText(text ? text : u"", INT_MAX, nullptr,
                                                           &holder, nullptr));
        }
        m_rowHeaderWidth = 5 + widest;
    } else {
        // Room for a number of digits: margins of 2 and 2, 5 digits and 8 pixels a digit give 2 +
        // 40 + 2 + 1 = 45.
        m_rowHeaderWidth =
            m_marginLeft + m_model->GetRowHeaderWidth() * m_digitWidth + m_marginRight + 1;
    }
}

// Returns 0 without a window and 1 after a full layout. The column widths come first because the
// steps after them add those widths up.
int CGridCtrl::RecalcLayout() {
    if (!m_hWnd)
        return 0;
    m_model->EnsureColWidths();
    RecalcHeaderMetrics();
    // Comes before the size is read, since a scroll bar that appears or goes changes the room left
    // for cells.
    UpdateScrollBars();
    int width = 0, height = 0;
    ClientSize(&width, &height);
    // Counts whole rows only: height 200 with a header and rows of 21 gives 179 / 21 = 8. The
    // inner max prevents a division by zero while no row height is known.
    m_visibleRows = std::max(0, (height - m_colHeaderHeight) / std::max(1, m_rowHeight));
    EndEditing();
    UpdateEditorPos();
    Invalidate(TRUE);
    // Paints at once instead of waiting for the next paint message.
    UpdateWindow();
    return 1;
}

void CGridCtrl::RecalcLayoutAll() {
    // The others answer with RecalcLayout, not with this method, so the message does not come
    // back.
    SendToOthers(GCM_RECALCLAYOUT);
    RecalcLayout();
}

void CGridCtrl::OnSize(UINT type, int cx, int cy) {
    CScrollWnd::OnSize(type, cx, cy);
    RecalcLayout();
}

void CGridCtrl::ClientSize(int* width, int* height) {
    CRect rc;
    GetDispRect(&rc);
    *width = rc.Width();
    *height = rc.Height();
}

// ---- coordinates -------------------------------------------------------------------------

void CGridCtrl::GetColumnSpan(int col, int* left, int* right) {
    int hpos = GetScrollPosition(SB_HORZ);
    // A column scrolled off to the left has no place in the window and gets an empty span.
    if (col < hpos) {
        *left = *right = 0;
        return;
    }
    int x = m_rowHeaderWidth;
    for (int c = hpos; c < col; c++)
        x += m_model->GetColWidth(c);
    int l = x, r = x + m_model->GetColWidth(col);
    // Neighbouring cells share a border pixel. With a header of 40 and columns of 50 and 60, the
    // first spans 39 to 89 and the second 89 to 149.
    if (l != 0)
        l--;
    // A column of width 0 at the left edge keeps the span 0 to 0; without the test its right side
    // would be -1.
    if (r != l)
        r--;
    *left = l;
    *right = r;
}

// Gives an empty rectangle for a cell left of or above the scroll position; cells beyond the right
// or bottom edge still get their coordinates.
void CGridCtrl::GetCellRect(int col, int row, LPRECT rect) {
    *rect = CRect(0, 0, 0, 0);
    int hpos = GetScrollPosition(SB_HORZ), vpos = GetScrollPosition(SB_VERT);
    if (col < hpos || row < vpos)
        return;
    int top = (row - vpos) * m_rowHeight + m_colHeaderHeight;
    rect->bottom = top + m_rowHeight - 1;
    // Starts on the bottom border of the row above: with header and rows of 21, row 2 runs from 62
    // to 83 and row 3 from 83 to 104.
    rect->top = top != 0 ? top - 1 : 0;
    GetColumnSpan(col, &rect->left, &rect->right);
}

int CGridCtrl::GetPaintedCols() {
    int hpos = GetScrollPosition(SB_HORZ);
    // One more than the whole columns, for a column cut off at the edge, but no more than remain
    // after the scroll position.
    return std::max(0, std::min(GetVisibleCols() + 1, m_model->GetColCount() - hpos));
}

int CGridCtrl::GetPaintedRows() {
    int vpos = GetScrollPosition(SB_VERT);
    return std::max(0, std::min(GetVisibleRows() + 1, m_model->GetRowCount() - vpos));
}

// ---- scrolling answers -------------------------------------------------------------------

int CGridCtrl::GetVisibleCols() {
    int width = 0, height = 0;
    ClientSize(&width, &height);
    int x = m_rowHeaderWidth, n = 0;
    for (int c = GetScrollPosition(SB_HORZ), count = m_model->GetColCount(); c < count && x < width;
         c++, n++)
        x += m_model->GetColWidth(c);
    // Drops the last column when it is cut off. Width 200, a header of 40 and columns of 100 reach
    // 140, then 240, so one column counts; one ending exactly at the edge is kept.
    if (n > 0 && x > width)
        n--;
    return n;
}

int CGridCtrl::GetVisibleRows() {
    return m_visibleRows;
}

int CGridCtrl::GetContentWidth() {
    // Summed in 64 bits and capped, since many wide columns could exceed an int.
    long long w = m_rowHeaderWidth;
    for (int c = 0, n = m_model->GetColCount(); c < n; c++)
        w += m_model->GetColWidth(c);
    return int(std::min<long long>(w, INT_MAX));
}

int CGridCtrl::GetContentHeight() {
    // Widened before the multiplication: 200 million rows of 21 pixels are 4.2 billion, more than
    // an int holds.
    long long h = (long long)m_model->GetRowCount() * m_rowHeight + m_colHeaderHeight;
    return int(std::min<long long>(h, INT_MAX));
}

int CGridCtrl::GetScrollDeltaX(int oldPos, int newPos) {
    int from = std::min(oldPos, newPos), to = std::max(oldPos, newPos), sum = 0;
    for (int c = from; c < to; c++)
        sum += m_model->GetColWidth(c);
    // The sign is the direction the picture moves. Going from column 0 to 2 over widths 50 and 60
    // gives -110, a shift to the left.
    return newPos < oldPos ? sum : -sum;
}

int CGridCtrl::GetScrollDeltaY(int oldPos, int newPos) {
    return (oldPos - newPos) * m_rowHeight;
}

int CGridCtrl::GetVScrollMax() {
    return std::max(0, m_model->GetRowCount() - 1);
}

int CGridCtrl::GetVScrollPage() {
    int width = 0, height = 0;
    ClientSize(&width, &height);
    // Worked out afresh, because RecalcLayout calls UpdateScrollBars before it sets m_visibleRows;
    // that field would still hold the previous layout's count then.
    return (height - m_colHeaderHeight) / std::max(1, m_rowHeight);
}

int CGridCtrl::GetHScrollMin() {
    int n = m_model->GetColCount();
    // Hidden columns at the left are no scroll position of their own; with all columns hidden the
    // result is the column count.
    for (int c = 0; c < n; c++)
        if (m_model->GetColWidth(c) != 0)
            return c;
    return n;
}

int CGridCtrl::GetHScrollMax() {
    return std::max(0, m_model->GetColCount() - 1);
}

int CGridCtrl::GetHScrollPage() {
    int width = 0, height = 0;
    ClientSize(&width, &height);
    int room = width - m_rowHeaderWidth, sum = 0, n = 0;
    // Counts back from the last column, since widths differ and the last page decides how far one
    // can scroll. With room 160 and columns of 50, the sums 50, 100 and 150 fit and 200 stops the
    // loop: the page is 3.
    for (int c = m_model->GetColCount() - 1; c >= 0; c--) {
        sum += m_model->GetColWidth(c);
        if (sum >= room)
            break;
        n++;
    }
    return n;
}

void CGridCtrl::OnScrolled(int dx, int dy, BOOL tracking) {
    // While the thumb is being dragged the other panes are not told; they repaint when a scroll
    // arrives without tracking.
    if (!tracking)
        SendToOthers(GCM_REDRAWALL);
    // The cursor frame of a cell in the first visible column or row lies on the row header's
    // right border or the column header's bottom border; the header strips scroll along one
    // axis only, so the border across the scroll keeps that piece of frame unless repainted.
    int width = 0, height = 0;
    ClientSize(&width, &height);
    if (dx && m_rowHeaderWidth > 0) {
        CRect border(m_rowHeaderWidth - 1, std::max(0, m_colHeaderHeight - 1), m_rowHeaderWidth,
                     height);
        InvalidateRect(&border, TRUE);
    }
    if (dy && m_colHeaderHeight > 0) {
        CRect border(std::max(0, m_rowHeaderWidth - 1), m_colHeaderHeight - 1, width,
                     m_colHeaderHeight);
        InvalidateRect(&border, TRUE);
    }
    InvalidateCell(m_model->m_cursorCol, m_model->m_cursorRow);
    UpdateEditorPos();
}

void CGridCtrl::OnHScroll(UINT sbCode, UINT pos, CScrollBar*) {
    CScrollWnd::OnHScroll(sbCode, pos, GetScrollBarCtrl(SB_HORZ));
}

void CGridCtrl::OnVScroll(UINT sbCode, UINT pos, CScrollBar*) {
    CScrollWnd::OnVScroll(sbCode, pos, GetScrollBarCtrl(SB_VERT));
}

// ---- invalidation ------------------------------------------------------------------------

void CGridCtrl::InvalidateCell(int col, int row) {
    int vpos = GetScrollPosition(SB_VERT);
    // The row at vpos + m_visibleRows is let through because it can be partly visible at the
    // bottom.
    if (!m_hWnd || row < vpos || row > vpos + m_visibleRows)
        return;
    CRect rc;
    GetCellRect(col, row, &rc);
    // GetCellRect leaves the rectangle empty for a column scrolled off to the left.
    if (rc.IsRectNull())
        return;
    // InvalidateRect leaves out the right and bottom edges, and the shared border pixels lie
    // exactly there.
    rc.right++;
    rc.bottom++;
    InvalidateRect(&rc, TRUE);
}

void CGridCtrl::RedrawCell(int col, int row) {
    // The row travels in wParam and the column in lParam; WindowProc puts them back into column,
    // row order.
    SendToOthers(GCM_REDRAWCELL, WPARAM(row), LPARAM(col));
    InvalidateCell(col, row);
}

void CGridCtrl::InvalidateRow(int row) {
    int vpos = GetScrollPosition(SB_VERT);
    if (!m_hWnd || row < vpos || row > vpos + m_visibleRows)
        return;
    int width = 0, height = 0;
    ClientSize(&width, &height);
    int top = (row - vpos) * m_rowHeight + m_colHeaderHeight;
    // One pixel more on every side, so that the borders shared with the rows above and below are
    // repainted too.
    CRect rc(-1, top - 1, width + 1, top + m_rowHeight + 1);
    InvalidateRect(&rc, TRUE);
}

void CGridCtrl::RedrawRow(int row) {
    SendToOthers(GCM_REDRAWROW, WPARAM(row));
    InvalidateRow(row);
}

void CGridCtrl::InvalidateRowHeader(int row) {
    int vpos = GetScrollPosition(SB_VERT);
    if (!m_hWnd || row < vpos || row > vpos + m_visibleRows)
        return;
    int top = (row - vpos) * m_rowHeight + m_colHeaderHeight;
    CRect rc(0, top, m_rowHeaderWidth, top + m_rowHeight);
    InvalidateRect(&rc, TRUE);
}

void CGridCtrl::RedrawRowHeader(int row) {
    SendToOthers(GCM_REDRAWROWHEADER, WPARAM(row));
    InvalidateRowHeader(row);
}

void CGridCtrl::InvalidateColHeader(int col) {
    if (!m_hWnd)
        return;
    CRect cell;
    // The first visible row is passed only to get a valid rectangle; just its left and right are
    // used.
    GetCellRect(col, GetScrollPosition(SB_VERT), &cell);
    CRect rc(cell.left, 0, cell.right + 1, m_colHeaderHeight + 1);
    InvalidateRect(&rc, TRUE);
}

void CGridCtrl::RedrawColHeader(int col) {
    SendToOthers(GCM_REDRAWCOLHEADER, WPARAM(col));
    InvalidateColHeader(col);
}

// The points are any two opposite corners, x being the column and y the row. The range is cut to
// the visible cells first, so a selection of a million rows costs no more than a screenful.
void CGridCtrl::InvalidateRange(POINT a, POINT b) {
    int hpos = GetScrollPosition(SB_HORZ), vpos = GetScrollPosition(SB_VERT);
    int r1 = std::max(std::min(a.y, b.y), vpos);
    int r2 = std::min(std::max(a.y, b.y), vpos + m_visibleRows);
    int c1 = std::max(std::min(a.x, b.x), hpos);
    int c2 = std::min(std::max(a.x, b.x), hpos + GetVisibleCols());
    for (int r = r1; r <= r2; r++)
        for (int c = c1; c <= c2; c++)
            InvalidateCell(c, r);
}

void CGridCtrl::RedrawRange(POINT a, POINT b) {
    // Sends the addresses of this call's own parameters. That works because SendMessage returns
    // only after the receiver has handled them; a posted message would find them gone.
    SendToOthers(GCM_REDRAWRANGE, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    InvalidateRange(a, b);
}

void CGridCtrl::RedrawAll(BOOL invalidate) {
    SendToOthers(GCM_REDRAWALL);
    // With FALSE only the other panes repaint.
    if (invalidate && m_hWnd)
        Invalidate(TRUE);
}

void CGridCtrl::InvalidateCorner() {
    if (!m_hWnd || !(m_style & (GCS_COLHEADER | GCS_ROWHEADER)))
        return;
    CRect rc(0, 0, m_rowHeaderWidth, m_colHeaderHeight);
    InvalidateRect(&rc, TRUE);
}

// The corner shows whether the window, its editor or, sharing parent scroll bars, any window
// of the model has the focus: this one's and the others' are repainted.
void CGridCtrl::RedrawFocusCorners() {
    InvalidateCorner();
    SendToOthers(GCM_REDRAWFOCUS);
}

// ---- messages ----------------------------------------------------------------------------

void CGridCtrl::SendToOthers(UINT msg, WPARAM wp, LPARAM lp) {
    // Only panes that share the parent's scroll bars form a group; without them a grid sends
    // nothing, even if its model has other windows.
    if (!GetUseParentScrollBar())
        return;
    for (HWND other : m_model->m_wnds)
        if (other && other != m_hWnd)
            ::SendMessage(other, msg, wp, lp);
}

bool CGridCtrl::OtherPaneEditing() {
    if (!GetUseParentScrollBar())
        return false;
    // Each pane answers GCM_EDITORSHOWN for its own editor, and the first yes ends the search.
    for (HWND other : m_model->m_wnds)
        if (other && other != m_hWnd && ::SendMessage(other, GCM_EDITORSHOWN, 0, 0))
            return true;
    return false;
}

void CGridCtrl::Notify(UINT code, WPARAM wp, LPARAM lp) {
    if (CWnd* parent = GetParent())
        parent->SendMessage(code, wp, lp);
}

LRESULT CGridCtrl::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    // The group messages call the Invalidate methods, never the Redraw ones, which would send the
    // message back to the sender and go round without end. Cases that break still reach the base
    // class; those whose answer matters return it directly.
    switch (msg) {
    case GCM_RECALCLAYOUT:
        RecalcLayout();
        break;
    case GCM_REDRAWALL:
        Invalidate(TRUE);
        break;
    case GCM_REDRAWCELL:
        InvalidateCell(int(lp), int(wp));
        break;
    case GCM_REDRAWROW:
        InvalidateRow(int(wp));
        break;
    case GCM_REDRAWROWHEADER:
        InvalidateRowHeader(int(wp));
        break;
    case GCM_REDRAWRANGE:
        InvalidateRange(*reinterpret_cast<const POINT*>(wp), *reinterpret_cast<const POINT*>(lp));
        break;
    case GCM_REDRAWFOCUS:
        InvalidateCorner();
        break;
    case GCM_REDRAWCOLHEADER:
        InvalidateColHeader(int(wp));
        break;
    case GCM_PANEDEACTIVATE:
        m_activePane = FALSE;
        break;
    case GCM_EDITORSHOWN:
        return IsEditorShown() ? 1 : 0;
    case GCM_EDITKEYDOWN:
        OnEditKeyDown(UINT(wp), lp);
        return 0;
    case ECN_KILLFOCUS:
        OnEditorKillFocus(reinterpret_cast<HWND>(wp));
        return 0;
    default:
        break;
    }
    return CScrollWnd::WindowProc(msg, wp, lp);
}

BOOL CGridCtrl::OnEraseBkgnd(CDC*) {
    return 0; // the paint covers the whole window
}

UINT CGridCtrl::OnGetDlgCode() {
    // In a dialog this brings Tab, Enter and the arrow keys to the grid instead of letting them
    // move the focus.
    return DLGC_WANTALLKEYS;
}

// ---- helpers -----------------------------------------------------------------------------

BOOL CGridCtrl::IsHidden(int col) {
    // Width 0 is the only mark of a hidden column, so setting any other width shows it again.
    return m_model->GetColWidth(col) == 0;
}

BOOL CGridCtrl::ShiftDown() const {
    // The high bit of the key state means the key is down; the low bit is only its toggle state.
    return (GetKeyState(VK_SHIFT) & 0x8000) != 0;
}

const WCHAR* CGridCtrl::GetHeaderText(int col) {
    const WCHAR* text = m_model->GetDispColName(col);
    // Callers get an empty text for a column without a name and need no null test.
    return text ? text : u"";
}
