// Ids, messages and style bits of the application framework (values as the class library has them).
#pragma once

#include "platform/base/winconst.h"

// clang-format off
// Framework messages
#define WM_INITMENU          0x0116
// The menu code sends this with the item id in the low word and the menu handle in lParam while an
// item is hovered, and with flags 0xFFFF and a null handle once the menu has closed.
#define WM_MENUSELECT        0x011F
#define WM_ENTERMENULOOP     0x0211
#define WM_EXITMENULOOP      0x0212
#define WM_SETMESSAGESTRING  0x0362
#define WM_IDLEUPDATECMDUI   0x0363
#define WM_INITIALUPDATE     0x0364

// Window ids of the frame's parts
#define AFX_IDW_TOOLBAR        0xE800
// The same value as ID_VIEW_STATUS_BAR, as AFX_IDW_TOOLBAR equals ID_VIEW_TOOLBAR: the command
// that shows or hides a bar is also the bar's window id. Change both or neither.
#define AFX_IDW_STATUS_BAR     0xE801
#define AFX_IDW_PANE_FIRST     0xE900
// The range holds 256 ids, a grid of 16 by 16 panes: in the class library row 2, column 3 is
// 0xE900 + 2 * 16 + 3 = 0xE923.
#define AFX_IDW_PANE_LAST      0xE9FF
#define AFX_IDW_VSCROLL_FIRST  0xEA00
#define AFX_IDW_HSCROLL_FIRST  0xEA10
#define AFX_IDW_SIZE_BOX       0xEA20
#define AFX_IDW_PANE_SAVE      0xEA21

// Standard commands
#define ID_SEPARATOR          0
#define ID_FILE_NEW           0xE100
#define ID_FILE_OPEN          0xE101
#define ID_FILE_CLOSE         0xE102
#define ID_FILE_SAVE          0xE103
#define ID_FILE_SAVE_AS       0xE104
#define ID_EDIT_CLEAR         0xE120
#define ID_EDIT_COPY          0xE122
#define ID_EDIT_CUT           0xE123
#define ID_EDIT_PASTE         0xE125
#define ID_EDIT_SELECT_ALL    0xE12A
#define ID_EDIT_UNDO          0xE12B
#define ID_EDIT_REDO          0xE12C
#define ID_APP_ABOUT          0xE140
#define ID_APP_EXIT           0xE141
#define ID_VIEW_TOOLBAR       0xE800
#define ID_VIEW_STATUS_BAR    0xE801
// The indicator ids are also string ids: the framework's fallback table in resources.cpp holds
// their texts.
#define ID_INDICATOR_EXT      0xE700
#define ID_INDICATOR_CAPS     0xE701
#define ID_INDICATOR_NUM      0xE702
#define ID_INDICATOR_SCRL     0xE703

// Standard strings
#define AFX_IDS_APP_TITLE     0xE000
#define AFX_IDS_IDLEMESSAGE   0xE001

// Frame styles
#define FWS_ADDTOTITLE   0x00008000u
#define FWS_PREFIXTITLE  0x00004000u
#define FWS_SNAPTOBARS   0x00002000u

// Control-bar styles
#define CBRS_ALIGN_LEFT    0x1000u
#define CBRS_ALIGN_TOP     0x2000u
#define CBRS_ALIGN_RIGHT   0x4000u
#define CBRS_ALIGN_BOTTOM  0x8000u
// The four edges together: 0x1000 | 0x2000 | 0x4000 | 0x8000. Masking a style with it leaves just
// the alignment.
#define CBRS_ALIGN_ANY     0xF000u
#define CBRS_LEFT          (CBRS_ALIGN_LEFT)
#define CBRS_TOP           (CBRS_ALIGN_TOP)
#define CBRS_RIGHT         (CBRS_ALIGN_RIGHT)
#define CBRS_BOTTOM        (CBRS_ALIGN_BOTTOM)
#define CBRS_TOOLTIPS      0x0010u
#define CBRS_FLYBY         0x0020u
#define CBRS_SIZE_DYNAMIC  0x0400u
#define CBRS_SIZE_FIXED    0x0800u
#define CBRS_GRIPPER       0x00400000u
// Shares its bit with CBRS_SIZE_FIXED, and TBSTYLE_TRANSPARENT shares one with CBRS_ALIGN_BOTTOM,
// so tool-bar styles and control-bar styles must be kept in separate words.
#define TBSTYLE_FLAT        0x0800u
#define TBSTYLE_TRANSPARENT 0x8000u

// Status-bar pane styles
#define SBPS_NORMAL     0x0000u
#define SBPS_NOBORDERS  0x0100u
#define SBPS_POPOUT     0x0200u
#define SBPS_OWNERDRAW  0x1000u
#define SBPS_DISABLED   0x04000000u
#define SBPS_STRETCH    0x08000000u

// Splitter styles
#define SPLS_DYNAMIC_SPLIT   0x0001u
#define SPLS_INVERT_TRACKER  0x0002u

// Menu item flags
#define MF_STRING        0x0000u
// The zero flags name the absence of a bit and can't be tested with &. An item is enabled when
// neither MF_GRAYED nor MF_DISABLED is set.
#define MF_ENABLED       0x0000u
#define MF_UNCHECKED     0x0000u
#define MF_BYCOMMAND     0x0000u
#define MF_GRAYED        0x0001u
#define MF_DISABLED      0x0002u
#define MF_CHECKED       0x0008u
#define MF_POPUP         0x0010u
#define MF_MENUBARBREAK  0x0020u
#define MF_BYPOSITION    0x0400u
#define MF_SEPARATOR     0x0800u
#define MF_DEFAULT       0x1000u

// TrackPopupMenu flags
#define TPM_LEFTBUTTON   0x0000u
#define TPM_RIGHTBUTTON  0x0002u
// Left and top alignment are zero too; PopupOrigin falls back to them when no other alignment bit
// is set.
#define TPM_LEFTALIGN    0x0000u
#define TPM_CENTERALIGN  0x0004u
#define TPM_RIGHTALIGN   0x0008u
#define TPM_TOPALIGN     0x0000u
#define TPM_VCENTERALIGN 0x0010u
#define TPM_BOTTOMALIGN  0x0020u
#define TPM_NONOTIFY     0x0080u
#define TPM_RETURNCMD    0x0100u

// Accelerator flags
#define FVIRTKEY   0x01u
#define FNOINVERT  0x02u
// The three modifier bits are compared as a group by MatchAccelerator, so a record must name
// exactly the keys held down.
#define FSHIFT     0x04u
#define FCONTROL   0x08u
#define FALT       0x10u
// clang-format on
