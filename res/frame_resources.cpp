// The main frame's resources: string table, tool bar 128, menu bar 128, menu 158.
#include "res/ResFrame.h"

#include "res/resource_commands.h"
#include "res/resource_frame.h"

namespace {

// Supplies the main frame's texts, tool bar and menus as constant tables. Item, Separator and
// Popup build the nodes of a menu tree, FileMenu, EditMenu and DataMenu put the longer menus
// together, and MainFrameMenu joins them with the short ones. The command ids tie the tables
// together: the same id picks a menu item, a tool bar button and the text that describes it. Each
// public function builds its table on the first call and then returns a reference to that same
// object.
MenuTemplateItem Item(UINT id, const WCHAR* text) {
    MenuTemplateItem item;
    item.id = id;
    item.text = text;
    return item;
}

// A separator has no id or text of its own; the flag alone makes it a dividing line.
MenuTemplateItem Separator() {
    MenuTemplateItem item;
    item.flags = MF_SEPARATOR;
    return item;
}

// A popup opens its children instead of sending a command, so its id is left unset. Children may
// be popups too, which is how nested menus are made.
MenuTemplateItem Popup(const WCHAR* text, std::vector<MenuTemplateItem> children) {
    MenuTemplateItem item;
    item.text = text;
    item.flags = MF_POPUP;
    // The vector came in by value, so it can be moved into the item. A plain assignment would copy
    // the whole subtree again at each level of nesting.
    item.children = std::move(children);
    return item;
}

// clang-format off
std::vector<MenuTemplateItem> FileMenu() {
    // The order in the braces is the order on screen. Three dots at the end of a label follow the
    // usual sign for a command that asks for more input first.
    return {Item(ID_SELECT_TABLE, u"テーブル選択..."),
            Item(ID_SAVE_COMMIT, u"編集結果の保存(commit)"), Separator(),
            Item(ID_SAVE_DATA_FILE, u"データをファイルに保存..."), Separator(),
            Item(ID_RECONNECT, u"接続先を変更..."), Separator(),
            Item(ID_APP_EXIT, u"アプリケーションの終了(&X)")};
}

std::vector<MenuTemplateItem> EditMenu() {
    // The letters after the ampersands (U, R, T, C, P, F, H) are all different within this menu.
    // Keep a new one distinct, or the key will no longer pick one item directly.
    return {Item(ID_DATA_EDIT, u"データ編集"), Separator(),
            Item(ID_EDIT_UNDO, u"元に戻す(&U)"), Item(ID_EDIT_REDO, u"やり直し(&R)"), Separator(),
            Item(ID_EDIT_CUT, u"切り取り(&T)"), Item(ID_EDIT_COPY, u"コピー(&C)"),
            Popup(u"コピー(フォーマット指定)",
                  {Item(ID_COPY_TAB, u"TAB区切り"),
                   Item(ID_COPY_TAB_COLNAME, u"TAB区切り(カラム名付き)"),
                   Item(ID_COPY_CSV, u"CSV形式"),
                   Item(ID_COPY_CSV_COLNAME, u"CSV形式(カラム名付き)"),
                   Item(ID_COPY_FIXED, u"固定長"),
                   Item(ID_COPY_FIXED_COLNAME, u"固定長(カラム名付き)")}),
            Item(ID_EDIT_PASTE, u"貼り付け(&P)"), Item(ID_PASTE_TO_CELL, u"セルに貼り付け"),
            Separator(),
            Item(ID_SEARCH, u"検索(&F)..."), Item(ID_SEARCH_NEXT, u"次を検索"),
            Item(ID_SEARCH_PREV, u"前を検索"), Item(ID_REPLACE, u"置換(&H)..."),
            Item(ID_CLEAR_SEARCH_TEXT, u"検索文字列の強調表示を解除"), Separator(),
            Popup(u"高度な操作",
                  {Item(ID_TO_LOWER, u"小文字に変換"), Item(ID_TO_UPPER, u"大文字に変換"),
                   Separator(), Item(ID_INPUT_SEQUENCE, u"連番を入力...")}),
            Popup(u"半角－全角変換",
                  {Item(ID_TO_ZENKAKU, u"→全角"), Item(ID_TO_ZENKAKU_KANA, u"→全角(カタカナ)"),
                   Item(ID_TO_ZENKAKU_ALPHA, u"→全角(英数)"), Item(ID_TO_HANKAKU, u"→半角"),
                   Item(ID_TO_HANKAKU_KANA, u"→半角(カタカナ)"),
                   Item(ID_TO_HANKAKU_ALPHA, u"→半角(英数)")})};
}

std::vector<MenuTemplateItem> DataMenu() {
    // Two pairs here differ only in scope: empty rows can be removed from the added rows or from
    // all rows, and widths can be fitted with or without the column names. Check the id as well as
    // the label when moving them.
    return {Item(ID_INSERT_ROW, u"レコード追加"), Item(ID_INSERT_ROWS, u"レコード追加(複数行)..."),
            Item(ID_DELETE_ROW, u"レコード削除"), Separator(),
            Item(ID_DELETE_NULL_ROWS, u"空行を削除(追加行のみ)"),
            Item(ID_DELETE_ALL_NULL_ROWS, u"空行を削除(全て)"), Separator(),
            Item(ID_ADJUST_ALL_COL_WIDTH, u"グリッドの列幅調整(データ,カラム名)"),
            Item(ID_ADJUST_ALL_COL_WIDTH_DATA, u"グリッドの列幅調整(データ)"),
            Item(ID_EQUAL_ALL_COL_WIDTH, u"グリッドの列幅調整(等間隔)"),
            Item(ID_GRID_SORT, u"グリッドのソート"),
            Item(ID_SWAP_ROW_COL, u"グリッドの行と列を入れ替える"),
            Item(ID_FILTER_RESULT, u"検索結果をフィルタ..."),
            Item(ID_FILTER_OFF, u"検索結果のフィルタを解除")};
}
// clang-format on

} // namespace

