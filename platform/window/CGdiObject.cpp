// GDI objects over Qt: handle registry, fonts with the substitution table, pens, brushes, bitmaps.
#include "platform/window/CGdiObject.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QRawFont>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

#if QV_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include "platform/base/memmap.h"
#include "platform/base/wstr.h"
#include "platform/window/qt/QvGdi.h"
#include "platform/window/sysmetrics.h"

namespace {

// Maps each live handle to the object that registered it: SetData adds the entry, DeleteObject
// removes it and FromHandle looks it up. The map is allocated once and never destroyed, so a GDI
// object with static lifetime can still take itself out while the program exits.
std::unordered_map<HGDIOBJ, CGdiObject*>& Registry() {
    static auto* map = new std::unordered_map<HGDIOBJ, CGdiObject*>;
    return *map;
}

const char* const kMonoFamily = "Noto Sans Mono CJK JP";
const char* const kPropFamily = "Noto Sans CJK JP";

// One row of the substitution table: a face name as a LOGFONT spells it, and whether the
// monospaced or the proportional family stands for it. The flag overrides the pitch bits the
// caller passed.
struct FaceSubst {
    const char16_t* face;
    bool mono;
};
// clang-format off
const FaceSubst kFaceTable[] = {
    {u"Terminal", true},          {u"ＭＳ ゴシック", true},     {u"MS Gothic", true},
    {u"ＭＳ 明朝", true},          {u"MS Mincho", true},         {u"FixedSys", true},
    {u"Courier New", true},       {u"Courier", true},           {u"Osaka－等幅", true},
    {u"ＭＳ Ｐゴシック", false},    {u"MS PGothic", false},       {u"MS UI Gothic", false},
    {u"ＭＳ Ｐ明朝", false},        {u"MS PMincho", false},       {u"MS Shell Dlg", false},
    {u"MS Shell Dlg 2", false},   {u"MS Sans Serif", false},    {u"System", false},
    {u"Tahoma", false},           {u"Arial", false},            {u"Meiryo", false},
    {u"メイリオ", false},           {u"Meiryo UI", false},        {u"Yu Gothic", false},
    {u"游ゴシック", false},         {u"Times New Roman", false},  {u"Segoe UI", false},
};
// clang-format on

// Whether the Japanese family that stands for the monospaced or the proportional faces is
// installed; asked once each, of Qt's font database (only with the application object made).
bool SubstituteInstalled(bool mono) {
    // Returning before the two statics below are reached keeps an early call from fixing a wrong
    // answer for good: without the application object this says false, and a later call still asks
    // the database.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    static const bool monoInstalled = QFontDatabase::hasFamily(QString::fromLatin1(kMonoFamily));
    static const bool propInstalled = QFontDatabase::hasFamily(QString::fromLatin1(kPropFamily));
    return mono ? monoInstalled : propInstalled;
}

QString ToQ(const CString& s) {
    return QString::fromUtf16(s.GetString(), s.GetLength());
}

// Font tables store their numbers high byte first: 0x03 0xE8 gives 1000. The uchar casts keep a
// byte of 0x80 or more from being sign-extended, and the caller checks that at + 1 lies inside the
// table.
uint16_t BigEndian16(const QByteArray& t, int at) {
    return uint16_t((uchar(t[at]) << 8) | uchar(t[at + 1]));
}

// Ascent and descent in pixels. For the CJK fonts Qt reports line metrics far taller than
// the glyphs (a -18 font would be 26 pixels high); they take the ideographic em box of their
// typographic metrics instead, widened to the ink of the characters that reach furthest in
// everyday text (descenders, the underscore, brackets and the vertical bar), so that nothing
// common is clipped.
void MeasureCellMetrics(const QFont& f, int& ascent, int& descent) {
    // Qt's own values go out first, so that each early return below leaves a usable result for
    // fonts that are not CJK or whose tables cannot be read.
    QFontMetrics fm(f);
    ascent = fm.ascent();
    descent = fm.descent();
    QRawFont raw = QRawFont::fromFont(f);
    if (!raw.isValid() || !raw.familyName().contains(QLatin1String("CJK")))
        return;
    QByteArray os2 = raw.fontTable("OS/2"), head = raw.fontTable("head");
    // The reads below go up to byte 71 of OS/2 and byte 19 of head, so shorter tables are turned
    // away before them.
    if (os2.size() < 74 || head.size() < 20)
        return;
    int upem = BigEndian16(head, 18);
    // Both values are signed 16-bit numbers, and the descent is normally negative: without the
    // cast, -120 would come out as 65416 and fail the sign test that follows.
    int typoAscent = int16_t(BigEndian16(os2, 68)), typoDescent = int16_t(BigEndian16(os2, 70));
    if (upem <= 0 || typoAscent <= 0 || typoDescent >= 0)
        return;
    double em = f.pixelSize();
    // Font units scaled to pixels. With 1000 units to the em, an ascent of 880 and a descent of
    // -120, an 18 pixel font gets 15.84 rounded to 16 and 2.16 rounded to 2, which add up to the
    // em of 18.
    int a = int(std::lround(typoAscent * em / upem));
    int d = int(std::lround(-typoDescent * em / upem));
    // The ink as drawn (hinting moves edges), not the outline's bounding box.
    const QString sample = QStringLiteral("\u6F22\u3042AHdl|()[]{}gjpqy_");
    // The baseline sits two ems down in an image four ems high, and the text starts half an em in
    // with as much spare on the right, so ink that reaches past its advance or line is still
    // caught.
    int px = f.pixelSize(), baseline = 2 * px;
    QImage ink(fm.horizontalAdvance(sample) + px, 4 * px, QImage::Format_Grayscale8);
    ink.fill(0);
    {
        QPainter p(&ink);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QPoint(px / 2, baseline), sample);
    }
    // Each row with any ink can only widen the box. For an 18 pixel font the baseline is row 36:
    // ink on row 19 asks for an ascent of 17, ink on row 39 for a descent of 4, since the baseline
    // row itself already counts as one row below.
    for (int y = 0; y < ink.height(); ++y) {
        const uchar* row = ink.constScanLine(y);
        if (std::any_of(row, row + ink.width(), [](uchar v) { return v != 0; })) {
            a = std::max(a, baseline - y);
            d = std::max(d, y - baseline + 1);
        }
    }
    ascent = a;
    descent = d;
}

