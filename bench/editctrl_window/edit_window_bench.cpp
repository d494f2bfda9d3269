// Timings of one edit pane over a text of many lines: first layout, typing at the end, line
// breaks in the middle, paging with the view following, and full repaints.
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "editctrl/CEditCtrl.h"
#include "platform/window/window.h"

namespace {

double Ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

} // namespace

int main(int argc, char** argv) {
    // Qt reads QT_QPA_PLATFORM while QApplication is constructed, so the default has to be in
    // place before that line. A value already in the environment wins, which lets the timings run
    // on a real display.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 200000;
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"QvBenchParent";
    AfxRegisterClass(&wc);
    CWnd parent;
    parent.CreateEx(0, u"QvBenchParent", u"", WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0);
    std::u16string text;
    // Each statement ends in its own break, so one empty line follows them, and its index equals
    // lines. The typing test below puts the caret there.
    for (int i = 0; i < lines; i++)
        text += u"select column_" + std::u16string(1, char16_t(u'a' + i % 26)) + u" from t;\r";
    CEditData data;
    data.SetAllText(text.c_str());
    data.ClearUndo();
    // Declared after data, so it is destroyed first and the text outlives the pane attached to it.
    CEditCtrl edit;
    auto t0 = std::chrono::steady_clock::now();
    edit.SetEditData(&data);
    edit.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, CRect(0, 0, 800, 600), &parent, 1);
    edit.SetEditStyle(ECS_LINENUMBERS | ECS_RULER | ECS_SHOWLINEFEED, 0);
    edit.ResetLayout(FALSE);
    for (int i = 0; i < 5; i++)
        QCoreApplication::processEvents(); // the windows show
    std::printf("lines %d: attach, create and lay out: %.1f ms\n", lines, Ms(t0));

    t0 = std::chrono::steady_clock::now();
    data.MoveCursorTo(lines, 0);
    for (int i = 0; i < 1000; i++)
        edit.SendMessage(WM_CHAR, u'a' + i % 26, 0);
    std::printf("1000 characters typed at the end: %.2f ms each\n", Ms(t0) / 1000);

    t0 = std::chrono::steady_clock::now();
    // Column 3 is inside "select": the first break splits it into "sel" and "ect", and the later
    // ones push "ect" further down.
    data.MoveCursorTo(lines / 2, 3);
    for (int i = 0; i < 100; i++)
        edit.SendMessage(WM_CHAR, u'\r', 0);
    std::printf("100 line breaks in the middle: %.2f ms each\n", Ms(t0) / 100);

    t0 = std::chrono::steady_clock::now();
    data.MoveCursorTo(0, 0);
    for (int i = 0; i < 200; i++)
        edit.SendMessage(WM_KEYDOWN, VK_NEXT, 0);
    std::printf("200 page downs: %.2f ms each\n", Ms(t0) / 200);

    t0 = std::chrono::steady_clock::now();
    // UpdateWindow paints at once. Without it the hundred invalidations could merge into a single
    // paint.
    for (int i = 0; i < 100; i++) {
        edit.Invalidate(FALSE);
        edit.UpdateWindow();
    }
    std::printf("100 full repaints: %.2f ms each\n", Ms(t0) / 100);
    edit.DestroyWindow();
    return 0;
}
