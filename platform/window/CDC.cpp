// CDC over QPainter: state, selected objects, clipping, fills, lines, pixels and blits.
#include "platform/window/CDC.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "platform/window/qt/QvGdi.h"

// ---- surface and DC data -----------------------------------------------------------------

QPainter* QvSurface::Painter() {
    // The painter is created on first use and stays open until End(), so DCs that share the
    // surface also share it. A null image gets no painter, and the callers then draw nothing.
    if (!painter) {
        if (image.isNull())
            return nullptr;
        painter = std::make_unique<QPainter>(&image);
        // A fresh QPainter starts from Qt's defaults. A stateOwner kept from the previous painter
        // would make Begin() skip the clip setup that this one still needs.
        stateOwner = nullptr;
        textFont = 0;
        textPenValid = false;
    }
    return painter.get();
}

// Closes the painter if one is open. Dropping stateOwner makes the next Begin() set its clip
// again, whichever DC draws.
void QvSurface::End() {
    if (painter) {
        painter->end();
        painter.reset();
    }
    stateOwner = nullptr;
}

void QvSurface::Settle() {
    SettleIn(QRegion(image.rect()));
    blank = QRegion();
}

// Pixels in blank count as white although the image does not hold that white yet; this writes it,
// inside area only. With a blank region of 100 x 100 and an area of 10 x 10 within it, 100 pixels
// are written and 9900 stay blank.
void QvSurface::SettleIn(const QRegion& area) {
    if (blank.isEmpty())
        return;
    // The cut with the image rectangle keeps the scan line writes below inside the pixel buffer.
    const QRegion unwritten = blank & area & image.rect();
    if (unwritten.isEmpty())
        return;
    for (const QRect& r : unwritten)
        for (int y = r.top(); y <= r.bottom(); ++y) {
            // The cast needs an image of 32 bits per pixel, and r.left() is then an offset in
            // pixels. The fill value is opaque white.
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y)) + r.left();
            std::fill(line, line + r.width(), 0xFFFFFFFFu);
        }
    blank -= unwritten;
}

// Takes over the pixels of another surface through QImage's implicit sharing, so nothing is copied
// until one side is written. FALSE means that nothing was changed, and the caller has to copy the
// pixels itself.
bool QvSurface::Adopt(QvSurface* from) {
    if (!from || from == this || from->image.size() != image.size() ||
        from->image.format() != image.format())
        return false;
    from->End(); // a painter left open on the source would write into the shared pixels
    // The source has to hold its white for real before it is shared, because blank is cleared here
    // and would no longer stand for those pixels.
    from->Settle();
    // The own painter works on the image that is about to be replaced, so it is closed first.
    End();
    image = from->image;
    blank = QRegion();
    return true;
}

// One SaveDC() level. The object pointers are not owned, so a font, pen or brush must live until
// its level is restored or dropped. The selected bitmap, the surface and the base clip are not
// part of it.
struct QvDCSaved {
    CFont* font;
    CPen* pen;
    CBrush* brush;
    COLORREF textColor, bkColor;
    int bkMode, rop2;
    UINT textAlign;
    CPoint pos;
    bool hasUserClip;
    QRegion userClip;
};

// The effective clip in device pixels: the surface bounds, cut by the base clip and then by the
// user clip. Without a surface the bounds are a single pixel, in line with the size of 1 that
// GetDeviceCaps() reports.
QRegion QvDCData::Clip() const {
    QRegion bounds = surface ? QRegion(surface->image.rect()) : QRegion(0, 0, 1, 1);
    QRegion r = hasBaseClip ? baseClip & bounds : bounds;
    if (hasUserClip)
        r &= userClip;
    return r;
}

// The way to the painter for the drawing methods here. It returns nullptr without a usable
// surface. The clip is set again only when stateOwner is another DC or null, so code that changes
// the clip or the surface of a DC must reset stateOwner, or drawing goes on with the old clip.
QPainter* QvDCData::Begin() {
    QPainter* p = surface ? surface->Painter() : nullptr;
    if (!p)
        return nullptr;
    drew = true;
    if (surface->stateOwner != this) {
        // Clipping is never switched off on the shared painter: Qt's raster engine keeps a
        // switched-off clip and applies a later clip of several rectangles through it, so a
        // paint DC would draw over the whole surface instead of its update region. No clip is
        // the whole surface.
        // Drawing stays inside the clip: only the blank pixels there are written white first,
        // so a window that draws a small part of a large surface (a splitter's box between its
        // scroll bars) does not write the whole surface.
        if (HasClip()) {
            const QRegion clip = Clip();
            surface->SettleIn(clip);
            p->setClipRegion(clip);
        } else {
            surface->Settle();
            p->setClipRect(surface->image.rect());
        }
        surface->stateOwner = this;
    }
    // Earlier calls may have left an XOR or another raster operation on the shared painter, so
    // each drawing call starts from plain painting.
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    return p;
}

