// CDC text: ExtTextOut with advance arrays and clipping, extents, metrics, glyph bitmaps.
#include <QPainterPath>
#include <QString>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/window/CDC.h"
#include "platform/window/qt/QvGdi.h"

namespace {

void ClipRectOnce(QvDCData* d, QPainter* p, const QRect& r) {
    p->setClipRect(r, d->HasClip() ? Qt::IntersectClip : Qt::ReplaceClip);
    d->surface->stateOwner = nullptr;
}

bool IsHigh(WCHAR c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLow(WCHAR c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}
char32_t Joined(WCHAR high, WCHAR low) {
    return 0x10000 + (char32_t(high - 0xD800) << 10) + (low - 0xDC00);
}

// The font's own advance of each unit: a pair's on its first unit, 0 on its second. placed
// marks the units (a pair's first) that a fixed-pitch font draws alone in their cells.
void OwnAdvances(QvFontData* f, LPCWSTR text, UINT n, std::vector<int>& out,
                 std::vector<uint8_t>& placed) {
    out.resize(n);
    placed.assign(n, 0);
    const bool grid = f->cell > 0;
    for (UINT i = 0; i < n; ++i) {
        if (IsHigh(text[i]) && i + 1 < n && IsLow(text[i + 1])) {
            if (grid) {
                const QvGlyphCell& g = f->Glyph(Joined(text[i], text[i + 1]));
                out[i] = g.advance;
                placed[i] = g.placed;
            } else {
                out[i] = f->AdvancePair(text[i], text[i + 1]);
            }
            out[++i] = 0;
        } else {
            out[i] = f->Advance(text[i]);
            if (grid)
                placed[i] = f->placed[text[i]];
        }
    }
}

QString ToQ(LPCWSTR text, UINT n) {
    return QString::fromUtf16(text, qsizetype(n));
}

// Draws a placed character in its cells from x: at its offset, in the fallback face or the
// font, squeezed (and clipped to its cells) when wider. The painter keeps the font's own face
// afterwards.
void DrawPlaced(QPainter* p, QvFontData* f, const QvGlyphCell& g, int x, int baseline) {
    QString s = QString::fromUcs4(&g.shown, 1);
    if (g.fallback)
        p->setFont(*f->Fallback());
    if (g.squeeze != 1.0) {
        p->save();
        p->setClipRect(QRect(x, baseline - f->tm.tmAscent, g.advance, f->tm.tmHeight),
                       p->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        p->translate(x + g.offset, baseline);
        p->scale(g.squeeze, 1.0);
        p->drawText(QPoint(0, 0), s);
        p->restore();
    } else {
        p->drawText(QPoint(x + g.offset, baseline), s);
    }
    if (g.fallback)
        p->setFont(f->font);
}

// The controls of the bidirectional algorithm. Drawn in a run they would turn the characters
// after them round, while every x of the text (the caret, a click, a selection) counts them in
// their stored order; they take no room and are never handed to the text layout.
bool IsDirectionControl(WCHAR c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

UINT UnitsAt(LPCWSTR text, UINT i, UINT n) {
    return (IsHigh(text[i]) && i + 1 < n && IsLow(text[i + 1])) ? 2 : 1;
}

// The units of a combining mark at i that is given no advance, so that it belongs on the
// character before it; 0 for anything else.
UINT MarkUnitsAt(LPCWSTR text, UINT i, UINT n, const int* adv) {
    if (i >= n || text[i] < 0x300 || adv[i] != 0)
        return 0;
    UINT len = UnitsAt(text, i, n);
    char32_t c = len == 2 ? Joined(text[i], text[i + 1]) : char32_t(text[i]);
    QChar::Category kind = QChar::category(c);
    return kind == QChar::Mark_NonSpacing || kind == QChar::Mark_Enclosing ? len : 0;
}

// Draws a character and the combining marks after it, [from, to), at x and width pixels wide
// as one cluster, so that the marks sit on it and not on the character that follows: composed
// as far as Unicode composes them (e and U+0301 as é), the composed character drawn as any
// character is. A proportional font lays the rest out itself; in a fixed-pitch font each mark
// left over is drawn alone, centred on the character.
void DrawCluster(QPainter* p, QvFontData* f, LPCWSTR text, UINT from, UINT to, int x, int width,
                 int baseline) {
    QString cluster = ToQ(text + from, to - from).normalized(QString::NormalizationForm_C);
    if (f->cell <= 0) {
        p->drawText(QPoint(x, baseline), cluster);
        return;
    }
    QList<uint> parts = cluster.toUcs4();
    const QvGlyphCell& base = f->Glyph(parts[0]);
    if (base.placed) {
        DrawPlaced(p, f, base, x, baseline);
    } else {
        const char32_t first = parts[0]; // (the uint overload of fromUcs4 is deprecated)
        p->drawText(QPoint(x, baseline), QString::fromUcs4(&first, 1));
    }
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QvGlyphCell& mark = f->MarkOver(parts[i], width);
        if (mark.fallback)
            p->setFont(*f->Fallback());
        p->drawText(QPoint(x + mark.offset, baseline), QString::fromUcs4(&mark.shown, 1));
        if (mark.fallback)
            p->setFont(f->font);
    }
}

// Draws the units [from, to) at x with the given advances: one call for each stretch whose
// advances are the font's own and that holds no placed character and no combining mark, a
// call per character (or character with its marks) elsewhere.
void DrawRuns(QPainter* p, QvFontData* f, LPCWSTR text, UINT n, const int* adv, const int* own,
              const uint8_t* placed, int x, int baseline) {
    UINT i = 0;
    while (i < n) {
        UINT j = i;
        int width = 0;
        while (j < n) {
            UINT units = UnitsAt(text, j, n);
            bool plain = !IsDirectionControl(text[j]);
            for (UINT k = j; k < j + units; ++k)
                plain = plain && adv[k] == own[k] && !placed[k];
            if (!plain || MarkUnitsAt(text, j + units, n, adv) > 0)
                break;
            for (UINT k = j; k < j + units; ++k)
                width += adv[k];
            j += units;
        }
        if (j > i) {
            p->drawText(QPoint(x, baseline), ToQ(text + i, j - i));
            x += width;
            i = j;
            continue;
        }
        if (IsDirectionControl(text[i])) {
            x += adv[i];
            ++i;
            continue;
        }
        UINT len = UnitsAt(text, i, n);
        UINT end = i + len;
        while (UINT mark = MarkUnitsAt(text, end, n, adv))
            end += mark;
        if (end > i + len) {
            int clusterWidth = 0;
            for (UINT k = i; k < end; ++k)
                clusterWidth += adv[k];
            DrawCluster(p, f, text, i, end, x, clusterWidth, baseline);
            x += clusterWidth;
            i = end;
            continue;
        }
        if (placed[i])
            DrawPlaced(p, f, f->Glyph(len == 2 ? Joined(text[i], text[i + 1]) : text[i]), x,
                       baseline);
        else
            p->drawText(QPoint(x, baseline), ToQ(text + i, len));
        x += adv[i] + (len == 2 ? adv[i + 1] : 0);
        i += len;
    }
}

} // namespace

BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCWSTR text, UINT count,
                     const INT* dx) {
    QvFontData* f = m_d->Font();
    QPainter* p = m_d->Begin();
    if (!p)
        return TRUE; // a DC without a surface draws nothing
    if (!text)
        count = 0;
    if ((options & ETO_OPAQUE) && rect)
        p->fillRect(QvRect(*rect), QvColor(m_d->bkColor));
    if (count == 0)
        return TRUE;
    thread_local std::vector<int> own, given;
    thread_local std::vector<uint8_t> placed;
    OwnAdvances(f, text, count, own, placed);
    const int* adv = own.data();
    if (dx) {
        given.assign(dx, dx + count);
        adv = given.data();
    }
    int total = 0;
    for (UINT i = 0; i < count; ++i)
        total += adv[i];
    UINT align = m_d->textAlign;
    if ((align & TA_CENTER) == TA_CENTER)
        x -= total / 2;
    else if (align & TA_RIGHT)
        x -= total;
    int top = y;
    if ((align & TA_BASELINE) == TA_BASELINE)
        top = y - f->tm.tmAscent;
    else if (align & TA_BOTTOM)
        top = y - f->tm.tmHeight;
    if ((options & ETO_CLIPPED) && rect)
        ClipRectOnce(m_d.get(), p, QvRect(*rect));
    if (!(options & ETO_OPAQUE) && m_d->bkMode == OPAQUE)
        p->fillRect(QRect(x, top, total, f->tm.tmHeight), QvColor(m_d->bkColor));
    QvSurface* s = m_d->surface.get();
    if (s->textFont != f->id) { // setting the same font again is not free
        p->setFont(f->font);
        s->textFont = f->id;
    }
    QRgb pen =
        qRgb(GetRValue(m_d->textColor), GetGValue(m_d->textColor), GetBValue(m_d->textColor));
    if (!s->textPenValid || s->textPen != pen) {
        p->setPen(QColor(pen));
        s->textPen = pen;
        s->textPenValid = true;
    }
    DrawRuns(p, f, text, count, adv, own.data(), placed.data(), x, top + f->tm.tmAscent);
    return TRUE;
}

BOOL CDC::TextOut(int x, int y, LPCWSTR text, int count) {
    return ExtTextOut(x, y, 0, nullptr, text, UINT(std::max(0, count)), nullptr);
}

CSize CDC::GetTextExtent(LPCWSTR text, int count) const {
    QvFontData* f = m_d->Font();
    int width = 0;
    for (int i = 0; text && i < count; ++i) {
        if (IsHigh(text[i]) && i + 1 < count && IsLow(text[i + 1])) {
            width += f->AdvancePair(text[i], text[i + 1]);
            ++i;
        } else {
            width += f->Advance(text[i]);
        }
    }
    return CSize(width, f->tm.tmHeight);
}

BOOL CDC::GetTextMetrics(LPTEXTMETRIC tm) const {
    if (!tm)
        return FALSE;
    *tm = m_d->Font()->tm;
    return TRUE;
}

BOOL CDC::GetCharWidth(UINT first, UINT last, LPINT widths) const {
    if (!widths || last < first || last > 0xFFFF)
        return FALSE;
    QvFontData* f = m_d->Font();
    for (UINT c = first; c <= last; ++c)
        widths[c - first] = f->Advance(WCHAR(c));
    return TRUE;
}

int CDC::GetTextFace(int count, LPWSTR face) const {
    QvFontData* f = m_d->Font();
    CString name = f->lf.lfFaceName[0] ? CString(f->lf.lfFaceName) : f->face;
    if (!face || count <= 0)
        return name.GetLength() + 1;
    int n = std::min(count - 1, name.GetLength());
    std::memcpy(face, name.GetString(), size_t(n) * sizeof(WCHAR));
    face[n] = 0;
    return n;
}

int CDC::DrawText(LPCWSTR text, int count, LPRECT rect, UINT format) {
    if (!text || !rect)
        return 0;
    if (count < 0)
        count = int(std::char_traits<char16_t>::length(text));
    QvFontData* f = m_d->Font();
    QString s = ToQ(text, UINT(count));
    int flags = (format & DT_CENTER)  ? Qt::AlignHCenter
                : (format & DT_RIGHT) ? Qt::AlignRight
                                      : Qt::AlignLeft;
    if (format & DT_SINGLELINE)
        flags |= (format & DT_VCENTER)  ? Qt::AlignVCenter
                 : (format & DT_BOTTOM) ? Qt::AlignBottom
                                        : Qt::AlignTop;
    else
        flags |= Qt::AlignTop;
    if (format & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    if (format & DT_EXPANDTABS)
        flags |= Qt::TextExpandTabs;
    if (!(format & DT_NOPREFIX))
        flags |= Qt::TextShowMnemonic;
    QRect r = QvRect(*rect);
    QRect bound = f->metrics->boundingRect(r, flags, s);
    if (format & DT_CALCRECT) {
        rect->right = rect->left + bound.width();
        rect->bottom = rect->top + bound.height();
        return bound.height();
    }
    if (QPainter* p = m_d->Begin()) {
        if (!(format & DT_NOCLIP))
            ClipRectOnce(m_d.get(), p, r);
        if (m_d->bkMode == OPAQUE)
            p->fillRect(bound & r, QvColor(m_d->bkColor));
        p->setFont(f->font);
        p->setPen(QvColor(m_d->textColor));
        m_d->surface->textFont = f->id;
        m_d->surface->ForgetPen();
        p->drawText(r, flags, s);
    }
    return bound.height();
}

DWORD CDC::GetGlyphOutline(UINT ch, UINT format, LPGLYPHMETRICS gm, DWORD bufferSize, LPVOID buffer,
                           const MAT2*) const {
    if (!gm || (format != GGO_METRICS && format != GGO_GRAY8_BITMAP))
        return GDI_ERROR;
    QvFontData* f = m_d->Font();
    QString s = ch > 0xFFFF ? QString::fromUcs4(reinterpret_cast<const char32_t*>(&ch), 1)
                            : QString(QChar(char16_t(ch)));
    QPainterPath path;
    int advance = 0;
    if (f->cell > 0) { // the outline as ExtTextOut places it in its cells
        const QvGlyphCell& g = f->Glyph(char32_t(ch));
        advance = g.advance;
        path.addText(0, 0, g.fallback ? *f->Fallback() : f->font, QString::fromUcs4(&g.shown, 1));
        if (g.placed)
            path = QTransform(g.squeeze, 0, 0, 1, g.offset, 0).map(path);
    } else {
        path.addText(0, 0, f->font, s);
        advance = f->metrics->horizontalAdvance(s);
    }
    QRect box = path.boundingRect().toAlignedRect();
    if (box.isEmpty())
        box = QRect(0, -1, 1, 1);
    gm->gmBlackBoxX = UINT(box.width());
    gm->gmBlackBoxY = UINT(box.height());
    gm->gmptGlyphOrigin = POINT{box.left(), -box.top()};
    gm->gmCellIncX = short(advance);
    gm->gmCellIncY = 0;
    int rowBytes = (box.width() + 3) & ~3;
    DWORD size = DWORD(rowBytes) * DWORD(box.height());
    if (format == GGO_METRICS)
        return 0;
    if (!buffer || bufferSize == 0)
        return size;
    if (bufferSize < size)
        return GDI_ERROR;
    QImage img(box.size(), QImage::Format_Grayscale8);
    img.fill(0);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.translate(-box.left(), -box.top());
        p.fillPath(path, Qt::white);
    }
    auto* out = static_cast<BYTE*>(buffer);
    std::memset(out, 0, size);
    for (int y = 0; y < box.height(); ++y) {
        const uchar* line = img.constScanLine(y);
        for (int x = 0; x < box.width(); ++x)
            out[y * rowBytes + x] = BYTE((line[x] * 64 + 127) / 255);
    }
    return size;
}

// ---- handle forms ------------------------------------------------------------------------

BOOL ExtTextOutW(HDC h, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                 const INT* dx) {
    CDC* dc = CDC::FromHandle(h);
    return dc ? dc->ExtTextOut(x, y, options, rect, text, count, dx) : FALSE;
}

BOOL GetTextExtentPoint32W(HDC h, LPCWSTR text, int count, LPSIZE size) {
    CDC* dc = CDC::FromHandle(h);
    if (!dc || !size)
        return FALSE;
    *size = dc->GetTextExtent(text, count);
    return TRUE;
}

BOOL GetCharWidth32W(HDC h, UINT first, UINT last, LPINT widths) {
    CDC* dc = CDC::FromHandle(h);
    return dc ? dc->GetCharWidth(first, last, widths) : FALSE;
}

BOOL GetTextMetricsW(HDC h, LPTEXTMETRIC tm) {
    CDC* dc = CDC::FromHandle(h);
    return dc ? dc->GetTextMetrics(tm) : FALSE;
}
