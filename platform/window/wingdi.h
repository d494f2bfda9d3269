// Drawing records and constants of the Windows graphics interface (values as on Windows).
#pragma once

#include "platform/base/wintypes.h"

// Declares the records and constants that drawing code exchanges with the graphics layer; nothing
// here runs. LOGFONTW describes the font asked for and TEXTMETRICW the one obtained, while LOGPEN,
// LOGBRUSH and BITMAP describe the other drawing objects. The constants are of two kinds: bit
// flags to be joined with |, such as the ETO_ and DT_ groups, and plain alternatives to be
// compared with ==, such as pen styles and stock objects.
#define LF_FACESIZE 32

struct LOGFONTW {
    LONG lfHeight; // < 0: character height in pixels; > 0: cell height; 0: the default size
    LONG lfWidth;
    // Tenths of a degree by the Windows convention, so 900 is a quarter turn.
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    // The terminating null counts, which leaves 31 characters for the name.
    WCHAR lfFaceName[LF_FACESIZE];
};
// The names without a suffix always mean the wide records here, with no UNICODE switch.
typedef LOGFONTW LOGFONT;
typedef LOGFONTW* LPLOGFONT;
typedef LOGFONTW* LPLOGFONTW;

// By the Windows convention tmHeight is tmAscent + tmDescent. Internal leading lies inside that
// height, while external leading is extra space between lines.
struct TEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
typedef TEXTMETRICW TEXTMETRIC;
typedef TEXTMETRICW* LPTEXTMETRIC;

struct LOGPEN {
    UINT lopnStyle;
    // A POINT, though Windows uses just x as the width.
    POINT lopnWidth;
    COLORREF lopnColor;
};

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    // Pointer-sized because, depending on lbStyle, Windows keeps either a hatch number or a handle
    // here.
    ULONG_PTR lbHatch;
};

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    // The step from one row to the next, padding included; don't derive it from the width and bit
    // depth.
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};

// A 16.16 fixed-point number: value is the signed whole part and fract counts 65536ths upwards
// from it. 1.5 is value 1, fract 0x8000; -0.5 is value -1, fract 0x8000.
struct FIXED {
    WORD fract;
    short value;
};
// The identity needs value 1 in eM11 and eM22 and zeros elsewhere.
struct MAT2 {
    FIXED eM11;
    FIXED eM12;
    FIXED eM21;
    FIXED eM22;
};
struct GLYPHMETRICS {
    UINT gmBlackBoxX;
    UINT gmBlackBoxY;
    POINT gmptGlyphOrigin; // x: left bearing; y: distance from the baseline up to the top
    // The advance to the next glyph's origin, which can differ from the black box width.
    short gmCellIncX;
    short gmCellIncY;
};
typedef GLYPHMETRICS* LPGLYPHMETRICS;

// clang-format off
// Font weights, character sets, precision, quality, pitch and family
#define FW_DONTCARE   0
#define FW_THIN       100
#define FW_LIGHT      300
#define FW_NORMAL     400
#define FW_REGULAR    400
#define FW_MEDIUM     500
#define FW_SEMIBOLD   600
#define FW_BOLD       700
#define FW_EXTRABOLD  800
#define FW_HEAVY      900
#define ANSI_CHARSET      0
#define DEFAULT_CHARSET   1
#define SYMBOL_CHARSET    2
#define SHIFTJIS_CHARSET  128
#define OEM_CHARSET       255
#define OUT_DEFAULT_PRECIS   0
#define OUT_STRING_PRECIS    1
#define OUT_CHARACTER_PRECIS 2
#define OUT_STROKE_PRECIS    3
#define OUT_TT_PRECIS        4
#define OUT_TT_ONLY_PRECIS   7
#define CLIP_DEFAULT_PRECIS   0
#define CLIP_CHARACTER_PRECIS 1
#define CLIP_STROKE_PRECIS    2
#define DEFAULT_QUALITY        0
#define DRAFT_QUALITY          1
#define PROOF_QUALITY          2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY    4
#define CLEARTYPE_QUALITY      5
// Pitch takes the low two bits and the FF_ family the high four, so FIXED_PITCH | FF_MODERN is
// 0x01 | 0x30 = 0x31.
#define DEFAULT_PITCH  0
#define FIXED_PITCH    1
#define VARIABLE_PITCH 2
#define FF_DONTCARE    (0 << 4)
#define FF_ROMAN       (1 << 4)
#define FF_SWISS       (2 << 4)
#define FF_MODERN      (3 << 4)
#define FF_SCRIPT      (4 << 4)
#define FF_DECORATIVE  (5 << 4)
// tmPitchAndFamily bits. TMPF_FIXED_PITCH SET means a VARIABLE-pitch font (as on Windows).
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR      0x02
#define TMPF_TRUETYPE    0x04
#define TMPF_DEVICE      0x08

