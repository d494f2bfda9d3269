// Styles, messages, notifications and records of the standard controls and dialogs (values as on
// Windows).
#pragma once

#include "platform/window/winuser.h"

// clang-format off
// Dialog messages and styles
#define WM_NEXTDLGCTL        0x0028
#define WM_DRAWITEM          0x002B
#define WM_CTLCOLORMSGBOX    0x0132
// The WM_CTLCOLOR messages lie in one run, so this message less WM_CTLCOLORMSGBOX gives the
// matching CTLCOLOR_ kind: 0x0137 - 0x0132 = 5, CTLCOLOR_SCROLLBAR.
#define WM_CTLCOLORSCROLLBAR 0x0137
// Numbers from WM_USER up belong to the receiving window's class: WM_USER + 1 is DM_SETDEFID to a
// dialog but PBM_SETRANGE to a progress bar, so the target has to be known before the number means
// anything.
#define DM_GETDEFID          (WM_USER + 0)
#define DM_SETDEFID          (WM_USER + 1)
// On Windows this stands in the high word of the DM_GETDEFID result when a default button exists;
// the low word then holds its ID.
#define DC_HASDEFID          0x534B
#define DS_ABSALIGN          0x0001u
#define DS_SYSMODAL          0x0002u
#define DS_3DLOOK            0x0004u
#define DS_FIXEDSYS          0x0008u
#define DS_LOCALEDIT         0x0020u
#define DS_SETFONT           0x0040u
#define DS_MODALFRAME        0x0080u
#define DS_NOIDLEMSG         0x0100u
#define DS_SETFOREGROUND     0x0200u
#define DS_CONTROL           0x0400u
#define DS_CENTER            0x0800u
#define DS_CENTERMOUSE       0x1000u
// Two bits, 0x0048. Test with (style & DS_SHELLFONT) == DS_SHELLFONT, because a plain nonzero test
// also passes for DS_SETFONT alone.
#define DS_SHELLFONT         (DS_SETFONT | DS_FIXEDSYS)
#define WS_EX_DLGMODALFRAME  0x00000001u
#define WS_EX_NOPARENTNOTIFY 0x00000004u
#define WS_EX_WINDOWEDGE     0x00000100u
#define WS_EX_CONTROLPARENT  0x00010000u
#define WS_EX_STATICEDGE     0x00020000u
#define WS_EX_APPWINDOW      0x00040000u

// The class library's WM_CTLCOLOR kinds (OnCtlColor's nCtlColor)
#define CTLCOLOR_MSGBOX    0
#define CTLCOLOR_EDIT      1
#define CTLCOLOR_LISTBOX   2
#define CTLCOLOR_BTN       3
#define CTLCOLOR_DLG       4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC    6

// Buttons
#define BS_PUSHBUTTON      0x0000u
#define BS_DEFPUSHBUTTON   0x0001u
#define BS_CHECKBOX        0x0002u
#define BS_AUTOCHECKBOX    0x0003u
#define BS_RADIOBUTTON     0x0004u
#define BS_3STATE          0x0005u
#define BS_AUTO3STATE      0x0006u
#define BS_GROUPBOX        0x0007u
#define BS_AUTORADIOBUTTON 0x0009u
#define BS_OWNERDRAW       0x000Bu
// The button kinds are numbers, not flags: BS_AUTOCHECKBOX (3) contains the bits of
// BS_DEFPUSHBUTTON and BS_CHECKBOX. Mask first, then compare: 0x2003 & 0x000F = 3, an auto check
// box with BS_MULTILINE.
#define BS_TYPEMASK        0x000Fu
#define BS_LEFTTEXT        0x0020u
#define BS_MULTILINE       0x2000u
#define BN_CLICKED         0
#define BN_DOUBLECLICKED   5
#define BN_SETFOCUS        6
#define BN_KILLFOCUS       7
#define BM_GETCHECK        0x00F0
#define BM_SETCHECK        0x00F1
#define BM_GETSTATE        0x00F2
#define BM_SETSTATE        0x00F3
#define BM_SETSTYLE        0x00F4
#define BM_CLICK           0x00F5
// The check state is a number in the low two bits, while BST_PUSHED and BST_FOCUS are flags beside
// it. A BM_GETSTATE result of 0x0009 means checked with focus, so mask with 3 before comparing.
#define BST_UNCHECKED      0x0000
#define BST_CHECKED        0x0001
#define BST_INDETERMINATE  0x0002
#define BST_PUSHED         0x0004
#define BST_FOCUS          0x0008

