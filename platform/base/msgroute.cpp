// The process-wide table of window handles and their message targets.
#include "platform/base/msgroute.h"

#include <mutex>
#include <unordered_map>

namespace {

// Maps handle numbers to message targets under one mutex. Registering enters a target, and
// sending, posting and IsWindow all look it up here. The lock is released before a target is
// called, so a target may itself register, look up or send while it handles a message; the mutex
// is not recursive and would block it otherwise. The table does not own the targets.
struct HandleTable {
    std::mutex mu;
    std::unordered_map<uintptr_t, MessageTarget*> targets;
    uintptr_t next = 0x10000; // handles are never handed out twice
};

HandleTable& Table() {
    static HandleTable* t = new HandleTable; // outlives windows destroyed at exit
    return *t;
}

} // namespace

HWND RegisterMessageTarget(MessageTarget* target) {
    HandleTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mu);
    // The first handle is 0x10002; counting starts well above zero, so a fresh handle is not
    // mistaken for null.
    t.next += 2;
    t.targets[t.next] = target;
    return reinterpret_cast<HWND>(t.next);
}

void UnregisterMessageTarget(HWND hwnd) {
    HandleTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mu);
    // Erasing an unknown or null handle does nothing.
    t.targets.erase(reinterpret_cast<uintptr_t>(hwnd));
}

MessageTarget* LookupMessageTarget(HWND hwnd) {
    if (!hwnd)
        return nullptr;
    HandleTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mu);
    auto it = t.targets.find(reinterpret_cast<uintptr_t>(hwnd));
    return it == t.targets.end() ? nullptr : it->second;
}

BOOL IsWindow(HWND hwnd) { return LookupMessageTarget(hwnd) ? TRUE : FALSE; }

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    MessageTarget* t = LookupMessageTarget(hwnd);
    return t ? t->DeliverSend(hwnd, msg, wp, lp) : 0;
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    MessageTarget* t = LookupMessageTarget(hwnd);
    return t ? t->DeliverPost(hwnd, msg, wp, lp) : FALSE;
}
