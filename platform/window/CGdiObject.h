// GDI objects: the base CGdiObject and the small object kinds CFont, CPen, CBrush, CBitmap.
//
// The four kinds share one file because each is a few lines over CGdiObject. A handle
// (HFONT, HPEN, ...) names the object's data; FromHandle answers the object that made the
// handle, or nullptr once it is deleted. Stock objects (GetStockObject) are never deleted.
#pragma once

#include <memory>

#include "platform/base/CString.h"
#include "platform/window/wingdi.h"

class CDC;
struct QvGdiData; // the Qt side of an object: platform/window/qt/QvGdi.h

class CGdiObject {
public:
    HGDIOBJ m_hObject = nullptr;

    CGdiObject() = default;
    virtual ~CGdiObject();
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    BOOL DeleteObject();
    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    operator HGDIOBJ() const { return m_hObject; }
    BOOL CreateStockObject(int index);
    int GetObject(int count, LPVOID object) const;
    static CGdiObject* FromHandle(HGDIOBJ handle);

    // Platform side: the object's data, nullptr before creation.
    QvGdiData* GetData() const { return m_data.get(); }
    void SetData(std::shared_ptr<QvGdiData> data);

protected:
    std::shared_ptr<QvGdiData> m_data;
    bool m_stock = false;
};

class CFont : public CGdiObject {
public:
    // Face names of Windows fonts map to installed fonts through one substitution table
    // (monospaced Japanese faces and "Terminal" -> "Noto Sans Mono CJK JP").
    BOOL CreateFontIndirect(const LOGFONTW* lf);
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                    BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCWSTR face);
    // pointSize in tenths of a point, at 96 pixels per inch.
    BOOL CreatePointFont(int pointSize, LPCWSTR face, CDC* dc = nullptr);
    BOOL CreatePointFontIndirect(const LOGFONTW* lf, CDC* dc = nullptr);
    int GetLogFont(LOGFONTW* lf) const;
    // A font loads and measures its face on first use. This loads it now, and with it the
    // faces the windows' own font draws Japanese text with: a caller with time to spare (the
    // start-up while a thread logs in) takes the cost off the first window.
    void PrepareFaces();
    // The font configuration (its files read, the font caches mapped) is the process's and
    // needs no application object: LoadConfigAhead loads it on a thread of its own, started
    // before the toolkit starts, and WaitConfigLoaded waits for that thread (call it before the
    // first font is loaded, so that the configuration is not loaded twice, and before the
    // application object goes). Without fontconfig both do nothing.
    static void LoadConfigAhead();
    static void WaitConfigLoaded();
    operator HFONT() const { return reinterpret_cast<HFONT>(m_hObject); }
    static CFont* FromHandle(HFONT h);
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    BOOL CreatePen(int style, int width, COLORREF color);
    int GetLogPen(LOGPEN* pen) const;
    operator HPEN() const { return reinterpret_cast<HPEN>(m_hObject); }
    static CPen* FromHandle(HPEN h);
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    BOOL CreateSolidBrush(COLORREF color);
    BOOL CreateSysColorBrush(int index);
    int GetLogBrush(LOGBRUSH* brush) const;
    operator HBRUSH() const { return reinterpret_cast<HBRUSH>(m_hObject); }
    static CBrush* FromHandle(HBRUSH h);
};

class CBitmap : public CGdiObject {
public:
    // A colour bitmap of the given size, filled black, as on Windows.
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    // bitsPerPixel 1 (rows padded to 16 bits, 1 = white) or 32 (0x00RRGGBB); bits may be null.
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
    int GetBitmap(BITMAP* bm) const;
    CSize GetSize() const;
    operator HBITMAP() const { return reinterpret_cast<HBITMAP>(m_hObject); }
    static CBitmap* FromHandle(HBITMAP h);
};

HGDIOBJ GetStockObject(int index);
BOOL DeleteObject(HGDIOBJ handle);