// Static texts
#define SS_LEFT            0x0000u
#define SS_CENTER          0x0001u
#define SS_RIGHT           0x0002u
#define SS_ICON            0x0003u
#define SS_BLACKRECT       0x0004u
#define SS_GRAYRECT        0x0005u
#define SS_WHITERECT       0x0006u
#define SS_BLACKFRAME      0x0007u
#define SS_LEFTNOWORDWRAP  0x000Cu
#define SS_ETCHEDHORZ      0x0010u
#define SS_ETCHEDVERT      0x0011u
#define SS_ETCHEDFRAME     0x0012u
// Five bits wide, unlike the button mask, because the etched kinds start at 0x0010: 0x0212 &
// 0x001F = 0x0012, SS_ETCHEDFRAME with SS_CENTERIMAGE.
#define SS_TYPEMASK        0x001Fu
#define SS_NOPREFIX        0x0080u
#define SS_NOTIFY          0x0100u
#define SS_CENTERIMAGE     0x0200u
#define SS_SUNKEN          0x1000u
#define STN_CLICKED        0
#define STN_DBLCLK         1

// Edits
#define ES_LEFT            0x0000u
// ES_LEFT is zero and can't be tested as a bit; left alignment means that neither ES_CENTER nor
// ES_RIGHT is set.
#define ES_CENTER          0x0001u
#define ES_RIGHT           0x0002u
#define ES_MULTILINE       0x0004u
#define ES_UPPERCASE       0x0008u
#define ES_LOWERCASE       0x0010u
#define ES_PASSWORD        0x0020u
#define ES_AUTOVSCROLL     0x0040u
#define ES_AUTOHSCROLL     0x0080u
#define ES_NOHIDESEL       0x0100u
#define ES_READONLY        0x0800u
#define ES_WANTRETURN      0x1000u
#define ES_NUMBER          0x2000u
#define EN_SETFOCUS        0x0100
#define EN_KILLFOCUS       0x0200
#define EN_CHANGE          0x0300
#define EN_UPDATE          0x0400
#define EN_ERRSPACE        0x0500
#define EN_MAXTEXT         0x0501
#define EM_GETSEL          0x00B0
#define EM_SETSEL          0x00B1
#define EM_GETMODIFY       0x00B8
#define EM_SETMODIFY       0x00B9
#define EM_GETLINECOUNT    0x00BA
#define EM_REPLACESEL      0x00C2
#define EM_LIMITTEXT       0x00C5
// The same number as EM_LIMITTEXT, so one switch can't have a case for both names.
#define EM_SETLIMITTEXT    EM_LIMITTEXT
#define EM_CANUNDO         0x00C6
#define EM_UNDO            0x00C7
#define EM_SETPASSWORDCHAR 0x00CC
#define EM_EMPTYUNDOBUFFER 0x00CD
#define EM_SETREADONLY     0x00CF
#define EM_GETLIMITTEXT    0x00D5

// Combo boxes
#define CBS_SIMPLE         0x0001u
#define CBS_DROPDOWN       0x0002u
#define CBS_DROPDOWNLIST   0x0003u
// CBS_DROPDOWNLIST (3) is CBS_SIMPLE and CBS_DROPDOWN together, so testing for the CBS_DROPDOWN
// bit also matches a drop-down list. Compare the masked value instead.
#define CBS_TYPEMASK       0x0003u
#define CBS_AUTOHSCROLL    0x0040u
#define CBS_SORT           0x0100u
#define CBS_HASSTRINGS     0x0200u
#define CBS_NOINTEGRALHEIGHT 0x0400u
// Notification codes travel in the high word of WM_COMMAND's wParam; read as an unsigned 16-bit
// value this one is 0xFFFF and doesn't compare equal to -1.
#define CBN_ERRSPACE       (-1)
#define CBN_SELCHANGE      1
#define CBN_DBLCLK         2
#define CBN_SETFOCUS       3
#define CBN_KILLFOCUS      4
#define CBN_EDITCHANGE     5
#define CBN_EDITUPDATE     6
#define CBN_DROPDOWN       7
#define CBN_CLOSEUP        8
#define CBN_SELENDOK       9
#define CBN_SELENDCANCEL   10
#define CB_GETEDITSEL      0x0140
#define CB_LIMITTEXT       0x0141
#define CB_SETEDITSEL      0x0142
#define CB_ADDSTRING       0x0143
#define CB_DELETESTRING    0x0144
#define CB_GETCOUNT        0x0146
#define CB_GETCURSEL       0x0147
#define CB_GETLBTEXT       0x0148
#define CB_GETLBTEXTLEN    0x0149
#define CB_INSERTSTRING    0x014A
#define CB_RESETCONTENT    0x014B
#define CB_FINDSTRING      0x014C
#define CB_SELECTSTRING    0x014D
#define CB_SETCURSEL       0x014E
#define CB_SHOWDROPDOWN    0x014F
#define CB_GETITEMDATA     0x0150
#define CB_SETITEMDATA     0x0151
#define CB_GETDROPPEDSTATE 0x0157
#define CB_FINDSTRINGEXACT 0x0158
// Index 0 is a valid item, so test results such as CB_GETCURSEL's against CB_ERR, not against
// zero.
#define CB_ERR             (-1)
#define CB_ERRSPACE        (-2)

