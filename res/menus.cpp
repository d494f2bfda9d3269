// The table view's context menu (menu resource 137).
#include "res/menus.h"

#include "platform/framework/frameconst.h"
#include "res/resource_commands.h"

namespace {

// Builds the grid's context menu as a tree of items, separators and nested popups, and returns it
// by value. The three helpers fill in one node each, and MakeViewContextMenuTemplate nests their
// results. Nothing is shared, so each call gives the caller a tree of its own.
MenuTemplateItem Item(UINT id, const WCHAR* text) {
    MenuTemplateItem item;
    item.id = id;
    item.text = CString(text);
    return item;
}

MenuTemplateItem Separator() {
    MenuTemplateItem item;
    item.flags = MF_SEPARATOR;
    return item;
}

MenuTemplateItem Popup(const WCHAR* text, std::vector<MenuTemplateItem> children) {
    MenuTemplateItem item;
    item.text = CString(text);
    item.flags = MF_POPUP;
    // Takes over the list that was passed by value, which saves a second copy of the subtree.
    item.children = std::move(children);
    return item;
}

} // namespace

MenuTemplate MakeViewContextMenuTemplate() {
    MenuTemplate menu;
    // The id is a plain number here, so code that looks the menu up must use the same value.
    menu.id = 137;
    // One outer popup holds all the commands, because a floating menu is tracked from a popup and
    // not from a menu bar. The labels are separate from those in the menu bar, so renaming a
    // command means changing both.
    menu.items.push_back(Popup(u"Grid", {
        Item(ID_EDIT_UNDO, u"元に戻す(&U)"),
        Item(ID_EDIT_REDO, u"やり直し(&R)"),
        Separator(),
        Item(ID_EDIT_CUT, u"切り取り(&T)"),
        Item(ID_EDIT_COPY, u"コピー(&C)"),
        Popup(u"コピー(フォーマット指定)", {
            Item(ID_COPY_TAB, u"TAB区切り"),
            Item(ID_COPY_TAB_COLNAME, u"TAB区切り(カラム名付き)"),
            Item(ID_COPY_CSV, u"CSV形式"),
            Item(ID_COPY_CSV_COLNAME, u"CSV形式(カラム名付き)"),
            Item(ID_COPY_FIXED, u"固定長"),
            Item(ID_COPY_FIXED_COLNAME, u"固定長(カラム名付き)"),
        }),
        Item(ID_EDIT_PASTE, u"貼り付け(&P)"),
        Item(ID_PASTE_TO_CELL, u"セルに貼り付け"),
        Separator(),
        Item(ID_INSERT_ROW, u"レコード追加"),
        Item(ID_INSERT_ROWS, u"レコード追加(複数行)..."),
        Item(ID_DELETE_ROW, u"レコード削除"),
        Separator(),
        Popup(u"高度な操作", {
            Item(ID_TO_LOWER, u"小文字に変換"),
            Item(ID_TO_UPPER, u"大文字に変換"),
            Separator(),
            Item(ID_INPUT_SEQUENCE, u"連番を入力..."),
        }),
        Popup(u"半角－全角変換", {
            Item(ID_TO_ZENKAKU, u"→全角"),
            Item(ID_TO_ZENKAKU_KANA, u"→全角(カタカナ)"),
            Item(ID_TO_ZENKAKU_ALPHA, u"→全角(英数)"),
            Item(ID_TO_HANKAKU, u"→半角"),
            Item(ID_TO_HANKAKU_KANA, u"→半角(カタカナ)"),
            Item(ID_TO_HANKAKU_ALPHA, u"→半角(英数)"),
        }),
        Separator(),
        Item(ID_SEARCH_COLUMN, u"カラム名を検索..."),
        Item(ID_GRID_SORT, u"グリッドのソート..."),
    }));
    return menu;
}
