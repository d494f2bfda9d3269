// The program's string table, menu and tool-bar resources, registered as data by res/.
//
// Resources are compiled in: res/ registers them once at start-up (before the first window),
// and the framework finds them by id. Registering an id again replaces the earlier entry.
#pragma once

#include <vector>

#include "platform/base/CString.h"
#include "platform/framework/frameconst.h"

// One item of a menu resource: a command (id, text), a separator (MF_SEPARATOR) or a
// submenu (MF_POPUP with children). flags may also carry MF_GRAYED and MF_CHECKED.
struct MenuTemplateItem {
    UINT id = 0;
    CString text;
    UINT flags = MF_STRING;
    std::vector<MenuTemplateItem> children;
};

// A menu resource: the items of the menu bar (or of a menu whose submenus are popups).
struct MenuTemplate {
    UINT id = 0;
    std::vector<MenuTemplateItem> items;
};

// A tool-bar resource: button command ids in order, ID_SEPARATOR (0) for a separator; icons,
// when given, are desktop-theme icon names or image paths, one per button (empty: none).
struct ToolBarTemplate {
    UINT id = 0;
    std::vector<UINT> buttons;
    std::vector<CString> icons;
};

void RegisterStringResource(UINT id, const WCHAR* text);
void RegisterMenuTemplate(const MenuTemplate& menu);
void RegisterToolBarTemplate(const ToolBarTemplate& bar);

// The string of id, or nullptr when the table has none.
const CString* FindStringResource(UINT id);
const MenuTemplate* FindMenuTemplate(UINT id);
const ToolBarTemplate* FindToolBarTemplate(UINT id);

// The string table as the Windows call reads it: copies at most size-1 units and a
// terminator; answers the units copied, 0 when the id has no string.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int size);
#define LoadString LoadStringW

// The substring number index of full cut at sep ("prompt\ntip": 0 the prompt, 1 the tip).
// FALSE (and an empty out) when full has fewer substrings.
BOOL AfxExtractSubString(CString& out, const WCHAR* full, int index, WCHAR sep = u'\n');

// The string of id, empty when the table has none.
CString LoadResString(UINT id);