// clang-format off
const std::vector<StringResourceEntry>& FrameStringTable() {
    // Command texts have two parts split by a newline: a description for the status bar, then a
    // short name for the tool tip. ID_INSERT_ROW, for example, gives レコードを追加する and レコード追加. The
    // indicator texts have one part. The IDR_MAINFRAME entry instead follows the MFC document
    // string with seven parts in fixed order; the second, the document name, is empty, and its
    // newline must stay or the later parts, such as the .qvn extension, move up one place.
    static const std::vector<StringResourceEntry> table = {
        {AFX_IDS_APP_TITLE,      u"quorvin"},
        {IDR_MAINFRAME,          u"quorvin\n\nQuorvin\nQuorvin 検索条件ファイル (*.qvn)\n.qvn\n"
                                 u"Quorvin.Document\nQuorvin 検索条件ファイル"},
        {ID_INDICATOR_GRID_CALC, u"Gridの選択範囲の計算結果"},
        {ID_INDICATOR_CONNECT,   u"Oracle Sessionの情報"},
        {ID_INDICATOR_DATALOCK,  u"データロック"},
        {ID_INDICATOR_END,       u"END"},
        {ID_SELECT_TABLE,        u"データベースからデータを取得する\nテーブル選択..."},
        {ID_SAVE_COMMIT,         u"編集結果をデータベースに保存する\n編集結果の保存(commit)"},
        {ID_INSERT_ROW,          u"レコードを追加する\nレコード追加"},
        {ID_INSERT_ROWS,         u"レコードを複数行追加する\nレコード追加(複数行)..."},
        {ID_DELETE_ROW,          u"レコードを削除する\nレコード削除"},
        {ID_COL_WIDTH,           u"グリッドの列幅を調整する\n列幅調整"},
        {ID_RECONNECT,           u"データベースに接続し直す\n接続先を変更..."},
        {ID_FONT_SETTING,        u"グリッドのフォントを設定する\nフォント設定..."},
        {ID_OPTIONS,             u"オプションを設定する\nオプション..."},
        {ID_LOGIN_INFO,          u"ログイン情報を設定する\nログイン情報の設定..."},
        {ID_KEY_ASSIGN,          u"キーの割り当てを設定する\nキー割り当て..."},
        {ID_SAVE_DATA_FILE,      u"取得したデータをファイルに保存する\nデータをファイルに保存..."},
        {ID_APP_EXIT,            u"アプリケーションを終了する\nアプリケーションの終了"},
        {ID_EDIT_UNDO,           u"直前の操作を元に戻す\n元に戻す"},
        {ID_EDIT_REDO,           u"元に戻した操作をやり直す\nやり直し"},
        {ID_EDIT_CUT,            u"選択範囲を切り取ってクリップボードに移動する\n切り取り"},
        {ID_EDIT_COPY,           u"選択範囲をクリップボードにコピーする\nコピー"},
        {ID_EDIT_SELECT_ALL,     u"すべてのセルを選択する\nすべて選択"},
        {ID_COPY_TAB,            u"選択範囲をTAB区切りでコピーする\nTAB区切り"},
        {ID_COPY_TAB_COLNAME,    u"選択範囲をカラム名付きのTAB区切りでコピーする\nTAB区切り(カラム名付き)"},
        {ID_COPY_CSV,            u"選択範囲をCSV形式でコピーする\nCSV形式"},
        {ID_COPY_CSV_COLNAME,    u"選択範囲をカラム名付きのCSV形式でコピーする\nCSV形式(カラム名付き)"},
        {ID_COPY_FIXED,          u"選択範囲を固定長でコピーする\n固定長"},
        {ID_COPY_FIXED_COLNAME,  u"選択範囲をカラム名付きの固定長でコピーする\n固定長(カラム名付き)"},
        {ID_EDIT_PASTE,          u"クリップボードの内容を貼り付ける\n貼り付け"},
        {ID_PASTE_TO_CELL,       u"クリップボードの内容をセルに貼り付ける\nセルに貼り付け"},
        {ID_SEARCH,              u"文字列を検索する\n検索..."},
        {ID_SEARCH_NEXT,         u"次を検索する\n次を検索"},
        {ID_SEARCH_PREV,         u"前を検索する\n前を検索"},
        {ID_REPLACE,             u"文字列を置換する\n置換..."},
        {ID_CLEAR_SEARCH_TEXT,   u"検索文字列の強調表示を解除する\n検索文字列の強調表示を解除"},
        {ID_CELL_EDIT,           u"セルを編集する\nセル編集"},
        {ID_DATA_EDIT,           u"セルのデータを編集する\nデータ編集"},
        {ID_ENTER_NEWLINE,       u"セルに改行を入力する\n改行を入力"},
        {ID_TO_LOWER,            u"選択範囲を小文字に変換する\n小文字に変換"},
        {ID_TO_UPPER,            u"選択範囲を大文字に変換する\n大文字に変換"},
        {ID_INPUT_SEQUENCE,      u"選択範囲に連番を入力する\n連番を入力..."},
        {ID_TO_ZENKAKU,          u"選択範囲を全角に変換する\n→全角"},
        {ID_TO_ZENKAKU_KANA,     u"選択範囲のカタカナを全角に変換する\n→全角(カタカナ)"},
        {ID_TO_ZENKAKU_ALPHA,    u"選択範囲の英数を全角に変換する\n→全角(英数)"},
        {ID_TO_HANKAKU,          u"選択範囲を半角に変換する\n→半角"},
        {ID_TO_HANKAKU_KANA,     u"選択範囲のカタカナを半角に変換する\n→半角(カタカナ)"},
        {ID_TO_HANKAKU_ALPHA,    u"選択範囲の英数を半角に変換する\n→半角(英数)"},
        {ID_DELETE_NULL_ROWS,    u"追加行のうち空の行を削除する\n空行を削除(追加行のみ)"},
        {ID_DELETE_ALL_NULL_ROWS, u"空の行をすべて削除する\n空行を削除(全て)"},
        {ID_ADJUST_ALL_COL_WIDTH, u"データとカラム名に合わせて列幅を調整する\nグリッドの列幅調整(データ,カラム名)"},
        {ID_ADJUST_ALL_COL_WIDTH_DATA, u"データに合わせて列幅を調整する\nグリッドの列幅調整(データ)"},
        {ID_EQUAL_ALL_COL_WIDTH, u"列幅を等間隔に調整する\nグリッドの列幅調整(等間隔)"},
        {ID_SEARCH_COLUMN,       u"カラム名を検索する\nカラム名を検索..."},
        {ID_GRID_SORT,           u"グリッドをソートする\nグリッドのソート..."},
        {ID_SWAP_ROW_COL,        u"グリッドの行と列を入れ替える\nグリッドの行と列を入れ替える"},
        {ID_FILTER_RESULT,       u"検索結果をフィルタする\n検索結果をフィルタ..."},
        {ID_FILTER_OFF,          u"検索結果のフィルタを解除する\n検索結果のフィルタを解除"},
        {ID_VIEW_TOOLBAR,        u"ツール バーの表示/非表示を切り替える\nツール バー"},
        {ID_VIEW_STATUS_BAR,     u"ステータス バーの表示/非表示を切り替える\nステータス バー"},
        {ID_APP_ABOUT,           u"プログラムの情報、バージョンを表示する\nバージョン情報"},
        {ID_GRID_CALC_SUM,       u"選択範囲の合計を表示する\n合計"},
        {ID_GRID_CALC_AVERAGE,   u"選択範囲の平均を表示する\n平均"},
        {ID_GRID_CALC_MAX,       u"選択範囲の最大値を表示する\n最大値"},
        {ID_GRID_CALC_MIN,       u"選択範囲の最小値を表示する\n最小値"},
        {ID_GRID_CALC_NONE,      u"選択範囲の計算結果を表示しない\nなし"},
    };
    // The table is a function-local static, so the reference stays valid after the call and later
    // calls don't build it again.
    return table;
}

