// Small window utilities: file and folder dialogs, the program's folder, file tests, version
// strings.
//
// Paths are whole paths of any length, with '/' as the separator.
#pragma once

#include "platform/base/CString.h"

class CWnd;

// The file dialog (open when open != 0) with title, default extension (no dot), initial file
// name, OFN_ flags, filter "Name|*.x|...||" and parent, starting in the current folder.
// 1 and the chosen full path in out when confirmed, else 0 (out unchanged).
int DoFileDialog(LPCWSTR title, int open, LPCWSTR defExt, LPCWSTR fileName, DWORD flags,
                 LPCWSTR filter, CWnd* parent, CString& out);

// The folder chooser over owner, starting at initialFolder: 1 and the folder in out when
// confirmed, else 0 (out unchanged).
int SelectFolder(CWnd* owner, CString& out, LPCWSTR initialFolder, LPCWSTR title);

// Removes one final '/' unless the path is the root itself.
void StripTrailingBackslash(CString& path);
void StripTrailingBackslash(WCHAR* path);

// The program's folder, ending in '/'; empty when the program's file name is not available.
CString GetAppPath();

// 1 when the path names an existing file that is not a folder.
int IsFileExist(LPCWSTR path);

// 1 when the path's extension (from the last '.' of its last component) equals ext (with its
// dot), A-Z and full-width Ａ-Ｚ compared without case.
int CheckFileExt(LPCWSTR path, LPCWSTR ext);

// The file version of a file: form 0 "%u.%u.%u.%u", form 1 "%u.%u". Only the program's own
// file carries a version (the build's); 0 for any other file. Another form leaves out
// unchanged and answers 1.
int GetFileVersionString(LPCWSTR fileName, CString& out, int form);

// The program's own version as "%u.%u.%u.%u".
CString GetAppVersionString();
