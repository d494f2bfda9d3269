// The table view's context menu (menu resource 137).
#include "res/menus.h"

namespace {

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
    item.children = std::move(children);
    return item;
}

} // namespace

MenuTemplate MakeViewContextMenuTemplate() {
    MenuTemplate menu;
    menu.id = 137;
    menu.items.push_back(Popup(u"Grid", {
        Item(57643, u"元に戻す(&U)"),
        Item(57644, u"やり直し(&R)"),
        Separator(),
        Item(57635, u"切り取り(&T)"),
        Item(57634, u"コピー(&C)"),
        Popup(u"コピー(フォーマット指定)", {
            Item(32840, u"TAB区切り"),
            Item(32841, u"TAB区切り(カラム名付き)"),
            Item(32842, u"CSV形式"),
            Item(32843, u"CSV形式(カラム名付き)"),
            Item(32844, u"固定長"),
            Item(32845, u"固定長(カラム名付き)"),
        }),
        Item(57637, u"貼り付け(&P)"),
        Item(34001, u"セルに貼り付け"),
        Separator(),
        Item(32775, u"レコード追加"),
        Item(32787, u"レコード追加(複数行)..."),
        Item(32773, u"レコード削除"),
        Separator(),
        Popup(u"高度な操作", {
            Item(32900, u"小文字に変換"),
            Item(32901, u"大文字に変換"),
            Separator(),
            Item(34006, u"連番を入力..."),
        }),
        Popup(u"半角－全角変換", {
            Item(33499, u"→全角"),
            Item(33501, u"→全角(カタカナ)"),
            Item(33502, u"→全角(英数)"),
            Item(33500, u"→半角"),
            Item(33503, u"→半角(カタカナ)"),
            Item(33504, u"→半角(英数)"),
        }),
        Separator(),
        Item(35256, u"カラム名を検索..."),
        Item(35250, u"グリッドのソート..."),
    }));
    return menu;
}