const ToolBarTemplate& MainFrameToolBar() {
    // ID_SEPARATOR entries are gaps between groups, not commands: the list holds 11 buttons and 4
    // gaps. As the buttons show their tips, a new command here also needs an entry in
    // FrameStringTable; ID_COL_WIDTH, for example, has 列幅調整 after its newline. That command has no
    // item in the menu bar.
    static const ToolBarTemplate bar = {
        IDR_MAINFRAME,
        {ID_SELECT_TABLE, ID_SAVE_COMMIT, ID_SEPARATOR,
         ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_SEPARATOR,
         ID_EDIT_UNDO, ID_EDIT_REDO, ID_SEPARATOR,
         ID_INSERT_ROW, ID_INSERT_ROWS, ID_DELETE_ROW, ID_SEPARATOR,
         ID_COL_WIDTH},
        {}, // no icons: the buttons show their tips
    };
    // Shared by all callers and const, so the layout can't be changed through this reference.
    return bar;
}
// clang-format on

const MenuTemplate& MainFrameMenu() {
    // Shares the id IDR_MAINFRAME with the tool bar and the document string; they are different
    // kinds of resource, so the ids don't clash. The access keys of the top level (F, E, D, V, T,
    // H) must differ from each other, while those inside a popup only have to differ there, so T
    // can serve again for the tool bar item.
    static const MenuTemplate menu = {
        IDR_MAINFRAME,
        {Popup(u"ファイル(&F)", FileMenu()), Popup(u"編集(&E)", EditMenu()),
         Popup(u"データ(&D)", DataMenu()),
         Popup(u"表示(&V)", {Item(ID_VIEW_TOOLBAR, u"ツール バー(&T)"),
                             Item(ID_VIEW_STATUS_BAR, u"ステータス バー(&S)"),
                             Item(ID_FONT_SETTING, u"フォント設定...")}),
         Popup(u"ツール(&T)",
               {Item(ID_LOGIN_INFO, u"ログイン情報の設定..."), Separator(),
                Item(ID_KEY_ASSIGN, u"キー割り当て..."), Item(ID_OPTIONS, u"オプション...")}),
         Popup(u"ヘルプ(&H)", {Item(ID_APP_ABOUT, u"バージョン情報(Quorvin) (&A)...")})},
    };
    return menu;
}

const MenuTemplate& GridCalcMenu() {
    // The commands sit one level down, under a single popup. Win32 can track only a popup as a
    // floating menu, so a menu loaded from this template offers its list as submenu 0, and the
    // outer caption is not part of that list. The item for no calculation comes first, set apart
    // from the four calculations by a line.
    static const MenuTemplate menu = {
        IDR_GRID_CALC_MENU,
        {Popup(u"グリッドCALC",
               {Item(ID_GRID_CALC_NONE, u"なし"), Separator(), Item(ID_GRID_CALC_MIN, u"最小値"),
                Item(ID_GRID_CALC_MAX, u"最大値"), Item(ID_GRID_CALC_AVERAGE, u"平均"),
                Item(ID_GRID_CALC_SUM, u"合計")})},
    };
    // As with the menu bar, the tree is built once and each later call returns the same one.
    return menu;
}