// The measure depends on the font alone, and the program makes the same few fonts again and
// again (every dialog, edit control and device context): each is measured once.
void CellMetrics(const QFont& f, int& ascent, int& descent) {
    // Guards the map only. It is released while a font is measured, so two threads may measure the
    // same font at once; both then store the same numbers.
    static std::mutex lock;
    static auto* measured = new std::map<QString, std::pair<int, int>>;
    // What the measure reads: the faces, the size, the weight and style, the lines drawn with the
    // ink (underline, strike-out), the rendering.
    const QString key =
        f.families().join(QLatin1Char(',')) + QStringLiteral("|%1|%2|%3|%4|%5|%6|%7")
                                                  .arg(f.pixelSize())
                                                  .arg(f.weight())
                                                  .arg(int(f.style()))
                                                  .arg(int(f.underline()))
                                                  .arg(int(f.strikeOut()))
                                                  .arg(int(f.styleStrategy()))
                                                  .arg(int(f.hintingPreference()));
    {
        std::lock_guard<std::mutex> hold(lock);
        auto found = measured->find(key);
        if (found != measured->end()) {
            ascent = found->second.first;
            descent = found->second.second;
            return;
        }
    }
    MeasureCellMetrics(f, ascent, descent);
    std::lock_guard<std::mutex> hold(lock);
    (*measured)[key] = {ascent, descent};
}

// Turns lfHeight into the em size in pixels: a negative height is the em itself, zero takes a
// default of 16, and a positive one is the height of the whole cell. In that last case f is left
// with the trial size, which the caller replaces with the result.
int PixelSizeFor(const LOGFONTW& lf, QFont& f) {
    if (lf.lfHeight < 0)
        return int(-lf.lfHeight);
    if (lf.lfHeight == 0)
        return 16;
    // A positive height is the cell height: scale the em so that ascent + descent match.
    f.setPixelSize(int(lf.lfHeight));
    // Measured with the em set to the wanted cell height, the font shows how much taller its cell
    // is than its em. For a height of 20 that measures 24, the em becomes 20 * 20 / 24, rounded to
    // 17.
    int ascent = 0, descent = 0;
    CellMetrics(f, ascent, descent);
    int cell = ascent + descent;
    if (cell <= 0)
        return int(lf.lfHeight);
    return std::max(1, int(std::lround(double(lf.lfHeight) * lf.lfHeight / cell)));
}