// List views
#define LVS_ICON            0x0000u
#define LVS_REPORT          0x0001u
#define LVS_SMALLICON       0x0002u
#define LVS_LIST            0x0003u
// LVS_ICON is zero and LVS_LIST is 3, so the view has to be compared after masking, not tested bit
// by bit.
#define LVS_TYPEMASK        0x0003u
#define LVS_SINGLESEL       0x0004u
#define LVS_SHOWSELALWAYS   0x0008u
#define LVS_SORTASCENDING   0x0010u
#define LVS_SORTDESCENDING  0x0020u
#define LVS_NOLABELWRAP     0x0080u
#define LVS_OWNERDATA       0x1000u
#define LVS_NOCOLUMNHEADER  0x4000u
#define LVS_NOSORTHEADER    0x8000u
// Extended styles are a separate set, passed with LVM_SETEXTENDEDLISTVIEWSTYLE. Their bits overlap
// the window styles: 0x0004 is LVS_EX_CHECKBOXES here but LVS_SINGLESEL there.
#define LVS_EX_GRIDLINES     0x00000001u
#define LVS_EX_CHECKBOXES    0x00000004u
#define LVS_EX_FULLROWSELECT 0x00000020u
#define LVM_FIRST                    0x1000
#define LVM_GETITEMCOUNT             (LVM_FIRST + 4)
#define LVM_DELETEITEM               (LVM_FIRST + 8)
#define LVM_DELETEALLITEMS           (LVM_FIRST + 9)
#define LVM_GETNEXTITEM              (LVM_FIRST + 12)
#define LVM_GETITEMRECT              (LVM_FIRST + 14)
#define LVM_ENSUREVISIBLE            (LVM_FIRST + 19)
#define LVM_DELETECOLUMN             (LVM_FIRST + 28)
#define LVM_GETCOLUMNWIDTH           (LVM_FIRST + 29)
#define LVM_SETCOLUMNWIDTH           (LVM_FIRST + 30)
#define LVM_GETTOPINDEX              (LVM_FIRST + 39)
#define LVM_GETCOUNTPERPAGE          (LVM_FIRST + 40)
#define LVM_SETITEMSTATE             (LVM_FIRST + 43)
#define LVM_GETITEMSTATE             (LVM_FIRST + 44)
#define LVM_GETSELECTEDCOUNT         (LVM_FIRST + 50)
#define LVM_SORTITEMS                (LVM_FIRST + 48)
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55)
#define LVM_GETITEMW                 (LVM_FIRST + 75)
#define LVM_SETITEMW                 (LVM_FIRST + 76)
#define LVM_INSERTITEMW              (LVM_FIRST + 77)
#define LVM_FINDITEMW                (LVM_FIRST + 83)
#define LVM_GETCOLUMNW               (LVM_FIRST + 95)
#define LVM_SETCOLUMNW               (LVM_FIRST + 96)
#define LVM_INSERTCOLUMNW            (LVM_FIRST + 97)
#define LVM_GETITEMTEXTW             (LVM_FIRST + 115)
#define LVM_SETITEMTEXTW             (LVM_FIRST + 116)
// The names without suffix stand for the wide-character messages, so their records are LVITEMW,
// LVCOLUMNW and LVFINDINFOW.
#define LVM_GETITEM       LVM_GETITEMW
#define LVM_SETITEM       LVM_SETITEMW
#define LVM_INSERTITEM    LVM_INSERTITEMW
#define LVM_FINDITEM      LVM_FINDITEMW
#define LVM_GETCOLUMN     LVM_GETCOLUMNW
#define LVM_SETCOLUMN     LVM_SETCOLUMNW
#define LVM_INSERTCOLUMN  LVM_INSERTCOLUMNW
#define LVM_GETITEMTEXT   LVM_GETITEMTEXTW
#define LVM_SETITEMTEXT   LVM_SETITEMTEXTW
// LVIF_ bits go in LVITEMW::mask and say which fields take part in a call; a field whose bit is
// missing is ignored when setting and not filled when reading.
#define LVIF_TEXT    0x0001u
#define LVIF_IMAGE   0x0002u
#define LVIF_PARAM   0x0004u
#define LVIF_STATE   0x0008u
#define LVIS_FOCUSED 0x0001u
#define LVIS_SELECTED 0x0002u
#define LVNI_ALL      0x0000
#define LVNI_FOCUSED  0x0001
#define LVNI_SELECTED 0x0002
#define LVCF_FMT     0x0001u
#define LVCF_WIDTH   0x0002u
#define LVCF_TEXT    0x0004u
#define LVCF_SUBITEM 0x0008u
#define LVCFMT_LEFT   0x0000
#define LVCFMT_RIGHT  0x0001
#define LVCFMT_CENTER 0x0002
#define LVCFMT_JUSTIFYMASK 0x0003
// Negative widths are requests to measure, not sizes, so code handling LVM_SETCOLUMNWIDTH has to
// pick them out before using the value as pixels.
#define LVSCW_AUTOSIZE           (-1)
#define LVSCW_AUTOSIZE_USEHEADER (-2)
#define LVFI_PARAM   0x0001u
#define LVFI_STRING  0x0002u
#define LVIR_BOUNDS  0
#define NM_FIRST          0u
// Common-control notification codes count down from zero in unsigned arithmetic and wrap: NM_CLICK
// is 0xFFFFFFFE, LVN_ITEMCHANGED (0 - 100 - 1) is 0xFFFFFF9B. Keep them in a 32-bit UINT; widened
// to a signed 64-bit type they no longer equal -2 or -101.
#define NM_CLICK          (NM_FIRST - 2u)
#define NM_DBLCLK         (NM_FIRST - 3u)
#define NM_RETURN         (NM_FIRST - 4u)
#define NM_RCLICK         (NM_FIRST - 5u)
#define NM_RDBLCLK        (NM_FIRST - 6u)
#define NM_SETFOCUS       (NM_FIRST - 7u)
#define NM_KILLFOCUS      (NM_FIRST - 8u)
#define LVN_FIRST         (0u - 100u)
#define LVN_ITEMCHANGING  (LVN_FIRST - 0u)
#define LVN_ITEMCHANGED   (LVN_FIRST - 1u)
#define LVN_INSERTITEM    (LVN_FIRST - 2u)
#define LVN_DELETEITEM    (LVN_FIRST - 3u)
#define LVN_DELETEALLITEMS (LVN_FIRST - 4u)
#define LVN_COLUMNCLICK   (LVN_FIRST - 8u)
#define LVN_KEYDOWN       (LVN_FIRST - 55u)

