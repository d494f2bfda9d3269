// Dialog templates of the application shell: login, login information and the About box.
#include "platform/controls/ctrlconst.h"
#include "res/ResDialogs.h"
#include "res/resource_login.h"

namespace {

// Builds the login, connection list and About templates and appends them to the program's list.
// Each builder sets id, style, size and font itself, then adds controls whose order gives the tab
// order. The templates fix only the starting state: list columns, field contents and the enabling
// of buttons are left to the code that runs the dialog. Labels use IDC_STATIC_ANY, so they can't
// be told apart by id, while fields and buttons have ids of their own.
constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT;
// ES_AUTOHSCROLL lets a value run past the visible width; without it typing would stop at the edge
// of the box.
constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

// WS_THICKFRAME makes this dialog resizable, unlike the other two here, so these rectangles hold
// for the initial size only.
DialogTemplate LoginDlg() {
    DialogTemplate t;
    t.id = IDD_LOGIN_DLG;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT;
    t.cx = 260;
    t.cy = 232;
    t.caption = u"Quorvin Login";
    t.fontFace = u"ＭＳ Ｐゴシック";
    t.pointSize = 9;
    // clang-format off
    t.Add(IDC_STATIC_ANY,      WC_STATICW, u"USER",     kLabel,                  7,  9,  40,  8);
    // Fields sit 2 units above their labels, 7 against 9, so that the text inside the border lines
    // up with the label.
    t.Add(IDC_LOGIN_USER,      WC_EDITW,   u"",         kEdit,                  50,  7,  90, 12);
    t.Add(IDC_STATIC_ANY,      WC_STATICW, u"PASSWORD", kLabel,                146,  9,  42,  8);
    // ES_PASSWORD masks only the display; reading the control's text still gives what was typed.
    t.Add(IDC_LOGIN_PASSWORD,  WC_EDITW,   u"",         kEdit | ES_PASSWORD,   190,  7,  63, 12);
    t.Add(IDC_STATIC_ANY,      WC_STATICW, u"DB NAME",  kLabel,                  7, 25,  40,  8);
    t.Add(IDC_LOGIN_DBNAME,    WC_EDITW,   u"",         kEdit,                  50, 23,  90, 12);
    t.Add(IDC_STATIC_ANY,      WC_STATICW, u"PORT NO",  kLabel,                146, 25,  42,  8);
    // Typing is limited to digits, but the range isn't: 99999 can be entered, so the reader has to
    // check the port.
    t.Add(IDC_LOGIN_PORT,      WC_EDITW,   u"",         kEdit | ES_NUMBER,     190, 23,  63, 12);
    t.Add(IDC_STATIC_ANY,      WC_STATICW, u"HOST",     kLabel,                  7, 41,  40,  8);
    // Ends at 50 + 203 = 253, like the fields above and the list below, leaving a margin of 7 in
    // the width of 260.
    t.Add(IDC_LOGIN_HOST,      WC_EDITW,   u"",         kEdit,                  50, 39, 203, 12);
    t.Add(IDC_STATIC_ANY,      WC_STATICW, u"OPTION",   kLabel,                  7, 57,  40,  8);
    t.Add(IDC_LOGIN_OPTION,    WC_EDITW,   u"",         kEdit,                  50, 55, 203, 12);
    t.Add(IDC_STATIC_ANY,      WC_STATICW, u"接続先の選択", kLabel,              7, 73,  80,  8);
    t.Add(IDC_LOGIN_INFO_BUTTON, WC_BUTTONW, u"ログイン情報の設定", kButton,      7, 83,  80, 14);
    // Report view shows nothing useful until columns are inserted at run time. LVS_SINGLESEL means
    // code can expect at most one selected row, though there may be none.
    t.Add(IDC_LOGIN_LIST,      WC_LISTVIEWW, u"",
          WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL,       7, 101, 246, 104);
    t.Add(IDOK,                WC_BUTTONW, u"OK",
          WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,                             70, 211,  50, 14);
    t.Add(IDCANCEL,            WC_BUTTONW, u"キャンセル", kButton,               140, 211,  50, 14);
    // clang-format on
    return t;
}

// The fields at the top describe one connection, the list below holds the entries, and the column
// on the right holds the buttons. DS_MODALFRAME keeps the size fixed, so no control has to be
// moved at run time.
DialogTemplate ConnectInfoDlg() {
    DialogTemplate t;
    t.id = IDD_CONNECT_INFO_DLG;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.cx = 330;
    t.cy = 236;
    t.caption = u"ログイン情報";
    t.fontFace = u"ＭＳ Ｐゴシック";
    t.pointSize = 9;
    // clang-format off
    t.Add(IDC_STATIC_ANY,       WC_STATICW, u"USER",   kLabel,                 7,  9,  34,  8);
    t.Add(IDC_CONNECT_USER,     WC_EDITW,   u"",       kEdit,                 42,  7, 100, 12);
    t.Add(IDC_STATIC_ANY,       WC_STATICW, u"PASS",   kLabel,               150,  9,  34,  8);
    // Masked like the login password, and just as readable by code.
    t.Add(IDC_CONNECT_PASSWORD, WC_EDITW,   u"",       kEdit | ES_PASSWORD,  185,  7,  80, 12);
    t.Add(IDC_STATIC_ANY,       WC_STATICW, u"DBNAME", kLabel,                 7, 25,  34,  8);
    t.Add(IDC_CONNECT_DBNAME,   WC_EDITW,   u"",       kEdit,                 42, 23, 100, 12);
    t.Add(IDC_STATIC_ANY,       WC_STATICW, u"PORT",   kLabel,               150, 25,  34,  8);
    t.Add(IDC_CONNECT_PORT,     WC_EDITW,   u"",       kEdit | ES_NUMBER,    185, 23,  80, 12);
    t.Add(IDC_STATIC_ANY,       WC_STATICW, u"HOST",   kLabel,                 7, 41,  34,  8);
    t.Add(IDC_CONNECT_HOST,     WC_EDITW,   u"",       kEdit,                 42, 39, 223, 12);
    t.Add(IDC_STATIC_ANY,       WC_STATICW, u"OPTION", kLabel,                 7, 57,  34,  8);
    t.Add(IDC_CONNECT_OPTION,   WC_EDITW,   u"",       kEdit,                 42, 55, 223, 12);
    t.Add(IDC_STATIC_ANY,       WC_STATICW, u"NAME",   kLabel,                 7, 73,  34,  8);
    t.Add(IDC_CONNECT_NAME,     WC_EDITW,   u"",       kEdit,                 42, 71, 223, 12);
    // This button and the four below start disabled, so none can be pressed before code has
    // enabled it.
    t.Add(IDC_CONNECT_ADD,      WC_BUTTONW, u"ADD",    kButton | WS_DISABLED, 273,  7,  50, 14);
    // The stack starts level with the list at y 91 and steps by 18, so a further button would go
    // at 163. Only this one and DOWN have Alt shortcuts, U and D.
    t.Add(IDC_CONNECT_UP,       WC_BUTTONW, u"&UP",    kButton | WS_DISABLED, 273, 91,  50, 14);
    t.Add(IDC_CONNECT_DOWN,     WC_BUTTONW, u"&DOWN",  kButton | WS_DISABLED, 273, 109, 50, 14);
    t.Add(IDC_CONNECT_DEL,      WC_BUTTONW, u"DEL",    kButton | WS_DISABLED, 273, 127, 50, 14);
    t.Add(IDC_CONNECT_COPY,     WC_BUTTONW, u"COPY",   kButton | WS_DISABLED, 273, 145, 50, 14);
    // LVS_SHOWSELALWAYS keeps the selected row marked while the focus is in a field or on a
    // button; otherwise the user couldn't see which entry UP or DEL applies to.
    t.Add(IDC_CONNECT_LIST,     WC_LISTVIEWW, u"",
          WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                                                                               7, 91, 258, 114);
    t.Add(IDOK,                 WC_BUTTONW, u"OK",
          WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,                        105, 215,  50, 14);
    t.Add(IDCANCEL,             WC_BUTTONW, u"キャンセル", kButton,          175, 215,  50, 14);
    // clang-format on
    return t;
}

// Has OK as its only button; on Windows, Esc and the caption's close box still arrive as IDCANCEL.
DialogTemplate AboutDlg() {
    DialogTemplate t;
    t.id = IDD_ABOUTBOX;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.cx = 220;
    t.cy = 74;
    t.caption = u"バージョン情報(Quorvin)";
    t.fontFace = u"ＭＳ Ｐゴシック";
    t.pointSize = 9;
    // clang-format off
    t.Add(IDC_STATIC_ANY,    WC_STATICW, u"",        WS_VISIBLE | SS_ICON,             11, 10,  20, 20);
    // SS_NOPREFIX prints an & as it stands instead of turning it into an underline. The own id
    // lets code find this label and set its text.
    t.Add(IDC_ABOUT_VERSION, WC_STATICW, u"",        kLabel | SS_NOPREFIX,             40, 10, 120,  8);
    t.Add(IDC_STATIC_ANY,    WC_STATICW, u"Copyright (C) VANTEK. All rights reserved.",
          kLabel | SS_NOPREFIX,                                                        40, 24, 170,  8);
    // An ordinary label by style, with neither a tab stop nor SS_NOTIFY, but with its own id so
    // that code can find it.
    t.Add(IDC_ABOUT_LINK,    WC_STATICW, u"https://www.vantek.example/quorvin/",
          kLabel | SS_NOPREFIX,                                                        40, 38, 170,  8);
    t.Add(IDOK,              WC_BUTTONW, u"OK",
          WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,                                 163,  8,  50, 14);
    // clang-format on
    return t;
}

} // namespace

// Adds to the end of out and leaves earlier entries alone. Call it once per vector, since repeated
// calls would repeat the ids.
void AddLoginDialogTemplates(std::vector<DialogTemplate>& out) {
    out.push_back(LoginDlg());
    out.push_back(ConnectInfoDlg());
    out.push_back(AboutDlg());
}
