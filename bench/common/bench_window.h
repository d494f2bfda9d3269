// Helpers of the timing programs that run commands on a grid window or a table view: the
// top-level window that holds it, and a clock stop that counts the command's repaint.
#pragma once

#include <QCoreApplication>

#include "bench/common/bench_util.h"
#include "platform/window/window.h"

namespace qvbench {

// A visible top-level window, 1200 x 800, for a grid window or view made as its child.
struct BenchParentWnd : CWnd {
    BenchParentWnd() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"QvBenchParent";
        AfxRegisterClass(&wc);
        CreateEx(0, u"QvBenchParent", u"", WS_VISIBLE, CRect(0, 0, 1200, 800), nullptr, 0);
    }
};

// The seconds since t0 once the waiting events (the command's repaint and the notifications it
// posted) are handled, in `passes` rounds.
inline double Done(double t0, int passes = 1) {
    for (int i = 0; i < passes; ++i)
        QCoreApplication::processEvents();
    return Now() - t0;
}

} // namespace qvbench
