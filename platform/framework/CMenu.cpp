// The menu data behind the menu handles, and CMenu.
#include "platform/framework/CMenu.h"

#include <map>
#include <memory>
#include <vector>

#include "platform/framework/qt/QvMenu.h"
#include "platform/framework/resources.h"
#include "platform/window/CWnd.h"

namespace {

// Keeps menus as plain data in one process-wide table keyed by handle, and implements the menu
// calls and CMenu on top of it. The free functions resolve a handle with Find, or an item with
// Locate, then read or edit the stored items; CMenu methods mostly forward their handle to them.
// TrackPopupMenu lets the owner update the items first, then gets a choice from the hook or the Qt
// side, which reads them through ItemCount and ItemInfo. A handle works from its creation until
// DestroyMenu erases its entry, which also ends the wrapper FromHandle made for it.
struct MenuItem {
    UINT id = 0;
    CString text;
    UINT state = 0; // MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT
    bool separator = false;
    HMENU sub = nullptr;
};

struct MenuData {
    std::vector<MenuItem> items;
    std::unique_ptr<CMenu> wrapper; // FromHandle's lasting object
    MenuData() = default;
    MenuData(const MenuData&) = delete;
    MenuData& operator=(const MenuData&) = delete;
    // Clearing the handle first makes ~CMenu skip its table lookup. This matters when the static
    // map itself is torn down with wrappers still in it.
    ~MenuData() {
        if (wrapper)
            wrapper->m_hMenu = nullptr; // the wrapper never destroys its menu
    }
};

std::map<HMENU, MenuData>& Menus() {
    static std::map<HMENU, MenuData> menus;
    return menus;
}

// The pointer stays good while other menus are added or erased, because map nodes do not move; it
// dies with its own menu. Null and stale handles are simply not found.
MenuData* Find(HMENU menu) {
    auto it = Menus().find(menu);
    return it == Menus().end() ? nullptr : &it->second;
}

HMENU NewMenu() {
    static uintptr_t next = 0x10000;
    HMENU h = reinterpret_cast<HMENU>(next);
    next += 4; // handles are never reused
    // Indexing creates the empty entry in place, which is what makes the handle valid; MenuData
    // cannot be copied in.
    Menus()[h];
    return h;
}

// The item at position, or with the id (searching submenus); its menu in *owner.
MenuItem* Locate(HMENU menu, UINT position, UINT flags, HMENU* owner = nullptr) {
    MenuData* d = Find(menu);
    if (!d)
        return nullptr;
    // By position looks only at this menu's own items and can return a separator or a submenu
    // entry; the by-command search below returns neither.
    if (flags & MF_BYPOSITION) {
        if (position >= d->items.size())
            return nullptr;
        if (owner)
            *owner = menu;
        return &d->items[position];
    }
    // This level is searched completely before any submenu, so with duplicate ids a direct item
    // wins over a nested one, even if the submenu comes earlier. The result points into the items
    // vector and is invalid once that vector grows or shrinks.
    for (MenuItem& item : d->items) {
        if (!item.separator && !item.sub && item.id == position) {
            if (owner)
                *owner = menu;
            return &item;
        }
    }
    for (MenuItem& item : d->items) {
        if (item.sub)
            if (MenuItem* found = Locate(item.sub, position, flags, owner))
                return found;
    }
    return nullptr;
}

// idOrSub is read as a handle or as an id depending on MF_POPUP, so a submenu entry keeps id 0.
// Null text becomes an empty string, and flags outside the four state bits are not stored in
// state.
MenuItem MakeItem(UINT flags, UINT_PTR idOrSub, LPCWSTR text) {
    MenuItem item;
    item.separator = (flags & MF_SEPARATOR) != 0;
    item.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT);
    if (flags & MF_POPUP)
        item.sub = reinterpret_cast<HMENU>(idOrSub);
    else
        item.id = UINT(idOrSub);
    if (!item.separator)
        item.text = CString(text ? text : u"");
    return item;
}

void BuildFromTemplate(HMENU menu, const std::vector<MenuTemplateItem>& items) {
    for (const MenuTemplateItem& t : items) {
        if (t.flags & MF_POPUP) {
            // The submenu needs a handle before its entry can be appended, so it is created and
            // filled recursively first.
            HMENU sub = CreatePopupMenu();
            BuildFromTemplate(sub, t.children);
            AppendMenuW(menu, t.flags, reinterpret_cast<UINT_PTR>(sub), t.text);
        } else {
            AppendMenuW(menu, t.flags, t.id, t.text);
        }
    }
}

