// The command texts ("description\nname") of the commands the key assignment offers.
#include "res/ResOptions.h"

#include "platform/framework/frameconst.h"
#include "res/resource_commands.h"
#include "res/resource_frame.h"

// clang-format off
const std::vector<CommandStringEntry>& KeyAssignCommandStrings() {
    // Each text holds the description before the newline and the command name after it:
    // ID_INSERT_ROW splits into レコードを追加する and レコード追加. An entry gives just an id and a text, so the
    // group headings are notes for the reader, and only the order keeps a group together. The
    // wording is separate from FrameStringTable and differs in places: ID_SEARCH is named 検索 here
    // and 検索... there. A changed text therefore has to be looked at in both tables. The status bar
    // indicators, the grid calculation commands and ID_COL_WIDTH have no entry here. On the other
    // hand ID_EDIT_SELECT_ALL, ID_CELL_EDIT and ID_ENTER_NEWLINE are listed although neither the
    // menu bar nor the grid's context menu has them.
    static const std::vector<CommandStringEntry> table = {
        // ファイル
        {ID_SELECT_TABLE, u"データベースからデータを取得する\nテーブル選択..."},
        {ID_SAVE_COMMIT, u"編集結果をデータベースに保存する\n編集結果の保存(commit)"},
        {ID_SAVE_DATA_FILE, u"取得したデータをファイルに保存する\nデータをファイルに保存..."},
        {ID_RECONNECT, u"データベースに接続し直す\n接続先を変更..."},
        {ID_APP_EXIT, u"アプリケーションを終了する\nアプリケーションの終了"},
        // 編集
        {ID_EDIT_UNDO, u"直前の操作を元に戻す\n元に戻す"},
        {ID_EDIT_REDO, u"元に戻した操作をやり直す\nやり直し"},
        {ID_EDIT_CUT, u"選択範囲を切り取ってクリップボードに移す\n切り取り"},
        {ID_EDIT_COPY, u"選択範囲をクリップボードにコピーする\nコピー"},
        {ID_EDIT_SELECT_ALL, u"すべてのセルを選択する\nすべて選択"},
        {ID_COPY_TAB, u"選択範囲をTAB区切りでコピーする\nTAB区切り"},
        {ID_COPY_TAB_COLNAME, u"選択範囲をカラム名付きのTAB区切りでコピーする\nTAB区切り(カラム名付き)"},
        {ID_COPY_CSV, u"選択範囲をCSV形式でコピーする\nCSV形式"},
        {ID_COPY_CSV_COLNAME, u"選択範囲をカラム名付きのCSV形式でコピーする\nCSV形式(カラム名付き)"},
        {ID_COPY_FIXED, u"選択範囲を固定長でコピーする\n固定長"},
        {ID_COPY_FIXED_COLNAME, u"選択範囲をカラム名付きの固定長でコピーする\n固定長(カラム名付き)"},
        {ID_EDIT_PASTE, u"クリップボードの内容を貼り付ける\n貼り付け"},
        {ID_PASTE_TO_CELL, u"クリップボードの内容をセルに貼り付ける\nセルに貼り付け"},
        {ID_SEARCH, u"文字列を検索する\n検索"},
        {ID_SEARCH_NEXT, u"次を検索する\n次を検索"},
        {ID_SEARCH_PREV, u"前を検索する\n前を検索"},
        {ID_REPLACE, u"文字列を置換する\n置換"},
        {ID_CLEAR_SEARCH_TEXT, u"検索文字列の強調表示を解除する\n検索文字列の強調表示を解除"},
        {ID_CELL_EDIT, u"カーソル位置のセルを編集する\nセル編集"},
        {ID_DATA_EDIT, u"セルのデータを編集する\nデータ編集"},
        {ID_ENTER_NEWLINE, u"セルの編集中に改行を入力する\n改行を入力"},
        {ID_TO_LOWER, u"選択範囲を小文字に変換する\n小文字に変換"},
        {ID_TO_UPPER, u"選択範囲を大文字に変換する\n大文字に変換"},
        {ID_INPUT_SEQUENCE, u"選択範囲に連番を入力する\n連番を入力..."},
        {ID_TO_ZENKAKU, u"選択範囲を全角に変換する\n→全角"},
        {ID_TO_ZENKAKU_KANA, u"選択範囲のカタカナを全角に変換する\n→全角(カタカナ)"},
        {ID_TO_ZENKAKU_ALPHA, u"選択範囲の英数字を全角に変換する\n→全角(英数)"},
        {ID_TO_HANKAKU, u"選択範囲を半角に変換する\n→半角"},
        {ID_TO_HANKAKU_KANA, u"選択範囲のカタカナを半角に変換する\n→半角(カタカナ)"},
        {ID_TO_HANKAKU_ALPHA, u"選択範囲の英数字を半角に変換する\n→半角(英数)"},
        // データ
        {ID_INSERT_ROW, u"レコードを追加する\nレコード追加"},
        {ID_INSERT_ROWS, u"レコードを複数行追加する\nレコード追加(複数行)..."},
        {ID_DELETE_ROW, u"レコードを削除する\nレコード削除"},
        {ID_DELETE_NULL_ROWS, u"追加した行のうち空の行を削除する\n空行を削除(追加行のみ)"},
        {ID_DELETE_ALL_NULL_ROWS, u"空の行をすべて削除する\n空行を削除(全て)"},
        {ID_ADJUST_ALL_COL_WIDTH, u"データとカラム名に合わせて列幅を調整する\nグリッドの列幅調整(データ,カラム名)"},
        {ID_ADJUST_ALL_COL_WIDTH_DATA, u"データに合わせて列幅を調整する\nグリッドの列幅調整(データ)"},
        {ID_EQUAL_ALL_COL_WIDTH, u"列幅を等間隔にする\nグリッドの列幅調整(等間隔)"},
        {ID_SEARCH_COLUMN, u"カラム名を検索する\nカラム名を検索..."},
        {ID_GRID_SORT, u"グリッドをソートする\nグリッドのソート"},
        {ID_SWAP_ROW_COL, u"グリッドの行と列を入れ替える\nグリッドの行と列を入れ替える"},
        {ID_FILTER_RESULT, u"検索結果に一致する行だけを表示する\n検索結果をフィルタ..."},
        {ID_FILTER_OFF, u"検索結果のフィルタを解除する\n検索結果のフィルタを解除"},
        // 表示
        {ID_VIEW_TOOLBAR, u"ツール バーの表示/非表示を切り替える\nツール バー"},
        {ID_VIEW_STATUS_BAR, u"ステータス バーの表示/非表示を切り替える\nステータス バー"},
        {ID_FONT_SETTING, u"グリッドのフォントを設定する\nフォント設定..."},
        // ツール
        {ID_LOGIN_INFO, u"ログイン情報を設定する\nログイン情報の設定..."},
        {ID_OPTIONS, u"オプションを設定する\nオプション..."},
        {ID_KEY_ASSIGN, u"キーの割り当てを設定する\nキー割り当て..."},
        // ヘルプ
        {ID_APP_ABOUT, u"プログラムの情報とバージョンを表示する\nバージョン情報"},
    };
    // The vector is a local static: it is filled on the first call and lives until the program
    // ends, so callers may hold on to the reference or to pointers into the texts. Being const, it
    // can't grow or move its entries in the meantime.
    return table;
}
// clang-format on
