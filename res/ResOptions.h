// The command texts of the key-assignment dialog's commands, as string-table data.
#pragma once

#include <vector>

#include "platform/base/CString.h"

struct CommandStringEntry {
    UINT id;
    const WCHAR* text; // "description\nname"
};

// "description\nname" of every command the key assignment offers.
const std::vector<CommandStringEntry>& KeyAssignCommandStrings();
