// The process-wide route of the warning beep.
#include "platform/base/beeproute.h"

#include <atomic>

namespace {

std::atomic<MessageBeepRoute> s_route{nullptr};

} // namespace

MessageBeepRoute SetMessageBeepRoute(MessageBeepRoute route) {
    return s_route.exchange(route);
}

void RouteMessageBeep(UINT type) {
    if (MessageBeepRoute route = s_route.load())
        route(type);
}