// Fills the TEXTMETRIC that the device context hands out and places its text by. The font,
// metrics, lf and cell of d must be set beforehand, because Advance measures through them and the
// pitch flags come from cell.
void MeasureMetrics(QvFontData& d) {
    const QFontMetrics& fm = *d.metrics;
    TEXTMETRICW& tm = d.tm;
    tm = TEXTMETRICW{};
    int ascent = 0, descent = 0;
    CellMetrics(d.font, ascent, descent);
    tm.tmAscent = ascent;
    tm.tmDescent = descent;
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    // What the cell has beyond the em. The clamp holds it at zero when the cell comes out smaller
    // than the pixel size.
    tm.tmInternalLeading = std::max(0, int(tm.tmHeight) - d.font.pixelSize());
    tm.tmExternalLeading = std::max(0, fm.leading());
    int x = d.Advance(u'x');
    tm.tmAveCharWidth = x;
    // At least the advance of a full-width kana, so the maximum also covers a character that Qt's
    // figure for the font may not include.
    tm.tmMaxCharWidth = std::max(fm.maxWidth(), d.Advance(u'\u3042'));
    tm.tmWeight = d.lf.lfWeight ? d.lf.lfWeight : FW_NORMAL;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFFFC;
    tm.tmDefaultChar = 0x30FB;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = d.lf.lfItalic;
    tm.tmUnderlined = d.lf.lfUnderline;
    tm.tmStruckOut = d.lf.lfStrikeOut;
    tm.tmCharSet = d.lf.lfCharSet;
    // The bit set means a variable-pitch font, as on Windows.
    bool fixed = d.cell > 0;
    tm.tmPitchAndFamily = BYTE((fixed ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE |
                               (fixed ? FF_MODERN : FF_SWISS));
}

// Builds and measures a font from its description. The order matters: family, strategy and hinting
// come before the pixel size, which may be found by measuring with them, and the cell width comes
// before the metrics that depend on it.
std::unique_ptr<QvFontData> MakeFont(const LOGFONTW& lf) {
    // Ids start at 1 and are not used twice. ExtTextOut compares them with the id last set on a
    // surface to skip setting the same font again. The counter has no lock of its own, because
    // SharedFont calls this while holding its mutex.
    static uint64_t nextId = 0;
    auto d = std::make_unique<QvFontData>();
    d->id = ++nextId;
    d->lf = lf;
    d->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    CString face(d->lf.lfFaceName);
    QFont f;
    f.setFamilies(QvSubstituteFace(face, lf.lfPitchAndFamily));
    f.setStyleStrategy(QFont::StyleStrategy(
        QFont::PreferNoShaping |
        (lf.lfQuality == NONANTIALIASED_QUALITY ? QFont::NoAntialias : QFont::PreferDefault)));
    // Full hinting gives whole-pixel advances: drawn text then lands where the summed
    // integer widths say.
    f.setHintingPreference(QFont::PreferFullHinting);
    // With kerning off, a string is as wide as the sum of its characters' advances, which is how
    // GetTextExtent and ExtTextOut add it up.
    f.setKerning(false);
    f.setPixelSize(PixelSizeFor(lf, f));
    // A weight of 0 means that the caller does not care and becomes normal; others are held within
    // 1 to 1000, the range QFont accepts.
    int w = lf.lfWeight == 0 ? FW_NORMAL : std::clamp(int(lf.lfWeight), 1, 1000);
    f.setWeight(QFont::Weight(w));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    d->font = f;
    d->metrics = std::make_unique<QFontMetrics>(f);
    // Pitch by measuring (QFontInfo::fixedPitch is wrong for CJK fonts).
    int x = d->metrics->horizontalAdvance(QLatin1Char('x'));
    // Narrow and wide letters having the same advance marks a fixed pitch. The x > 0 test keeps a
    // font that measures nothing from passing as one.
    bool fixed = x > 0 && d->metrics->horizontalAdvance(QLatin1Char('i')) == x &&
                 d->metrics->horizontalAdvance(QLatin1Char('W')) == x &&
                 d->metrics->horizontalAdvance(QLatin1Char('M')) == x;
    // The width of one cell, or 0 for a proportional font. The rest of the code tests cell > 0 to
    // choose between placing characters in cells and leaving the layout to Qt.
    d->cell = fixed ? x : 0;
    // The family Qt settled on, not the one asked for; GetTextFace reports it when the description
    // names no face.
    d->face = CString(QFontInfo(f).family().toStdU16String());
    MeasureMetrics(*d);
    return d;
}

} // namespace

// ---- fonts -------------------------------------------------------------------------------

