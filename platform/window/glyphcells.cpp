// The column grid of fixed-pitch fonts: how many cells each character takes, and how a glyph
// that the font does not lay out to that width is placed in its cells.
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/window/qt/QvGdi.h"

namespace {

struct Range {
    char32_t first, last;
};

// clang-format off
// Characters of East Asian width W or F (Unicode 15): ideographs, kana, hangul, full-width
// forms and the emoji shown as pictures by default.
const Range kWide[] = {
    {0x1100, 0x115F}, {0x231A, 0x231B}, {0x2329, 0x232A}, {0x23E9, 0x23EC}, {0x23F0, 0x23F0},
    {0x23F3, 0x23F3}, {0x25FD, 0x25FE}, {0x2614, 0x2615}, {0x2648, 0x2653}, {0x267F, 0x267F},
    {0x2693, 0x2693}, {0x26A1, 0x26A1}, {0x26AA, 0x26AB}, {0x26BD, 0x26BE}, {0x26C4, 0x26C5},
    {0x26CE, 0x26CE}, {0x26D4, 0x26D4}, {0x26EA, 0x26EA}, {0x26F2, 0x26F3}, {0x26F5, 0x26F5},
    {0x26FA, 0x26FA}, {0x26FD, 0x26FD}, {0x2705, 0x2705}, {0x270A, 0x270B}, {0x2728, 0x2728},
    {0x274C, 0x274C}, {0x274E, 0x274E}, {0x2753, 0x2755}, {0x2757, 0x2757}, {0x2795, 0x2797},
    {0x27B0, 0x27B0}, {0x27BF, 0x27BF}, {0x2B1B, 0x2B1C}, {0x2B50, 0x2B50}, {0x2B55, 0x2B55},
    {0x2E80, 0x2E99}, {0x2E9B, 0x2EF3}, {0x2F00, 0x2FD5}, {0x2FF0, 0x2FFB}, {0x3000, 0x3029},
    {0x302E, 0x303E}, {0x3041, 0x3096}, {0x309B, 0x30FF}, {0x3105, 0x312F}, {0x3131, 0x318E},
    {0x3190, 0x31E3}, {0x31F0, 0x321E}, {0x3220, 0xA48C}, {0xA490, 0xA4C6}, {0xA960, 0xA97C},
    {0xAC00, 0xD7A3}, {0xF900, 0xFA6D}, {0xFA70, 0xFAD9}, {0xFE10, 0xFE19}, {0xFE30, 0xFE52},
    {0xFE54, 0xFE66}, {0xFE68, 0xFE6B}, {0xFF01, 0xFF60}, {0xFFE0, 0xFFE6}, {0x16FE0, 0x16FE3},
    {0x16FF0, 0x16FF1}, {0x17000, 0x187F7}, {0x18800, 0x18CD5}, {0x18D00, 0x18D08},
    {0x1AFF0, 0x1AFF3}, {0x1AFF5, 0x1AFFB}, {0x1AFFD, 0x1AFFE}, {0x1B000, 0x1B122},
    {0x1B150, 0x1B152}, {0x1B164, 0x1B167}, {0x1B170, 0x1B2FB}, {0x1F004, 0x1F004},
    {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F202},
    {0x1F210, 0x1F23B}, {0x1F240, 0x1F248}, {0x1F250, 0x1F251}, {0x1F260, 0x1F265},
    {0x1F300, 0x1F320}, {0x1F32D, 0x1F335}, {0x1F337, 0x1F37C}, {0x1F37E, 0x1F393},
    {0x1F3A0, 0x1F3CA}, {0x1F3CF, 0x1F3D3}, {0x1F3E0, 0x1F3F0}, {0x1F3F4, 0x1F3F4},
    {0x1F3F8, 0x1F43E}, {0x1F440, 0x1F440}, {0x1F442, 0x1F4FC}, {0x1F4FF, 0x1F53D},
    {0x1F54B, 0x1F54E}, {0x1F550, 0x1F567}, {0x1F57A, 0x1F57A}, {0x1F595, 0x1F596},
    {0x1F5A4, 0x1F5A4}, {0x1F5FB, 0x1F64F}, {0x1F680, 0x1F6C5}, {0x1F6CC, 0x1F6CC},
    {0x1F6D0, 0x1F6D2}, {0x1F6D5, 0x1F6D7}, {0x1F6DD, 0x1F6DF}, {0x1F6EB, 0x1F6EC},
    {0x1F6F4, 0x1F6FC}, {0x1F7E0, 0x1F7EB}, {0x1F7F0, 0x1F7F0}, {0x1F90C, 0x1F93A},
    {0x1F93C, 0x1F945}, {0x1F947, 0x1F9FF}, {0x1FA70, 0x1FA74}, {0x1FA78, 0x1FA7C},
    {0x1FA80, 0x1FA86}, {0x1FA90, 0x1FAAC}, {0x1FAB0, 0x1FABA}, {0x1FAC0, 0x1FAC5},
    {0x1FAD0, 0x1FAD9}, {0x1FAE0, 0x1FAE7}, {0x1FAF0, 0x1FAF6}, {0x20000, 0x2FFFD},
    {0x30000, 0x3FFFD},
};
// clang-format on

// Monospaced faces that hold the letters a Japanese face draws proportionally, best first.
const char* const kMonoFallbacks[] = {"Noto Sans Mono", "DejaVu Sans Mono"};

// What a control character shows in its cell; tabs and line ends, which their callers lay
// out themselves, show blank when they reach the text drawing.
char32_t ControlMark(char32_t c) {
    return c == u'\t' || c == u'\r' || c == u'\n' ? U' ' : 0xFFFD;
}

bool IsWide(char32_t c) {
    auto it = std::upper_bound(std::begin(kWide), std::end(kWide), c,
                               [](char32_t v, const Range& r) { return v < r.first; });
    return it != std::begin(kWide) && c <= std::prev(it)->last;
}

// Cells of a character whose own advance in the font is natural: a control character takes
// one (and shows a mark); a combining mark, and any other character the font lays out with no
// advance, takes none and is drawn over the character before it (some faces give combining
// marks an advance of their own, which would put them between the characters); wide
// characters take two and letters one; any other symbol takes two when the font draws it more
// than one and a half cells wide.
int CellsOf(char32_t c, int natural, int cell) {
    QChar::Category kind = QChar::category(c);
    if (kind == QChar::Other_Control)
        return 1;
    if (natural == 0 || kind == QChar::Mark_NonSpacing || kind == QChar::Mark_Enclosing)
        return 0;
    if (IsWide(c))
        return 2;
    if (QChar::isLetter(c))
        return 1;
    return 2 * natural > 3 * cell ? 2 : 1;
}

QString OneCodePoint(char32_t c) {
    return QString::fromUcs4(&c, 1);
}

// The pixel columns, from the origin, that the glyph's ink covers as drawn; false without ink.
bool InkColumns(const QFont& font, const QString& text, int& left, int& right) {
    const int px = std::max(1, font.pixelSize());
    const int pad = 2 * px;
    QImage ink(QFontMetrics(font).horizontalAdvance(text) + 2 * pad, 4 * px,
               QImage::Format_Grayscale8);
    ink.fill(0);
    {
        QPainter p(&ink);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QPoint(pad, 3 * px), text);
    }
    left = ink.width();
    right = -1;
    for (int y = 0; y < ink.height(); ++y) {
        const uchar* row = ink.constScanLine(y);
        for (int x = 0; x < ink.width(); ++x)
            if (row[x]) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    }
    left -= pad;
    right -= pad;
    return right >= left;
}

