// The dialog template record: a dialog and its controls in dialog units, from res/ or built at run
// time.
#pragma once

#include <vector>

#include "platform/base/CString.h"

// One control of a template. Coordinates and sizes are dialog units of the dialog's font.
struct DialogItemTemplate {
    UINT id = 0;
    CString className; // u"BUTTON", u"EDIT", ... or a window class registered by the program
    CString text;
    DWORD style = 0; // WS_CHILD is implied
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
};

// A dialog. A pointSize of 0 means the layer's default dialog font.
struct DialogTemplate {
    UINT id = 0; // resource id; 0 for a template built at run time
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0; // dialog units
    CString caption;
    CString fontFace;
    WORD pointSize = 0;
    std::vector<DialogItemTemplate> items;

    // Appends a control and answers it, for templates written as data.
    DialogItemTemplate& Add(UINT itemId, const WCHAR* cls, const WCHAR* itemText, DWORD itemStyle,
                            short ix, short iy, short icx, short icy, DWORD itemExStyle = 0) {
        DialogItemTemplate item;
        item.id = itemId;
        item.className = cls;
        item.text = itemText;
        item.style = itemStyle;
        item.exStyle = itemExStyle;
        item.x = ix;
        item.y = iy;
        item.cx = icx;
        item.cy = icy;
        items.push_back(item);
        return items.back();
    }
    const DialogItemTemplate* FindItem(UINT itemId) const {
        for (const DialogItemTemplate& item : items)
            if (item.id == itemId)
                return &item;
        return nullptr;
    }
};

// The program's dialog templates are compiled in above this layer (res/): the program registers
// them once at start-up, before the first dialog, and the layer finds them by id. The templates
// must outlive every dialog; registering the same set again does nothing, and a set registered
// later hides an id of an earlier one.
void RegisterDialogTemplates(const std::vector<DialogTemplate>& templates);

// The registered dialog template with this resource id, or nullptr.
const DialogTemplate* FindDialogTemplate(UINT id);