QStringList QvSubstituteFace(const CString& face, BYTE pitchAndFamily) {
    // Either the pitch bits or the family bits are enough to ask for a monospaced font. This holds
    // only for a face missing from the table, whose rows decide for themselves.
    bool mono = (pitchAndFamily & 0x03) == FIXED_PITCH || (pitchAndFamily & 0xF0) == FF_MODERN;
    QStringList families;
    bool known = false;
    for (const FaceSubst& s : kFaceTable) {
        if (face == s.face) {
            mono = s.mono;
            known = true;
            break;
        }
    }
    // An unknown face is tried first, with the Japanese family behind it. A proportional "Foo"
    // gives Foo, Noto Sans CJK JP, DejaVu Sans, whereas "MS Gothic" is not listed itself and gives
    // just Noto Sans Mono CJK JP when that is installed.
    if (!known && !face.IsEmpty())
        families << ToQ(face);
    families << (mono ? kMonoFamily : kPropFamily);
    // A font of more than one family has Qt sort every installed font for its fallbacks as it
    // loads (a few milliseconds each); one of a single family sorts only when a character is
    // missing from it. The Japanese families hold everything the program writes, so a face that
    // stands for one of them names only that one while it is installed.
    if (known && SubstituteInstalled(mono))
        return families;
    families << (mono ? "DejaVu Sans Mono" : "DejaVu Sans");
    return families;
}

// The advance of one UTF-16 unit in pixels, measured at the first request and then read from
// advances. It is stored plus one, so that 0 can mean not measured yet and a character of no width
// is still remembered.
int QvFontData::Advance(WCHAR unit) {
    int a = advances[unit];
    if (a == 0) {
        int advance = 0;
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            advance = 0; // half of a pair alone measures nothing; pairs go through AdvancePair
        } else if (cell > 0) {
            // A character that has to be drawn alone in its cells is also marked in placed, and
            // its measurements are kept for drawing. OwnAdvances relies on this when it reads
            // placed straight after calling Advance.
            QvGlyphCell g = MeasureGlyph(unit);
            if (g.placed) {
                placed.Set(unit, 1);
                m_glyphs.emplace(char32_t(unit), g);
            }
            advance = g.advance;
        } else {
            advance = metrics->horizontalAdvance(QChar(unit));
        }
        // The upper limit of 32766 leaves room for the added one: 32767 is the largest value the
        // int16_t entry can hold.
        a = std::clamp(advance, 0, 32766) + 1;
        advances.Set(unit, int16_t(a));
    }
    return a - 1;
}

// The advance of a character outside the 16-bit range. In a fixed-pitch font the pair is joined
// into its code point and goes through Glyph: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 =
// 0x1F600. Otherwise both halves are measured as one string, since neither has a width alone.
int QvFontData::AdvancePair(WCHAR high, WCHAR low) {
    if (cell > 0)
        return Glyph(0x10000 + (char32_t(high - 0xD800) << 10) + (low - 0xDC00)).advance;
    const QChar pair[2] = {QChar(high), QChar(low)};
    return metrics->horizontalAdvance(QString(pair, 2));
}

namespace {

// The measured fonts of the descriptions used last, so that the font objects that dialogs,
// editors and panes each make of one description load and measure it once between them.
constexpr size_t kKeptFonts = 32;

// Finds the description among the kept fonts or loads it. Equal descriptions share one QvFontData
// and so one id, which lets drawing with different CFont objects skip setting the font again.
std::shared_ptr<QvFontData> SharedFont(const LOGFONTW& lf) {
    LOGFONTW key = lf; // the face name's unused tail is no part of the description
    const size_t faceLength = wcsnlen(key.lfFaceName, LF_FACESIZE - 1);
    std::fill(key.lfFaceName + faceLength, key.lfFaceName + LF_FACESIZE, WCHAR(0));
    static std::mutex lock;
    static auto* kept = new std::vector<std::pair<LOGFONTW, std::shared_ptr<QvFontData>>>;
    // Held while the font is loaded too, so a second request for the same description waits and
    // then finds it instead of loading it twice.
    std::lock_guard<std::mutex> hold(lock);
    for (auto it = kept->begin(); it != kept->end(); ++it)
        if (std::memcmp(&it->first, &key, sizeof key) == 0) {
            std::rotate(kept->begin(), it, it + 1); // the most recent first
            return kept->front().second;
        }
    std::shared_ptr<QvFontData> font = MakeFont(key);
    // New entries go to the front and hits move there, so the one dropped from the back is the one
    // unused for longest. Dropping it gives up only this list's share: a CFont that still holds
    // the font keeps it alive.
    kept->insert(kept->begin(), {key, font});
    if (kept->size() > kKeptFonts)
        kept->pop_back();
    return font;
}

} // namespace