QvFontData* QvDCData::Font() const {
    QvFontData* f = QvFontOf(font);
    return f ? f : QvDefaultFont();
}

void QvDCData::ApplyRop(QPainter* p) const {
    switch (rop2) {
    case R2_XORPEN:
        p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        break;
    case R2_NOT:
        p->setCompositionMode(QPainter::RasterOp_NotDestination);
        break;
    case R2_NOTXORPEN:
        p->setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        break;
    case R2_MERGEPEN:
        p->setCompositionMode(QPainter::RasterOp_SourceOrDestination);
        break;
    // R2_BLACK and R2_WHITE end up here too: they paint normally, and PenColor() supplies the
    // fixed colour that gives them their effect.
    default:
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
        break;
    }
}

namespace {

std::unordered_map<HDC, CDC*>& DcRegistry() {
    // The map is never deleted, so a DC destroyed during static destruction can still remove its
    // entry.
    static auto* map = new std::unordered_map<HDC, CDC*>;
    return *map;
}

// The cast is unchecked: index must name a stock object of type T.
template <class T> T* Stock(int index) {
    return static_cast<T*>(CGdiObject::FromHandle(GetStockObject(index)));
}

// The colour a pen of the DC draws with, after ROP2 (R2_BLACK, R2_WHITE).
QColor PenColor(const QvDCData* d, COLORREF c) {
    if (d->rop2 == R2_BLACK)
        return Qt::black;
    if (d->rop2 == R2_WHITE)
        return Qt::white;
    return QvColor(c);
}

} // namespace

// ---- lifetime ----------------------------------------------------------------------------

CDC::CDC() : m_d(std::make_unique<QvDCData>()) {
    m_d->self = this;
    m_d->font = Stock<CFont>(SYSTEM_FONT);
    m_d->pen = Stock<CPen>(BLACK_PEN);
    m_d->brush = Stock<CBrush>(WHITE_BRUSH);
    // The handle is the address of the object. FromHandle() looks it up in the registry instead of
    // casting it, so a value that belongs to no living DC gives nullptr.
    m_hDC = reinterpret_cast<HDC>(this);
    DcRegistry()[m_hDC] = this;
}

CDC::~CDC() {
    DeleteDC();
    // The key is rebuilt from the address, so the entry is found whatever the public m_hDC holds
    // by now.
    DcRegistry().erase(reinterpret_cast<HDC>(this));
}

CDC* CDC::FromHandle(HDC h) {
    auto it = DcRegistry().find(h);
    return it == DcRegistry().end() ? nullptr : it->second;
}

// Turns the object into a memory DC without a surface. Its drawing has no effect until a bitmap is
// selected; the argument is not used.
BOOL CDC::CreateCompatibleDC(CDC*) {
    m_d->kind = QvDCData::Kind::Memory;
    m_d->surface.reset();
    m_d->bitmap = nullptr;
    return TRUE;
}

BOOL CDC::DeleteDC() {
    // The surface may outlive this DC. A pointer left in stateOwner could match a later DC created
    // at the same address, which would then skip its clip setup.
    if (m_d->surface && m_d->surface->stateOwner == m_d.get())
        m_d->surface->stateOwner = nullptr;
    // A memory DC closes the painter on its bitmap's surface; for other kinds the painter stays
    // open. A second call, such as the one from the destructor, finds no surface and skips this.
    if (m_d->kind == QvDCData::Kind::Memory && m_d->surface)
        m_d->surface->End();
    m_d->surface.reset();
    m_d->bitmap = nullptr;
    return TRUE;
}

// ---- state -------------------------------------------------------------------------------

