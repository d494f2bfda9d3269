// Window-level types, records and constants of the Windows interfaces (values as on Windows).
#pragma once

#include "platform/base/winconst.h"
#include "platform/base/wintypes.h"

// Supplies the window-level vocabulary shared by the layer: handle-sized types, the records passed
// with messages, and the constants naming messages, flags and indexes. Message parameters often
// carry pointers to these records, so sender and receiver must agree on their layout. The SM_ and
// COLOR_ numbers are lookup keys answered by GetSystemMetrics and GetSysColor, not sizes or
// colours themselves. Resource ids travel as strings through MAKEINTRESOURCEW and are recognised
// again by IS_INTRESOURCE.
typedef short SHORT;
typedef unsigned short USHORT;
typedef int INT;
typedef int* LPINT;
typedef WORD ATOM;
typedef HANDLE HGLOBAL;
typedef WORD CLIPFORMAT;

// Cuts the id to 16 bits, then widens it to pointer size before the cast. The result is a number
// in pointer form, 32512 becoming 0x7F00, and must not be read as text.
#define MAKEINTRESOURCEW(i)                                                                        \
    (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEW
// Test this before treating a name as a string. A null pointer passes as well, so check for null
// separately where it has its own meaning.
#define IS_INTRESOURCE(p) ((reinterpret_cast<ULONG_PTR>(p) >> 16) == 0)

// A window procedure. Windows of this layer always dispatch to CWnd::WindowProc; a class's
// procedure is kept for the record only.
typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);

struct WNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};
typedef WNDCLASSW WNDCLASS;

// Height comes before width and y before x, so a positional initialiser must list them in that
// order.
struct CREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};
typedef CREATESTRUCTW CREATESTRUCT;
typedef CREATESTRUCTW* LPCREATESTRUCT;

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
typedef MSG* LPMSG;

// On Windows cbSize must hold the record's size and fMask says which of the other fields count.
struct SCROLLINFO {
    UINT cbSize;
    UINT fMask;
    int nMin;
    int nMax;
    // The last reachable position is nMax - nPage + 1: a range of 0 to 99 with a page of 10 stops
    // at 90. The field is unsigned, so convert it to int before subtracting, or a small range
    // wraps to a huge value.
    UINT nPage;
    int nPos;
    int nTrackPos;
};
typedef SCROLLINFO* LPSCROLLINFO;
typedef const SCROLLINFO* LPCSCROLLINFO;

