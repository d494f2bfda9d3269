// The options command: the sheet filled from the settings, its values stored on OK, the
// document file type registered or removed, and the shell registration test.
#pragma once

#include <functional>

#include "platform/base/CString.h"

class CWinApp;
class CWnd;
class COptionSheet;

// TRUE when the shell's type of some template's extension is that template's file type id.
BOOL IsFileTypeRegistered(CWinApp* app);
// Removes the shell registration of every template's document type; FALSE when a file stayed.
BOOL UnregisterFileType(CWinApp* app);

// What the command does beyond the settings, left to its owner: the status bar's panes after
// "END_KEY_LIKE_EXCEL" changed, and telling every document that the options changed.
struct OptionsCommandHooks {
    std::function<void()> resetIndicators;
    std::function<void()> optionsChanged;
};

// The pages get every value they edit from the settings; fileTypeRegistered is the flag of the
// file-type check box.
void FillOptionSheet(COptionSheet& sheet, BOOL fileTypeRegistered);
// The sheet closed with OK: stores its values, follows the start-up folder and the file-type
// flag, calls the hooks and writes the settings. A registration that could not be changed and
// settings that could not be written are each reported in one box.
void StoreOptionSheet(const COptionSheet& sheet, BOOL fileTypeRegistered, CWinApp* app,
                      const OptionsCommandHooks& hooks);
// The whole command over parent (the main window): IDOK or IDCANCEL.
INT_PTR RunOptionsCommand(CWinApp* app, CWnd* parent, const OptionsCommandHooks& hooks);
