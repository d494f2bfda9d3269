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
// A negative height is the character height in pixels, a positive one the cell height.
QFont ToQFont(const LOGFONTW& lf);
LOGFONTW FromQFont(const QFont& font);