COLORREF CDC::SetTextColor(COLORREF c) {
    // The top byte is cut off, so 0x02FF0000 is stored as 0xFF0000. A stored colour therefore
    // never equals CLR_INVALID, which the handle form returns for an unknown DC.
    return std::exchange(m_d->textColor, c & 0xFFFFFF);
}
COLORREF CDC::GetTextColor() const {
    return m_d->textColor;
}
COLORREF CDC::SetBkColor(COLORREF c) {
    return std::exchange(m_d->bkColor, c & 0xFFFFFF);
}
COLORREF CDC::GetBkColor() const {
    return m_d->bkColor;
}
int CDC::SetBkMode(int mode) {
    return std::exchange(m_d->bkMode, mode);
}
int CDC::GetBkMode() const {
    return m_d->bkMode;
}
int CDC::SetROP2(int mode) {
    return std::exchange(m_d->rop2, mode);
}
int CDC::GetROP2() const {
    return m_d->rop2;
}
UINT CDC::SetTextAlign(UINT flags) {
    return std::exchange(m_d->textAlign, flags);
}
UINT CDC::GetTextAlign() const {
    return m_d->textAlign;
}
CFont* CDC::GetCurrentFont() const {
    return m_d->font;
}
CPen* CDC::GetCurrentPen() const {
    return m_d->pen;
}
CBrush* CDC::GetCurrentBrush() const {
    return m_d->brush;
}
CBitmap* CDC::GetCurrentBitmap() const {
    return m_d->bitmap;
}

CFont* CDC::SelectObject(CFont* font) {
    // Null selects the stock font. The DC keeps a plain pointer, so the font must outlive its
    // selection; the returned previous font lets the caller put it back. The pen and brush forms
    // work alike.
    return std::exchange(m_d->font, font ? font : Stock<CFont>(SYSTEM_FONT));
}

CPen* CDC::SelectObject(CPen* pen) {
    return std::exchange(m_d->pen, pen ? pen : Stock<CPen>(BLACK_PEN));
}

CBrush* CDC::SelectObject(CBrush* brush) {
    return std::exchange(m_d->brush, brush ? brush : Stock<CBrush>(WHITE_BRUSH));
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    if (m_d->kind != QvDCData::Kind::Memory)
        return nullptr;
    CBitmap* old = m_d->bitmap;
    // The old surface must forget this DC before it is swapped out. Otherwise, if the same bitmap
    // is selected again later, Begin() could take the clip on its painter for current.
    if (m_d->surface && m_d->surface->stateOwner == m_d.get())
        m_d->surface->stateOwner = nullptr;
    m_d->bitmap = bitmap;
    m_d->surface = QvBitmapSurface(bitmap);
    return old;
}

CGdiObject* CDC::SelectStockObject(int index) {
    CGdiObject* o = CGdiObject::FromHandle(GetStockObject(index));
    QvGdiData* d = o ? o->GetData() : nullptr;
    if (!d)
        return nullptr;
    // The kind decides the downcast and so the overload that is called. Bitmaps are refused here.
    switch (d->kind) {
    case QvGdiKind::Font:
        return SelectObject(static_cast<CFont*>(o));
    case QvGdiKind::Pen:
        return SelectObject(static_cast<CPen*>(o));
    case QvGdiKind::Brush:
        return SelectObject(static_cast<CBrush*>(o));
    case QvGdiKind::Bitmap:
        return nullptr;
    }
    return nullptr;
}

int CDC::SaveDC() {
    m_d->saved.push_back(QvDCSaved{m_d->font, m_d->pen, m_d->brush, m_d->textColor, m_d->bkColor,
                                   m_d->bkMode, m_d->rop2, m_d->textAlign, m_d->pos,
                                   m_d->hasUserClip, m_d->userClip});
    // The level returned is the new depth, counted from 1, and can be passed to RestoreDC().
    return int(m_d->saved.size());
}

