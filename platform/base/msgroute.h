// Window handles and message delivery, without any toolkit.
//
// A window handle is a number handed out once and never again, so a handle kept after its
// window is gone can never reach another window. The window layer registers each window as
// a MessageTarget; code without windows (the client layer, the models) sends and posts to
// handles through these functions, and tests register recording targets of their own.
//
// SendMessage to a handle that is not registered returns 0 and does nothing; PostMessage to
// it returns FALSE and drops the message. The target decides how delivery crosses threads
// (the window layer blocks a sender on another thread until the UI thread has handled it).
#pragma once

#include "platform/base/wintypes.h"

class MessageTarget {
public:
    virtual ~MessageTarget() = default;
    virtual LRESULT DeliverSend(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) = 0;
    virtual BOOL DeliverPost(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) = 0;
};

// Registers a target under a fresh handle. The target must stay alive until unregistered.
HWND RegisterMessageTarget(MessageTarget* target);
void UnregisterMessageTarget(HWND hwnd);
MessageTarget* LookupMessageTarget(HWND hwnd);

BOOL IsWindow(HWND hwnd);
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wp = 0, LPARAM lp = 0);
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wp = 0, LPARAM lp = 0);
#define SendMessageW SendMessage
#define PostMessageW PostMessage
