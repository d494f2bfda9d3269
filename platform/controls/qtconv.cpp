// LOGFONT <-> QFont for the controls and the font dialog.
#include "platform/controls/qtconv.h"

#include <QFontInfo>

#include "platform/base/textconv.h"
#include "platform/base/wstr.h"

namespace {

// Windows faces the templates name, and the installed faces that stand for them.
struct FaceSubst {
    // Compared whole by wcscmp, so the full-width and the ASCII spelling of one face need a row
    // each.
    const char16_t* windowsFace;
    const char* installed;
};
// clang-format off
const FaceSubst kFaces[] = {
    {u"ＭＳ ゴシック",   "Noto Sans Mono CJK JP"},
    {u"MS Gothic",       "Noto Sans Mono CJK JP"},
    {u"Terminal",        "Noto Sans Mono CJK JP"},
    {u"ＭＳ Ｐゴシック", "Noto Sans CJK JP"},
    {u"MS PGothic",      "Noto Sans CJK JP"},
    {u"MS UI Gothic",    "Noto Sans CJK JP"},
    {u"MS Shell Dlg",    "Noto Sans CJK JP"},
    {u"MS Shell Dlg 2",  "Noto Sans CJK JP"},
};
// clang-format on

QString InstalledFace(const WCHAR* face) {
    for (const FaceSubst& s : kFaces)
        if (wcscmp(face, s.windowsFace) == 0)
            return QString::fromLatin1(s.installed);
    // A face outside the table goes to Qt under its own name. The name is read up to its null.
    return QString::fromUtf16(face);
}

} // namespace

QFont ToQFont(const LOGFONTW& lf) {
    QFont f;
    if (lf.lfFaceName[0] != 0)
        f.setFamily(InstalledFace(lf.lfFaceName));
    // A cell height is cut to four fifths for the characters: 20 gives 16. A height of 1 gives 0
    // in integer division and is raised to 1, because Qt takes only pixel sizes above zero. Height
    // 0 leaves the default font's size.
    if (lf.lfHeight < 0)
        f.setPixelSize(int(-lf.lfHeight));
    else if (lf.lfHeight > 0)
        f.setPixelSize(int(lf.lfHeight * 4 / 5 > 0 ? lf.lfHeight * 4 / 5 : 1));
    if (lf.lfWeight > 0)
        f.setWeight(QFont::Weight(lf.lfWeight > 900 ? 900 : lf.lfWeight));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    return f;
}

LOGFONTW FromQFont(const QFont& font) {
    LOGFONTW lf{};
    // A font sized in points reports -1 pixels here, and its size is then worked out at 96 dots
    // per inch: 9 points give 12 pixels.
    int px = font.pixelSize();
    if (px <= 0)
        px = int(font.pointSizeF() * 96.0 / 72.0 + 0.5);
    // Negative, so that ToQFont reads the same pixel size back without the four-fifths step.
    lf.lfHeight = -px;
    lf.lfWeight = LONG(font.weight());
    lf.lfItalic = font.italic() ? 1 : 0;
    lf.lfUnderline = font.underline() ? 1 : 0;
    lf.lfStrikeOut = font.strikeOut() ? 1 : 0;
    lf.lfCharSet = 1; // DEFAULT_CHARSET
    QString face = font.family();
    // A longer name is cut to leave room for the closing null.
    int n = int(face.size()) < LF_FACESIZE - 1 ? int(face.size()) : LF_FACESIZE - 1;
    for (int i = 0; i < n; ++i)
        lf.lfFaceName[i] = face.utf16()[i];
    lf.lfFaceName[n] = 0;
    return lf;
}

QString ShownOneLine(const QString& text) {
    const std::u16string_view units(reinterpret_cast<const char16_t*>(text.utf16()),
                                    size_t(text.size()));
    QString shown;
    shown.reserve(text.size());
    for (size_t i = 0; i < units.size();) {
        int n = 1;
        // n receives the number of units the character takes, so the step at the end of the loop
        // does not split a surrogate pair.
        const char32_t c = DecodeUtf16At(units.data(), units.size(), i, &n);
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < units.size() && units[i + 1] == u'\n')
                n = 2;
            shown += QChar(0x21B5); // the downwards arrow with corner leftwards
        } else if (IsInvisibleCharacter(c)) {
            // At least four upper-case digits: 0xAD is shown as U+00AD.
            shown += QStringLiteral("〔U+%1〕")
                         .arg(QString::number(uint(c), 16).toUpper().rightJustified(4, u'0'));
        } else {
            shown += QString::fromUtf16(units.data() + i, n);
        }
        i += size_t(n);
    }
    return shown;
}