BOOL CDC::RestoreDC(int saved) {
    int n = int(m_d->saved.size());
    // A positive value names a level, a negative one counts back from the newest. With three
    // levels saved, -1 gives index 2 and leaves two levels, while 1 gives index 0 and leaves none.
    int index = saved < 0 ? n + saved : saved - 1;
    if (index < 0 || index >= n)
        return FALSE;
    const QvDCSaved& s = m_d->saved[size_t(index)];
    m_d->font = s.font;
    m_d->pen = s.pen;
    m_d->brush = s.brush;
    m_d->textColor = s.textColor;
    m_d->bkColor = s.bkColor;
    m_d->bkMode = s.bkMode;
    m_d->rop2 = s.rop2;
    m_d->textAlign = s.textAlign;
    m_d->pos = s.pos;
    m_d->hasUserClip = s.hasUserClip;
    m_d->userClip = s.userClip;
    // Drops the restored level and those above it. This has to follow the copies, since s refers
    // into the vector.
    m_d->saved.resize(size_t(index));
    // The restored clip may differ from the one set on the painter, so the next Begin() has to
    // apply it.
    if (m_d->surface && m_d->surface->stateOwner == m_d.get())
        m_d->surface->stateOwner = nullptr;
    return TRUE;
}

// ---- fills -------------------------------------------------------------------------------

void CDC::FillSolidRect(LPCRECT rect, COLORREF color) {
    // As the class library does it: the background colour changes to the fill colour.
    m_d->bkColor = color & 0xFFFFFF;
    // A null rectangle still changes the background colour, but draws nothing.
    if (!rect)
        return;
    // The fill writes every pixel it covers (opaque, whatever was there): blank pixels under
    // it need no white first.
    if (m_d->surface && !m_d->surface->blank.isEmpty())
        m_d->surface->blank -= m_d->Clip() & QvRect(*rect);
    // Begin() comes after the subtraction because it writes white into the blank pixels of the
    // clip. For a fill over a wholly blank surface, no white is written at all.
    if (QPainter* p = m_d->Begin())
        p->fillRect(QvRect(*rect), QvColor(color));
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
    RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, color);
}

void CDC::FillRect(LPCRECT rect, CBrush* brush) {
    QvGdiData* b = brush ? brush->GetData() : nullptr;
    // A null brush style leaves the target untouched. Unlike FillSolidRect(), this fill keeps the
    // background colour of the DC.
    if (!rect || !b || b->brushStyle == BS_NULL)
        return;
    if (QPainter* p = m_d->Begin())
        p->fillRect(QvRect(*rect), QvColor(b->brushColor));
}

void CDC::FrameRect(LPCRECT rect, CBrush* brush) {
    QvGdiData* b = brush ? brush->GetData() : nullptr;
    QPainter* p = m_d->Begin();
    if (!rect || !b || b->brushStyle == BS_NULL || !p)
        return;
    QRect r = QvRect(*rect);
    if (r.isEmpty())
        return;
    QColor c = QvColor(b->brushColor);
    // QRect's right() and bottom() are the last pixels inside, so the frame lies within the
    // rectangle: with left 0 and width 10 the right column is at x 9. The corners are painted
    // twice, which does no harm with an opaque colour.
    p->fillRect(QRect(r.left(), r.top(), r.width(), 1), c);
    p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), c);
    p->fillRect(QRect(r.left(), r.top(), 1, r.height()), c);
    p->fillRect(QRect(r.right(), r.top(), 1, r.height()), c);
}

void CDC::InvertRect(LPCRECT rect) {
    QPainter* p = m_d->Begin();
    if (!rect || !p)
        return;
    // XOR with white flips the colour bits, so 0x123456 becomes 0xEDCBA9 and a second call brings
    // the old pixels back.
    p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p->fillRect(QvRect(*rect), Qt::white);
}

void CDC::Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight) {
    if (!rect)
        return;
    int x = rect->left, y = rect->top, cx = rect->right - x, cy = rect->bottom - y;
    // FillSolidRect() changes the background colour, so it is kept here and put back at the end.
    COLORREF keep = m_d->bkColor;
    // The top and left strips stop one pixel short, leaving the top right and bottom left corners
    // to the second colour. In a 10 x 10 rectangle the top strip covers x 0 to 8.
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    FillSolidRect(x + cx, y, -1, cy, bottomRight);
    FillSolidRect(x, y + cy, cx, -1, bottomRight);
    m_d->bkColor = keep;
}