struct PAINTSTRUCT {
    // Valid between the begin and the end of painting; don't keep it afterwards.
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
typedef PAINTSTRUCT* LPPAINTSTRUCT;

// Larger notification records begin with this one, so a receiver can read code through an NMHDR
// pointer and then cast to the full type. It must stay their first member.
struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
typedef NMHDR* LPNMHDR;

// clang-format off
// Messages not in platform/base/winconst.h
#define WM_NCCREATE          0x0081
#define WM_CANCELMODE        0x001F
#define WM_CHILDACTIVATE     0x0022
#define WM_WINDOWPOSCHANGED  0x0047
#define WM_NCHITTEST         0x0084
#define WM_SYSDEADCHAR       0x0107
#define WM_PARENTNOTIFY      0x0210
#define WM_ENTERIDLE         0x0121
#define WM_MBUTTONDBLCLK     0x0209

// WM_SIZE types
#define SIZE_RESTORED   0
#define SIZE_MINIMIZED  1
#define SIZE_MAXIMIZED  2

// Hit-test codes (WM_SETCURSOR, WM_NCHITTEST)
#define HTNOWHERE  0
#define HTCLIENT   1
#define HTVSCROLL  7
#define HTHSCROLL  6

// WM_ACTIVATE
#define WA_INACTIVE    0
#define WA_ACTIVE      1
#define WA_CLICKACTIVE 2

// Window class styles beyond platform/base
#define CS_BYTEALIGNCLIENT 0x1000u
#define CS_BYTEALIGNWINDOW 0x2000u
#define CS_OWNDC           0x0020u
#define CS_SAVEBITS        0x0800u

// Window long indexes
#define GWL_STYLE   (-16)
// The indexes are negative to stay apart from the zero-based offsets into a window's extra bytes.
#define GWL_EXSTYLE (-20)
#define GWL_ID      (-12)

// SetWindowPos
#define SWP_NOSIZE         0x0001u
// The SWP_NO flags switch parts off, so passing no flags at all moves, resizes and restacks the
// window.
#define SWP_NOMOVE         0x0002u
#define SWP_NOZORDER       0x0004u
#define SWP_NOREDRAW       0x0008u
#define SWP_NOACTIVATE     0x0010u
#define SWP_FRAMECHANGED   0x0020u
#define SWP_SHOWWINDOW     0x0040u
#define SWP_HIDEWINDOW     0x0080u
#define SWP_NOOWNERZORDER  0x0200u
// These four are markers for the insert-after argument and not windows. HWND_TOP equals a null
// handle, so null there means the top of the stack.
#define HWND_TOP       (reinterpret_cast<HWND>(0))
#define HWND_BOTTOM    (reinterpret_cast<HWND>(1))
#define HWND_TOPMOST   (reinterpret_cast<HWND>(-1))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(-2))

// RedrawWindow
#define RDW_INVALIDATE     0x0001u
#define RDW_INTERNALPAINT  0x0002u
#define RDW_ERASE          0x0004u
#define RDW_VALIDATE       0x0008u
#define RDW_NOERASE        0x0020u
#define RDW_ALLCHILDREN    0x0080u
#define RDW_UPDATENOW      0x0100u
#define RDW_ERASENOW       0x0200u
#define RDW_FRAME          0x0400u

// ScrollWindowEx
#define SW_SCROLLCHILDREN  0x0001u
#define SW_INVALIDATE      0x0002u
#define SW_ERASE           0x0004u

// Scroll-bar control styles and EnableScrollBar arrows
#define SBS_HORZ           0x0000u
#define SBS_VERT           0x0001u
#define ESB_DISABLE_LEFT   0x0001u
// Left and up share 1, and right and down share 2; the bar's orientation decides which arrow is
// meant.
#define ESB_DISABLE_RIGHT  0x0002u
#define ESB_DISABLE_UP     0x0001u
#define ESB_DISABLE_DOWN   0x0002u

// GetWindow
#define GW_HWNDFIRST 0
// Alternatives and not bits: GW_HWNDPREV is 3, the same as GW_HWNDLAST | GW_HWNDNEXT.
#define GW_HWNDLAST  1
#define GW_HWNDNEXT  2
#define GW_HWNDPREV  3
#define GW_OWNER     4
#define GW_CHILD     5

// Standard cursors
#define IDC_ARROW       MAKEINTRESOURCEW(32512)
#define IDC_IBEAM       MAKEINTRESOURCEW(32513)
#define IDC_WAIT        MAKEINTRESOURCEW(32514)
#define IDC_CROSS       MAKEINTRESOURCEW(32515)
#define IDC_UPARROW     MAKEINTRESOURCEW(32516)
#define IDC_SIZENWSE    MAKEINTRESOURCEW(32642)
#define IDC_SIZENESW    MAKEINTRESOURCEW(32643)
#define IDC_SIZEWE      MAKEINTRESOURCEW(32644)
#define IDC_SIZENS      MAKEINTRESOURCEW(32645)
#define IDC_SIZEALL     MAKEINTRESOURCEW(32646)
#define IDC_NO          MAKEINTRESOURCEW(32648)
#define IDC_HAND        MAKEINTRESOURCEW(32649)
#define IDC_APPSTARTING MAKEINTRESOURCEW(32650)

// System metrics
#define SM_CXSCREEN     0
// An index added here yields 0 until GetSystemMetrics has a case for it.
#define SM_CYSCREEN     1
#define SM_CXVSCROLL    2
#define SM_CYHSCROLL    3
#define SM_CYCAPTION    4
#define SM_CXBORDER     5
#define SM_CYBORDER     6
#define SM_CYVTHUMB     9
#define SM_CXHTHUMB     10
#define SM_CXICON       11
#define SM_CYICON       12
#define SM_CXCURSOR     13
#define SM_CYCURSOR     14
#define SM_CYMENU       15
#define SM_SWAPBUTTON   23
#define SM_CXDOUBLECLK  36
#define SM_CYDOUBLECLK  37
#define SM_CXEDGE       45
#define SM_CYEDGE       46
#define SM_CXSMICON     49
#define SM_CYSMICON     50
#define SM_CXDRAG       68
#define SM_CYDRAG       69
#define SM_CXHSCROLL    21
#define SM_CYVSCROLL    20

// System colours
#define COLOR_SCROLLBAR       0
// An index added here comes out black until GetSysColor has a case for it.
#define COLOR_BACKGROUND      1
#define COLOR_ACTIVECAPTION   2
#define COLOR_MENU            4
#define COLOR_WINDOW          5
#define COLOR_WINDOWFRAME     6
#define COLOR_MENUTEXT        7
#define COLOR_WINDOWTEXT      8
#define COLOR_CAPTIONTEXT     9
#define COLOR_HIGHLIGHT       13
#define COLOR_HIGHLIGHTTEXT   14
#define COLOR_BTNFACE         15
// An alias with the same number, so a switch can't have a case for both names.
#define COLOR_3DFACE          COLOR_BTNFACE
#define COLOR_BTNSHADOW       16
#define COLOR_3DSHADOW        COLOR_BTNSHADOW
#define COLOR_GRAYTEXT        17
#define COLOR_BTNTEXT         18
#define COLOR_BTNHIGHLIGHT    20
#define COLOR_3DHILIGHT       COLOR_BTNHIGHLIGHT
#define COLOR_3DDKSHADOW      21
#define COLOR_3DLIGHT         22
#define COLOR_INFOTEXT        23
#define COLOR_INFOBK          24

// Key-message lParam bits
#define KF_EXTENDED 0x0100
// These apply to the high word of lParam. For 0xC0000001 that word is 0xC000, so KF_REPEAT and
// KF_UP are set.
#define KF_ALTDOWN  0x2000
#define KF_REPEAT   0x4000
#define KF_UP       0x8000
// clang-format on
