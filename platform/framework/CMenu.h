// Menus: the menu handles and calls of the Windows interface, CMenu over them, menu resources.
//
// A menu is data owned by the framework (items with id, text, state and submenu); windows
// show it through Qt menus that are rebuilt from the data each time they open, after the
// owner got WM_INITMENUPOPUP (update-UI runs there). A chosen item is posted to the owner as
// WM_COMMAND. By-command lookups search submenus too, as on Windows.
#pragma once

#include <functional>

#include "platform/base/CString.h"
#include "platform/framework/frameconst.h"
#include "platform/window/CCmdTarget.h"

class CWnd;

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu); // destroys its submenus too
BOOL IsMenu(HMENU menu);
// A menu built from the menu resource id (MAKEINTRESOURCE), or null when there is none.
HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name);
#define LoadMenu LoadMenuW
// idOrSub is the command id, or the submenu's handle with MF_POPUP.
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrSub, LPCWSTR text);
BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSub, LPCWSTR text);
BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSub, LPCWSTR text);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags); // destroys a submenu it removes
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags); // keeps a submenu it removes
int GetMenuItemCount(HMENU menu);                       // -1 for a bad handle
UINT GetMenuItemID(HMENU menu, int position);           // 0 separator, -1 submenu or none
HMENU GetSubMenu(HMENU menu, int position);
// MF_ state bits, MF_POPUP | item count << 8 for a submenu; -1 when no such item.
UINT GetMenuState(HMENU menu, UINT id, UINT flags);
int GetMenuStringW(HMENU menu, UINT id, LPWSTR buffer, int size, UINT flags);
// Previous state (MF_GRAYED | MF_DISABLED bits), or -1 when no such item.
UINT EnableMenuItem(HMENU menu, UINT id, UINT enable);
DWORD CheckMenuItem(HMENU menu, UINT id, UINT check);
// Shows the popup at the screen point; the owner gets WM_INITMENUPOPUP first. With
// TPM_RETURNCMD the chosen id is answered (0 for none); otherwise the choice is posted to
// the owner as WM_COMMAND and TRUE answered when an item was chosen.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                    const RECT* rect);
#define AppendMenu AppendMenuW
#define InsertMenu InsertMenuW
#define ModifyMenu ModifyMenuW
#define GetMenuString GetMenuStringW

// Test seam: answers the id a person would have chosen in a popup (0 for none) instead of
// showing it. The owner has had WM_INITMENUPOPUP when the hook runs.
using TrackPopupMenuHook = std::function<UINT(HMENU menu, UINT flags, POINT point, HWND owner)>;
TrackPopupMenuHook SetTrackPopupMenuHook(TrackPopupMenuHook hook);

class CMenu : public CObject {
public:
    HMENU m_hMenu = nullptr;

    CMenu() = default;
    ~CMenu() override; // destroys the attached menu
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    // A lasting wrapper of a handle, owned by the framework (null for null). It does not
    // destroy the menu; it goes when the menu is destroyed.
    static CMenu* FromHandle(HMENU menu);
    BOOL Attach(HMENU menu);
    HMENU Detach();
    HMENU GetSafeHmenu() const { return m_hMenu; }
    operator HMENU() const { return m_hMenu; }

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    BOOL LoadMenu(UINT id);
    BOOL DestroyMenu();
    BOOL AppendMenu(UINT flags, UINT_PTR idOrSub = 0, LPCWSTR text = nullptr);
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR idOrSub = 0, LPCWSTR text = nullptr);
    BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR idOrSub = 0, LPCWSTR text = nullptr);
    BOOL DeleteMenu(UINT position, UINT flags);
    BOOL RemoveMenu(UINT position, UINT flags);
    int GetMenuItemCount() const;
    UINT GetMenuItemID(int position) const;
    UINT GetMenuState(UINT id, UINT flags) const;
    int GetMenuString(UINT id, CString& text, UINT flags) const;
    CMenu* GetSubMenu(int position) const;
    UINT EnableMenuItem(UINT id, UINT enable);
    UINT CheckMenuItem(UINT id, UINT check);
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect = nullptr);
};