// Background modes, text alignment, ExtTextOut options
#define TRANSPARENT 1
#define OPAQUE      2
// These overlap: TA_CENTER (6) contains the bit of TA_RIGHT (2), and TA_BASELINE (24) that of
// TA_BOTTOM (8). Mask with the larger value and compare, since testing a single bit would mistake
// one for the other.
#define TA_LEFT       0
#define TA_RIGHT      2
#define TA_CENTER     6
#define TA_TOP        0
#define TA_BOTTOM     8
#define TA_BASELINE   24
#define TA_NOUPDATECP 0
#define TA_UPDATECP   1
#define ETO_OPAQUE  0x0002
#define ETO_CLIPPED 0x0004

// Binary raster operations (SetROP2)
#define R2_BLACK       1
// Each code minus 1 is a truth table over pen 1100 and destination 1010: R2_XORPEN is 7, and 6 is
// 0110, their exclusive or.
#define R2_NOTMERGEPEN 2
#define R2_NOT         6
#define R2_XORPEN      7
#define R2_NOTXORPEN   10
#define R2_NOP         11
#define R2_MERGEPEN    15
#define R2_COPYPEN     13
#define R2_WHITE       16

// Ternary raster operations (BitBlt, PatBlt)
#define SRCCOPY     0x00CC0020u
// Bits 16 to 23 hold the result for pattern 0xF0, source 0xCC and destination 0xAA. SRCAND is 0xCC
// & 0xAA = 0x88.
#define SRCPAINT    0x00EE0086u
#define SRCAND      0x008800C6u
#define SRCINVERT   0x00660046u
#define NOTSRCCOPY  0x00330008u
#define DSTINVERT   0x00550009u
#define PATCOPY     0x00F00021u
#define PATINVERT   0x005A0049u
#define BLACKNESS   0x00000042u
#define WHITENESS   0x00FF0062u

// Pens and brushes
#define PS_SOLID      0
#define PS_DASH       1
#define PS_DOT        2
#define PS_DASHDOT    3
#define PS_DASHDOTDOT 4
#define PS_NULL       5
#define PS_INSIDEFRAME 6
#define BS_SOLID      0
#define BS_NULL       1
#define BS_HOLLOW     BS_NULL
#define BS_HATCHED    2
#define BS_PATTERN    3

// Stock objects
#define WHITE_BRUSH         0
// Brushes, pens and fonts share one numbering, so an index alone identifies the object.
#define LTGRAY_BRUSH        1
#define GRAY_BRUSH          2
#define DKGRAY_BRUSH        3
#define BLACK_BRUSH         4
#define NULL_BRUSH          5
#define HOLLOW_BRUSH        NULL_BRUSH
#define WHITE_PEN           6
#define BLACK_PEN           7
#define NULL_PEN            8
#define OEM_FIXED_FONT      10
#define ANSI_FIXED_FONT     11
#define ANSI_VAR_FONT       12
#define SYSTEM_FONT         13
#define DEVICE_DEFAULT_FONT 14
#define SYSTEM_FIXED_FONT   16
#define DEFAULT_GUI_FONT    17

// Clipping results, region modes, device capabilities
#define ERROR         0
#define NULLREGION    1
#define SIMPLEREGION  2
#define COMPLEXREGION 3
#define RGN_AND  1
#define RGN_OR   2
#define RGN_XOR  3
#define RGN_DIFF 4
#define RGN_COPY 5
// Pixels per logical inch. A 9 point font at 96 needs 9 * 96 / 72 = 12 pixels, given as lfHeight
// -12.
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define HORZRES    8
#define VERTRES    10
#define BITSPIXEL  12

// GetGlyphOutline formats
#define GGO_METRICS      0
#define GGO_BITMAP       1
#define GGO_NATIVE       2
#define GGO_GRAY2_BITMAP 4
#define GGO_GRAY4_BITMAP 5
#define GGO_GRAY8_BITMAP 6
// Compare with this rather than with 0, because a blank glyph can have a bitmap size of 0.
#define GDI_ERROR 0xFFFFFFFFu

// DrawText formats
#define DT_TOP        0x0000u
// Zero like DT_TOP, so it can't be tested with &; it holds when neither DT_CENTER nor DT_RIGHT is
// set.
#define DT_LEFT       0x0000u
#define DT_CENTER     0x0001u
#define DT_RIGHT      0x0002u
#define DT_VCENTER    0x0004u
#define DT_BOTTOM     0x0008u
#define DT_WORDBREAK  0x0010u
#define DT_SINGLELINE 0x0020u
#define DT_EXPANDTABS 0x0040u
#define DT_NOCLIP     0x0100u
#define DT_CALCRECT   0x0400u
#define DT_NOPREFIX   0x0800u
#define DT_END_ELLIPSIS 0x8000u
// clang-format on