// The measured font behind a CFont, loaded at its first use, as creating a CFont only stores the
// description. Gives null for a null or empty object or one of another kind. The pointer is owned
// by the font's data, so it must not be kept beyond that.
QvFontData* QvFontOf(CFont* font) {
    QvGdiData* d = font ? font->GetData() : nullptr;
    if (!d || d->kind != QvGdiKind::Font)
        return nullptr;
    if (!d->font)
        d->font = SharedFont(d->logFont);
    return d->font.get();
}

// One stock system font made at the first call and never freed, so the pointer does not depend on
// the lifetime of any caller's object.
QvFontData* QvDefaultFont() {
    static CFont* f = [] {
        auto* font = new CFont;
        font->CreateStockObject(SYSTEM_FONT);
        return font;
    }();
    return QvFontOf(f);
}

// ---- CGdiObject --------------------------------------------------------------------------

CGdiObject::~CGdiObject() {
    // A stock copy shares its handle with the object it was copied from, and the registry entry is
    // that object's. Here only the copy's share of the data goes.
    if (!m_stock)
        DeleteObject();
}

// The common end of every Create method: drops what the object held, takes over the new data and
// registers it. The address of the data serves as the handle, which makes it unique among live
// objects.
void CGdiObject::SetData(std::shared_ptr<QvGdiData> data) {
    if (m_stock) { // a copy of a stock object lets go of it, the stock object stays
        m_stock = false;
        m_hObject = nullptr;
        m_data.reset();
    }
    // Takes the former handle out of the registry before the new one goes in. It must come after
    // the stock flag is cleared, because DeleteObject leaves a stock copy as it is.
    DeleteObject();
    m_data = std::move(data);
    m_hObject = reinterpret_cast<HGDIOBJ>(m_data.get());
    Registry()[m_hObject] = this;
}

// Returns FALSE when there is nothing to delete. A stock copy reports success and keeps its
// object. Otherwise the handle stops resolving at once, while the data lives on for as long as
// something else shares it.
BOOL CGdiObject::DeleteObject() {
    if (!m_hObject)
        return FALSE;
    if (m_stock)
        return TRUE;
    Registry().erase(m_hObject);
    m_hObject = nullptr;
    m_data.reset();
    return TRUE;
}

// The handle is looked up without being dereferenced, so a value that is not registered gives
// null.
CGdiObject* CGdiObject::FromHandle(HGDIOBJ handle) {
    if (!handle)
        return nullptr;
    auto it = Registry().find(handle);
    return it == Registry().end() ? nullptr : it->second;
}

QvGdiData* QvGdiOf(HGDIOBJ h) {
    CGdiObject* o = CGdiObject::FromHandle(h);
    return o ? o->GetData() : nullptr;
}

// Makes this object a copy that shares the data and handle of a stock object. An unknown index
// fails before anything is touched, so the object held until then survives; on success it is
// deleted. The copy is not registered, and the handle still resolves to the stock object.
BOOL CGdiObject::CreateStockObject(int index) {
    HGDIOBJ h = GetStockObject(index);
    CGdiObject* stock = FromHandle(h);
    if (!stock)
        return FALSE;
    DeleteObject();
    m_data = stock->m_data;
    m_hObject = h;
    m_stock = true;
    return TRUE;
}

int CGdiObject::GetObject(int count, LPVOID object) const {
    QvGdiData* d = GetData();
    if (!d || !object)
        return 0;
    // The kind stored in the data, not the static type, picks the downcast. The pen, brush and
    // bitmap getters check it again for themselves.
    switch (d->kind) {
    case QvGdiKind::Font:
        if (count < int(sizeof(LOGFONTW)))
            return 0;
        // Hands back the description as it was asked for; the substituted face and the computed
        // pixel size do not show in it.
        std::memcpy(object, &d->logFont, sizeof(LOGFONTW));
        return sizeof(LOGFONTW);
    case QvGdiKind::Pen:
        return static_cast<const CPen*>(this)->GetLogPen(static_cast<LOGPEN*>(object));
    case QvGdiKind::Brush:
        return static_cast<const CBrush*>(this)->GetLogBrush(static_cast<LOGBRUSH*>(object));
    case QvGdiKind::Bitmap:
        return static_cast<const CBitmap*>(this)->GetBitmap(static_cast<BITMAP*>(object));
    }
    return 0;
}

// ---- CFont -------------------------------------------------------------------------------