// Progress bars
#define PBS_SMOOTH         0x01u
#define PBS_VERTICAL       0x04u
#define PBM_SETRANGE       (WM_USER + 1)
#define PBM_SETPOS         (WM_USER + 2)
#define PBM_DELTAPOS       (WM_USER + 3)
#define PBM_SETSTEP        (WM_USER + 4)
#define PBM_STEPIT         (WM_USER + 5)
// Takes the limits as two full integers in wParam and lParam, whereas PBM_SETRANGE packs both into
// lParam as 16-bit halves and can't carry a limit above 65535.
#define PBM_SETRANGE32     (WM_USER + 6)
#define PBM_GETRANGE       (WM_USER + 7)
#define PBM_GETPOS         (WM_USER + 8)

// Up-down controls
#define UDS_WRAP           0x0001u
#define UDS_SETBUDDYINT    0x0002u
#define UDS_ALIGNRIGHT     0x0004u
#define UDS_ALIGNLEFT      0x0008u
// The buddy is the window just before the up-down control in z-order, so the order in which the
// controls are created matters.
#define UDS_AUTOBUDDY      0x0010u
#define UDS_ARROWKEYS      0x0020u
#define UDS_HORZ           0x0040u
#define UDS_NOTHOUSANDS    0x0080u
#define UDM_SETRANGE       (WM_USER + 101)
#define UDM_GETRANGE       (WM_USER + 102)
#define UDM_SETPOS         (WM_USER + 103)
#define UDM_GETPOS         (WM_USER + 104)
#define UDM_SETRANGE32     (WM_USER + 111)
#define UDM_GETRANGE32     (WM_USER + 112)
// Needed for positions outside the signed 16-bit range: 40000 sent through UDM_SETPOS would be
// read as -25536.
#define UDM_SETPOS32       (WM_USER + 113)
#define UDM_GETPOS32       (WM_USER + 114)
#define UDN_FIRST          (0u - 721u)
#define UDN_DELTAPOS       (UDN_FIRST - 1u)

