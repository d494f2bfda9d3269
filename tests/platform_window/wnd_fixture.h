// Helpers of the window tests: a window that records its messages, event pumping.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/window/qt/QvWndData.h"
#include "platform/window/seams.h"
#include "platform/window/window.h"

struct Msg {
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};

// Records every message it gets; a hook can answer some of them.
class RecordingWnd : public CWnd {
public:
    std::vector<Msg> log;
    std::function<bool(UINT, WPARAM, LPARAM, LRESULT&)> answer;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        log.push_back(Msg{msg, wp, lp});
        LRESULT r = 0;
        if (answer && answer(msg, wp, lp, r))
            return r;
        return CWnd::WindowProc(msg, wp, lp);
    }
    std::vector<Msg> Only(std::initializer_list<UINT> ids) const {
        std::vector<Msg> out;
        for (const Msg& m : log)
            for (UINT id : ids)
                if (m.msg == id)
                    out.push_back(m);
        return out;
    }
};

inline void Pump(int ms = 0) {
    QElapsedTimer t;
    t.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    } while (t.elapsed() < ms);
}

inline void RegisterTestClass(LPCWSTR name, UINT style = CS_DBLCLKS) {
    WNDCLASSW wc{};
    wc.style = style;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = name;
    AfxRegisterClass(&wc);
}

// A visible, active top-level window to put child windows in.
inline void MakeTopLevel(CWnd& top, int w = 400, int h = 300) {
    RegisterTestClass(u"QvTestTop", CS_DBLCLKS);
    top.CreateEx(0, u"QvTestTop", u"top", WS_OVERLAPPED | WS_VISIBLE, CRect(10, 10, 10 + w, 10 + h),
                 nullptr, 0);
    QWidget* win = top.GetWidget();
    win->activateWindow();
    QApplication::setActiveWindow(win);
    Pump(20);
}
