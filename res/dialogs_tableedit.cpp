// Dialog templates of the table editor: the progress dialog of the table query.
#include "platform/controls/ctrlconst.h"
#include "res/ResDialogs.h"
#include "res/resource.h"

namespace {

DialogTemplate CancelDlg() {
    DialogTemplate t;
    t.id = IDD_CANCEL_DLG;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.cx = 186;
    t.cy = 62;
    t.caption = u"実行中";
    t.fontFace = u"ＭＳ Ｐゴシック";
    t.pointSize = 9;
    // clang-format off
    t.Add(IDC_CANCEL_DLG_LINE1, WC_STATICW, u"", WS_VISIBLE | SS_LEFT | SS_NOPREFIX,      10,  8, 166, 10);
    t.Add(IDC_CANCEL_DLG_LINE2, WC_STATICW, u"", WS_VISIBLE | SS_LEFT | SS_NOPREFIX,      10, 22, 166, 10);
    t.Add(IDCANCEL,  WC_BUTTONW, u"キャンセル", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 63, 40,  60, 14);
    // clang-format on
    return t;
}

} // namespace

void AddTableEditDialogTemplates(std::vector<DialogTemplate>& out) {
    out.push_back(CancelDlg());
}