// Owner drawing
#define ODT_BUTTON       4
// ODA_ values say why drawing is asked for (itemAction), ODS_ values how the item looks now
// (itemState). The two sets share numbers, so they must not be mixed.
#define ODA_DRAWENTIRE   0x0001u
#define ODA_SELECT       0x0002u
#define ODA_FOCUS        0x0004u
#define ODS_SELECTED     0x0001u
#define ODS_DISABLED     0x0004u
#define ODS_FOCUS        0x0010u

// Property sheets
#define PSH_NOAPPLYNOW   0x00000080u
// clang-format on

// Window class names of the standard controls (CWnd::Create and dialog templates)
#define WC_BUTTONW u"BUTTON"
// The u prefix gives 16-bit char16_t text whatever the width of wchar_t, so an L"" literal is not
// interchangeable with these.
#define WC_STATICW u"STATIC"
#define WC_EDITW u"EDIT"
#define WC_COMBOBOXW u"COMBOBOX"
#define WC_LISTVIEWW u"SysListView32"
#define PROGRESS_CLASSW u"msctls_progress32"
#define UPDOWN_CLASSW u"msctls_updown32"

// WM_GETMINMAXINFO passes a pointer to this record and the handler edits it in place. In the size
// members x is a width and y a height.
struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};
typedef MINMAXINFO* LPMINMAXINFO;

struct LVCOLUMNW {
    UINT mask;
    int fmt;
    int cx;
    LPWSTR pszText;
    // Capacity of the pszText buffer in characters, needed when text is read back; setting a text
    // relies on its terminator instead.
    int cchTextMax;
    int iSubItem;
    int iImage;
    int iOrder;
};
typedef LVCOLUMNW LVCOLUMN;
typedef LVCOLUMNW* LPLVCOLUMN;

// The members have no initial values, so a local record should be declared with {} before the
// wanted fields and their mask bits are set.
struct LVITEMW {
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    // Selects which state bits a change touches. With state 0 and stateMask LVIS_SELECTED, an item
    // at 3 (focused and selected) goes to 1 and keeps its focus.
    UINT stateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
    int iIndent;
};
typedef LVITEMW LVITEM;
typedef LVITEMW* LPLVITEM;

struct LVFINDINFOW {
    // LVFI_STRING makes the search use psz, LVFI_PARAM makes it use lParam.
    UINT flags;
    LPCWSTR psz;
    LPARAM lParam;
    POINT pt;
    UINT vkDirection;
};
typedef LVFINDINFOW LVFINDINFO;

struct NMLISTVIEW {
    // Must stay first: WM_NOTIFY hands over an NMHDR pointer, which the handler casts to the full
    // record once the code is known.
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    // Compare with uNewState to find a transition: an item has just been selected when
    // LVIS_SELECTED is set in uNewState and clear here.
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
};
typedef NMLISTVIEW* LPNMLISTVIEW;

// Repeats the NMLISTVIEW members in the same order and adds uKeyFlags at the end, so a change to
// the shared part of one record has to be made in both.
struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
    UINT uKeyFlags;
};
typedef NMITEMACTIVATE* LPNMITEMACTIVATE;

struct NMUPDOWN {
    NMHDR hdr;
    int iPos;
    // The proposed change, sent before the position moves: iPos 5 with iDelta 1 asks to go to 6.
    // The handler may alter it, or return nonzero to refuse the step.
    int iDelta;
};
typedef NMUPDOWN* LPNMUPDOWN;

struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    // Lent for the duration of the WM_DRAWITEM call; objects selected into it have to be put back
    // before the handler returns.
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
};
typedef DRAWITEMSTRUCT* LPDRAWITEMSTRUCT;