TrackPopupMenuHook& TheTrackHook() {
    static TrackPopupMenuHook hook;
    return hook;
}

} // namespace

HMENU CreateMenu() {
    return NewMenu();
}
HMENU CreatePopupMenu() {
    return NewMenu();
}
BOOL IsMenu(HMENU menu) {
    return Find(menu) ? TRUE : FALSE;
}

BOOL DestroyMenu(HMENU menu) {
    MenuData* d = Find(menu);
    if (!d)
        return FALSE;
    // The submenu handles are copied out because erasing the entry frees the items that hold them.
    std::vector<HMENU> subs;
    for (const MenuItem& item : d->items)
        if (item.sub)
            subs.push_back(item.sub);
    if (d->wrapper)
        d->wrapper->m_hMenu = nullptr;
    // Moving the wrapper out keeps it alive until this function returns. Its handle is already
    // null, so its destructor does not call back into DestroyMenu.
    std::unique_ptr<CMenu> wrapper = std::move(d->wrapper);
    Menus().erase(menu);
    for (HMENU sub : subs)
        DestroyMenu(sub);
    return TRUE;
}

// Only integer resource ids are accepted; a string name gives null. Each call builds a separate
// menu, so changing one does not affect another loaded from the same id.
HMENU LoadMenuW(HINSTANCE, LPCWSTR name) {
    if (!IS_INTRESOURCE(name))
        return nullptr;
    const MenuTemplate* t = FindMenuTemplate(UINT(reinterpret_cast<ULONG_PTR>(name)));
    if (!t)
        return nullptr;
    HMENU menu = CreateMenu();
    BuildFromTemplate(menu, t->items);
    return menu;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrSub, LPCWSTR text) {
    MenuData* d = Find(menu);
    if (!d)
        return FALSE;
    d->items.push_back(MakeItem(flags, idOrSub, text));
    return TRUE;
}

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSub, LPCWSTR text) {
    MenuData* d = Find(menu);
    if (!d)
        return FALSE;
    HMENU owner = menu;
    size_t index = d->items.size();
    if (flags & MF_BYPOSITION) {
        if (position < d->items.size())
            index = position; // a position past the end appends, as on Windows
    } else {
        // The id may be found in a nested menu, and the new item then goes into that menu, just
        // before the match. d is switched to the owner so that the index and the vector belong
        // together.
        MenuItem* at = Locate(menu, position, MF_BYCOMMAND, &owner);
        if (!at)
            return FALSE;
        d = Find(owner);
        index = size_t(at - d->items.data());
    }
    d->items.insert(d->items.begin() + std::ptrdiff_t(index),
                    MakeItem(flags & ~MF_BYPOSITION, idOrSub, text));
    return TRUE;
}

// The item is replaced as a whole: state bits missing from flags are cleared, so a checked item
// loses its check unless MF_CHECKED is passed again. A replaced submenu is destroyed, unless the
// same handle is passed back in.
BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSub, LPCWSTR text) {
    MenuItem* item = Locate(menu, position, flags);
    if (!item)
        return FALSE;
    HMENU oldSub = item->sub;
    *item = MakeItem(flags & ~MF_BYPOSITION, idOrSub, text);
    if (oldSub && oldSub != item->sub)
        DestroyMenu(oldSub);
    return TRUE;
}

namespace {
BOOL Remove(HMENU menu, UINT position, UINT flags, bool destroy) {
    HMENU owner = nullptr;
    MenuItem* item = Locate(menu, position, flags, &owner);
    if (!item)
        return FALSE;
    // The submenu handle is saved before the erase, which invalidates item. With destroy false the
    // submenu stays in the table and the caller has to keep its handle to reach it.
    HMENU sub = item->sub;
    MenuData* d = Find(owner);
    d->items.erase(d->items.begin() + (item - d->items.data()));
    if (sub && destroy)
        DestroyMenu(sub);
    return TRUE;
}
} // namespace

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    return Remove(menu, position, flags, true);
}
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
    return Remove(menu, position, flags, false);
}

