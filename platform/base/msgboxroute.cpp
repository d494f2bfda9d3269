// The process-wide message-box route for code without windows.
#include "platform/base/msgboxroute.h"

#include <atomic>
#include <cstdio>
#include <string>

#include "platform/base/textconv.h"
#include "platform/base/winconst.h"
#include "platform/base/wstr.h"

namespace {

// Keeps one atomic function pointer to which message boxes are passed, and prints them to standard
// error while it is null. Installing a route answers the old one, so that a caller can put it back
// afterwards.
std::atomic<MessageBoxRoute> g_route{nullptr};

std::string ToUtf8(const WCHAR* s) { return s ? Utf16ToUtf8(std::u16string_view(s, wcslen(s))) : ""; }

} // namespace

MessageBoxRoute SetMessageBoxRoute(MessageBoxRoute route) {
    return g_route.exchange(route);
}

int RouteMessageBox(HWND owner, const WCHAR* text, const WCHAR* caption, UINT type) {
    // The route is loaded once, so a removal by another thread between the test and the call
    // cannot lead to a call through null.
    if (MessageBoxRoute route = g_route.load())
        return route(owner, text, caption, type);
    std::fprintf(stderr, "%s: %s\n", ToUtf8(caption).c_str(), ToUtf8(text).c_str());
    return IDOK;
}