// Places a glyph of the given advance in its cells: centred by its advance when its ink stays
// inside, else moved until it does, else squeezed to the cells (and clipped to them when
// drawn, since a scaled outline may cover a pixel more than the hinted glyph did).
void Fit(QvGlyphCell& g, const QFont& font, const QString& shown, int width) {
    g.offset = std::max(0, (g.advance - width) / 2);
    int left = 0, right = 0;
    if (g.advance <= 0 || !InkColumns(font, shown, left, right))
        return;
    int inkWidth = right - left + 1;
    if (inkWidth > g.advance) {
        g.squeeze = double(g.advance) / inkWidth;
        g.offset = -int(std::lround(left * g.squeeze));
        return;
    }
    if (g.offset + left < 0)
        g.offset = -left;
    else if (g.offset + right >= g.advance)
        g.offset = g.advance - 1 - right;
}

} // namespace

const QvGlyphCell& QvFontData::Glyph(char32_t codePoint) {
    auto it = m_glyphs.find(codePoint);
    if (it == m_glyphs.end())
        it = m_glyphs.emplace(codePoint, MeasureGlyph(codePoint)).first;
    return it->second;
}

QvGlyphCell QvFontData::MeasureGlyph(char32_t c) {
    QvGlyphCell g;
    // Printable ASCII lays out as its one glyph: the advance of the character alone is the
    // same number as that of the laid-out text, without the text's shaping.
    int natural = c >= 0x20 && c < 0x7F ? metrics->horizontalAdvance(QChar(char16_t(c)))
                                        : metrics->horizontalAdvance(OneCodePoint(c));
    g.advance = natural;
    g.shown = c;
    if (cell <= 0)
        return g;
    int cells = CellsOf(c, natural, cell);
    g.advance = cells * cell;
    if (natural == g.advance)
        return g;
    g.placed = true;
    if (QChar::category(c) == QChar::Other_Control)
        g.shown = ControlMark(c);
    QString shown = OneCodePoint(g.shown);
    int width = g.shown == c ? natural : metrics->horizontalAdvance(shown);
    // A glyph too wide for one cell comes from a monospaced face sized to the cell, when one
    // holds it; squeezing the font's own glyph is the last resort.
    if (cells == 1 && width > g.advance && Fallback() &&
        m_fallbackRaw->supportsCharacter(g.shown)) {
        g.fallback = true;
        width = m_fallbackMetrics->horizontalAdvance(shown);
    }
    Fit(g, g.fallback ? *m_fallback : font, shown, width);
    return g;
}

