// The program's own file and the process's current folder, as whole paths of any length.
#pragma once

#include "platform/base/CString.h"

// The full path of the running program (from /proc/self/exe); empty when it cannot be read.
CString GetModuleFilePath();
// Copies at most size units, terminator included, and answers the length copied (as on
// Windows: size when the path was cut). module must be null (the program itself).
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
#define GetModuleFileName GetModuleFileNameW
// The folder of the program's read-only data (keywords), ending in "/": data/ beside the
// program as the build tree has it, else ../share/quorvin/ from an installed program's bin/;
// data/ beside the program when neither exists. Empty when the program's path is not known.
CString GetProgramDataFolder();
// The same for a program at programPath.
CString ProgramDataFolderFor(const CString& programPath);
// The current folder, empty when it cannot be read.
CString GetCurrentDirectoryPath();
// The folder of the program's own per-user data files: $XDG_DATA_HOME/quorvin, or
// ~/.local/share/quorvin when XDG_DATA_HOME is unset or not absolute. It may not exist yet.
CString GetUserDataFolder();