BOOL CFont::CreateFontIndirect(const LOGFONTW* lf) {
    if (!lf)
        return FALSE;
    auto d = std::make_shared<QvGdiData>();
    d->kind = QvGdiKind::Font;
    // Only the description is stored, with its face name forced to end; QvFontOf loads the font
    // when something first needs it. A null lf fails before SetData, so the former font stays.
    d->logFont = *lf;
    d->logFont.lfFaceName[LF_FACESIZE - 1] = 0;
    SetData(std::move(d));
    return TRUE;
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight,
                       BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                       BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCWSTR face) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    if (face)
        wcscpy_s(lf.lfFaceName, LF_FACESIZE, face);
    return CreateFontIndirect(&lf);
}

BOOL CFont::CreatePointFont(int pointSize, LPCWSTR face, CDC* dc) {
    LOGFONTW lf{};
    // Still in tenths of a point at this stage; CreatePointFontIndirect turns it into pixels.
    lf.lfHeight = pointSize;
    lf.lfCharSet = DEFAULT_CHARSET;
    if (face)
        wcscpy_s(lf.lfFaceName, LF_FACESIZE, face);
    return CreatePointFontIndirect(&lf, dc);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONTW* lf, CDC*) {
    if (!lf)
        return FALSE;
    LOGFONTW copy = *lf;
    // Tenths of a point at 96 pixels per inch, as a character height.
    copy.lfHeight = -int(std::lround(std::abs(double(lf->lfHeight)) * 96.0 / 720.0));
    return CreateFontIndirect(&copy);
}

namespace {

// The font configuration loaded on a thread of its own (LoadConfigAhead).
std::mutex g_configLock;
// Set while a loading thread waits to be joined, null otherwise. It is read and changed only under
// g_configLock.
std::thread* g_configThread = nullptr;

} // namespace

// Starts reading the font configuration in the background, so the time is not spent when the first
// font is made. A second call before WaitConfigLoaded starts nothing more, and without fontconfig
// this does nothing.
void CFont::LoadConfigAhead() {
#if QV_HAVE_FONTCONFIG
    std::lock_guard<std::mutex> hold(g_configLock);
    if (!g_configThread)
        g_configThread = new std::thread([] { FcInit(); });
#endif
}

void CFont::WaitConfigLoaded() {
    std::thread* loading = nullptr;
    {
        std::lock_guard<std::mutex> hold(g_configLock);
        // Taking the pointer out under the lock makes one caller alone responsible for joining and
        // deleting the thread. The join itself runs without the lock, so it does not hold up
        // LoadConfigAhead.
        std::swap(loading, g_configThread);
    }
    if (loading) {
        loading->join();
        delete loading;
    }
}

// Called for its side effects, the results being thrown away: it loads and measures this font,
// then has Qt measure Latin, kana and kanji in the application font, so that the faces for them
// are found now and not at the first drawing.
void CFont::PrepareFaces() {
    QvFontOf(this);
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QFontMetrics(QGuiApplication::font()).horizontalAdvance(QStringLiteral(u"あア漢"));
}

int CFont::GetLogFont(LOGFONTW* lf) const {
    return GetObject(sizeof(LOGFONTW), lf);
}

CFont* CFont::FromHandle(HFONT h) {
    QvGdiData* d = QvGdiOf(reinterpret_cast<HGDIOBJ>(h));
    // The kind is checked before the cast, so the handle of a pen or a bitmap gives null here
    // instead of a CFont pointer to another class.
    return d && d->kind == QvGdiKind::Font
               ? static_cast<CFont*>(CGdiObject::FromHandle(reinterpret_cast<HGDIOBJ>(h)))
               : nullptr;
}

// ---- CPen, CBrush ------------------------------------------------------------------------

BOOL CPen::CreatePen(int style, int width, COLORREF color) {
    auto d = std::make_shared<QvGdiData>();
    d->kind = QvGdiKind::Pen;
    d->penStyle = style;
    d->penWidth = width;
    // Keeps the red, green and blue bytes; the top byte of a COLORREF is not part of the colour.
    d->penColor = color & 0xFFFFFF;
    SetData(std::move(d));
    return TRUE;
}

// Returns the size written, or 0 without touching the output when the object is empty or no pen.
// LOGPEN carries the width in the x of a POINT, whose y is unused.
int CPen::GetLogPen(LOGPEN* pen) const {
    QvGdiData* d = GetData();
    if (!d || !pen || d->kind != QvGdiKind::Pen)
        return 0;
    *pen = LOGPEN{UINT(d->penStyle), POINT{d->penWidth, 0}, d->penColor};
    return sizeof(LOGPEN);
}

