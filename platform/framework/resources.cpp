// The registries of string, menu and tool-bar resources.
#include "platform/framework/resources.h"

#include <algorithm>
#include <map>

namespace {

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

void RegisterStringResource(UINT id, const WCHAR* text) { Strings()[id] = CString(text); }
void RegisterMenuTemplate(const MenuTemplate& menu) { Menus()[menu.id] = menu; }
void RegisterToolBarTemplate(const ToolBarTemplate& bar) { ToolBars()[bar.id] = bar; }

const CString* FindStringResource(UINT id) {
    auto it = Strings().find(id);
    return it == Strings().end() ? nullptr : &it->second;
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
    buffer[0] = 0;
    if (!s)
        return 0;
    int n = std::min(size - 1, s->GetLength());
    std::copy(s->GetString(), s->GetString() + n, buffer);
    buffer[n] = 0;
    return n;
}

BOOL AfxExtractSubString(CString& out, const WCHAR* full, int index, WCHAR sep) {
    out.Empty();
    if (!full)
        return FALSE;
    const WCHAR* p = full;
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
    out = CString(p, int(end - p));
    return TRUE;
}

CString LoadResString(UINT id) {
    const CString* s = FindStringResource(id);
    return s ? *s : CString();
}