int GetMenuItemCount(HMENU menu) {
    MenuData* d = Find(menu);
    return d ? int(d->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    MenuData* d = Find(menu);
    if (!d || position < 0 || size_t(position) >= d->items.size())
        return UINT(-1);
    const MenuItem& item = d->items[size_t(position)];
    if (item.sub)
        return UINT(-1);
    return item.separator ? 0 : item.id;
}

HMENU GetSubMenu(HMENU menu, int position) {
    MenuData* d = Find(menu);
    if (!d || position < 0 || size_t(position) >= d->items.size())
        return nullptr;
    return d->items[size_t(position)].sub;
}

UINT GetMenuState(HMENU menu, UINT id, UINT flags) {
    MenuItem* item = Locate(menu, id, flags);
    if (!item)
        return UINT(-1);
    UINT state = item->state | (item->separator ? MF_SEPARATOR : 0u);
    // The item count sits above the low eight bits: a submenu with 3 items adds 0x300. The clamp
    // to 0 covers a submenu already destroyed, whose count of -1 would otherwise set all the high
    // bits.
    if (item->sub)
        state |= MF_POPUP | (UINT(std::max(0, GetMenuItemCount(item->sub))) << 8);
    return state;
}

int GetMenuStringW(HMENU menu, UINT id, LPWSTR buffer, int size, UINT flags) {
    MenuItem* item = Locate(menu, id, flags);
    if (!item)
        return 0;
    // Without a usable buffer the full length is returned, not counting the terminator, so a
    // caller can size its buffer with length + 1.
    if (!buffer || size <= 0)
        return item->text.GetLength();
    // One place is kept for the terminator: "Open" with size 4 copies "Ope" and returns 3.
    int n = std::min(size - 1, item->text.GetLength());
    std::copy(item->text.GetString(), item->text.GetString() + n, buffer);
    buffer[n] = 0;
    return n;
}

// The enable argument carries both the lookup mode (MF_BYPOSITION) and the new state. Passing
// neither MF_GRAYED nor MF_DISABLED enables the item. A return of 0 means it was enabled before,
// not that the call failed.
UINT EnableMenuItem(HMENU menu, UINT id, UINT enable) {
    MenuItem* item = Locate(menu, id, enable);
    if (!item)
        return UINT(-1);
    UINT old = item->state & (MF_GRAYED | MF_DISABLED);
    item->state = (item->state & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return old;
}

DWORD CheckMenuItem(HMENU menu, UINT id, UINT check) {
    MenuItem* item = Locate(menu, id, check);
    if (!item)
        return DWORD(-1);
    DWORD old = item->state & MF_CHECKED;
    item->state = (item->state & ~MF_CHECKED) | (check & MF_CHECKED);
    return old;
}

// Returns the previous hook so that a caller can put it back afterwards; an empty hook brings back
// the real popup.
TrackPopupMenuHook SetTrackPopupMenuHook(TrackPopupMenuHook hook) {
    TrackPopupMenuHook old = std::move(TheTrackHook());
    TheTrackHook() = std::move(hook);
    return old;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    if (!IsMenu(menu))
        return FALSE;
    // Sent, not posted, so the owner's handler has finished changing the items before the popup or
    // the hook reads them.
    if (!(flags & TPM_NONOTIFY) && owner)
        ::SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    UINT chosen = 0;
    if (TheTrackHook())
        chosen = TheTrackHook()(menu, flags, POINT{x, y}, owner);
    else
        chosen = qvmenu::ExecPopup(menu, owner, x, y, flags);
    // Tested before the post below, so a caller asking for the id does not also cause a
    // WM_COMMAND.
    if (flags & TPM_RETURNCMD)
        return BOOL(chosen);
    if (chosen == 0)
        return FALSE;
    if (owner)
        ::PostMessage(owner, WM_COMMAND, chosen, 0);
    return TRUE;
}

// Menu state as the Qt side reads it.
namespace qvmenu {
int ItemCount(HMENU menu) {
    return GetMenuItemCount(menu);
}
// Returns false and leaves out untouched for a bad handle or position. Either MF_GRAYED or
// MF_DISABLED alone makes the item count as not enabled.
bool ItemInfo(HMENU menu, int position, ItemView* out) {
    MenuData* d = Find(menu);
    if (!d || position < 0 || size_t(position) >= d->items.size())
        return false;
    const MenuItem& item = d->items[size_t(position)];
    out->id = item.id;
    out->text = item.text;
    out->separator = item.separator;
    out->sub = item.sub;
    out->enabled = !(item.state & (MF_GRAYED | MF_DISABLED));
    out->checked = (item.state & MF_CHECKED) != 0;
    return true;
}
} // namespace qvmenu

// ---- CMenu -------------------------------------------------------------------------------

CMenu::~CMenu() {
    if (m_hMenu) {
        MenuData* d = Find(m_hMenu);
        // A wrapper owned by the table must not destroy the menu it describes; any other CMenu
        // owns its handle and does.
        if (!d || d->wrapper.get() != this)
            ::DestroyMenu(m_hMenu);
    }
}

CMenu* CMenu::FromHandle(HMENU menu) {
    MenuData* d = Find(menu);
    if (!d)
        return nullptr;
    // Made on first request and then reused, so repeated calls for one handle give the same
    // pointer. Callers must not delete it.
    if (!d->wrapper) {
        d->wrapper = std::make_unique<CMenu>();
        d->wrapper->m_hMenu = menu;
    }
    return d->wrapper.get();
}

// Refuses a second handle, so the one already held is not lost, and refuses null or destroyed
// handles. Success makes this object responsible for destroying the menu.
BOOL CMenu::Attach(HMENU menu) {
    if (m_hMenu || !IsMenu(menu))
        return FALSE;
    m_hMenu = menu;
    return TRUE;
}

HMENU CMenu::Detach() {
    HMENU h = m_hMenu;
    m_hMenu = nullptr;
    return h;
}

BOOL CMenu::CreateMenu() {
    return Attach(::CreateMenu());
}
BOOL CMenu::CreatePopupMenu() {
    return Attach(::CreatePopupMenu());
}
BOOL CMenu::LoadMenu(UINT id) {
    return Attach(::LoadMenuW(nullptr, MAKEINTRESOURCEW(id)));
}
// Detaching first keeps the destructor from destroying the menu again. On a FromHandle wrapper
// this call also deletes the CMenu itself, so the pointer must not be used afterwards.
BOOL CMenu::DestroyMenu() {
    HMENU h = Detach();
    return h ? ::DestroyMenu(h) : FALSE;
}
// With no menu attached the null handle is not found, so this and the forwarding calls below
// report failure.
BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idOrSub, LPCWSTR text) {
    return ::AppendMenuW(m_hMenu, flags, idOrSub, text);
}
BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR idOrSub, LPCWSTR text) {
    return ::InsertMenuW(m_hMenu, position, flags, idOrSub, text);
}
BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR idOrSub, LPCWSTR text) {
    return ::ModifyMenuW(m_hMenu, position, flags, idOrSub, text);
}
BOOL CMenu::DeleteMenu(UINT position, UINT flags) {
    return ::DeleteMenu(m_hMenu, position, flags);
}
BOOL CMenu::RemoveMenu(UINT position, UINT flags) {
    return ::RemoveMenu(m_hMenu, position, flags);
}
int CMenu::GetMenuItemCount() const {
    return ::GetMenuItemCount(m_hMenu);
}
UINT CMenu::GetMenuItemID(int position) const {
    return ::GetMenuItemID(m_hMenu, position);
}
UINT CMenu::GetMenuState(UINT id, UINT flags) const {
    return ::GetMenuState(m_hMenu, id, flags);
}
// Reads the stored string directly, so there is no buffer to size or truncation. A missing item
// empties text and returns 0, the same result as an item with empty text.
int CMenu::GetMenuString(UINT id, CString& text, UINT flags) const {
    MenuItem* item = Locate(m_hMenu, id, flags);
    text = item ? item->text : CString();
    return text.GetLength();
}
CMenu* CMenu::GetSubMenu(int position) const {
    return FromHandle(::GetSubMenu(m_hMenu, position));
}
UINT CMenu::EnableMenuItem(UINT id, UINT enable) {
    return ::EnableMenuItem(m_hMenu, id, enable);
}
UINT CMenu::CheckMenuItem(UINT id, UINT check) {
    return UINT(::CheckMenuItem(m_hMenu, id, check));
}
// With a null owner neither WM_INITMENUPOPUP nor WM_COMMAND goes out, so TPM_RETURNCMD is needed
// to learn which item was chosen.
BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect) {
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->m_hWnd : nullptr, rect);
}
