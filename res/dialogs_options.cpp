// Dialog templates of the option sheet's pages and of the key-assignment dialog.
#include "platform/controls/ctrlconst.h"
#include "res/ResDialogs.h"
#include "res/resource_options.h"

namespace {

// Describes two pages of the option sheet and the key-assignment dialog as DialogTemplate values,
// which AddOptionDialogTemplates appends to a list the caller owns. The page builders start from
// PageBase for frame and font, while the dialog sets its own; each then adds its controls one by
// one with an id, window class, text, style and a rectangle in dialog units. Nothing is kept
// between calls, so each builder gives a new template. The constants hold the shared styles, and
// kAny is the common id of captions and group boxes, which therefore can't be told apart by id.
constexpr UINT kAny = 0xFFFF;
constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT;
constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
// The automatic style flips the tick on a click by itself, so no click handler is needed just for
// that.
constexpr DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kGroup = WS_VISIBLE | BS_GROUPBOX;
// An owner-drawn button paints nothing of its own: its parent gets WM_DRAWITEM and has to fill in
// the colour.
constexpr DWORD kColour = WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW;
// LVS_SHOWSELALWAYS keeps the chosen row marked after the focus moves on, for example to the key
// edit box.
constexpr DWORD kList =
    WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS;
// The format combo boxes carry their values through the page and are never shown.
constexpr DWORD kHiddenCombo = WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL;

// Holds what the pages have in common, so a change of frame or font here reaches both of them. The
// callers add only their controls.
DialogTemplate PageBase(UINT id, const WCHAR* caption, short cx, short cy) {
    DialogTemplate t;
    t.id = id;
    // A sheet page is a child window, and its caption supplies the text of its tab rather than a
    // title bar.
    t.style = WS_CHILD | WS_CAPTION | DS_SETFONT;
    t.cx = cx;
    t.cy = cy;
    t.caption = caption;
    // DS_SETFONT in the style makes the face and size count. Dialog units are measured from this
    // font, so another face or size also rescales the page and its controls.
    t.fontFace = u"ＭＳ Ｐゴシック";
    t.pointSize = 9;
    return t;
}

// The check boxes run from y 46 to 158 in steps of 16. A new one needs the rows below it moved
// down by the same step.
DialogTemplate SetupPage() {
    DialogTemplate t = PageBase(IDD_SETUP_PAGE, u"設定", 300, 196);
    // clang-format off
    t.Add(kAny, WC_BUTTONW, u"起動時のディレクトリ", kGroup,                   7,   7, 286,  32);
    // The edit ends at x 264 and the browse button starts at 268. The button is 2 units taller and
    // starts 1 higher, which puts both centres at y 25.
    t.Add(IDC_SETUP_INITIAL_DIR, WC_EDITW, u"", kEdit,                        14,  19, 250,  12);
    t.Add(IDC_SETUP_INITIAL_DIR_BROWSE, WC_BUTTONW, u"...", kButton,         268,  18,  18,  14);
    t.Add(IDC_SETUP_ADJUST_COL_WIDTH, WC_BUTTONW,
          u"グリッドの列幅を自動調整する", kCheck,                             7,  46, 286,  10);
    t.Add(IDC_SETUP_PUT_COLUMN_NAME, WC_BUTTONW,
          u"ファイル保存時に，一行目にカラム名を出力する", kCheck,             7,  62, 286,  10);
    t.Add(IDC_SETUP_FILE_TYPE, WC_BUTTONW,
          u"拡張子(.qvn)を関連づける", kCheck,                                 7,  78, 286,  10);
    t.Add(IDC_SETUP_USE_MESSAGE_BEEP, WC_BUTTONW,
          u"セルにデータ長より長い文字列を貼り付けたとき，警告音を鳴らせる",
          kCheck,                                                               7,  94, 286,  10);
    t.Add(IDC_SETUP_USER_UPDATABLE_COLS, WC_BUTTONW,
          u"USER_UPDATABLE_COLUMNSを参照して，利用可能な編集機能を制限する",
          kCheck,                                                               7, 110, 286,  10);
    t.Add(IDC_SETUP_DELETE_NULL_WARNING, WC_BUTTONW,
          u"空行を削除(全て)機能で，警告メッセージを表示する", kCheck,          7, 126, 286,  10);
    t.Add(IDC_SETUP_SHARE_CONNECT_INFO, WC_BUTTONW,
          u"ログイン情報を，brevantと共有する", kCheck,                        7, 142, 286,  10);
    t.Add(IDC_SETUP_EDIT_OTHER_OWNER, WC_BUTTONW,
          u"他オーナーのテーブルも編集できるようにする", kCheck,               7, 158, 286,  10);
    // The four format labels use plain SS_LEFT instead of kLabel. Without WS_VISIBLE they stay
    // hidden together with the combo boxes they belong to.
    t.Add(kAny, WC_STATICW, u"DATE型の書式", SS_LEFT,                          7, 176,  60,   8);
    t.Add(IDC_SETUP_DATE_FORMAT, WC_COMBOBOXW, u"", kHiddenCombo,             70, 174,  80,  60);
    t.Add(kAny, WC_STATICW, u"TIMESTAMP型の書式", SS_LEFT,                   155, 176,  60,   8);
    t.Add(IDC_SETUP_TIMESTAMP_FORMAT, WC_COMBOBOXW, u"", kHiddenCombo,       218, 174,  75,  60);
    t.Add(kAny, WC_STATICW, u"TIMESTAMP(TZ)型の書式", SS_LEFT,                 7, 190,  60,   8);
    t.Add(IDC_SETUP_TIMESTAMP_TZ_FORMAT, WC_COMBOBOXW, u"", kHiddenCombo,     70, 188,  80,  60);
    t.Add(kAny, WC_STATICW, u"TZ", SS_LEFT,                                  155, 190,  60,   8);
    t.Add(IDC_SETUP_TIMEZONE, WC_COMBOBOXW, u"", kHiddenCombo,               218, 188,  75,  60);
    // clang-format on
    return t;
}

// Adds one label and colour button pair that takes 82 units in width: 58 for the label, a gap of 2
// and 22 for the button. Only the button gets a usable id.
void AddColourButton(DialogTemplate& t, UINT id, const WCHAR* label, short x, short y) {
    // The 8-unit label sits 2 lower to centre it on the 12-unit button. The sum is an int, hence
    // the cast back to short.
    t.Add(kAny, WC_STATICW, label, kLabel, x, short(y + 2), 58, 8);
    t.Add(id, WC_BUTTONW, u"", kColour, short(x + 60), y, 22, 12);
}

DialogTemplate GridOptionPage() {
    DialogTemplate t = PageBase(IDD_GRID_OPTION_PAGE, u"グリッド", 300, 300);
    // clang-format off
    t.Add(IDC_GRIDOPT_SHOW_SPACE, WC_BUTTONW, u"半角空白を表示", kCheck,        7,   7,  70, 10);
    t.Add(IDC_GRIDOPT_SHOW_2BYTE_SPACE, WC_BUTTONW, u"全角空白を表示", kCheck, 80,   7,  70, 10);
    t.Add(IDC_GRIDOPT_SHOW_TAB, WC_BUTTONW, u"タブを表示", kCheck,            153,   7,  65, 10);
    t.Add(IDC_GRIDOPT_SHOW_LINE_FEED, WC_BUTTONW, u"改行を表示", kCheck,      221,   7,  72, 10);
    t.Add(IDC_GRIDOPT_NO_COLNAME_FIT, WC_BUTTONW,
          u"列幅を調整するとき，カラム名を考慮しない", kCheck,                   7,  21, 286, 10);
    t.Add(IDC_GRIDOPT_INVERT_SELECT, WC_BUTTONW,
          u"選択範囲のテキストの色を反転する", kCheck,                           7,  35, 286, 10);
    t.Add(IDC_GRIDOPT_COPY_ESCAPE_QUOTE, WC_BUTTONW,
          u"ダブルクォートを含むカラムをコピーするとき，ダブルクォートで囲む",
          kCheck,                                                                 7,  49, 286, 10);
    t.Add(IDC_GRIDOPT_IME_CARET_COLOR, WC_BUTTONW,
          u"IMEが有効のときカレットの色を変える", kCheck,                        7,  63, 286, 10);
    t.Add(IDC_GRIDOPT_END_KEY_EXCEL, WC_BUTTONW,
          u"Endキーを押した後，矢印キーで，セルを移動する", kCheck,              7,  77, 286, 10);
    t.Add(kAny, WC_STATICW, u"NULLの表示文字列", kLabel,                        7,  95,  70,  8);
    t.Add(IDC_GRIDOPT_NULL_TEXT, WC_EDITW, u"", kEdit,                          80,  93,  60, 12);
    // The group box is added before the edits it surrounds. The four label and edit pairs repeat
    // every 70 units: labels at 14, 84, 154 and 224, edits 14 further right.
    t.Add(kAny, WC_BUTTONW, u"セルの余白", kGroup,                               7, 110, 286, 28);
    t.Add(kAny, WC_STATICW, u"上", kLabel,                                      14, 123,  12,  8);
    t.Add(IDC_GRIDOPT_PADDING_TOP, WC_EDITW, u"", kEdit,                        28, 121,  30, 12);
    t.Add(kAny, WC_STATICW, u"下", kLabel,                                      84, 123,  12,  8);
    t.Add(IDC_GRIDOPT_PADDING_BOTTOM, WC_EDITW, u"", kEdit,                     98, 121,  30, 12);
    t.Add(kAny, WC_STATICW, u"左", kLabel,                                     154, 123,  12,  8);
    t.Add(IDC_GRIDOPT_PADDING_LEFT, WC_EDITW, u"", kEdit,                      168, 121,  30, 12);
    t.Add(kAny, WC_STATICW, u"右", kLabel,                                     224, 123,  12,  8);
    t.Add(IDC_GRIDOPT_PADDING_RIGHT, WC_EDITW, u"", kEdit,                     238, 121,  30, 12);
    // Frames the colour pairs added below. Columns start at 14, 106 and 198, so the last pair ends
    // at 280, inside the right edge at 293. Rows step by 16 from 154, and the last buttons end at
    // 214, just above the reset button at 216.
    t.Add(kAny, WC_BUTTONW, u"色の設定", kGroup,                                 7, 142, 286, 90);
    // clang-format on
    AddColourButton(t, IDC_GRIDOPT_COLOR_INSERT, u"挿入レコード", 14, 154);
    AddColourButton(t, IDC_GRIDOPT_COLOR_UPDATE, u"更新レコード", 106, 154);
    AddColourButton(t, IDC_GRIDOPT_COLOR_DELETE, u"削除レコード", 198, 154);
    AddColourButton(t, IDC_GRIDOPT_COLOR_BG, u"背景", 14, 170);
    AddColourButton(t, IDC_GRIDOPT_COLOR_HEADER_BG, u"背景(ヘッダ)", 106, 170);
    AddColourButton(t, IDC_GRIDOPT_COLOR_SELECT, u"選択範囲", 198, 170);
    AddColourButton(t, IDC_GRIDOPT_COLOR_NULL_CELL, u"背景(NULL)", 14, 186);
    AddColourButton(t, IDC_GRIDOPT_COLOR_LINE, u"線", 106, 186);
    AddColourButton(t, IDC_GRIDOPT_COLOR_TEXT, u"テキスト", 198, 186);
    AddColourButton(t, IDC_GRIDOPT_COLOR_MARK, u"記号", 14, 202);
    AddColourButton(t, IDC_GRIDOPT_COLOR_SEARCH, u"検索結果", 106, 202);
    AddColourButton(t, IDC_GRIDOPT_COLOR_HEADER_LINE, u"線(ヘッダ)", 198, 202);
    t.Add(IDC_GRIDOPT_DEFAULT_COLORS, WC_BUTTONW, u"標準の設定", kButton, 14, 216, 60, 13);
    return t;
}

// Unlike the pages this is a window of its own, so it doesn't use PageBase and must set the font
// itself. The lists and the closing buttons keep a margin of 7: the right-hand ones end at 443 of
// 450.
DialogTemplate AcceleratorDlg() {
    DialogTemplate t;
    t.id = IDD_ACCELERATOR_DLG;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.cx = 450;
    t.cy = 232;
    t.caption = u"キー割り当て";
    t.fontFace = u"ＭＳ Ｐゴシック";
    t.pointSize = 9;
    // clang-format off
    t.Add(IDC_ACCEL_CATEGORY_LIST, WC_LISTVIEWW, u"", kList,                    7,   7, 117, 110);
    t.Add(IDC_ACCEL_COMMAND_LIST, WC_LISTVIEWW, u"", kList,                   130,   7, 313, 175);
    t.Add(IDC_ACCEL_CURRENT_KEY_LIST, WC_LISTVIEWW, u"", kList,                 7, 122, 117,  60);
    t.Add(kAny, WC_STATICW, u"新しいショートカットキーを入力", kLabel,          7, 191, 120,   8);
    t.Add(IDC_ACCEL_KEY_EDIT, WC_EDITW, u"", kEdit,                           130, 189, 130,  12);
    // Both this button and the next start disabled, so the dialog code has to enable them before
    // they can be used.
    t.Add(IDC_ACCEL_ASSIGN, WC_BUTTONW, u"割り当て", kButton | WS_DISABLED,   268, 188,  55,  14);
    t.Add(IDC_ACCEL_REMOVE, WC_BUTTONW, u"解除", kButton | WS_DISABLED,       328, 188,  55,  14);
    // SS_NOPREFIX shows an ampersand in the text as it is instead of turning it into an underline.
    t.Add(IDC_ACCEL_CURRENT_ASSIGN, WC_STATICW, u"", kLabel | SS_NOPREFIX,    130, 205, 190,   8);
    t.Add(IDC_ACCEL_DEFAULT, WC_BUTTONW, u"デフォルトに戻す", kButton,          7, 211,  75,  14);
    // As the default push button it answers the Enter key when no other push button has the focus.
    t.Add(IDOK, WC_BUTTONW, u"OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 333, 211,  50,  14);
    t.Add(IDCANCEL, WC_BUTTONW, u"キャンセル", kButton,                       393, 211,  50,  14);
    // clang-format on
    return t;
}

} // namespace

// Appends three templates and leaves the entries already in the list alone. A new builder in this
// file takes effect only once it is pushed here.
void AddOptionDialogTemplates(std::vector<DialogTemplate>& out) {
    out.push_back(SetupPage());
    out.push_back(GridOptionPage());
    out.push_back(AcceleratorDlg());
}
