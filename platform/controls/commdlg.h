// The common dialogs: open/save file, folder chooser, colour and font, each with its test seam.
//
// Each dialog asks its seam first when a test installed one (the seam answers what a person
// would have chosen, and nothing is shown); otherwise it shows the Qt dialog. What the layer
// does with the answer is the same either way: a file name without extension gets the default
// extension, a relative name is taken in the initial folder, an existing file in a save dialog
// with OFN_OVERWRITEPROMPT is asked about (No asks for a name again), a read-only one with
// OFN_NOREADONLYRETURN is refused before that, and an open dialog with OFN_FILEMUSTEXIST
// refuses a missing file.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/base/CString.h"
#include "platform/window/CCmdTarget.h"
#include "platform/window/wingdi.h"
#include "platform/window/winuser.h"

class CWnd;

// clang-format off
#define OFN_READONLY          0x00000001u
#define OFN_OVERWRITEPROMPT   0x00000002u
#define OFN_HIDEREADONLY      0x00000004u
#define OFN_NOCHANGEDIR       0x00000008u
#define OFN_ALLOWMULTISELECT  0x00000200u
#define OFN_PATHMUSTEXIST     0x00000800u
#define OFN_FILEMUSTEXIST     0x00001000u
#define OFN_CREATEPROMPT      0x00002000u
#define OFN_NOREADONLYRETURN  0x00008000u
#define OFN_NOTESTFILECREATE  0x00010000u
#define OFN_EXPLORER          0x00080000u
#define OFN_ENABLESIZING      0x00800000u
#define BIF_RETURNONLYFSDIRS  0x00000001u
#define BIF_EDITBOX           0x00000010u
#define BIF_NEWDIALOGSTYLE    0x00000040u
#define CC_RGBINIT            0x00000001u
#define CC_FULLOPEN           0x00000002u
#define CC_ANYCOLOR           0x00000100u
#define CF_SCREENFONTS        0x00000001u
#define CF_PRINTERFONTS       0x00000002u
#define CF_INITTOLOGFONTSTRUCT 0x00000040u
#define CF_EFFECTS            0x00000100u
#define CF_FIXEDPITCHONLY     0x00004000u
#define CF_FORCEFONTEXIST     0x00010000u
#define CF_NOVERTFONTS        0x01000000u
// clang-format on

// ---- Test seams ----
struct FileDialogRequest {
    BOOL open = TRUE;
    HWND owner = nullptr;
    CString title;
    CString initialDir;
    CString fileName; // the initial name
    CString defExt;   // without the dot
    CString filter;   // "Name|*.x|...||"
    DWORD flags = 0;
};
// Answers TRUE with the path a person would have entered, FALSE for Cancel.
using FileDialogHook = std::function<BOOL(const FileDialogRequest& request, CString& path)>;
FileDialogHook SetFileDialogHook(FileDialogHook hook);

struct FolderDialogRequest {
    HWND owner = nullptr;
    CString title;
    CString initialFolder;
};
using FolderDialogHook = std::function<BOOL(const FolderDialogRequest& request, CString& folder)>;
FolderDialogHook SetFolderDialogHook(FolderDialogHook hook);

using ColorDialogHook = std::function<BOOL(COLORREF initial, COLORREF& chosen)>;
ColorDialogHook SetColorDialogHook(ColorDialogHook hook);

using FontDialogHook = std::function<BOOL(const LOGFONTW& initial, DWORD flags, LOGFONTW& chosen)>;
FontDialogHook SetFontDialogHook(FontDialogHook hook);

// ---- Dialogs ----
class CCommonDialog : public CCmdTarget {
public:
    explicit CCommonDialog(CWnd* parent) : m_pParentWnd(parent) {}
    virtual INT_PTR DoModal() = 0;
    CWnd* m_pParentWnd;
};

// The fields of the Windows record the program sets before DoModal.
struct OPENFILENAMEW {
    HWND hwndOwner = nullptr;
    LPCWSTR lpstrTitle = nullptr;
    LPCWSTR lpstrInitialDir = nullptr;
    LPCWSTR lpstrDefExt = nullptr;
    DWORD Flags = 0;
};

class CFileDialog : public CCommonDialog {
public:
    // filter in the class library's form "Name|*.x;*.y|Name|*.z||".
    explicit CFileDialog(BOOL openFileDialog, LPCWSTR defExt = nullptr, LPCWSTR fileName = nullptr,
                         DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                         LPCWSTR filter = nullptr, CWnd* parent = nullptr);
    // IDOK with the chosen path, else IDCANCEL. The focus window of before gets the focus back.
    INT_PTR DoModal() override;
    CString GetPathName() const { return m_path; }
    CString GetFileName() const;  // name with extension
    CString GetFileExt() const;   // without the dot
    CString GetFileTitle() const; // name without extension
    BOOL IsOpenDialog() const { return m_open; }

    OPENFILENAMEW m_ofn;

protected:
    // Runs the hook or the Qt dialog once; TRUE with the raw answer.
    BOOL AskOnce(const FileDialogRequest& request, CString& answer);
    // Applies the folder and the default extension; FALSE when the answer must be asked again.
    BOOL AcceptAnswer(const FileDialogRequest& request, CString& path);

    BOOL m_open;
    CString m_defExt;
    CString m_initialName;
    CString m_filter;
    CString m_path;
};

// The filter's (name, patterns) pairs, "Name|*.x|...||" split at '|'.
std::vector<std::pair<CString, CString>> ParseFileFilter(const CString& filter);
// The path with defExt (no dot) appended when its last component has no extension.
CString ApplyDefaultExtension(const CString& path, const CString& defExt);

class CColorDialog : public CCommonDialog {
public:
    explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);
    INT_PTR DoModal() override;
    COLORREF GetColor() const { return m_color; }

private:
    COLORREF m_color;
    DWORD m_flags;
};

struct CHOOSEFONTW {
    HWND hwndOwner = nullptr;
    LPLOGFONTW lpLogFont = nullptr;
    INT iPointSize = 0; // the chosen size in tenths of a point (0 until a font is chosen)
    DWORD Flags = 0;
};

class CFontDialog : public CCommonDialog {
public:
    // With CF_INITTOLOGFONTSTRUCT the dialog starts from *initial.
    explicit CFontDialog(const LOGFONTW* initial = nullptr,
                         DWORD flags = CF_EFFECTS | CF_SCREENFONTS, void* printerDC = nullptr,
                         CWnd* parent = nullptr);
    INT_PTR DoModal() override;
    void GetCurrentFont(LPLOGFONTW lf) const { *lf = m_lf; }
    CString GetFaceName() const { return CString(m_lf.lfFaceName); }
    // The chosen size in tenths of a point; from the LOGFONT's height at 96 pixels per inch
    // when no size was chosen in the dialog.
    int GetSize() const;

    CHOOSEFONTW m_cf;

private:
    LOGFONTW m_lf{};
};

// The shell's folder browser: TRUE and the chosen folder when confirmed.
BOOL BrowseForFolder(CWnd* owner, const CString& title, const CString& initialFolder,
                     CString& folder);