namespace {

// XOR of a frame of the given thickness inside r with a half-tone pattern.
void XorFrame(QPainter* p, const QRect& r, QSize size) {
    if (r.isEmpty())
        return;
    // The frame is built as one region so that no pixel is hit twice; XOR would cancel itself at
    // the corners. A 10 x 10 rectangle with thickness 2 gives 100 - 36 = 64 pixels. If the
    // thickness leaves no inside, the whole rectangle is the frame.
    QRegion frame = QRegion(r) -
                    QRegion(r.adjusted(size.width(), size.height(), -size.width(), -size.height()));
    p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    for (const QRect& part : frame)
        p->fillRect(part, QBrush(Qt::white, Qt::Dense4Pattern));
}

} // namespace

// Erasing works only if rectLast and sizeLast repeat the values the old frame was drawn with.
// Either rectangle may be null, for the first or the last step of a drag. The brushes are ignored.
void CDC::DrawDragRect(LPCRECT rect, SIZE size, LPCRECT rectLast, SIZE sizeLast, CBrush*, CBrush*) {
    QPainter* p = m_d->Begin();
    if (!p)
        return;
    // The pattern must not be drawn with the background colour of the DC.
    p->setBackgroundMode(Qt::TransparentMode);
    if (rectLast)
        XorFrame(p, QvRect(*rectLast), QSize(sizeLast.cx, sizeLast.cy));
    if (rect)
        XorFrame(p, QvRect(*rect), QSize(size.cx, size.cy));
}

void CDC::DrawFocusRect(LPCRECT rect) {
    // Being an XOR, a second call with the same rectangle removes the focus frame.
    if (QPainter* p = m_d->Begin(); p && rect) {
        p->setBackgroundMode(Qt::TransparentMode);
        XorFrame(p, QvRect(*rect), QSize(1, 1));
    }
}

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2) {
    QPainter* p = m_d->Begin();
    if (!p)
        return FALSE;
    QvGdiData* b = m_d->brush ? m_d->brush->GetData() : nullptr;
    QvGdiData* pen = m_d->pen ? m_d->pen->GetData() : nullptr;
    // The corners may come in any order, and the right and bottom edges are exclusive: (0, 0, 10,
    // 10) and (10, 10, 0, 0) both cover pixels 0 to 9.
    QRect r(QPoint(std::min(x1, x2), std::min(y1, y2)),
            QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
    m_d->ApplyRop(p);
    if (b && b->brushStyle != BS_NULL)
        p->fillRect(r, PenColor(m_d.get(), b->brushColor));
    if (pen && pen->penStyle != PS_NULL) {
        // Width 0 counts as one pixel. The frame grows inwards only, so a pen of width 3 on a 10 x
        // 10 rectangle leaves an inside of 4 x 4.
        int w = std::max(1, pen->penWidth);
        QColor c = PenColor(m_d.get(), pen->penColor);
        QRegion frame = QRegion(r) - QRegion(r.adjusted(w, w, -w, -w));
        for (const QRect& part : frame)
            p->fillRect(part, c);
    }
    return TRUE;
}

BOOL CDC::Rectangle(LPCRECT rect) {
    return rect ? Rectangle(rect->left, rect->top, rect->right, rect->bottom) : FALSE;
}

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop) {
    QPainter* p = m_d->Begin();
    if (!p)
        return FALSE;
    QRect r(x, y, width, height);
    // A negative width or height is turned into the same area with positive extents.
    r = r.normalized();
    QvGdiData* b = m_d->brush ? m_d->brush->GetData() : nullptr;
    QColor bc = b ? QvColor(b->brushColor) : QColor(Qt::white);
    // The operation comes from rop alone; the ROP2 mode of the DC plays no part. An operation not
    // listed draws nothing and returns FALSE.
    switch (rop) {
    case PATCOPY:
        p->fillRect(r, bc);
        break;
    case PATINVERT:
        p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p->fillRect(r, bc);
        break;
    case DSTINVERT:
        p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p->fillRect(r, Qt::white);
        break;
    case BLACKNESS:
        p->fillRect(r, Qt::black);
        break;
    case WHITENESS:
        p->fillRect(r, Qt::white);
        break;
    default:
        return FALSE;
    }
    return TRUE;
}

// ---- lines -------------------------------------------------------------------------------

