// The registries of string, menu and tool-bar resources.
#include "platform/framework/resources.h"

#include <algorithm>
#include <map>

namespace {

// Built on first use, so a registration made during static initialisation finds the table ready
// whatever the order of the source files.
std::map<UINT, CString>& Strings() {
    static std::map<UINT, CString> table;
    return table;
}
std::map<UINT, MenuTemplate>& Menus() {
    static std::map<UINT, MenuTemplate> table;
    return table;
}
std::map<UINT, ToolBarTemplate>& ToolBars() {
    static std::map<UINT, ToolBarTemplate> table;
    return table;
}

} // namespace

void RegisterStringResource(UINT id, const WCHAR* text) {
    // Registering an id again assigns into the same entry, so a pointer got earlier from
    // FindStringResource then shows the new text.
    Strings()[id] = CString(text);
}
void RegisterMenuTemplate(const MenuTemplate& menu) {
    Menus()[menu.id] = menu;
}
void RegisterToolBarTemplate(const ToolBarTemplate& bar) {
    ToolBars()[bar.id] = bar;
}

namespace {
// The framework's own strings, used while the program's table has none of that id.
// clang-format off
const std::map<UINT, CString>& FrameworkStrings() {
    // Command strings hold the status-bar prompt, a newline and the tool tip; AfxExtractSubString
    // takes them apart.
    static const std::map<UINT, CString> table = {
        {AFX_IDS_IDLEMESSAGE, u"レディ"},
        {ID_INDICATOR_EXT,    u"EXT"},
        {ID_INDICATOR_CAPS,   u"CAP"},
        {ID_INDICATOR_NUM,    u"NUM"},
        {ID_INDICATOR_SCRL,   u"SCRL"},
        {ID_FILE_NEW,         u"新規にファイルを作成します\n新規作成"},
        {ID_FILE_OPEN,        u"既存のファイルを開きます\n開く"},
        {ID_APP_EXIT,         u"アプリケーションを終了します\n終了"},
        {ID_APP_ABOUT,        u"プログラムの情報、バージョン、著作権を表示します\nバージョン情報"},
        {ID_EDIT_CUT,         u"選択範囲を切り取ってクリップボードに移動します\n切り取り"},
        {ID_EDIT_COPY,        u"選択範囲をコピーしてクリップボードに保存します\nコピー"},
        {ID_EDIT_PASTE,       u"クリップボードの内容を貼り付けます\n貼り付け"},
        {ID_EDIT_UNDO,        u"直前に行った動作を元に戻します\n元に戻す"},
        {ID_EDIT_REDO,        u"取り消した動作をやり直します\nやり直し"},
        {ID_EDIT_SELECT_ALL,  u"すべてを選択します\nすべて選択"},
        {ID_VIEW_TOOLBAR,     u"ツール バーの表示/非表示を切り替えます\nツール バーの表示切り替え"},
        {ID_VIEW_STATUS_BAR,  u"ステータス バーの表示/非表示を切り替えます\nステータス バーの表示切り替え"},
    };
    return table;
}
// clang-format on
} // namespace

const CString* FindStringResource(UINT id) {
    // The program's entry wins even when its text is empty. Map entries stay where they are, so
    // the pointer outlives later registrations.
    auto it = Strings().find(id);
    if (it != Strings().end())
        return &it->second;
    auto fw = FrameworkStrings().find(id);
    return fw == FrameworkStrings().end() ? nullptr : &fw->second;
}

const MenuTemplate* FindMenuTemplate(UINT id) {
    auto it = Menus().find(id);
    return it == Menus().end() ? nullptr : &it->second;
}

const ToolBarTemplate* FindToolBarTemplate(UINT id) {
    auto it = ToolBars().find(id);
    return it == ToolBars().end() ? nullptr : &it->second;
}

int LoadStringW(HINSTANCE, UINT id, LPWSTR buffer, int size) {
    const CString* s = FindStringResource(id);
    if (!buffer || size <= 0)
        return 0;
    // Ended before the lookup result is tested, so an unknown id leaves an empty string and not
    // the buffer's old content.
    buffer[0] = 0;
    if (!s)
        return 0;
    // With size 5 and a text of 8 units, 4 are copied, the terminator goes to buffer[4] and the
    // answer is 4.
    int n = std::min(size - 1, s->GetLength());
    std::copy(s->GetString(), s->GetString() + n, buffer);
    buffer[n] = 0;
    return n;
}

BOOL AfxExtractSubString(CString& out, const WCHAR* full, int index, WCHAR sep) {
    // out is emptied before full is read, so full must not point into out's own text.
    out.Empty();
    if (!full)
        return FALSE;
    const WCHAR* p = full;
    // For "prompt\ntip" and index 1, p stops at the newline and steps past it, leaving "tip".
    // Index 2 meets the terminator and answers FALSE. A negative index acts like 0.
    for (; index > 0; --index) {
        while (*p && *p != sep)
            ++p;
        if (!*p)
            return FALSE;
        ++p;
    }
    const WCHAR* end = p;
    while (*end && *end != sep)
        ++end;
    // An empty substring still counts as found: "a\n" with index 1 gives an empty out and TRUE.
    out = CString(p, int(end - p));
    return TRUE;
}

CString LoadResString(UINT id) {
    const CString* s = FindStringResource(id);
    return s ? *s : CString();
}