CPen* CPen::FromHandle(HPEN h) {
    QvGdiData* d = QvGdiOf(reinterpret_cast<HGDIOBJ>(h));
    return d && d->kind == QvGdiKind::Pen
               ? static_cast<CPen*>(CGdiObject::FromHandle(reinterpret_cast<HGDIOBJ>(h)))
               : nullptr;
}

BOOL CBrush::CreateSolidBrush(COLORREF color) {
    auto d = std::make_shared<QvGdiData>();
    d->kind = QvGdiKind::Brush;
    d->brushColor = color & 0xFFFFFF;
    SetData(std::move(d));
    return TRUE;
}

BOOL CBrush::CreateSysColorBrush(int index) {
    return CreateSolidBrush(GetSysColor(index));
}

int CBrush::GetLogBrush(LOGBRUSH* brush) const {
    QvGdiData* d = GetData();
    if (!d || !brush || d->kind != QvGdiKind::Brush)
        return 0;
    *brush = LOGBRUSH{UINT(d->brushStyle), d->brushColor, 0};
    return sizeof(LOGBRUSH);
}

CBrush* CBrush::FromHandle(HBRUSH h) {
    QvGdiData* d = QvGdiOf(reinterpret_cast<HGDIOBJ>(h));
    return d && d->kind == QvGdiKind::Brush
               ? static_cast<CBrush*>(CGdiObject::FromHandle(reinterpret_cast<HGDIOBJ>(h)))
               : nullptr;
}

// ---- CBitmap -----------------------------------------------------------------------------

namespace {

// Below this an image takes the ordinary heap (its pages are few).
constexpr qsizetype kLargeImageBytes = qsizetype(1) << 20;

// What is needed to unmap an image's pixels. QImage hands its cleanup function a single pointer,
// so the address and the size travel together in one allocation.
struct LargeImageBlock {
    void* block;
    size_t bytes;
};

// QImage calls this when the last image sharing the pixels is gone. The size has to be the one
// that was mapped, and the record itself is freed here as well.
void ReleaseLargeImage(void* info) {
    auto* b = static_cast<LargeImageBlock*>(info);
    UnmapLargeBlock(b->block, b->bytes);
    delete b;
}

} // namespace

// Makes a 32-bit image whose pixels come from a mapped block when it is large, and from the
// ordinary heap when it is small or the mapping fails. The pixels are not set, so the caller has
// to fill them.
QImage QvNewImage(QSize size) {
    // Computed in qsizetype because a bitmap of 32767 by 32767 takes over 4 billion bytes, more
    // than an int can hold. 512 by 512 comes to exactly 1 << 20 and is the smallest square that
    // gets mapped.
    const qsizetype line = qsizetype(size.width()) * 4;
    const qsizetype bytes = line * size.height();
    if (size.isEmpty() || bytes < kLargeImageBytes)
        return QImage(size, QImage::Format_RGB32);
    void* block = MapLargeBlock(size_t(bytes));
    if (!block)
        return QImage(size, QImage::Format_RGB32);
    auto* info = new LargeImageBlock{block, size_t(bytes)};
    return QImage(static_cast<uchar*>(block), size.width(), size.height(), line,
                  QImage::Format_RGB32, ReleaseLargeImage, info);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC*, int width, int height) {
    return CreateBitmap(width, height, 1, 32, nullptr);
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT, UINT bitsPerPixel, const void* bits) {
    // Rejected sizes return before SetData, as does a failed allocation below, so the object keeps
    // the bitmap it had.
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767)
        return FALSE;
    auto d = std::make_shared<QvGdiData>();
    d->kind = QvGdiKind::Bitmap;
    // The depth is only remembered for GetBitmap; the image holds 32 bits per pixel whatever was
    // asked for.
    d->bitsPixel = int(bitsPerPixel);
    d->surface = std::make_shared<QvSurface>();
    QImage& img = d->surface->image;
    img = QvNewImage(QSize(width, height));
    if (img.isNull())
        return FALSE;
    // Opaque black is the starting state, so the one-bit case below has to write only the white
    // pixels.
    img.fill(0xFF000000u);
    const auto* src = static_cast<const BYTE*>(bits);
    if (src && bitsPerPixel == 1) {
        // Rows of one-bit data are padded to 16 bits: a width of 16 takes 2 bytes, a width of 17
        // takes 4. The leftmost pixel is the highest bit, so x = 10 is tested in byte 1 with 0x80
        // >> 2 = 0x20.
        int rowBytes = ((width + 15) / 16) * 2;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (src[y * rowBytes + x / 8] & (0x80 >> (x % 8)))
                    img.setPixel(x, y, 0xFFFFFFFFu);
    } else if (src && bitsPerPixel == 32) {
        // The source rows follow each other without padding, but the image is addressed through
        // scanLine, so its own line length is respected.
        for (int y = 0; y < height; ++y)
            std::memcpy(img.scanLine(y), src + size_t(y) * width * 4, size_t(width) * 4);
    }
    SetData(std::move(d));
    return TRUE;
}