namespace {

// One-pixel line from a to b without its last pixel, as GDI draws it.
void ThinLine(QPainter* p, QPoint a, QPoint b, const QColor& c) {
    if (a == b)
        return;
    if (a.y() == b.y()) {
        // The start pixel belongs to the line and the end pixel does not, in both directions. From
        // x 2 to 5 the pixels are 2, 3, 4; from 5 to 2 they are 3, 4, 5.
        int x0 = b.x() > a.x() ? a.x() : b.x() + 1;
        int x1 = b.x() > a.x() ? b.x() : a.x() + 1;
        p->fillRect(QRect(x0, a.y(), x1 - x0, 1), c);
        return;
    }
    if (a.x() == b.x()) {
        int y0 = b.y() > a.y() ? a.y() : b.y() + 1;
        int y1 = b.y() > a.y() ? b.y() : a.y() + 1;
        p->fillRect(QRect(a.x(), y0, 1, y1 - y0), c);
        return;
    }
    // Bresenham's algorithm with dy kept negative. From (0, 0) to (3, 1), err starts at 3 - 1 = 2
    // and the points are (0, 0), (1, 0) and (2, 1). The loop stops on reaching b, before adding
    // it.
    int dx = std::abs(b.x() - a.x()), sx = a.x() < b.x() ? 1 : -1;
    int dy = -std::abs(b.y() - a.y()), sy = a.y() < b.y() ? 1 : -1;
    int err = dx + dy;
    QVector<QPoint> pts;
    for (int x = a.x(), y = a.y(); x != b.x() || y != b.y();) {
        pts.append(QPoint(x, y));
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    // Drawing the collected points leaves the choice of pixels to the loop above, and each is
    // touched once, which XOR modes depend on.
    p->setPen(QPen(c, 0));
    p->drawPoints(pts.constData(), int(pts.size()));
}

} // namespace

CPoint CDC::MoveTo(int x, int y) {
    return std::exchange(m_d->pos, CPoint(x, y));
}
CPoint CDC::GetCurrentPosition() const {
    return m_d->pos;
}

BOOL CDC::LineTo(int x, int y) {
    CPoint from = m_d->pos;
    // The position moves before the checks, so a null pen, R2_NOP or a missing surface still
    // advances it, and the call still succeeds.
    m_d->pos = CPoint(x, y);
    QvGdiData* pen = m_d->pen ? m_d->pen->GetData() : nullptr;
    QPainter* p = m_d->Begin();
    if (!p || !pen || pen->penStyle == PS_NULL || m_d->rop2 == R2_NOP)
        return TRUE;
    m_d->ApplyRop(p);
    QColor c = PenColor(m_d.get(), pen->penColor);
    if (pen->penWidth <= 1) {
        ThinLine(p, QPoint(from.x, from.y), QPoint(x, y), c);
        // The line may have replaced the painter's pen, so the surface is told not to rely on the
        // one it had. A painter from Begin() implies that the surface exists.
        m_d->surface->ForgetPen();
    } else {
        p->setRenderHint(QPainter::Antialiasing, false);
        // A wide line has round ends and covers its end point, unlike the one-pixel line.
        p->setPen(QPen(c, pen->penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p->drawLine(QPoint(from.x, from.y), QPoint(x, y));
        m_d->surface->ForgetPen();
    }
    return TRUE;
}

BOOL CDC::Polyline(const POINT* points, int count) {
    if (!points || count < 2)
        return FALSE;
    // LineTo() works from the current position, so it is borrowed for the segments and put back
    // afterwards. With a thin pen each segment omits its last pixel and the next one starts there,
    // so joints are drawn once and the final point stays unpainted.
    CPoint keep = m_d->pos;
    MoveTo(points[0].x, points[0].y);
    for (int i = 1; i < count; ++i)
        LineTo(points[i].x, points[i].y);
    m_d->pos = keep;
    return TRUE;
}

// ---- pixels ------------------------------------------------------------------------------

COLORREF CDC::SetPixel(int x, int y, COLORREF color) {
    return SetPixelV(x, y, color) ? color & 0xFFFFFF : CLR_INVALID;
}

BOOL CDC::SetPixelV(int x, int y, COLORREF color) {
    QvSurface* s = m_d->surface.get();
    if (!s || !s->image.rect().contains(x, y))
        return FALSE;
    // The pixel is written straight into the image, past the painter and its clip, so the clip has
    // to be tested here.
    if (m_d->HasClip() && !m_d->Clip().contains(QPoint(x, y)))
        return FALSE;
    // Blank pixels must be settled first: a pixel written inside the blank region would read back
    // as white and be overwritten by the next settling.
    s->Settle();
    // COLORREF keeps red in the lowest byte and QRgb keeps blue there. RGB(1, 2, 3) is 0x030201
    // and is stored as 0xFF010203.
    reinterpret_cast<QRgb*>(s->image.scanLine(y))[x] =
        0xFF000000u | qRgb(GetRValue(color), GetGValue(color), GetBValue(color));
    return TRUE;
}

COLORREF CDC::GetPixel(int x, int y) const {
    const QvSurface* s = m_d->surface.get();
    if (!s || !s->image.rect().contains(x, y))
        return CLR_INVALID;
    // Blank pixels are answered as white without writing them, so reading leaves the surface as it
    // is. The clip does not matter for reading.
    if (s->blank.contains(QPoint(x, y)))
        return RGB(255, 255, 255);
    return QvColorRef(reinterpret_cast<const QRgb*>(s->image.constScanLine(y))[x]);
}

// ---- blits -------------------------------------------------------------------------------

namespace {

// A blit that replaces every pixel of the DC's surface with the whole of another surface of
// the same size (a buffered paint of the whole window): its pixels can be taken as they are.
bool WholeSurfaceCopy(const QvDCData* d, const QvSurface* from, int x, int y, int width, int height,
                      int xSrc, int ySrc) {
    const QvSurface* to = d->surface.get();
    if (!to || to == from || x != 0 || y != 0 || xSrc != 0 || ySrc != 0)
        return false;
    const QRect whole = to->image.rect();
    if (whole.size() != QSize(width, height) || from->image.size() != whole.size())
        return false;
    // A clip is acceptable only if it leaves out no pixel of the surface, since taking over the
    // image would also replace the pixels outside it.
    return !d->HasClip() || (QRegion(whole) - d->Clip()).isEmpty();
}

} // namespace

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, DWORD rop) {
    // These operations use the brush, a fixed colour or the target alone, so src may be null for
    // them.
    if (rop == PATCOPY || rop == PATINVERT || rop == DSTINVERT || rop == BLACKNESS ||
        rop == WHITENESS)
        return PatBlt(x, y, width, height, rop);
    QvSurface* from = src ? src->m_d->surface.get() : nullptr;
    if (from && rop == SRCCOPY &&
        WholeSurfaceCopy(m_d.get(), from, x, y, width, height, xSrc, ySrc) &&
        m_d->surface->Adopt(from)) {
        // This path does not go through Begin(), so the mark that something was drawn is set here.
        m_d->drew = true;
        return TRUE;
    }
    // The source image is read directly below, so its blank pixels must hold their white by then.
    if (from)
        from->Settle();
    QPainter* p = m_d->Begin();
    if (!from || !p || width <= 0 || height <= 0)
        return FALSE;
    // Source mode replaces the target pixels instead of blending them by alpha.
    QPainter::CompositionMode mode = QPainter::CompositionMode_Source;
    switch (rop) {
    case SRCCOPY:
        break;
    case SRCINVERT:
        mode = QPainter::RasterOp_SourceXorDestination;
        break;
    case SRCAND:
        mode = QPainter::RasterOp_SourceAndDestination;
        break;
    case SRCPAINT:
        mode = QPainter::RasterOp_SourceOrDestination;
        break;
    case NOTSRCCOPY:
        mode = QPainter::RasterOp_NotSource;
        break;
    default:
        return FALSE;
    }
    p->setCompositionMode(mode);
    QRect sr(xSrc, ySrc, width, height);
    // Within one surface the two areas may overlap, as when scrolling, so the source is copied out
    // first and no pixel is read after it was overwritten.
    if (from == m_d->surface.get()) {
        QImage copy = from->image.copy(sr);
        p->drawImage(QPoint(x, y), copy);
    } else {
        p->drawImage(QPoint(x, y), from->image, sr);
    }
    return TRUE;
}

// ---- clipping ----------------------------------------------------------------------------

BOOL CDC::RectVisible(LPCRECT rect) const {
    if (!rect)
        return FALSE;
    QRect r = QvRect(*rect);
    if (r.isEmpty())
        return FALSE;
    // One common pixel is enough. The test uses the region itself, so a rectangle lying in a gap
    // between its parts is not visible even if it is inside the clip box.
    return m_d->Clip().intersects(r) ? TRUE : FALSE;
}

BOOL CDC::PtVisible(int x, int y) const {
    return m_d->Clip().contains(QPoint(x, y)) ? TRUE : FALSE;
}

int CDC::GetClipBox(LPRECT rect) const {
    QRegion c = m_d->Clip();
    // The box encloses the whole clip and may contain pixels that are clipped away; COMPLEXREGION
    // tells the caller that the clip has several parts. A null rect asks for the kind only.
    if (rect)
        *rect = QvToRect(c.boundingRect());
    if (c.isEmpty())
        return NULLREGION;
    return c.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int CDC::IntersectClipRect(int x1, int y1, int x2, int y2) {
    // The first call starts from the current clip and later ones from the user clip, so repeated
    // calls can only narrow it. The right and bottom edges are exclusive: 10 to 20 keeps pixels 10
    // to 19.
    QRegion base = m_d->hasUserClip ? m_d->userClip : m_d->Clip();
    m_d->userClip = base & QRegion(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)));
    m_d->hasUserClip = true;
    if (m_d->surface && m_d->surface->stateOwner == m_d.get())
        m_d->surface->stateOwner = nullptr;
    return m_d->userClip.isEmpty() ? NULLREGION : SIMPLEREGION;
}

int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2) {
    QRegion base = m_d->hasUserClip ? m_d->userClip : m_d->Clip();
    m_d->userClip = base - QRegion(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)));
    // The flag is set even when nothing remains: an empty user clip blocks all drawing, while no
    // user clip leaves the base clip in force.
    m_d->hasUserClip = true;
    if (m_d->surface && m_d->surface->stateOwner == m_d.get())
        m_d->surface->stateOwner = nullptr;
    return m_d->userClip.isEmpty() ? NULLREGION : COMPLEXREGION;
}

