// The process-wide message-box route for code without windows.
#include "platform/base/msgboxroute.h"

#include <atomic>
#include <cstdio>
#include <string>

#include "platform/base/winconst.h"

namespace {

std::atomic<MessageBoxRoute> g_route{nullptr};

// UTF-8 of a terminated UTF-16 text; unpaired surrogates become U+FFFD.
std::string ToUtf8(const WCHAR* s) {
    std::string out;
    for (size_t i = 0; s && s[i]; ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

MessageBoxRoute SetMessageBoxRoute(MessageBoxRoute route) {
    return g_route.exchange(route);
}

int RouteMessageBox(HWND owner, const WCHAR* text, const WCHAR* caption, UINT type) {
    if (MessageBoxRoute route = g_route.load())
        return route(owner, text, caption, type);
    std::fprintf(stderr, "%s: %s\n", ToUtf8(caption).c_str(), ToUtf8(text).c_str());
    return IDOK;
}
