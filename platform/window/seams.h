// Test seams: one process-wide hook for each thing that waits for a person.
//
// Tests install them; the program never does, and nothing changes while none is installed.
// Each setter answers the hook it replaced; pass an empty function to remove one.
#pragma once

#include <functional>

#include "platform/base/CString.h"
#include "platform/window/dragdrop.h"
#include "platform/window/winuser.h"

// Answers a message box (IDOK, IDYES, ...) instead of showing it.
using MessageBoxHook =
    std::function<int(HWND owner, const CString& text, const CString& caption, UINT type)>;
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// Sees each beep (MessageBeep's type) instead of sounding it.
using BeepHook = std::function<void(UINT type)>;
BeepHook SetBeepHook(BeepHook hook);

// Sees each link that would be opened; answers whether it opened.
using UrlOpenHook = std::function<BOOL(const CString& url)>;
UrlOpenHook SetUrlOpenHook(UrlOpenHook hook);

// Runs a drag instead of QDrag: answers the effect (a hook may play the drop through with
// QvDeliverDrop on a window of its choice).
using DragDropHook = std::function<DROPEFFECT(const COleDataSource& data, DROPEFFECT allowed)>;
DragDropHook SetDragDropHook(DragDropHook hook);