int CBitmap::GetBitmap(BITMAP* bm) const {
    QvGdiData* d = GetData();
    if (!d || !bm || d->kind != QvGdiKind::Bitmap)
        return 0;
    // Width, height and row length describe the image as it is stored, while the bit depth is the
    // one given at creation. The pixels are not exposed: the bits pointer is null.
    const QImage& img = d->surface->image;
    *bm = BITMAP{0, img.width(), img.height(), img.width() * 4, 1, WORD(d->bitsPixel), nullptr};
    return sizeof(BITMAP);
}

CSize CBitmap::GetSize() const {
    QvGdiData* d = GetData();
    if (!d || d->kind != QvGdiKind::Bitmap)
        return CSize();
    return CSize(d->surface->image.width(), d->surface->image.height());
}

CBitmap* CBitmap::FromHandle(HBITMAP h) {
    QvGdiData* d = QvGdiOf(reinterpret_cast<HGDIOBJ>(h));
    return d && d->kind == QvGdiKind::Bitmap
               ? static_cast<CBitmap*>(CGdiObject::FromHandle(reinterpret_cast<HGDIOBJ>(h)))
               : nullptr;
}

// Returns a share in the surface, so a caller that draws on it keeps the pixels alive even if the
// bitmap is deleted meanwhile.
std::shared_ptr<QvSurface> QvBitmapSurface(CBitmap* bitmap) {
    QvGdiData* d = bitmap ? bitmap->GetData() : nullptr;
    return d && d->kind == QvGdiKind::Bitmap ? d->surface : nullptr;
}

// ---- stock objects -----------------------------------------------------------------------

namespace {

CGdiObject* MakeStock(int index) {
    switch (index) {
    case WHITE_BRUSH:
    case LTGRAY_BRUSH:
    case GRAY_BRUSH:
    case DKGRAY_BRUSH:
    case BLACK_BRUSH: {
        // The five brush constants run from 0 to 4 in this order, so the index picks the colour
        // directly. Another order here would give the wrong brushes.
        static const COLORREF colors[] = {RGB(255, 255, 255), RGB(192, 192, 192),
                                          RGB(128, 128, 128), RGB(64, 64, 64), RGB(0, 0, 0)};
        auto* b = new CBrush;
        b->CreateSolidBrush(colors[index]);
        return b;
    }
    case NULL_BRUSH: {
        auto* b = new CBrush;
        b->CreateSolidBrush(0);
        // CreateSolidBrush has no style parameter, so the style is changed in the data afterwards;
        // the colour of 0 is just a filler.
        b->GetData()->brushStyle = BS_NULL;
        return b;
    }
    case WHITE_PEN:
    case BLACK_PEN:
    case NULL_PEN: {
        auto* p = new CPen;
        p->CreatePen(index == NULL_PEN ? PS_NULL : PS_SOLID, 0,
                     index == WHITE_PEN ? RGB(255, 255, 255) : RGB(0, 0, 0));
        return p;
    }
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT: {
        auto* f = new CFont;
        f->CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, FIXED_PITCH,
                      u"");
        return f;
    }
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case DEFAULT_GUI_FONT: {
        auto* f = new CFont;
        // The face table maps this name to the proportional Japanese family, and the negative
        // height asks for an em of 12 pixels.
        f->CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, VARIABLE_PITCH,
                      u"MS UI Gothic");
        return f;
    }
    default:
        return nullptr;
    }
}

} // namespace

// Each stock object is made at its first request and kept in a map that is never destroyed, so
// CreateStockObject can share its data at any time. An unknown index gives null and stores
// nothing.
HGDIOBJ GetStockObject(int index) {
    static std::unordered_map<int, CGdiObject*>* stocks = new std::unordered_map<int, CGdiObject*>;
    auto it = stocks->find(index);
    if (it == stocks->end()) {
        CGdiObject* o = MakeStock(index);
        if (!o)
            return nullptr;
        it = stocks->emplace(index, o).first;
    }
    return it->second->m_hObject;
}

// Goes through the registered object, so that its own handle and data are cleared along with the
// registry entry.
BOOL DeleteObject(HGDIOBJ handle) {
    CGdiObject* o = CGdiObject::FromHandle(handle);
    return o ? o->DeleteObject() : FALSE;
}
