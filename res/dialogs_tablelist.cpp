// Dialog template of the table-selection dialog ("検索条件設定"); its controls are placed again
// at run time from the client size, so the positions here are the first layout only.
#include "platform/controls/ctrlconst.h"
#include "res/ResDialogs.h"
#include "res/resource_tablelist.h"

namespace {

// Describes the resizable table-selection dialog as one DialogTemplate and appends it to the
// caller's list. The constants give the shared styles, and single rows add what only they need,
// such as LVS_SINGLESEL. Each control, labels included, has its own id, so code can find and move
// any of them.
constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT;
constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
// Leaves out LVS_SINGLESEL, so several columns can be selected at once; the table list adds the
// flag for itself.
constexpr DWORD kList = WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS;
constexpr DWORD kOwnerBox = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
constexpr DWORD kFilterEdit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
// No buddy style is set, so the arrows stand alone and don't attach to a neighbouring control or
// change its text.
constexpr DWORD kUpDown = WS_VISIBLE | UDS_ARROWKEYS;

DialogTemplate TableListDlg() {
    DialogTemplate t;
    t.id = IDD_TABLE_LIST_DLG;
    // WS_THICKFRAME lets the user resize the window, which is why a fixed layout is not enough
    // here.
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | DS_SETFONT;
    t.cx = 400;
    t.cy = 330;
    t.caption = u"検索条件設定";
    t.fontFace = u"ＭＳ Ｐゴシック";
    t.pointSize = 9;
    // clang-format off
    t.Add(IDC_TL_OWNER_LABEL,  WC_STATICW,   u"Owner",  kLabel,                     7,   8,  26,   8);
    // For a drop-down list the height of 150 takes in the opened list, not just the closed box.
    t.Add(IDC_TL_OWNER,        WC_COMBOBOXW, u"",       kOwnerBox,                 36,   6, 110, 150);
    t.Add(IDC_TL_FILTER_LABEL, WC_STATICW,   u"Filter", kLabel,                     7,  24,  26,   8);
    t.Add(IDC_TL_FILTER,       WC_EDITW,     u"",       kFilterEdit,               36,  22, 240,  12);
    t.Add(IDC_TL_FILTER_CLEAR, WC_BUTTONW,   u"Clear",  kButton,                  282,  21,  40,  14);
    t.Add(IDC_TL_TABLE_LABEL,  WC_STATICW,   u"Table",  kLabel,                     7,  40,  26,   8);
    t.Add(IDC_TL_TABLES,       WC_LISTVIEWW, u"",       kList | LVS_SINGLESEL,     36,  40, 357,  80);
    t.Add(IDC_TL_COLUMN_LABEL, WC_STATICW,   u"Column", kLabel,                     7, 126,  26,   8);
    t.Add(IDC_TL_COLUMNS,      WC_LISTVIEWW, u"",       kList,                     36, 126, 210,  80);
    t.Add(IDC_TL_ADD,          WC_BUTTONW,   u"Add",    kButton,                  250, 128,  34,  14);
    t.Add(IDC_TL_DEL,          WC_BUTTONW,   u"Del",    kButton,                  250, 145,  34,  14);
    t.Add(IDC_TL_CLEAR,        WC_BUTTONW,   u"Clear",  kButton,                  250, 162,  34,  14);
    t.Add(IDC_TL_MOVE,         UPDOWN_CLASSW, u"",      kUpDown,                  258, 182,  11,  20);
    t.Add(IDC_TL_CHOSEN,       WC_LISTVIEWW, u"",       kList,                    288, 126, 105,  80);
    // Stands at the left edge but is added after the chosen list, and the tab order follows the
    // order of adding. The ampersand makes Alt+A its shortcut.
    t.Add(IDC_TL_ALL,          WC_BUTTONW,   u"&All",   kButton,                    7, 140,  26,  14);
    // The area below this label, from y 220 to the buttons at 308, holds no control in this
    // template.
    t.Add(IDC_TL_WHERE_LABEL,  WC_STATICW,   u"Where",  kLabel,                     7, 212,  26,   8);
    t.Add(IDC_TL_SAVE,         WC_BUTTONW,   u"Save...", kButton,                   7, 308,  40,  14);
    t.Add(IDC_TL_LOAD,         WC_BUTTONW,   u"Load...", kButton,                  50, 308,  40,  14);
    // Joining the two button types works because BS_PUSHBUTTON is zero, which leaves just
    // BS_DEFPUSHBUTTON.
    t.Add(IDOK,                WC_BUTTONW,   u"OK",     kButton | BS_DEFPUSHBUTTON, 143, 308, 50, 14);
    t.Add(IDCANCEL,            WC_BUTTONW,   u"キャンセル", kButton,              203, 308,  50,  14);
    t.Add(IDC_TL_LOCK,         WC_BUTTONW,   u"データをロックする",
          WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,                              260, 310,  80,  10);
    // clang-format on
    return t;
}

} // namespace

void AddTableListDialogTemplates(std::vector<DialogTemplate>& out) {
    out.push_back(TableListDlg());
}