int CDC::SelectClipRgn(std::nullptr_t) {
    m_d->hasUserClip = false;
    m_d->userClip = QRegion();
    if (m_d->surface && m_d->surface->stateOwner == m_d.get())
        m_d->surface->stateOwner = nullptr;
    return SIMPLEREGION;
}

int CDC::GetDeviceCaps(int index) const {
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        // The resolution is a fixed 96 dots per inch, whatever the screen.
        return 96;
    case BITSPIXEL:
        return 32;
    case HORZRES:
        return m_d->surface ? m_d->surface->image.width() : 1;
    case VERTRES:
        return m_d->surface ? m_d->surface->image.height() : 1;
    default:
        return 0;
    }
}

// ---- handle forms ------------------------------------------------------------------------

HGDIOBJ SelectObject(HDC h, HGDIOBJ object) {
    CDC* dc = CDC::FromHandle(h);
    CGdiObject* o = CGdiObject::FromHandle(object);
    // The kind has to be known before the downcasts below. An unknown DC or object handle gives
    // nullptr, as does a selection with no previous object.
    QvGdiData* d = o ? o->GetData() : nullptr;
    if (!dc || !d)
        return nullptr;
    CGdiObject* old = nullptr;
    switch (d->kind) {
    case QvGdiKind::Font:
        old = dc->SelectObject(static_cast<CFont*>(o));
        break;
    case QvGdiKind::Pen:
        old = dc->SelectObject(static_cast<CPen*>(o));
        break;
    case QvGdiKind::Brush:
        old = dc->SelectObject(static_cast<CBrush*>(o));
        break;
    case QvGdiKind::Bitmap:
        old = dc->SelectObject(static_cast<CBitmap*>(o));
        break;
    }
    return old ? old->m_hObject : nullptr;
}

COLORREF SetTextColor(HDC h, COLORREF c) {
    CDC* dc = CDC::FromHandle(h);
    return dc ? dc->SetTextColor(c) : CLR_INVALID;
}

COLORREF SetBkColor(HDC h, COLORREF c) {
    CDC* dc = CDC::FromHandle(h);
    return dc ? dc->SetBkColor(c) : CLR_INVALID;
}

int SetBkMode(HDC h, int mode) {
    CDC* dc = CDC::FromHandle(h);
    return dc ? dc->SetBkMode(mode) : 0;
}

BOOL RectVisible(HDC h, const RECT* rect) {
    CDC* dc = CDC::FromHandle(h);
    return dc ? dc->RectVisible(rect) : FALSE;
}
