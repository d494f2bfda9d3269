// The Qt side of GDI objects and device contexts: fonts, pens, brushes, surfaces (platform only).
#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QRawFont>
#include <QRegion>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/base/memmap.h"
#include "platform/window/CDC.h"

inline QColor QvColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}
inline COLORREF QvColorRef(QRgb c) {
    return RGB(qRed(c), qGreen(c), qBlue(c));
}
inline QRect QvRect(const RECT& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}
inline RECT QvToRect(const QRect& r) {
    return RECT{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

// A raster image and the one painter that every DC drawing on it shares.
//
// A window's surface made or grown leaves its new pixels blank: they stand for white and are
// written only where something draws (the drawing DC's clip) or when the surface is read
// (Settle), so a surface that is first covered whole by one blit, drawn only in a small part
// (a splitter's box between its scroll bars) or never drawn at all (a frame whose children
// cover it, a hidden window measured through its DC), costs no pass over memory the window
// never shows.
struct QvSurface {
    QImage image;
    QRegion blank; // pixels not yet written: white
    std::unique_ptr<QPainter> painter;
    const void* stateOwner = nullptr; // the DC whose clip is set on the painter
    uint64_t textFont = 0;            // the font (by id) last set on the painter by a text call
    QRgb textPen = 0;                 // and its pen colour
    bool textPenValid = false;
    void ForgetPen() { textPenValid = false; }
    QPainter* Painter(); // begins on first use; the caller settles what it may draw on
    void End();          // ends the painter (before resizing or reading raw)
    void Settle();       // writes the blank pixels white (before reading or writing raw)
    void SettleIn(const QRegion& area); // the blank pixels inside area only
    // Takes the pixels of a whole-surface SRCCOPY from another image of the same size and
    // format by sharing them: Qt copies them only when one side is drawn on again.
    bool Adopt(QvSurface* from);
    ~QvSurface() { End(); }
};

enum class QvGdiKind { Font, Pen, Brush, Bitmap };

// How one character of a fixed-pitch font sits on the font's column grid: its advance is one
// or two cells (or none, for a mark that draws over the previous character). A character the
// font lays out to exactly that width is drawn as the font lays it out; any other is placed:
// drawn alone at the left edge of its cells plus offset, squeezed horizontally when wider.
struct QvGlyphCell {
    int advance = 0;       // pixels: 0, one cell or two
    bool placed = false;   // drawn alone, as below
    bool fallback = false; // placed with the monospaced fallback face, else the font itself
    int offset = 0;        // of the glyph's origin from the cells' left edge
    double squeeze = 1.0;  // horizontal scale of a glyph wider than its cells
    char32_t shown = 0;    // the character drawn: a control character shows its picture
};

// A measured font: the Qt font, Windows metrics and a per-unit advance table.
//
// A fixed-pitch font (by measuring) keeps every character on its column grid: the cell is the
// advance of 'x', and every other character measures and draws as one cell, two or none
// (QvGlyphCell), whatever Qt's fallback would give it, so that summed widths, carets and the
// drawn glyphs agree.
struct QvFontData {
    uint64_t id = 0; // one per description for the life of the process
    LOGFONTW lf{};
    QFont font;
    std::unique_ptr<QFontMetrics> metrics;
    TEXTMETRICW tm{};
    CString face;                  // the face that was resolved
    int cell = 0;                  // the column cell of a fixed-pitch font; 0 when proportional
    // Per UTF-16 unit, the advance plus one (0 = not measured yet): a fresh table needs no pass.
    ZeroTable<int16_t, 65536> advances;
    ZeroTable<uint8_t, 65536> placed; // per unit of a fixed-pitch font: 1 = see Glyph()
    int Advance(WCHAR unit);
    int AdvancePair(WCHAR high, WCHAR low);
    // How a code point sits on the grid of a fixed-pitch font (measured on first use).
    const QvGlyphCell& Glyph(char32_t codePoint);
    // The monospaced face placed glyphs of one cell are drawn with, sized to the cell; null
    // when none is installed.
    const QFont* Fallback();
    // Whether the fallback face is installed and draws every code point of text.
    bool FallbackHolds(const QString& text);
    // How a combining mark is drawn over a character of width pixels of a fixed-pitch font
    // when the two do not compose into one character: offset (of the mark's origin from the
    // character's left edge) centres its ink on the character, in the fallback face when that
    // holds the mark (advance 0, never squeezed).
    const QvGlyphCell& MarkOver(char32_t mark, int width);

private:
    QvGlyphCell MeasureGlyph(char32_t codePoint);
    std::unordered_map<char32_t, QvGlyphCell> m_glyphs; // the placed units, every pair
    std::unordered_map<uint64_t, QvGlyphCell> m_marks;  // by mark and width: MarkOver
    std::unique_ptr<QFont> m_fallback;
    std::unique_ptr<QFontMetrics> m_fallbackMetrics;
    std::unique_ptr<QRawFont> m_fallbackRaw;
    bool m_fallbackTried = false;
};

struct QvGdiData {
    QvGdiKind kind = QvGdiKind::Font;
    // Font: the logical font as created, and its Qt font with the measures, made on first use
    // (QvFontOf): a font that is never drawn nor measured loads no face.
    LOGFONTW logFont{};
    std::shared_ptr<QvFontData> font; // shared by every font of the same description
    // Pen
    int penStyle = PS_SOLID;
    int penWidth = 0;
    COLORREF penColor = 0;
    // Brush
    int brushStyle = BS_SOLID;
    COLORREF brushColor = 0;
    // Bitmap
    std::shared_ptr<QvSurface> surface;
    int bitsPixel = 32;
};

// The Qt side of one DC.
struct QvDCSaved;
struct QvDCData {
    enum class Kind { Memory, Paint, Client, Info };
    Kind kind = Kind::Memory;
    CDC* self = nullptr;
    CWnd* wnd = nullptr;                // paint and client DCs
    std::shared_ptr<QvSurface> surface; // null: measuring only
    CBitmap* bitmap = nullptr;          // memory DC: the selected bitmap
    CFont* font = nullptr;
    CPen* pen = nullptr;
    CBrush* brush = nullptr;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    UINT textAlign = TA_LEFT | TA_TOP;
    CPoint pos;
    bool hasBaseClip = false; // paint DC: the update region
    QRegion baseClip;
    bool hasUserClip = false;
    QRegion userClip;
    std::vector<QvDCSaved> saved;
    bool drew = false; // the DC drew on its surface

    QPainter* Begin();    // the surface painter with this DC's clip, or null without a surface
    QRegion Clip() const; // the effective clip (surface bounds when none)
    bool HasClip() const { return hasBaseClip || hasUserClip; }
    QvFontData* Font() const;
    void ApplyRop(QPainter* p) const;
};

// The data of a handle (nullptr when the handle is unknown or of another kind).
QvGdiData* QvGdiOf(HGDIOBJ h);
// The measured font of a font object, made on its first use; nullptr for none.
QvFontData* QvFontOf(CFont* font);
QvFontData* QvDefaultFont();
// Resolves a face name of a Windows font to installed families (the substitution table).
QStringList QvSubstituteFace(const CString& face, BYTE pitchAndFamily);
std::shared_ptr<QvSurface> QvBitmapSurface(CBitmap* bitmap);
// A new RGB32 image, its pixels not yet written; one of a window's size or more gets a block of
// its own on huge pages (MapLargeBlock), given back when the last copy of the image goes.
QImage QvNewImage(QSize size);
