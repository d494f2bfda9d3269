// Accelerator tables and key matching.
#include "platform/framework/accel.h"

#include <map>
#include <vector>

#include "platform/base/msgroute.h"
#include "platform/window/input.h"

namespace {

std::map<HACCEL, std::vector<ACCEL>>& Tables() {
    static std::map<HACCEL, std::vector<ACCEL>> tables;
    return tables;
}

} // namespace

HACCEL CreateAcceleratorTableW(const ACCEL* records, int count) {
    // A null records pointer is accepted with a count of 0 and makes an empty table with a valid
    // handle.
    if (count < 0 || (count > 0 && !records))
        return nullptr;
    // Handles are plain numbers, not addresses: 0x20000, then 0x20004. A destroyed one is simply
    // not found afterwards.
    static uintptr_t next = 0x20000;
    HACCEL h = reinterpret_cast<HACCEL>(next);
    next += 4; // never reused
    Tables()[h] = std::vector<ACCEL>(records, records + count);
    return h;
}

BOOL DestroyAcceleratorTable(HACCEL table) {
    return Tables().erase(table) ? TRUE : FALSE;
}

int CopyAcceleratorTableW(HACCEL table, ACCEL* out, int count) {
    auto it = Tables().find(table);
    if (it == Tables().end())
        return 0;
    if (!out)
        return int(it->second.size());
    int n = std::min(count, int(it->second.size()));
    for (int i = 0; i < n; ++i)
        out[i] = it->second[size_t(i)];
    return n;
}

int MatchAccelerator(HACCEL table, UINT vk, BOOL alt, BOOL ctrl, BOOL shift) {
    auto it = Tables().find(table);
    if (it == Tables().end() || vk == 0)
        return -1;
    // Ctrl+Shift gives 0x08 | 0x04 = 0x0C. A record with fVirt 0x0D matches, since FVIRTKEY and
    // FNOINVERT are masked out below; with Alt also down mods is 0x1C and it does not.
    BYTE mods = BYTE((alt ? FALT : 0) | (ctrl ? FCONTROL : 0) | (shift ? FSHIFT : 0));
    for (const ACCEL& a : it->second) {
        if (!(a.fVirt & FVIRTKEY) || a.key != vk)
            continue;
        if ((a.fVirt & (FALT | FCONTROL | FSHIFT)) == mods)
            return a.cmd;
    }
    // Commands are 16-bit and unsigned, so -1 can't be mistaken for one; command 0 is still a
    // match.
    return -1;
}

int TranslateAcceleratorW(HWND window, HACCEL table, LPMSG msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return 0;
    int cmd = MatchAccelerator(table, UINT(msg->wParam), (GetKeyState(VK_MENU) & 0x8000) != 0,
                               (GetKeyState(VK_CONTROL) & 0x8000) != 0,
                               (GetKeyState(VK_SHIFT) & 0x8000) != 0);
    if (cmd < 0)
        return 0;
    ::SendMessage(window, WM_COMMAND, MAKEWPARAM(UINT(cmd), 1), 0);
    // The key counts as used whatever the window answered to WM_COMMAND.
    return 1;
}
