// Conversions between the layer's values (UTF-16 text, COLORREF, LOGFONT) and Qt's, for the
// controls.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include "platform/base/CString.h"
#include "platform/window/wingdi.h"

inline QString ToQString(const WCHAR* s) {
    return s ? QString::fromUtf16(s) : QString();
}
inline QString ToQString(const CString& s) {
    return QString::fromUtf16(s.GetString(), s.GetLength());
}
inline CString FromQString(const QString& s) {
    return CString(reinterpret_cast<const WCHAR*>(s.utf16()), int(s.size()));
}
inline QColor ToQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}
inline COLORREF FromQColor(const QColor& c) {
    return RGB(c.red(), c.green(), c.blue());
}
// Text from outside (a name, a value, a server's message) as one line that shows what it holds:
// each line break (CR LF, CR, LF) is the mark U+21B5, and a character that would show nothing
// or turn the text after it round (IsInvisibleCharacter) is named, "〔U+202E〕".
QString ShownOneLine(const QString& text);
// A negative height is the character height in pixels, a positive one the cell height.
QFont ToQFont(const LOGFONTW& lf);
LOGFONTW FromQFont(const QFont& font);
