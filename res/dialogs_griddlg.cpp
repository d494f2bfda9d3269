// Dialog templates of the grid dialogs: search, replace, filter, data edit, sort, insert rows
// and number sequence.
#include "platform/controls/ctrlconst.h"
#include "res/ResDialogs.h"
#include "res/resource_griddlg.h"

namespace {

// Builds the templates of the grid's dialogs in code and appends them to the program's list. Each
// builder starts from Base, which fills in the frame, font and size, then adds its controls one by
// one with id, class, text, style and rectangle. Positions are dialog units, which scale with the
// font. The order of the Add calls matters, because Windows dialogs take the tab order and the
// extent of radio groups from it. kStatic is shared by labels and group boxes, so it can't single
// one out.
constexpr UINT kStatic = 0xFFFF;
constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT;
// The auto style flips the check mark on a click without any handler.
constexpr DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
// The button that Enter presses; each template should have at most one.
constexpr DWORD kDefButton = WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON;
// Accepts typed text as well as a choice from the list, and scrolls sideways when the text is
// longer than the box.
constexpr DWORD kTextCombo = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL;
// Offers the listed entries only; nothing can be typed into it.
constexpr DWORD kListCombo = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
// The hidden marker whose bottom edge gives the dialog's height.
constexpr DWORD kHeightMark = SS_LEFT;

// The caller's style is joined to the common bits and decides the frame: WS_THICKFRAME makes the
// dialog resizable, DS_MODALFRAME keeps it fixed.
DialogTemplate Base(UINT id, const WCHAR* caption, DWORD style, short cx, short cy) {
    DialogTemplate t;
    t.id = id;
    // DS_SETFONT declares that the template carries a font, so it belongs with fontFace and
    // pointSize below.
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | style;
    t.cx = cx;
    t.cy = cy;
    t.caption = caption;
    t.fontFace = u"ＭＳ Ｐゴシック";
    t.pointSize = 9;
    return t;
}

DialogTemplate SearchDlg() {
    DialogTemplate t = Base(IDD_SEARCH_DLG, u"検索", WS_THICKFRAME, 270, 72);
    // clang-format off
    t.Add(kStatic,               WC_STATICW,   u"検索文字列",   kLabel,       7,  9,  48,  8);
    // The height of 100 is that of the box with its list dropped down. Closed, it takes one line,
    // so it doesn't cover the check boxes from y 24 on.
    t.Add(IDC_SEARCH_TEXT,       WC_COMBOBOXW, u"",             kTextCombo,  58,  7, 140, 100);
    // The letter after & is the Alt key shortcut and must stay unique within a dialog; E, U, W, F
    // and P are taken here.
    t.Add(IDC_SEARCH_REGEX,      WC_BUTTONW,   u"正規表現(&E)", kCheck,      58, 24, 140, 10);
    t.Add(IDC_SEARCH_MATCHCASE,  WC_BUTTONW,   u"大文字・小文字を区別する(&U)", kCheck, 58, 36, 140, 10);
    t.Add(IDC_SEARCH_MATCHWIDTH, WC_BUTTONW,   u"英数字の全角・半角を区別する(&W)", kCheck, 58, 48, 140, 10);
    t.Add(IDC_SEARCH_NEXT,       WC_BUTTONW,   u"次を検索(&F)", kDefButton, 206,  7,  56, 14);
    t.Add(IDC_SEARCH_PREV,       WC_BUTTONW,   u"前を検索(&P)", kButton,    206, 24,  56, 14);
    t.Add(IDCANCEL,              WC_BUTTONW,   u"閉じる",       kButton,    206, 41,  56, 14);
    // Lacks WS_VISIBLE. Its bottom is 60 + 4 = 64, so move it along when controls are added below
    // the last check box.
    t.Add(IDC_DLG_HEIGHT_MARK,   WC_STATICW,   u"ダイアログの高さ計算用 (非表示)", kHeightMark, 7, 60, 100, 4);
    // clang-format on
    return t;
}

// Uses the same ids as SearchDlg for the search text, regex, case and next/previous controls, so
// one handler can serve both. The width option has an id of its own.
DialogTemplate ReplaceDlg() {
    DialogTemplate t = Base(IDD_REPLACE_DLG, u"置換", WS_THICKFRAME, 300, 108);
    // clang-format off
    t.Add(kStatic,                  WC_STATICW,   u"検索文字列",     kLabel,       7,  9,  56,  8);
    t.Add(IDC_SEARCH_TEXT,          WC_COMBOBOXW, u"",               kTextCombo,  66,  7, 160, 100);
    t.Add(kStatic,                  WC_STATICW,   u"置換後の文字列", kLabel,       7, 26,  56,  8);
    t.Add(IDC_REPLACE_TEXT,         WC_COMBOBOXW, u"",               kTextCombo,  66, 24, 160, 100);
    t.Add(IDC_SEARCH_REGEX,         WC_BUTTONW,   u"正規表現(&E)",   kCheck,       7, 44, 140, 10);
    t.Add(IDC_SEARCH_MATCHCASE,     WC_BUTTONW,   u"大文字・小文字を区別する(&U)", kCheck, 7, 56, 140, 10);
    t.Add(IDC_REPLACE_MATCHWIDTH,   WC_BUTTONW,   u"英数字の全角・半角を区別する(&W)", kCheck, 7, 68, 140, 10);
    // The box ends at 152 + 74 = 226, in line with the combo boxes at 66 + 160.
    t.Add(kStatic,                  WC_BUTTONW,   u"範囲",           WS_VISIBLE | BS_GROUPBOX, 152, 40, 74, 40);
    // WS_GROUP opens the radio group here; the next button omits it and so belongs to the same
    // group, where checking one clears the other.
    t.Add(IDC_REPLACE_IN_SELECTION, WC_BUTTONW,   u"選択範囲",
          WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON,                      160, 52, 60, 10);
    t.Add(IDC_REPLACE_WHOLE,        WC_BUTTONW,   u"全体",
          WS_VISIBLE | BS_AUTORADIOBUTTON,                                              160, 64, 60, 10);
    // This WS_GROUP closes the radio group. Without it the arrow keys would run on from the radio
    // buttons into the push buttons.
    t.Add(IDC_SEARCH_NEXT,          WC_BUTTONW,   u"次を検索(&F)",   kDefButton | WS_GROUP, 236, 7, 56, 14);
    t.Add(IDC_SEARCH_PREV,          WC_BUTTONW,   u"前を検索(&P)",   kButton,    236, 24,  56, 14);
    t.Add(IDC_REPLACE_ONE,          WC_BUTTONW,   u"置換(&R)",       kButton,    236, 41,  56, 14);
    t.Add(IDC_REPLACE_ALL,          WC_BUTTONW,   u"全て置換(&A)",   kButton,    236, 58,  56, 14);
    t.Add(IDCANCEL,                 WC_BUTTONW,   u"閉じる",         kButton,    236, 75,  56, 14);
    t.Add(IDC_DLG_HEIGHT_MARK,      WC_STATICW,   u"ダイアログの高さ計算用 (非表示)", kHeightMark, 7, 94, 100, 4);
    // clang-format on
    return t;
}

DialogTemplate FilterDlg() {
    DialogTemplate t = Base(IDD_GRID_FILTER_DLG, u"検索結果をフィルタ", WS_THICKFRAME, 270, 88);
    // clang-format off
    t.Add(kStatic,               WC_STATICW,   u"対象カラム",   kLabel,       7,  9,  48,  8);
    // A choice-only list, so the column can't be mistyped.
    t.Add(IDC_FILTER_COLUMN,     WC_COMBOBOXW, u"",             kListCombo,  58,  7, 140, 120);
    t.Add(kStatic,               WC_STATICW,   u"検索文字列",   kLabel,       7, 26,  48,  8);
    t.Add(IDC_SEARCH_TEXT,       WC_COMBOBOXW, u"",             kTextCombo,  58, 24, 140, 100);
    t.Add(IDC_SEARCH_REGEX,      WC_BUTTONW,   u"正規表現(&E)", kCheck,      58, 41, 140, 10);
    t.Add(IDC_SEARCH_MATCHCASE,  WC_BUTTONW,   u"大文字・小文字を区別する(&U)", kCheck, 58, 53, 140, 10);
    t.Add(IDC_SEARCH_MATCHWIDTH, WC_BUTTONW,   u"英数字の全角・半角を区別する(&W)", kCheck, 58, 65, 140, 10);
    t.Add(IDC_FILTER_RUN,        WC_BUTTONW,   u"実行",         kDefButton, 206,  7,  56, 14);
    t.Add(IDC_FILTER_CLEAR,      WC_BUTTONW,   u"フィルタ解除", kButton,    206, 24,  56, 14);
    t.Add(IDCANCEL,              WC_BUTTONW,   u"閉じる",       kButton,    206, 41,  56, 14);
    t.Add(IDC_DLG_HEIGHT_MARK,   WC_STATICW,   u"ダイアログの高さ計算用 (非表示)", kHeightMark, 7, 76, 100, 4);
    // clang-format on
    return t;
}

// The controls fill just the strip from y 180 down; the template puts nothing in the area above
// it.
DialogTemplate DataEditDlg() {
    DialogTemplate t = Base(IDD_DATA_EDIT_DLG, u"データ編集", WS_THICKFRAME, 320, 200);
    // clang-format off
    t.Add(IDC_DATAEDIT_WRAP,          WC_BUTTONW,   u"右端で折り返す", kCheck,      7, 182,  80, 10);
    // Has its own id and isn't a default button, so code that handles IDOK doesn't see its clicks.
    t.Add(IDC_DATAEDIT_OK,            WC_BUTTONW,   u"OK",             kButton,   100, 180,  50, 14);
    t.Add(IDCANCEL,                   WC_BUTTONW,   u"キャンセル",     kButton,   160, 180,  50, 14);
    t.Add(IDC_DATAEDIT_LINEEND_LABEL, WC_STATICW,   u"改行コード",     kLabel,    216, 182,  40,  8);
    t.Add(IDC_DATAEDIT_LINEEND,       WC_COMBOBOXW, u"",               kListCombo, 258, 180, 56, 60);
    // clang-format on
    return t;
}

DialogTemplate SortDlg() {
    DialogTemplate t = Base(IDD_GRID_SORT_DLG, u"Gridのソート", DS_MODALFRAME, 220, 142);
    // The four arrays run in parallel: entry i of each belongs to sort key i + 1, so they must be
    // extended together with the loop bound.
    const UINT lists[3] = {IDC_SORT_KEY1, IDC_SORT_KEY2, IDC_SORT_KEY3};
    const UINT asc[3] = {IDC_SORT_KEY1_ASC, IDC_SORT_KEY2_ASC, IDC_SORT_KEY3_ASC};
    const UINT desc[3] = {IDC_SORT_KEY1_DESC, IDC_SORT_KEY2_DESC, IDC_SORT_KEY3_DESC};
    const WCHAR* groups[3] = {u"第１ソートキー", u"第２ソートキー", u"第３ソートキー"};
    for (int i = 0; i < 3; ++i) {
        // Rows start at 7, 45 and 83. The last box ends at 83 + 34 = 117, just above the buttons
        // at 122.
        short y = short(7 + i * 38);
        // clang-format off
        t.Add(kStatic,  WC_BUTTONW,   groups[i], WS_VISIBLE | BS_GROUPBOX,                  7, y, 206, 34);
        // WS_GROUP here ends the radio group of the row above.
        t.Add(lists[i], WC_COMBOBOXW, u"",       kListCombo | WS_GROUP,                    15, short(y + 13), 110, 120);
        // Opens a group for this row's pair. Without one per row, picking a direction for one key
        // would clear the choice made for another.
        t.Add(asc[i],   WC_BUTTONW,   u"昇順",   WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON,
                                                                                          135, short(y + 14), 34, 10);
        t.Add(desc[i],  WC_BUTTONW,   u"降順",   WS_VISIBLE | BS_AUTORADIOBUTTON,         172, short(y + 14), 34, 10);
        // clang-format on
    }
    // Starts disabled, so the dialog's code has to enable it. WS_GROUP ends the third row's radio
    // group.
    t.Add(IDOK, WC_BUTTONW, u"OK", kDefButton | WS_DISABLED | WS_GROUP, 50, 122, 50, 14);
    t.Add(IDCANCEL, WC_BUTTONW, u"キャンセル", kButton, 120, 122, 50, 14);
    return t;
}

DialogTemplate InsertRowsDlg() {
    DialogTemplate t = Base(IDD_INSERT_ROWS_DLG, u"レコード追加(複数行)", DS_MODALFRAME, 170, 52);
    // clang-format off
    t.Add(kStatic,               WC_STATICW, u"追加する行数", kLabel,                      7,  9,  56,  8);
    // ES_NUMBER lets only digits be typed, which keeps out a minus sign but not 0 or a number too
    // large for the caller's type.
    t.Add(IDC_INSERT_ROWS_COUNT, WC_EDITW,   u"",             kEdit | ES_NUMBER | ES_RIGHT, 66,  7,  60, 12);
    t.Add(IDOK,                  WC_BUTTONW, u"OK",           kDefButton | WS_DISABLED,    28, 31,  50, 14);
    t.Add(IDCANCEL,              WC_BUTTONW, u"キャンセル",   kButton,                     92, 31,  50, 14);
    // clang-format on
    return t;
}

DialogTemplate InputSequenceDlg() {
    DialogTemplate t = Base(IDD_INPUT_SEQUENCE_DLG, u"連番を入力", DS_MODALFRAME, 180, 68);
    // clang-format off
    t.Add(kStatic,            WC_STATICW, u"開始番号",   kLabel,                  7,  9,  40,  8);
    // Without ES_NUMBER a sign can be typed, as a descending sequence needs, but so can letters;
    // whoever reads the text must check it.
    t.Add(IDC_SEQUENCE_START, WC_EDITW,   u"",           kEdit | ES_RIGHT,       50,  7, 120, 12);
    t.Add(kStatic,            WC_STATICW, u"増分",       kLabel,                  7, 26,  40,  8);
    t.Add(IDC_SEQUENCE_STEP,  WC_EDITW,   u"",           kEdit | ES_RIGHT,       50, 24, 120, 12);
    // The pair is centred: 33 units are left of OK, and Cancel ends at 97 + 50 = 147, leaving 33
    // of the 180.
    t.Add(IDOK,               WC_BUTTONW, u"OK",         kDefButton | WS_DISABLED, 33, 47, 50, 14);
    t.Add(IDCANCEL,           WC_BUTTONW, u"キャンセル", kButton,                97, 47,  50, 14);
    // clang-format on
    return t;
}

} // namespace

// Appends without looking at what out already holds, so a second call on the same vector would
// duplicate each id. A new dialog needs its builder and a line here.
void AddGridDialogTemplates(std::vector<DialogTemplate>& out) {
    out.push_back(SearchDlg());
    out.push_back(ReplaceDlg());
    out.push_back(FilterDlg());
    out.push_back(DataEditDlg());
    out.push_back(SortDlg());
    out.push_back(InsertRowsDlg());
    out.push_back(InputSequenceDlg());
}