const QvGlyphCell& QvFontData::MarkOver(char32_t mark, int width) {
    const uint64_t key = (uint64_t(mark) << 32) | uint32_t(width);
    auto it = m_marks.find(key);
    if (it != m_marks.end())
        return it->second;
    QvGlyphCell g;
    g.shown = mark;
    g.fallback = FallbackHolds(OneCodePoint(mark));
    int left = 0, right = 0;
    if (InkColumns(g.fallback ? *m_fallback : font, OneCodePoint(mark), left, right))
        g.offset = (width - (right - left + 1)) / 2 - left;
    return m_marks.emplace(key, g).first->second;
}

bool QvFontData::FallbackHolds(const QString& text) {
    if (!Fallback())
        return false;
    for (char32_t c : text.toUcs4())
        if (!m_fallbackRaw->supportsCharacter(c))
            return false;
    return true;
}

const QFont* QvFontData::Fallback() {
    if (m_fallbackTried)
        return m_fallback.get();
    m_fallbackTried = true;
    for (const char* family : kMonoFallbacks) {
        QFont f(QString::fromLatin1(family));
        f.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoFontMerging));
        f.setHintingPreference(QFont::PreferFullHinting);
        f.setKerning(false);
        f.setWeight(font.weight());
        f.setItalic(font.italic());
        f.setUnderline(font.underline());
        f.setStrikeOut(font.strikeOut());
        if (QFontInfo(f).family() != f.family())
            continue; // not installed
        // The largest size whose letters fit the cell and whose line fits the font's.
        for (int px = std::max(1, font.pixelSize()); px > 0; --px) {
            f.setPixelSize(px);
            QFontMetrics fm(f);
            if (fm.horizontalAdvance(QLatin1Char('x')) <= cell && fm.ascent() <= tm.tmAscent &&
                fm.descent() <= tm.tmDescent) {
                m_fallback = std::make_unique<QFont>(f);
                m_fallbackMetrics = std::make_unique<QFontMetrics>(f);
                m_fallbackRaw = std::make_unique<QRawFont>(QRawFont::fromFont(f));
                return m_fallback.get();
            }
        }
    }
    return nullptr;
}
