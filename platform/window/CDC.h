// Device contexts: CDC (memory, window and paint DCs over one drawing surface), CPaintDC,
// CClientDC.
//
// A DC draws with the Windows model: text and background colours, background mode, ROP2,
// the selected font, pen, brush and (memory DC) bitmap; one-pixel cosmetic pens; XOR and
// inversion on raster surfaces. Coordinates are device pixels. A DC without a surface (a
// memory DC without a bitmap) still measures text; its drawing does nothing.
#pragma once

#include <memory>

#include "platform/base/CString.h"
#include "platform/window/CGdiObject.h"
#include "platform/window/wingdi.h"
#include "platform/window/winuser.h"

class CWnd;
struct QvDCData; // the Qt side: platform/window/qt/QvDCData.h

class CDC {
public:
    HDC m_hDC = nullptr;

    CDC();
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    BOOL CreateCompatibleDC(CDC* dc);
    BOOL DeleteDC();
    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    static CDC* FromHandle(HDC h);

    // State
    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const;
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const;
    int SetBkMode(int mode);
    int GetBkMode() const;
    int SetROP2(int mode);
    int GetROP2() const;
    UINT SetTextAlign(UINT flags);
    UINT GetTextAlign() const;
    CFont* SelectObject(CFont* font);
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CBitmap* SelectObject(CBitmap* bitmap);
    CGdiObject* SelectStockObject(int index);
    CFont* GetCurrentFont() const;
    CPen* GetCurrentPen() const;
    CBrush* GetCurrentBrush() const;
    CBitmap* GetCurrentBitmap() const;
    int SaveDC();
    BOOL RestoreDC(int saved);

    // Filling and lines
    void FillSolidRect(LPCRECT rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    void FillRect(LPCRECT rect, CBrush* brush);
    void FrameRect(LPCRECT rect, CBrush* brush);
    void InvertRect(LPCRECT rect);
    void Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight);
    void DrawFocusRect(LPCRECT rect);
    // The class library's drag frame: the old frame is erased (XOR) and the new one drawn.
    void DrawDragRect(LPCRECT rect, SIZE size, LPCRECT rectLast, SIZE sizeLast,
                      CBrush* brush = nullptr, CBrush* brushLast = nullptr);
    BOOL Rectangle(int x1, int y1, int x2, int y2);
    BOOL Rectangle(LPCRECT rect);
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    CPoint GetCurrentPosition() const;
    BOOL Polyline(const POINT* points, int count);
    COLORREF SetPixel(int x, int y, COLORREF color);
    COLORREF SetPixel(POINT p, COLORREF color) { return SetPixel(p.x, p.y, color); }
    BOOL SetPixelV(int x, int y, COLORREF color);
    COLORREF GetPixel(int x, int y) const; // CLR_INVALID outside the surface

    // Text. ExtTextOut draws one call per run when the advances equal the font's own.
    // Virtual so that a recording DC can stand in for a real one.
    virtual BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCWSTR text, UINT count,
                            const INT* dx);
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, const CString& text, const INT* dx) {
        return ExtTextOut(x, y, options, rect, text, UINT(text.GetLength()), dx);
    }
    BOOL TextOut(int x, int y, LPCWSTR text, int count);
    BOOL TextOut(int x, int y, const CString& text) {
        return TextOut(x, y, text, text.GetLength());
    }
    int DrawText(LPCWSTR text, int count, LPRECT rect, UINT format);
    int DrawText(const CString& text, LPRECT rect, UINT format) {
        return DrawText(text, text.GetLength(), rect, format);
    }
    CSize GetTextExtent(LPCWSTR text, int count) const;
    CSize GetTextExtent(const CString& text) const { return GetTextExtent(text, text.GetLength()); }
    CSize GetOutputTextExtent(LPCWSTR text, int count) const { return GetTextExtent(text, count); }
    CSize GetOutputTextExtent(const CString& text) const { return GetTextExtent(text); }
    BOOL GetTextMetrics(LPTEXTMETRIC tm) const;
    BOOL GetOutputTextMetrics(LPTEXTMETRIC tm) const { return GetTextMetrics(tm); }
    // Widths of the code units first..last, each as the font measures it alone.
    BOOL GetCharWidth(UINT first, UINT last, LPINT widths) const;
    BOOL GetCharWidth32(UINT first, UINT last, LPINT widths) const {
        return GetCharWidth(first, last, widths);
    }
    int GetTextFace(int count, LPWSTR face) const;
    // GGO_METRICS and GGO_GRAY8_BITMAP (levels 0..64, rows padded to 4 bytes); the matrix is
    // taken as identity. Answers the buffer size needed, or GDI_ERROR.
    DWORD GetGlyphOutline(UINT ch, UINT format, LPGLYPHMETRICS gm, DWORD bufferSize, LPVOID buffer,
                          const MAT2* matrix) const;

    // Copies between surfaces (memory DCs, the window), with SRCCOPY, SRCINVERT, SRCAND, ...
    BOOL BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, DWORD rop);

    // Clipping. A paint DC is clipped to the update region.
    virtual BOOL RectVisible(LPCRECT rect) const;
    BOOL PtVisible(int x, int y) const;
    int GetClipBox(LPRECT rect) const;
    int IntersectClipRect(int x1, int y1, int x2, int y2);
    int IntersectClipRect(LPCRECT rect) {
        return IntersectClipRect(rect->left, rect->top, rect->right, rect->bottom);
    }
    int ExcludeClipRect(int x1, int y1, int x2, int y2);
    int ExcludeClipRect(LPCRECT rect) {
        return ExcludeClipRect(rect->left, rect->top, rect->right, rect->bottom);
    }
    int SelectClipRgn(std::nullptr_t); // back to the DC's own clip (the update region)
    int GetDeviceCaps(int index) const;

    // Platform side.
    QvDCData* GetData() const { return m_d.get(); }

protected:
    std::unique_ptr<QvDCData> m_d;
};

// The DC of WM_PAINT: BeginPaint in the constructor, EndPaint in the destructor.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps{};

protected:
    CWnd* m_pWnd;
};

// The client-area DC of a window (GetDC / ReleaseDC); drawing shows without a WM_PAINT.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;

protected:
    CWnd* m_pWnd;
};
typedef CClientDC CWindowDC;

#define CLR_INVALID 0xFFFFFFFFu

// Handle forms used by code written against the plain Windows interface.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                 const INT* dx);
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size);
BOOL GetCharWidth32W(HDC dc, UINT first, UINT last, LPINT widths);
BOOL GetTextMetricsW(HDC dc, LPTEXTMETRIC tm);
BOOL RectVisible(HDC dc, const RECT* rect);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF SetBkColor(HDC dc, COLORREF color);
int SetBkMode(HDC dc, int mode);
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
