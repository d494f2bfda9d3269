// The main frame's resources as data: string table, tool bar and menus.
#pragma once

#include <vector>

#include "platform/framework/resources.h"

struct StringResourceEntry {
    UINT id;
    const WCHAR* text;
};

// The program's string table of the frame: application title, document string, status panes
// and the prompts ("prompt\ntip") of the commands on the tool bar and in the menus.
const std::vector<StringResourceEntry>& FrameStringTable();
// Tool bar 128.
const ToolBarTemplate& MainFrameToolBar();
// Menu bar 128.
const MenuTemplate& MainFrameMenu();
// Menu 158: its first submenu holds the summary types.
const MenuTemplate& GridCalcMenu();
